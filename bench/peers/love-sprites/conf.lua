-- The twins' window, in bench/peers/common.
dofile(love.filesystem.getSource() .. "/../common/conf.lua")
