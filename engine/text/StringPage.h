// Textures shared by many system-font bitmaps, so that the sprites of
// different labels draw from one texture and batch. Each bitmap lies in a
// slot with a one-texel border copied from its edges: filtering reads the
// same texels as from a texture of the bitmap alone, clamped at its edges.
#pragma once

#include <memory>

#include "nodes/Sprite.h"
#include "renderer/RenderCommand.h"
#include "renderer/Texture2D.h"

namespace kite {

struct StringSlot;

// A sprite showing one slot of a page; the slot is freed with the last
// sprite showing it, and the page with its last slot. A redrawn slot's
// texels reach the texture when a frame with its sprite is drawn, before
// anything of that frame: the CPU draws the next texts while the previous
// frame's draws still read the page.
class StringPageSprite : public Sprite {
 public:
  // A sprite of the pixels in a free slot of a page of their format, held by
  // its maker alone; null when no texture can be made for them.
  static StringPageSprite* make(const Texture2D::StringPixels& pixels);
  // A second sprite of this one's slot, held by its maker alone.
  StringPageSprite* makeSharing() const;
  ~StringPageSprite() override;

  // Redraws the slot with pixels of its own size and format; false,
  // changing nothing, for any other pixels.
  bool redraw(const Texture2D::StringPixels& pixels);
  // Queues the slot's upload first in the renderer's queue when it was redrawn.
  void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override;
  // How many sprites show this one's slot (this one too).
  long slotHolders() const { return _slot.use_count(); }
  // What the sprite shows: the same for the sprites of one slot.
  const void* bitmap() const { return _slot.get(); }

  // The pages in use (tests).
  static size_t pagesInUse();

 private:
  StringPageSprite() = default;
  bool initWithSlot(std::shared_ptr<StringSlot> slot);

  std::shared_ptr<StringSlot> _slot;
  CustomCommand _upload;
};

}  // namespace kite
