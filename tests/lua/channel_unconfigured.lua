-- frames: 6
-- A game folder without channel keys: one plain line, and the scripts still hear of it.
-- log: channel sandbox: no channel is configured
-- nolog: init fails
-- nolog: onSDKInitFail
-- nolog: ZQBridge::onInitFailed
local t = require("testlib")
local f = assert(io.open(kt.FileUtils:getInstance():getWritablePath() .. "Info.plist", "w"))
f:write('<?xml version="1.0" encoding="UTF-8"?>\n<plist version="1.0"><dict></dict></plist>\n')
f:close()
Tovarn = {}
function Tovarn.onInitFailed(message)
    t.check(message == "channel sandbox: no channel is configured", "the reason: " .. tostring(message))
    t.done()
end
