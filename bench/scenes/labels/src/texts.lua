-- What the labels scene and its LOVE twin (bench/peers/love-labels) share:
-- the settings, the font, where each label stands and its text each frame.
-- Settings from the environment:
--   KITE_BENCH_LABELS  the labels, 1 to 2000 (default 500)
local texts = {}

texts.FONT = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"
texts.SIZE = 11
texts.COLUMNS = 10
texts.ROW = 12.8  -- points from one row's top to the next
local DEFAULT_COUNT = 500

function texts.settings(say)
    local text = os.getenv("KITE_BENCH_LABELS")
    if not text or text == "" then
        return DEFAULT_COUNT
    end
    local n = tonumber(text)
    if n and n >= 1 and n <= 2000 and n == math.floor(n) then
        return n
    end
    say("KITE_BENCH_LABELS '" .. text .. "' is not a count of 1 to 2000; using " .. DEFAULT_COUNT)
    return DEFAULT_COUNT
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
