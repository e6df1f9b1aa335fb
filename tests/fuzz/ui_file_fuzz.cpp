// Older studio UI files and JSON layouts from untrusted bytes: the same bytes
// as a binary JSON UI file, as a JSON UI file and as a JSON layout of the
// studio loader, each built into widgets and nodes.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "editor-support/studio/ActionManagerEx.h"
#include "editor-support/studio/GUIReader.h"
#include "editor-support/studio/StudioLoader.h"
#include "foundation/AutoreleasePool.h"
#include "platform/host/GLContext.h"
#include "renderer/Configuration.h"
#include "ui/Widget.h"

namespace {

// A folder of its own for the input's two file names, removed at exit.
struct UIFileFuzzFolder {
  UIFileFuzzFolder() {
    char name[] = "/tmp/kite-ui-file-fuzz-XXXXXX";
    if (const char* made = mkdtemp(name)) {
      dir = made;
      binary = dir + "/screen.ksb";
      json = dir + "/screen.json";
    }
  }
  ~UIFileFuzzFolder() {
    if (dir.empty()) return;
    std::remove(binary.c_str());
    std::remove(json.c_str());
    rmdir(dir.c_str());
  }
  std::string dir, binary, json;
};

bool uiFileFuzzWrite(const std::string& path, const uint8_t* data, size_t size) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  const bool written = std::fwrite(data, 1, size, f) == size;
  return std::fclose(f) == 0 && written;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static std::unique_ptr<kite::host::GLContext> context = [] {
    auto made = kite::host::GLContext::createHeadless();
    if (made) kite::Configuration::getInstance()->gatherGPUInfo();
    return made;
  }();
  static UIFileFuzzFolder folder;
  if (folder.dir.empty()) return 0;
  kitestudio::GUIReader* gui = kitestudio::GUIReader::getInstance();
  size_t built = 0;
  if (uiFileFuzzWrite(folder.binary, data, size)) {
    if (kite::ui::Widget* widget = gui->widgetFromBinaryFile(folder.binary)) built += widget->getChildrenCount();
  }
  if (uiFileFuzzWrite(folder.json, data, size)) {
    if (kite::ui::Widget* widget = gui->widgetFromJsonFile(folder.json)) built += widget->getChildrenCount();
    if (kite::Node* node = kite::StudioLoader::getInstance()->createNodeFromJson(folder.json))
      built += node->getChildrenCount();
  }
  kitestudio::ActionManagerEx::getInstance()->releaseActions();
  kite::PoolManager::getInstance()->getCurrentPool()->clear();
  return built == SIZE_MAX ? 1 : 0;
}
