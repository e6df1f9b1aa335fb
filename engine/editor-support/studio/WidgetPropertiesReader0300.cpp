/*
 * Builds widget trees from parsed UI files, either a rapidjson tree or a KiteLoader binary node
 * table. Both walks recurse entry by entry: the entry's classname creates a widget, setWidgetProps
 * applies its options through a reader chosen by class name, and each child that comes back
 * non-null is attached. Both walks share _depth, each bounded by its own TreeDepthLimit. The
 * binary walk also spends _binaryBudget, which only createWidgetFromBinary sets, so a binary tree
 * is read through that method and not by calling widgetFromBinary directly.
 */
#include "editor-support/studio/WidgetPropertiesReader0300.h"

#include <rapidjson/document.h>

#include <cstring>

#include "editor-support/studio/ActionManagerEx.h"
#include "editor-support/studio/DictionaryHelper.h"
#include "editor-support/studio/GUIReader.h"
#include "editor-support/studio/KiteLoader.h"
#include "editor-support/studio/ReadingRules.h"
#include "editor-support/studio/WidgetReader.h"
#include "foundation/Log.h"
#include "nodes/SpriteFrameCache.h"
#include "ui/Widget.h"

namespace kitestudio {

using kite::ui::Widget;

namespace {

// Returns the value of the first child whose name equals key, or an empty string when no child
// matches.
const char* binaryMemberText(KiteLoader* loader, stExpKiteNode* node, const char* key) {
  const int count = binaryChildCount(loader, node);
  for (int i = 0; i < count; ++i) {
    stExpKiteNode* child = binaryChild(loader, node, i);
    if (std::strcmp(binaryName(loader, child), key) == 0) return binaryValue(loader, child);
  }
  return "";
}

}  // namespace

WidgetPropertiesReader0300::WidgetPropertiesReader0300()
    : _jsonDepth(std::make_unique<TreeDepthLimit>("UI file widget tree")),
      _binaryDepth(std::make_unique<TreeDepthLimit>("binary UI file widget tree", KiteLoader::KT_MAX_DEPTH)) {}

WidgetPropertiesReader0300::~WidgetPropertiesReader0300() = default;

Widget* WidgetPropertiesReader0300::widgetFromJsonDictionary(const rapidjson::Value& entry) {
  // A non-object entry, or one past the depth limit, yields null, and the caller then leaves that
  // entry and its whole subtree out of the parent.
  if (!entry.IsObject() || !_jsonDepth->allows(_depth)) return nullptr;
  // The guard covers the recursion below, so each level of children is checked against the limit
  // above.
  DepthScope scope(_depth);
  DictionaryHelper& dict = *DictionaryHelper::getInstance();
  const std::string classname = dict.getStringValue_json(entry, "classname", "");
  const rapidjson::Value& options = dict.getSubDictionary_json(entry, "options");
  // An entry without a widget takes its subtree with it.
  Widget* widget = createGUI(classname);
  if (!widget) return nullptr;
  // The customProperty text is read lazily, only when the class has no reader of its own and the
  // custom-class path runs.
  setWidgetProps(
      classname, widget, [&] { return dict.getStringValue_json(options, "customProperty", ""); },
      [&](WidgetReaderProtocol* reader) { setPropsForAllWidgetFromJsonDictionary(reader, widget, options); });
  const rapidjson::Value& children = dict.getSubDictionary_json(entry, "children");
  // A missing or non-array "children" value adds nothing; null children are skipped, so their
  // siblings still attach.
  if (children.IsArray()) {
    for (const rapidjson::Value& childEntry : children.GetArray())
      if (Widget* child = widgetFromJsonDictionary(childEntry)) attachChild(widget, child);
  }
  return widget;
}

void WidgetPropertiesReader0300::setPropsForAllWidgetFromJsonDictionary(WidgetReaderProtocol* reader,
                                                                        Widget* widget,
                                                                        const rapidjson::Value& options) {
  if (reader && widget) reader->setPropsFromJsonDictionary(widget, options);
}

void WidgetPropertiesReader0300::setPropsForAllCustomWidgetFromJsonDictionary(const std::string& classType,
                                                                              Widget* widget,
                                                                              const rapidjson::Value& customOptions) {
  GUIReader* gui = GUIReader::getInstance();
  if (!gui) return;
  // Both the object map and the callback map must hold classType; if either lacks it, or either
  // entry is null, nothing is applied.
  auto target = gui->getParseObjectMap().find(classType);
  auto parser = gui->getParseCallBackMap().find(classType);
  if (target == gui->getParseObjectMap().end() || parser == gui->getParseCallBackMap().end()) return;
  if (target->second && parser->second) (target->second->*(parser->second))(classType, widget, customOptions);
}

void WidgetPropertiesReader0300::setWidgetProps(const std::string& classname, Widget* widget,
                                                const std::function<const char*()>& customProperty,
                                                const std::function<void(WidgetReaderProtocol*)>& apply) {
  // A class with its own registered reader gets only that reader, with no custom-property step.
  if (WidgetReaderProtocol* reader = createWidgetReaderProtocol(getWidgetReaderClassName(classname))) {
    apply(reader);
    return;
  }
  // Otherwise the widget's own class picks a standard reader; if there is none, no properties are
  // applied at all.
  WidgetReaderProtocol* standard = createWidgetReaderProtocol(getWidgetReaderClassName(widget));
  if (!standard) return;
  apply(standard);
  const char* text = customProperty();
  rapidjson::Document document;
  // When the text is null or empty, the class parser is still called below, with a document that
  // was never parsed.
  if (text && *text) parseJson(text, document, "custom properties of " + classname);
  setPropsForAllCustomWidgetFromJsonDictionary(classname, widget, document);
}

Widget* WidgetPropertiesReader0300::createWidgetFromBinary(KiteLoader* loader, stExpKiteNode* root,
                                                           const std::string& fileName) {
  // Every entry is a record of the node table; a walk visits each at most once.
  _binaryBudget = 0;
  _budgetLogged = false;
  // The budget becomes the count of all records in the loader. For example, a file of 40 records
  // lets at most 40 widget entries be built, so a child array that points back at its own entry
  // stops after 40 and not at the depth limit alone.
  if (loader) loader->walk([this](stExpKiteNode*, int) { ++_binaryBudget; return true; });
  float width = 0, height = 0;
  Widget* widget = nullptr;
  const int count = binaryChildCount(loader, root);
  for (int i = 0; i < count; ++i) {
    stExpKiteNode* child = binaryChild(loader, root, i);
    const std::string key = binaryName(loader, child);
    if (key == "textures") {
      const int sheets = binaryChildCount(loader, child);
      for (int j = 0; j < sheets; ++j) {
        const char* sheet = binaryValue(loader, binaryChild(loader, child, j));
        // Sheet entries with an empty name are skipped.
        if (*sheet) kite::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(sheet);
      }
    } else if (key == "designWidth") {
      width = textToFloat(binaryValue(loader, child));
    } else if (key == "designHeight") {
      height = textToFloat(binaryValue(loader, child));
    } else if (key == "widgetTree") {
      // Design sizes count only when they come before the tree.
      recordDesignSize(fileName, width, height);
      // The tree is read only when its node has the same type that widgetFromBinary accepts;
      // otherwise the result stays null.
      if (child->GetType(loader) == 3) widget = widgetFromBinary(loader, child);
      if (widget) sizeRootLayout(widget, width, height);
    }
  }
  // This is a second pass, so an "animation" member placed before the tree still receives the
  // finished widget. Only the first such member is used, and it is used even when the tree
  // produced no widget.
  for (int i = 0; i < count; ++i) {
    stExpKiteNode* child = binaryChild(loader, root, i);
    if (std::strcmp(binaryName(loader, child), "animation") != 0) continue;
    ActionManagerEx::getInstance()->initWithBinary(fileName.c_str(), widget, loader, child);
    break;
  }
  return widget;
}

Widget* WidgetPropertiesReader0300::widgetFromBinary(KiteLoader* loader, stExpKiteNode* entry) {
  if (!loader || !entry || entry->GetType(loader) != 3 || !_binaryDepth->allows(_depth)) return nullptr;
  // The message is logged once per file; every later entry returns null without logging.
  if (_binaryBudget == 0) {
    if (!_budgetLogged) kite::log("binary UI file: widget entries repeat, the rest left out");
    _budgetLogged = true;
    return nullptr;
  }
  --_binaryBudget;
  DepthScope scope(_depth);
  std::string classname;
  Widget* widget = nullptr;
  stExpKiteNode* children = nullptr;
  stExpKiteNode* options = nullptr;
  const int count = binaryChildCount(loader, entry);
  // Members may come in any order: children and options are only recorded here and used after the
  // loop.
  for (int i = 0; i < count; ++i) {
    stExpKiteNode* child = binaryChild(loader, entry, i);
    const std::string key = binaryName(loader, child);
    if (key == "classname") {
      const char* value = binaryValue(loader, child);
      // An empty classname creates no widget, so the entry is dropped.
      if (*value) {
        classname = value;
        widget = createGUI(classname);
      }
    } else if (key == "children") {
      children = child;
    } else if (key == "options") {
      options = child;
    }
  }
  if (!widget) return nullptr;
  setWidgetProps(
      classname, widget, [&] { return binaryMemberText(loader, options, "customProperty"); },
      [&](WidgetReaderProtocol* reader) { setPropsForAllWidgetFromBinary(reader, widget, loader, options); });
  // Children are followed only when the member has the array type checked here, and each child
  // entry only when it has the entry type that widgetFromBinary also requires.
  if (children && children->GetType(loader) == 4) {
    const int entries = binaryChildCount(loader, children);
    for (int i = 0; i < entries; ++i) {
      stExpKiteNode* childEntry = binaryChild(loader, children, i);
      if (childEntry->GetType(loader) != 3) continue;
      if (Widget* child = widgetFromBinary(loader, childEntry)) attachChild(widget, child);
    }
  }
  return widget;
}

void WidgetPropertiesReader0300::setPropsForAllWidgetFromBinary(WidgetReaderProtocol* reader, Widget* widget,
                                                                KiteLoader* loader, stExpKiteNode* options) {
  if (reader && widget) reader->setPropsFromBinary(widget, loader, options);
}

void WidgetPropertiesReader0300::setPropsForAllCustomWidgetFromBinary(const std::string&, Widget*, KiteLoader*,
                                                                      stExpKiteNode*) {}

}  // namespace kitestudio
