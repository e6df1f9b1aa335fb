// The in-memory form of an updater's version file or project manifest (JSON).
#pragma once

#include <rapidjson/document.h>

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "foundation/Ref.h"
#include "network/Downloader.h"

namespace kite {
class FileUtils;
}

namespace kite::extension {

class Manifest : public Ref {
 public:
  enum class DownloadState : int { NOT_STARTED = 0, DOWNLOADING = 1, SUCCEEDED = 2 };
  enum class DiffType : int { ADDED = 0, DELETED = 1, MODIFIED = 2 };

  struct Asset {
    std::string md5;
    std::string path;
    bool compressed = false;
    DownloadState downloadState = DownloadState::NOT_STARTED;
  };
  struct AssetDiff {
    Asset asset;
    DiffType type = DiffType::ADDED;
  };

  // Files above this size are refused unread.
  static constexpr int64_t KT_MAX_MANIFEST_SIZE = 16 * 1024 * 1024;

  explicit Manifest(const std::string& manifestUrl = "");

  void parse(const std::string& manifestUrl);
  void parseVersion(const std::string& versionUrl);

  bool isVersionLoaded() const { return _versionLoaded; }
  bool isLoaded() const { return _loaded; }

  const std::string& getVersion() const { return _version; }
  const std::string& getPackageUrl() const { return _packageUrl; }
  const std::string& getManifestFileUrl() const { return _remoteManifestUrl; }
  const std::string& getVersionFileUrl() const { return _remoteVersionUrl; }
  const std::string& getEngineVersion() const { return _engineVersion; }
  const std::string& getManifestRoot() const { return _manifestRoot; }
  const std::vector<std::string>& getGroups() const { return _groups; }
  const std::unordered_map<std::string, std::string>& getGroupVersions() const {
    return _groupVer;
  }
  const std::unordered_map<std::string, Asset>& getAssets() const { return _assets; }

  bool versionEquals(const Manifest* other) const;
  std::unordered_map<std::string, AssetDiff> genDiff(const Manifest* other) const;
  void genResumeAssetsList(network::DownloadUnits* units) const;

  std::vector<std::string> getSearchPaths() const;
  void prependSearchPaths();

  void setAssetDownloadState(const std::string& key, DownloadState state);
  void saveToFile(const std::string& filepath);

  // True when both the asset's key and its path stay inside the storage folder.
  static bool hasContainedPath(const std::string& key, const Asset& asset);

 private:
  void loadJson(const std::string& url);
  void clear();
  void loadVersion(const rapidjson::Value& root);
  void loadManifest(const rapidjson::Value& root);
  void indexAssetMembers();
  // Root + search path with a trailing "/", or "" (logged) when it leaves the root.
  std::string searchPathUnderRoot(const std::string& path) const;

  bool _versionLoaded = false;
  bool _loaded = false;
  FileUtils* _fileUtils;
  std::string _manifestRoot;
  std::string _packageUrl;
  std::string _remoteManifestUrl;
  std::string _remoteVersionUrl;
  std::string _version;
  std::vector<std::string> _groups;
  std::unordered_map<std::string, std::string> _groupVer;
  std::string _engineVersion;
  std::unordered_map<std::string, Asset> _assets;
  std::vector<std::string> _searchPaths;
  rapidjson::Document _json;
  // Asset key to the positions of its members in the document's "assets".
  std::unordered_map<std::string, std::vector<rapidjson::SizeType>> _assetMembers;
};

}  // namespace kite::extension
