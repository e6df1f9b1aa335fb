# A run whose entry script cannot run (no entry named, a missing file, a
# compile error, an error at its top level) ends headless at once with exit
# status 1 and one "[LUA ERROR]" line naming the cause and the file:line (a
# message handler the entry itself defines is not yet the handler of its own
# run). A config.json that does not parse says where. A correct entry keeps
# status 0.
#   -DCLIENT= -DRESOURCES= -DWORK=
include(${CMAKE_CURRENT_LIST_DIR}/Client.cmake)
set(entry "{\"init_cfg\": {\"width\": 32, \"height\": 32, \"entry\": \"ENTRY\"}}")
set(cases
  "syntax|${entry}|x = = 1|1|[LUA ERROR] cannot load script ^entry_syntax.lua:1: unexpected symbol near '='|string \""
  "missing|${entry}||1|[LUA ERROR] cannot open script entry_missing.lua: no entry_missing|"
  "toplevel|${entry}|local a = 1\\nerror('stopped at the top')|1|[LUA ERROR] ^entry_toplevel.lua:2: stopped at the top|string \""
  "ownhandler|${entry}|function __G__TRACKBACK__(m) release_print('handled: ' .. m) end\\nerror('reported')|1|[LUA ERROR] ^entry_ownhandler.lua:2: reported|handled: "
  "noentry|{\"init_cfg\": {\"width\": 32, \"height\": 32}}|return 1|1|[LUA ERROR] no entry script: ^debugruntime/config.json has no string \"entry\" in its \"init_cfg\" object|cannot open script"
  "badjson|{\"init_cfg\": {\"width\": 32,\\n \"entry\" \"ENTRY\"}}|return 1|1|read json file ^config.json failed because of ^config.json: at offset ^(line 2): Missing a colon after a name of object member.^[LUA ERROR] no entry script: |"
  "fine|${entry}|release_print('fine ran')|0|fine ran|[LUA ERROR]")
list(LENGTH cases count)
if(NOT count EQUAL 7)
  message(FATAL_ERROR "${count} cases, not 7: a case holds a \";\"")
endif()
foreach(case IN LISTS cases)
  # name|config.json|code|exit status|texts that must occur|texts that must not (texts
  # joined by "^": a ";" would split the case)
  if(NOT case MATCHES "^([^|]*)\\|([^|]*)\\|([^|]*)\\|([^|]*)\\|([^|]*)\\|(.*)$")
    message(FATAL_ERROR "a case of the wrong form: ${case}")
  endif()
  set(name "${CMAKE_MATCH_1}")
  set(config "${CMAKE_MATCH_2}")
  set(code "${CMAKE_MATCH_3}")
  set(status "${CMAKE_MATCH_4}")
  string(REPLACE "^" ";" wanted "${CMAKE_MATCH_5}")
  string(REPLACE "^" ";" unwanted "${CMAKE_MATCH_6}")
  set(dir ${WORK}/${name})
  file(REMOVE_RECURSE ${dir})
  file(MAKE_DIRECTORY ${dir}/writable/src ${dir}/writable/debugruntime)
  if(NOT name STREQUAL "missing")
    string(REPLACE "\\n" "\n" text "${code}")
    file(WRITE ${dir}/writable/src/entry_${name}.lua "${text}\n")
  endif()
  string(REPLACE "ENTRY" "entry_${name}.lua" config "${config}")
  string(REPLACE "\\n" "\n" config "${config}")
  file(WRITE ${dir}/writable/debugruntime/config.json "${config}\n")
  execute_process(
    COMMAND ${CLIENT} --headless --frames 30 --fixed-dt 0.0333333 --stats --writable ${dir}/writable
            --resources ${RESOURCES}
    RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  set(all "${out}${err}")
  if(NOT rc EQUAL status)
    message(FATAL_ERROR "${name}: the client ended with ${rc}, not ${status}\n${all}")
  endif()
  # A failed entry stops the run before its first frame; a correct one runs on.
  if(status EQUAL 0)
    set(frames "frames 30,")
  else()
    set(frames "frames 0,")
  endif()
  if(NOT all MATCHES "tovarn: stats: ${frames} [0-9]+\\.[0-9][0-9][0-9] ms/frame, draw calls [0-9]+, vertices [0-9]+, hidden [0-9]+, work [0-9]+\\.[0-9][0-9][0-9] CPU-ms/frame\n")
    message(FATAL_ERROR "${name}: the stats line is not of the usual shape\n${all}")
  endif()
  foreach(text IN LISTS wanted frames)
    string(FIND "${all}" "${text}" at)
    if(at EQUAL -1)
      message(FATAL_ERROR "${name}: the output lacks \"${text}\"\n${all}")
    endif()
  endforeach()
  foreach(text IN LISTS unwanted)
    string(FIND "${all}" "${text}" at)
    if(NOT at EQUAL -1)
      message(FATAL_ERROR "${name}: the output holds \"${text}\"\n${all}")
    endif()
  endforeach()
  string(REGEX MATCHALL "\\[LUA ERROR\\][^\n]*" lines "${all}")
  list(LENGTH lines count)
  set(expected 0)
  if(status EQUAL 1)
    set(expected 1)
  endif()
  if(NOT count EQUAL expected)
    message(FATAL_ERROR "${name}: ${count} error lines, not ${expected}\n${all}")
  endif()
endforeach()
