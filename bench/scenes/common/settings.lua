-- The benchmark scenes' settings from the environment, read alike by the
-- Kite scenes and their LOVE twins (bench/peers).
local settings = {}

-- The value of the environment setting `name`, or `default` when it is unset
-- or `valid(text)` returns nil for it (then told through `say`, with what
-- `valid` gives as its second result: what the setting takes).
function settings.read(name, default, valid, say)
    local text = os.getenv(name)
    if not text or text == "" then
        return default
    end
    local value, wanted = valid(text)
    if value == nil then
        say(name .. " '" .. text .. "' is not " .. (wanted or "valid") .. "; using " .. tostring(default))
        return default
    end
    return value
end

-- A reader of whole numbers from `low` to `high` (no bound when nil).
function settings.count(low, high)
    local wanted = high and string.format("a count of %d to %d", low, high)
                   or string.format("a count of at least %d", low)
    return function(text)
        local n = tonumber(text)
        if n and n >= low and (not high or n <= high) and n == math.floor(n) then
            return n
        end
        return nil, wanted
    end
end

-- A reader that takes only the values given: numbers by their value, words
-- as they are written.
function settings.oneOf(...)
    local allowed = {...}
    local names = {}
    for i, value in ipairs(allowed) do
        names[i] = tostring(value)
    end
    local wanted = "one of " .. table.concat(names, ", ")
    return function(text)
        local n = tonumber(text)
        for _, value in ipairs(allowed) do
            if value == text or value == n then
                return value
            end
        end
        return nil, wanted
    end
end

return settings
