-- log: local notification in 60 s: wake up
-- log: local notification cancelled: wake up
-- log: local notifications cancelled
-- The host's notification class answers scripts through LuaObjcBridge.

local t = require("testlib")
local call = LuaObjcBridge.callStaticMethod

local ok, result = call("Apns", "createLocalNotification", {seconds = 60, body = "wake up", value = 5, key = "id"})
t.check(ok == true and result == nil, "createLocalNotification: " .. tostring(ok) .. " " .. tostring(result))
call("Apns", "createLocalNotification", {seconds = 90, body = "later", value = "x", key = "id"})
ok = call("Apns", "removeLocalNotication", {value = 5, key = "id"})
t.check(ok == true, "removeLocalNotication")
ok = call("Apns", "removeAllLocalNotification", nil)
t.check(ok == true, "removeAllLocalNotification")

-- {what, ok, code} for calls the bridge refuses.
for _, case in ipairs({
    {"a method the class lacks", false, -5, call("Apns", "openSettings", nil)},
    {"the table form of a method without argument", false, -5, call("Apns", "removeAllLocalNotification", {})},
    {"a class not registered", false, -2, call("NoSuchClass", "x", nil)},
}) do
    t.check(case[4] == case[2] and case[5] == case[3],
            case[1] .. ": " .. tostring(case[4]) .. " " .. tostring(case[5]))
end
t.done()
