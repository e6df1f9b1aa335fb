# Entry scripts that cannot be found or compiled, and a top-level error with no
# script message handler, each leave one "[LUA ERROR]" line naming the cause;
# with a handler defined the handler alone reports.
#   -DCLIENT= -DRESOURCES= -DWORK=
include(${CMAKE_CURRENT_LIST_DIR}/Client.cmake)
set(cases
  "syntax|x = = 1|[LUA ERROR] cannot load script ;entry_syntax.lua: ;unexpected symbol near '='|"
  "missing||[LUA ERROR] cannot open script ;entry_missing|"
  "toplevel|local a = 1\\nerror('stopped at the top')|[LUA ERROR] ;:2: stopped at the top|"
  "handled|function __G__TRACKBACK__(m) release_print('handled: ' .. m) end\\nerror('reported')|handled: ;reported|[LUA ERROR]")
foreach(case IN LISTS cases)
  # name|code|texts that must occur|texts that must not (texts joined by ";")
  string(REGEX MATCH "^([^|]*)\\|([^|]*)\\|([^|]*)\\|(.*)$" _ "${case}")
  set(name "${CMAKE_MATCH_1}")
  set(code "${CMAKE_MATCH_2}")
  set(wanted "${CMAKE_MATCH_3}")
  set(unwanted "${CMAKE_MATCH_4}")
  set(dir ${WORK}/${name})
  file(REMOVE_RECURSE ${dir})
  file(MAKE_DIRECTORY ${dir}/writable/src ${dir}/writable/debugruntime)
  if(NOT name STREQUAL "missing")
    string(REPLACE "\\n" "\n" text "${code}")
    file(WRITE ${dir}/writable/src/entry_${name}.lua "${text}\n")
  endif()
  file(WRITE ${dir}/writable/debugruntime/config.json
       "{\"init_cfg\": {\"width\": 32, \"height\": 32, \"entry\": \"entry_${name}.lua\"}}\n")
  execute_process(
    COMMAND ${CLIENT} --headless --frames 1 --fixed-dt 0.0333333 --writable ${dir}/writable
            --resources ${RESOURCES}
    RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  set(all "${out}${err}")
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${name}: the client ended with ${rc}\n${all}")
  endif()
  foreach(text IN LISTS wanted)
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
  if(count GREATER 1)
    message(FATAL_ERROR "${name}: ${count} error lines\n${all}")
  endif()
endforeach()
