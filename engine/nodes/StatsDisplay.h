// What the director's frame statistics are drawn with: the digit atlas,
// rendered at start-up from the DejaVu font, and the labels over it.
#pragma once

#include <string>

namespace kite {

class Image;
class Node;
class Texture2D;

namespace stats {

// Cells of the atlas: consecutive characters from '.' on, one row.
constexpr int kCellWidth = 12;
constexpr int kCellHeight = 32;
constexpr char kFirstChar = '.';
constexpr char kLastChar = 'z';
// The key of the atlas texture in the texture cache.
extern const char* const kTextureKey;

// White glyphs on transparent cells (premultiplied RGBA); null (logged) when
// the font cannot be opened. The caller releases the image.
Image* createFontImage();

// A character-map label over the atlas, retained for the caller; null when
// this build has no character-map labels.
Node* createLabel(const std::string& text, Texture2D* texture);
void setLabelText(Node* label, const std::string& text);
std::string getLabelText(Node* label);

}  // namespace stats
}  // namespace kite
