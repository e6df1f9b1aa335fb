// The studio loader's JSON route: node trees of "json" and "ExportJson"
// layouts, with widgets read through the older UI file's properties reader.
#include <rapidjson/document.h>

#include "editor-support/studio/ComAudio.h"
#include "editor-support/studio/DictionaryHelper.h"
#include "editor-support/studio/GUIReader.h"
#include "editor-support/studio/ReadingRules.h"
#include "editor-support/studio/StudioLayoutBuffer.h"
#include "editor-support/studio/StudioLoader.h"
#include "editor-support/studio/WidgetPropertiesReader0300.h"
#include "editor-support/studio/WidgetReader.h"
#include "editor-support/studio/timeline/ActionTimeline.h"
#include "editor-support/studio/timeline/ActionTimelineCache.h"
#include "foundation/FileNesting.h"
#include "foundation/Log.h"
#include "nodes/Sprite.h"
#include "nodes/SpriteFrameCache.h"
#include "particles-tilemaps/ParticleSystemQuad.h"
#include "particles-tilemaps/TMXTiledMap.h"
#include "ui/Layout.h"
#include "ui/ListView.h"
#include "ui/PageView.h"

namespace kite {

namespace {

using kitestudio::WidgetPropertiesReader;

// Every JSON read in this file goes through the one shared helper instance, which is taken by
// reference with no check for null.
kitestudio::DictionaryHelper& jsonDict() { return *kitestudio::DictionaryHelper::getInstance(); }

// The default is "", so callers test for an empty string rather than for null, and an absent key
// and an empty value look the same.
std::string jsonText(const rapidjson::Value& json, const char* key) {
  return jsonDict().getStringValue_json(json, key, "");
}

// Counts the depth of the JSON walk on entry and takes it back on every exit, early returns
// included. Trace: the root is checked at depth 0 and its children run at depth 1, and _jsonDepth
// is back at 0 once the walk ends.
struct JsonDepthScope {
  explicit JsonDepthScope(int& depth) : _depth(depth) { ++_depth; }
  ~JsonDepthScope() { --_depth; }
  int& _depth;
};

}  // namespace

// Fills the tables that loadNode and loadComponent dispatch through. Until it runs both maps are
// empty, so loadNode gives null for every class and loadComponent for every component.
void StudioLoader::init() {
  _nodeLoaders = {{"Node", &StudioLoader::loadSimpleNode},
                  {"SubGraph", &StudioLoader::loadSubGraph},
                  {"Sprite", &StudioLoader::loadSprite},
                  {"Particle", &StudioLoader::loadParticle},
                  {"TMXTiledMap", &StudioLoader::loadTMXTiledMap}};
  // These are the same eighteen names that isWidget accepts. Each one routes to loadWidget, which
  // then picks the widget class by the "classname" inside the node's options, not by this outer
  // one.
  for (const char* name : {"LabelAtlas", "LabelBMFont", "Panel", "Button", "CheckBox", "ImageView", "TextAtlas",
                           "TextBMFont", "Text", "LoadingBar", "TextField", "Slider", "Layout", "ScrollView",
                           "ListView", "PageView", "Widget", "Label"})
    _nodeLoaders[name] = &StudioLoader::loadWidget;
  // "ComAudio" is the only component type read on this route; any other componentType makes
  // loadComponent give null.
  _componentLoaders = {{"ComAudio", &StudioLoader::loadComAudio}};
}

// Sets both paths before the load, because loadNodeWithContent prefixes sprite sheets with
// _jsonPath, loadSprite prefixes image files with it, and the text atlas JSON pass prefixes its
// character map with the GUI reader's path.
Node* StudioLoader::createNodeFromJson(const std::string& filename) {
  _jsonPath = _recordJsonPath ? kitestudio::GUIReader::directoryOf(filename) : std::string();
  if (kitestudio::GUIReader* gui = kitestudio::GUIReader::getInstance()) gui->setFilePath(_jsonPath);
  return loadNodeWithFile(filename);
}

// The steps run in this order: read the file, enter the nesting guard, build the nodes, then read
// the timeline. The guard lives until the return, so a SubGraph that names this same file fails
// entered() and gives null.
Node* StudioLoader::loadNodeWithFile(const std::string& fileName) {
  std::string fullPath;
  const Data data = kitestudio::readLayoutFile(fileName, "JSON layout", &fullPath);
  if (data.isNull()) return nullptr;
  FileNesting nesting(fullPath);
  if (!nesting.entered()) return nullptr;
  // The string is built with the explicit byte count, so the data needs no terminator.
  const std::string content(reinterpret_cast<const char*>(data.getBytes()), static_cast<size_t>(data.getSize()));
  Node* node = loadNodeWithContent(content);
  if (!node) log("JSON layout %s: no root node", fileName.c_str());
  // Runs whether or not a root was built. The timeline is keyed by the name as passed, not by the
  // resolved full path.
  kitestudio::timeline::ActionTimelineCache::getInstance()->loadAnimationActionWithContent(fileName, content);
  return node;
}

// The version is recorded before any node is built, so placeJsonChild sees this file's version.
// Sprite sheets are registered first so that loadSprite finds frames by name.
Node* StudioLoader::loadNodeWithContent(const std::string& content) {
  rapidjson::Document document;
  if (!kitestudio::parseJson(content, document, "JSON layout")) return nullptr;
  kitestudio::DictionaryHelper& dict = jsonDict();
  _jsonLayoutVersion = jsonText(document, "kiteVersion");
  const int sheets = dict.getArrayCount_json(document, "textures");
  for (int i = 0; i < sheets; ++i) {
    const char* plist = dict.getStringValueFromArray_json(document, "textures", i, "");
    const char* png = dict.getStringValueFromArray_json(document, "texturesPng", i, "");
    // "textures" and "texturesPng" are paired by index under the same directory. With _jsonPath
    // "ui/" and entry 0 "a.plist", the sheet read is "ui/a.plist".
    SpriteFrameCache::getInstance()->addSpriteFramesWithFile(_jsonPath + plist, _jsonPath + png);
  }
  // One depth limit over the whole walk, nested layouts included.
  const bool outermost = _jsonDepth == 0;
  // Only the call at depth 0 creates the limit. A layout nested by loadSubGraph arrives with the
  // depth already raised and reuses the same limit. Trace: a SubGraph node checked at depth 3 runs
  // its nested root at depth 4.
  if (outermost) _jsonDepthLimit = std::make_unique<kitestudio::TreeDepthLimit>("JSON layout node tree");
  Node* root = loadNode(dict.getSubDictionary_json(document, "nodeTree"));
  // Dropped after the outermost walk, so the next top-level load makes a fresh limit. Any loadNode
  // call made outside this path finds no limit and gives null.
  if (outermost) _jsonDepthLimit.reset();
  return root;
}

// Gives null for a value that is not an object, for a refused depth, for an unknown class or when
// the loader fails. A child or component that gives null is skipped, and its siblings still load.
Node* StudioLoader::loadNode(const rapidjson::Value& json) {
  // The check comes before the increment, so each node is judged by the count of its ancestors.
  if (!json.IsObject() || !_jsonDepthLimit || !_jsonDepthLimit->allows(_jsonDepth)) return nullptr;
  JsonDepthScope scope(_jsonDepth);
  kitestudio::DictionaryHelper& dict = jsonDict();
  // Looked up, never inserted: names come from the file.
  auto loader = _nodeLoaders.find(jsonText(json, "classname"));
  if (loader == _nodeLoaders.end()) return nullptr;
  const rapidjson::Value& options = dict.getSubDictionary_json(json, "options");
  // The loader gets the "options" object, not the whole node entry. "children" is read from the
  // node entry itself, while "components" is read from inside the options.
  Node* node = (this->*loader->second)(options);
  if (!node) return nullptr;
  const rapidjson::Value& components = dict.getSubDictionary_json(options, "components");
  if (components.IsArray()) {
    for (const rapidjson::Value& entry : components.GetArray())
      if (Component* component = loadComponent(entry)) node->addComponent(component);
  }
  const rapidjson::Value& children = dict.getSubDictionary_json(json, "children");
  if (children.IsArray()) {
    for (const rapidjson::Value& entry : children.GetArray())
      if (Node* child = loadNode(entry)) placeJsonChild(node, child);
  }
  return node;
}

// A page view takes only Layout children and a list view only widgets. Any other child of those
// two is returned from without being added anywhere.
void StudioLoader::placeJsonChild(Node* parent, Node* child) {
  auto* childWidget = dynamic_cast<ui::Widget*>(child);
  if (auto* pageView = dynamic_cast<ui::PageView*>(parent)) {
    if (auto* page = dynamic_cast<ui::Layout*>(child)) pageView->addPage(page);
    return;
  }
  if (auto* listView = dynamic_cast<ui::ListView*>(parent)) {
    if (childWidget) listView->pushBackCustomItem(childWidget);
    return;
  }
  auto* parentWidget = dynamic_cast<ui::Widget*>(parent);
  // The test is exact. Versions such as "3.10" or an absent "kiteVersion" ("") still shift. The
  // shift happens only for a widget child under a widget parent that is not a Layout.
  if (_jsonLayoutVersion != "3.x" && childWidget && parentWidget && !dynamic_cast<ui::Layout*>(parentWidget))
    WidgetPropertiesReader::shiftByParentAnchor(parentWidget, childWidget);
  parent->addChild(child);
}

// Each key has a default, and its setter runs only when the value read differs from it, so an
// absent key leaves that property as the node was created. The exceptions are visibility, the tag
// and the user object.
void StudioLoader::initNode(Node* node, const rapidjson::Value& json) {
  if (!node) return;
  kitestudio::DictionaryHelper& dict = jsonDict();
  auto number = [&](const char* key, float def) { return dict.getFloatValue_json(json, key, def); };
  // The int is cast to uint8_t, which keeps its value modulo 256. So 300 becomes 44 and -1 becomes
  // 255, and 255 counts as "unchanged".
  auto lowByte = [&](const char* key) { return static_cast<uint8_t>(dict.getIntValue_json(json, key, 255)); };
  const float x = number("x", 0), y = number("y", 0);
  if (x != 0 || y != 0) node->setPosition(Vec2(x, y));
  const float scaleX = number("scaleX", 1), scaleY = number("scaleY", 1);
  if (scaleX != 1) node->setScaleX(scaleX);
  if (scaleY != 1) node->setScaleY(scaleY);
  const float rotation = number("rotation", 0);
  if (rotation != 0) node->setRotation(rotation);
  const float rotationSkewX = number("rotationSkewX", 0), rotationSkewY = number("rotationSkewY", 0);
  if (rotationSkewX != 0) node->setRotationSkewX(rotationSkewX);
  if (rotationSkewY != 0) node->setRotationSkewY(rotationSkewY);
  const float skewX = number("skewX", 0), skewY = number("skewY", 0);
  if (skewX != 0) node->setSkewX(skewX);
  if (skewY != 0) node->setSkewY(skewY);
  const float anchorX = number("anchorPointX", 0.5f), anchorY = number("anchorPointY", 0.5f);
  // Exact float comparison: a file anchor of 0.5 on both axes leaves the anchor untouched.
  if (anchorX != 0.5f || anchorY != 0.5f) node->setAnchorPoint(Vec2(anchorX, anchorY));
  const float width = number("width", 0), height = number("height", 0);
  if (width != 0 || height != 0) node->setContentSize(Size(width, height));
  const int zOrder = dict.getIntValue_json(json, "ZOrder", 0);
  if (zOrder != 0) node->setLocalZOrder(zOrder);
  // The default is false, so a node whose options lack "visible" is hidden. Only an explicit true
  // keeps it shown.
  if (!dict.getBooleanValue_json(json, "visible", false)) node->setVisible(false);
  const uint8_t opacity = lowByte("opacity");
  if (opacity != 255) node->setOpacity(opacity);
  const Color3B color(lowByte("colorR"), lowByte("colorG"), lowByte("colorB"));
  if (color.r != 255 || color.g != 255 || color.b != 255) node->setColor(color);
  // The tag and the user object are always set, to 0 when the key is absent, replacing any tag or
  // user object the node had.
  node->setTag(dict.getIntValue_json(json, "tag", 0));
  node->setUserObject(kitestudio::timeline::ActionTimelineData::create(dict.getIntValue_json(json, "actionTag", 0)));
}

// Dispatches on the entry's "componentType" and passes the whole entry, not an options sub-object.
Component* StudioLoader::loadComponent(const rapidjson::Value& json) {
  auto loader = _componentLoaders.find(jsonText(json, "componentType"));
  if (loader == _componentLoaders.end()) return nullptr;
  return (this->*loader->second)(json);
}

Node* StudioLoader::loadSimpleNode(const rapidjson::Value& json) {
  Node* node = Node::create();
  initNode(node, json);
  return node;
}

// An empty "fileName" gives a plain node. Otherwise createNode picks the route by extension, so a
// nested ".ksb" layout works as well. The name is used as given, not prefixed with _jsonPath.
Node* StudioLoader::loadSubGraph(const rapidjson::Value& json) {
  const std::string fileName = jsonText(json, "fileName");
  Node* node = nullptr;
  if (fileName.empty()) {
    node = Node::create();
  } else {
    // The nested file's directory and version apply to it alone.
    const std::string jsonPath = _jsonPath, version = _jsonLayoutVersion;
    kitestudio::GUIReader* gui = kitestudio::GUIReader::getInstance();
    const std::string filePath = gui ? gui->getFilePath() : std::string();
    node = createNode(fileName);
    _jsonPath = jsonPath;
    _jsonLayoutVersion = version;
    if (gui) gui->setFilePath(filePath);
  }
  // A nested file that fails makes the whole SubGraph node, with its children, give null in
  // loadNode.
  if (!node) return nullptr;
  // The SubGraph's own common keys are applied over the nested root.
  initNode(node, json);
  return node;
}

// A frame of that name, from the sheets loaded in loadNodeWithContent, is tried first. Next comes
// a file under _jsonPath, then an empty sprite. Flips are set only when true.
Node* StudioLoader::loadSprite(const rapidjson::Value& json) {
  Sprite* sprite = nullptr;
  if (jsonDict().checkObjectExist_json(json, "fileName")) {
    const std::string fileName = jsonText(json, "fileName");
    if (SpriteFrame* frame = SpriteFrameCache::getInstance()->getSpriteFrameByName(fileName))
      sprite = Sprite::createWithSpriteFrame(frame);
    else
      sprite = Sprite::create(_jsonPath + fileName);
  }
  if (!sprite) sprite = Sprite::create();
  if (!sprite) return nullptr;
  initNode(sprite, json);
  if (jsonDict().getBooleanValue_json(json, "flipX", false)) sprite->setFlippedX(true);
  if (jsonDict().getBooleanValue_json(json, "flipY", false)) sprite->setFlippedY(true);
  return sprite;
}

// The plist is used as given, without _jsonPath. setTotalParticles always runs, with 0 when
// "particleNum" is absent.
Node* StudioLoader::loadParticle(const rapidjson::Value& json) {
  const std::string plist = jsonText(json, "plistFile");
  ParticleSystemQuad* particle = ParticleSystemQuad::create(plist);
  if (!particle) {
    log("JSON layout: particle %s could not be made", plist.c_str());
    return nullptr;
  }
  particle->setTotalParticles(jsonDict().getIntValue_json(json, "particleNum", 0));
  initNode(particle, json);
  return particle;
}

// A "tmxFile" wins over inline XML, which needs both "tmxString" and "resourcePath". The log names
// tmxFile even when only the XML form failed.
Node* StudioLoader::loadTMXTiledMap(const rapidjson::Value& json) {
  const std::string tmxFile = jsonText(json, "tmxFile");
  const std::string tmxString = jsonText(json, "tmxString");
  const std::string resourcePath = jsonText(json, "resourcePath");
  Node* map = nullptr;
  if (!tmxFile.empty())
    map = TMXTiledMap::create(tmxFile);
  else if (!tmxString.empty() && !resourcePath.empty())
    map = TMXTiledMap::createWithXML(tmxString, resourcePath);
  if (!map) log("JSON layout: tile map %s could not be made", tmxFile.c_str());
  return map;
}

// Built-in names go through the GUI class name and its "<name>Reader". Any other name goes to the
// factory, which finds the reader from the widget made. Properties are applied only when both the
// reader and the widget exist. A widget without a reader is still returned, with only the skews
// and the action tag.
Node* StudioLoader::loadWidget(const rapidjson::Value& json) {
  const std::string classname = jsonText(json, "classname");
  if (classname.empty()) return nullptr;
  kitestudio::WidgetPropertiesReader0300 reader;
  ui::Widget* widget = nullptr;
  if (isWidget(classname)) {
    const std::string guiName = WidgetPropertiesReader::getGUIClassName(classname);
    kitestudio::WidgetReaderProtocol* widgetReader = WidgetPropertiesReader::createWidgetReaderProtocol(guiName + "Reader");
    widget = WidgetPropertiesReader::createGUI(guiName);
    if (widgetReader && widget) reader.setPropsForAllWidgetFromJsonDictionary(widgetReader, widget, json);
  } else if (isCustomWidget(classname)) {
    // A second object is made here; the probe made by isCustomWidget is not reused.
    widget = dynamic_cast<ui::Widget*>(ObjectFactory::getInstance()->createObject(classname));
    kitestudio::WidgetReaderProtocol* widgetReader =
        WidgetPropertiesReader::createWidgetReaderProtocol(getWidgetReaderClassName(widget));
    if (widgetReader && widget) {
      reader.setPropsForAllWidgetFromJsonDictionary(widgetReader, widget, json);
      rapidjson::Document custom;
      const std::string text = jsonText(json, "customProperty");
      // The custom properties come as JSON text inside the JSON. When that text is empty, the
      // document stays default-constructed and is still passed on.
      if (!text.empty()) kitestudio::parseJson(text, custom, "custom properties of " + classname);
      reader.setPropsForAllCustomWidgetFromJsonDictionary(classname, widget, custom);
    }
  }
  if (!widget) {
    log("JSON layout: no widget %s", classname.c_str());
    return nullptr;
  }
  kitestudio::DictionaryHelper& dict = jsonDict();
  // Read after the reader pass and applied only when nonzero.
  const float rotationSkewX = dict.getFloatValue_json(json, "rotationSkewX");
  const float rotationSkewY = dict.getFloatValue_json(json, "rotationSkewY");
  const float skewX = dict.getFloatValue_json(json, "skewX"), skewY = dict.getFloatValue_json(json, "skewY");
  if (rotationSkewX != 0) widget->setRotationSkewX(rotationSkewX);
  if (rotationSkewY != 0) widget->setRotationSkewY(rotationSkewY);
  if (skewX != 0) widget->setSkewX(skewX);
  if (skewY != 0) widget->setSkewY(skewY);
  // Always set: the action tag read here replaces any user object the reader set.
  widget->setUserObject(kitestudio::timeline::ActionTimelineData::create(dict.getIntValue_json(json, "actionTag")));
  return widget;
}

// Absent flags give false, so an audio component whose entry lacks "componentEnabled" is disabled.
Component* StudioLoader::loadComAudio(const rapidjson::Value& json) {
  kitestudio::ComAudio* audio = kitestudio::ComAudio::create();
  if (!audio) return nullptr;
  kitestudio::DictionaryHelper& dict = jsonDict();
  audio->setName(jsonText(json, "componentName"));
  audio->setEnabled(dict.getBooleanValue_json(json, "componentEnabled", false));
  audio->setFile(jsonText(json, "comAudioFilePath").c_str());
  audio->setLoop(dict.getBooleanValue_json(json, "comAudioloop", false));
  return audio;
}

// A linear scan of exact, case-sensitive names.
bool StudioLoader::isWidget(const std::string& type) {
  static const char* const kWidgets[] = {"Panel",      "Button",     "CheckBox",  "ImageView", "TextAtlas", "LabelAtlas",
                                         "LabelBMFont", "TextBMFont", "Text",      "LoadingBar", "TextField", "Slider",
                                         "Layout",     "ScrollView", "ListView",  "PageView",  "Widget",    "Label"};
  for (const char* name : kWidgets)
    if (type == name) return true;
  return false;
}

// Any factory class that makes a Widget counts, including the widget classes that
// registerGUIReaderClasses adds. loadWidget tries isWidget first, so the built-in names never
// reach this check.
bool StudioLoader::isCustomWidget(const std::string& type) {
  // The probe goes with the autorelease pool (or is a shared object): never released here.
  return dynamic_cast<ui::Widget*>(ObjectFactory::getInstance()->createObject(type)) != nullptr;
}

// Delegates to the older reader's own mapping from widget to reader name.
std::string StudioLoader::getWidgetReaderClassName(ui::Widget* widget) {
  return WidgetPropertiesReader::getWidgetReaderClassName(widget);
}

}  // namespace kite
