// Studio binary JSON reader: read the file, then walk every node asking for
// its type, name, value and children.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "editor-support/studio/KiteLoader.h"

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
  return total == SIZE_MAX ? 1 : 0;
}
