-- script: docs/lua-api.md
-- The reference's forms are calls that work: a sample of static, constructor and
-- member rows, each called exactly as the reference writes it (arguments of the
-- written types filled in), reaches its binding without a count or receiver error.
local t = require("testlib")

local text = kt.FileUtils:getInstance():getStringFromFile("lua-api.md")
t.check(#text > 0, "the reference is readable")

-- The rows of one class section: entry name -> {kind, forms text}.
local function rows(class)
    local at = text:find("\n### `" .. class .. "`\n", 1, true)
    t.check(at ~= nil, "the reference has a section for " .. class)
    local section = text:sub(at + 1):match("^(.-)\n### ") or text:sub(at + 1)
    local found = {}
    for name, kind, forms in section:gmatch("\n| `(%w+)` | (%a+) | ([^\n]*) |") do
        found[name] = {kind = kind, forms = forms}
    end
    return found
end

local samples = {int = "1", number = "0.5", string = '""', boolean = "false"}

-- A form's text as Lua source: each written argument becomes a value of its type.
local function callText(form, receiver)
    local call = form:match("^(.-) →") or form
    local head, args = call:match("^(.-)%((.*)%)$")
    t.check(head ~= nil, "a form is a call: " .. form)
    local values = {}
    for arg in args:gmatch("[^,]+") do
        arg = arg:gsub("^%s+", ""):gsub("%s+$", "")
        if not arg:match("^%[") then
            local value = samples[arg:match("^(%a+)")]
            t.check(value ~= nil, "an argument of a sampled form has a simple type: " .. form)
            values[#values + 1] = value
        end
    end
    return (receiver and (receiver .. head) or head) .. "(" .. table.concat(values, ", ") .. ")"
end

local function call(source, env)
    local chunk = assert(loadstring("local obj = ... return " .. source, "=form"))
    return pcall(chunk, env)
end

local cases = {
    -- class, entry, kind
    {"ktexp.AudioEngine", "getState", "static"},
    {"ktexp.AudioEngine", "getVolume", "static"},
    {"ktexp.AudioEngine", "isLoop", "static"},
    {"ktexp.AudioEngine", "getMaxAudioInstance", "static"},
    {"ktexp.AudioEngine", "getDefaultProfile", "static"},
    {"kt.Director", "getInstance", "static"},
    {"kt.FileUtils", "getInstance", "static"},
    {"kt.Node", "create", "static"},
    {"kt.Sprite", "createWithSpriteFrameName", "static"},
    {"ktexp.AudioProfile", "new", "constructor"},
    {"kt.Node", "getPositionX", "member"},
    {"kt.Node", "setVisible", "member"},
    {"kt.Node", "getChildByTag", "member"},
    {"kt.Node", "setName", "member"},
}
local byClass = {}
for _, case in ipairs(cases) do
    local class, entry, kind = case[1], case[2], case[3]
    byClass[class] = byClass[class] or rows(class)
    local row = byClass[class][entry]
    t.check(row ~= nil, class .. " lists " .. entry)
    t.check(row.kind == kind, class .. ":" .. entry .. " is a " .. kind .. " entry")
    local first = row.forms:match("^(.-) · ") or row.forms
    local receiver, obj = nil, nil
    if kind == "member" then
        receiver, obj = "obj:" .. "", kt.Node:create()
        first = entry .. first
    else
        t.check(first:sub(1, #class + #entry + 1) == class .. ":" .. entry,
            class .. ":" .. entry .. " is written as the call on the class table: " .. first)
    end
    local source = callText(first, receiver)
    local ok, err = call(source, obj)
    t.check(ok, source .. " works as written: " .. tostring(err))
end

-- The dotted call the reference no longer writes fails as the binding says.
local ok, err = call("ktexp.AudioEngine.getState(1)")
t.check(not ok and tostring(err):find("wrong number of arguments", 1, true),
    "a static called with a dot is refused: " .. tostring(err))
t.done()
