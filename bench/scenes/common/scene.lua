-- What every Kite benchmark scene starts with. A Lua error is printed with
-- its traceback after "LUA ERROR: ", which the runners look for. Returns
-- say(text), which prints "PREFIX: text" (the lines the runners check).
return function(prefix)
    function __G__TRACKBACK__(msg)
        release_print("LUA ERROR: " .. tostring(msg))
        release_print(debug.traceback())
        return msg
    end
    return function(text)
        release_print(prefix .. ": " .. text)
    end
end
