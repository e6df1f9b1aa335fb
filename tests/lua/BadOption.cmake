# The client refuses a bad option, a game folder that is not there or a second
# one with a message naming it and exit code 2.
#   -DCLIENT=
include(${CMAKE_CURRENT_LIST_DIR}/Client.cmake)
foreach(args "--frames;0" "--bogus" "--capture-every;3" "--resources;/nonexistent/folder"
             "/nonexistent/folder" "game;game"
             "--input;/nonexistent/input.txt" "--window")
  execute_process(COMMAND ${CLIENT} ${args} RESULT_VARIABLE rc ERROR_VARIABLE err OUTPUT_QUIET)
  if(NOT rc EQUAL 2)
    message(FATAL_ERROR "tovarn ${args}: exit code ${rc}, expected 2")
  endif()
  if(NOT err MATCHES "^tovarn: .*usage: tovarn")
    message(FATAL_ERROR "tovarn ${args}: unclear message: ${err}")
  endif()
endforeach()
