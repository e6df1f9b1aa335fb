-- frames: 300
-- fixtures: armature
-- A background-load handler that ends the armature data manager: the load
-- that called it completes, the one still pending is dropped without a call,
-- and a fresh manager starts empty.
local t = require("testlib")
if not t.has("kts.ArmatureDataManager.addArmatureFileInfoAsync", "kts.ArmatureDataManager.destroyInstance") then
    t.skip("needs the armature data manager table")
    return
end

local calls = {}
local manager = kts.ArmatureDataManager:getInstance()
for _, file in ipairs({"armature/hero.json", "armature/crate.json"}) do
    manager:addArmatureFileInfoAsync(file, function(progress)
        calls[#calls + 1] = progress
        kts.ArmatureDataManager:destroyInstance()
    end)
end

-- Checked a few frames after the first call, whenever the loading thread gets there.
local scheduler = kt.Director:getInstance():getScheduler()
local after, entry = 0, nil
entry = scheduler:scheduleScriptFunc(function()
    if #calls == 0 then return end
    after = after + 1
    if after < 5 then return end
    scheduler:unscheduleScriptEntry(entry)
    t.check(#calls == 1 and calls[1] == 0.5, "one call, at half the batch")
    local fresh = kts.ArmatureDataManager:getInstance()
    t.check(fresh:getArmatureData("Hero") == nil and fresh:getArmatureData("Crate") == nil, "a fresh manager is empty")
    t.done()
end, 0, false)
