/*
 * Builds node trees from studio layout files and in-memory buffers. The binary path reads a file
 * under a size limit, enters a nesting guard, verifies the buffer and loads the sprite sheets it
 * lists. It then builds nodes depth first, each by the reader registered for its class name;
 * project nodes load their own layout and timeline copy, and audio nodes carry a component. Widget
 * callbacks bind to the nearest handler node: handlers are pushed onto _callbackHandlers as they
 * are built and popped by closeHandlerScope once their file is done, with _rootNode tracking the
 * top. A separate simulator path converts an editor file and builds it without the handler stack.
 */
#include "editor-support/studio/StudioLoader.h"

#include <new>

#include "editor-support/studio/ComAudio.h"
#include "editor-support/studio/ComAudioReader.h"
#include "editor-support/studio/FlatBuffersSerialize.h"
#include "editor-support/studio/NodeReaderProtocol.h"
#include "editor-support/studio/ProjectNodeReader.h"
#include "editor-support/studio/ReadingRules.h"
#include "editor-support/studio/StudioLayoutBuffer.h"
#include "editor-support/studio/StudioLayoutFields.h"
#include "editor-support/studio/StudioReaders.h"
#include "editor-support/studio/WidgetCallBackHandlerProtocol.h"
#include "editor-support/studio/timeline/ActionTimelineCache.h"
#include "foundation/FileNesting.h"
#include "foundation/FileUtils.h"
#include "foundation/Log.h"
#include "foundation/ScriptSupport.h"
#include "nodes/SpriteFrameCache.h"
#include "ui/Layout.h"
#include "ui/ListView.h"
#include "ui/PageView.h"
#include "ui/Widget.h"

namespace kite {

namespace {

namespace sc = kitestudio::schema;

// Created by getInstance on first use and deleted only by destroyInstance.
StudioLoader* sharedStudioLoader = nullptr;

// The text after the last "."; a name without "." is its own extension.
std::string studioLoaderExtension(const std::string& filename) {
  // The search runs over the whole path, so "ui/main.ksb" gives "ksb" and "ui.v2/main" gives
  // "v2/main".
  const size_t dot = filename.find_last_of('.');
  return dot == std::string::npos ? filename : filename.substr(dot + 1);
}

const flatbuffers::Table* studioLoaderOptions(const sc::NodeTree* tree) {
  const sc::Options* options = tree->options();
  // A tree without options gives null, and the reader is handed that null as is.
  return options ? reinterpret_cast<const flatbuffers::Table*>(options->data()) : nullptr;
}

}  // namespace

StudioLoader* StudioLoader::getInstance() {
  if (!sharedStudioLoader) {
    // Allocation uses nothrow, so a failed allocation leaves the instance null and getInstance
    // returns null.
    sharedStudioLoader = new (std::nothrow) StudioLoader();
    if (sharedStudioLoader) sharedStudioLoader->init();
  }
  return sharedStudioLoader;
}

void StudioLoader::destroyInstance() {
  if (sharedStudioLoader) ScriptEngineManager::sendObjectGone(sharedStudioLoader);  // script values read as none
  delete sharedStudioLoader;
  sharedStudioLoader = nullptr;
  // The timeline cache is torn down along with the loader.
  kitestudio::timeline::ActionTimelineCache::destroyInstance();
}

StudioLoader::StudioLoader() {
  // Readers are registered before any file is built, since readerNode looks them up by class name.
  kitestudio::registerStudioReaders();
  init();
}

StudioLoader::~StudioLoader() = default;

Node* StudioLoader::createNode(const std::string& filename) {
  const std::string extension = studioLoaderExtension(filename);
  if (extension == "ksb") return getInstance()->createNodeWithFlatBuffersFile(filename);
  // Any other extension, or a name without a dot, returns null.
  if (extension == "json" || extension == "ExportJson") return getInstance()->createNodeFromJson(filename);
  return nullptr;
}

Node* StudioLoader::createNode(const std::string& filename, const Callback& callback) {
  // Only binary layouts take a callback; any other extension returns null.
  if (studioLoaderExtension(filename) != "ksb") return nullptr;
  return getInstance()->createNodeWithFlatBuffersFile(filename, callback);
}

Node* StudioLoader::createNode(const Data& data, const Callback& callback) {
  StudioLoader* loader = getInstance();
  Node* root = loader->nodeWithFlatBuffersData(data, callback, "buffer");
  // Closes the handler scope the root opened, as the file route does.
  loader->closeHandlerScope(root);
  return root;
}

kitestudio::timeline::ActionTimeline* StudioLoader::createTimeline(const std::string& filename) {
  const std::string extension = studioLoaderExtension(filename);
  auto* cache = kitestudio::timeline::ActionTimelineCache::getInstance();
  if (extension == "ksb") return cache->createActionWithFlatBuffersFile(filename);
  if (extension == "json" || extension == "ExportJson") return cache->createActionFromJson(filename);
  return nullptr;
}

Node* StudioLoader::createNodeWithFlatBuffersFile(const std::string& filename) {
  return createNodeWithFlatBuffersFile(filename, Callback());
}

Node* StudioLoader::createNodeWithFlatBuffersFile(const std::string& filename, const Callback& callback) {
  // Closing the scope after the build pops the root if it was pushed as a handler, so the handlers
  // of one file do not serve the next.
  Node* root = nodeWithFlatBuffersFile(filename, callback);
  closeHandlerScope(root);
  return root;
}

Node* StudioLoader::nodeWithFlatBuffersFile(const std::string& filename, const Callback& callback) {
  std::string fullPath;
  Data data = kitestudio::readLayoutFile(filename, "layout", &fullPath);
  if (data.isNull()) return nullptr;
  // The guard lives until this function returns, so nested project-node loads run inside it. When
  // the guard cannot be entered, nothing is built.
  kite::FileNesting nesting(fullPath);
  if (!nesting.entered()) return nullptr;
  return nodeWithFlatBuffersData(data, callback, filename);
}

// Verified before any field or sheet is read.
Node* StudioLoader::nodeWithFlatBuffersData(const Data& data, const Callback& callback, const std::string& source) {
  if (data.isNull()) return nullptr;
  const sc::StudioParseBinary* root =
      kitestudio::verifiedLayout(data.getBytes(), static_cast<size_t>(data.getSize()), source);
  if (!root) return nullptr;
  // Sheets are loaded before any node, so sprites that name a frame find it in the frame cache.
  if (const auto* textures = root->textures()) {
    for (const flatbuffers::String* plist : *textures)
      SpriteFrameCache::getInstance()->addSpriteFramesWithFile(plist->str());
  }
  if (!root->nodeTree()) {
    log("layout %s: no node tree", source.c_str());
    return nullptr;
  }
  return nodeWithFlatBuffers(root->nodeTree(), callback);
}

Node* StudioLoader::nodeWithFlatBuffers(const sc::NodeTree* tree, const Callback& callback) {
  if (!tree) return nullptr;
  std::string className = kitestudio::field::text(tree->classname());
  Node* node = nullptr;
  if (className == "ProjectNode") {
    node = projectNode(tree, callback);
  } else if (className == "SimpleAudio") {
    node = audioNode(tree);
  } else {
    const std::string customClassName = kitestudio::field::text(tree->customClassName());
    // A custom class name replaces the class name for the reader lookup; project and audio nodes
    // ignore it.
    if (!customClassName.empty()) className = customClassName;
    node = readerNode(className, tree, "layout");
    // A handler node becomes _rootNode for the nodes built after it, its children included. Its
    // own widget callback was already bound in readerNode to the handler before it.
    if (dynamic_cast<kitestudio::WidgetCallBackHandlerProtocol*>(node)) {
      _callbackHandlers.pushBack(node);
      _rootNode = node;
    }
  }
  if (!node) return nullptr;

  if (const auto* children = tree->children()) {
    // Children are built depth first, and a child that fails is skipped. The callback sees each
    // placed child but never the root.
    for (const sc::NodeTree* childTree : *children) {
      Node* child = nodeWithFlatBuffers(childTree, callback);
      if (!child) continue;
      placeChild(node, child);
      if (callback) callback(child);
    }
  }
  return node;
}

Node* StudioLoader::readerNode(const std::string& className, const sc::NodeTree* tree, const char* route) {
  kitestudio::NodeReaderProtocol* reader = kitestudio::findLayoutReader(className);
  if (!reader) {
    // The log names the current class name with "Reader" appended; for example, class "Label" logs
    // "TextReader".
    log("%s: no reader %sReader, node left out", route, getGUIClassName(className).c_str());
    return nullptr;
  }
  Node* node = reader->createNodeWithFlatBuffers(studioLoaderOptions(tree));
  // Binding fails quietly when _rootNode is null or not a handler, or when the name is not found.
  if (auto* widget = dynamic_cast<ui::Widget*>(node))
    bindCallback(widget->getCallbackName(), widget->getCallbackType(), widget, _rootNode);
  return node;
}

void StudioLoader::placeChild(Node* parent, Node* child) {
  // A PageView only takes Layout children as pages, and a ListView only takes Widget children as
  // items. Other children of those two are not attached.
  if (auto* pageView = dynamic_cast<ui::PageView*>(parent)) {
    if (auto* page = dynamic_cast<ui::Layout*>(child)) pageView->addPage(page);
  } else if (auto* listView = dynamic_cast<ui::ListView*>(parent)) {
    if (auto* item = dynamic_cast<ui::Widget*>(child)) listView->pushBackCustomItem(item);
  } else {
    parent->addChild(child);
  }
}

// A nested layout: the file is built as its own root, takes the project
// node's settings over its own and runs its own copy of the file's action.
Node* StudioLoader::projectNode(const sc::NodeTree* tree, const Callback& callback) {
  const flatbuffers::Table* table = studioLoaderOptions(tree);
  const auto* options = reinterpret_cast<const sc::ProjectNodeOptions*>(table);
  const std::string fileName = kitestudio::field::text(options ? options->fileName() : nullptr);
  Node* node = nullptr;
  kitestudio::timeline::ActionTimeline* action = nullptr;
  auto* files = FileUtils::getInstance();
  if (!fileName.empty() && files->isFileExist(fileName)) {
    std::string fullPath;
    Data data = kitestudio::readLayoutFile(fileName, "project node", &fullPath);
    kite::FileNesting nesting(fullPath);
    if (!data.isNull() && nesting.entered()) {
      node = nodeWithFlatBuffersData(data, callback, fileName);
      // Restores the outer file's handler as _rootNode when the nested root was a handler.
      closeHandlerScope(node);
      if (node) {
        action = kitestudio::timeline::ActionTimelineCache::getInstance()->loadAnimationWithDataBuffer(data, fileName);
        // The loaded timeline is cloned, so each project node runs its own copy.
        if (action) action = action->clone();
      }
    }
  }
  return finishProjectNode(node, action, tree);
}

Node* StudioLoader::finishProjectNode(Node* node, kitestudio::timeline::ActionTimeline* action,
                                      const sc::NodeTree* tree) {
  const flatbuffers::Table* table = studioLoaderOptions(tree);
  const auto* options = reinterpret_cast<const sc::ProjectNodeOptions*>(table);
  // A missing or failed nested file still yields an empty Node, which takes the project node's
  // settings.
  if (!node) node = Node::create();
  if (!node) return nullptr;
  kitestudio::ProjectNodeReader::getInstance()->setPropsWithFlatBuffers(node, table);
  if (action) {
    // Without options the speed is 0. The action is run on the node first, then put on frame 0 and
    // paused.
    action->setTimeSpeed(options ? options->innerActionSpeed() : 0.0f);
    node->runAction(action);
    action->gotoFrameAndPause(0);
  }
  return node;
}

Node* StudioLoader::createNodeWithFlatBuffersForSimulator(const std::string& filename) {
  // The same nesting guard as the binary path, held while nested editor files are converted.
  kite::FileNesting nesting(FileUtils::getInstance()->fullPathForFilename(filename));
  if (!nesting.entered()) return nullptr;
  kitestudio::SimulatorConversion conversion(filename);
  const sc::StudioParseBinary* root = conversion.root();
  Node* node = nullptr;
  if (root) {
    if (const auto* textures = root->textures()) {
      for (const flatbuffers::String* plist : *textures)
        SpriteFrameCache::getInstance()->addSpriteFramesWithFile(plist->str());
    }
    node = nodeWithFlatBuffersForSimulator(root->nodeTree());
  }
  // _rootNode is cleared after every simulator build, nested ones included.
  _rootNode = nullptr;
  return node;
}

Node* StudioLoader::nodeWithFlatBuffersForSimulator(const sc::NodeTree* tree) {
  if (!tree) return nullptr;
  const std::string className = kitestudio::field::text(tree->classname());
  Node* node = nullptr;
  if (className == "ProjectNode") {
    node = simulatorProjectNode(tree);
  } else if (className == "SimpleAudio") {
    node = audioNode(tree);
  } else {
    node = readerNode(className, tree, "editor layout");
    // Here the first node a reader builds becomes _rootNode whether or not it is a handler, and
    // custom class names are not consulted.
    if (node && !_rootNode) _rootNode = node;
  }
  if (!node) return nullptr;
  if (const auto* children = tree->children()) {
    for (const sc::NodeTree* childTree : *children)
      if (Node* child = nodeWithFlatBuffersForSimulator(childTree)) placeChild(node, child);
  }
  return node;
}

// The nested editor file is converted and built on its own, with a new
// action of its own.
Node* StudioLoader::simulatorProjectNode(const sc::NodeTree* tree) {
  const auto* options = reinterpret_cast<const sc::ProjectNodeOptions*>(studioLoaderOptions(tree));
  const std::string fileName = kitestudio::field::text(options ? options->fileName() : nullptr);
  Node* node = nullptr;
  kitestudio::timeline::ActionTimeline* action = nullptr;
  if (!fileName.empty() && FileUtils::getInstance()->isFileExist(fileName)) {
    node = createNodeWithFlatBuffersForSimulator(fileName);
    // The action is created only when the nested node was built.
    if (node) action = kitestudio::timeline::ActionTimelineCache::getInstance()->createActionWithFlatBuffersForSimulator(fileName);
  }
  return finishProjectNode(node, action, tree);
}

Node* StudioLoader::audioNode(const sc::NodeTree* tree) {
  // The audio node is a plain Node carrying a ComAudio component. Settings are applied only when
  // the component was created; otherwise the bare node is returned.
  Node* node = Node::create();
  if (!node) return nullptr;
  const flatbuffers::Table* options = studioLoaderOptions(tree);
  auto* reader = kitestudio::ComAudioReader::getInstance();
  if (kitestudio::ComAudio* audio = reader->createComAudioWithFlatBuffers(options)) {
    node->addComponent(audio);
    reader->setPropsWithFlatBuffers(node, options);
  }
  return node;
}

void StudioLoader::closeHandlerScope(Node* root) {
  // Pops only for a root that is a handler, matching the push made when that root was built.
  if (!root || !dynamic_cast<kitestudio::WidgetCallBackHandlerProtocol*>(root)) return;
  _callbackHandlers.popBack();
  // With the stack empty, _rootNode is cleared.
  _rootNode = _callbackHandlers.empty() ? nullptr : _callbackHandlers.back();
}

bool StudioLoader::bindCallback(const std::string& callbackName, const std::string& callbackType,
                                ui::Widget* sender, Node* handler) {
  auto* callbackHandler = dynamic_cast<kitestudio::WidgetCallBackHandlerProtocol*>(handler);
  if (!sender || !callbackHandler) return false;
  // The type text picks the listener: "Click", "Touch" or "Event". Any other type, or a name the
  // handler does not resolve, returns false.
  if (callbackType == "Click") {
    ui::Widget::ClickCallback click = callbackHandler->findClickCallback(callbackName);
    if (!click) return false;
    sender->addClickEventListener(click);
    return true;
  }
  if (callbackType == "Touch") {
    ui::Widget::TouchCallback touch = callbackHandler->findTouchCallback(callbackName);
    if (!touch) return false;
    sender->addTouchEventListener(touch);
    return true;
  }
  if (callbackType == "Event") {
    ui::Widget::EventCallback event = callbackHandler->findEventCallback(callbackName);
    if (!event) return false;
    sender->addKTSEventListener(event);
    return true;
  }
  return false;
}

std::string StudioLoader::getGUIClassName(const std::string& name) { return kitestudio::currentClassName(name); }

}  // namespace kite
