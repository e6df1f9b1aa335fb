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

function testlib.skip(reason)
    release_print("LUA TEST SKIP: " .. reason)
end

function testlib.done()
    release_print("LUA TEST DONE")
end

return testlib
