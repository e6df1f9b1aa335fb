-- frames: 3
-- size: 64 48
-- Nothing is drawn (no scene runs): the clear colour.
-- pixel: 32 24 0 0 0 4
-- A list insert past its end is refused with a log line.
-- log: ListView::insertCustomItem: index 5 outside 0 ... 0 refused
-- Rich text: positions outside its list and an element without a kind.
-- log: RichText::insertElement: index 5 outside 0 ... 1 refused
-- log: RichText::removeElement: index 7 outside the 1 elements refused
-- log: RichText::pushBackElement: an element without a kind refused
-- log: RichText::insertElement: an element without a kind refused
-- An edit box given nil for its background takes no image and is not made.
-- log: EditBox: no background, the box is not made

-- ktui's class tables against the binding contract: dot against colon,
-- overload order and the counts in the messages, defaults, opacities cut to
-- 8 bits, most-derived types, nil refused where the engine needs an object,
-- positions outside their list, and the hand-written entries in place.
local t = require("testlib")
if not t.has("ktui.Widget", "ktui.Layout", "ktui.Button", "ktui.ScrollView", "ktui.Helper", "ktui.RichText",
             "ktui.EditBox", "ktexp.WebView", "ktexp.VideoPlayer") then
    t.skip("needs the ktui tables")
    return
end
local errors, values = t.errors, t.values
local f = string.format
local MEMBER = "%s has wrong number of arguments: %d, was expecting %d \n"
local STATIC = "%s has wrong number of arguments: %d, was expecting %d\n "
local OVERLOADED_STATIC = "%s has wrong number of arguments: %d, was expecting %d"
local INVALID = "invalid arguments in function '%s'"

local w = ktui.Widget:create()
local layout = ktui.Layout:create()
local group = ktui.RadioButtonGroup:create()
local text = ktui.Text:create()
local sv, lv, pv = ktui.ScrollView:create(), ktui.ListView:create(), ktui.PageView:create()
local slider = ktui.Slider:create()
local param = ktui.LayoutParameter:create()
local s9 = ktui.Scale9Sprite:create()
local field = ktui.TextField:create()
local rich = ktui.RichText:create()
local box = ktui.EditBox:create({width = 40, height = 20}, "res/ship.png")
local web, video = ktexp.WebView:create(), ktexp.VideoPlayer:create()
local RED, SIZE = {r = 255}, {width = 40, height = 20}

errors("counts and conversions", {
    {"member with an extra argument", function() w:isEnabled(1) end, f(MEMBER, "ktui.Widget:isEnabled", 1, 0)},
    {"static called with a dot", function() ktui.Widget.create() end, f(STATIC, "ktui.Widget:create", -1, 0)},
    {"new called with a dot", function() ktui.Widget.new() end, f(MEMBER, "ktui.Widget:Widget", -1, 0)},
    {"overloads, a string for the colour", function() layout:setBackGroundColor("red") end,
     f(MEMBER, "ktui.Layout:setBackGroundColor", 1, 1)},
    {"overloads, three colours", function() layout:setBackGroundColor({}, {}, {}) end,
     f(MEMBER, "ktui.Layout:setBackGroundColor", 3, 1)},
    {"default argument of the wrong type", function() layout:setBackGroundImage("a.png", "x") end,
     f(INVALID, "lua_kite_ui_Layout_setBackGroundImage")},
    {"overloaded member, no count fits", function() w:updateSizeAndPosition({}, {}) end,
     f(MEMBER, "ktui.Widget:updateSizeAndPosition", 2, 0)},
    {"a table for the hit point", function() w:hitTest({x = 0, y = 0}, nil, {}) end,
     f(INVALID, "lua_kite_ui_Widget_hitTest")},
    {"static without its argument", function() ktui.Widget:enableDpadNavigation() end,
     f(STATIC, "ktui.Widget:enableDpadNavigation", 0, 1)},
    {"button create, five arguments", function() ktui.Button:create("a", "b", "c", 0, 1) end,
     f(OVERLOADED_STATIC, "ktui.Button:create", 5, 0)},
    {"loadTextures, its fewest", function() ktui.Button:create():loadTextures("a") end,
     f(MEMBER, "ktui.Button:loadTextures", 1, 2)},
    {"check box init, four images", function() ktui.CheckBox:create():init("a", "b", "c", "d") end,
     f(MEMBER, "ktui.AbstractCheckButton:init", 4, 5)},
    {"check box create, four arguments", function() ktui.CheckBox:create("a", "b", "c", "d") end,
     f(OVERLOADED_STATIC, "ktui.CheckBox:create", 4, 2)},
    {"group selection by a string", function() group:setSelectedButton("x") end,
     f(MEMBER, "ktui.RadioButtonGroup:setSelectedButton", 1, 1)},
    {"disableEffect by a string", function() text:disableEffect("x") end, f(MEMBER, "ktui.Text:disableEffect", 1, 0)},
    {"text create, two arguments", function() ktui.Text:create("a", "b") end,
     f(OVERLOADED_STATIC, "ktui.Text:create", 2, 0)},
    {"loading bar create, four arguments", function() ktui.LoadingBar:create("a", 0, 1, 2) end,
     f(OVERLOADED_STATIC, "ktui.LoadingBar:create", 4, 2)},
    {"scroll without the flag", function() sv:scrollToTop(1) end, f(MEMBER, "ktui.ScrollView:scrollToTop", 1, 2)},
    {"scroll view create with an argument", function() ktui.ScrollView:create(1) end,
     f(STATIC, "ktui.ScrollView:create", 1, 0)},
    {"slider texture, none", function() slider:loadBarTexture() end, f(MEMBER, "ktui.Slider:loadBarTexture", 0, 1)},
    {"slider texture, three", function() slider:loadBarTexture("a", 0, 1) end,
     f(MEMBER, "ktui.Slider:loadBarTexture", 3, 1)},
    {"slider create, one file", function() ktui.Slider:create("a") end,
     f(OVERLOADED_STATIC, "ktui.Slider:create", 1, 0)},
    {"slider create, a table for the ball", function() ktui.Slider:create("a", {}) end,
     f(OVERLOADED_STATIC, "ktui.Slider:create", 2, 0)},
    {"box create, a number for the size", function() ktui.HBox:create(100) end,
     f(OVERLOADED_STATIC, "ktui.HBox:create", 1, 0)},
    {"nine-slice create, two numbers", function() ktui.Scale9Sprite:create(1, 2) end,
     f(OVERLOADED_STATIC, "ktui.Scale9Sprite:create", 2, 1)},
    {"placeholder colour, a number", function() field:setPlaceHolderColor(5) end,
     f(MEMBER, "ktui.TextField:setPlaceHolderColor", 1, 1)},
    {"text field create, two arguments", function() ktui.TextField:create("a", "b") end,
     f(OVERLOADED_STATIC, "ktui.TextField:create", 2, 0)},
    {"text element without its size", function() ktui.RichElementText:create(1, RED, 255, "a", "b") end,
     f(STATIC, "ktui.RichElementText:create", 5, 6)},
    {"image element, a number for the colour", function() ktui.RichElementImage:create(1, 5, 255, "a.png") end,
     f(INVALID, "lua_kite_ui_RichElementImage_create")},
    {"remove an empty table", function() rich:removeElement({}) end, f(MEMBER, "ktui.RichText:removeElement", 1, 1)},
    {"keyboard record, a table", function() box:keyboardDidShow({}) end,
     f(INVALID, "lua_kite_ui_EditBox_keyboardDidShow")},
    {"keyboard record, none", function() box:keyboardWillHide() end, f(MEMBER, "ktui.EditBox:keyboardWillHide", 0, 1)},
    {"edit box create, a size alone", function() ktui.EditBox:create(SIZE) end,
     f(OVERLOADED_STATIC, "ktui.EditBox:create", 1, 2)},
    {"web view callback getter with an argument", function() web:getOnJSCallback(1) end,
     f(MEMBER, "ktexp.WebView:getOnJSCallback", 1, 0)},
    {"html without its text", function() web:loadHTMLString() end, f(MEMBER, "ktexp.WebView:loadHTMLString", 0, 1)},
    {"video create with an argument", function() ktexp.VideoPlayer:create(1) end,
     f(STATIC, "ktexp.VideoPlayer:create", 1, 0)},
})

-- nil where the engine would use the object.
errors("nil refused", {
    {"copyProperties", function() param:copyProperties(nil) end, f(INVALID, "lua_kite_ui_LayoutParameter_copyProperties")},
    {"pushBackCustomItem", function() lv:pushBackCustomItem(nil) end, f(INVALID, "lua_kite_ui_ListView_pushBackCustomItem")},
    {"insertCustomItem", function() lv:insertCustomItem(nil, 0) end, f(INVALID, "lua_kite_ui_ListView_insertCustomItem")},
    {"convertBoundingBoxToScreen", function() ktui.Helper:convertBoundingBoxToScreen(nil) end,
     f(INVALID, "lua_kite_ui_Helper_convertBoundingBoxToScreen")},
    {"Helper doLayout", function() ktui.Helper:doLayout(nil) end, f(INVALID, "lua_kite_ui_Helper_doLayout")},
    {"setSpriteFrame", function() s9:setSpriteFrame(nil) end, f(INVALID, "lua_kite_ui_Scale9Sprite_setSpriteFrame")},
    {"createWithSpriteFrame", function() ktui.Scale9Sprite:createWithSpriteFrame(nil) end,
     f(OVERLOADED_STATIC, "ktui.Scale9Sprite:createWithSpriteFrame", 1, 1)},
    {"initWithSpriteFrame", function() s9:initWithSpriteFrame(nil) end,
     f(MEMBER, "ktui.Scale9Sprite:initWithSpriteFrame", 1, 2)},
    {"bindLayoutComponent", function() ktui.LayoutComponent:bindLayoutComponent(nil) end,
     f(INVALID, "lua_kite_ui_LayoutComponent_bindLayoutComponent")},
    {"pushBackElement", function() rich:pushBackElement(nil) end, f(INVALID, "lua_kite_ui_RichText_pushBackElement")},
    {"insertElement", function() rich:insertElement(nil, 0) end, f(INVALID, "lua_kite_ui_RichText_insertElement")},
    {"custom-node element init", function() ktui.RichElementCustomNode:new():init(1, RED, 255, nil) end,
     f(INVALID, "lua_kite_ui_RichElementCustomNode_init")},
    {"custom-node element create", function() ktui.RichElementCustomNode:create(1, RED, 255, nil) end,
     f(INVALID, "lua_kite_ui_RichElementCustomNode_create")},
    {"edit box's first sprite", function() ktui.EditBox:create(SIZE, nil, s9, s9) end,
     f(OVERLOADED_STATIC, "ktui.EditBox:create", 4, 2)},
})

-- Rich text: two custom nodes laid out on one line take their element's
-- colour and opacity (cut to 8 bits); removal by element and by position.
local nodeA, nodeB = kt.Node:create(), kt.Node:create()
local elementA = ktui.RichElementCustomNode:create(1, RED, 300, nodeA)
rich:ignoreContentAdaptWithSize(true)
rich:pushBackElement(elementA)
rich:pushBackElement(ktui.RichElementCustomNode:create(2, {r = 1, g = 2, b = 3}, 256, nodeB))
local unused = ktui.RichElementCustomNode:new()

local sized = ktui.HBox:create({width = 100, height = 50})
local node = kt.Node:create()
lv:insertCustomItem(ktui.Widget:create(), 5)
values("results", {
    {"a dot loses the first image", function() return tolua.type(ktui.Button.create("res/ship.png")) end, "ktui.Button"},
    {"setters chain", function() return w:setEnabled(false):setBright(true) end, w},
    {"hitTest without a camera", function() return w:hitTest({x = 0, y = 0}, nil, nil) end, false},
    {"a static called with a colon yields the class", function() return ktui.Widget:enableDpadNavigation(false) end,
     ktui.Widget},
    {"createInstance of a layout", function() return tolua.type(ktui.Layout:createInstance()) end, "ktui.Layout"},
    {"createInstance of a list view", function() return tolua.type(ktui.ListView:createInstance()) end, "ktui.ListView"},
    {"clone keeps the parameter's type", function() return tolua.type(ktui.LinearLayoutParameter:create():clone()) end,
     "ktui.LinearLayoutParameter"},
    {"opacity 300", function() return layout:setBackGroundColorOpacity(300):getBackGroundColorOpacity() end, 255},
    {"bar opacity 300", function() sv:setScrollBarOpacity(300) return sv:getScrollBarOpacity() end, 255},
    {"bar opacity -1", function() sv:setScrollBarOpacity(-1) return sv:getScrollBarOpacity() end, 0},
    {"no layout parameter", function() return w:getLayoutParameter() end, nil},
    {"nil layout parameter ignored", function() return w:setLayoutParameter(nil):getLayoutParameter() end, nil},
    {"loading bar, image and percent", function() return ktui.LoadingBar:create("a.png", 1):getPercent() end, 1},
    {"loading bar, kind and percent", function() return ktui.LoadingBar:create("a.png", 1, 50):getPercent() end, 50},
    {"empty list items", function() return #lv:getItems() end, 0},
    {"list insert past its end", function() return lv:getItem(0) end, nil},
    {"index of an outsider", function() return lv:getIndex(w) end, -1},
    {"page past the end", function() return pv:getPage(5) end, nil},
    {"sized box", function() return sized:getContentSize().width end, 100},
    {"seek in a nil root", function() return ktui.Helper:seekWidgetByName(nil, "x") end, nil},
    {"layout switch yields the class", function() return ktui.Helper:changeLayoutSystemActiveState(true) end,
     ktui.Helper},
    {"Helper has no new", function() return rawget(debug.getregistry()["ktui.Helper"], "new") end, nil},
    {"the 32 classes", function()
        local missing = {}
        for name in string.gmatch("Widget Layout RelativeBox AbstractCheckButton CheckBox TextAtlas TextBMFont " ..
            "LoadingBar TextField Scale9Sprite RichElement RichElementCustomNode VBox Slider RadioButtonGroup " ..
            "ScrollView ListView LayoutComponent Button LayoutParameter LinearLayoutParameter RadioButton ImageView " ..
            "HBox RichElementText PageView Helper EditBox Text RichText RichElementImage RelativeLayoutParameter",
            "%S+") do
            if type(ktui[name]) ~= "table" then table.insert(missing, name) end
        end
        return table.concat(missing, " ")
     end, ""},
    {"one component per node",
     function() return ktui.LayoutComponent:bindLayoutComponent(node) == ktui.LayoutComponent:bindLayoutComponent(node) end,
     true},
    {"text field font size 20.7", function() return ktui.TextField:create("p", "Arial", 20.7):getFontSize() end, 20},
    {"placeholder colour from r, g, b",
     function() local c = field:setPlaceHolderColor({r = 255, g = 0, b = 0}):getPlaceHolderColor() return c.r + c.a end,
     510},
    {"createInstance of a text field", function() return tolua.type(ktui.TextField:createInstance()) end,
     "ktui.TextField"},
    {"text element", function() return tolua.type(ktui.RichElementText:create(1, RED, 255, "a", "Arial", 20)) end,
     "ktui.RichElementText"},
    {"elements laid out", function() return rich:formatText() == rich and nodeA:getParent() == rich end, true},
    {"opacity 300", function() return nodeA:getOpacity() end, 255},
    {"opacity 256", function() return nodeB:getOpacity() end, 255},
    {"colour from r alone", function() local c = nodeA:getColor() return c.r * 65536 + c.g * 256 + c.b end,
     255 * 65536},
    {"remove by element", function() rich:removeElement(elementA):formatText() return nodeA:getParent() end, nil},
    {"the other stays", function() return nodeB:getParent() == rich end, true},
    {"insert past the end", function() rich:insertElement(elementA, 5):formatText() return nodeA:getParent() end, nil},
    {"remove past the end", function() rich:removeElement(7):formatText() return nodeB:getParent() == rich end, true},
    {"remove by position", function() rich:removeElement(0):formatText() return nodeB:getParent() end, nil},
    {"elements without a kind refused", function()
        local bare = ktui.RichElement:new()
        return rich:pushBackElement(bare):insertElement(bare, 0):formatText() == rich
     end, true},
    {"edit box of an image", function() return tolua.type(box) end, "ktui.EditBox"},
    {"edit box, texture type 1 (no such frame)", function() return ktui.EditBox:create(SIZE, "res/ship.png", 1) end,
     nil},
    {"edit box of a nine-slice",
     function() return tolua.type(ktui.EditBox:create(SIZE, ktui.Scale9Sprite:create("res/ship.png"))) end,
     "ktui.EditBox"},
    {"nil background, the image list", function() return ktui.EditBox:new():initWithSizeAndBackgroundSprite(SIZE, nil) end,
     false},
    {"font colour from r, g, b", function() return box:setFontColor({r = 1, g = 2, b = 3}) end, box},
    {"no handler", function() return box:getScriptEditBoxHandler() end, 0},
    {"html alone", function() return web:loadHTMLString("<p>") end, web},
    {"the callback getter yields the view", function() return web:getOnJSCallback() end, web},
    {"video of its own type", function() return tolua.type(video) end, "ktexp.VideoPlayer"},
    {"video URL", function() return video:setURL("http://127.0.0.1/a.mp4"):getURL() end, "http://127.0.0.1/a.mp4"},
    {"video not playing", function() return video:isPlaying() end, false},
})

-- The hand-written listeners replaced the generated entries (their receiver
-- errors name them); the generated getItems stays.
errors("hand-written entries", {
    {"list view", function() ktui.ListView.addEventListener(nil, print) end,
     "invalid 'self' in function 'tolua_kite_ui_ListView_addEventListener'"},
    {"scroll view", function() ktui.ScrollView.addEventListener(w, print) end,
     "invalid 'self' in function 'tolua_kite_ui_ScrollView_addEventListener'"},
    {"generated getItems", function() ktui.ListView.getItems(1) end,
     "invalid 'self' in function 'lua_kite_ui_ListView_getItems'"},
    {"text field", function() ktui.TextField.addEventListener(box, print) end,
     "invalid 'self' in function 'tolua_kite_ui_TextField_addEventListener'"},
    {"edit box handler", function() ktui.EditBox.registerScriptEditBoxHandler(field, print) end,
     "invalid 'self' in function 'tolua_kite_ui_EditBox_registerScriptEditBoxHandler'"},
    {"edit box handler, count", function() box:registerScriptEditBoxHandler() end,
     "ktui.EditBox:registerScriptEditBoxHandler function of EditBox  has wrong number of arguments: 0, was expecting 1\n"},
    {"edit box unregister, count", function() box:unregisterScriptEditBoxHandler(1) end,
     "ktui.EditBox:unregisterScriptEditBoxHandler function of EditBox  has wrong number of arguments: 1, was expecting 0\n"},
    {"web view callback on a video", function() ktexp.WebView.setOnDidFinishLoading(video, print) end,
     "invalid 'self' in function 'tolua_kite_experimental_webview_WebView_setOnDidFinishLoading'"},
    {"web view callback, count", function() web:setOnDidFailLoading() end,
     "ktexp.WebView:setOnDidFailLoading has wrong number of arguments: 0, was expecting 1\n "},
    {"video listener on nil", function() ktexp.VideoPlayer.addEventListener(nil, print) end,
     "invalid 'self' in function 'tolua_kite_experimental_video_VideoPlayer_addEventListener'"},
    {"video listener, count", function() video:addEventListener(print, print) end,
     "ktexp.VideoPlayer:addEventListener has wrong number of arguments: 2, was expecting 1\n "},
})

t.done()
