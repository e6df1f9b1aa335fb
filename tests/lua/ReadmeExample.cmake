# The README shows docs/example.lua as it is: -DREADME= -DEXAMPLE=
file(READ ${README} readme)
file(READ ${EXAMPLE} example)
string(FIND "${readme}" "```lua\n${example}```" at)
if(at EQUAL -1)
  message(FATAL_ERROR "${README} does not show ${EXAMPLE} as it is")
endif()
