/*
 * Reads a version or manifest JSON file through FileUtils and keeps the parsed document, so asset
 * download states can be written back into it and saved. parse and parseVersion both run loadJson
 * (clear, read, size check, parse, index), then fill the fields from the root object. Loaded
 * manifests are then compared (versionEquals, genDiff), turned into resumable download units, and
 * used to build search paths; setAssetDownloadState edits both the asset map and the document,
 * which saveToFile writes out.
 */
#include "extensions/Manifest.h"

#include <rapidjson/error/en.h>
#include <rapidjson/prettywriter.h>
#include <rapidjson/stringbuffer.h>

#include "foundation/FileUtils.h"
#include "foundation/Log.h"

namespace kite::extension {

namespace {

const char* const kKeyRemoteManifestUrl = "remoteManifestUrl";
const char* const kKeyRemoteVersionUrl = "remoteVersionUrl";
const char* const kKeyVersion = "version";
const char* const kKeyGroupVersions = "groupVersions";
const char* const kKeyEngineVersion = "engineVersion";
const char* const kKeyPackageUrl = "packageUrl";
const char* const kKeyAssets = "assets";
const char* const kKeySearchPaths = "searchPaths";
const char* const kKeyMd5 = "md5";
const char* const kKeyPath = "path";
const char* const kKeyCompressed = "compressed";
const char* const kKeyDownloadState = "downloadState";

// Empty when the key is missing or its value is not a string.
std::string stringMember(const rapidjson::Value& object, const char* key) {
  auto it = object.FindMember(key);
  return it != object.MemberEnd() && it->value.IsString()
             ? std::string(it->value.GetString(), it->value.GetStringLength())
             : std::string();
}

// The value must be a string; the length is passed, so embedded null characters are kept.
std::string nameOf(const rapidjson::Value& name) {
  return std::string(name.GetString(), name.GetStringLength());
}

// The key doubles as the default path; a non-object value yields just that path, an empty md5, no
// compression and the default state.
Manifest::Asset parseAsset(const std::string& key, const rapidjson::Value& value) {
  Manifest::Asset asset;
  asset.path = key;
  if (!value.IsObject()) return asset;
  auto md5 = value.FindMember(kKeyMd5);
  if (md5 != value.MemberEnd() && md5->value.IsString()) asset.md5 = nameOf(md5->value);
  auto path = value.FindMember(kKeyPath);
  if (path != value.MemberEnd() && path->value.IsString()) asset.path = nameOf(path->value);
  auto compressed = value.FindMember(kKeyCompressed);
  asset.compressed = compressed != value.MemberEnd() && compressed->value.IsBool() &&
                     compressed->value.GetBool();
  auto state = value.FindMember(kKeyDownloadState);
  if (state != value.MemberEnd() && state->value.IsInt()) {
    int s = state->value.GetInt();
    // Only the known states; any other number starts the asset over.
    if (s >= 0 && s <= static_cast<int>(Manifest::DownloadState::SUCCEEDED))
      asset.downloadState = static_cast<Manifest::DownloadState>(s);
  }
  return asset;
}

}  // namespace

// An empty URL leaves an empty manifest that later parse calls can fill.
Manifest::Manifest(const std::string& manifestUrl) : _fileUtils(FileUtils::getInstance()) {
  if (!manifestUrl.empty()) parse(manifestUrl);
}

// Both the key and the asset's path must be contained relative paths before either is used to
// build download units.
bool Manifest::hasContainedPath(const std::string& key, const Asset& asset) {
  return FileUtils::isContainedRelativePath(key) && FileUtils::isContainedRelativePath(asset.path);
}

void Manifest::loadJson(const std::string& url) {
  // Clearing first means a failed load leaves no fields from an earlier file.
  clear();
  // A file that is missing, empty, too large or not JSON leaves no document.
  _json.SetNull();
  // Indices of the earlier document are dropped with it.
  _assetMembers.clear();
  std::string fullPath = _fileUtils->fullPathForFilename(url);
  if (fullPath.empty() || !_fileUtils->isFileExist(fullPath)) return;
  int64_t size = _fileUtils->getFileSize(fullPath);
  if (size > KT_MAX_MANIFEST_SIZE) {
    KTLOG("Manifest: %s is %lld bytes, above the limit of %lld; not read", url.c_str(),
          static_cast<long long>(size), static_cast<long long>(KT_MAX_MANIFEST_SIZE));
    return;
  }
  std::string content = _fileUtils->getStringFromFile(fullPath);
  if (content.empty()) return;
  // Iterative parsing: nesting depth cannot exhaust the stack.
  _json.Parse<rapidjson::kParseIterativeFlag>(content.data(), content.size());
  if (_json.HasParseError()) {
    KTLOG("Manifest: %s is not valid JSON (%s at offset %zu)", url.c_str(),
          rapidjson::GetParseError_En(_json.GetParseError()), _json.GetErrorOffset());
    // A failed parse is reset to null so callers, which test IsObject, ignore it.
    _json.SetNull();
    return;
  }
  indexAssetMembers();
}

// Maps each asset key to the positions of its members in the document's assets object; keys a, b,
// a give a [0, 2] and b [1], so a repeated key's every copy can be updated.
void Manifest::indexAssetMembers() {
  if (!_json.IsObject()) return;
  auto assets = _json.FindMember(kKeyAssets);
  if (assets == _json.MemberEnd() || !assets->value.IsObject()) return;
  rapidjson::SizeType i = 0;
  for (auto it = assets->value.MemberBegin(); it != assets->value.MemberEnd(); ++it, ++i)
    _assetMembers[nameOf(it->name)].push_back(i);
}

void Manifest::clear() {
  // Version fields go whenever either load happened; the assets and search paths only after a full
  // manifest.
  if (_versionLoaded || _loaded) {
    _groups.clear();
    _groupVer.clear();
    _remoteManifestUrl.clear();
    _remoteVersionUrl.clear();
    _version.clear();
    _engineVersion.clear();
    _versionLoaded = false;
  }
  if (_loaded) {
    _assets.clear();
    _searchPaths.clear();
    _loaded = false;
  }
}

void Manifest::parseVersion(const std::string& versionUrl) {
  loadJson(versionUrl);
  // Only version fields are read, so the manifest is not marked loaded.
  if (_json.IsObject()) loadVersion(_json);
}

void Manifest::parse(const std::string& manifestUrl) {
  loadJson(manifestUrl);
  if (!_json.IsObject()) return;
  size_t slash = manifestUrl.find_last_of("/\\");
  // The root keeps the last separator: "cache/project.manifest" gives "cache/"; a name with no
  // separator leaves the root as it was.
  if (slash != std::string::npos) _manifestRoot = manifestUrl.substr(0, slash + 1);
  loadManifest(_json);
}

void Manifest::loadVersion(const rapidjson::Value& root) {
  _remoteManifestUrl = stringMember(root, kKeyRemoteManifestUrl);
  _remoteVersionUrl = stringMember(root, kKeyRemoteVersionUrl);
  _version = stringMember(root, kKeyVersion);
  auto groups = root.FindMember(kKeyGroupVersions);
  if (groups != root.MemberEnd() && groups->value.IsObject()) {
    for (auto it = groups->value.MemberBegin(); it != groups->value.MemberEnd(); ++it) {
      std::string name = nameOf(it->name);
      if (_groupVer.count(name)) continue;  // the first of a repeated group wins
      _groups.push_back(name);
      // A group whose version is not a string counts as "0"; _groups keeps document order for
      // versionEquals.
      _groupVer[name] = it->value.IsString() ? nameOf(it->value) : std::string("0");
    }
  }
  _engineVersion = stringMember(root, kKeyEngineVersion);
  _versionLoaded = true;
}

void Manifest::loadManifest(const rapidjson::Value& root) {
  loadVersion(root);
  _packageUrl = stringMember(root, kKeyPackageUrl);
  // A trailing slash is added so package URL and asset path join: "cdn/pkg" becomes "cdn/pkg/".
  if (!_packageUrl.empty() && _packageUrl.back() != '/') _packageUrl += '/';
  auto assets = root.FindMember(kKeyAssets);
  if (assets != root.MemberEnd() && assets->value.IsObject()) {
    _assets.reserve(assets->value.MemberCount());
    for (auto it = assets->value.MemberBegin(); it != assets->value.MemberEnd(); ++it) {
      std::string key = nameOf(it->name);
      if (_assets.count(key)) continue;  // the first of a repeated key wins
      _assets.emplace(key, parseAsset(key, it->value));
    }
  }
  auto paths = root.FindMember(kKeySearchPaths);
  if (paths != root.MemberEnd() && paths->value.IsArray()) {
    // Entries that are not strings are skipped.
    for (auto& path : paths->value.GetArray())
      if (path.IsString()) _searchPaths.push_back(nameOf(path));
  }
  _loaded = true;
}

bool Manifest::versionEquals(const Manifest* other) const {
  // Groups must match in the same order, so the same groups listed differently are not equal.
  if (!other || _version != other->_version || _groups.size() != other->_groups.size())
    return false;
  for (size_t i = 0; i < _groups.size(); ++i) {
    const std::string& name = _groups[i];
    if (name != other->_groups[i]) return false;
    // at cannot throw: loadVersion adds each name to _groups and _groupVer together, and clear
    // empties both together.
    if (_groupVer.at(name) != other->_groupVer.at(name)) return false;
  }
  return true;
}

std::unordered_map<std::string, Manifest::AssetDiff> Manifest::genDiff(
    const Manifest* other) const {
  // Keys only here are DELETED with this side's asset, keys with a different md5 are MODIFIED with
  // the other's, and keys only in other are ADDED; only md5 is compared, so a moved asset with the
  // same hash is no change.
  std::unordered_map<std::string, AssetDiff> diff;
  if (!other) return diff;
  for (const auto& [key, asset] : _assets) {
    auto found = other->_assets.find(key);
    if (found == other->_assets.end())
      diff.emplace(key, AssetDiff{asset, DiffType::DELETED});
    else if (found->second.md5 != asset.md5)
      diff.emplace(key, AssetDiff{found->second, DiffType::MODIFIED});
  }
  for (const auto& [key, asset] : other->_assets)
    if (!_assets.count(key)) diff.emplace(key, AssetDiff{asset, DiffType::ADDED});
  return diff;
}

void Manifest::genResumeAssetsList(network::DownloadUnits* units) const {
  if (!units) return;
  for (const auto& [key, asset] : _assets) {
    // Finished assets and keys already in units are skipped, so existing units are never replaced.
    if (asset.downloadState == DownloadState::SUCCEEDED || units->count(key)) continue;
    if (!hasContainedPath(key, asset)) {
      KTLOG("Manifest: asset \"%s\" has a path outside the storage folder; not resumed",
            key.c_str());
      continue;
    }
    network::DownloadUnit unit;
    unit.srcUrl = _packageUrl + asset.path;
    unit.storagePath = _manifestRoot + asset.path;
    unit.customId = key;
    // Only an asset recorded as still downloading resumes; any other state starts over.
    unit.resumeDownload = asset.downloadState == DownloadState::DOWNLOADING;
    units->emplace(key, unit);
  }
}

std::string Manifest::searchPathUnderRoot(const std::string& path) const {
  if (!FileUtils::isContainedRelativePath(path)) {
    KTLOG("Manifest: search path \"%s\" leaves the manifest's folder; skipped", path.c_str());
    return std::string();
  }
  // A trailing slash is added when missing: "res" gives the root plus "res/".
  return _manifestRoot + path + (path.back() == '/' ? "" : "/");
}

std::vector<std::string> Manifest::getSearchPaths() const {
  // The root comes first, then the listed paths in reverse: ["a", "b"] gives root, root+"b/",
  // root+"a/".
  std::vector<std::string> result{_manifestRoot};
  for (auto it = _searchPaths.rbegin(); it != _searchPaths.rend(); ++it) {
    std::string path = searchPathUnderRoot(*it);
    if (!path.empty()) result.push_back(path);
  }
  return result;
}

void Manifest::prependSearchPaths() {
  std::vector<std::string> paths;
  for (const std::string& path : _searchPaths) {
    std::string full = searchPathUnderRoot(path);
    if (!full.empty()) paths.push_back(full);
  }
  // Listed paths come first in their own order, then the root, then the search paths set before.
  paths.push_back(_manifestRoot);
  const std::vector<std::string>& earlier = _fileUtils->getSearchPaths();
  paths.insert(paths.end(), earlier.begin(), earlier.end());
  _fileUtils->setSearchPaths(paths);
}

void Manifest::setAssetDownloadState(const std::string& key, DownloadState state) {
  auto asset = _assets.find(key);
  // An unknown key changes nothing.
  if (asset == _assets.end()) return;
  asset->second.downloadState = state;
  auto members = _assetMembers.find(key);
  if (members == _assetMembers.end() || !_json.IsObject()) return;
  auto assets = _json.FindMember(kKeyAssets);
  if (assets == _json.MemberEnd() || !assets->value.IsObject()) return;
  auto& allocator = _json.GetAllocator();
  for (rapidjson::SizeType index : members->second) {
    // An index past the current member count is skipped.
    if (index >= assets->value.MemberCount()) continue;
    rapidjson::Value& entry = (assets->value.MemberBegin() + index)->value;
    if (!entry.IsObject()) continue;  // a wrong-typed asset has no member to hold a state
    // A wrong-typed state is overwritten: a second member would be read back as the first.
    auto current = entry.FindMember(kKeyDownloadState);
    if (current != entry.MemberEnd())
      current->value.SetInt(static_cast<int>(state));
    else
      entry.AddMember(rapidjson::StringRef(kKeyDownloadState), static_cast<int>(state),
                      allocator);
  }
}

// Writes the whole document, with any states set through setAssetDownloadState, indented by four
// spaces and ending in a newline.
void Manifest::saveToFile(const std::string& filepath) {
  rapidjson::StringBuffer buffer;
  rapidjson::PrettyWriter<rapidjson::StringBuffer> writer(buffer);
  writer.SetIndent(' ', 4);
  _json.Accept(writer);
  std::string text(buffer.GetString(), buffer.GetSize());
  text += '\n';
  // Written beside the target and renamed over it, so a reader never sees half a file.
  std::string temporary = filepath + ".saving";
  if (!_fileUtils->writeStringToFile(text, temporary)) {
    KTLOG("Manifest: cannot write %s", temporary.c_str());
    return;
  }
  if (!_fileUtils->renameFile(temporary, filepath)) {
    KTLOG("Manifest: cannot move %s into place", filepath.c_str());
    // The temporary is removed so a failed rename leaves no stray file.
    _fileUtils->removeFile(temporary);
  }
}

}  // namespace kite::extension
