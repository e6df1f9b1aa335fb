-- frames: 2
-- size: 160 120
-- The shipped demo's ship sprite sits at the centre in its first frames: its teal body.
-- pixel: 80 60 20 160 150 12

local t = require("testlib")
if not t.has("kt.Director", "kt.Sprite") then
    t.skip("needs kt.Director and kt.Sprite")
    return
end
require("main")
t.done()
