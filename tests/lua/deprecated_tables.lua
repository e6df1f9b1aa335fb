-- frames: 3
-- size: 64 48
-- A green TrueType block glyph (kt.LabelTTF) centred at (16, 24) and a red
-- bitmap-font letter (kt.LabelBMFont, a solid 12 x 16 cell) centred at
-- (48, 24); black between and around them.
-- pixel: 16 24 0 255 0 8
-- pixel: 48 24 255 0 0 8
-- pixel: 32 24 0 0 0 4
-- pixel: 48 4 0 0 0 4

-- The older script interface: value constructors, KTString, KTArray, the
-- kmGL* globals, tolua.cast by class name, and the two older label tables.
local t = require("testlib")
if not t.has("KTPoint", "KTString", "KTArray", "kmGLPushMatrix", "kt.LabelTTF", "kt.LabelBMFont", "kt.Scene") then
    t.skip("needs the deprecated tables")
    return
end

local p = KTPoint(3, 4)
t.check(p.x == 3 and p.y == 4, "KTPoint(3, 4)")
t.check(KTSize:new().width == 0 and KTRect(1, 2, 3, 4).height == 4, "KTSize and KTRect")
local ok, message = pcall(KTPoint.new, KTPoint, 1)
t.check(not ok and tostring(message):find("error in function 'new'.", 1, true) ~= nil, "KTPoint:new(1) raises")

local s = KTString:create("12")
t.check(tolua.type(s) == "KTString" and s:intValue() == 12 and s:length() == 2, "KTString")

local sprite = kt.Sprite:create()
local array = KTArray:create()
array:addObject(sprite)
t.check(array:count() == 1 and tolua.type(array:objectAtIndex(0)) == "kt.Sprite", "KTArray keeps the sprite's type")
t.check(array:indexOfObject(kt.Node:create()) == 4294967295, "an absent object's index")
t.check(array:objectAtIndex(5) == nil, "past the count")
array:removeObject(sprite)
t.check(array:count() == 0, "removeObject")

local director = kt.Director:getInstance()
kmGLPushMatrix()
kmGLLoadMatrix({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 5, 6, 7, 1})
kmGLTranslatef(1, 0, 0)
kmGLPopMatrix()
t.check(not pcall(kmGLLoadMatrix, {1, {}, 3}), "a table entry raises")

t.check(tolua.type(tolua.cast(sprite, "Sprite")) == "kt.Sprite", "cast by class name")
t.check(tolua.cast(kt.Node:create(), "Sprite") == nil, "no cast to a derived class")

-- A bitmap font of one letter "A": a solid white 12 x 16 cell of a 16 x 16 sheet.
local root = kt.FileUtils:getInstance():getWritablePath()
local bytes = {string.char(0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 16, 0, 16, 0, 32, 8)}
for _ = 1, 256 do bytes[#bytes + 1] = string.char(255, 255, 255, 255) end
local sheet = assert(io.open(root .. "cell.tga", "wb"))
sheet:write(table.concat(bytes))
sheet:close()
local fnt = assert(io.open(root .. "cell.fnt", "wb"))
fnt:write('info face="Cell" size=16\ncommon lineHeight=16 base=12 scaleW=16 scaleH=16 pages=1\n',
          'page id=0 file="cell.tga"\nchars count=1\n',
          'char id=65 x=0 y=0 width=12 height=16 xoffset=0 yoffset=0 xadvance=12\n')
fnt:close()

local scene = kt.Scene:create()
local ttf = kt.LabelTTF:create("\226\150\136", "DejaVu Sans", 24)
t.check(ttf ~= nil and ttf:getHorizontalAlignment() == 1, "LabelTTF:create centres")
t.check(select("#", ttf:setFontFillColor({r = 0, g = 255, b = 0})) == 0, "members return nothing")
t.check(select("#", ttf:setString({})) == 0 and ttf:getString() == "\226\150\136", "a table changes nothing")
ttf:setPosition(16, 24)
scene:addChild(ttf, 0, 7)
t.check(tolua.type(scene:getChildByTag(7)) == "kt.LabelTTF", "pushed as a node, arrives as kt.LabelTTF")

local bm = kt.LabelBMFont:create("A", root .. "cell.fnt")
t.check(bm ~= nil and bm:getString() == "A", "LabelBMFont:create")
bm:setColor({r = 255, g = 0, b = 0})
bm:setPosition(48, 24)
scene:addChild(bm)
ok, message = pcall(bm.setBlendFunc, bm, 5)
t.check(not ok and tostring(message):find("invalid arguments in function 'lua_kite_LabelBMFont_setBlendFunc'", 1, true) ~= nil,
        "setBlendFunc(5) raises")

director:runWithScene(scene)
t.done()
