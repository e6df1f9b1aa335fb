-- frames: 8
-- The scene's 3D accessors and the entries that complete their class tables:
-- results, receivers and the errors of a wrong argument.
local t = require("testlib")

local scene = kt.Scene:createWithPhysics()
t.check(tolua.type(scene:getPhysics3DWorld()) == "kt.Physics3DWorld", "a physics scene has its 3D world")
t.check(kt.Scene:create():getPhysics3DWorld() == nil, "a plain scene has none")
t.check(scene:getNavMesh() == nil, "no navigation mesh until one is set")
local camera = kt.Camera:create()
t.check(select("#", scene:setPhysics3DDebugCamera(camera)) == 0, "setPhysics3DDebugCamera returns nothing")
t.check(scene:setNavMeshDebugCamera(camera) == scene and scene:setNavMesh(nil) == scene,
        "setNavMeshDebugCamera and setNavMesh return the scene")
t.errors("wrong arguments", {
    {"setNavMesh", function() scene:setNavMesh("mesh") end, "invalid arguments in function 'lua_kite_Scene_setNavMesh'"},
    {"setNavMeshDebugCamera", function() scene:setNavMeshDebugCamera(kt.Node:create()) end,
     "invalid arguments in function 'lua_kite_Scene_setNavMeshDebugCamera'"},
    -- Not the raw pointer of any object: a node is no camera.
    {"setPhysics3DDebugCamera", function() scene:setPhysics3DDebugCamera(kt.Node:create()) end,
     "invalid arguments in function 'lua_kite_Scene_setPhysics3DDebugCamera'"},
})

local texture = kt.Texture2D:new()
t.check(texture:initWithString("Kite", {fontName = "DejaVu Sans", fontSize = 12}) == true and
        texture:getPixelsWide() > 0, "initWithString takes a font definition table")
local rotate = kt.RotateBy:new()
t.check(rotate:initWithDuration(0.05, 30) == true, "RotateBy's one-angle init")
local node = kt.Node:create()
scene:addChild(node)
node:runAction(rotate)

local protected = kt.ProtectedNode:create()
t.check(protected:disableCascadeColor() == protected and protected:disableCascadeOpacity() == protected,
        "the cascade switches return the node")
local sprite = kt.Sprite:create("ship.png")
t.check(sprite:debugDraw(true) == sprite and #sprite:getChildren() == 1, "debugDraw adds its outline node")

local path = t.writeFile("entries.properties", "root\n{\n    file = a/b.png\n}\n")
local properties = kt.Properties:createNonRefCounted(path)
t.errors("getPath", {
    {"getPath", function() properties:getPath("file", "") end, "invalid arguments in function 'lua_kite_Properties_getPath'"},
})
kt.Director:getInstance():runWithScene(scene)
t.afterFrames(5, function()
    t.check(math.abs(node:getRotation() - 30) < 1e-3, "the one-angle rotation ran to its end")
    t.done()
end)
