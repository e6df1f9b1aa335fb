-- frames: 6
-- size: 64 48

-- A hand-written entry whose function lets go of the entry's own receiver:
-- the call ends on the object it began on, which goes once the call is over.
-- A recursive name search walks on into the node after the function ran.
local t = require("testlib")

local director, scene = t.runScene()

-- Held by the script alone once the autorelease pool has let go of it.
local root = kt.Node:create()
root:retain()
for _, name in ipairs({"a", "b"}) do
    local child = kt.Node:create()
    child:setName(name)
    child:addChild(kt.Node:create())
    root:addChild(child)
end

t.afterFrames(2, function()
    local found = {}
    root:enumerateChildren("//[ab]", function(child)
        found[#found + 1] = child:getName()
        if #found == 1 then root:release() end
    end)
    t.check(table.concat(found, ",") == "a,b", "both children were found: " .. table.concat(found, ","))
    local ok, err = pcall(root.getName, root)
    t.check(not ok and tostring(err):find("invalid 'self'", 1, true), "the node went after the call: " .. tostring(err))
    t.done()
end)
