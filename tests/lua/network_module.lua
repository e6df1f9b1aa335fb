-- frames: 2
-- The network module at start-up: the socket library through require, the
-- request and socket classes, and their argument errors.

local t = require("testlib")
if not t.has("kt.XMLHttpRequest", "kt.WebSocket") then
    t.skip("needs the network module")
    return
end

local socket = require("socket")
t.check(type(socket.gettime()) == "number", "require 'socket'")
t.check(type(require("socket.url").escape) == "function", "the socket library's Lua modules")

local xhr = kt.XMLHttpRequest:new()
t.check(tolua.type(xhr) == "kt.XMLHttpRequest", "new gives the request type")
t.check(xhr.readyState == 0 and xhr.status == 0 and xhr.responseType == 0, "a new request")
t.check(xhr.withCredentials == true and xhr.timeout == 0, "stored settings")
xhr.timeout = 2.5
xhr.withCredentials = false
t.check(xhr.timeout == 2 and xhr.withCredentials == false, "settings read back")
xhr:open("GET", "http://127.0.0.1:1/")
t.check(xhr.readyState == 1 and xhr.responseType == 0, "open")

-- {call, text the error must hold}
local errors = {
    {function() kt.XMLHttpRequest:new(1) end, "XMLHttpRequest has wrong number of arguments: 1, was expecting 0 \n"},
    {function() xhr:open("GET") end,
     "'open' function of XMLHttpRequest wrong number of arguments: 1, was expecting 2\n"},
    {function() xhr:setRequestHeader("a") end,
     "'setRequestHeader' function of XMLHttpRequest wrong number of arguments: 1, was expecting 2\n"},
    {function() xhr:getResponseHeader() end,
     "'getResponseHeader' function of XMLHttpRequest wrong number of arguments: 0, was expecting 1\n"},
    {function() xhr:getAllResponseHeaders(1) end,
     "'getAllResponseHeaders' function of XMLHttpRequest wrong number of arguments: 1, was expecting 0\n"},
    {function() xhr:registerScriptHandler() end,
     "'registerScriptHandler' function of XMLHttpRequest wrong number of arguments: 0, was expecting 1\n"},
    {function() xhr:unregisterScriptHandler(1) end,
     "'unregisterScriptHandler' function of XMLHttpRequest wrong number of arguments: 1, was expecting 0\n"},
    {function() kt.WebSocket:create() end, "error in function 'create'."},
    {function() kt.WebSocket:createByProtocolArray("ws://127.0.0.1:1/", {}) end,
     "error in function 'createByProtocolArray'."},
}
for i, case in ipairs(errors) do
    local ok, message = pcall(case[1])
    t.check(not ok and string.find(tostring(message), case[2], 1, true) ~= nil,
            "error case " .. i .. ": " .. tostring(message))
end
t.done()
