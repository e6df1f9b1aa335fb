# The client a driver runs: the one its build made (-DCLIENT=), or the one
# named by KITE_LUA_CLIENT when it is set, so the release client runs the
# same cases (scripts/test.sh).
if(DEFINED ENV{KITE_LUA_CLIENT} AND NOT "$ENV{KITE_LUA_CLIENT}" STREQUAL "")
  set(CLIENT "$ENV{KITE_LUA_CLIENT}")
endif()
