// Older studio UI files and JSON layouts from untrusted bytes: the same bytes
// as a binary JSON UI file, as a JSON UI file and as a JSON layout of the
// studio loader, each built into widgets and nodes.
#include <cstdint>
#include <string>

#include "FuzzSupport.h"
#include "editor-support/studio/ActionManagerEx.h"
#include "editor-support/studio/GUIReader.h"
#include "editor-support/studio/StudioLoader.h"
#include "foundation/AutoreleasePool.h"
#include "ui/Widget.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  kite::fuzz::headlessContext();
  static kite::fuzz::FuzzFolder folder("kite-ui-file-fuzz");
  static const std::string binary = folder.file("screen.ksb");
  static const std::string json = folder.file("screen.json");
  kitestudio::GUIReader* gui = kitestudio::GUIReader::getInstance();
  size_t built = 0;
  if (kite::fuzz::FuzzFolder::write(binary, data, size)) {
    if (kite::ui::Widget* widget = gui->widgetFromBinaryFile(binary)) built += widget->getChildrenCount();
  }
  if (kite::fuzz::FuzzFolder::write(json, data, size)) {
    if (kite::ui::Widget* widget = gui->widgetFromJsonFile(json)) built += widget->getChildrenCount();
    if (kite::Node* node = kite::StudioLoader::getInstance()->createNodeFromJson(json))
      built += node->getChildrenCount();
  }
  kitestudio::ActionManagerEx::getInstance()->releaseActions();
  kite::PoolManager::getInstance()->getCurrentPool()->clear();
  return built == SIZE_MAX ? 1 : 0;
}
