/*
 * Renders the frame-statistics digit atlas and wraps the character-map labels drawn over it.
 * createFontImage rasterizes each character from kFirstChar to kLastChar into its own cell of a
 * one-row RGBA buffer and turns that buffer into an Image. The label helpers take a plain Node and
 * cast it down, so a node that is not a LabelAtlas, including null, ignores new text and reads
 * back as empty.
 */
#include "nodes/StatsDisplay.h"

#include <new>
#include <vector>

#include "foundation/Image.h"
#include "foundation/Log.h"
#include "platform/host/SystemFont.h"

#include "nodes/LabelAtlas.h"

namespace kite::stats {

const char* const kTextureKey = "/kt_fps_images";

Image* createFontImage() {
  host::SystemFont font;
  if (!font.open("DejaVu Sans Mono", 20.0f)) {
    log("Stats: the DejaVu Sans Mono font is not available");
    return nullptr;
  }
  // Both ends are inclusive: '.' (46) to 'z' (122) gives 77 cells, so the atlas is 924 by 32
  // pixels.
  const int cells = kLastChar - kFirstChar + 1;
  const int width = cells * kCellWidth, height = kCellHeight;
  // Four bytes per pixel, zero-filled, so every pixel no glyph touches stays transparent.
  std::vector<unsigned char> rgba(static_cast<size_t>(width) * height * 4, 0);
  const float white[4] = {1, 1, 1, 1};
  for (int i = 0; i < cells; ++i) {
    const std::string glyph(1, static_cast<char>(kFirstChar + i));
    // Cell i starts at x = i * 12; for example '0' (48) is cell 2 at x = 24. Each cell is inset by
    // 4 pixels, leaving a 28-pixel-high area for the glyph.
    const Rect cell(static_cast<float>(i * kCellWidth), 4, kCellWidth, kCellHeight - 4);
    font.draw(rgba.data(), width, height, glyph, cell, host::TextAlignment::CENTER, white, 0.0f);
  }
  auto* image = new (std::nothrow) Image();
  // The arguments are 8 bits per component and premultiplied alpha. On failure the half-built
  // image is released, so the caller owns nothing.
  if (!image || !image->initWithRawData(rgba.data(), static_cast<ssize_t>(rgba.size()), width, height, 8, true)) {
    log("Stats: could not build the digit atlas");
    if (image) image->release();
    return nullptr;
  }
  return image;
}

Node* createLabel(const std::string& text, Texture2D* texture) {
  LabelAtlas* label = LabelAtlas::create();
  if (!label) return nullptr;
  // Balances the autorelease from create() so the caller holds a reference; a failed init gives
  // that reference back.
  label->retain();
  label->setIgnoreContentScaleFactor(true);
  if (!label->initWithString(text, texture, kCellWidth, kCellHeight, kFirstChar)) {
    label->release();
    return nullptr;
  }
  return label;
}

void setLabelText(Node* label, const std::string& text) {
  if (auto* atlas = dynamic_cast<LabelAtlas*>(label)) atlas->setString(text);
}

std::string getLabelText(Node* label) {
  auto* atlas = dynamic_cast<LabelAtlas*>(label);
  return atlas ? atlas->getString() : std::string();
}

}  // namespace kite::stats
