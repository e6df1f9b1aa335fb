// Line breaking and alignment of a label's letters.
#include <algorithm>

#include "app/Director.h"
#include "foundation/StringUtils.h"
#include "text/FontAtlas.h"
#include "text/Label.h"

namespace kite {

// Stores one letter's layout in _lettersInfo, growing the vector so that letterIndex is always a
// valid slot. Validity comes from a fresh atlas lookup, and the position is taken as given;
// placeLetter passes it already divided by the content scale.
void Label::recordLetterInfo(const Vec2& point, char16_t utf16Char, int letterIndex, int lineIndex) {
  if (static_cast<size_t>(letterIndex) >= _lettersInfo.size()) _lettersInfo.resize(letterIndex + 1);
  LetterInfo& info = _lettersInfo[letterIndex];
  info.lineIndex = lineIndex;
  info.utf16Char = utf16Char;
  const FontLetterDefinition* definition = _fontAtlas->findLetterDefinition(utf16Char);
  info.valid = definition && definition->validDefinition;
  info.positionX = point.x;
  info.positionY = point.y;
}

// Marks the slot as a letter that gets no quad. Its lineIndex and position stay as the entry
// already had them.
void Label::recordPlaceholderInfo(int letterIndex, char16_t utf16Char) {
  if (static_cast<size_t>(letterIndex) >= _lettersInfo.size()) _lettersInfo.resize(letterIndex + 1);
  LetterInfo& info = _lettersInfo[letterIndex];
  info.utf16Char = utf16Char;
  info.valid = false;
}

// Tries to put the letter at `index` at the pen and reports one of three outcomes. PLACEHOLDER
// covers '\r' (never looked up) and letters the atlas lacks. WRAP records nothing and leaves the
// pen unchanged. LETTER records the letter and advances the pen.
Label::Placed Label::placeLetter(int index, Pen& pen, int lineIndex, float wrapPenX) {
  const char16_t ch = _utf16Text[index];
  const FontLetterDefinition* found = ch == u'\r' ? nullptr : _fontAtlas->findLetterDefinition(ch);
  if (!found || !found->validDefinition) {
    recordPlaceholderInfo(index, ch);
    return Placed::PLACEHOLDER;
  }
  const FontLetterDefinition& definition = *found;
  const float scale = _director->getContentScaleFactor();
  const float x = (pen.x + definition.offsetX) / scale;
  // Wrapping needs a positive max width and a positive wrapPenX, so a letter at a line's start is
  // always placed, even when it is wider than the line. Example: scale 2, pen.x 180, offsetX 4
  // gives x 92; with width 20 and max 100, 112 > 100 gives WRAP.
  if (_maxLineWidth > 0 && wrapPenX > 0 && x + definition.width > _maxLineWidth) return Placed::WRAP;
  const float y = (pen.y - definition.offsetY) / scale;
  recordLetterInfo(Vec2(x, y), ch, index, lineIndex);
  // Kerning for the pair this letter forms with the next one is stored at index+1. The bound keeps
  // that read inside the string.
  if (_horizontalKernings && index < _lengthOfString - 1) pen.x += static_cast<float>(_horizontalKernings[index + 1]);
  pen.x += static_cast<float>(definition.xAdvance) + _additionalKerning;
  // lineRight is the right edge of the last placed letter, in points. highestY and lowestY keep
  // the extremes across all lines for finishLayout.
  pen.lineRight = x + definition.width;
  pen.highestY = std::max(pen.highestY, y);
  pen.lowestY = std::min(pen.lowestY, y - definition.height);
  return Placed::LETTER;
}

// Closes the current line by appending its right edge, so _linesWidth gains one entry per line
// break. The pen then drops one _lineHeight, in the same units as pen.y.
void Label::startNewLine(Pen& pen, int& lineIndex) {
  _linesWidth.push_back(pen.lineRight);
  pen.longestAdvance = std::max(pen.longestAdvance, pen.x / _director->getContentScaleFactor());
  pen.lineRight = 0;
  ++lineIndex;
  pen.x = 0;
  pen.y -= _lineHeight;
}

// Breaks lines at any letter. Each '\n' opens a line and is kept as a placeholder. Only placed
// letters can widen longestLine.
bool Label::multilineTextWrapByChar() {
  const int length = getStringLength();
  Pen pen;
  int lineIndex = 0;
  float longestLine = 0;
  for (int i = 0; i < length; ++i) {
    if (_utf16Text[i] == u'\n') {
      startNewLine(pen, lineIndex);
      recordPlaceholderInfo(i, u'\n');
      continue;
    }
    // Passing pen.x makes the first letter on a line unwrappable. A wrapped letter is retried once
    // with 0, so it cannot wrap twice.
    Placed placed = placeLetter(i, pen, lineIndex, pen.x);
    if (placed == Placed::WRAP) {
      startNewLine(pen, lineIndex);
      placed = placeLetter(i, pen, lineIndex, 0);
    }
    if (placed == Placed::LETTER) longestLine = std::max(longestLine, pen.lineRight);
  }
  finishLayout(pen, lineIndex, longestLine);
  return true;
}

// Breaks lines between tokens. A token is one CJK character, one space, or a run of other letters.
// Each token is laid out on a copy of the pen and is kept only once it fits or has been moved to a
// new line.
bool Label::multilineTextWrapByWord() {
  const int length = getStringLength();
  Pen pen;
  int lineIndex = 0;
  float longestLine = 0;
  int start = 0;
  while (start < length) {
    const char16_t first = _utf16Text[start];
    if (first == u'\n') {
      startNewLine(pen, lineIndex);
      recordPlaceholderInfo(start, u'\n');
      ++start;
      continue;
    }
    // A token: one CJK character or space, else a run up to the next of them.
    int end = start + 1;
    if (!StringUtils::isCJKUnicode(first) && !StringUtils::isUnicodeSpace(first)) {
      while (end < length) {
        const char16_t ch = _utf16Text[end];
        if (ch == u'\n' || StringUtils::isUnicodeSpace(ch) || StringUtils::isCJKUnicode(ch)) break;
        ++end;
      }
    }
    // If a letter wraps, the partly advanced copy is dropped, and the pen restarts from its state
    // before the token. Letters already recorded for the token are overwritten by the replay.
    Pen tentative = pen;
    // Fixed at the token's start, so a token that begins a line never wraps and overflows the line
    // if it is longer.
    const float tokenPenX = pen.x;
    for (int i = start; i < end; ++i) {
      if (placeLetter(i, tentative, lineIndex, tokenPenX) == Placed::WRAP) {
        // The whole token moves to a new line, where it is never moved again.
        startNewLine(pen, lineIndex);
        tentative = pen;
        for (int j = start; j < end; ++j) placeLetter(j, tentative, lineIndex, 0);
        break;
      }
    }
    pen = tentative;
    longestLine = std::max(longestLine, pen.lineRight);
    start = end;
  }
  finishLayout(pen, lineIndex, longestLine);
  return true;
}

// Closes the last line and derives the sizes. Example: 3 lines, _lineHeight 40 and scale 2 give
// _textDesiredHeight 60. Fixed label dimensions win over the measured ones when positive. If
// lowestY is -70, _tailoredBottomY is -10: glyphs reach 10 below the text block.
void Label::finishLayout(const Pen& pen, int lineIndex, float longestLine) {
  _linesWidth.push_back(pen.lineRight);
  _numberOfLines = lineIndex + 1;
  const float scale = _director->getContentScaleFactor();
  _textDesiredHeight = static_cast<float>(_numberOfLines) * _lineHeight / scale;
  _textAdvanceWidth = std::max(pen.longestAdvance, pen.x / scale);
  const Size size(_labelWidth > 0 ? _labelWidth : longestLine,
                  _labelHeight > 0 ? _labelHeight : _textDesiredHeight);
  setContentSize(size);
  _tailoredTopY = size.height + (pen.highestY > 0 ? pen.highestY : 0);
  _tailoredBottomY = pen.lowestY < -_textDesiredHeight ? _textDesiredHeight + pen.lowestY : 0;
}

void Label::computeAlignmentOffset() {
  _linesOffsetX.clear();
  const float width = _contentSize.width;
  switch (_hAlignment) {
    case TextHAlignment::LEFT:
      _linesOffsetX.assign(_numberOfLines, 0.0f);
      break;
    case TextHAlignment::CENTER:
      for (float lineWidth : _linesWidth) _linesOffsetX.push_back((width - lineWidth) * 0.5f);
      break;
    case TextHAlignment::RIGHT:
      for (float lineWidth : _linesWidth) _linesOffsetX.push_back(width - lineWidth);
      break;
  }
  switch (_vAlignment) {
    case TextVAlignment::TOP:
      _letterOffsetY = _contentSize.height;
      break;
    case TextVAlignment::CENTER:
      _letterOffsetY = (_contentSize.height + _textDesiredHeight) * 0.5f;
      break;
    case TextVAlignment::BOTTOM:
      _letterOffsetY = _textDesiredHeight;
      break;
  }
}

}  // namespace kite
