/*
 * Keeps user defaults in one property-list dictionary read from "UserDefaults.plist" in the
 * writable folder when the shared store is first made. A damaged file is moved aside under a free
 * name and the store starts empty; when that move fails, the store stops writing so the file is
 * never overwritten. Setters only change memory and mark the store dirty. synchronize serialises
 * the whole dictionary and replaces the file, and the destructor does so too when unsaved changes
 * remain. The typed getters convert between value kinds.
 */
#include "platform/host/UserDefaultsStore.h"

#include <sys/stat.h>

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "foundation/FileUtils.h"
#include "foundation/Log.h"
#include "foundation/Utils.h"

namespace kite::host {

namespace {

UserDefaultsStore* s_standard = nullptr;

// Leading white space, then the longest decimal number, as the platform's
// string-to-number readings do.
double stringToDouble(const std::string& s) { return strtod(s.c_str(), nullptr); }

// True on "Y", "y", "T", "t" or a digit 1-9 after white space, a sign and zeros.
bool stringToBool(const std::string& s) {
  // " -007" skips the space, the sign and the zeros, reaches '7' and gives true; "0" and "no" give
  // false.
  size_t i = 0;
  while (i < s.size() && isspace(static_cast<unsigned char>(s[i]))) ++i;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
  while (i < s.size() && s[i] == '0') ++i;
  if (i >= s.size()) return false;
  char c = s[i];
  return c == 'Y' || c == 'y' || c == 'T' || c == 't' || (c >= '1' && c <= '9');
}

}  // namespace

UserDefaultsStore* UserDefaultsStore::standard() {
  if (!s_standard) {
    std::string dir;
    if (FileUtils* fu = FileUtils::getInstance()) dir = fu->getWritablePath();
    if (!dir.empty() && dir.back() != '/') dir += '/';
    // Made once; resetStandard deletes it so that the next call takes the writable path again.
    s_standard = new UserDefaultsStore(dir + "UserDefaults.plist");
  }
  return s_standard;
}

void UserDefaultsStore::resetStandard() {
  delete s_standard;
  s_standard = nullptr;
}

UserDefaultsStore::UserDefaultsStore(std::string path) : _path(std::move(path)) {
  FILE* fp = fopen(_path.c_str(), "rb");
  if (!fp) {
    // A missing file or folder is a fresh start; any other open error, such as a denied
    // permission, treats the file as damaged.
    if (errno != ENOENT && errno != ENOTDIR) setAside(strerror(errno));
    return;
  }
  std::string bytes;
  char buf[8192];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, fp)) > 0) bytes.append(buf, n);
  const bool readFailed = ferror(fp) != 0;
  fclose(fp);
  PlistObject root;
  std::string why;
  if (readFailed) {
    setAside("it cannot be read");
  } else if (bytes.empty()) {
    return;
  } else if (!parsePropertyList(bytes.data(), bytes.size(), root, &why) || !why.empty()) {
    setAside(why);  // an element left out would be lost by the next save
  } else if (root.kind != PlistObject::Kind::DICTIONARY) {
    setAside("its root is not a dictionary");
  } else {
    _root = std::move(root);
    dropUnwritable();
  }
}

// Moves the file to a free name beside it ("….damaged", then "….damaged-2"
// …), so no save can overwrite it. The name, or empty with *error set.
std::string UserDefaultsStore::moveAside(std::string* error) {
  *error = "no free name";
  // Tries at most 100 names; lstat also counts a dangling link as a name already taken.
  for (int n = 1; n <= 100; ++n) {
    const std::string aside = _path + ".damaged" + (n == 1 ? "" : "-" + std::to_string(n));
    struct stat st;
    if (lstat(aside.c_str(), &st) == 0) continue;
    if (::rename(_path.c_str(), aside.c_str()) == 0) return aside;
    *error = strerror(errno);
    break;
  }
  // Reached when all 100 names are taken or the rename fails.
  _writable = false;  // what is there is never overwritten
  return "";
}

// A damaged file is set aside and the store starts empty.
void UserDefaultsStore::setAside(const std::string& why) {
  std::string error;
  const std::string aside = moveAside(&error);
  if (!aside.empty())
    log("UserDefault: %s is damaged (%s); set aside as %s, starting empty", _path.c_str(), why.c_str(),
        aside.c_str());
  else
    log("UserDefault: %s is damaged (%s) and cannot be set aside (%s); it will not be written", _path.c_str(),
        why.c_str(), error.c_str());
}

// An entry of the file that the writer would refuse (text that is not UTF-8)
// is dropped at once, so it cannot hold back every later save; the file as
// it was is set aside first, so the next save loses nothing of it.
void UserDefaultsStore::dropUnwritable() {
  size_t dropped = 0;
  std::string xml, refused, first;
  for (auto it = _root.entries.begin(); it != _root.entries.end();) {
    // Each entry is serialised on its own to find exactly the ones the writer refuses.
    PlistObject one = PlistObject::makeDictionary();
    one.entries.push_back(*it);
    if (serializePropertyList(one, xml, &refused)) {
      ++it;
      continue;
    }
    // The first refused entry is kept for the log.
    if (dropped++ == 0) first = refused;
    it = _root.entries.erase(it);
  }
  if (!dropped) return;
  std::string error;
  const std::string aside = moveAside(&error);
  // Three dropped entries read as "first" and 2 more.
  const std::string count = dropped > 1 ? " and " + std::to_string(dropped - 1) + " more" : "";
  if (!aside.empty())
    log("UserDefault: %s: dropping \"%s\"%s, which cannot be written back; the file as it was is set aside as %s",
        _path.c_str(), first.c_str(), count.c_str(), aside.c_str());
  else
    log("UserDefault: %s: \"%s\"%s cannot be written back and the file cannot be set aside (%s); it will not be "
        "written",
        _path.c_str(), first.c_str(), count.c_str(), error.c_str());
  // Marks the store dirty so the cleaned dictionary is written back by the next synchronize,
  // unless moveAside has stopped writing.
  _dirty = true;
}

UserDefaultsStore::~UserDefaultsStore() {
  if (_dirty) synchronize();
}

void UserDefaultsStore::setObject(const std::string& key, PlistObject value) {
  _root.set(key, std::move(value));
  _dirty = true;
}

void UserDefaultsStore::removeObject(const std::string& key) {
  // Removing an absent key leaves the store clean.
  if (_root.erase(key)) _dirty = true;
}

const PlistObject* UserDefaultsStore::objectForKey(const std::string& key) const {
  return _root.find(key);
}

bool UserDefaultsStore::boolForKey(const std::string& key, bool& out) const {
  const PlistObject* o = objectForKey(key);
  if (!o) return false;
  switch (o->kind) {
    case PlistObject::Kind::BOOLEAN: out = o->boolean; return true;
    // Any non-zero number reads as true; strings follow stringToBool.
    case PlistObject::Kind::INTEGER: out = o->integer != 0; return true;
    case PlistObject::Kind::REAL: out = o->real != 0.0; return true;
    case PlistObject::Kind::STRING: out = stringToBool(o->text); return true;
    default: return false;
  }
}

bool UserDefaultsStore::intForKey(const std::string& key, int& out) const {
  const PlistObject* o = objectForKey(key);
  if (!o) return false;
  switch (o->kind) {
    case PlistObject::Kind::BOOLEAN: out = o->boolean ? 1 : 0; return true;
    case PlistObject::Kind::INTEGER:
      // Keeps the low 32 bits, so 4294967297 reads as 1.
      out = static_cast<int>(static_cast<uint32_t>(static_cast<uint64_t>(o->integer)));
      return true;
    case PlistObject::Kind::REAL: out = utils::truncateToInt32(o->real); return true;
    case PlistObject::Kind::STRING: out = utils::textToInt32(o->text.c_str()); return true;
    default: return false;
  }
}

bool UserDefaultsStore::doubleForKey(const std::string& key, double& out) const {
  const PlistObject* o = objectForKey(key);
  if (!o) return false;
  switch (o->kind) {
    case PlistObject::Kind::BOOLEAN: out = o->boolean ? 1.0 : 0.0; return true;
    case PlistObject::Kind::INTEGER: out = static_cast<double>(o->integer); return true;
    case PlistObject::Kind::REAL: out = o->real; return true;
    // strtod reads the leading number, so "12abc" gives 12 and "abc" gives 0.
    case PlistObject::Kind::STRING: out = stringToDouble(o->text); return true;
    default: return false;
  }
}

bool UserDefaultsStore::stringForKey(const std::string& key, std::string& out) const {
  const PlistObject* o = objectForKey(key);
  if (!o) return false;
  char buf[64];
  switch (o->kind) {
    case PlistObject::Kind::STRING: out = o->text; return true;
    // Booleans read as "1" or "0".
    case PlistObject::Kind::BOOLEAN: out = o->boolean ? "1" : "0"; return true;
    case PlistObject::Kind::INTEGER:
      snprintf(buf, sizeof buf, "%lld", static_cast<long long>(o->integer));
      out = buf;
      return true;
    case PlistObject::Kind::REAL:
      // %.17g keeps enough digits to read the same double back, so 0.1 gives
      // "0.10000000000000001".
      snprintf(buf, sizeof buf, "%.17g", o->real);
      out = buf;
      return true;
    default: return false;
  }
}

bool UserDefaultsStore::dataForKey(const std::string& key, std::string& out) const {
  const PlistObject* o = objectForKey(key);
  // Only data values are returned, with no conversion; their bytes are kept in text.
  if (!o || o->kind != PlistObject::Kind::DATA) return false;
  out = o->text;
  return true;
}

bool UserDefaultsStore::synchronize() {
  // A store with no path, or one whose file could not be set aside, never writes.
  if (_path.empty() || !_writable) return false;
  std::string xml, refused;
  if (!serializePropertyList(_root, xml, &refused)) {
    log("UserDefault: %s not written: the text at \"%s\" has a zero byte or is not UTF-8", _path.c_str(),
        refused.c_str());
    return false;
  }
  if (!replaceFile(_path, xml.data(), xml.size(), 0600)) return false;
  // Dirty is cleared only after a successful replace, so a failed write is tried again later, at
  // the latest by the destructor.
  _dirty = false;
  return true;
}

}  // namespace kite::host
