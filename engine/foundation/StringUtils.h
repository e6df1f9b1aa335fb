// Text helpers: bounded formatting and strict UTF-8 / UTF-16 / UTF-32 conversion.
#pragma once

#include <string>

namespace kite {

namespace StringUtils {

std::string format(const char* format, ...) __attribute__((format(printf, 1, 2)));

bool isUnicodeSpace(char16_t ch);
bool isCJKUnicode(char16_t ch);

// Strict conversions: ill-formed input fails and leaves the output unchanged.
bool UTF8ToUTF16(const std::string& utf8, std::u16string& outUtf16);
bool UTF16ToUTF8(const std::u16string& utf16, std::string& outUtf8);
bool UTF8ToUTF32(const std::string& utf8, std::u32string& outUtf32);

// Code points up to the first zero byte; 0 when any sequence there is ill-formed.
long getCharacterCountInUTF8String(const std::string& utf8);

}  // namespace StringUtils

// Length of the sequence a lead byte announces (1..6).
int getUTF8SequenceLength(unsigned char lead);
// True when the `length` bytes at `source` are one well-formed sequence.
bool isLegalUTF8(const unsigned char* source, int length);
// True when [source, end) is entirely well-formed.
bool isLegalUTF8String(const unsigned char** source, const unsigned char* end);
// Code points in a zero-terminated text; -1 when ill-formed.
int getUTF8StringLength(const unsigned char* utf8);

enum ConversionResult { conversionOK, sourceExhausted, targetExhausted, sourceIllegal };

// Decode [*sourceStart, sourceEnd) into the target range; on failure *sourceStart
// points at the offending sequence.
ConversionResult ConvertUTF8toUTF16(const unsigned char** sourceStart, const unsigned char* sourceEnd,
                                    char16_t** targetStart, char16_t* targetEnd);
ConversionResult ConvertUTF8toUTF32(const unsigned char** sourceStart, const unsigned char* sourceEnd,
                                    char32_t** targetStart, char32_t* targetEnd);

// width 1 validates and copies, 2 converts to UTF-16, 4 to UTF-32. On failure
// errorPtr points at the offending sequence.
bool ConvertUTF8toWide(unsigned width, const std::string& source, char*& resultPtr,
                       const unsigned char*& errorPtr);

}  // namespace kite
