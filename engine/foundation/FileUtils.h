// The engine's single door to files: search paths and resolution directories,
// the filename lookup dictionary, the full-path cache, whole-file reads, zip
// entries, writes and small directory operations. The platform class supplies
// the bundle lookups, the writable folder and the property-list hooks.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "foundation/Data.h"
#include "foundation/Value.h"

namespace kite {

// A file replaced whole or not at all. The bytes go to a temporary file beside
// the destination; commit() renames it over the destination only when every
// write, the flush, the sync and the close succeeded. Let go uncommitted, or
// after a failed commit, the temporary is removed and the destination stays.
class FileReplacement {
 public:
  // A destination that exists and is not a regular file (a folder, a device)
  // is refused.
  explicit FileReplacement(std::string path, mode_t mode = 0644);
  ~FileReplacement();
  FileReplacement(const FileReplacement&) = delete;
  FileReplacement& operator=(const FileReplacement&) = delete;

  // The temporary's stream for encoders that write through stdio; null when
  // it could not be made. Writes through it are checked by commit().
  FILE* stream() const { return _file; }
  bool write(const void* bytes, size_t size);
  // False, with one log line naming the path and the error, when any step failed.
  bool commit();
  // Gives the replacement up (an encoder failed): the line names the path and
  // `why`, or the failed write when the stream saw one. Always false.
  bool abandon(const char* why);

 private:
  void fail(const std::string& what);
  void discard();

  std::string _path;
  std::string _tmp;
  FILE* _file = nullptr;
  std::string _error;  // the first failure
};

// Replaces the file at path with the bytes through a FileReplacement.
bool replaceFile(const std::string& path, const void* bytes, size_t size, mode_t mode = 0644);

class FileUtils {
 public:
  // Largest zip entry getFileDataFromZip inflates (its declared size is outside input).
  static constexpr uint64_t KT_MAX_ZIP_ENTRY_SIZE = 256u * 1024u * 1024u;

  // Creates the platform instance on first use; null when its init fails.
  static FileUtils* getInstance();
  static void destroyInstance();

  // True when a "/"-separated path has a ".." step.
  static bool hasParentDirectoryStep(const std::string& path);
  // True for a non-empty relative name that stays in its folder or below it:
  // not absolute, no backslash, no ".." step. Names taken from data files
  // (sheets, fonts) must pass it before they are resolved.
  static bool isContainedRelativePath(const std::string& path);

  virtual ~FileUtils();

  virtual void purgeCachedEntries();

  virtual std::string getStringFromFile(const std::string& filename);
  virtual Data getDataFromFile(const std::string& filename);
  // The caller frees the result with free(); null (size 0) on failure.
  virtual unsigned char* getFileData(const std::string& filename, const char* mode, ssize_t* size);
  virtual unsigned char* getFileDataFromZip(const std::string& zipFilePath,
                                            const std::string& filename, ssize_t* size);
  // One entry of an archive, as walkZipEntries reports it.
  struct ZipEntryInfo {
    std::string name;
    uint64_t uncompressedSize = 0;
    uint32_t externalAttributes = 0;  // a Unix mode sits in the high 16 bits
  };
  // Hands the open entry's bytes to a sink in chunks; false when the entry is
  // damaged or the sink refused a chunk.
  using ZipChunkSink = std::function<bool(const unsigned char* bytes, size_t size)>;
  using ZipEntryReader = std::function<bool(const ZipChunkSink& sink)>;
  // Calls `visit` for every entry in archive order (the reader may be left
  // unused); false when the archive cannot be read or `visit` returned false.
  bool walkZipEntries(const std::string& zipFilePath,
                      const std::function<bool(const ZipEntryInfo&, const ZipEntryReader&)>& visit);

  virtual std::string fullPathForFilename(const std::string& filename) const;
  virtual void loadFilenameLookupDictionaryFromFile(const std::string& filename);
  virtual void setFilenameLookupDictionary(const ValueMap& filenameLookupDict);
  virtual std::string fullPathFromRelativeFile(const std::string& filename,
                                               const std::string& relativeFile);

  virtual void setSearchResolutionsOrder(const std::vector<std::string>& searchResolutionsOrder);
  virtual void addSearchResolutionsOrder(const std::string& order, bool front = false);
  virtual const std::vector<std::string>& getSearchResolutionsOrder() const;
  virtual void setSearchPaths(const std::vector<std::string>& searchPaths);
  void setDefaultResourceRootPath(const std::string& path);
  const std::string& getDefaultResourceRootPath() const { return _defaultResRootPath; }
  void addSearchPath(const std::string& path, bool front = false);
  virtual const std::vector<std::string>& getSearchPaths() const;

  virtual std::string getWritablePath() const = 0;
  virtual void setWritablePath(const std::string& writablePath);

  virtual void setPopupNotify(bool notify);
  virtual bool isPopupNotify() const;

  // Property-list hooks; the base forms read nothing and write nothing.
  virtual ValueMap getValueMapFromFile(const std::string& filename);
  virtual ValueMap getValueMapFromData(const char* filedata, int filesize);
  virtual bool writeToFile(const ValueMap& dict, const std::string& fullPath);
  // Every write replaces the file whole (FileReplacement): on failure the
  // answer is false, a line names the path and the error, and the old file stays.
  virtual bool writeStringToFile(const std::string& dataStr, const std::string& fullPath);
  virtual bool writeDataToFile(const Data& data, const std::string& fullPath);
  virtual bool writeValueMapToFile(const ValueMap& dict, const std::string& fullPath);
  virtual bool writeValueVectorToFile(const ValueVector& vecData, const std::string& fullPath);

  virtual std::string getSuitableFOpen(const std::string& filenameUtf8) const;
  virtual ValueVector getValueVectorFromFile(const std::string& filename);

  virtual bool isFileExist(const std::string& filename) const;
  virtual std::string getFileExtension(const std::string& filePath) const;
  virtual bool isAbsolutePath(const std::string& path) const;
  virtual bool isDirectoryExist(const std::string& dirPath) const;
  virtual bool createDirectory(const std::string& dirPath);
  // The path must end with "/"; the tree is removed with POSIX calls only.
  virtual bool removeDirectory(const std::string& dirPath);
  virtual bool removeFile(const std::string& filepath);
  virtual bool renameFile(const std::string& path, const std::string& oldname,
                          const std::string& name);
  virtual bool renameFile(const std::string& oldfullpath, const std::string& newfullpath);
  // 0 for an unresolved relative name, -1 when stat fails.
  virtual int64_t getFileSize(const std::string& filepath);

  // The stored lookup dictionary and cache (read-only views).
  const ValueMap& getFilenameLookupDictionary() const { return _filenameLookupDict; }
  const std::unordered_map<std::string, std::string>& getFullPathCache() const {
    return _fullPathCache;
  }

 protected:
  FileUtils();

  virtual bool init();
  virtual std::string getNewFilename(const std::string& filename) const;
  virtual bool isFileExistInternal(const std::string& filename) const = 0;
  virtual bool isDirectoryExistInternal(const std::string& dirPath) const;
  virtual std::string getPathForFilename(const std::string& filename,
                                         const std::string& resolutionDirectory,
                                         const std::string& searchPath) const;
  virtual std::string getFullPathForDirectoryAndFilename(const std::string& directory,
                                                         const std::string& filename) const;

  ValueMap _filenameLookupDict;
  std::vector<std::string> _searchResolutionsOrderArray;
  std::vector<std::string> _searchPathArray;
  std::string _defaultResRootPath;
  mutable std::unordered_map<std::string, std::string> _fullPathCache;
  std::string _writablePath;

  static FileUtils* s_sharedFileUtils;
};

}  // namespace kite
