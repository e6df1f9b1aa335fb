# Runs one script-level test: the client in fixed-step headless mode with the
# script as its entry (through the writable folder's debug-runtime config),
# then the pixel checks of the script's header on the last frame.
#   -DCLIENT= -DPROBE= -DSCRIPT= -DLIBDIR= -DRESOURCES= -DWORK=
# Header lines: "-- frames: N", "-- size: W H", "-- pixel: X Y R G B TOLERANCE"
# (X, Y from the top left), "-- input: <line of an input file>".
set(frames 3)
set(width 64)
set(height 48)
set(probes)
set(input)
file(STRINGS ${SCRIPT} directives REGEX "^-- (frames|size|pixel|input):")
foreach(line IN LISTS directives)
  if(line MATCHES "^-- frames: *([0-9]+)")
    set(frames ${CMAKE_MATCH_1})
  elseif(line MATCHES "^-- size: *([0-9]+) +([0-9]+)")
    set(width ${CMAKE_MATCH_1})
    set(height ${CMAKE_MATCH_2})
  elseif(line MATCHES "^-- pixel: *([0-9]+) +([0-9]+) +([0-9]+) +([0-9]+) +([0-9]+) +([0-9]+)")
    list(APPEND probes ${CMAKE_MATCH_1} ${CMAKE_MATCH_2} ${CMAKE_MATCH_3} ${CMAKE_MATCH_4}
         ${CMAKE_MATCH_5} ${CMAKE_MATCH_6})
  elseif(line MATCHES "^-- input: *(.*)$")
    string(APPEND input "${CMAKE_MATCH_1}\n")
  else()
    message(FATAL_ERROR "bad test header line: ${line}")
  endif()
endforeach()

get_filename_component(name ${SCRIPT} NAME)
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK}/writable/src ${WORK}/writable/debugruntime ${WORK}/capture)
file(COPY ${SCRIPT} ${LIBDIR}/testlib.lua DESTINATION ${WORK}/writable/src)
file(WRITE ${WORK}/writable/debugruntime/config.json
     "{\"init_cfg\": {\"width\": ${width}, \"height\": ${height}, \"entry\": \"${name}\"}}\n")
set(input_args)
if(input)
  file(WRITE ${WORK}/input.txt "${input}")
  set(input_args --input ${WORK}/input.txt)
endif()

execute_process(
  COMMAND ${CLIENT} --headless --frames ${frames} --fixed-dt 0.0333333 --capture ${WORK}/capture
          --writable ${WORK}/writable --resources ${RESOURCES} ${input_args}
  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
message("${out}${err}")
if(out MATCHES "LUA TEST SKIP")
  return()
endif()
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "${name}: the client ended with ${rc}")
endif()
if(out MATCHES "LUA TEST FAIL|LUA ERROR")
  message(FATAL_ERROR "${name}: the script failed")
endif()
if(NOT out MATCHES "LUA TEST DONE")
  message(FATAL_ERROR "${name}: the script did not reach done()")
endif()
execute_process(COMMAND ${PROBE} ${WORK}/capture/last-frame.png ${width} ${height} ${probes}
                RESULT_VARIABLE probe_rc)
if(NOT probe_rc EQUAL 0)
  message(FATAL_ERROR "${name}: pixel checks failed")
endif()
