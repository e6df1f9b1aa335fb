#include "text/StringPage.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>
#include <utility>
#include <vector>

#include "foundation/Macros.h"
#include "renderer/Renderer.h"

namespace kite {

namespace {

// A page's side in texels: the first of a format smaller, later ones larger.
// A bitmap too big for these gets a page of its own size.
constexpr int kFirstPageSide = 256;
constexpr int kPageSide = 512;
// Shelves' heights are rounded up to this, so that bitmaps of nearly one
// height share shelves.
constexpr int kShelfStep = 4;

int roundedShelf(int height) { return (height + kShelfStep - 1) / kShelfStep * kShelfStep; }

// The side of a page holding at least `texels`: a power of two, whose
// texture coordinates are exact, so that texels are sampled where they would
// be in a texture of the bitmap alone.
int pageSide(int texels, int least) {
  int side = least;
  while (side < texels && side <= (1 << 29)) side *= 2;
  return side;
}

}  // namespace

class StringPage;

struct StringSlot {
  StringPage* page;
  int x, y, width, height;  // the bitmap's texels, inside the border
  // The bitmap with its border, kept from change to change, and whether the
  // texture still lacks it.
  std::vector<unsigned char> bordered;
  bool pending = false;
  // Where its upload was queued last.
  const Renderer* queuedBy = nullptr;
  uint64_t queuedIn = 0;
  ~StringSlot();
  void upload();
};

// One shared texture, cut into shelves of slots (rows of one height), each
// shelf keeping its free spans in order.
class StringPage {
 public:
  // A slot for a bitmap of the pixels' size, with its texels unset; null
  // when no texture can be made.
  static std::shared_ptr<StringSlot> slotFor(const Texture2D::StringPixels& pixels);
  static size_t pagesInUse() { return pages().size(); }

  Texture2D* texture() const { return _texture; }
  bool fits(const Texture2D::StringPixels& pixels) const {
    return pixels.format == _format && pixels.premultiplied == _premultiplied;
  }
  void free(const StringSlot& slot);

  ~StringPage() { KT_SAFE_RELEASE(_texture); }

 private:
  struct Span {
    int x, width;
  };
  struct Shelf {
    int y, height;
    int slots = 0;
    std::vector<Span> free;  // by x
  };

  // Never destroyed: a sprite outliving the program's statics still finds its page.
  static std::vector<std::unique_ptr<StringPage>>& pages() {
    static auto* all = new std::vector<std::unique_ptr<StringPage>>();
    return *all;
  }
  static std::unique_ptr<StringPage> make(const Texture2D::StringPixels& pixels, int width, int height);
  // The top-left corner of a free place of the size (border included).
  bool place(int width, int height, int& x, int& y);

  Texture2D* _texture = nullptr;
  Texture2D::PixelFormat _format = Texture2D::PixelFormat::NONE;
  bool _premultiplied = false;
  int _width = 0;
  int _height = 0;
  int _bottom = 0;  // where the next shelf starts
  int _slots = 0;
  std::vector<Shelf> _shelves;  // by y
};

StringSlot::~StringSlot() { page->free(*this); }

void StringSlot::upload() {
  if (!pending) return;
  pending = false;
  page->texture()->updateWithData(bordered.data(), x - 1, y - 1, width + 2, height + 2);
}

std::unique_ptr<StringPage> StringPage::make(const Texture2D::StringPixels& pixels, int width, int height) {
  const size_t bytes = static_cast<size_t>(width) * height * (Texture2D::getBitsPerPixelForFormat(pixels.format) / 8);
  auto* zeros = static_cast<unsigned char*>(calloc(std::max<size_t>(bytes, 1), 1));
  if (!zeros) return nullptr;
  Texture2D::StringPixels clear;
  clear.data.fastSet(zeros, static_cast<int64_t>(bytes));
  clear.format = pixels.format;
  clear.width = width;
  clear.height = height;
  clear.premultiplied = pixels.premultiplied;
  auto* texture = new (std::nothrow) Texture2D();
  if (!texture) return nullptr;
  if (!texture->initWithStringPixels(clear)) {
    texture->release();
    return nullptr;
  }
  std::unique_ptr<StringPage> page(new StringPage());
  page->_texture = texture;
  page->_format = pixels.format;
  page->_premultiplied = pixels.premultiplied;
  page->_width = width;
  page->_height = height;
  return page;
}

std::shared_ptr<StringSlot> StringPage::slotFor(const Texture2D::StringPixels& pixels) {
  if (pixels.width <= 0 || pixels.height <= 0 || Texture2D::getBitsPerPixelForFormat(pixels.format) % 8 != 0 ||
      pixels.width > INT32_MAX - 2 || pixels.height > INT32_MAX - 2)
    return nullptr;
  const int width = pixels.width + 2;
  const int height = pixels.height + 2;
  StringPage* page = nullptr;
  int x = 0;
  int y = 0;
  bool anyOfFormat = false;
  for (auto& candidate : pages()) {
    if (!candidate->fits(pixels)) continue;
    anyOfFormat = true;
    if (candidate->place(width, height, x, y)) {
      page = candidate.get();
      break;
    }
  }
  if (!page) {
    const int side = anyOfFormat ? kPageSide : kFirstPageSide;
    std::unique_ptr<StringPage> made = make(pixels, pageSide(width, side), pageSide(roundedShelf(height), side));
    if (!made || !made->place(width, height, x, y)) return nullptr;
    page = made.get();
    pages().push_back(std::move(made));
  }
  ++page->_slots;
  return std::shared_ptr<StringSlot>(new StringSlot{page, x + 1, y + 1, pixels.width, pixels.height});
}

bool StringPage::place(int width, int height, int& x, int& y) {
  if (width > _width) return false;
  const int rounded = roundedShelf(height);
  Shelf* shelf = nullptr;
  size_t span = 0;
  for (Shelf& candidate : _shelves) {
    if (candidate.height != rounded && !(candidate.slots == 0 && candidate.height >= height)) continue;
    for (size_t i = 0; i < candidate.free.size(); ++i) {
      if (candidate.free[i].width >= width) {
        shelf = &candidate;
        span = i;
        break;
      }
    }
    if (shelf) break;
  }
  if (!shelf) {
    const int shelfHeight = std::min(rounded, _height - _bottom);
    if (shelfHeight < height) return false;
    _shelves.push_back(Shelf{_bottom, shelfHeight, 0, {Span{0, _width}}});
    _bottom += shelfHeight;
    shelf = &_shelves.back();
    span = 0;
  }
  Span& taken = shelf->free[span];
  x = taken.x;
  y = shelf->y;
  taken.x += width;
  taken.width -= width;
  if (taken.width == 0) shelf->free.erase(shelf->free.begin() + static_cast<std::ptrdiff_t>(span));
  ++shelf->slots;
  return true;
}

void StringPage::free(const StringSlot& slot) {
  const int x = slot.x - 1;
  const int y = slot.y - 1;
  const int width = slot.width + 2;
  for (Shelf& shelf : _shelves) {
    if (shelf.y != y) continue;
    --shelf.slots;
    auto next = std::lower_bound(shelf.free.begin(), shelf.free.end(), x,
                                 [](const Span& span, int at) { return span.x < at; });
    next = shelf.free.insert(next, Span{x, width});
    // Joins the span to its neighbours where they touch.
    if (next + 1 != shelf.free.end() && next->x + next->width == (next + 1)->x) {
      next->width += (next + 1)->width;
      shelf.free.erase(next + 1);
    }
    if (next != shelf.free.begin() && (next - 1)->x + (next - 1)->width == next->x) {
      (next - 1)->width += next->width;
      shelf.free.erase(next);
    }
    break;
  }
  // Empty shelves at the bottom give their rows back.
  while (!_shelves.empty() && _shelves.back().slots == 0) {
    _bottom = _shelves.back().y;
    _shelves.pop_back();
  }
  if (--_slots > 0) return;
  auto& all = pages();
  const auto self = std::find_if(all.begin(), all.end(), [this](const auto& page) { return page.get() == this; });
  if (self != all.end()) all.erase(self);  // deletes this
}

// ------------------------------------------------------------------ sprites

StringPageSprite* StringPageSprite::make(const Texture2D::StringPixels& pixels) {
  std::shared_ptr<StringSlot> slot = StringPage::slotFor(pixels);
  if (!slot) return nullptr;
  auto* sprite = new (std::nothrow) StringPageSprite();
  if (!sprite) return nullptr;
  if (!sprite->initWithSlot(std::move(slot)) || !sprite->redraw(pixels)) KT_SAFE_RELEASE_NULL(sprite);
  return sprite;
}

StringPageSprite* StringPageSprite::makeSharing() const {
  auto* sprite = new (std::nothrow) StringPageSprite();
  if (sprite && !sprite->initWithSlot(_slot)) KT_SAFE_RELEASE_NULL(sprite);
  return sprite;
}

StringPageSprite::~StringPageSprite() = default;

bool StringPageSprite::initWithSlot(std::shared_ptr<StringSlot> slot) {
  const Rect texels(static_cast<float>(slot->x), static_cast<float>(slot->y), static_cast<float>(slot->width),
                    static_cast<float>(slot->height));
  Texture2D* texture = slot->page->texture();
  _slot = std::move(slot);
  _upload.func = [this] { _slot->upload(); };
  return initWithTexture(texture, KT_RECT_PIXELS_TO_POINTS(texels));
}

size_t StringPageSprite::pagesInUse() { return StringPage::pagesInUse(); }

bool StringPageSprite::redraw(const Texture2D::StringPixels& pixels) {
  const StringSlot& slot = *_slot;
  if (!slot.page->fits(pixels) || pixels.width != slot.width || pixels.height != slot.height) return false;
  const size_t texel = Texture2D::getBitsPerPixelForFormat(pixels.format) / 8;
  const size_t row = texel * static_cast<size_t>(pixels.width);
  if (pixels.data.isNull() || static_cast<size_t>(pixels.data.getSize()) < row * pixels.height) return false;
  std::vector<unsigned char>& bordered = _slot->bordered;
  const size_t borderedRow = row + 2 * texel;
  bordered.resize(borderedRow * (pixels.height + 2));
  const unsigned char* source = pixels.data.getBytes();
  for (int y = 0; y < pixels.height + 2; ++y) {
    const unsigned char* from = source + row * static_cast<size_t>(std::min(std::max(y - 1, 0), pixels.height - 1));
    unsigned char* to = bordered.data() + borderedRow * static_cast<size_t>(y);
    std::memcpy(to, from, texel);
    std::memcpy(to + texel, from, row);
    std::memcpy(to + texel + row, from + row - texel, texel);
  }
  _slot->pending = true;
  return true;
}

void StringPageSprite::draw(Renderer* renderer, const Mat4& transform, uint32_t flags) {
  StringSlot& slot = *_slot;
  if (renderer && slot.pending &&
      !(slot.queuedBy == renderer && slot.queuedIn == renderer->getQueueGeneration())) {
    // Before every draw of the queue, whatever their order.
    _upload.init(std::numeric_limits<float>::lowest());
    renderer->addCommand(&_upload);
    slot.queuedBy = renderer;
    slot.queuedIn = renderer->getQueueGeneration();
  }
  Sprite::draw(renderer, transform, flags);
}

}  // namespace kite
