-- frames: 10
-- size: 64 48
-- Nothing is drawn (the sprites have no frame): the clear colour.
-- pixel: 32 24 0 0 0 4

-- Values whose native object goes while a script still holds them, and back
-- pointers a script sets that nothing holds: each reads as gone (nil, or the
-- receiver error), never as freed memory (the sanitised client reports that).
local t = require("testlib")
if not t.has("kt.FileUtils", "kt.UserDefault", "kt.Properties", "kt.Sprite", "kt.SpriteBatchNode",
             "kt.ParticleSystemQuad", "kt.ParticleBatchNode", "kt.Component", "kt.Material", "kt.Technique",
             "kt.Pass", "kt.GLProgramState", "kt.RenderTexture") then
    t.skip("needs the file, defaults, properties, batch, particle, component and material tables")
    return
end

local director, scene = t.runScene()

local function gone(value, method, what)
    local ok = pcall(value[method], value)
    t.check(not ok, what .. " is gone")
end

-- Namespaces of a Lua-owned Properties go with it.
local path = t.writeFile("owners.material", "material m\n{\n    technique t\n    {\n        pass p\n        {\n        }\n    }\n}\n")
local properties = kt.Properties:createNonRefCounted(path)
t.check(properties ~= nil, "the material file reads")
local material = properties:getNextNamespace()
local technique = material and material:getNextNamespace()
t.check(technique and technique:getId() == "t", "the technique namespace")
local byId = properties:getNamespace("m", false, true)
properties = nil
collectgarbage("collect")
collectgarbage("collect")
gone(material, "getId", "a namespace of a collected Properties")
gone(technique, "getId", "a nested namespace of a collected Properties")
if byId then gone(byId, "getId", "a namespace found by id") end

-- Back pointers: the batch nodes, the owner and the render-state parents are
-- made here and held by nothing, so they go with this frame's pool.
local texture = kt.RenderTexture:create(4, 4):getSprite():getTexture()
local sprite = kt.Sprite:create()
sprite:setBatchNode(kt.SpriteBatchNode:createWithTexture(texture))
scene:addChild(sprite)
local particles = kt.ParticleSystemQuad:createWithTotalParticles(8)
particles:setBatchNode(kt.ParticleBatchNode:createWithTexture(texture))
scene:addChild(particles)
local component = kt.Component:create()
component:retain()
component:setOwner(kt.Node:create())
local state = kt.GLProgramState:getOrCreateWithGLProgramName("ShaderPositionTextureColor")
local tech = kt.Technique:create(kt.Material:createWithGLStateProgram(state))
tech:retain()
local pass = kt.Pass:create(kt.Technique:create(kt.Material:createWithGLStateProgram(state)))
pass:retain()

t.afterFrames(2, function()
    t.check(sprite:getBatchNode() == nil, "the sprite's batch node is gone")
    sprite:addChild(kt.Sprite:create())
    t.check(particles:getBatchNode() == nil, "the particle system's batch node is gone")
    t.check(component:getOwner() == nil, "the component's owner is gone")
    t.check(tech:getTopmost(nil) == tech, "the technique's material is gone")
    t.check(pass:getTopmost(nil) == pass, "the pass's technique is gone")
    pass:getHash()
    component:release()
    tech:release()
    pass:release()

    -- Singletons destroyed by a script: what it held before reads as gone.
    local utils = kt.FileUtils:getInstance()
    local defaults = kt.UserDefault:getInstance()
    local paths, writable = utils:getSearchPaths(), utils:getWritablePath()
    kt.UserDefault:destroyInstance()
    gone(defaults, "flush", "a destroyed UserDefault")
    kt.FileUtils:destroyInstance()
    gone(utils, "getWritablePath", "a destroyed FileUtils")
    kt.FileUtils:getInstance():setSearchPaths(paths)
    kt.FileUtils:getInstance():setWritablePath(writable)
    t.done()
end)
