-- Calls a Spine event handler with its event table. The constructors name
-- their keys as constants, so each table is made at its final size with no
-- key strings built per notification.
local KINDS = { [0] = "start", "end", "complete", "event" }

return function(handler, kind, trackIndex, animation, loopCount, name, intValue, floatValue, stringValue)
  if name == nil then
    return handler({ type = KINDS[kind] or "", trackIndex = trackIndex, animation = animation, loopCount = loopCount })
  end
  return handler({
    type = KINDS[kind] or "",
    trackIndex = trackIndex,
    animation = animation,
    loopCount = loopCount,
    eventData = { name = name, intValue = intValue, floatValue = floatValue, stringValue = stringValue },
  })
end
