# Each game has a writable folder of its own by default: named after its
# Info.plist's bundle identifier, else after its folder. Two games run in turn
# (through `tovarn DIR`) and neither sees the other's files or user defaults.
#   -DCLIENT= -DWORK=
include(${CMAKE_CURRENT_LIST_DIR}/Client.cmake)
file(REMOVE_RECURSE ${WORK})
set(plist "<plist version=\"1.0\"><dict><key>CFBundleIdentifier</key><string>org.example.alpha</string></dict></plist>\n")
file(WRITE ${WORK}/games/alpha/Info.plist "${plist}")
foreach(game alpha beta)
  file(WRITE ${WORK}/games/${game}/config.json
       "{\"init_cfg\": {\"width\": 32, \"height\": 32, \"entry\": \"main.lua\"}}\n")
  # Says what it finds of either game, then leaves a module, a file and a
  # user default of its own.
  file(WRITE ${WORK}/games/${game}/src/main.lua "
local utils = kt.FileUtils:getInstance()
local defaults = kt.UserDefault:getInstance()
local root = utils:getWritablePath()
local found = {}
for _, other in ipairs({'alpha', 'beta'}) do
    local ok = pcall(require, 'left_by_' .. other)
    if ok then table.insert(found, 'module ' .. other) end
    if utils:isFileExist(other .. '.txt') then table.insert(found, 'file ' .. other) end
    if defaults:getStringForKey('by_' .. other) ~= '' then table.insert(found, 'default ' .. other) end
end
release_print('${game} in ' .. root .. ' found: ' .. table.concat(found, ', '))
utils:createDirectory(root .. 'src')
utils:createDirectory(root .. 'res')
utils:writeStringToFile(\"return true\", root .. 'src/left_by_${game}.lua')
utils:writeStringToFile('x', root .. 'res/${game}.txt')
defaults:setStringForKey('by_${game}', 'x')
defaults:flush()
")
endforeach()

set(xdg ${WORK}/data)
# game|its writable folder's name|what it finds ("-": nothing)
foreach(run "alpha|org.example.alpha|-" "beta|beta|-" "alpha|org.example.alpha|module alpha, file alpha, default alpha")
  string(REPLACE "|" ";" run "${run}")
  list(GET run 0 game)
  list(GET run 1 folder)
  list(GET run 2 expected)
  if(expected STREQUAL "-")
    set(expected "")
  endif()
  execute_process(
    COMMAND ${CMAKE_COMMAND} -E env XDG_DATA_HOME=${xdg}
            ${CLIENT} --headless --frames 2 --fixed-dt 0.0333333 ${WORK}/games/${game}
    RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  set(all "${out}${err}")
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${game}: the client ended with ${rc}\n${all}")
  endif()
  set(line "${game} in ${xdg}/tovarn/${folder}/ found: ${expected}\n")
  string(FIND "${all}" "${line}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "${game}: the output lacks \"${line}\"\n${all}")
  endif()
endforeach()
