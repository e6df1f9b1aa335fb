# A short run of the grid scene in the client, with and without the grid: it
# must end cleanly, say which it ran and print the frame statistics.
#   -DCLIENT= -DSCENE= -DWORK= -DFRAMES=
foreach(grid 1 0)
  file(REMOVE_RECURSE ${WORK})
  file(MAKE_DIRECTORY ${WORK})
  set(ENV{KITE_BENCH_GRID} ${grid})
  execute_process(
    COMMAND ${CLIENT} --headless --resources ${SCENE} --writable ${WORK} --frames ${FRAMES}
            --fixed-dt 0.0166667 --stats
    RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  message("${out}${err}")
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "the client ended with ${rc}")
  endif()
  if(grid)
    set(want "with grid")
  else()
    set(want "without grid")
  endif()
  if(out MATCHES "LUA ERROR" OR NOT out MATCHES "grid scene: ${want} at 960x640")
    message(FATAL_ERROR "the scene did not start as asked")
  endif()
  if(NOT out MATCHES "tovarn: stats: frames ${FRAMES}, [0-9.]+ ms/frame")
    message(FATAL_ERROR "no frame statistics")
  endif()
endforeach()
