-- log: ComExtensionData: no timeline data, action tag 5 ignored
-- frames: 3
-- The studio scene components: the audio component's overloads through the
-- null output (its own file played by the argument-less forms), the
-- extension data's tag and custom property (no tag without its timeline
-- data), the attribute component's values and parsed file, the controller,
-- the render component's node, and each component's createInstance under
-- its own type.
local t = require("testlib")
if not t.has("kts.ComAudio", "kts.ComExtensionData", "kt.Component") then
    t.skip("needs the component tables")
    return
end

local beep = t.writeWav("beep.wav", 800)

local audio = kts.ComAudio:create()
local function isId(v) return type(v) == "number" and v >= 0 and v == math.floor(v) end

t.values("audio", {
    {"create", function() return tolua.type(audio) end, "kts.ComAudio"},
    {"a component", function() return audio.getName ~= nil end, true},
    {"file", function() return audio:setFile(beep):getFile() end, beep},
    {"loop flag", function() return audio:setLoop(true):isLoop() end, true},
    {"its own file played", function() return isId(audio:playEffect()) end, true},
    {"a file alone", function() return isId(audio:playEffect(beep)) end, true},
    {"a file and a flag", function() return isId(audio:playEffect(beep, false)) end, true},
    {"nil is a false flag", function() return isId(audio:playEffect(beep, nil)) end, true},
    {"preload takes the file and clears the flag", function() return audio:preloadEffect(beep):isLoop() end, false},
    {"effects volume", function() return audio:setEffectsVolume(0.5):getEffectsVolume() end, 0.5},
    {"music volume", function() return audio:setBackgroundMusicVolume(0.25):getBackgroundMusicVolume() end, 0.25},
    {"an effect id stops", function() return rawequal(audio:stopEffect(audio:playEffect()), audio) end, true},
    {"music forms chain", function()
        return rawequal(audio:playBackgroundMusic(beep, true):playBackgroundMusic(beep):playBackgroundMusic()
                             :pauseBackgroundMusic():resumeBackgroundMusic():rewindBackgroundMusic(), audio)
    end, true},
    {"stop keeping the data", function() return rawequal(audio:stopBackgroundMusic(false), audio) end, true},
    {"stop releasing it", function() return rawequal(audio:stopBackgroundMusic(true), audio) end, true},
    {"stop without an argument", function() return rawequal(audio:stopBackgroundMusic(), audio) end, true},
    {"music stopped", function() return audio:isBackgroundMusicPlaying() end, false},
    {"createInstance under its own type", function() return tolua.type(kts.ComAudio:createInstance()) end,
     "kts.ComAudio"},
    {"end (a keyword, so by index) ends the audio engine", function() return rawequal(audio["end"](audio), audio) end,
     true},
    {"which comes back for the next effect", function() return isId(audio:playEffect()) end, true},
})

t.errors("audio errors", {
    {"a flag that is no flag", function() audio:playEffect(beep, "x") end,
     string.format(t.MEMBER, "kts.ComAudio:playEffect", 2, 0)},
    {"three arguments", function() audio:playBackgroundMusic(beep, true, 1) end,
     string.format(t.MEMBER, "kts.ComAudio:playBackgroundMusic", 3, 0)},
    {"a number for the release flag", function() audio:stopBackgroundMusic(1) end,
     string.format(t.MEMBER, "kts.ComAudio:stopBackgroundMusic", 1, 1)},
    {"an id that is no number", function() audio:stopEffect("x") end,
     string.format(t.INVALID, "lua_kite_studio_ComAudio_stopEffect")},
    {"no new", function() kts.ComAudio:new() end, "attempt to call method 'new' (a nil value)"},
})

local data = kts.ComExtensionData:create()
local bare = kts.ComExtensionData:new()
t.values("extension data", {
    {"create", function() return tolua.type(data) end, "kts.ComExtensionData"},
    {"its name", function() return data:getName() end, "ComExtensionData"},
    {"tag 0 at first", function() return data:getActionTag() end, 0},
    {"a tag set", function() return data:setActionTag(5):getActionTag() end, 5},
    {"no custom property at first", function() return data:getCustomProperty() end, ""},
    {"custom property", function() return data:setCustomProperty("{\"a\":1}"):getCustomProperty() end, "{\"a\":1}"},
    {"a number property is its text", function() return data:setCustomProperty(7):getCustomProperty() end, "7"},
    {"createInstance under its own type", function() return tolua.type(kts.ComExtensionData:createInstance()) end,
     "kts.ComExtensionData"},
    {"new holds no timeline data: the tag is ignored", function() return bare:setActionTag(5):getActionTag() end, 0},
    {"init gives it one", function() bare:init() return bare:setActionTag(6):getActionTag() end, 6},
    {"removal releases it", function() bare:onRemove() return bare:getActionTag() end, 0},
})

t.errors("extension data errors", {
    {"a tag that is no number", function() data:setActionTag({}) end,
     string.format(t.INVALID, "lua_kite_studio_ComExtensionData_setActionTag")},
    {"new takes nothing", function() kts.ComExtensionData:new(1) end,
     string.format(t.MEMBER, "kts.ComExtensionData:ComExtensionData", 1, 0)},
})

if t.has("kts.ComAttribute", "kts.ComController", "kts.ComRender", "kt.Node") then
    local attributes = t.writeFile("attributes.json", '{"speed": 3, "name": "hero", "alive": true, "ratio": 0.5}')
    local broken = t.writeFile("broken.json", '{"speed": ')
    local attr = kts.ComAttribute:create()
    t.values("attribute", {
        {"create", function() return tolua.type(attr) end, "kts.ComAttribute"},
        {"an int never set", function() return attr:getInt("none") end, 0},
        {"its default given", function() return attr:getInt("none", 7) end, 7},
        {"a float never set", function() return attr:getFloat("none") end, 0},
        {"a text never set", function() return attr:getString("none") end, ""},
        {"with a default", function() return attr:getString("none", "x") end, "x"},
        {"a flag never set", function() return attr:getBool("none") end, false},
        {"an int set", function() return attr:setInt("a", 2):getInt("a") end, 2},
        {"a float set", function() return attr:setFloat("f", 0.25):getFloat("f") end, 0.25},
        {"a flag set", function() return attr:setBool("b", true):getBool("b") end, true},
        {"a text set", function() return attr:setString("s", "t"):getString("s") end, "t"},
        {"a file parsed", function() return attr:parse(attributes) end, true},
        {"its int", function() return attr:getInt("speed") end, 3},
        {"its text", function() return attr:getString("name") end, "hero"},
        {"its flag", function() return attr:getBool("alive") end, true},
        {"its float", function() return attr:getFloat("ratio") end, 0.5},
        {"a set value comes first", function() return attr:setInt("speed", 9):getInt("speed") end, 9},
        {"a file that is no JSON", function() return attr:parse(broken) end, false},
        {"createInstance under its own type", function() return tolua.type(kts.ComAttribute:createInstance()) end,
         "kts.ComAttribute"},
    })
    t.errors("attribute errors", {
        {"a getter without its key", function() attr:getInt() end,
         string.format(t.MEMBER, "kts.ComAttribute:getInt", 0, 1)},
        {"a setter without its value", function() attr:setInt("a") end,
         string.format(t.MEMBER, "kts.ComAttribute:setInt", 1, 2)},
        {"a default that is no number", function() attr:getInt("a", "x") end,
         string.format(t.INVALID, "lua_kite_studio_ComAttribute_getInt")},
    })

    local node, other = kt.Node:create(), kt.Node:create()
    local render = kts.ComRender:create(node, "look")
    t.values("controller and render", {
        {"a controller from new", function() return tolua.type(kts.ComController:new()) end, "kts.ComController"},
        {"its name", function() return kts.ComController:new():getName() end, "KTComController"},
        {"create", function() return tolua.type(kts.ComController:create()) end, "kts.ComController"},
        {"createInstance under its own type", function() return tolua.type(kts.ComController:createInstance()) end,
         "kts.ComController"},
        {"a render component", function() return tolua.type(render) end, "kts.ComRender"},
        {"holding its node", function() return rawequal(render:getNode(), node) end, true},
        {"under its name", function() return render:getName() end, "look"},
        {"an empty one", function() return kts.ComRender:create():getNode() end, nil},
        {"a node set", function() return rawequal(render:setNode(other):getNode(), other) end, true},
        {"createInstance under its own type", function() return tolua.type(kts.ComRender:createInstance()) end,
         "kts.ComRender"},
    })
    t.errors("controller and render errors", {
        {"a node without a name", function() kts.ComRender:create(node) end,
         string.format(t.OVERLOADED_STATIC, "kts.ComRender:create", 1, 0)},
        {"a render node that is no node", function() render:setNode(5) end,
         string.format(t.INVALID, "lua_kite_studio_ComRender_setNode")},
        {"the controller's new takes nothing", function() kts.ComController:new(1) end,
         string.format(t.MEMBER, "kts.ComController:ComController", 1, 0)},
    })
end

t.done()
