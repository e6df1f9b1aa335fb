// Compact outline faces from untrusted bytes: the face set-up, then every
// glyph (up to 64) at two sizes and unscaled, then through the glyph slot
// (rendered when small).
// The first byte picks the sizes.
#include <cstdint>
#include <cstdlib>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include "text/ftf/FtfModule.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  static FT_Library library = [] {
    FT_Library l = nullptr;
    if (FT_Init_FreeType(&l) != 0) abort();
    return l;
  }();
  const int ppem = 1 + (data[0] & 0x3F);
  FT_Face face = nullptr;
  if (FT_New_Memory_Face(library, data + 1, static_cast<FT_Long>(size - 1), 0, &face) != 0) return 0;
  if (kite::ftf_load_face(face) == 0 && kite::ftf_face_state(face)) {
    const FT_Long glyphs = face->num_glyphs < 64 ? face->num_glyphs : 64;
    kite::FtfLoader loader;
    for (int pass = 0; pass < 3; ++pass) {
      if (pass < 2 && kite::ftf_set_char_size(face, (pass ? ppem : 12) * 64, ppem * 64, 72, 72) != 0) continue;
      for (FT_Long g = 0; g < glyphs; ++g) {
        if (kite::ftf_load_glyph(face, static_cast<FT_UInt>(g), pass == 2 ? FT_LOAD_NO_SCALE : 0, loader) != 0)
          continue;
        // The outline is one FreeType accepts.
        FT_Outline outline = {static_cast<short>(loader.contours.size()), static_cast<short>(loader.points.size()),
                              loader.points.data(), loader.tags.data(), loader.contours.data(), 0};
        if (FT_Outline_Check(&outline) != 0) abort();
      }
    }
    if (kite::ftf_set_char_size(face, 0, ppem * 64, 72, 72) == 0) {
      for (FT_Long g = 0; g < glyphs; ++g) {
        if (kite::ftf_load_slot_glyph(face, static_cast<FT_UInt>(g), FT_LOAD_DEFAULT) != 0) continue;
        // Rendered only when small: the bitmap's size is the outline's.
        FT_BBox box;
        FT_Outline_Get_CBox(&face->glyph->outline, &box);
        const FT_Pos limit = 256 * 64;
        if (box.xMin > -limit && box.yMin > -limit && box.xMax < limit && box.yMax < limit)
          FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL);
      }
    }
  }
  FT_Done_Face(face);
  return 0;
}
