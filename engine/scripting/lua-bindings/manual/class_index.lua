-- The __index of an engine class's metatable, as a Lua function the JIT can
-- follow. `methods` holds what a lookup on an object without a peer table has
-- found on the class chain so far (filled and emptied by the native side);
-- an object with a peer table, and any key not held yet, takes the full
-- native lookup, which consults the peer first.
return function(methods, peered, lookup)
    return function(self, key)
        if not peered[self] then
            local value = methods[key]
            if value ~= nil then
                return value
            end
        end
        return lookup(self, key)
    end
end
