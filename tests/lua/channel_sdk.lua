-- frames: 12
-- size: 64 48
-- The first init makes the SDK's manager; the answers pass the bridge's lines.
-- log: ZQBrige init (null)
-- log: ZQBridge::onInitSuccess
-- log: ZQBridge::onLoginSuccess and call QPUserListener onLoginSuccess
-- log: ZQBridge::onPaySuccess and call PayCallback onPaySuccess
-- log: user id u-lua, user name Lua, channel user id cu-lua, channel code CH-LUA, product code PR-LUA, channel label lua
-- nolog: tok-lua-secret
-- Nothing is drawn: the clear colour.
-- pixel: 32 24 0 0 0 4

-- The channel from the entry script: the sandbox's settings and property list
-- written before start-up's init, then init, login, a payment and exit
-- answered through Tovarn on later frames.
local t = require("testlib")
local root = kt.FileUtils:getInstance():getWritablePath()

local function write(name, text)
    local f = assert(io.open(root .. name, "w"))
    f:write(text)
    f:close()
end
write("Info.plist", [[<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict>
<key>QPGAME_CHANNEL_CODE</key><string>CH-LUA</string>
<key>QPGAME_PRODUCT_CODE</key><string>PR-LUA</string>
<key>CHANNEL_LABEL</key><string>lua</string>
</dict></plist>
]])
write("channel-sandbox.json", [[{
  "init": {"message": "hello", "delay": 1},
  "login": {"params": "from-lua", "delay": 2,
            "user": {"userId": "u-lua", "userName": "Lua", "token": "tok-lua-secret", "channelId": "CH-LUA",
                     "productCode": "PR-LUA", "channelUserId": "cu-lua", "channelLabel": "lua"}},
  "pay": {"info": "paid-1"}
}]])

local G = tovarn.GameProxy
local steps = {}
Tovarn = {}
function Tovarn.onInitSuccess(message)
    steps[#steps + 1] = "init:" .. tostring(message)
    t.check(G:SetUserListener(tovarn.QPUserListener:create()) == G, "SetUserListener returns the class table")
    G:Login("lua-login")
end
function Tovarn.onInitFailed(message)
    t.check(false, "init failed: " .. tostring(message))
end
function Tovarn.onLoginSuccess(user, params)
    steps[#steps + 1] = "login:" .. tolua.type(user) .. ":" .. user:getUserId() .. ":" .. user:getToken() .. ":" .. params
    G:Pay(100, "gem", 1, "order", "http://127.0.0.1/cb", tovarn.PayCallBack:create())
end
function Tovarn.onPaySuccess(info)
    steps[#steps + 1] = "pay:" .. tostring(info)
    local exitedBefore = #steps
    G:Exit(tovarn.ExitCallBack:create())
    t.check(#steps == exitedBefore + 1, "Exit calls onNo3rd before it returns")
    t.check(table.concat(steps, " ") == "init:hello login:QPUser:u-lua:tok-lua-secret:from-lua pay:paid-1 exit",
            "the answers in order: " .. table.concat(steps, " "))
    t.done()
end
function Tovarn.onNo3rd()
    steps[#steps + 1] = "exit"
end
t.check(#steps == 0, "nothing answers before start-up's init")
