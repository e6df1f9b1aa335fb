-- frames: 2
-- log: kt.FileUtils:writeValueMapToFile:
-- log: hero.onLevelUp is a function, which a save cannot hold
-- log: bag.count is a string key in a table with array entries, which would be left out
-- log: party[2].pet is an engine object, which a save cannot hold
-- log: inventory.slots[3] is an array entry after a gap, which would be left out

-- A game's saves through the file utilities: a table that reads back as
-- written is saved and comes back the same; one that would not (a function or
-- engine object inside, string keys beside array entries, entries after a
-- gap, number keys in a map, text a file cannot hold) is refused as a whole:
-- false, and the file keeps what it held.
local t = require("testlib")
local files = kt.FileUtils:getInstance()
local path = files:getWritablePath() .. "save.plist"

local function same(a, b)
    if type(a) ~= type(b) then return false end
    if type(a) ~= "table" then return a == b end
    for k, v in pairs(a) do
        if not same(v, b[k]) then return false end
    end
    for k in pairs(b) do
        if a[k] == nil then return false end
    end
    return true
end

local function bytes()
    local file = io.open(path, "rb")
    if not file then return nil end
    local text = file:read("*a")
    file:close()
    return text
end

local good = {
    hero = {name = "Ann", level = 3, x = 12.5, alive = true, tags = {}},
    inventory = {slots = {"Potion", "Herb", {name = "Sword", damage = 7}}},
    ["odd key"] = "line\r\nbreak",
}
t.check(files:writeValueMapToFile(good, path), "a save that reads back as written is saved")
t.check(same(files:getValueMapFromFile(path), good), "the save reads back as written")
t.check(files:writeToFile(good, path), "writeToFile saves it too")
local before = bytes()

local refusedMaps = {
    {"a function", {hero = {name = "Ann", onLevelUp = function() end}}},
    {"entries after a gap", {inventory = {slots = {[1] = "Potion", [3] = "Herb"}}}},
    {"a string key beside array entries", {bag = {"Potion", "Herb", count = 2}}},
    {"an engine object", {party = {{name = "Ann"}, {name = "Bo", pet = kt.Node:create()}}}},
    {"a number key in a map", {map = {[2] = "b"}}},
    {"a zero byte", {name = "a\0b"}},
    {"text that is not UTF-8", {name = "\255"}},
    {"a boolean key", {flags = {[true] = 1}}},
    {"a list as the root", {"Potion", "Herb"}},
}
t.group("refused maps", refusedMaps, function(case)
    local answer = files:writeValueMapToFile(case[2], path)
    if answer ~= false then return false, false, answer end
    local answer2 = files:writeToFile(case[2], path)
    if answer2 ~= false then return false, false, answer2 end
    return bytes() == before, "the file untouched", "the file changed"
end)

-- A table that holds itself has no finite form: the call raises, as every
-- conversion of one does, and the file stays.
local cyclic = {}
cyclic.self = cyclic
t.check(not pcall(files.writeValueMapToFile, files, {loop = cyclic}, path), "a table holding itself raises")
t.check(bytes() == before, "a table holding itself leaves the file")

local refusedLists = {
    {"a gap", {"Potion", nil, "Herb"}},
    {"a map as the root", {name = "Ann"}},
    {"a function inside", {"Potion", {use = print}}},
}
t.group("refused lists", refusedLists, function(case)
    local answer = files:writeValueVectorToFile(case[2], path)
    if answer ~= false then return false, false, answer end
    return bytes() == before, "the file untouched", "the file changed"
end)

local list = {"Potion", {name = "Sword"}, 3}
t.check(files:writeValueVectorToFile(list, path), "a list that reads back as written is saved")
t.check(same(files:getValueVectorFromFile(path), list), "the list reads back as written")
t.done()
