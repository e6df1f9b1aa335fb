-- frames: 30
-- size: 64 48
-- The scene's camera clears with a sky-box brush of a cube texture of the
-- ship image; nothing else is drawn.
-- The cube's far face at the centre: the ship's teal body.
-- pixel: 32 24 20 160 150 16
-- The left edge, outside the ship on the face: the clear colour.
-- pixel: 1 24 0 0 0 4

-- The 3D module in kt: its twelve classes and bases, 3D sprites from a
-- model written here (three creates, blend functions, the box, loading in
-- the background with handlers), a terrain from a description table and
-- its heights, the triangles of a model file, cube textures on a sky box and
-- a camera's brush, animations, billboards and the exact error texts.
local t = require("testlib")
if not t.has("kt.Sprite3D", "kt.Terrain", "kt.Bundle3D", "kt.AABB", "kt.Director", "kt.Scene") then
    t.skip("needs the 3D tables")
    return
end
local errors, values = t.errors, t.values
local f = string.format
local MEMBER, STATIC, OVERLOADED_STATIC, INVALID = t.MEMBER, t.STATIC, t.OVERLOADED_STATIC, t.INVALID

local root = kt.FileUtils:getInstance():getWritablePath()
local write = t.writeFile
local quad = "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nvt 0 0\nvt 1 0\nvt 1 1\nvt 0 1\n" ..
             "f 1/1 2/2 3/3\nf 1/1 3/3 4/4\n"
local model = write("quad.obj", quad)
local other = write("other.obj", quad)
local ship = "res/ship.png"

local director = kt.Director:getInstance()
local scene = kt.Scene:create()
director:runWithScene(scene)

-- The classes in registration order, each on its base.
local classes = {
    {"kt.Animate3D", "kt.ActionInterval"}, {"kt.Sprite3D", "kt.Node"}, {"kt.AttachNode", "kt.Node"},
    {"kt.TextureCube", "kt.Texture2D"}, {"kt.Sprite3DCache"}, {"kt.Terrain", "kt.Node"}, {"kt.Skybox", "kt.Node"},
    {"kt.Bundle3D"}, {"kt.Skeleton3D", "kt.Ref"}, {"kt.BillBoard", "kt.Sprite"}, {"kt.Animation3D", "kt.Ref"},
    {"kt.Mesh", "kt.Ref"},
}
for _, c in ipairs(classes) do
    local mt = debug.getregistry()[c[1]]
    t.check(type(mt) == "table", "registered: " .. c[1])
    local base = getmetatable(mt)
    t.check(c[2] == nil or base == debug.getregistry()[c[2]], "the base of " .. c[1])
end

local sprite = kt.Sprite3D:create(model)
local textured = kt.Sprite3D:create(model, ship)
local empty = kt.Sprite3D:create()
local box = sprite:getAABB()
local cube = kt.TextureCube:create(ship, ship, ship, ship, ship, ship)
local sky = kt.Skybox:create()
local brush = kt.CameraBackgroundSkyBoxBrush:create()
local animation = kt.Animation3D:new()

values("sprites and models", {
    {"create from a model", function() return tolua.type(sprite) end, "kt.Sprite3D"},
    {"with a texture", function() return textured:getMesh():getTexture() ~= nil end, true},
    {"no model: no mesh", function() return empty:getMesh() end, nil},
    {"a mesh", function() return tolua.type(sprite:getMesh()) end, "kt.Mesh"},
    {"mesh count", function() return sprite:getMeshCount() end, 1},
    {"an index past the meshes", function() return sprite:getMeshByIndex(5) end, nil},
    {"two numbers set the blend", function()
        local r = sprite:setBlendFunc(770, 771)
        local b = sprite:getBlendFunc()
        return r == sprite and b.src == 770 and b.dst == 771
    end, true},
    {"a table sets it too", function() return sprite:setBlendFunc({src = 1, dst = 0}):getBlendFunc().src end, 1},
    {"two texts change nothing", function()
        return select("#", sprite:setBlendFunc("a", "b")) == 0 and sprite:getBlendFunc().src == 1
    end, true},
    {"the box", function() return tolua.type(box) end, "kt.AABB"},
    {"its corner", function() return math.abs(box._max.x - 1) < 1e-4 end, true},
    {"a vertex attribute", function() return sprite:getMesh():getMeshVertexAttribute(0).size end, 3},
    {"an attribute past the list", function() return sprite:getMesh():getMeshVertexAttribute(99).size end, 0},
    {"a bone by name: no bone object", function() return kt.Skeleton3D:new():getBoneByName("b") end, nil},
    {"the triangles of a model", function() return #kt.Bundle3D:getTrianglesList(model) end, 6},
    {"a triangle vertex", function() return kt.Bundle3D:getTrianglesList(model)[3].y end, 1},
    {"no file: none", function() return #kt.Bundle3D:getTrianglesList(root .. "none.obj") end, 0},
    {"a cube texture", function() return tolua.type(cube) end, "kt.TextureCube"},
    {"a sky box without faces", function() return tolua.type(sky) end, "kt.Skybox"},
    {"the sky box takes the cube", function() return sky:setTexture(cube) end, sky},
    {"so does a camera's brush", function() return brush:setTexture(cube) end, brush},
    {"the scene's camera takes the brush", function()
        local camera = scene:getDefaultCamera()
        return camera:setBackgroundBrush(brush) == camera
    end, true},
    {"the shared cache", function() return tolua.type(kt.Sprite3DCache:getInstance()) end, "kt.Sprite3DCache"},
    {"a cache made by new", function() return tolua.type(kt.Sprite3DCache:new()) end, "kt.Sprite3DCache"},
    {"a billboard from a number: the path form", function() return kt.BillBoard:create(5) end, nil},
    {"a billboard in view-plane mode", function() return kt.BillBoard:create(ship, 1):getMode() end, 1},
    {"an empty billboard", function() return kt.BillBoard:create():getMode() end, 0},
    {"the transition time kept for -1", function()
        kt.Animate3D:setTransitionTime(0.25)
        kt.Animate3D:setTransitionTime(-1)
        return kt.Animate3D:getTransitionTime()
    end, 0.25},
    {"no animation in a model without one", function() return kt.Animation3D:create(model) end, nil},
    {"a fresh animation", function() return animation:getDuration() end, 0},
    {"frames at 30 a second", function()
        local a, b = kt.Animate3D:createWithFrames(animation, 0, 30), kt.Animate3D:createWithFrames(animation, 0, 30, 30)
        return (a and a:getDuration()) == (b and b:getDuration())
    end, true},
    {"a frustum takes a box", function() return type(kt.Camera:create():isVisibleInFrustum(box)) end, "boolean"},
})

-- Terrains from description tables.
local terrain = kt.Terrain:create({_heightMapSrc = ship})
local detailed = kt.Terrain:create({_heightMapSrc = ship, _detailMaps = {7, {_detailMapSrc = ship}}}, 0)
values("terrains", {
    {"from a height map alone", function() return tolua.type(terrain) end, "kt.Terrain"},
    {"its size", function() return terrain:getTerrainSize().width end, 32},
    {"the map height 2 bounds the heights", function() return terrain:getMaxHeight() <= 1 + 1e-4 end, true},
    {"with detail maps", function() return tolua.type(detailed) end, "kt.Terrain"},
    {"no height map: nil", function() return kt.Terrain:create({_heightMapSrc = root .. "none.png"}) end, nil},
    {"a height at a point: one value", function() return select("#", terrain:getHeight({x = 0, y = 0})) end, 1},
    {"a point and nil: one value", function() return select("#", terrain:getHeight({x = 0, y = 0}, nil)) end, 1},
    {"two numbers: one value", function() return select("#", terrain:getHeight(0, 0)) end, 1},
    {"with a normal table: two", function()
        local h, n = terrain:getHeight(0, 0, {})
        return type(h) == "number" and type(n) == "table" and type(n.y) == "number"
    end, true},
    {"heights agree", function() return terrain:getHeight(0.5, 0.5) == terrain:getHeight({x = 0.5, y = 0.5}) end, true},
    {"a position off the image is clamped", function() return type(terrain:getImageHeight(-5, 999)) end, "number"},
})

errors("3D texts", {
    {"getAABB, one", function() sprite:getAABB(1) end, f(MEMBER, "kt.Sprite3D:getAABB", 1, 0)},
    {"createAsync, one", function() kt.Sprite3D:createAsync(model) end,
     f(OVERLOADED_STATIC, "kt.Sprite3D:createAsync", 1, 3)},
    {"createAsync, a table path", function() kt.Sprite3D:createAsync({}, print) end,
     f(OVERLOADED_STATIC, "kt.Sprite3D:createAsync", 2, 3)},
    {"Sprite3D create, three", function() kt.Sprite3D:create(1, 2, 3) end,
     f(OVERLOADED_STATIC, "kt.Sprite3D:create", 3, 2)},
    {"Terrain create, nothing", function() kt.Terrain:create() end, f(STATIC, "kt.Terrain:create", 0, 1)},
    {"Terrain create, a text crack type", function() kt.Terrain:create({}, "x") end,
     f(INVALID, "lua_kite_3d_Terrain_create")},
    {"getHeight, four", function() terrain:getHeight(1, 2, 3, 4) end, f(MEMBER, "kt.Terrain:getHeight", 4, 2)},
    {"getHeight, a text", function() terrain:getHeight("x") end, f(MEMBER, "kt.Terrain:getHeight", 1, 2)},
    {"getTrianglesList, a table", function() kt.Bundle3D:getTrianglesList({}) end,
     f(INVALID, "lua_kite_3d_Bundle3D_getTrianglesList")},
    {"getTrianglesList, two", function() kt.Bundle3D:getTrianglesList("a", "b") end,
     f(STATIC, "kt.Bundle3D:getTrianglesList", 2, 1)},
    {"Animation3D init", function() animation:init({}) end, f(INVALID, "lua_kite_3d_Animation3D_init")},
    {"Animation3D init, two", function() animation:init(1, 2) end, f(MEMBER, "kt.Animation3D:init", 2, 1)},
    {"Terrain setDetailMap", function() terrain:setDetailMap(0, {}) end, f(INVALID, "lua_kite_3d_Terrain_setDetailMap")},
    {"Terrain initWithTerrainData", function() terrain:initWithTerrainData({}, 0) end,
     f(INVALID, "lua_kite_3d_Terrain_initWithTerrainData")},
    {"Bundle3D loadSkinData", function() kt.Bundle3D:new():loadSkinData("a", nil) end,
     f(INVALID, "lua_kite_3d_Bundle3D_loadSkinData")},
    {"Bundle3D loadMaterials", function() kt.Bundle3D:new():loadMaterials({}) end,
     f(INVALID, "lua_kite_3d_Bundle3D_loadMaterials")},
    {"Bundle3D loadNodes", function() kt.Bundle3D:new():loadNodes({}) end, f(INVALID, "lua_kite_3d_Bundle3D_loadNodes")},
    {"Bundle3D loadAnimationData", function() kt.Bundle3D:new():loadAnimationData("a", {}) end,
     f(INVALID, "lua_kite_3d_Bundle3D_loadAnimationData")},
    {"Bundle3D loadNodes, none", function() kt.Bundle3D:new():loadNodes() end,
     f(MEMBER, "kt.Bundle3D:loadNodes", 0, 1)},
    {"Animation3D create, none", function() kt.Animation3D:create() end, f(STATIC, "kt.Animation3D:create", 0, 1)},
    {"createWithFrames, two", function() kt.Animate3D:createWithFrames(animation, 1) end,
     f(STATIC, "kt.Animate3D:createWithFrames", 2, 3)},
    {"BillBoard create, four", function() kt.BillBoard:create(1, 2, 3, 4) end,
     f(OVERLOADED_STATIC, "kt.BillBoard:create", 4, 2)},
    {"Skybox create, two", function() kt.Skybox:create("a", "b") end, f(OVERLOADED_STATIC, "kt.Skybox:create", 2, 0)},
    {"AttachNode create, nil", function() kt.AttachNode:create(nil) end, f(INVALID, "lua_kite_3d_AttachNode_create")},
    {"Mesh draw, nil renderer", function()
        sprite:getMesh():draw(nil, 0, {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}, 0, 0, {x = 1, y = 1, z = 1, w = 1}, false)
    end, f(INVALID, "lua_kite_3d_Mesh_draw")},
    {"Sprite3DCache new, one", function() kt.Sprite3DCache:new(1) end,
     f(MEMBER, "kt.Sprite3DCache:Sprite3DCache", 1, 0)},
})

-- Bundles: one made by new is Lua's; one from createBundle is destroyed and
-- its value is then no object.
local owned = kt.Bundle3D:new()
kt.Bundle3D:destroyBundle(owned)
t.check(owned:load(root .. "none.c3b") == false, "a bundle made by new outlives destroyBundle")
owned = nil
collectgarbage("collect")
local made = kt.Bundle3D:createBundle()
t.check(tolua.type(made) == "kt.Bundle3D", "createBundle")
kt.Bundle3D:destroyBundle(made)
t.check(not pcall(made.clear, made), "a destroyed bundle is no object")

-- A kept box is no object once its sprite is gone.
local kept = kt.Sprite3D:create(model)
kept:retain()
local keptBox = kept:getAABB()
t.check(keptBox:isEmpty() == false, "the live box")
kept:release()
kept = nil

-- The model in the cache: the handler runs inside createAsync, which gives
-- nil; another model loads in the background; a missing one gives a sprite
-- without meshes.
local calls = {}
local now = kt.Sprite3D:createAsync(model, function(s) calls.cached = s end)
t.check(now == nil and calls.cached ~= nil and tolua.type(calls.cached) == "kt.Sprite3D", "a cached model at once")
local later = kt.Sprite3D:createAsync(other, ship, function(s)
    calls.loaded = s ~= nil and tolua.type(s) == "kt.Sprite3D"
    calls.texture = s ~= nil and s:getMesh():getTexture() ~= nil
end)
t.check(later == kt.Sprite3D and calls.loaded == nil, "another model later")
kt.Sprite3D:createAsync(root .. "none.obj", function(s) calls.missing = s ~= nil and s:getMeshCount() == 0 end)

local scheduler = director:getScheduler()
local ticks, entry = 0, nil
entry = scheduler:scheduleScriptFunc(function()
    ticks = ticks + 1
    if ticks == 2 then
        t.check(not pcall(keptBox.isEmpty, keptBox), "a box whose sprite is gone raises")
    end
    if (calls.loaded ~= nil and calls.missing ~= nil) or ticks == 25 then
        scheduler:unscheduleScriptEntry(entry)
        t.check(calls.loaded == true, "the loaded model")
        t.check(calls.texture == true, "with its texture")
        t.check(calls.missing == true, "a missing model gives a sprite without meshes")
        t.done()
    end
end, 0, false)
