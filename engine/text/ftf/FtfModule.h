// Compact outline glyphs ("FTFH"/"FTFG" tables, 'head' glyphDataFormat 0x4654).
// The module sits beside FreeType: FreeType opens the face and reads its cmap
// and metrics; the module reads its own tables, decodes a glyph into an
// FT_Outline and FreeType renders that outline.
#pragma once

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstdint>
#include <vector>

namespace kite {

// 'head' glyphDataFormat of a compact outline face.
constexpr FT_UShort KT_FTF_GLYPH_DATA_FORMAT = 0x4654;
// Face flag bit marking a module face (no FreeType flag uses it).
constexpr FT_Long KT_FTF_FACE_FLAG = 0x80000000L;
// Reference nesting a glyph may use; one more level fails with Invalid_Composite.
constexpr int KT_FTF_MAX_REFERENCE_DEPTH = 16;
// Decoding work (records, entries, edits and points made) one glyph may take.
constexpr uint32_t KT_FTF_MAX_DECODE_WORK = 1u << 18;

// Per-face state, hung on the face's generic slot.
struct FtfFaceState {
  FT_Face face = nullptr;
  FT_ULong version = 0;
  FT_ULong glyphCount = 0;
  FT_UShort gridSize = 0;
  FT_Byte shift = 0;
  FT_Byte valueSizes = 0;
  FT_Short xOrigin = 0;
  FT_Short yOrigin = 0;
  FT_Byte lo = 0;
  FT_Byte hi = 0;
  std::vector<FT_Byte> modeTable;
  FT_ULong overrideCount = 0;
  FT_ULong firstOverride = 0;
  std::vector<FT_Byte> overrideTable;
  FT_Byte ms = 0;
  FT_Byte cs = 0;
  uint64_t lastOverride = 0;  // F + N - 1 (no wrap)

  // Glyph locations: 'loca' in the face's own format, checked against "FTFG".
  std::vector<FT_Byte> loca;
  bool longLoca = false;
  std::vector<FT_Byte> glyphTable;  // "FTFG"

  // Face values from 'head' and 'hhea' (FreeType leaves them 0 for a face
  // without 'glyf').
  FT_UShort unitsPerEm = 0;
  FT_Short ascender = 0;
  FT_Short descender = 0;
  FT_Short lineHeight = 0;
  FT_UShort maxAdvance = 0;

  // The glyph slot's outline arrays after ftf_load_slot_glyph.
  std::vector<FT_Vector> slotPoints;
  std::vector<char> slotTags;
  std::vector<short> slotContours;
};

// The seven transform slots: m0 m1 m2 m3 dx dy scale (64 = 1.0; dx, dy in
// coordinate units times 64).
struct FtfTransform {
  int64_t m[7] = {64, 0, 0, 64, 0, 0, 64};
};

// One decoded outline part.
struct FtfPart {
  FtfTransform transform;
  bool reverse = false;
  uint32_t anchorCount = 0;   // A
  uint32_t pointCount = 0;    // B
  std::vector<FT_Byte> anchorIndexes;  // B entries when A > 0 and B > 0
  std::vector<FT_Byte> flags;          // A + B
  std::vector<int64_t> points;         // (A + B) x, y pairs
};

using FtfPartList = std::vector<FtfPart>;

// Decoder context: the face's tables and the glyph being loaded.
struct FtfContext {
  const FtfFaceState* state = nullptr;
  FT_UInt glyphIndex = 0;
  uint32_t work = 0;
};

// Scale inputs of one load: ppem and the ascender (26.6).
struct FtfSize {
  FT_UShort xPpem = 0;
  FT_UShort yPpem = 0;
  FT_Pos ascender = 0;
};

// One glyph load: what FreeType's TrueType loader holds for a module glyph.
struct FtfLoader {
  FtfFaceState* state = nullptr;
  FtfSize size;
  FT_UInt glyphIndex = 0;
  FT_Int32 loadFlags = 0;
  FT_Short contourCount = 0;
  FT_BBox bbox = {0, 0, 0, 0};
  FT_UShort advance = 0;          // font units
  FT_UShort verticalAdvance = 0;  // font units
  FT_Vector pp1 = {0, 0}, pp2 = {0, 0}, pp3 = {0, 0}, pp4 = {0, 0};
  // The current outline.
  std::vector<FT_Vector> points;
  std::vector<char> tags;
  std::vector<short> contours;
};

// Sets a face up; 0 and no change for a face whose 'head' does not say 0x4654.
FT_Error ftf_load_face(FT_Face face);
// The state of a module face, or null.
FtfFaceState* ftf_face_state(FT_Face face);
// Frees the state hung on a face (the generic slot's finalizer).
void ftf_extra_finalizer(void* face);

// Glyph offset and length inside "FTFG" (length 0 for an empty or broken entry).
FT_ULong ftf_get_location(const FtfFaceState& state, FT_UInt glyphIndex, FT_ULong* length);

// Starts a glyph load with the face's current size.
FT_Error ftf_loader_init(FtfLoader& loader, FT_Face face, FT_UInt glyphIndex, FT_Int32 loadFlags);
// Contour count -2 and the em box; 0.
FT_Error ftf_load_glyph_header(FtfLoader& loader);
// Decodes, places, fits and emits the glyph into the loader's outline.
FT_Error ftf_read_glyph(FtfLoader& loader);
// The whole load of one glyph, as the driver runs it.
FT_Error ftf_load_glyph(FT_Face face, FT_UInt glyphIndex, FT_Int32 loadFlags, FtfLoader& loader);

// The recursive decoder: appends the parts of glyph g, transformed by T.
FT_Error ftf_read_outline(FtfContext& context, FtfPartList& list, const FtfTransform& transform,
                          FT_UInt glyphIndex, int depth = 0);
// T after L (L applied first).
FtfTransform ftf_compose(const FtfTransform& t, const FtfTransform& l);
// Grid fitting of one point (26.6).
void ftf_point_grid_fit(bool absolute, FT_Byte xMode, FT_Byte yMode, FT_Byte flags, FT_Vector& point);
// The modes of a glyph at a size, overrides applied.
void ftf_glyph_modes(const FtfFaceState& state, FT_UInt glyphIndex, FT_UInt xPpem, FT_UInt yPpem,
                     FT_Byte& xMode, FT_Byte& yMode);
// Sizes a part's arrays for A anchors and B outline points.
void ftf_base_outline_alloc_points(FtfPart& part, uint32_t anchors, uint32_t points);
// Frees every part of a list.
void ftf_outline_reset(FtfPartList& list);

// FreeType calls that take module faces into account: FT_Set_Char_Size (and
// the size metrics FreeType leaves empty for a face without 'glyf'),
// FT_Load_Glyph and FT_Load_Char (the module's outline in the glyph slot,
// rendered by FreeType with FT_LOAD_RENDER). Plain faces go straight to FreeType.
FT_Error ftf_set_char_size(FT_Face face, FT_F26Dot6 width, FT_F26Dot6 height, FT_UInt hres, FT_UInt vres);
FT_Error ftf_load_slot_glyph(FT_Face face, FT_UInt glyphIndex, FT_Int32 loadFlags);
FT_Error ftf_load_char(FT_Face face, FT_ULong charCode, FT_Int32 loadFlags);

}  // namespace kite
