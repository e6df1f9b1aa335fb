-- frames: 4
-- size: 64 48
-- A red triangle drawn with gl by a GL node at (16, 32), a green rectangle
-- drawn by kt.DrawPrimitives from (40, 8) to (56, 24), black elsewhere.
-- pixel: 16 16 255 0 0 8
-- pixel: 48 32 0 255 0 8
-- pixel: 32 40 0 0 0 4
-- pixel: 4 4 0 0 0 4

-- A script that draws with GL itself: the node's draw handler builds its
-- program and buffer on the first frame and draws at the node's place.
local t = require("testlib")
if not t.has("gl._createShader", "kt.GLNode", "kt.DrawPrimitives", "kt.Director", "kt.Scene") then
    t.skip("needs the gl table and kt.GLNode")
    return
end

local VS, FS, ARRAY, STATIC, FLOAT, TRIANGLES = 0x8B31, 0x8B30, 0x8892, 0x88E4, 0x1406, 4

local function shader(kind, source)
    local s = gl._createShader(kind)
    gl._shaderSource(s, source)
    gl._compileShader(s)
    t.check(gl._getShaderParameter(s, 0x8B81) == 1, "compiled: " .. gl._getShaderInfoLog(s))
    return s
end

local program, buffer
local calls = 0
local function draw(m, flags)
    calls = calls + 1
    t.check(#m == 16 and type(flags) == "number", "handler arguments")
    if not program then
        program = gl._createProgram()
        gl._attachShader(program, shader(VS, [[attribute vec2 a_position; uniform vec2 u_at;
            void main() { gl_Position = vec4(a_position + u_at, 0.0, 1.0); }]]))
        gl._attachShader(program, shader(FS, [[precision mediump float;
            void main() { gl_FragColor = vec4(1.0, 0.0, 0.0, 1.0); }]]))
        gl._bindAttribLocation(program, 0, "a_position")
        gl._linkProgram(program)
        t.check(gl._getProgramParameter(program, 0x8B82) == 1, "linked: " .. gl._getProgramInfoLog(program))
        buffer = gl._createBuffer()
        gl._bindBuffer(ARRAY, buffer)
        gl.bufferData(ARRAY, 6, {-0.2, -0.2, 0.2, -0.2, 0, 0.2}, STATIC)
    end
    gl._useProgram(program)
    gl.uniform2f(gl._getUniformLocation(program, "u_at"), m[13] / 32 - 1, m[14] / 24 - 1)
    gl._bindBuffer(ARRAY, buffer)
    gl.glEnableVertexAttribs(1)
    gl.vertexAttribPointer(0, 2, FLOAT, false, 0, 0)
    gl.drawArrays(TRIANGLES, 0, 3)
    gl._bindBuffer(ARRAY, 0)

    local D = kt.DrawPrimitives
    D.drawColor4B(0, 255, 0, 255)
    D.drawSolidRect({x = 40, y = 8}, {x = 56, y = 24}, {r = 0, g = 1, b = 0, a = 1})
end

local scene = kt.Scene:create()
local node = kt.GLNode:create()
node:setPosition(16, 32)
node:registerScriptDrawHandler(draw)
scene:addChild(node)
kt.Director:getInstance():runWithScene(scene)

local finished = false
kt.Director:getInstance():getScheduler():scheduleScriptFunc(function()
    if not finished and calls >= 2 then
        finished = true
        if t.check(gl.getError() == 0, "no GL error") then t.done() end
    end
end, 0, false)
