# Runs the randomised input test (chaos_input.lua) for one seed: first the
# script alone writes the seed's input lines (KITE_CHAOS_PLAN), then a copy
# of it with those lines as "-- input:" headers at its end runs as any
# script-level test. Takes RunLuaTest.cmake's -D values; WORK holds both runs.
set(work ${WORK})
set(script ${SCRIPT})
set(ENV{KITE_CHAOS_PLAN} chaos_input_plan.txt)
set(WORK ${work}/plan)
include(${CMAKE_CURRENT_LIST_DIR}/RunLuaTest.cmake)
unset(ENV{KITE_CHAOS_PLAN})

file(STRINGS ${work}/plan/writable/chaos_input_plan.txt plan)
get_filename_component(name ${script} NAME)
file(READ ${script} text)
foreach(line IN LISTS plan)
  string(APPEND text "-- input: ${line}\n")
endforeach()
file(WRITE ${work}/script/${name} "${text}")
set(SCRIPT ${work}/script/${name})
set(WORK ${work}/run)
include(${CMAKE_CURRENT_LIST_DIR}/RunLuaTest.cmake)
