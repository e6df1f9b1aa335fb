// Face set-up, glyph placement, grid fitting and the glyph slot for compact
// outline faces.
#include "text/ftf/FtfModule.h"
#include "text/ftf/FtfMath.h"

#include FT_ADVANCES_H
#include FT_FONT_FORMATS_H
#include FT_OUTLINE_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <cstring>
#include <new>

#include "foundation/Log.h"

namespace kite {

namespace {

// The module's header and glyph tables, and the standard glyph location table.
constexpr FT_ULong TAG_FTFH = FT_MAKE_TAG('F', 'T', 'F', 'H');
constexpr FT_ULong TAG_FTFG = FT_MAKE_TAG('F', 'T', 'F', 'G');
constexpr FT_ULong TAG_LOCA = FT_MAKE_TAG('l', 'o', 'c', 'a');

using ftf::mul6;
using ftf::wrapAdd;
using ftf::wrapMul;
using ftf::wrapSub;
// A product taken in 32 bits, as the format's placement rule has it.
inline int64_t product32(uint32_t a, uint32_t b) { return static_cast<int32_t>(a * b); }

// Pixel helpers for 26.6 values, done on unsigned bits: pixFloor(95)=64, pixCeil(95)=128, and
// pixRound(95)=(95+32)&~63=64.
inline FT_Pos pixFloor(FT_Pos v) { return static_cast<FT_Pos>(static_cast<uint64_t>(v) & ~uint64_t(63)); }
inline FT_Pos pixCeil(FT_Pos v) { return pixFloor(wrapAdd(v, 63)); }
inline FT_Pos pixRound(FT_Pos v) { return pixFloor(wrapAdd(v, 32)); }

FT_Error loadTable(FT_Face face, FT_ULong tag, std::vector<FT_Byte>& out) {
  FT_ULong length = 0;
  // A first call with no buffer asks FreeType only for the table's length.
  FT_Error error = FT_Load_Sfnt_Table(face, tag, 0, nullptr, &length);
  if (error) return error;
  out.assign(length, 0);
  return length ? FT_Load_Sfnt_Table(face, tag, 0, out.data(), &length) : FT_Err_Ok;
}

// Big-endian reads inside one table; running past it is a stream error.
class TableReader {
 public:
  explicit TableReader(const std::vector<FT_Byte>& bytes) : _bytes(bytes) {}
  bool read(unsigned size, uint32_t& out) {
    // _pos never passes the table size, so the unsigned difference is the number of bytes left.
    if (_bytes.size() - _pos < size) return false;
    out = 0;
    for (unsigned i = 0; i < size; ++i) out = (out << 8) | _bytes[_pos++];
    return true;
  }
  bool extract(uint64_t size, std::vector<FT_Byte>& out) {
    if (_bytes.size() - _pos < size) return false;
    out.assign(_bytes.begin() + _pos, _bytes.begin() + _pos + size);
    _pos += size;
    return true;
  }

 private:
  const std::vector<FT_Byte>& _bytes;
  size_t _pos = 0;
};

FT_Error readHeader(FtfFaceState& state, const std::vector<FT_Byte>& ftfh) {
  TableReader in(ftfh);
  uint32_t v[10] = {};
  // Header layout in bytes: version 4, glyph count 4, grid size 2, shift 1, value sizes 1, x and y
  // origin 2 each, lo and hi 1 each. Then come one mode byte per ppem from lo to hi, an override
  // count and, when it is non-zero, the first overridden glyph and one byte per override.
  const unsigned sizes[10] = {4, 4, 2, 1, 1, 2, 2, 1, 1, 0};
  for (int i = 0; i < 9; ++i)
    if (!in.read(sizes[i], v[i])) return FT_Err_Invalid_Stream_Operation;
  state.version = v[0];
  state.glyphCount = v[1];
  state.gridSize = static_cast<FT_UShort>(v[2]);
  state.shift = static_cast<FT_Byte>(v[3]);
  state.valueSizes = static_cast<FT_Byte>(v[4]);
  state.xOrigin = static_cast<FT_Short>(static_cast<int16_t>(v[5]));
  state.yOrigin = static_cast<FT_Short>(static_cast<int16_t>(v[6]));
  state.lo = static_cast<FT_Byte>(v[7]);
  state.hi = static_cast<FT_Byte>(v[8]);
  if (state.hi < state.lo) return FT_Err_Invalid_Table;
  // lo 8 and hi 20 give 13 mode bytes, one per ppem.
  if (!in.extract(state.hi + 1u - state.lo, state.modeTable)) return FT_Err_Invalid_Stream_Operation;
  uint32_t n = 0, f = 0;
  if (!in.read(4, n)) return FT_Err_Invalid_Stream_Operation;
  state.overrideCount = n;
  if (n > 0) {
    if (!in.read(4, f) || !in.extract(n, state.overrideTable)) return FT_Err_Invalid_Stream_Operation;
    state.firstOverride = f;
  }
  return FT_Err_Ok;
}

// Face values FreeType sets only for faces it can scale.
void readFaceMetrics(FtfFaceState& state, FT_Face face) {
  const auto* head = static_cast<const TT_Header*>(FT_Get_Sfnt_Table(face, FT_SFNT_HEAD));
  state.unitsPerEm = head ? head->Units_Per_EM : 0;
  // Scalable faces use FreeType's own face metrics.
  if (FT_IS_SCALABLE(face)) {
    state.ascender = face->ascender;
    state.descender = face->descender;
    state.lineHeight = face->height;
    state.maxAdvance = static_cast<FT_UShort>(face->max_advance_width);
    return;
  }
  const auto* hhea = static_cast<const TT_HoriHeader*>(FT_Get_Sfnt_Table(face, FT_SFNT_HHEA));
  const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
  if (hhea) {
    state.ascender = hhea->Ascender;
    state.descender = hhea->Descender;
    state.maxAdvance = hhea->advance_Width_Max;
  }
  FT_Short gap = hhea ? hhea->Line_Gap : 0;
  // OS/2 typographic values are used only when hhea gave no ascender or descender.
  if (state.ascender == 0 && state.descender == 0 && os2 && os2->version != 0xFFFF) {
    state.ascender = os2->sTypoAscender;
    state.descender = os2->sTypoDescender;
    gap = os2->sTypoLineGap;
  }
  // Ascender 800, descender -200 and gap 90 give a line height of 1090.
  state.lineHeight = static_cast<FT_Short>(state.ascender - state.descender + gap);
}

FT_Byte modeFor(const FtfFaceState& state, FT_UInt ppem) {
  if (state.modeTable.empty()) return 0;
  // ppem is clamped to lo..hi, so with lo 8 and hi 20, ppem 30 uses the last mode byte; after
  // readHeader the table has exactly hi - lo + 1 bytes.
  const FT_UInt clamped = std::min<FT_UInt>(std::max<FT_UInt>(ppem, state.lo), state.hi);
  return state.modeTable[clamped - state.lo];
}

// Snaps to the centre of the pixel holding v: 100 gives 96.
inline FT_Pos centre(FT_Pos v) { return static_cast<FT_Pos>((static_cast<uint64_t>(v) & ~uint64_t(63)) | 32); }

void setPhantomPoints(FtfLoader& loader, FT_UInt xp, FT_UInt yp) {
  const int32_t upem = loader.state->unitsPerEm;
  loader.pp1 = {0, 0};
  loader.pp3 = {0, 0};
  // Advances are scaled to 26.6 pixels in 32 bits: xp 16, advance 500 and units per em 1000 give
  // 16·64·500/1000 = 512, eight pixels. A zero units per em gives zero advances, and pp4 is
  // negative because the vertical advance points down.
  const int32_t across = static_cast<int32_t>(uint32_t(xp) * 64u * loader.advance);
  const int32_t down = static_cast<int32_t>(0u - uint32_t(yp) * loader.verticalAdvance * 64u);
  loader.pp2 = {upem ? across / upem : 0, 0};
  loader.pp4 = {0, upem ? down / upem : 0};
}

}  // namespace

// Frees the face state when FreeType finalizes the face, and unhooks itself.
void ftf_extra_finalizer(void* object) {
  auto* face = static_cast<FT_Face>(object);
  delete static_cast<FtfFaceState*>(face->generic.data);
  face->generic.data = nullptr;
  face->generic.finalizer = nullptr;
}

FtfFaceState* ftf_face_state(FT_Face face) {
  // A face belongs to the module only when its finalizer is this module's and the face flag is
  // set, which happens only after the header has been read and checked.
  if (!face || face->generic.finalizer != ftf_extra_finalizer || !(face->face_flags & KT_FTF_FACE_FLAG))
    return nullptr;
  return static_cast<FtfFaceState*>(face->generic.data);
}

namespace {

FT_Error setUpFace(FT_Face face) {
  // Only faces of the TrueType driver carry module glyphs.
  const char* format = FT_Get_Font_Format(face);
  // Faces of other formats, or without the module's glyph data format, are left alone and succeed.
  if (!format || std::strcmp(format, "TrueType") != 0) return FT_Err_Ok;
  const auto* head = static_cast<const TT_Header*>(FT_Get_Sfnt_Table(face, FT_SFNT_HEAD));
  if (!head || head->Glyph_Data_Format != KT_FTF_GLYPH_DATA_FORMAT) return FT_Err_Ok;
  // A face whose generic slot already holds a finalizer cannot take the state.
  if (face->generic.finalizer) return FT_Err_Too_Many_Extensions;

  auto* state = new (std::nothrow) FtfFaceState();
  if (!state) return FT_Err_Out_Of_Memory;
  state->face = face;
  // The state is hooked to the face before anything can fail, so its finalizer frees it on every
  // later error path.
  face->generic.data = state;
  face->generic.finalizer = ftf_extra_finalizer;

  FT_Error error = FT_Err_Ok;
  try {
    std::vector<FT_Byte> ftfh;
    error = loadTable(face, TAG_FTFH, ftfh);
    if (!error) error = readHeader(*state, ftfh);
    if (error) return error;
    // The grid size must be the power of two the shift gives: shift 10 needs grid size 1024.
    if (state->shift >= 16 || state->gridSize != (1u << state->shift)) return FT_Err_Invalid_PPem;
    if (state->version != 0x00010000) return FT_Err_Invalid_Version;
    // valueSizes packs the matrix value width in its high nibble and the coordinate width in its
    // low nibble: 0x21 gives ms 2 and cs 1.
    state->ms = state->valueSizes >> 4;
    state->cs = state->valueSizes & 0x0F;
    // Computed in 64 bits; with no overrides it is never consulted, because ftf_glyph_modes tests
    // the count first.
    state->lastOverride = uint64_t(state->firstOverride) + state->overrideCount - 1;

    // No 'loca' leaves every glyph empty, as the driver's locations would.
    if (loadTable(face, TAG_LOCA, state->loca) != FT_Err_Ok) state->loca.clear();
    // A non-zero index-to-location format means 4-byte loca entries; otherwise entries are 2 bytes
    // and store half the offset.
    state->longLoca = head->Index_To_Loc_Format != 0;
    readFaceMetrics(*state, face);

    // The flag is set before the glyph table loads; an empty glyph table makes ftf_load_glyph
    // treat every glyph as empty.
    face->face_flags |= KT_FTF_FACE_FLAG;
    error = loadTable(face, TAG_FTFG, state->glyphTable);
  } catch (const std::bad_alloc&) {
    error = FT_Err_Out_Of_Memory;
  }
  return error;
}

}  // namespace

FT_Error ftf_load_face(FT_Face face) {
  if (!face) return FT_Err_Invalid_Face_Handle;
  const FT_Error error = setUpFace(face);
  if (error) log("ftf: a compact outline face fails to set up with error 0x%02X", error);
  return error;
}

FT_ULong ftf_get_location(const FtfFaceState& state, FT_UInt glyphIndex, FT_ULong* length) {
  const size_t entry = state.longLoca ? 4 : 2;
  const size_t count = state.loca.size() / entry;
  const FT_ULong tableLength = state.glyphTable.size();
  auto at = [&](size_t i) -> FT_ULong {
    const FT_Byte* p = state.loca.data() + i * entry;
    // Short entries hold offset/2, so 50 means byte 100.
    return state.longLoca ? (FT_ULong(p[0]) << 24 | FT_ULong(p[1]) << 16 | FT_ULong(p[2]) << 8 | p[3])
                          : (FT_ULong(p[0]) << 8 | p[1]) * 2;
  };
  FT_ULong pos1 = 0, pos2 = 0;
  // Glyph 3 with entries 100 and 140 starts at 100 with length 40; an index past the table's
  // entries, or at the last entry alone, gets length 0.
  if (glyphIndex < count) {
    pos1 = pos2 = at(glyphIndex);
    if (glyphIndex + 1 < count) pos2 = at(glyphIndex + 1);
  }
  *length = 0;
  // A start past the glyph table gives an empty glyph.
  if (pos1 > tableLength) return 0;
  if (pos2 > tableLength) {
    // Only the last entry is cut to the table's end.
    if (count < 2 || glyphIndex != count - 2) return 0;
    pos2 = tableLength;
  }
  *length = pos2 >= pos1 ? pos2 - pos1 : tableLength - pos1;
  return pos1;
}

void ftf_point_grid_fit(bool absolute, FT_Byte xMode, FT_Byte yMode, FT_Byte flags, FT_Vector& point) {
  const int xClass = xMode >> 6;
  // Mode class 2 centres every point, and class 1 centres only anchors (absolute). Otherwise a
  // point flagged for x (flag bit 0) snaps when bit 0x20 is set, with rule 2 rounding and rule 1
  // centring. Mode 0x28 has class 0, bit 0x20 and rule 1, so flagged points are centred.
  if (xClass == 2 || (xClass == 1 && absolute)) {
    point.x = centre(point.x);
  } else if ((flags & 1) && (xMode & 0x20)) {
    const int rule = (xMode >> 3) & 3;
    if (rule == 2) point.x = pixRound(point.x);
    else if (rule == 1) point.x = centre(point.x);
  }
  const int yClass = yMode >> 6;
  // The y axis follows the same scheme with flag bit 1, enable bit 0x04 and the rule in the low
  // two bits, so mode 5 centres flagged points.
  if (yClass == 2 || (yClass == 1 && absolute)) {
    point.y = centre(point.y);
  } else if ((flags & 2) && (yMode & 0x04)) {
    const int rule = yMode & 3;
    if (rule == 2) point.y = pixRound(point.y);
    else if (rule == 1) point.y = centre(point.y);
  }
}

void ftf_glyph_modes(const FtfFaceState& state, FT_UInt glyphIndex, FT_UInt xPpem, FT_UInt yPpem, FT_Byte& xMode,
                     FT_Byte& yMode) {
  xMode = modeFor(state, xPpem);
  yMode = modeFor(state, yPpem);
  // An override byte holds a ppem limit in its low six bits. Bit 0x40 switches to x-only snapping
  // at or below the limit; bit 0x80 switches to y-only snapping at or below it and back to the
  // table's modes above it.
  if (state.overrideCount == 0 || glyphIndex < state.firstOverride || glyphIndex > state.lastOverride) return;
  const FT_Byte v = state.overrideTable[glyphIndex - state.firstOverride];
  const FT_UInt m = v & 0x3F;
  if (v & 0x40) {
    if (xPpem <= m) {
      xMode = 0x28;
      yMode = 0;
    }
  }
  // Bit 0x80 is decided after 0x40 and wins: with 0xCA (limit 10), x ppem 9 and y ppem 12, 0x40
  // picks 0x28, then 0x80 restores the table modes.
  if (v & 0x80) {
    if (yPpem <= m) {
      xMode = 0;
      yMode = 5;
    } else {
      xMode = modeFor(state, xPpem);
      yMode = modeFor(state, yPpem);
    }
  }
}

FT_Error ftf_loader_init(FtfLoader& loader, FT_Face face, FT_UInt glyphIndex, FT_Int32 loadFlags) {
  // Resets the loader first, so nothing from an earlier glyph remains.
  loader = FtfLoader();
  loader.state = ftf_face_state(face);
  if (!loader.state) return FT_Err_Invalid_Argument;
  if (!face->size) return FT_Err_Invalid_Size_Handle;
  loader.size.xPpem = face->size->metrics.x_ppem;
  loader.size.yPpem = face->size->metrics.y_ppem;
  loader.size.ascender = face->size->metrics.ascender;
  loader.glyphIndex = glyphIndex;
  loader.loadFlags = loadFlags;
  return FT_Err_Ok;
}

FT_Error ftf_load_glyph_header(FtfLoader& loader) {
  const FT_Pos descender = loader.state->descender;
  loader.contourCount = -2;
  // The box is one grid square resting on the descender.
  loader.bbox = {0, descender, loader.state->gridSize, descender + loader.state->gridSize};
  return FT_Err_Ok;
}

FT_Error ftf_read_glyph(FtfLoader& loader) {
  const FtfFaceState& state = *loader.state;
  FtfContext context;
  context.state = &state;
  context.glyphIndex = loader.glyphIndex;
  FtfPartList parts;
  FT_Error error = ftf_read_outline(context, parts, FtfTransform(), loader.glyphIndex);
  if (error) return error;

  const bool noScale = loader.loadFlags & FT_LOAD_NO_SCALE;
  // Without scaling, xp is units per em / 64, so 64·xp is about one em in font units: 2048 units
  // give xp 32.
  const FT_UInt xp = noScale ? state.unitsPerEm >> 6 : loader.size.xPpem;
  const FT_UInt yp = noScale ? state.unitsPerEm >> 6 : loader.size.yPpem;
  const int64_t asc = noScale ? state.ascender : pixFloor(loader.size.ascender);
  const unsigned s = state.shift;
  // Grid coordinates are placed so that 1 << s grid units span one em, with m0 = t[0]·xp. With
  // t[0]=64, s=10 and xp=16, grid x 512 becomes 1024·512 >> 10 = 512, eight pixels.
  const int64_t across = int64_t(64) * xp, down = -int64_t(64) * yp;

  FT_Byte xMode = 0, yMode = 0;
  if (!noScale) ftf_glyph_modes(state, loader.glyphIndex, xp, yp, xMode, yMode);

  try {
    std::vector<FT_Vector> placed;
    for (const FtfPart& part : parts) {
      const int64_t* t = part.transform.m;
      const int64_t m0 = mul6(t[0], across), m2 = mul6(t[2], across);
      const int64_t m1 = mul6(t[1], down), m3 = mul6(t[3], down);
      const int64_t tx = wrapAdd(product32(64u * xp, uint32_t(int32_t(state.xOrigin))), mul6(t[4], across));
      // The y origin starts at the ascender and grows downward, since down is negative.
      const int64_t ty = wrapAdd(wrapSub(wrapMul(asc, int64_t(1) << s),
                                         product32(64u * yp, uint32_t(int32_t(state.yOrigin)))),
                                 mul6(t[5], down));
      const uint32_t a = part.anchorCount, b = part.pointCount;
      placed.assign(size_t(a) + b, FT_Vector{0, 0});
      for (uint32_t i = 0; i < a + b; ++i) {
        const int64_t x = part.points[2 * i], y = part.points[2 * i + 1];
        // Anchors, or every point of a part without anchors, are placed absolutely. Outline points
        // of an anchored part are only scaled by slot 6 and added to their anchor after fitting.
        if (a == 0 || i < a) {
          placed[i].x = wrapAdd(tx, wrapAdd(wrapMul(m0, x), wrapMul(m2, y))) >> s;
          placed[i].y = wrapAdd(ty, wrapAdd(wrapMul(m1, x), wrapMul(m3, y))) >> s;
        } else {
          placed[i].x = wrapMul(wrapMul(t[6], xp), x) >> s;
          placed[i].y = wrapMul(wrapMul(t[6], -int64_t(yp)), y) >> s;
        }
      }
      if (!noScale && a > 0) {
        // Anchors snap with their own flags and the absolute rules; outline points snap with their
        // anchor's flags and the non-absolute rules.
        for (uint32_t i = 0; i < a; ++i) ftf_point_grid_fit(true, xMode, yMode, part.flags[i], placed[i]);
        for (uint32_t j = 0; j < b; ++j)
          ftf_point_grid_fit(false, xMode, yMode, part.flags[part.anchorIndexes[j]], placed[a + j]);
      }
      // Parts with zero relative scale or no outline points add nothing to the outline.
      if (t[6] == 0 || b == 0) continue;
      for (uint32_t v = 0; v < b; ++v) {
        // A reversed part emits its points last to first.
        const uint32_t j = part.reverse ? b - 1 - v : v;
        FT_Vector p = placed[a + j];
        if (a > 0) {
          const FT_Vector& anchor = placed[part.anchorIndexes[j]];
          p.x = wrapAdd(p.x, anchor.x);
          p.y = wrapAdd(p.y, anchor.y);
        }
        FT_Byte flag = part.flags[a + j];
        // Any point whose flag has bit 0x80, and always a part's last point, closes a contour; the
        // contour's end index is recorded before the point is added.
        if (v == b - 1) flag |= 0x80;
        if (loader.points.size() >= FT_OUTLINE_POINTS_MAX) {
          error = FT_Err_Array_Too_Large;
          break;
        }
        if (flag & 0x80) loader.contours.push_back(static_cast<short>(loader.points.size()));
        loader.points.push_back(p);
        // Only the low two flag bits reach FreeType as point tags.
        loader.tags.push_back(static_cast<char>(flag & 3));
      }
      if (error) break;
    }
  } catch (const std::bad_alloc&) {
    error = FT_Err_Out_Of_Memory;
  }
  ftf_outline_reset(parts);
  // On failure the loader holds no partial outline.
  if (error) {
    loader.points.clear();
    loader.tags.clear();
    loader.contours.clear();
    return error;
  }
  setPhantomPoints(loader, xp, yp);
  return FT_Err_Ok;
}

FT_Error ftf_load_glyph(FT_Face face, FT_UInt glyphIndex, FT_Int32 loadFlags, FtfLoader& loader) {
  FT_Error error = ftf_loader_init(loader, face, glyphIndex, loadFlags);
  if (error) return error;
  if (glyphIndex >= static_cast<FT_UInt>(face->num_glyphs)) return FT_Err_Invalid_Argument;
  FT_ULong length = 0;
  // Only the length is used, to tell an empty glyph from one with data.
  ftf_get_location(*loader.state, glyphIndex, &length);

  FT_Fixed advance = 0, verticalAdvance = 0;
  // Unscaled advances in font units; setPhantomPoints scales them.
  error = FT_Get_Advance(face, glyphIndex, FT_LOAD_NO_SCALE, &advance);
  if (!error) error = FT_Get_Advance(face, glyphIndex, FT_LOAD_NO_SCALE | FT_LOAD_VERTICAL_LAYOUT, &verticalAdvance);
  if (error) return error;
  loader.advance = static_cast<FT_UShort>(advance);
  loader.verticalAdvance = static_cast<FT_UShort>(verticalAdvance);

  if (length > 0 && !loader.state->glyphTable.empty()) {
    ftf_load_glyph_header(loader);
    error = ftf_read_glyph(loader);
    if (error) log("ftf: glyph %u of a compact outline face fails with error 0x%02X", glyphIndex, error);
    return error;
  }
  // An empty glyph: no outline, the same phantom points.
  const bool noScale = loadFlags & FT_LOAD_NO_SCALE;
  // An empty glyph still gets phantom points, so it keeps its advance.
  setPhantomPoints(loader, noScale ? loader.state->unitsPerEm >> 6 : loader.size.xPpem,
                   noScale ? loader.state->unitsPerEm >> 6 : loader.size.yPpem);
  return FT_Err_Ok;
}

FT_Error ftf_set_char_size(FT_Face face, FT_F26Dot6 width, FT_F26Dot6 height, FT_UInt hres, FT_UInt vres) {
  FT_Error error = FT_Set_Char_Size(face, width, height, hres, vres);
  FtfFaceState* state = error ? nullptr : ftf_face_state(face);
  // Scalable faces and faces without the module state keep FreeType's own size metrics.
  if (!state || FT_IS_SCALABLE(face) || state->unitsPerEm == 0) return error;
  // FreeType's nominal size request, for a face it does not scale itself.
  if (!width) width = height;
  else if (!height) height = width;
  if (!hres) hres = vres;
  else if (!vres) vres = hres;
  width = std::max<FT_F26Dot6>(width, 64);
  height = std::max<FT_F26Dot6>(height, 64);
  // Both resolutions zero means 72 dpi.
  if (!hres) hres = vres = 72;
  // Points at a resolution, rounded: 12 points (768) at 96 dpi give (73728 + 36) / 72 = 1024,
  // which is 16 ppem.
  const FT_Long scaledW = (width * static_cast<FT_Long>(hres) + 36) / 72;
  const FT_Long scaledH = (height * static_cast<FT_Long>(vres) + 36) / 72;
  FT_Size_Metrics& m = face->size->metrics;
  m.x_scale = FT_DivFix(scaledW, state->unitsPerEm);
  m.y_scale = FT_DivFix(scaledH, state->unitsPerEm);
  m.x_ppem = static_cast<FT_UShort>((scaledW + 32) >> 6);
  m.y_ppem = static_cast<FT_UShort>((scaledH + 32) >> 6);
  // The ascender rounds up, the descender down, and the height and max advance to the nearest
  // pixel.
  m.ascender = pixCeil(FT_MulFix(state->ascender, m.y_scale));
  m.descender = pixFloor(FT_MulFix(state->descender, m.y_scale));
  m.height = pixRound(FT_MulFix(state->lineHeight, m.y_scale));
  m.max_advance = pixRound(FT_MulFix(state->maxAdvance, m.x_scale));
  return FT_Err_Ok;
}

FT_Error ftf_load_slot_glyph(FT_Face face, FT_UInt glyphIndex, FT_Int32 loadFlags) {
  // Faces that are not the module's load through FreeType unchanged.
  FtfFaceState* state = ftf_face_state(face);
  if (!state) return FT_Load_Glyph(face, glyphIndex, loadFlags);
  FT_GlyphSlot slot = face->glyph;
  if (!slot) return FT_Err_Invalid_Slot_Handle;

  FtfLoader loader;
  FT_Error error = ftf_load_glyph(face, glyphIndex, loadFlags, loader);
  // The slot never keeps a stale outline; the bitmap buffer stays the slot's own.
  slot->outline.n_points = 0;
  slot->outline.n_contours = 0;
  slot->bitmap.width = slot->bitmap.rows = 0;
  slot->bitmap.pitch = 0;
  slot->bitmap_left = slot->bitmap_top = 0;
  if (error) return error;

  // The slot's outline points into arrays the face state owns, swapped in here. They stay valid
  // only until the next glyph is loaded into a slot of this face, when they are swapped out again.
  state->slotPoints.swap(loader.points);
  state->slotTags.swap(loader.tags);
  state->slotContours.swap(loader.contours);
  const bool noScale = loadFlags & FT_LOAD_NO_SCALE;
  FT_Outline& outline = slot->outline;
  outline.n_points = static_cast<short>(state->slotPoints.size());
  outline.n_contours = static_cast<short>(state->slotContours.size());
  outline.points = state->slotPoints.data();
  outline.tags = state->slotTags.data();
  outline.contours = state->slotContours.data();
  // High precision is requested below 24 ppem.
  outline.flags = (!noScale && loader.size.yPpem < 24) ? FT_OUTLINE_HIGH_PRECISION : 0;
  slot->format = FT_GLYPH_FORMAT_OUTLINE;
  slot->num_subglyphs = 0;
  slot->lsb_delta = slot->rsb_delta = 0;

  FT_BBox box;
  FT_Outline_Get_CBox(&outline, &box);
  FT_Glyph_Metrics& m = slot->metrics;
  m.horiBearingX = box.xMin;
  m.horiBearingY = box.yMax;
  m.width = wrapSub(box.xMax, box.xMin);
  m.height = wrapSub(box.yMax, box.yMin);
  m.horiAdvance = wrapSub(loader.pp2.x, loader.pp1.x);
  m.vertAdvance = wrapSub(loader.pp3.y, loader.pp4.y);
  m.vertBearingX = wrapSub(m.horiBearingX, m.horiAdvance / 2);
  m.vertBearingY = wrapSub(m.vertAdvance, m.height) / 2;
  if (!(loadFlags & FT_LOAD_NO_HINTING) && !noScale) {
    // Hinting snaps the box outward: bearing 70 and width 200 give left 64, right 320 and width
    // 256.
    const FT_Pos right = pixCeil(wrapAdd(m.horiBearingX, m.width));
    const FT_Pos bottom = pixFloor(wrapSub(m.horiBearingY, m.height));
    m.horiBearingX = pixFloor(m.horiBearingX);
    m.horiBearingY = pixCeil(m.horiBearingY);
    m.width = wrapSub(right, m.horiBearingX);
    m.height = wrapSub(m.horiBearingY, bottom);
    m.vertBearingX = pixFloor(m.vertBearingX);
    m.vertBearingY = pixFloor(m.vertBearingY);
    m.horiAdvance = pixRound(m.horiAdvance);
    m.vertAdvance = pixRound(m.vertAdvance);
  }
  if (loadFlags & FT_LOAD_VERTICAL_LAYOUT) slot->advance = {0, m.vertAdvance};
  else slot->advance = {m.horiAdvance, 0};
  // Font units times the 16.16 scale, divided by 64, give a 16.16 pixel advance; unscaled loads
  // keep font units.
  slot->linearHoriAdvance = noScale ? loader.advance : FT_MulDiv(loader.advance, face->size->metrics.x_scale, 64);
  slot->linearVertAdvance =
      noScale ? loader.verticalAdvance : FT_MulDiv(loader.verticalAdvance, face->size->metrics.y_scale, 64);

  if ((loadFlags & FT_LOAD_RENDER) && !noScale) {
    FT_Render_Mode mode = FT_LOAD_TARGET_MODE(loadFlags);
    // A normal target with the monochrome flag renders one bit per pixel.
    if (mode == FT_RENDER_MODE_NORMAL && (loadFlags & FT_LOAD_MONOCHROME)) mode = FT_RENDER_MODE_MONO;
    error = FT_Render_Glyph(slot, mode);
  }
  return error;
}

FT_Error ftf_load_char(FT_Face face, FT_ULong charCode, FT_Int32 loadFlags) {
  if (!ftf_face_state(face)) return FT_Load_Char(face, charCode, loadFlags);
  // Without a charmap, the character code is taken as the glyph index.
  const FT_UInt glyphIndex = face->charmap ? FT_Get_Char_Index(face, charCode) : static_cast<FT_UInt>(charCode);
  return ftf_load_slot_glyph(face, glyphIndex, loadFlags);
}

}  // namespace kite
