/*
 * Validates and converts text between UTF-8, UTF-16 and UTF-32, counts UTF-8 code points,
 * classifies UTF-16 units and formats printf-style text. Every UTF-8 reader goes through
 * getUTF8SequenceLength and isLegalUTF8; decodeOne adds bit assembly, and the template convertUTF8
 * drives it for both wide widths. ConvertUTF8toWide picks a width, and the StringUtils wrappers
 * give it a zero-filled buffer so the result can be read up to the first zero unit. UTF16ToUTF8
 * encodes by hand and builds into a local string, so the output only changes on success.
 */
#include "foundation/StringUtils.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace kite {

// Bytes below 0xC0, which includes ASCII and stray continuation bytes, count as length 1; for
// example 0xE2 gives 3. Lengths 5 and 6 are only reported, because isLegalUTF8 refuses any length
// above 4.
int getUTF8SequenceLength(unsigned char lead) {
  if (lead < 0xC0) return 1;
  if (lead < 0xE0) return 2;
  if (lead < 0xF0) return 3;
  if (lead < 0xF8) return 4;
  if (lead < 0xFC) return 5;
  return 6;
}

bool isLegalUTF8(const unsigned char* source, int length) {
  if (length < 1 || length > 4) return false;
  const unsigned char* p = source + length;
  unsigned char a;
  // Checks the trailing bytes from the last one back to the second, falling through each case;
  // every trailing byte must lie in 0x80..0xBF.
  switch (length) {
    case 4:
      if ((a = *--p) < 0x80 || a > 0xBF) return false;
      [[fallthrough]];
    case 3:
      if ((a = *--p) < 0x80 || a > 0xBF) return false;
      [[fallthrough]];
    case 2:
      if ((a = *--p) < 0x80 || a > 0xBF) return false;
      // The second byte has a tighter range after some leads: 0xE0 and 0xF0 refuse overlong forms,
      // 0xED refuses surrogates, and 0xF4 keeps the code point at or below 0x10FFFF.
      switch (*source) {
        case 0xE0: if (a < 0xA0) return false; break;
        case 0xED: if (a >= 0xA0) return false; break;
        case 0xF0: if (a < 0x90) return false; break;
        case 0xF4: if (a >= 0x90) return false; break;
        default: break;
      }
      [[fallthrough]];
    case 1:
      // Leads 0x80..0xC1 are continuation bytes or overlong two-byte leads, so they fail at any
      // length.
      if (*source >= 0x80 && *source < 0xC2) return false;
  }
  return *source < 0xF5;
}

namespace {

// Decodes one sequence at *p; advances past it on success.
ConversionResult decodeOne(const unsigned char*& p, const unsigned char* end, char32_t& out) {
  int length = getUTF8SequenceLength(*p);
  // Running out of bytes is checked before legality, so a sequence cut short at the end reports
  // sourceExhausted and not sourceIllegal.
  if (end - p < length) return sourceExhausted;
  if (!isLegalUTF8(p, length)) return sourceIllegal;
  char32_t c = 0;
  switch (length) {
    case 1: c = p[0]; break;
    // Example: C3 A9 gives (0x03 << 6) | 0x29 = 0xE9.
    case 2: c = ((p[0] & 0x1Fu) << 6) | (p[1] & 0x3Fu); break;
    case 3: c = ((p[0] & 0x0Fu) << 12) | ((p[1] & 0x3Fu) << 6) | (p[2] & 0x3Fu); break;
    default:
      c = ((p[0] & 0x07u) << 18) | ((p[1] & 0x3Fu) << 12) | ((p[2] & 0x3Fu) << 6) | (p[3] & 0x3Fu);
      break;
  }
  // p only moves on success, so callers can still see where a failed sequence starts.
  p += length;
  out = c;
  return conversionOK;
}

}  // namespace

// On failure *source is left at the start of the offending sequence. An empty range is legal.
bool isLegalUTF8String(const unsigned char** source, const unsigned char* end) {
  while (*source != end) {
    int length = getUTF8SequenceLength(**source);
    if (length > end - *source || !isLegalUTF8(*source, length)) return false;
    *source += length;
  }
  return true;
}

int getUTF8StringLength(const unsigned char* utf8) {
  const unsigned char* p = utf8;
  // strlen stops at the first zero byte, so only the text before it is counted.
  const unsigned char* end = utf8 + strlen(reinterpret_cast<const char*>(utf8));
  int count = 0;
  while (p < end) {
    char32_t c;
    // Any ill-formed or truncated sequence makes the whole count -1.
    if (decodeOne(p, end, c) != conversionOK) return -1;
    ++count;
  }
  return count;
}

namespace {

// Writes one code point as UTF-16 (one or two units) or UTF-32.
int unitsFor(char16_t*, char32_t c) { return c > 0xFFFF ? 2 : 1; }
int unitsFor(char32_t*, char32_t) { return 1; }
void put(char16_t*& t, char32_t c) {
  // Example: U+1F600 minus 0x10000 is 0xF600, which gives the pair D83D DE00.
  if (c > 0xFFFF) {
    *t++ = static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10));
    *t++ = static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
  } else {
    *t++ = static_cast<char16_t>(c);
  }
}
void put(char32_t*& t, char32_t c) { *t++ = c; }

template <typename Unit>
ConversionResult convertUTF8(const unsigned char** sourceStart, const unsigned char* sourceEnd,
                             Unit** targetStart, Unit* targetEnd) {
  const unsigned char* p = *sourceStart;
  Unit* t = *targetStart;
  ConversionResult result = conversionOK;
  while (p < sourceEnd) {
    const unsigned char* start = p;
    char32_t c;
    result = decodeOne(p, sourceEnd, c);
    // Rewinds to the failed sequence so *sourceStart points at it.
    if (result != conversionOK) { p = start; break; }
    // Room is checked before writing, so a pair is never written in halves; the caller can retry
    // from *sourceStart with a new target.
    if (targetEnd - t < unitsFor(t, c)) { p = start; result = targetExhausted; break; }
    put(t, c);
  }
  *sourceStart = p;
  *targetStart = t;
  return result;
}

}  // namespace

ConversionResult ConvertUTF8toUTF16(const unsigned char** sourceStart, const unsigned char* sourceEnd,
                                    char16_t** targetStart, char16_t* targetEnd) {
  return convertUTF8(sourceStart, sourceEnd, targetStart, targetEnd);
}

ConversionResult ConvertUTF8toUTF32(const unsigned char** sourceStart, const unsigned char* sourceEnd,
                                    char32_t** targetStart, char32_t* targetEnd) {
  return convertUTF8(sourceStart, sourceEnd, targetStart, targetEnd);
}

bool ConvertUTF8toWide(unsigned width, const std::string& source, char*& resultPtr,
                       const unsigned char*& errorPtr) {
  const unsigned char* begin = reinterpret_cast<const unsigned char*>(source.data());
  const unsigned char* end = begin + source.size();
  if (width == 1) {
    const unsigned char* p = begin;
    if (!isLegalUTF8String(&p, end)) {
      errorPtr = p;
      return false;
    }
    // Width 1 only validates, then copies the bytes unchanged; resultPtr must have room for
    // source.size() bytes.
    memcpy(resultPtr, source.data(), source.size());
    resultPtr += source.size();
    return true;
  }
  const unsigned char* p = begin;
  ConversionResult r;
  if (width == 2) {
    auto* t = reinterpret_cast<char16_t*>(resultPtr);
    // Each UTF-8 sequence yields no more units than it has bytes (1–3 bytes give 1 unit, 4 bytes
    // give 2), so source.size() units always suffice.
    r = ConvertUTF8toUTF16(&p, end, &t, t + source.size());
    if (r == conversionOK) resultPtr = reinterpret_cast<char*>(t);
  } else if (width == 4) {
    auto* t = reinterpret_cast<char32_t*>(resultPtr);
    r = ConvertUTF8toUTF32(&p, end, &t, t + source.size());
    if (r == conversionOK) resultPtr = reinterpret_cast<char*>(t);
  } else {
    errorPtr = begin;
    return false;
  }
  // resultPtr is only advanced on success; on failure errorPtr points at the sequence that stopped
  // conversion.
  if (r != conversionOK) errorPtr = p;
  return r == conversionOK;
}

namespace StringUtils {

std::string format(const char* format, ...) {
  // Output longer than this is cut short by vsnprintf; a failed allocation gives an empty string.
  constexpr size_t kBufferSize = 100 * 1024;
  char* buf = static_cast<char*>(malloc(kBufferSize));
  if (!buf) return std::string();
  va_list args;
  va_start(args, format);
  vsnprintf(buf, kBufferSize, format, args);
  va_end(args);
  std::string ret(buf);
  free(buf);
  return ret;
}

bool isUnicodeSpace(char16_t ch) {
  return (ch >= 0x0009 && ch <= 0x000D) || ch == 0x0020 || ch == 0x0085 || ch == 0x00A0 ||
         ch == 0x1680 || (ch >= 0x2000 && ch <= 0x200A) || ch == 0x2028 || ch == 0x2029 ||
         ch == 0x202F || ch == 0x205F || ch == 0x3000;
}

bool isCJKUnicode(char16_t ch) {
  return (ch >= 0x4E00 && ch <= 0x9FBF) || (ch >= 0x2E80 && ch <= 0x2FDF) ||
         (ch >= 0x2FF0 && ch <= 0x30FF) || (ch >= 0x3100 && ch <= 0x31BF) ||
         (ch >= 0x31C0 && ch <= 0x4DFF) || (ch >= 0xAC00 && ch <= 0xD7AF) ||
         (ch >= 0xF900 && ch <= 0xFAFF) || (ch >= 0xFE30 && ch <= 0xFE4F);
}

// An empty input clears the output and succeeds.
bool UTF8ToUTF16(const std::string& utf8, std::u16string& outUtf16) {
  if (utf8.empty()) {
    outUtf16.clear();
    return true;
  }
  // ASCII widens byte by byte into the caller's storage, up to the first
  // zero as below.
  bool ascii = true;
  size_t end = utf8.size();
  for (size_t i = 0; i < utf8.size() && ascii; ++i) {
    ascii = static_cast<unsigned char>(utf8[i]) < 0x80;
    // Records the first zero byte so the ASCII path stops at the same place the wide path does.
    if (utf8[i] == 0 && end == utf8.size()) end = i;
  }
  if (ascii) {
    outUtf16.assign(utf8.begin(), utf8.begin() + static_cast<std::ptrdiff_t>(end));
    return true;
  }
  // One extra zero unit keeps a terminator after the converted text.
  std::vector<char16_t> buffer(utf8.size() + 1, 0);
  char* cursor = reinterpret_cast<char*>(buffer.data());
  const unsigned char* error = nullptr;
  // On failure outUtf16 is left unchanged.
  if (!ConvertUTF8toWide(2, utf8, cursor, error)) return false;
  outUtf16.assign(buffer.data());  // up to the first zero unit
  return true;
}

bool UTF8ToUTF32(const std::string& utf8, std::u32string& outUtf32) {
  if (utf8.empty()) {
    outUtf32.clear();
    return true;
  }
  // Sized like the UTF-16 buffer; UTF-32 needs one unit per code point, which is never more than
  // the byte count.
  std::vector<char32_t> buffer(utf8.size() + 1, 0);
  char* cursor = reinterpret_cast<char*>(buffer.data());
  const unsigned char* error = nullptr;
  if (!ConvertUTF8toWide(4, utf8, cursor, error)) return false;
  outUtf32.assign(buffer.data());
  return true;
}

bool UTF16ToUTF8(const std::u16string& utf16, std::string& outUtf8) {
  std::string out;
  out.reserve(utf16.size() * 3);
  for (size_t i = 0; i < utf16.size(); ++i) {
    char32_t c = utf16[i];
    if (c >= 0xD800 && c <= 0xDBFF) {
      if (i + 1 >= utf16.size() || utf16[i + 1] < 0xDC00 || utf16[i + 1] > 0xDFFF) return false;
      // Example: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
      c = 0x10000 + ((c - 0xD800) << 10) + (utf16[++i] - 0xDC00);
    } else if (c >= 0xDC00 && c <= 0xDFFF) {
      return false;  // lone low surrogate
    }
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (c < 0x800) {
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      out += static_cast<char>(0xE0 | (c >> 12));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (c >> 18));
      out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  // Swapping in only at the end leaves outUtf8 unchanged whenever an earlier return fails.
  outUtf8.swap(out);
  return true;
}

long getCharacterCountInUTF8String(const std::string& utf8) {
  int n = getUTF8StringLength(reinterpret_cast<const unsigned char*>(utf8.c_str()));
  // Ill-formed text counts as 0 characters.
  return n < 0 ? 0 : n;
}

}  // namespace StringUtils
}  // namespace kite
