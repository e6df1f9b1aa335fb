-- frames: 3
-- size: 64 48
-- The director draws its clear colour (no scene runs): black everywhere.
-- pixel: 0 0 0 0 0 4
-- pixel: 32 24 0 0 0 4
-- pixel: 63 47 0 0 0 4

-- What the start-up leaves to the entry script: the Lua libraries, the print
-- functions, the core class tables, the handler registry, the game's classes
-- with their hand-written additions, and the loader
-- finding modules in the writable folder's "src" (testlib is only there).
-- The libraries the client loads on their first call (network, image codecs
-- other than PNG, audio files, audio output) are not loaded yet.
local t = require("testlib")
t.check(package.loaded.testlib == t, "require found testlib")
t.check(type(release_print) == "function" and type(print) == "function", "print functions")
t.check(type(string.format) == "function" and type(math.floor) == "function", "Lua libraries")
t.check(t.has("kt.Ref", "kt.Node", "kt.Scene"), "core class tables")
t.check(kt.Node[".isclass"] == true, "class tables in the engine's form")
t.check(ScriptHandlerMgr ~= nil, "the handler registry")
t.check(t.has("BaseMessage.createSendMessage", "SocketMsgService.getInstance",
              "SocketMsgService.registerNetBrokenScriptHandler"), "the game's classes")
t.check(type(applicationDidEnterBackground) == "nil", "no lifecycle functions before a script sets them")
local maps = io.open("/proc/self/maps")
if maps then
    local mapped = maps:read("*a")
    maps:close()
    for _, name in ipairs({"libcurl", "libwebsockets", "libssl", "libcrypto", "libtiff", "libjpeg", "libwebp",
                           "libsndfile", "libopenal"}) do
        t.check(not string.find(mapped, "/" .. name .. "%.so"), name .. " is not loaded at start")
    end
end
t.done()
