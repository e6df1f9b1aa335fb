# A short run of a benchmark scene in the client, so the scene keeps working:
# it must end cleanly, say what it runs (EXPECT, a regular expression) and
# print the frame statistics. Its timing is not checked. VAR=VALUE (and
# VAR2=VALUE2 when given) is set in the client's environment (the scene's
# settings).
#   -DCLIENT= -DSCENE= -DWORK= -DFRAMES= -DVAR= -DVALUE= [-DVAR2= -DVALUE2=] -DEXPECT=
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
set(ENV{${VAR}} ${VALUE})
if(VAR2)
  set(ENV{${VAR2}} ${VALUE2})
endif()
execute_process(
  COMMAND ${CLIENT} --headless --resources ${SCENE} --writable ${WORK} --frames ${FRAMES}
          --fixed-dt 0.0166667 --stats
  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
message("${out}${err}")
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the client ended with ${rc}")
endif()
if(out MATCHES "LUA ERROR" OR NOT out MATCHES "${EXPECT}")
  message(FATAL_ERROR "the scene did not start as asked")
endif()
if(NOT out MATCHES "tovarn: stats: frames ${FRAMES}, [0-9.]+ ms/frame, draw calls [1-9][0-9]*, vertices [1-9][0-9]*")
  message(FATAL_ERROR "no frame statistics")
endif()
