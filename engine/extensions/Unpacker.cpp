/*
 * Extracts a zip archive by walking its entries through FileUtils and writing each one under a
 * target folder. isSafeEntryName screens every name. The visitor lambda in unpack counts entries
 * and bytes against UnpackLimits, creates folders, and streams each file's content into a newly
 * opened file. The visitor returns false on the first refused or damaged entry, and the result of
 * walkZipEntries is what unpack returns.
 */
#include "extensions/Unpacker.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>

#include "foundation/FileUtils.h"
#include "foundation/Log.h"

namespace kite::extension {

namespace {

// The bound is exclusive, so a 512-byte name is refused and a 511-byte name passes.
constexpr size_t kMaxEntryNameLength = 512;

// Keeps the trailing slash so the result can be used as a folder path: "a/b/c.txt" gives "a/b/",
// and a path with no slash gives an empty string.
std::string parentOf(const std::string& path) {
  size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

}  // namespace

bool Unpacker::isSafeEntryName(const std::string& name) {
  if (name.size() >= kMaxEntryNameLength || !FileUtils::isContainedRelativePath(name))
    return false;
  // Refuses a drive prefix such as "C:". The cast to unsigned char keeps isalpha defined for bytes
  // above 127.
  if (name.size() >= 2 && std::isalpha(static_cast<unsigned char>(name[0])) && name[1] == ':')
    return false;
  // An embedded NUL would cut the path short once it reaches open as a C string.
  return name.find('\0') == std::string::npos;
}

bool Unpacker::unpack(const std::string& zipPath, const std::string& targetFolder,
                      const UnpackLimits& limits, FileUtils* fileUtils) {
  FileUtils* files = fileUtils ? fileUtils : FileUtils::getInstance();
  // Entry names are appended with no separator, so without the slash, "out" plus "a.txt" would
  // become "outa.txt".
  if (targetFolder.empty() || targetFolder.back() != '/') {
    KTLOG("Unpacker: target folder \"%s\" must end with /", targetFolder.c_str());
    return false;
  }
  uint64_t entries = 0;
  uint64_t total = 0;
  auto visit = [&](const FileUtils::ZipEntryInfo& entry, const FileUtils::ZipEntryReader& read) {
    // The count comes before any other check, so refused entries count too; with the default
    // 65536, the 65537th entry stops the walk.
    if (++entries > limits.maxEntries) {
      KTLOG("Unpacker: %s has more than %llu entries", zipPath.c_str(),
            static_cast<unsigned long long>(limits.maxEntries));
      return false;
    }
    if (!isSafeEntryName(entry.name)) {
      KTLOG("Unpacker: refused entry name \"%s\" in %s", entry.name.c_str(), zipPath.c_str());
      return false;
    }
    const std::string out = targetFolder + entry.name;
    // A trailing slash marks a folder entry. It is created and carries no data.
    if (entry.name.back() == '/') {
      if (!files->createDirectory(out)) {
        KTLOG("Unpacker: cannot create folder %s", out.c_str());
        return false;
      }
      return true;
    }
    // The upper 16 bits of the external attributes hold the Unix mode. Zero file-type bits pass,
    // while a link, device or other non-regular type is refused.
    uint32_t mode = entry.externalAttributes >> 16;
    if ((mode & S_IFMT) != 0 && !S_ISREG(mode)) {
      KTLOG("Unpacker: entry \"%s\" is not a regular file", entry.name.c_str());
      return false;
    }
    // Compares against the remaining allowance so the sum cannot overflow. For example, with a
    // limit of 100, a total of 90 and an entry of 20: 20 > 10, so the entry is refused.
    if (entry.uncompressedSize > limits.maxTotalBytes - total) {
      KTLOG("Unpacker: %s unpacks to more than %llu bytes", zipPath.c_str(),
            static_cast<unsigned long long>(limits.maxTotalBytes));
      return false;
    }
    total += entry.uncompressedSize;
    const std::string parent = parentOf(out);
    // A file entry may arrive before its folder entry, or with no folder entry at all.
    if (!files->isDirectoryExist(parent) && !files->createDirectory(parent)) {
      KTLOG("Unpacker: cannot create folder %s", parent.c_str());
      return false;
    }
    // A link already at the path is not followed.
    int fd = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644);
    // On success fdopen takes over fd. When it fails, the descriptor is still open and is closed
    // below.
    FILE* fp = fd >= 0 ? fdopen(fd, "wb") : nullptr;
    if (!fp) {
      if (fd >= 0) close(fd);
      KTLOG("Unpacker: cannot write %s", out.c_str());
      return false;
    }
    // The reader hands chunks to this sink, and a short write makes the sink return false.
    bool ok = read([fp](const unsigned char* bytes, size_t size) {
      return fwrite(bytes, 1, size, fp) == size;
    });
    // fclose flushes buffered bytes, so its failure also means the file may be incomplete.
    if (fclose(fp) != 0) ok = false;
    if (!ok) {
      KTLOG("Unpacker: entry \"%s\" of %s is damaged", entry.name.c_str(), zipPath.c_str());
      // Only the damaged file is removed. Entries written earlier stay.
      files->removeFile(out);
    }
    return ok;
  };
  return files->walkZipEntries(zipPath, visit);
}

}  // namespace kite::extension
