#include "editor-support/spine/Atlas.h"

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>

#include "editor-support/spine/Extension.h"
#include "foundation/FileUtils.h"
#include "foundation/Log.h"
#include "foundation/Utils.h"

namespace {

// Non-owning view of [begin, end) inside the atlas text. It is not null-terminated, so the helpers
// below always work from its length.
struct Str {
  const char* begin;
  const char* end;
};

// Shared by readLine, readValue and readTuple, so only one atlas can be parsed at a time.
// spAtlas_create sets it to the text's start before its loop.
const char* g_lineCursor = nullptr;

// The cast to unsigned char keeps isspace defined for bytes above 127. An all-blank view ends with
// begin == end.
void trim(Str* str) {
  while (str->begin < str->end && std::isspace(static_cast<unsigned char>(*str->begin))) ++str->begin;
  while (str->end > str->begin && std::isspace(static_cast<unsigned char>(str->end[-1]))) --str->end;
}

// The next line, trimmed; false at the end of the text. A first call with the text's beginning
// sets the cursor.
bool readLine(const char* begin, const char* end, Str* str) {
  // Callers that pass nullptr keep reading from wherever the previous call stopped.
  if (begin) g_lineCursor = begin;
  if (!g_lineCursor || g_lineCursor >= end) return false;
  str->begin = g_lineCursor;
  while (g_lineCursor < end && *g_lineCursor != '\n') ++g_lineCursor;
  str->end = g_lineCursor;
  // Steps over the '\n' so the next call starts on the following line. A '\r' before it is removed
  // by trim.
  if (g_lineCursor < end) ++g_lineCursor;
  trim(str);
  return true;
}

// Moves begin to just past the first c and returns true, or leaves the view unchanged and returns
// false when c is absent.
bool beginPast(Str* str, char c) {
  const char* found = static_cast<const char*>(std::memchr(str->begin, c, str->end - str->begin));
  if (!found) return false;
  str->begin = found + 1;
  return true;
}

// Consumes one line even when it fails. For example, "rotate: true" yields "true".
bool readValue(const char* end, Str* str) {
  Str line;
  if (!readLine(nullptr, end, &line)) return false;
  if (!beginPast(&line, ':')) return false;
  trim(&line);
  *str = line;
  return true;
}

// Up to four comma-separated values after the colon; 0 when the line has none.
int readTuple(const char* end, Str tuple[4]) {
  Str line;
  if (!readLine(nullptr, end, &line)) return 0;
  // Values not on the line read as empty.
  for (int k = 0; k < 4; ++k) tuple[k].begin = tuple[k].end = line.end;
  if (!beginPast(&line, ':')) return 0;
  // Trace for "xy: 12, 34": at i = 0 a comma is found and tuple[0] becomes "12". At i = 1 there is
  // no comma, so the loop breaks, tuple[1] becomes "34" and the function returns 2. After three
  // commas, the fourth value takes the rest of the line, commas included.
  int i = 0;
  for (; i < 3; ++i) {
    tuple[i].begin = line.begin;
    if (!beginPast(&line, ',')) break;
    tuple[i].end = line.begin - 1;
    trim(&tuple[i]);
  }
  tuple[i].begin = line.begin;
  tuple[i].end = line.end;
  trim(&tuple[i]);
  return i + 1;
}

// Returns null if allocation fails. The result is null-terminated and belongs to the caller.
char* mallocString(const Str& str) {
  const size_t length = static_cast<size_t>(str.end - str.begin);
  char* out = SP_MALLOC(char, length + 1);
  if (!out) return nullptr;
  std::memcpy(out, str.begin, length);
  out[length] = 0;
  return out;
}

// The last name in the table beginning with the whole value, counted from the end; -1 for none.
int indexOf(const char** names, int count, const Str& str) {
  const size_t length = static_cast<size_t>(str.end - str.begin);
  // Example: for "Linear" in kFilterNames, indexes 6 to 2 all begin with "MipMap", so index 1 is
  // returned.
  for (int i = count - 1; i >= 0; --i)
    if (std::strncmp(names[i], str.begin, length) == 0 && std::strlen(names[i]) >= length) return i;
  return -1;
}

// True when the value is a prefix of word, so "tr" counts as "true". An empty value also matches.
bool equalsPrefix(const char* word, const Str& str) {
  const size_t length = static_cast<size_t>(str.end - str.begin);
  return std::strlen(word) >= length && std::strncmp(word, str.begin, length) == 0;
}

int32_t toInt(const Str& str) {
  // The value is not terminated: copy at most a short number's worth.
  char buffer[32];
  size_t length = static_cast<size_t>(str.end - str.begin);
  // Values longer than 31 characters are cut to their first 31.
  if (length >= sizeof(buffer)) length = sizeof(buffer) - 1;
  std::memcpy(buffer, str.begin, length);
  buffer[length] = 0;
  return kite::utils::textToInt32(buffer);
}

// The table order matches spAtlasFormat and spAtlasFilter in Atlas.h, so indexOf's result is
// stored as the enum value, and -1 lines up with the UNKNOWN values.
const char* kFormatNames[] = {"Alpha", "Intensity", "LuminanceAlpha", "RGB565", "RGBA4444", "RGB888", "RGBA8888"};
const char* kFilterNames[] = {"Nearest", "Linear", "MipMap", "MipMapNearestNearest", "MipMapLinearNearest",
                              "MipMapNearestLinear", "MipMapLinearLinear"};

// Frees every page and region linked so far, so a caller gets null rather than a partial atlas.
spAtlas* abortAtlas(spAtlas* atlas) {
  spAtlas_dispose(atlas);
  return nullptr;
}

}  // namespace

spAtlas* spAtlas_create(const char* begin, int32_t length, const char* folder, void* rendererObject) {
  // A null text or a negative length yields null before any allocation.
  if (!begin || length < 0) return nullptr;
  const char* end = begin + length;
  auto* atlas = SP_NEW(spAtlas);
  if (!atlas) return nullptr;
  atlas->rendererObject = rendererObject;

  std::string prefix = folder ? folder : "";
  // "images" becomes "images/". A null or empty folder stays empty, so page names are used as they
  // are.
  if (!prefix.empty() && prefix.back() != '/' && prefix.back() != '\\') prefix += '/';

  spAtlasPage* page = nullptr;
  spAtlasPage* lastPage = nullptr;
  spAtlasRegion* lastRegion = nullptr;
  Str str;
  Str tuple[4];
  // Every readLine below passes nullptr, so the cursor must point at this text first.
  g_lineCursor = begin;
  while (readLine(nullptr, end, &str)) {
    if (str.end == str.begin) {
      // A blank line closes the current page, so the next non-blank line is read as a new page
      // name.
      page = nullptr;
      continue;
    }
    if (!page) {
      char* name = mallocString(str);
      page = spAtlasPage_create(atlas, name);
      // spAtlasPage_create stores its own copy of the name, so this temporary can be freed here.
      SP_FREE(name);
      if (!page) return abortAtlas(atlas);
      if (lastPage)
        lastPage->next = page;
      else
        atlas->pages = page;
      lastPage = page;

      int count = readTuple(end, tuple);
      if (count == 0) return abortAtlas(atlas);
      // Two values mean a "size: 1024, 512" line came first, and the format line is the next one.
      // Otherwise the line just read is already the format line.
      if (count == 2) {
        page->width = toInt(tuple[0]);
        page->height = toInt(tuple[1]);
        if (!readTuple(end, tuple)) return abortAtlas(atlas);
      }
      page->format = indexOf(kFormatNames, 7, tuple[0]);

      count = readTuple(end, tuple);
      if (!count) return abortAtlas(atlas);
      // For "filter: Linear, Nearest", minFilter is 1 and magFilter is 0.
      page->minFilter = indexOf(kFilterNames, 7, tuple[0]);
      // A single value serves both filters.
      page->magFilter = indexOf(kFilterNames, 7, tuple[count > 1 ? 1 : 0]);

      if (!readValue(end, &str)) return abortAtlas(atlas);
      page->uWrap = page->vWrap = SP_ATLAS_NO_REPEAT;
      // "none" leaves both axes at no repeat. A value starting with 'x' repeats u and clamps v,
      // 'y' does the opposite, and any other value repeats both.
      if (!equalsPrefix("none", str)) {
        const char first = *str.begin;
        page->uWrap = first == 'x' ? SP_ATLAS_REPEAT : (first == 'y' ? SP_ATLAS_CLAMP_TO_EDGE : SP_ATLAS_REPEAT);
        page->vWrap = first == 'x' ? SP_ATLAS_CLAMP_TO_EDGE : (first == 'y' ? SP_ATLAS_REPEAT : SP_ATLAS_REPEAT);
      }

      // Page names come from data files: they must stay inside the atlas folder.
      if (kite::FileUtils::isContainedRelativePath(page->name)) {
        const std::string path = prefix + page->name;
        // A refused name leaves the page without a texture, but parsing goes on.
        _spAtlasPage_createTexture(page, path.c_str());
      } else {
        kite::log("Spine: atlas page name refused: %s", page->name);
      }
      // Only logged. Regions on such a page get zero UVs through ratio below.
      if (page->width <= 0 || page->height <= 0)
        kite::log("Spine: atlas page without size: %s", page->name);
      continue;
    }

    // Each region line is followed, in order, by rotate, xy, size, optional split, optional pad,
    // orig, offset and index lines.
    auto* region = SP_NEW(spAtlasRegion);
    if (!region) return abortAtlas(atlas);
    if (lastRegion)
      lastRegion->next = region;
    else
      atlas->regions = region;
    lastRegion = region;
    region->page = page;
    region->name = mallocString(str);

    if (!readValue(end, &str)) return abortAtlas(atlas);
    region->rotate = equalsPrefix("true", str);

    // The xy and size lines must hold exactly two values each, or the whole atlas is abandoned.
    if (readTuple(end, tuple) != 2) return abortAtlas(atlas);
    region->x = toInt(tuple[0]);
    region->y = toInt(tuple[1]);
    if (readTuple(end, tuple) != 2) return abortAtlas(atlas);
    region->width = toInt(tuple[0]);
    region->height = toInt(tuple[1]);

    // A page without a size (its image failed and no size line) gives zero coordinates.
    const float pageWidth = static_cast<float>(page->width);
    const float pageHeight = static_cast<float>(page->height);
    // Example: x = 64 on a 256-wide page gives u = 0.25. For a rotated region 100 wide and 50 tall
    // at x = 0 on a 200-wide page, the spans swap, so u2 = 50 / 200 = 0.25.
    auto ratio = [](float value, float size) { return size > 0 ? value / size : 0.0f; };
    region->u = ratio(static_cast<float>(region->x), pageWidth);
    region->v = ratio(static_cast<float>(region->y), pageHeight);
    const float spanU = static_cast<float>(region->rotate ? region->height : region->width);
    const float spanV = static_cast<float>(region->rotate ? region->width : region->height);
    region->u2 = ratio(static_cast<float>(region->x) + spanU, pageWidth);
    region->v2 = ratio(static_cast<float>(region->y) + spanV, pageHeight);

    int count = readTuple(end, tuple);
    if (!count) return abortAtlas(atlas);
    // Four values are a split line, and a second line of four is pads. When either is absent, the
    // line already read is taken as the orig line.
    if (count == 4) {
      region->splits = SP_CALLOC(int32_t, 4);
      if (!region->splits) return abortAtlas(atlas);
      for (int i = 0; i < 4; ++i) region->splits[i] = toInt(tuple[i]);
      count = readTuple(end, tuple);
      if (!count) return abortAtlas(atlas);
      if (count == 4) {
        region->pads = SP_CALLOC(int32_t, 4);
        if (!region->pads) return abortAtlas(atlas);
        for (int i = 0; i < 4; ++i) region->pads[i] = toInt(tuple[i]);
        if (!readTuple(end, tuple)) return abortAtlas(atlas);
      }
    }
    // Reads from whichever tuple was read last: the orig line under each of the branches above.
    region->originalWidth = toInt(tuple[0]);
    region->originalHeight = toInt(tuple[1]);

    if (!readTuple(end, tuple)) return abortAtlas(atlas);
    region->offsetX = toInt(tuple[0]);
    region->offsetY = toInt(tuple[1]);

    if (!readValue(end, &str)) return abortAtlas(atlas);
    region->index = toInt(str);
  }
  return atlas;
}

spAtlas* spAtlas_createFromFile(const char* path, void* rendererObject) {
  if (!path) return nullptr;
  const char* slash = std::strrchr(path, '/');
  const char* backslash = std::strrchr(path, '\\');
  // Picks whichever separator comes later, so "a/b\c.atlas" and "a/b/c.atlas" both yield the
  // folder "a/b".
  const char* last = slash > backslash ? slash : backslash;
  std::string folder;
  if (last) {
    // A path whose only separator is its first character keeps it.
    folder.assign(path, last == path ? 1 : static_cast<size_t>(last - path));
  }
  int length = 0;
  char* text = _spUtil_readFile(path, &length);
  if (!text) return nullptr;
  spAtlas* atlas = spAtlas_create(text, length, folder.c_str(), rendererObject);
  // The text is freed right after parsing because pages and regions hold their own name copies.
  SP_FREE(text);
  return atlas;
}

// A null atlas is ignored. Each page's texture is disposed before its name and the page itself are
// freed.
void spAtlas_dispose(spAtlas* atlas) {
  if (!atlas) return;
  spAtlasPage* page = atlas->pages;
  while (page) {
    spAtlasPage* next = page->next;
    _spAtlasPage_disposeTexture(page);
    SP_FREE(page->name);
    SP_FREE(page);
    page = next;
  }
  spAtlasRegion* region = atlas->regions;
  while (region) {
    spAtlasRegion* next = region->next;
    spAtlasRegion_dispose(region);
    region = next;
  }
  SP_FREE(atlas);
}

// Returns the first region with exactly this name in file order. Regions whose name allocation
// failed are skipped.
spAtlasRegion* spAtlas_findRegion(const spAtlas* atlas, const char* name) {
  if (!atlas || !name) return nullptr;
  for (spAtlasRegion* region = atlas->regions; region; region = region->next)
    if (region->name && std::strcmp(region->name, name) == 0) return region;
  return nullptr;
}

spAtlasPage* spAtlasPage_create(spAtlas* atlas, const char* name) {
  auto* page = SP_NEW(spAtlasPage);
  if (!page) return nullptr;
  page->atlas = atlas;
  page->name = _spCopyString(name);
  return page;
}

void spAtlasRegion_dispose(spAtlasRegion* region) {
  if (!region) return;
  SP_FREE(region->name);
  SP_FREE(region->splits);
  SP_FREE(region->pads);
  SP_FREE(region);
}
