-- frames: 3
-- The end of a run with a socket the script still holds and every game
-- service in use: the script state closes while the director and its
-- scheduler still live, and no service builds a director at exit (the
-- sanitizers watch the client's exit).

local t = require("testlib")
if not t.has("kt.WebSocket", "SocketMsgService", "HttpMsgService", "HttpDownload", "FileDataFromDLServer") then
    t.skip("needs the network module and the game services")
    return
end

keptSocket = kt.WebSocket:create("ws://127.0.0.1:1/")
t.check(keptSocket ~= nil, "a socket kept to the end")
keptSocket:registerScriptHandler(function() end, 0)

local service = SocketMsgService:getInstance()
service:registerReloginScriptHandler(function() end)
service:registerMsgTipsScriptHandler(function() end)
-- Idle: queued and still held at exit.
service:sendMessage(service:getBaseMessage(1))

local upload = HttpMsgService:getInstance()
upload:registerScriptHandler(function() end)
upload:requestUploadFile("http://127.0.0.1:1/up", "/outside/report.txt")

local download = HttpDownload:getInstance()
download:registerScriptHandler(function() end)

local fetch = FileDataFromDLServer:getInstance()
fetch:registerScriptHandler(7)

UtilityTools:getInstance()
PlatformBridge:getInstance()

t.afterFrames(2, function() t.done() end)
