-- What the labels scene and its LOVE twin (bench/peers/love-labels) share:
-- the settings, the font, where each label stands and its text each frame.
-- Settings from the environment:
--   KITE_BENCH_LABELS  the labels, 1 to 2000 (default 500)
local settings = require("common.settings")
local texts = {}

texts.FONT = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"
texts.FAMILY = "DejaVu Sans"  -- the family of FONT, for system-font labels
texts.SIZE = 11
texts.COLUMNS = 10
texts.ROW = 12.8  -- points from one row's top to the next
local DEFAULT_COUNT = 500

function texts.settings(say)
    return settings.read("KITE_BENCH_LABELS", DEFAULT_COUNT, settings.count(1, 2000), say)
end

-- Label i's (from 1) top-left corner, y down from the view's top.
function texts.place(i, width)
    local column, row = (i - 1) % texts.COLUMNS, math.floor((i - 1) / texts.COLUMNS)
    return column * width / texts.COLUMNS, (row % 50) * texts.ROW
end

-- Label i's text at frame f: 12 characters.
function texts.text(i, f)
    return string.format("L%03d %07d", i % 1000, (f * 7 + i * 13) % 10000000)
end

return texts
