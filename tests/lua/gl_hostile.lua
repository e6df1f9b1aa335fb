-- frames: 8
-- size: 64 48
-- A script that deletes GL names it did not make and leaves its own buffers,
-- program, textures, attribute arrays, frame buffer, pixel store and draw
-- state behind, each frame and in a GL node's handler between the scene's
-- draws: the scene draws as it does without the script.
-- Red and green sprites, a yellow batched sprite on a blue layer, a magenta
-- draw node rectangle, black where nothing is drawn.
-- pixel: 16 12 255 0 0 8
-- pixel: 48 12 0 255 0 8
-- pixel: 16 36 255 255 0 8
-- pixel: 4 44 0 0 255 8
-- pixel: 48 36 255 0 255 8
-- pixel: 32 4 0 0 0 4
-- The label's text is drawn: white inside its box.
-- pixel: 28 26 255 255 255 60

local t = require("testlib")
if not t.has("gl._deleteBuffer", "kt.GLNode", "kt.DrawNode", "kt.LayerColor", "kt.Label") then
    t.skip("needs the gl table and the scene classes")
    return
end

local ARRAY, ELEMENT, STATIC, FLOAT = 0x8892, 0x8893, 0x88E4, 0x1406
local TEXTURE_2D, TEXTURE0, RGBA, UNSIGNED_BYTE = 0x0DE1, 0x84C0, 0x1908, 0x1401
local FRAMEBUFFER, RENDERBUFFER, RGBA4, COLOR0 = 0x8D40, 0x8D41, 0x8056, 0x8CE0
local BLEND, SCISSOR, CULL, STENCIL, DEPTH = 0x0BE2, 0x0C11, 0x0B44, 0x0B90, 0x0B71
local UNPACK, PACK, FRONT_AND_BACK, NEVER, REVERSE_SUBTRACT = 0x0CF5, 0x0D05, 0x0408, 0x0200, 0x800B

-- {delete row, create function}: the names each kind's own objects got.
local kinds = {
    {"_deleteBuffer", function() return gl._createBuffer() end},
    {"_deleteTexture", function() return gl._createTexture() end},
    {"_deleteFramebuffer", function() return gl._createFramebuffer(1) end},
    {"_deleteRenderbuffer", function() return gl._createRenderbuffer(1) end},
    {"_deleteProgram", function() return gl._createProgram() end},
    {"_deleteShader", function() return gl._createShader(0x8B31) end},
}
local kept = {}  -- objects of this script bound into the state it leaves
local deleted, refused, wrong = 0, 0, 0

local keptNames = {{}, {}, {}, {}, {}, {}}  -- per kind, the names kept bound
local function own(kind, made)
    local name = kinds[kind][2]()
    made[name] = true
    return name
end
local function keep(kind) return own(kind, keptNames[kind]) end

local function shader(kind, source)
    local s = gl._createShader(kind)
    keptNames[6][s] = true
    gl._shaderSource(s, source)
    gl._compileShader(s)
    return s
end

local function makeKept()
    kept.program = keep(5)
    gl._attachShader(kept.program, shader(0x8B31, "attribute vec4 p; void main() { gl_Position = p; }"))
    gl._attachShader(kept.program, shader(0x8B30, "void main() { gl_FragColor = vec4(1.0); }"))
    gl._linkProgram(kept.program)
    kept.buffer, kept.indices, kept.texture = keep(1), keep(1), keep(2)
    gl._bindBuffer(ARRAY, kept.buffer)
    gl.bufferData(ARRAY, 4, {0, 0, 0, 0}, STATIC)
    gl._bindBuffer(ELEMENT, kept.indices)
    gl.bufferData(ELEMENT, 1, {0}, STATIC)
    gl._bindTexture(TEXTURE_2D, kept.texture)
    gl._texImage2D(TEXTURE_2D, 0, RGBA, 1, 1, 0, RGBA, UNSIGNED_BYTE, 4, {0, 0, 0, 0})
    kept.framebuffer, kept.renderbuffer = keep(3), keep(4)
    gl._bindRenderbuffer(RENDERBUFFER, kept.renderbuffer)
    gl.renderbufferStorage(RENDERBUFFER, RGBA4, 64, 48)
    gl._bindFramebuffer(FRAMEBUFFER, kept.framebuffer)
    gl.framebufferRenderbuffer(FRAMEBUFFER, COLOR0, RENDERBUFFER, kept.renderbuffer)
end

local function hostile()
    if not kept.program then makeKept() end
    -- Names 1 to 64 of each kind: only those made here may go.
    for kind, k in ipairs(kinds) do
        local made = {}
        own(kind, made)
        for id = 1, 64 do
            local ok = keptNames[kind][id] or pcall(gl[k[1]], id)
            if keptNames[kind][id] then
                -- bound into the state left behind
            elseif made[id] then
                deleted = deleted + 1
                if not ok then wrong = wrong + 1 end
            elseif ok then
                wrong = wrong + 1
            else
                refused = refused + 1
            end
        end
    end
    -- The engine's buffers and frame buffer cannot be refilled or re-attached.
    gl._bindBuffer(ARRAY, 1)
    if pcall(gl.bufferData, ARRAY, 1, {0}, STATIC) then wrong = wrong + 1 end
    gl._bindBuffer(ELEMENT, 2)
    if pcall(gl.bufferSubData, ELEMENT, 0, 1, {0}) then wrong = wrong + 1 end
    gl._bindFramebuffer(FRAMEBUFFER, 1)
    if pcall(gl.framebufferRenderbuffer, FRAMEBUFFER, COLOR0, RENDERBUFFER, kept.renderbuffer) then
        wrong = wrong + 1
    end
    -- Attribute arrays pointed at odd offsets of a buffer that then goes, so
    -- they are left reading from client memory.
    local gone = gl._createBuffer()
    gl._bindBuffer(ARRAY, gone)
    gl.bufferData(ARRAY, 4, {0, 0, 0, 0}, STATIC)
    for i = 0, 7 do
        gl.vertexAttribPointer(i, 4, FLOAT, false, 0, 1003 + i)
        gl.enableVertexAttribArray(i)
    end
    gl._deleteBuffer(gone)
    gl._bindBuffer(ARRAY, 0)
    if pcall(gl.vertexAttribPointer, 0, 4, FLOAT, false, 0, 84) then wrong = wrong + 1 end
    -- Its own objects bound, the engine's state changed.
    gl._useProgram(kept.program)
    for unit = 3, 0, -1 do
        gl.activeTexture(TEXTURE0 + unit)
        gl._bindTexture(TEXTURE_2D, kept.texture)
    end
    gl.activeTexture(TEXTURE0 + 3)
    gl._bindBuffer(ARRAY, kept.buffer)
    gl._bindBuffer(ELEMENT, kept.indices)
    gl._bindRenderbuffer(RENDERBUFFER, kept.renderbuffer)
    gl._bindFramebuffer(FRAMEBUFFER, kept.framebuffer)
    gl.pixelStorei(UNPACK, 8)
    gl.pixelStorei(PACK, 8)
    gl.disable(BLEND)
    gl.enable(BLEND)
    gl.blendFunc(0, 1)
    gl.blendEquation(REVERSE_SUBTRACT)
    gl.colorMask(0, 0, 1, 0)
    gl.viewport(0, 0, 1, 1)
    gl.enable(SCISSOR)
    gl.scissor(0, 0, 1, 1)
    gl.enable(CULL)
    gl.cullFace(FRONT_AND_BACK)
    gl.enable(STENCIL)
    gl.stencilFunc(NEVER, 0, 0)
    gl.enable(DEPTH)
    gl.depthFunc(NEVER)
end

local director = kt.Director:getInstance()
local scene = kt.Scene:create()
director:runWithScene(scene)
local white = kt.Sprite:create():getTexture()

local function sprite(parent, color, x, y)
    local s = kt.Sprite:createWithTexture(white, {x = 0, y = 0, width = 12, height = 12})
    s:setColor(color)
    s:setPosition(x, y)
    parent:addChild(s)
    return s
end

local layer = kt.LayerColor:create({r = 0, g = 0, b = 255, a = 255}, 64, 24)
layer:setPosition(0, 0)
scene:addChild(layer)
sprite(scene, {r = 255, g = 0, b = 0}, 16, 36)
local node = kt.GLNode:create()
node:registerScriptDrawHandler(hostile)
scene:addChild(node)
sprite(scene, {r = 0, g = 255, b = 0}, 48, 36)
local batch = kt.SpriteBatchNode:createWithTexture(white)
scene:addChild(batch)
sprite(batch, {r = 255, g = 255, b = 0}, 16, 12)
local rect = kt.DrawNode:create()
rect:drawSolidRect({x = 42, y = 6}, {x = 54, y = 18}, {r = 1, g = 0, b = 1, a = 1})
scene:addChild(rect)
-- Its text changes every frame: the glyphs are uploaded under the script's
-- pixel store.
local label = kt.Label:createWithSystemFont("I", "Arial", 20)
label:setAnchorPoint({x = 0, y = 0.5})
label:setPosition(26, 22)
scene:addChild(label)

local frame = 0
director:getScheduler():scheduleScriptFunc(function()
    frame = frame + 1
    label:setString(frame % 2 == 0 and "I" or "I ")
    hostile()
end, 0, false)

-- The refusal's form: the name is not one the table made.
local function refusal(entry)
    return "error in function '" .. entry .. "'.\n     argument #1 is 'number'; 'name the gl table made' expected.\n"
end

t.afterFrames(6, function()
    t.errors("names the table did not make", {
        {"the view's frame buffer deleted", function() gl._deleteFramebuffer(1) end, refusal("glDeleteFramebuffers")},
        {"an engine buffer refilled", function()
            gl._bindBuffer(ARRAY, 1)
            gl.bufferData(ARRAY, 1, {0}, STATIC)
        end, refusal("glBufferData")},
        {"the view's colour buffer resized", function()
            gl._bindRenderbuffer(RENDERBUFFER, 1)
            gl.renderbufferStorage(RENDERBUFFER, RGBA4, 1, 1)
        end, refusal("glRenderbufferStorage")},
    })
    t.check(wrong == 0, "deletes and refills refused or done as expected: " .. wrong .. " not")
    t.check(deleted > 0 and refused > 0, "own names deleted, others refused: " .. deleted .. ", " .. refused)
    t.done()
end)
