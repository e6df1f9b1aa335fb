// Studio binary JSON reader: read the file, then walk every node asking for
// its type, name, value and children; every object node is also read as a
// widget dictionary by the widget reader's binary pass.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "editor-support/studio/KiteLoader.h"
#include "editor-support/studio/WidgetReader.h"
#include "foundation/AutoreleasePool.h"
#include "ui/Widget.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<char> file(data, data + size);
  kitestudio::KiteLoader loader;
  if (!loader.ReadKiteBinBuff(file.data(), file.size())) return 0;
  size_t total = 0;
  loader.walk([&](kitestudio::stExpKiteNode* node, int) {
    const int type = node->GetType(&loader);
    if (type < 0 || type > 6) abort();
    total += std::strlen(node->GetName(&loader)) + std::strlen(node->GetValue(&loader));
    const int count = node->GetChildNum();
    kitestudio::stExpKiteNode* children = node->GetChildArray(&loader);
    if (count > 0 && !children) abort();
    return true;
  });
  int widgets = 0;
  loader.walk([&](kitestudio::stExpKiteNode* node, int) {
    if (node->GetType(&loader) == 3 && widgets++ < 64) {
      if (kite::ui::Widget* widget = kite::ui::Widget::create()) {
        kitestudio::WidgetReader::getInstance()->setPropsFromBinary(widget, &loader, node);
      }
    }
    return true;
  });
  kite::PoolManager::getInstance()->getCurrentPool()->clear();
  return total == SIZE_MAX ? 1 : 0;
}
