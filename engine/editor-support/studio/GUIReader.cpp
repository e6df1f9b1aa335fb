/*
 * Implements the older UI reader, a lazily created singleton whose constructor registers the
 * reader classes. Each file load first records the file's directory in `_filePath`, then reads the
 * bytes and parses them as JSON or binary JSON. The "version" value then picks the 0250 or 0300
 * properties reader. Design sizes sit in one value map under two keys per file. The custom widget
 * registry keeps a target and a parser per class name in two maps, which `registerCustomWidget`
 * and `removeCustomWidget` change together.
 */
#include "editor-support/studio/GUIReader.h"

#include <rapidjson/document.h>

#include <cstdint>
#include <limits>
#include <memory>
#include <new>

#include "editor-support/studio/DictionaryHelper.h"
#include "editor-support/studio/KiteLoader.h"
#include "editor-support/studio/ReadingRules.h"
#include "editor-support/studio/StudioLayoutBuffer.h"
#include "editor-support/studio/StudioReaders.h"
#include "editor-support/studio/WidgetPropertiesReader0250.h"
#include "editor-support/studio/WidgetPropertiesReader0300.h"
#include "foundation/Data.h"
#include "foundation/Log.h"
#include "ui/Widget.h"

namespace kitestudio {

namespace {

GUIReader* gGUIReader = nullptr;

// From this version number on the 0300 reader reads the file.
constexpr int kFirst0300Version = 250;

}  // namespace

GUIReader::GUIReader() { registerGUIReaderClasses(); }

GUIReader* GUIReader::getInstance() {
  // With nothrow new a failed allocation returns null, and the next call tries again.
  if (!gGUIReader) gGUIReader = new (std::nothrow) GUIReader();
  return gGUIReader;
}

GUIReader* GUIReader::peekInstance() { return gGUIReader; }

// A later `getInstance` builds a new reader, and its constructor registers the reader classes once
// more.
void GUIReader::destroyInstance() {
  delete gGUIReader;
  gGUIReader = nullptr;
}

std::string GUIReader::directoryOf(const std::string& fileName) {
  const size_t slash = fileName.rfind('/');
  return slash == std::string::npos ? std::string() : fileName.substr(0, slash + 1);
}

int GUIReader::getVersionInteger(const char* version) {
  const std::string text = version ? version : "";
  // Short texts read as 0: "1.0.0" has five characters, so it gives 0.
  if (text.size() < 7) return 0;
  // Four components, each the text up to the next "."; the fourth ends at
  // the next "." too and anything after it is ignored.
  int64_t components[4] = {0, 0, 0, 0};
  size_t start = 0;
  for (int64_t& component : components) {
    // Once the text has run out, the remaining components stay 0. For example, "10.2.30" gives
    // 10*1000 + 2*100 + 30*10 = 10500.
    if (start > text.size()) break;
    const size_t dot = text.find('.', start);
    const size_t end = dot == std::string::npos ? text.size() : dot;
    component = kite::utils::textToInt32(text.substr(start, end - start).c_str());
    start = end + 1;
  }
  // The sum is computed in 64 bits, so int32-sized components times 1000 cannot overflow before
  // the clamp below.
  const int64_t sum = components[0] * 1000 + components[1] * 100 + components[2] * 10 + components[3];
  if (sum > std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
  if (sum < std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
  return static_cast<int>(sum);
}

kite::ui::Widget* GUIReader::widgetFromJsonFile(const std::string& fileName) {
  // The path is set before reading, so a load that fails still changes `getFilePath`.
  _filePath = directoryOf(fileName);
  const kite::Data data = readLayoutFile(fileName, "UI file");
  if (data.isNull()) return nullptr;
  rapidjson::Document document;
  const std::string text(reinterpret_cast<const char*>(data.getBytes()), static_cast<size_t>(data.getSize()));
  if (!parseJson(text, document, fileName)) return nullptr;
  const char* version = DictionaryHelper::getInstance()->getStringValue_json(document, "version");
  std::unique_ptr<WidgetPropertiesReader> reader;
  if (version && getVersionInteger(version) >= kFirst0300Version)
    reader = std::make_unique<WidgetPropertiesReader0300>();
  else
    reader = std::make_unique<WidgetPropertiesReader0250>();
  kite::ui::Widget* widget = reader->createWidget(document, _filePath, fileName);
  if (!widget) kite::log("UI file %s: no root widget", fileName.c_str());
  return widget;
}

kite::ui::Widget* GUIReader::widgetFromBinaryFile(const std::string& fileName) {
  _filePath = directoryOf(fileName);
  kite::Data data = readLayoutFile(fileName, "binary UI file");
  // Empty data is rejected here, before the loader sees it.
  if (data.isNull() || data.getSize() == 0) return nullptr;
  KiteLoader loader;
  if (!loader.ReadKiteBinBuff(reinterpret_cast<char*>(data.getBytes()), static_cast<size_t>(data.getSize())))
    return nullptr;
  stExpKiteNode* root = loader.GetRootNode();
  const int type = root ? root->GetType(&loader) : 0;
  // Only root types 3 and 4 pass; any other type, or a missing root, is logged.
  if (type != 3 && type != 4) {
    kite::log("binary UI file %s: the root is no object", fileName.c_str());
    return nullptr;
  }
  // A root without a "version" member keeps this text. It is shorter than seven characters, so it
  // reads as 0 and is rejected below.
  const char* version = "";
  const int count = binaryChildCount(&loader, root);
  for (int i = 0; i < count; ++i) {
    stExpKiteNode* child = binaryChild(&loader, root, i);
    // The first child named "version" wins, and later ones are not looked at.
    if (std::string(binaryName(&loader, child)) != "version") continue;
    version = binaryValue(&loader, child);
    break;
  }
  if (getVersionInteger(version) < kFirst0300Version) {
    kite::log("binary UI file %s: version \"%s\" has no binary form", fileName.c_str(), version);
    return nullptr;
  }
  WidgetPropertiesReader0300 reader;
  kite::ui::Widget* widget = reader.createWidgetFromBinary(&loader, root, fileName);
  if (!widget) kite::log("binary UI file %s: no root widget", fileName.c_str());
  return widget;
}

void GUIReader::storeFileDesignSize(const std::string& fileName, const kite::Size& size) {
  // The key is the file name with "width" appended, so "a.json" stores "a.jsonwidth".
  _designSizes[fileName + "width"] = kite::Value(size.width);
  _designSizes[fileName + "height"] = kite::Value(size.height);
}

kite::Size GUIReader::getFileDesignSize(const std::string& fileName) const {
  auto width = _designSizes.find(fileName + "width");
  auto height = _designSizes.find(fileName + "height");
  // Both keys must be present; a file with only one of them reads as (0, 0).
  if (width == _designSizes.end() || height == _designSizes.end()) return kite::Size(0, 0);
  return kite::Size(width->second.asFloat(), height->second.asFloat());
}

void GUIReader::registerCustomWidget(const std::string& classType, const kite::ObjectFactory::InstanceFunc& ins,
                                     kite::Ref* object, SEL_ParseEvent callback) {
  kite::ObjectFactory::getInstance()->registerType(kite::ObjectFactory::TInfo(classType, ins));
  _customWidgetTargets[classType] = object;
  _customWidgetParsers[classType] = callback;
}

void GUIReader::removeCustomWidget(const std::string& classType, const kite::Ref* object) {
  auto target = _customWidgetTargets.find(classType);
  // Nothing is removed unless the class is registered to this very object. The object factory
  // registration made by `registerCustomWidget` is never undone here.
  if (target == _customWidgetTargets.end() || target->second != object) return;
  _customWidgetTargets.erase(target);
  _customWidgetParsers.erase(classType);
}

}  // namespace kitestudio
