# The checked-in API reference is the one the client writes now:
# -DCLIENT= -DTOOL= -DOUT= -DDOC=
include(${CMAKE_CURRENT_LIST_DIR}/Client.cmake)
execute_process(COMMAND python3 ${TOOL} ${CLIENT} ${OUT} RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "tools/lua_api.py failed (${rc})")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${OUT} ${DOC} RESULT_VARIABLE same)
if(NOT same EQUAL 0)
  message(FATAL_ERROR "${DOC} is out of date: run tools/lua_api.py build/test/game/tovarn docs/lua-api.md")
endif()
