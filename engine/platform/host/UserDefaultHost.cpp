// The host's user defaults: the store is the host's property-list stand-in;
// the legacy "UserDefault.xml" lives in the caches folder, which here is the
// "Caches" folder inside the writable folder.
#include <tinyxml2.h>

#include <cstdlib>
#include <cstring>
#include <new>

#include "foundation/Base64.h"
#include "foundation/FileUtils.h"
#include "foundation/Log.h"
#include "foundation/ScriptSupport.h"
#include "foundation/UserDefault.h"
#include "foundation/Utils.h"
#include "platform/host/PropertyList.h"
#include "platform/host/UserDefaultsStore.h"

namespace kite {

// The single shared instance, created by getInstance.
UserDefault* UserDefault::_userDefault = nullptr;
std::string UserDefault::_filePath;
// Cleared by destroyInstance so the next instance builds the legacy path again.
bool UserDefault::_isFilePathInitialized = false;

namespace {

constexpr const char* kXmlFileName = "UserDefault.xml";

using host::PlistObject;
using host::UserDefaultsStore;

// The legacy element for the key, with the document that holds it; null when
// the key is not in the legacy file. The caller deletes *doc.
tinyxml2::XMLElement* getXMLNodeForKey(const char* key, tinyxml2::XMLDocument** doc) {
  *doc = nullptr;
  // Reads nothing when there is no key or no legacy file.
  if (!key || !UserDefault::isXMLFileExist()) return nullptr;
  FileUtils* fu = FileUtils::getInstance();
  if (!fu) return nullptr;
  const std::string& path = UserDefault::getXMLFilePath();
  // Allocated before the file is read and handed back through *doc, so the caller deletes it on
  // every return, including the failing ones.
  auto* xmlDoc = new (std::nothrow) tinyxml2::XMLDocument(true, tinyxml2::PRESERVE_WHITESPACE);
  if (!xmlDoc) return nullptr;
  *doc = xmlDoc;
  std::string xmlBuffer = fu->getStringFromFile(path);
  if (xmlBuffer.empty()) {
    log("can not read xml file");
    return nullptr;
  }
  xmlDoc->Parse(xmlBuffer.c_str(), xmlBuffer.size());
  tinyxml2::XMLElement* root = xmlDoc->RootElement();
  if (!root) {
    log("read root node error");
    return nullptr;
  }
  tinyxml2::XMLElement* node = root->FirstChildElement();
  // A root element with no children means the legacy file holds nothing, so the file is removed.
  if (!node) {
    fu->removeFile(path);
    return nullptr;
  }
  // Elements are matched by their tag name against the key; the first match wins.
  for (; node; node = node->NextSiblingElement())
    if (strcmp(node->Value(), key) == 0) return node;
  return nullptr;
}

const char* nodeText(tinyxml2::XMLElement* node) {
  tinyxml2::XMLNode* child = node->FirstChild();
  // Null when the element is empty or its first child is not text.
  if (!child || !child->ToText()) return nullptr;
  return child->Value();
}

// The legacy file is replaced whole, like every other save.
void deleteNode(tinyxml2::XMLDocument* doc, tinyxml2::XMLElement* node) {
  if (!doc || !node) return;
  doc->DeleteNode(node);
  tinyxml2::XMLPrinter printer;
  doc->Print(&printer);
  // CStrSize counts the terminating zero, which the file must not get.
  replaceFile(UserDefault::getXMLFilePath(), printer.CStr(), static_cast<size_t>(printer.CStrSize() - 1));
}

// Removes the key's element from the legacy file, if it holds one.
void removeLegacyKey(const char* key) {
  tinyxml2::XMLDocument* doc = nullptr;
  tinyxml2::XMLElement* node = getXMLNodeForKey(key, &doc);
  // deleteNode does nothing when the key has no element.
  deleteNode(doc, node);
  delete doc;
}

// A platform key must be valid UTF-8; other keys are refused.
bool validKey(const char* key) {
  if (!key) return false;
  if (!host::isValidUtf8(key)) {
    log("UserDefault: key is not valid UTF-8, ignored");
    return false;
  }
  return true;
}

// Every call fetches the shared store, so it works after resetStandard has created a new one.
UserDefaultsStore* store() { return UserDefaultsStore::standard(); }

// Runs the legacy lookup: a found value is converted with `read`, stored with
// `set`, removed from the file and returned through `out`.
template <typename T, typename Read, typename Set>
bool migrate(const char* key, T& out, Read read, Set set) {
  tinyxml2::XMLDocument* doc = nullptr;
  tinyxml2::XMLElement* node = getXMLNodeForKey(key, &doc);
  bool found = false;
  if (node) {
    if (const char* text = nodeText(node)) {
      // Only the data reader can refuse; a refused value leaves the element in the file, and the
      // getter falls through to the store.
      if (read(text, out)) {
        set(out);
        store()->synchronize();
        deleteNode(doc, node);
        found = true;
      }
    } else {
      // An element without text is dropped; the getter then answers from the store or the default.
      deleteNode(doc, node);
    }
  }
  delete doc;
  return found;
}

}  // namespace

UserDefault::UserDefault() = default;
UserDefault::~UserDefault() = default;

UserDefault* UserDefault::getInstance() {
  if (!_userDefault) {
    initXMLFilePath();
    // Can leave the instance null when allocation fails.
    _userDefault = new (std::nothrow) UserDefault();
  }
  return _userDefault;
}

void UserDefault::destroyInstance() {
  // Must run before the delete so that scripts no longer reach the freed object.
  ScriptEngineManager::sendObjectGone(_userDefault);  // script values of it read as no object
  delete _userDefault;
  _userDefault = nullptr;
  // The store is rebuilt on next use, so its path is taken afresh as well.
  UserDefaultsStore::resetStandard();
  // The next instance takes the paths afresh (the writable folder may have changed).
  _isFilePathInitialized = false;
}

void UserDefault::initXMLFilePath() {
  if (_isFilePathInitialized) return;
  std::string dir;
  if (FileUtils* fu = FileUtils::getInstance()) dir = fu->getWritablePath();
  // An empty writable path yields the relative path "Caches/UserDefault.xml".
  if (!dir.empty() && dir.back() != '/') dir += '/';
  _filePath = dir + "Caches" + "/" + kXmlFileName;
  _isFilePathInitialized = true;
}

const std::string& UserDefault::getXMLFilePath() { return _filePath; }

bool UserDefault::isXMLFileExist() {
  FileUtils* fu = FileUtils::getInstance();
  // False until initXMLFilePath has set the path.
  return fu && !_filePath.empty() && fu->isFileExist(_filePath);
}

bool UserDefault::getBoolForKey(const char* key, bool defaultValue) {
  bool value = false;
  // Only the exact text "true" migrates as true; anything else migrates as false.
  if (migrate(key, value, [](const char* t, bool& v) { v = strcmp(t, "true") == 0; return true; },
              [&](bool v) { setBoolForKey(key, v); }))
    return value;
  // Keys that are not valid UTF-8 are never looked up and give the default.
  if (!validKey(key) || !store()->boolForKey(key, value)) return defaultValue;
  return value;
}

int UserDefault::getIntegerForKey(const char* key, int defaultValue) {
  int value = 0;
  if (migrate(key, value, [](const char* t, int& v) { v = utils::textToInt32(t); return true; },
              [&](int v) { setIntegerForKey(key, v); }))
    return value;
  if (!validKey(key) || !store()->intForKey(key, value)) return defaultValue;
  return value;
}

float UserDefault::getFloatForKey(const char* key, float defaultValue) {
  float value = 0;
  // atof gives 0 for text that does not start with a number.
  if (migrate(key, value, [](const char* t, float& v) { v = static_cast<float>(atof(t)); return true; },
              [&](float v) { setFloatForKey(key, v); }))
    return value;
  double d = 0;
  if (!validKey(key) || !store()->doubleForKey(key, d)) return defaultValue;
  // Stored as a double and narrowed to float here.
  return static_cast<float>(d);
}

double UserDefault::getDoubleForKey(const char* key, double defaultValue) {
  double value = 0;
  if (migrate(key, value, [](const char* t, double& v) { v = atof(t); return true; },
              [&](double v) { setDoubleForKey(key, v); }))
    return value;
  if (!validKey(key) || !store()->doubleForKey(key, value)) return defaultValue;
  return value;
}

std::string UserDefault::getStringForKey(const char* key, const std::string& defaultValue) {
  std::string value;
  if (migrate(key, value, [](const char* t, std::string& v) { v = t; return true; },
              [&](const std::string& v) { setStringForKey(key, v); }))
    return value;
  if (!validKey(key) || !store()->stringForKey(key, value)) return defaultValue;
  return value;
}

Data UserDefault::getDataForKey(const char* key, const Data& defaultValue) {
  Data value;
  auto read = [](const char* t, Data& v) {
    unsigned char* bytes = nullptr;
    int len = base64Decode(reinterpret_cast<const unsigned char*>(t),
                           static_cast<unsigned int>(strlen(t)), &bytes);
    // Text that does not decode stays in the legacy file and is not stored.
    if (!bytes) return false;
    v.fastSet(bytes, len);
    return true;
  };
  if (migrate(key, value, read, [&](const Data& v) { setDataForKey(key, v); })) return value;
  std::string bytes;
  if (!validKey(key) || !store()->dataForKey(key, bytes)) return defaultValue;
  // The store keeps data bytes in a std::string, and they are copied out here.
  value.copy(reinterpret_cast<const unsigned char*>(bytes.data()),
             static_cast<int64_t>(bytes.size()));
  return value;
}

void UserDefault::setBoolForKey(const char* key, bool value) {
  // The getters check the legacy file first, so without this removal an older legacy value would
  // win over the new one.
  removeLegacyKey(key);
  if (validKey(key)) store()->setObject(key, PlistObject::makeBool(value));
}

void UserDefault::setIntegerForKey(const char* key, int value) {
  removeLegacyKey(key);
  if (validKey(key)) store()->setObject(key, PlistObject::makeInteger(value));
}

void UserDefault::setFloatForKey(const char* key, float value) {
  removeLegacyKey(key);
  if (validKey(key)) store()->setObject(key, PlistObject::makeReal(static_cast<double>(value)));
}

void UserDefault::setDoubleForKey(const char* key, double value) {
  removeLegacyKey(key);
  if (validKey(key)) store()->setObject(key, PlistObject::makeReal(value));
}

void UserDefault::setStringForKey(const char* key, const std::string& value) {
  removeLegacyKey(key);
  if (!validKey(key)) return;
  // Values with a zero byte or invalid UTF-8 are refused here, so they cannot block the
  // serialisation of the whole store later.
  if (!host::isStorableText(value)) {
    log("UserDefault: value for %s has a zero byte or is not UTF-8, ignored", key);
    return;
  }
  store()->setObject(key, PlistObject::makeString(value));
}

void UserDefault::setDataForKey(const char* key, const Data& value) {
  removeLegacyKey(key);
  if (validKey(key))
    store()->setObject(key, PlistObject::makeData(value.getBytes(),
                                                  static_cast<size_t>(value.getSize())));
}

// The setters only change memory; the file is written here, on migration, on delete, and when a
// dirty store is destroyed.
void UserDefault::flush() { store()->synchronize(); }

void UserDefault::deleteValueForKey(const char* key) {
  // The legacy copy goes too, so a deleted key does not come back from it.
  removeLegacyKey(key);
  if (validKey(key)) store()->removeObject(key);
  // A deletion is written at once.
  flush();
}

}  // namespace kite
