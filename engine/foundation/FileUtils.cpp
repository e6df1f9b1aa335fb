/*
 * Resolves relative resource names to full paths and reads, writes and removes files. A name is
 * first mapped through the filename lookup dictionary, then tried under each search path and,
 * within it, each resolution directory. The first hit is cached per name until setSearchPaths,
 * setSearchResolutionsOrder, setFilenameLookupDictionary or purgeCachedEntries clears the cache.
 * Reads open only regular files, and zip entries are inflated in bounded chunks and checked
 * against their declared size. Writes go through FileReplacement, which fills a temporary file
 * beside the target and renames it over the target on commit.
 */
#include "foundation/FileUtils.h"

#include <dirent.h>
#include <fcntl.h>
#include <ftw.h>
#include <sys/stat.h>
#include <unistd.h>
#include <unzip.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "foundation/Log.h"
#include "foundation/ScriptSupport.h"

namespace kite {

// Checks whether any whole '/'-separated segment is exactly "..": "a/../b" gives "a", "..", "b"
// and returns true, while "a/..b" does not. The loop runs while start <= size, so a trailing empty
// segment is examined too.
bool FileUtils::hasParentDirectoryStep(const std::string& path) {
  size_t start = 0;
  while (start <= path.size()) {
    size_t end = path.find('/', start);
    if (end == std::string::npos) end = path.size();
    if (path.compare(start, end - start, "..") == 0) return true;
    start = end + 1;
  }
  return false;
}

// Accepts only a non-empty path that does not start with '/', has no backslash and has no ".."
// segment: "img/a.png" passes, "../a.png" and "/a.png" do not.
bool FileUtils::isContainedRelativePath(const std::string& path) {
  return !path.empty() && path[0] != '/' && path.find('\\') == std::string::npos &&
         !hasParentDirectoryStep(path);
}

FileUtils* FileUtils::s_sharedFileUtils = nullptr;

namespace {

// Shared by every FileUtils instance rather than held per object.
bool s_popupNotify = true;

// Opens a regular file (directories and devices are refused, so their sizes
// never reach the allocator) and measures it.
FILE* openRegularFile(const std::string& path, const char* mode, long* size) {
  FILE* fp = fopen(path.c_str(), mode);
  if (!fp) return nullptr;
  struct stat st;
  // fstat on the opened stream checks the file that was actually opened; size is measured by
  // seeking to the end.
  if (fstat(fileno(fp), &st) != 0 || !S_ISREG(st.st_mode) || fseek(fp, 0, SEEK_END) != 0) {
    fclose(fp);
    return nullptr;
  }
  *size = ftell(fp);
  // A negative ftell counts as failure, and the stream is rewound so reading starts at byte 0.
  if (*size < 0 || fseek(fp, 0, SEEK_SET) != 0) {
    fclose(fp);
    return nullptr;
  }
  return fp;
}

// Whole-file read shared by getDataFromFile (bytes) and getStringFromFile (text).
Data getData(const std::string& filename, bool forString) {
  if (filename.empty()) return Data::Null;
  Data ret;
  FileUtils* utils = FileUtils::getInstance();
  if (!utils) return ret;
  const std::string fullPath = utils->fullPathForFilename(filename);
  if (fullPath.empty()) return ret;
  long size = 0;
  FILE* fp = openRegularFile(utils->getSuitableFOpen(fullPath), forString ? "rt" : "rb", &size);
  if (!fp) return ret;
  // Text reads get one extra byte for the terminator: a 10-byte file takes 11 bytes, with
  // buffer[10] set to 0.
  const size_t capacity = static_cast<size_t>(size) + (forString ? 1 : 0);
  // An empty binary file still asks malloc for one byte instead of zero.
  auto* buffer = static_cast<unsigned char*>(malloc(capacity ? capacity : 1));
  if (!buffer) {
    fclose(fp);
    return ret;
  }
  if (forString) buffer[size] = '\0';
  size_t readsize = fread(buffer, 1, static_cast<size_t>(size), fp);
  fclose(fp);
  // A text-mode read may return fewer bytes than the file size, so the terminator moves to the end
  // of what was read.
  if (forString && readsize < static_cast<size_t>(size)) buffer[readsize] = '\0';
  // The buffer passes to ret through fastSet; when nothing was read it is freed instead, and ret
  // is returned as constructed.
  if (readsize > 0) {
    ret.fastSet(buffer, static_cast<int64_t>(readsize));
  } else {
    free(buffer);
  }
  return ret;
}

// nftw callback: removes each entry and returns remove's result, so the first failure stops the
// walk.
int unlink_cb(const char* fpath, const struct stat*, int, struct FTW*) {
  int rv = ::remove(fpath);
  if (rv) log("Fail to remove: %s ", fpath);
  return rv;
}

}  // namespace

FileUtils::FileUtils() = default;
FileUtils::~FileUtils() = default;

void FileUtils::destroyInstance() {
  ScriptEngineManager::sendObjectGone(s_sharedFileUtils);  // script values of it read as no object
  delete s_sharedFileUtils;
  s_sharedFileUtils = nullptr;
}

bool FileUtils::init() {
  // The search list starts with the default root as it stands when init runs; a later
  // setDefaultResourceRootPath does not change this entry.
  _searchPathArray.push_back(_defaultResRootPath);
  // The empty resolution means each search path is also tried without a resolution folder.
  _searchResolutionsOrderArray.push_back("");
  return true;
}

void FileUtils::purgeCachedEntries() { _fullPathCache.clear(); }

std::string FileUtils::getStringFromFile(const std::string& filename) {
  Data data = getData(filename, true);
  if (data.isNull()) return "";
  // Built from a NUL-terminated buffer, so the text stops at the first NUL byte in the file; a
  // missing or empty file gives "".
  return std::string(reinterpret_cast<const char*>(data.getBytes()));
}

Data FileUtils::getDataFromFile(const std::string& filename) { return getData(filename, false); }

// Returns a malloc'ed buffer the caller frees, with *size set to the bytes actually read. On
// failure it returns null, with *size 0 whenever size was given.
unsigned char* FileUtils::getFileData(const std::string& filename, const char* mode,
                                      ssize_t* size) {
  if (size) *size = 0;
  if (filename.empty() || !mode || !size) return nullptr;
  const std::string fullPath = fullPathForFilename(filename);
  if (fullPath.empty()) return nullptr;
  long length = 0;
  FILE* fp = openRegularFile(getSuitableFOpen(fullPath), mode, &length);
  if (!fp) return nullptr;
  auto* buffer = static_cast<unsigned char*>(malloc(length ? static_cast<size_t>(length) : 1));
  if (!buffer) {
    fclose(fp);
    return nullptr;
  }
  *size = static_cast<ssize_t>(fread(buffer, 1, static_cast<size_t>(length), fp));
  fclose(fp);
  return buffer;
}

namespace {

// Inflates the open entry in chunks of at most 1 MiB; a short entry or a checksum
// mismatch is a failure, not partial data.
bool readOpenZipEntry(unzFile file, uint64_t expected, const FileUtils::ZipChunkSink& sink) {
  // The chunk is one byte longer than the expected size, capped at 1 MiB, so a read can show data
  // past the declared size. For example, expected 10 gives an 11-byte chunk, and an entry yielding
  // 11 bytes makes got 11 > 10, which fails before the sink sees those bytes.
  std::vector<unsigned char> chunk(static_cast<size_t>(std::min<uint64_t>(expected, 1u << 20)) + 1);
  uint64_t got = 0;
  bool ok = true;
  while (ok) {
    int n = unzReadCurrentFile(file, chunk.data(), static_cast<unsigned>(chunk.size()));
    // A negative result is a read error; 0 ends the entry normally.
    if (n < 0) ok = false;
    if (n <= 0) break;
    got += static_cast<uint64_t>(n);
    // The size test runs first, so the sink is never called with bytes beyond expected; a sink
    // returning false also stops the read.
    if (got > expected || !sink(chunk.data(), static_cast<size_t>(n))) ok = false;
  }
  // The entry is closed on every path, so callers never close it after this returns.
  if (unzCloseCurrentFile(file) != UNZ_OK) ok = false;
  return ok && got == expected;
}

}  // namespace

// Reads one named entry into a malloc'ed buffer the caller frees; *size is set to the declared
// size only on full success.
unsigned char* FileUtils::getFileDataFromZip(const std::string& zipFilePath,
                                             const std::string& filename, ssize_t* size) {
  if (size) *size = 0;
  if (zipFilePath.empty() || !size) return nullptr;
  unzFile file = unzOpen(getSuitableFOpen(zipFilePath).c_str());
  if (!file) return nullptr;
  unsigned char* buffer = nullptr;
  do {
    // The third argument asks for a case-sensitive name match.
    if (unzLocateFile(file, filename.c_str(), 1) != UNZ_OK) break;
    char filePathA[260];
    unz_file_info fileInfo;
    if (unzGetCurrentFileInfo(file, &fileInfo, filePathA, sizeof(filePathA), nullptr, 0,
                              nullptr, 0) != UNZ_OK)
      break;
    // The declared size is checked before allocating, so a declaration above KT_MAX_ZIP_ENTRY_SIZE
    // never reaches malloc.
    if (fileInfo.uncompressed_size > KT_MAX_ZIP_ENTRY_SIZE) {
      log("getFileDataFromZip: entry %s declares %lu bytes, more than allowed", filename.c_str(),
          static_cast<unsigned long>(fileInfo.uncompressed_size));
      break;
    }
    if (unzOpenCurrentFile(file) != UNZ_OK) break;
    const size_t expected = static_cast<size_t>(fileInfo.uncompressed_size);
    buffer = static_cast<unsigned char*>(malloc(expected ? expected : 1));
    size_t got = 0;
    // Appends at offset got; readOpenZipEntry stops before any chunk that would pass expected, so
    // writes stay inside the buffer.
    auto copy = [&](const unsigned char* bytes, size_t n) {
      memcpy(buffer + got, bytes, n);
      got += n;
      return true;
    };
    if (!buffer || !readOpenZipEntry(file, expected, copy)) {
      // When malloc failed, the entry was opened but never read, so it is closed here;
      // readOpenZipEntry closes it on its own paths.
      if (!buffer) unzCloseCurrentFile(file);
      log("getFileDataFromZip: entry %s is damaged", filename.c_str());
      free(buffer);
      buffer = nullptr;
      break;
    }
    *size = static_cast<ssize_t>(expected);
  } while (false);
  unzClose(file);
  return buffer;
}

// Visits every entry in archive order. visit receives the entry's info and a reader that is valid
// only during that call. Returning false stops the walk and makes the result false, while an empty
// archive gives true.
bool FileUtils::walkZipEntries(
    const std::string& zipFilePath,
    const std::function<bool(const ZipEntryInfo&, const ZipEntryReader&)>& visit) {
  if (zipFilePath.empty() || !visit) return false;
  unzFile file = unzOpen(getSuitableFOpen(zipFilePath).c_str());
  if (!file) {
    log("walkZipEntries: %s is not a readable archive", zipFilePath.c_str());
    return false;
  }
  bool ok = true;
  // When visit returns false, the loop condition fails before unzGoToNextFile runs.
  for (int step = unzGoToFirstFile(file); ok; step = unzGoToNextFile(file)) {
    if (step == UNZ_END_OF_LIST_OF_FILE) break;
    unz_file_info fileInfo;
    // This first info call passes no name buffer and learns only the name length along with the
    // other fields.
    if (step != UNZ_OK ||
        unzGetCurrentFileInfo(file, &fileInfo, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK) {
      ok = false;
      break;
    }
    // The name is read at its stated length, so a long one is never cut short.
    std::string name(fileInfo.size_filename, '\0');
    // An empty name passes a null buffer instead of taking &name[0].
    if (unzGetCurrentFileInfo(file, &fileInfo, name.empty() ? nullptr : &name[0],
                              static_cast<uLong>(name.size()), nullptr, 0, nullptr, 0) != UNZ_OK) {
      ok = false;
      break;
    }
    ZipEntryInfo info;
    info.name = name;
    info.uncompressedSize = fileInfo.uncompressed_size;
    info.externalAttributes = static_cast<uint32_t>(fileInfo.external_fa);
    // Captures file and info by reference, so it may only be called inside visit. It opens the
    // current entry, and readOpenZipEntry closes it again.
    ZipEntryReader reader = [&](const ZipChunkSink& sink) {
      if (unzOpenCurrentFile(file) != UNZ_OK) return false;
      return readOpenZipEntry(file, info.uncompressedSize, sink);
    };
    ok = visit(info, reader);
  }
  if (!ok) log("walkZipEntries: %s stopped before its end", zipFilePath.c_str());
  unzClose(file);
  return ok;
}

// Maps a name through the lookup dictionary; a name without an entry comes back unchanged.
std::string FileUtils::getNewFilename(const std::string& filename) const {
  auto iter = _filenameLookupDict.find(filename);
  if (iter == _filenameLookupDict.end()) return filename;
  return iter->second.asString();
}

// Puts the resolution folder between the name's folder and its last part: "ui/a.png" with "hd/"
// under "/res/" checks "/res/ui/hd/a.png".
std::string FileUtils::getPathForFilename(const std::string& filename,
                                          const std::string& resolutionDirectory,
                                          const std::string& searchPath) const {
  std::string file = filename;
  std::string filePath;
  size_t pos = filename.find_last_of('/');
  if (pos != std::string::npos) {
    filePath = filename.substr(0, pos + 1);
    file = filename.substr(pos + 1);
  }
  std::string path = searchPath + filePath + resolutionDirectory;
  return getFullPathForDirectoryAndFilename(path, file);
}

std::string FileUtils::getFullPathForDirectoryAndFilename(const std::string& directory,
                                                          const std::string& filename) const {
  std::string ret = directory;
  // Adds a slash only when the directory lacks one; an empty directory leaves the name as given.
  if (!directory.empty() && directory.back() != '/') ret += '/';
  ret += filename;
  // The result is empty when the joined path fails isFileExistInternal.
  if (!isFileExistInternal(ret)) ret.clear();
  return ret;
}

// Absolute names return unchanged, with no existence check. Relative names are tried per search
// path and then per resolution. Only a hit is cached, keyed by the name as given rather than the
// mapped name.
std::string FileUtils::fullPathForFilename(const std::string& filename) const {
  if (filename.empty()) return "";
  if (isAbsolutePath(filename)) return filename;
  auto cached = _fullPathCache.find(filename);
  if (cached != _fullPathCache.end()) return cached->second;
  const std::string newFilename = getNewFilename(filename);
  // With search paths "/res/" and "/sd/" and resolutions "hd/" and "", the order for "a.png" is
  // /res/hd/a.png, /res/a.png, /sd/hd/a.png, /sd/a.png.
  for (const auto& searchPath : _searchPathArray) {
    for (const auto& resolution : _searchResolutionsOrderArray) {
      std::string fullpath = getPathForFilename(newFilename, resolution, searchPath);
      if (!fullpath.empty()) {
        _fullPathCache.emplace(filename, fullpath);
        return fullpath;
      }
    }
  }
  return "";
}

// Joins the folder of relativeFile, up to and including its last '/', with the mapped name, and
// makes no existence check. A relativeFile with no '/' gives the mapped name alone.
std::string FileUtils::fullPathFromRelativeFile(const std::string& filename,
                                                const std::string& relativeFile) {
  size_t pos = relativeFile.rfind('/');
  std::string dir = pos == std::string::npos ? "" : relativeFile.substr(0, pos + 1);
  return dir + getNewFilename(filename);
}

// Replaces the resolution list after clearing the cache. A trailing '/' is added to each entry,
// and "" is appended when no entry is empty, so {"hd"} becomes {"hd/", ""}.
void FileUtils::setSearchResolutionsOrder(const std::vector<std::string>& searchResolutionsOrder) {
  bool existDefault = false;
  _fullPathCache.clear();
  _searchResolutionsOrderArray.clear();
  for (const auto& iter : searchResolutionsOrder) {
    std::string resolutionDirectory = iter;
    if (!existDefault && resolutionDirectory.empty()) existDefault = true;
    if (!resolutionDirectory.empty() && resolutionDirectory.back() != '/')
      resolutionDirectory += '/';
    _searchResolutionsOrderArray.push_back(resolutionDirectory);
  }
  if (!existDefault) _searchResolutionsOrderArray.push_back("");
}

// Unlike setSearchResolutionsOrder, this keeps the full-path cache, adds no empty entry and keeps
// duplicates.
void FileUtils::addSearchResolutionsOrder(const std::string& order, bool front) {
  std::string resOrder = order;
  if (!resOrder.empty() && resOrder.back() != '/') resOrder += '/';
  if (front)
    _searchResolutionsOrderArray.insert(_searchResolutionsOrderArray.begin(), resOrder);
  else
    _searchResolutionsOrderArray.push_back(resOrder);
}

const std::vector<std::string>& FileUtils::getSearchResolutionsOrder() const {
  return _searchResolutionsOrderArray;
}

const std::vector<std::string>& FileUtils::getSearchPaths() const { return _searchPathArray; }

void FileUtils::setWritablePath(const std::string& writablePath) { _writablePath = writablePath; }

void FileUtils::setDefaultResourceRootPath(const std::string& path) { _defaultResRootPath = path; }

// Relative entries get the default root as a prefix, and every entry gets a trailing '/'. The root
// itself is appended last unless an entry already equals it: root "/res/" with {"dlc", "/abs/x"}
// gives {"/res/dlc/", "/abs/x/", "/res/"}.
void FileUtils::setSearchPaths(const std::vector<std::string>& searchPaths) {
  bool existDefaultRootPath = false;
  _fullPathCache.clear();
  _searchPathArray.clear();
  for (const auto& iter : searchPaths) {
    std::string prefix;
    if (!isAbsolutePath(iter)) prefix = _defaultResRootPath;
    std::string path = prefix + iter;
    if (!path.empty() && path.back() != '/') path += '/';
    if (!existDefaultRootPath && path == _defaultResRootPath) existDefaultRootPath = true;
    _searchPathArray.push_back(path);
  }
  if (!existDefaultRootPath) _searchPathArray.push_back(_defaultResRootPath);
}

// Builds the entry as setSearchPaths does but keeps the cache, so names resolved earlier keep
// their cached paths until it is cleared.
void FileUtils::addSearchPath(const std::string& searchpath, bool front) {
  std::string prefix;
  if (!isAbsolutePath(searchpath)) prefix = _defaultResRootPath;
  std::string path = prefix + searchpath;
  if (!path.empty() && path.back() != '/') path += '/';
  if (front)
    _searchPathArray.insert(_searchPathArray.begin(), path);
  else
    _searchPathArray.push_back(path);
}

void FileUtils::setFilenameLookupDictionary(const ValueMap& filenameLookupDict) {
  // The mapping changes which file a name resolves to, so cached results are dropped.
  _fullPathCache.clear();
  _filenameLookupDict = filenameLookupDict;
}

// Needs a "metadata" map whose "version" is 1 and a "filenames" map, which then replaces the
// lookup dictionary. Any other shape, or an empty map from getValueMapFromFile, leaves the
// dictionary as it was.
void FileUtils::loadFilenameLookupDictionaryFromFile(const std::string& filename) {
  const std::string fullPath = fullPathForFilename(filename);
  if (fullPath.empty()) return;
  FileUtils* utils = getInstance();
  if (!utils) return;
  ValueMap dict = utils->getValueMapFromFile(fullPath);
  if (dict.empty()) return;
  auto meta = dict.find("metadata");
  auto names = dict.find("filenames");
  if (meta == dict.end() || meta->second.getType() != Value::Type::MAP) return;
  if (names == dict.end() || names->second.getType() != Value::Type::MAP) return;
  const ValueMap& metadata = meta->second.asValueMap();
  auto version = metadata.find("version");
  if (version == metadata.end() || version->second.asInt() != 1) {
    log("ERROR: Invalid filename lookup dictionary version in %s", filename.c_str());
    return;
  }
  setFilenameLookupDictionary(names->second.asValueMap());
}

void FileUtils::setPopupNotify(bool notify) { s_popupNotify = notify; }
bool FileUtils::isPopupNotify() const { return s_popupNotify; }

// These value-file readers and writers return an empty container or false here.
ValueMap FileUtils::getValueMapFromFile(const std::string&) { return ValueMap(); }
ValueMap FileUtils::getValueMapFromData(const char*, int) { return ValueMap(); }
ValueVector FileUtils::getValueVectorFromFile(const std::string&) { return ValueVector(); }
bool FileUtils::writeToFile(const ValueMap&, const std::string&) { return false; }
bool FileUtils::writeValueMapToFile(const ValueMap&, const std::string&) { return false; }
bool FileUtils::writeValueVectorToFile(const ValueVector&, const std::string&) { return false; }

bool FileUtils::writeStringToFile(const std::string& dataStr, const std::string& fullPath) {
  Data data;
  data.copy(reinterpret_cast<const unsigned char*>(dataStr.data()),
            static_cast<int64_t>(dataStr.size()));
  return writeDataToFile(data, fullPath);
}

bool FileUtils::writeDataToFile(const Data& data, const std::string& fullPath) {
  // Data without bytes is written as an empty file.
  const size_t size = data.getBytes() ? static_cast<size_t>(data.getSize()) : 0;
  return replaceFile(getSuitableFOpen(fullPath), data.getBytes(), size);
}

// Prepares a temporary file beside _path. Any failure keeps the first error in _error, after which
// write and commit fail.
FileReplacement::FileReplacement(std::string path, mode_t mode) : _path(std::move(path)) {
  if (_path.empty() || _path.back() == '/') {
    fail("not a file name");
    return;
  }
  struct stat st;
  // A missing target is accepted; an existing path that is not a regular file is refused.
  if (stat(_path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
    fail("not a regular file");
    return;
  }
  // mkstemp replaces the six X's with a unique suffix and creates the file. Keeping it in the
  // target's folder lets the final rename replace the target in one step.
  _tmp = _path + ".XXXXXX";
  const int fd = mkstemp(&_tmp[0]);
  if (fd < 0) {
    fail(strerror(errno));
    _tmp.clear();
    return;
  }
  // The temporary file gets the requested mode before any bytes go in; on failure the descriptor
  // is closed and the temporary file removed.
  if (fchmod(fd, mode) != 0 || !(_file = fdopen(fd, "wb"))) {
    fail(strerror(errno));
    ::close(fd);
    discard();
  }
}

// Without a successful commit the temporary file is removed; after one, _tmp is already empty and
// nothing is unlinked.
FileReplacement::~FileReplacement() {
  if (_file) fclose(_file);
  _file = nullptr;
  discard();
}

// Keeps only the first error, so later steps cannot hide the original cause.
void FileReplacement::fail(const std::string& what) {
  if (_error.empty()) _error = what;
}

void FileReplacement::discard() {
  if (!_tmp.empty()) ::unlink(_tmp.c_str());
  _tmp.clear();
}

// Returns false once any error is recorded; zero bytes succeed without calling fwrite.
bool FileReplacement::write(const void* bytes, size_t size) {
  if (!_file || !_error.empty()) return false;
  if (size && fwrite(bytes, 1, size, _file) != size) fail(strerror(errno));
  return _error.empty();
}

// Flushes, syncs and closes the temporary file, then renames it over the target, skipping fsync
// and rename once an error is known. A second commit finds neither a file nor a temporary name and
// fails as already written.
bool FileReplacement::commit() {
  if (_file) {
    FILE* f = _file;
    _file = nullptr;
    // ferror catches a failed earlier write even when write's result was ignored.
    if (ferror(f)) fail("a write failed");
    if (fflush(f) != 0) fail(strerror(errno));
    if (_error.empty() && fsync(fileno(f)) != 0) fail(strerror(errno));
    if (fclose(f) != 0) fail(strerror(errno));
    if (_error.empty() && ::rename(_tmp.c_str(), _path.c_str()) != 0) fail(strerror(errno));
  }
  if (_error.empty() && _tmp.empty()) fail("already written");
  // On failure the temporary file is removed, so the target keeps its previous content.
  if (!_error.empty()) {
    discard();
    log("FileUtils: cannot write %s: %s", _path.c_str(), _error.c_str());
    return false;
  }
  _tmp.clear();
  // The rename itself reaches the disk with the folder's entry.
  const size_t slash = _path.rfind('/');
  // "/data/save.bin" syncs "/data/", and a bare "save.bin" syncs "."; a folder that cannot be
  // opened or synced does not change the result.
  const std::string folder = slash == std::string::npos ? "." : _path.substr(0, slash + 1);
  const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    fsync(dir);
    ::close(dir);
  }
  return true;
}

// Records a pending write error and then why, and commits. With a non-empty why, commit sees an
// error, removes the temporary file and returns false.
bool FileReplacement::abandon(const char* why) {
  if (_file && ferror(_file)) fail("a write failed");
  fail(why);
  return commit();
}

// Writes a whole file in one go; a write error carries into commit, which then returns false and
// leaves the target untouched.
bool replaceFile(const std::string& path, const void* bytes, size_t size, mode_t mode) {
  FileReplacement file(path, mode);
  file.write(bytes, size);
  return file.commit();
}

// Paths go to fopen unchanged here.
std::string FileUtils::getSuitableFOpen(const std::string& filenameUtf8) const {
  return filenameUtf8;
}

// Absolute names are checked directly; relative ones go through fullPathForFilename, which also
// caches a hit.
bool FileUtils::isFileExist(const std::string& filename) const {
  if (isAbsolutePath(filename)) return isFileExistInternal(filename);
  return !fullPathForFilename(filename).empty();
}

// Returns the text from the last '.', lower-cased and including the dot: "a/B.PNG" gives ".png",
// and a name with no '.' gives "".
std::string FileUtils::getFileExtension(const std::string& filePath) const {
  std::string fileExtension;
  size_t explicitPos = filePath.find_last_of('.');
  if (explicitPos != std::string::npos) {
    fileExtension = filePath.substr(explicitPos);
    for (auto& c : fileExtension) c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
  }
  return fileExtension;
}

// Only a leading '/' counts as absolute.
bool FileUtils::isAbsolutePath(const std::string& path) const {
  return !path.empty() && path[0] == '/';
}

bool FileUtils::isDirectoryExistInternal(const std::string& dirPath) const {
  struct stat st;
  return stat(dirPath.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Unlike file lookup, the resolution folder comes after the whole dirPath, as in "/res/" + "maps/"
// + "hd/". A hit is stored in the same cache as file names.
bool FileUtils::isDirectoryExist(const std::string& dirPath) const {
  if (isAbsolutePath(dirPath)) return isDirectoryExistInternal(dirPath);
  auto cached = _fullPathCache.find(dirPath);
  if (cached != _fullPathCache.end()) return isDirectoryExistInternal(cached->second);
  for (const auto& searchPath : _searchPathArray) {
    for (const auto& resolution : _searchResolutionsOrderArray) {
      std::string fullpath = searchPath + dirPath + resolution;
      if (isDirectoryExistInternal(fullpath)) {
        _fullPathCache.emplace(dirPath, fullpath);
        return true;
      }
    }
  }
  return false;
}

// Splits on '/' or '\\', keeping each separator, and creates each prefix in turn: "/a/b/c" gives
// "/", "/a/", "/a/b/", "/a/b/c". Existing folders are skipped and EEXIST is tolerated, so a folder
// created in the meantime is not an error.
bool FileUtils::createDirectory(const std::string& path) {
  if (isDirectoryExist(path)) return true;
  std::vector<std::string> dirs;
  size_t start = 0;
  size_t found;
  while ((found = path.find_first_of("/\\", start)) != std::string::npos) {
    dirs.push_back(path.substr(start, found - start + 1));
    start = found + 1;
  }
  if (start < path.size()) dirs.push_back(path.substr(start));

  std::string subpath;
  for (const auto& dir : dirs) {
    subpath += dir;
    DIR* d = opendir(subpath.c_str());
    if (d) {
      closedir(d);
      continue;
    }
    if (mkdir(subpath.c_str(), 0777) != 0 && errno != EEXIST) return false;
  }
  return true;
}

bool FileUtils::removeDirectory(const std::string& path) {
  if (!path.empty() && path.back() != '/') {
    log("Fail to remove directory, path must terminate with '/': %s", path.c_str());
    return false;
  }
  // FTW_DEPTH visits a folder's contents before the folder, so each folder is empty when removed.
  // FTW_PHYS removes links without following them, and up to 64 descriptors stay open.
  return nftw(path.c_str(), unlink_cb, 64, FTW_DEPTH | FTW_PHYS) == 0;
}

bool FileUtils::removeFile(const std::string& filepath) { return ::remove(filepath.c_str()) == 0; }

bool FileUtils::renameFile(const std::string& path, const std::string& oldname,
                           const std::string& name) {
  // Joins the parts directly, so path needs its own trailing '/'.
  return renameFile(path + oldname, path + name);
}

bool FileUtils::renameFile(const std::string& oldfullpath, const std::string& newfullpath) {
  return ::rename(oldfullpath.c_str(), newfullpath.c_str()) == 0;
}

// Relative names resolve through the search paths. A name that is not found gives 0, while a stat
// failure gives -1.
int64_t FileUtils::getFileSize(const std::string& filepath) {
  std::string fullpath = filepath;
  if (!isAbsolutePath(filepath)) {
    fullpath = fullPathForFilename(filepath);
    if (fullpath.empty()) return 0;
  }
  struct stat info;
  if (stat(fullpath.c_str(), &info) != 0) return -1;
  return static_cast<int64_t>(info.st_size);
}

}  // namespace kite
