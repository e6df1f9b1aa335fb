-- Shared by the script-level tests. The runner reads the log: "LUA TEST FAIL"
-- or an error fails the test, "LUA TEST SKIP" skips it, and a test that does
-- not reach done() fails.
local testlib = {}

function __G__TRACKBACK__(msg)
    release_print("LUA TEST FAIL: " .. tostring(msg))
    release_print(debug.traceback())
    return msg
end

function testlib.check(condition, what)
    if not condition then
        release_print("LUA TEST FAIL: " .. what)
    end
    return condition
end

-- True when every dotted global name is bound, as "kt.Director".
function testlib.has(...)
    for _, name in ipairs({...}) do
        local value = _G
        for part in string.gmatch(name, "[^.]+") do
            value = type(value) == "table" and value[part] or nil
        end
        if value == nil then
            return false
        end
    end
    return true
end

-- The number of Lua functions held for the engine (handler ids).
function testlib.functionCount()
    local n = 0
    for _ in pairs(debug.getregistry()["toluafix_refid_function_mapping"] or {}) do
        n = n + 1
    end
    return n
end

function testlib.skip(reason)
    release_print("LUA TEST SKIP: " .. reason)
end

function testlib.done()
    release_print("LUA TEST DONE")
end

function testlib.show(v)
    if type(v) == "string" then
        return '"' .. v:gsub("\n", "\\n") .. '"'
    end
    return tostring(v)
end

-- Each group runs its cases in order and reports its first mismatch.
function testlib.group(name, cases, run)
    for i, case in ipairs(cases) do
        local ok, expected, actual = run(case)
        if not ok then
            testlib.check(false, string.format("%s case %d (%s): expected %s, got %s",
                                               name, i, case[1], testlib.show(expected), testlib.show(actual)))
            return
        end
    end
end

-- A message without the position Lua puts in front of it ("file.lua:line: "
-- or '[string "..."]:line: '), and whether it had one.
function testlib.unplaced(message)
    local text, n = message:gsub('^[^\n]-%.luac?:%d+: ', "", 1)
    if n == 0 then text, n = message:gsub('^%[string ".-"%]:%d+: ', "", 1) end
    return text, n > 0
end

-- {what, function raising an error, exact message}; Lua puts the calling
-- line's position ("file:line: ") in front of a native function's error.
function testlib.errors(name, cases)
    testlib.group(name, cases, function(case)
        local ok, message = pcall(case[2])
        if ok then return false, case[3], "no error" end
        message = tostring(message)
        local text, placed = testlib.unplaced(message)
        return text == case[3] and placed, case[3], message
    end)
end

-- {what, function returning the actual value, expected value}
function testlib.values(name, cases)
    testlib.group(name, cases, function(case)
        local ok, actual = pcall(case[2])
        if not ok then return false, case[3], "error " .. testlib.show(actual) end
        return rawequal(actual, case[3]), case[3], actual
    end)
end

-- How many Lua functions the script handler registry holds.
function testlib.functionCount()
    local n = 0
    for _ in pairs(debug.getregistry()["toluafix_refid_function_mapping"]) do
        n = n + 1
    end
    return n
end

-- A fresh scene run by the director; the director and the scene.
function testlib.runScene()
    local director = kt.Director:getInstance()
    local scene = kt.Scene:create()
    director:runWithScene(scene)
    return director, scene
end

-- A running scene with a physics world pulling down at gravity (points/s²;
-- none: the world's own).
function testlib.runPhysicsScene(gravity)
    local director = kt.Director:getInstance()
    local scene = kt.Scene:createWithPhysics()
    director:runWithScene(scene)
    if gravity then scene:getPhysicsWorld():setGravity({x = 0, y = -gravity}) end
    return director, scene
end

-- Runs fn once, in the frame after count frames have passed (the
-- director's scheduler; fn's own scheduling is not counted).
function testlib.afterFrames(count, fn)
    local scheduler = kt.Director:getInstance():getScheduler()
    local frames, entry = 0, nil
    entry = scheduler:scheduleScriptFunc(function()
        frames = frames + 1
        if frames < count then return end
        scheduler:unscheduleScriptEntry(entry)
        fn()
    end, 0, false)
end

-- Writes the strings given as the file name in the writable folder; its path.
function testlib.writeFile(name, ...)
    local path = kt.FileUtils:getInstance():getWritablePath() .. name
    local file = assert(io.open(path, "wb"))
    file:write(...)
    file:close()
    return path
end

-- Writes a mono 16-bit WAV of n silent frames at 8000 Hz as name in the
-- writable folder; its path.
function testlib.writeWav(name, n)
    local function u16(v) return string.char(v % 256, math.floor(v / 256) % 256) end
    local function u32(v) return u16(v % 65536) .. u16(math.floor(v / 65536)) end
    local data = string.rep("\0\0", n)
    return testlib.writeFile(name, "RIFF", u32(36 + #data), "WAVEfmt ", u32(16), u16(1), u16(1), u32(8000), u32(16000),
                             u16(2), u16(16), "data", u32(#data), data)
end

-- The binding contract's messages: wrong counts of members and constructors,
-- of statics, of overloaded statics, and a failed conversion.
testlib.MEMBER = "%s has wrong number of arguments: %d, was expecting %d \n"
testlib.STATIC = "%s has wrong number of arguments: %d, was expecting %d\n "
testlib.OVERLOADED_STATIC = "%s has wrong number of arguments: %d, was expecting %d"
testlib.INVALID = "invalid arguments in function '%s'"

return testlib
