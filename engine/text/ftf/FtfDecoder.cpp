// Decoding of compact outline glyph records into part lists.
#include <new>


#include "text/ftf/FtfModule.h"
#include "text/ftf/FtfMath.h"

namespace kite {

namespace {

using ftf::mul6;
using ftf::wrapAdd;
using ftf::wrapMul;

// Bounded reads over one glyph's bytes; running past the end is Invalid_Composite.
class GlyphReader {
 public:
  // Reads one glyph's record through a cursor that stops at its end; every read reports failure
  // instead of going past it, and callers turn that into Invalid_Composite.
  GlyphReader(const FT_Byte* p, size_t n) : _p(p), _end(p + n) {}
  size_t remaining() const { return static_cast<size_t>(_end - _p); }
  bool byte(FT_Byte& out) {
    if (_p >= _end) return false;
    out = *_p++;
    return true;
  }
  bool unsignedValue(unsigned size, uint64_t& out) {
    if (remaining() < size) return false;
    out = 0;
    // Big-endian: bytes 01 02 give 0x0102.
    for (unsigned i = 0; i < size; ++i) out = (out << 8) | *_p++;
    return true;
  }
  // A signed big-endian value of size bytes (0 bytes reads 0).
  bool value(unsigned size, int64_t& out) {
    uint64_t v = 0;
    if (!unsignedValue(size, v)) return false;
    // Sign-extends from the top bit of the width read: two bytes FF FE give -2, while a full
    // 8-byte read needs no extension.
    if (size > 0 && size < 8 && (v >> (8 * size - 1)) & 1) v |= ~uint64_t(0) << (8 * size);
    out = static_cast<int64_t>(v);
    return true;
  }

 private:
  const FT_Byte* _p;
  const FT_Byte* _end;
};

// One point edit as read; o holds the edit kind in its top two bits and the low bits of the point
// index.
struct PointEdit {
  FT_Byte o = 0;
  uint32_t point = 0;
  int64_t dx = 0;
  int64_t dy = 0;
};

struct Modification {
  uint32_t part = 0;
  FT_Byte op = 0;
  bool transformed = false;
  FtfTransform transform;
  // An index rather than a pointer, because later edits appended to the vector can move its
  // storage.
  size_t firstEdit = 0;  // into the reference's edit array
  unsigned editCount = 0;
};

// Charges decode work against a per-context budget, so deep or repeated references stay bounded;
// on overrun the budget is pinned full, so every later charge fails too.
bool spend(FtfContext& context, uint64_t amount) {
  if (amount > KT_FTF_MAX_DECODE_WORK - context.work) {
    context.work = KT_FTF_MAX_DECODE_WORK;
    return false;
  }
  context.work += static_cast<uint32_t>(amount);
  return true;
}

// The values a mask names, into slots of a transform (dx, dy times 64).
bool readTransformValues(GlyphReader& in, const FtfFaceState& state, FT_Byte mask, FtfTransform& t) {
  // Mask bit i fills slot i. Slots 4 and 5 are offsets, read at the coordinate size and scaled by
  // 64; the others are read at the matrix size. Mask 0x31 fills slots 0, 4 and 5.
  for (int slot = 0; slot < 7; ++slot) {
    if (!(mask & (1 << slot))) continue;
    const bool offset = slot == 4 || slot == 5;
    int64_t v = 0;
    if (!in.value(offset ? state.cs : state.ms, v)) return false;
    t.m[slot] = offset ? wrapMul(v, 64) : v;
  }
  return true;
}

bool readModification(GlyphReader& in, const FtfFaceState& state, Modification& mod, std::vector<PointEdit>& edits,
                      FT_Byte& j) {
  FT_Byte b = 0;
  if (!in.byte(j)) return false;
  // The low six bits give the part index, and bit 0x40 adds a second byte as bits 8 and up; bit
  // 0x80 of j, tested by the caller, says another modification follows.
  mod.part = j & 0x3F;
  if (j & 0x40) {
    if (!in.byte(b)) return false;
    mod.part |= uint32_t(b) << 8;
  }
  if (!in.byte(mod.op)) return false;
  // The top three bits of op choose one transform slot to set (kind 2 sets slot 0, kind 3 slot 3,
  // kind 6 slot 6, kinds 4 and 5 the offsets); kind 7 reads a mask of slots, and kinds 0 and 1 set
  // no transform.
  const int kind = mod.op >> 5;
  int64_t v = 0;
  switch (kind) {
    case 2: case 3: case 6:
      if (!in.value(state.ms, v)) return false;
      mod.transform.m[kind == 2 ? 0 : kind == 3 ? 3 : 6] = v;
      mod.transformed = true;
      break;
    case 4: case 5:
      if (!in.value(state.cs, v)) return false;
      mod.transform.m[kind] = wrapMul(v, 64);
      mod.transformed = true;
      break;
    case 7:
      if (!in.byte(b) || !readTransformValues(in, state, b & 0x7F, mod.transform)) return false;
      mod.transformed = true;
      break;
    default:
      break;
  }
  // The low three bits give up to seven edits; bit 0x08 widens each edit's point index by a byte,
  // and bit 0x10 flips the part's direction.
  mod.editCount = mod.op & 7;
  mod.firstEdit = edits.size();
  for (unsigned e = 0; e < mod.editCount; ++e) {
    edits.emplace_back();
    PointEdit& edit = edits.back();
    if (!in.byte(edit.o)) return false;
    edit.point = edit.o & 0x0F;
    if (mod.op & 0x08) {
      if (!in.byte(b)) return false;
      edit.point |= uint32_t(b) << 8;
    }
    const int editKind = edit.o >> 6;
    // Kind 2 moves a point, with bits 4 and 5 choosing dx and dy, dx only, dy only, or one value
    // for both; kind 3 reads a new point's position, and kinds 0 and 1 read no values.
    if (editKind == 2) {
      switch ((edit.o >> 4) & 3) {
        case 0: if (!in.value(state.cs, edit.dx) || !in.value(state.cs, edit.dy)) return false; break;
        case 1: if (!in.value(state.cs, edit.dx)) return false; break;
        case 2: if (!in.value(state.cs, edit.dy)) return false; break;
        default:
          if (!in.value(state.cs, edit.dx)) return false;
          edit.dy = edit.dx;
          break;
      }
    } else if (editKind == 3) {
      if (!in.value(state.cs, edit.dx) || !in.value(state.cs, edit.dy)) return false;
    }
  }
  return true;
}

// One point edit on a part; a failed index condition does nothing.
FT_Error applyEdit(FtfContext& context, FtfPart& part, const PointEdit& edit) {
  const uint32_t a = part.anchorCount, b = part.pointCount;
  const uint32_t p = edit.point;
  // Outline points follow the a anchors in the arrays; an index past all of them leaves the part
  // unchanged.
  const bool isOutlinePoint = p >= a && p < a + b;
  switch (edit.o >> 6) {
    case 0: {
      if (!isOutlinePoint) break;
      // Kind 0 copies a neighbouring outline point: the next one for the first outline point,
      // otherwise the previous one.
      const uint32_t n = p == a ? p + 1 : p - 1;
      if (n >= a + b) return FT_Err_Invalid_Composite;  // a one-point part has no neighbour
      part.points[2 * p] = part.points[2 * n];
      part.points[2 * p + 1] = part.points[2 * n + 1];
      part.flags[p] = part.flags[n];
      if (a > 0) part.anchorIndexes[p - a] = part.anchorIndexes[n - a];
      break;
    }
    case 1:
      // Kind 1 sets the point's flag to bit 4 of o, clearing the flag's other bits.
      if (p < a + b) part.flags[p] = (edit.o >> 4) & 1;
      break;
    case 2:
      if (p < a + b) {
        part.points[2 * p] = wrapAdd(part.points[2 * p], edit.dx);
        part.points[2 * p + 1] = wrapAdd(part.points[2 * p + 1], edit.dy);
      }
      break;
    // Kind 3 inserts a new outline point after p, with flag bit 4 of o; the insertion is charged
    // at the part's size, since it shifts every later entry.
    default: {
      if (!isOutlinePoint) break;
      if (!spend(context, uint64_t(a) + b + 1)) return FT_Err_Invalid_Composite;
      const uint32_t j = p - a;
      part.points.insert(part.points.begin() + 2 * (p + 1), {edit.dx, edit.dy});
      part.flags.insert(part.flags.begin() + p + 1, static_cast<FT_Byte>((edit.o >> 4) & 1));
      if (a > 0) {
        // The new point's anchor is p's own when bit 0x20 is set, otherwise the next point's,
        // wrapping to the first point after the last.
        const FT_Byte anchor = (edit.o & 0x20) ? part.anchorIndexes[j]
                                               : part.anchorIndexes[j + 1 < b ? j + 1 : 0];
        part.anchorIndexes.insert(part.anchorIndexes.begin() + j + 1, anchor);
      }
      part.pointCount = b + 1;
      break;
    }
  }
  return FT_Err_Ok;
}

FT_Error readOutlinePart(FtfContext& context, GlyphReader& in, FtfPartList& list, const FtfTransform& transform) {
  const FtfFaceState& state = *context.state;
  FT_Byte a = 0;
  uint64_t b = 0;
  if (!in.byte(a) || !in.unsignedValue(2, b)) return FT_Err_Invalid_Composite;
  const uint64_t count = a + b;
  const uint64_t anchored = (a > 0 && b > 0) ? b : 0;
  // Checks the whole body before allocating: two coordinates and a flag per entry, plus an anchor
  // index per outline point when the part has anchors. The unchecked reads below therefore cannot
  // run out.
  if (in.remaining() < count * 2 * state.cs + count + anchored) return FT_Err_Invalid_Composite;
  if (!spend(context, count)) return FT_Err_Invalid_Composite;

  FtfPart part;
  part.transform = transform;
  ftf_base_outline_alloc_points(part, a, static_cast<uint32_t>(b));
  for (uint64_t i = 0; i < 2 * count; ++i) in.value(state.cs, part.points[i]);
  for (uint64_t i = 0; i < count; ++i) in.byte(part.flags[i]);
  for (uint64_t i = 0; i < anchored; ++i) {
    in.byte(part.anchorIndexes[i]);
    // An anchor index must name one of the part's a anchors, since applyEdit and placement index
    // with it.
    if (part.anchorIndexes[i] >= a) return FT_Err_Invalid_Composite;  // must name an anchor
  }
  list.push_back(std::move(part));
  return FT_Err_Ok;
}

FT_Error readReference(FtfContext& context, GlyphReader& in, FT_Byte first, FtfPartList& list,
                       const FtfTransform& transform, int depth) {
  const FtfFaceState& state = *context.state;
  uint64_t glyph = 0;
  FT_Byte mask = 0;
  FtfTransform local;
  // first & 7 is the byte width of the glyph index, so a width of 0 refers to glyph 0; the top
  // mask bit says modifications follow.
  if (!in.unsignedValue(first & 7, glyph) || !in.byte(mask) || !readTransformValues(in, state, mask & 0x7F, local))
    return FT_Err_Invalid_Composite;

  std::vector<Modification> mods;
  std::vector<PointEdit> edits;
  if (mask & 0x80) {
    FT_Byte j = 0;
    do {
      mods.emplace_back();
      if (!readModification(in, state, mods.back(), edits, j)) return FT_Err_Invalid_Composite;
      if (!spend(context, 1 + mods.back().editCount)) return FT_Err_Invalid_Composite;
    } while (j & 0x80);
  }
  if (glyph >= state.glyphCount) return FT_Err_Invalid_Glyph_Index;

  FtfPartList referenced;
  // The referenced glyph is read with this reference's transform composed onto the caller's, one
  // level deeper, so the depth limit ends reference cycles.
  FT_Error error = ftf_read_outline(context, referenced, ftf_compose(transform, local),
                                    static_cast<FT_UInt>(glyph), depth + 1);
  if (error) return error;

  for (const Modification& mod : mods) {
    // Modifications naming a part the glyph lacks are skipped; they apply in file order, each edit
    // working on the points as earlier edits left them.
    if (mod.part >= referenced.size()) continue;
    FtfPart& part = referenced[mod.part];
    if (mod.op & 0x10) part.reverse = !part.reverse;
    if (mod.transformed) part.transform = ftf_compose(part.transform, mod.transform);
    for (unsigned e = 0; e < mod.editCount; ++e) {
      error = applyEdit(context, part, edits[mod.firstEdit + e]);
      if (error) {
        ftf_outline_reset(referenced);
        return error;
      }
    }
  }
  for (FtfPart& part : referenced) list.push_back(std::move(part));
  return FT_Err_Ok;
}

}  // namespace

// Composes two transforms, applying l first, then t. Slots 0 to 3 are a 2×2 matrix with 64 as 1.0,
// slots 4 and 5 an offset, and slot 6 a separate scale. With t[0]=128 and l[4]=192, r[4] gains
// 384, so l's offset is doubled by t.
FtfTransform ftf_compose(const FtfTransform& t, const FtfTransform& l) {
  const int64_t* T = t.m;
  const int64_t* L = l.m;
  FtfTransform r;
  r.m[0] = wrapAdd(mul6(T[0], L[0]), mul6(T[2], L[1]));
  r.m[1] = wrapAdd(mul6(T[1], L[0]), mul6(T[3], L[1]));
  r.m[2] = wrapAdd(mul6(T[0], L[2]), mul6(T[2], L[3]));
  r.m[3] = wrapAdd(mul6(T[1], L[2]), mul6(T[3], L[3]));
  r.m[4] = wrapAdd(T[4], wrapAdd(mul6(T[0], L[4]), mul6(T[2], L[5])));
  r.m[5] = wrapAdd(T[5], wrapAdd(mul6(T[1], L[4]), mul6(T[3], L[5])));
  r.m[6] = mul6(T[6], L[6]);
  return r;
}

void ftf_base_outline_alloc_points(FtfPart& part, uint32_t anchors, uint32_t points) {
  part.anchorCount = anchors;
  part.pointCount = points;
  const size_t count = size_t(anchors) + points;
  // Anchor indexes exist only for parts with both anchors and outline points, one per outline
  // point.
  part.anchorIndexes.assign(anchors > 0 && points > 0 ? points : 0, 0);
  part.flags.assign(count, 0);
  part.points.assign(2 * count, 0);
}

void ftf_outline_reset(FtfPartList& list) {
  while (!list.empty()) list.pop_back();
  FtfPartList().swap(list);
}

FT_Error ftf_read_outline(FtfContext& context, FtfPartList& list, const FtfTransform& transform,
                          FT_UInt glyphIndex, int depth) {
  const FtfFaceState& state = *context.state;
  if (glyphIndex >= state.glyphCount) return FT_Err_Invalid_Glyph_Index;
  // Each reference adds one level, so a glyph that refers to itself stops here instead of
  // recursing without end.
  if (depth > KT_FTF_MAX_REFERENCE_DEPTH) return FT_Err_Invalid_Composite;
  FT_ULong length = 0;
  const FT_ULong offset = ftf_get_location(state, glyphIndex, &length);
  // A glyph of zero length decodes to no parts, not to an error.
  if (length == 0) return FT_Err_Ok;
  // ftf_get_location keeps (offset, length) inside "FTFG".
  GlyphReader in(state.glyphTable.data() + offset, length);

  FT_Error error = FT_Err_Ok;
  try {
    for (;;) {
      FT_Byte first = 0;
      if (!in.byte(first)) {
        error = FT_Err_Invalid_Composite;
        break;
      }
      if (!spend(context, 1)) {
        error = FT_Err_Invalid_Composite;
        break;
      }
      // Bit 0x80 of the first byte marks an outline part, otherwise a reference; bit 0x40 says
      // another record follows.
      error = (first & 0x80) ? readOutlinePart(context, in, list, transform)
                             : readReference(context, in, first, list, transform, depth);
      if (error || !(first & 0x40)) break;
    }
  } catch (const std::bad_alloc&) {
    error = FT_Err_Out_Of_Memory;
  }
  // On any failure the list is emptied, so callers never see a partly decoded glyph.
  if (error) ftf_outline_reset(list);
  return error;
}

}  // namespace kite
