/*
 * Hashes files with MD5, stages unpacked update archives and installs the staged files into a
 * storage folder as one recorded, resumable change. UpdateStaging::open or reset creates the
 * staging folder, and unpack extracts each archive into a scratch folder and only then moves the
 * tree into staging. install lists the staged files and the dropped paths as steps, writes them
 * durably to an install record, then applies each step, setting the replaced file aside in the
 * previous folder. finish must follow a true install: it removes the record, the set-aside files
 * and staging. recoverInstalls runs over records left by a killed install, completing or undoing
 * each.
 */
#include "extensions/AssetsManagerSupport.h"

#include <dirent.h>
#include <fcntl.h>
#include <openssl/evp.h>
#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <functional>
#include <set>
#include <vector>

#include "foundation/FileUtils.h"
#include "foundation/Log.h"
#include "foundation/UserDefault.h"
#include "platform/host/PropertyList.h"

namespace kite::extension {

namespace {

// unpack extracts into this folder beside the staging folder, so a failed extraction never leaves
// part of an archive in staging; it is removed before and after each unpack.
const char* const kScratchFolderName = "kite-update-unpacking/";

// lstat reports a symlink as itself rather than following it, so moveTree refuses links, being
// neither folders nor regular files.
bool isPresent(const std::string& path, struct stat* st) { return lstat(path.c_str(), st) == 0; }

// Calls visit(relative path, the entry's lstat, &descend) for every entry
// under root (ending in "/"), a folder before what it holds, without
// recursion; a folder's contents are visited when visit sets descend. Names
// are read before any is visited, so visit may move entries away.
bool walkTree(const std::string& root,
              const std::function<bool(const std::string&, const struct stat&, bool*)>& visit) {
  // A stack of folders relative to root, starting with root itself as ""; the last folder pushed
  // is read next.
  std::vector<std::string> pending{""};
  while (!pending.empty()) {
    const std::string folder = pending.back();
    pending.pop_back();
    DIR* dir = opendir((root + folder).c_str());
    // An unreadable folder ends the walk with false; entries already visited, and moved by
    // moveTree, stay where they went.
    if (!dir) return false;
    std::vector<std::string> names;
    while (dirent* entry = readdir(dir)) {
      const std::string name = entry->d_name;
      if (name != "." && name != "..") names.push_back(name);
    }
    closedir(dir);
    for (const std::string& name : names) {
      const std::string relative = folder + name;
      struct stat st;
      bool descend = false;
      // An entry that vanished between readdir and lstat, or a visit that returns false, stops the
      // whole walk.
      if (!isPresent(root + relative, &st) || !visit(relative, st, &descend)) return false;
      if (descend) pending.push_back(relative + "/");
    }
  }
  return true;
}

// Moves every entry under `from` to the same place under `to`; with `dryRun`
// only checks that each can go: a regular file over nothing or a file, a
// folder over nothing (moved whole) or a folder (merged).
bool moveTree(const std::string& from, const std::string& to, bool dryRun) {
  return walkTree(from, [&](const std::string& relative, const struct stat& st, bool* descend) {
    const std::string target = to + relative;
    struct stat there;
    const bool present = isPresent(target, &there);
    // An existing folder at the target is merged by descending into it, since a rename onto a
    // non-empty folder fails.
    if (S_ISDIR(st.st_mode) && present) {
      if (!S_ISDIR(there.st_mode)) {
        KTLOG("update staging: a file stands where the folder %s goes", target.c_str());
        return false;
      }
      *descend = true;
      return true;
    }
    // Refuses links, devices and the like, and a file over a folder; a folder over nothing falls
    // through to one rename, and since descend stays false its contents are never visited
    // separately.
    if (!S_ISDIR(st.st_mode) && (!S_ISREG(st.st_mode) || (present && S_ISDIR(there.st_mode)))) {
      KTLOG("update staging: %s cannot go to %s", relative.c_str(), target.c_str());
      return false;
    }
    // On POSIX a rename onto an existing regular file replaces it in one step.
    if (dryRun || std::rename((from + relative).c_str(), target.c_str()) == 0) return true;
    KTLOG("update staging: cannot move %s into place", target.c_str());
    return false;
  });
}

const char* const kHex = "0123456789abcdef";

// Feeds an MD5 digest through read(buffer, size) until it returns 0; "" on error.
std::string md5Of(const std::function<long(unsigned char*, size_t)>& read) {
  EVP_MD_CTX* ctx = EVP_MD_CTX_new();
  // ok chains every later call, so a failed context or init skips the digest and yields "".
  bool ok = ctx && EVP_DigestInit_ex(ctx, EVP_md5(), nullptr) == 1;
  std::vector<unsigned char> buffer(65536);
  long n = 0;
  while (ok && (n = read(buffer.data(), buffer.size())) > 0)
    ok = EVP_DigestUpdate(ctx, buffer.data(), static_cast<size_t>(n)) == 1;
  // Ending requires read to have returned exactly 0; a -1 from a read error leaves ok false and
  // the result "".
  ok = ok && n == 0;
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  ok = ok && EVP_DigestFinal_ex(ctx, digest, &length) == 1;
  EVP_MD_CTX_free(ctx);
  if (!ok) return std::string();
  std::string hex;
  for (unsigned int i = 0; i < length; ++i) {
    // High nibble then low, lowercase: a byte 0xA3 becomes "a3", and a 16-byte MD5 becomes 32
    // characters.
    hex += kHex[digest[i] >> 4];
    hex += kHex[digest[i] & 15];
  }
  return hex;
}

std::string md5OfText(const std::string& text) {
  size_t at = 0;
  return md5Of([&](unsigned char* buffer, size_t size) -> long {
    // at never passes text.size(), so the subtraction cannot wrap; after the last chunk it returns
    // 0, which ends md5Of, and empty text hashes zero bytes.
    const size_t n = std::min(size, text.size() - at);
    std::copy(text.begin() + static_cast<long>(at), text.begin() + static_cast<long>(at + n), buffer);
    at += n;
    return static_cast<long>(n);
  });
}

// The writable folder with a trailing "/", "" when it is not absolute.
std::string writableFolder(const FileUtils* files) {
  // A null FileUtils and a relative writable path both give "", which recoverInstalls takes as
  // nothing to recover.
  std::string writable = files ? files->getWritablePath() : std::string();
  if (writable.empty() || writable[0] != '/') return std::string();
  if (writable.back() != '/') writable += '/';
  return writable;
}

// A function-local static, so one hook serves every UpdateStaging; install calls it with each step
// index before the step and with the step count after the last.
std::function<void(size_t)>& stepHook() {
  static std::function<void(size_t)> hook;
  return hook;
}

void callStepHook(size_t step) {
  if (stepHook()) stepHook()(step);
}

// One change of an install: a staged file put in place (the file there set
// aside first) or a file of the storage folder dropped (set aside).
struct InstallStep {
  // Relative to the storage folder.
  std::string path;
  // False for a drop: the storage file is only set aside.
  bool put = true;
  // Size and md5 of the staged file, only for puts; recovery uses them to recognise the new file
  // in place.
  int64_t size = 0;
  std::string md5;
};

struct InstallRecord {
  std::string storage;  // relative to the writable folder, ending in "/"
  // PACKAGE makes recovery rewrite the stored version key.
  InstallPlan::Kind kind = InstallPlan::Kind::MANIFEST;
  std::string version;
  std::string previousVersion;
  std::vector<InstallStep> steps;
};

// The three folders of one storage folder an install works in.
struct Places {
  std::string storage;
  std::string staged;
  std::string previous;
  // The folder names are appended directly, so storageFolder must end in "/".
  explicit Places(const std::string& storageFolder)
      : storage(storageFolder),
        staged(storageFolder + UpdateStaging::KT_FOLDER_NAME),
        previous(storageFolder + UpdateStaging::KT_PREVIOUS_FOLDER_NAME) {}
};

bool isRegularFile(const std::string& path) {
  struct stat st;
  return isPresent(path, &st) && S_ISREG(st.st_mode);
}

// Renames from to to, making to's folder first.
bool moveFile(FileUtils* files, const std::string& from, const std::string& to) {
  // slash + 1 keeps the trailing "/" of the folder to create.
  const size_t slash = to.find_last_of('/');
  if (slash != std::string::npos && !files->isDirectoryExist(to.substr(0, slash + 1)) &&
      !files->createDirectory(to.substr(0, slash + 1))) {
    KTLOG("update install: cannot create the folder of %s", to.c_str());
    return false;
  }
  if (std::rename(from.c_str(), to.c_str()) == 0) return true;
  KTLOG("update install: cannot move %s to %s", from.c_str(), to.c_str());
  return false;
}

// Each of these may run again on what an earlier, killed run left.
bool applyStep(FileUtils* files, const Places& at, const InstallStep& step) {
  const std::string staged = at.staged + step.path;
  const std::string target = at.storage + step.path;
  const std::string previous = at.previous + step.path;
  // A put whose staged file is gone was already moved by an earlier run, so a rerun skips it.
  if (step.put && !isRegularFile(staged)) return true;  // already in place
  // The target is set aside only when nothing is in previous yet: on a rerun previous already
  // holds the original, and the new file must not replace it there. For a drop this is the whole
  // step, and a missing target is not an error.
  if (isRegularFile(target) && !isRegularFile(previous) && !moveFile(files, target, previous)) return false;
  return !step.put || moveFile(files, staged, target);
}

// True when the file at path is the new file of a put.
bool isNewFile(const std::string& path, const InstallStep& step) {
  struct stat st;
  // Size is compared first so a mismatch avoids hashing the file.
  if (!isPresent(path, &st) || !S_ISREG(st.st_mode) || st.st_size != step.size) return false;
  return md5OfFile(path) == step.md5;
}

bool undoStep(FileUtils* files, const Places& at, const InstallStep& step) {
  const std::string staged = at.staged + step.path;
  const std::string target = at.storage + step.path;
  const std::string previous = at.previous + step.path;
  bool ok = true;
  // The file in place is the new one when the old one was set aside, or when
  // it is the recorded new file.
  if (step.put && !isRegularFile(staged) && isRegularFile(target) &&
      (isRegularFile(previous) || isNewFile(target, step)))
    ok = moveFile(files, target, staged);
  // The old file is restored even when moving the new one back failed; "&& ok" keeps that earlier
  // failure.
  if (isRegularFile(previous)) ok = moveFile(files, previous, target) && ok;
  return ok;
}

// True when the new file of a put is whole, staged or already in place.
bool stepMatches(const Places& at, const InstallStep& step) {
  if (!step.put) return true;
  const std::string staged = at.staged + step.path;
  // A staged file means the put has not happened yet, so that copy is checked; otherwise the one
  // in place.
  return isNewFile(isRegularFile(staged) ? staged : at.storage + step.path, step);
}

std::string recordText(const InstallRecord& record) {
  // Compact JSON with a fixed key order; parseRecord reads by key, so the order is not relied on.
  rapidjson::StringBuffer buffer;
  rapidjson::Writer<rapidjson::StringBuffer> w(buffer);
  w.StartObject();
  w.Key("storage");
  w.String(record.storage.c_str(), static_cast<rapidjson::SizeType>(record.storage.size()));
  w.Key("kind");
  w.String(record.kind == InstallPlan::Kind::PACKAGE ? "package" : "manifest");
  w.Key("version");
  w.String(record.version.c_str(), static_cast<rapidjson::SizeType>(record.version.size()));
  w.Key("previousVersion");
  w.String(record.previousVersion.c_str(), static_cast<rapidjson::SizeType>(record.previousVersion.size()));
  w.Key("steps");
  w.StartArray();
  for (const InstallStep& step : record.steps) {
    w.StartObject();
    w.Key("path");
    w.String(step.path.c_str(), static_cast<rapidjson::SizeType>(step.path.size()));
    w.Key("put");
    w.Bool(step.put);
    if (step.put) {
      w.Key("size");
      w.Int64(step.size);
      w.Key("md5");
      // md5 is hex text from md5OfFile, so the strlen-based overload reads it whole.
      w.String(step.md5.c_str());
    }
    w.EndObject();
  }
  w.EndArray();
  w.EndObject();
  return std::string(buffer.GetString(), buffer.GetSize());
}

// ok is only ever set to false, so several calls fold their failures into one flag checked once
// afterwards.
std::string textMember(const rapidjson::Value& object, const char* key, bool* ok) {
  auto found = object.FindMember(key);
  if (found == object.MemberEnd() || !found->value.IsString()) {
    *ok = false;
    return std::string();
  }
  return std::string(found->value.GetString(), found->value.GetStringLength());
}

// False, with the reason, when the text is not a record whose paths all stay
// inside its storage folder.
bool parseRecord(const std::string& text, const FileUtils* files, InstallRecord* record, std::string* why) {
  rapidjson::Document doc;
  doc.Parse(text.data(), text.size());
  if (doc.HasParseError() || !doc.IsObject()) {
    *why = "not a JSON object";
    return false;
  }
  bool ok = true;
  record->storage = textMember(doc, "storage", &ok);
  const std::string kind = textMember(doc, "kind", &ok);
  record->version = textMember(doc, "version", &ok);
  record->previousVersion = textMember(doc, "previousVersion", &ok);
  auto steps = doc.FindMember("steps");
  if (!ok || (kind != "package" && kind != "manifest") || steps == doc.MemberEnd() || !steps->value.IsArray()) {
    *why = "a member is missing or of the wrong type";
    return false;
  }
  record->kind = kind == "package" ? InstallPlan::Kind::PACKAGE : InstallPlan::Kind::MANIFEST;
  // Places appends folder names to storage, hence the trailing "/", and the resolved folder must
  // lie inside the writable folder so a record cannot direct moves elsewhere.
  if (record->storage.empty() || record->storage.back() != '/' ||
      !isStorageInsideWritable(writableFolder(files) + record->storage, files)) {
    *why = "its storage folder \"" + record->storage + "\" is not inside the writable folder";
    return false;
  }
  for (const rapidjson::Value& item : steps->value.GetArray()) {
    InstallStep step;
    auto put = item.IsObject() ? item.FindMember("put") : item.MemberEnd();
    if (!item.IsObject() || put == item.MemberEnd() || !put->value.IsBool()) {
      *why = "a step is not an object with a \"put\" flag";
      return false;
    }
    step.path = textMember(item, "path", &ok);
    step.put = put->value.GetBool();
    if (step.put) {
      auto size = item.FindMember("size");
      step.md5 = textMember(item, "md5", &ok);
      // GetInt64 is read only after IsInt64 holds.
      ok = ok && size != item.MemberEnd() && size->value.IsInt64();
      if (ok) step.size = size->value.GetInt64();
    }
    // A step path must name a file, not a folder, be relative and stay inside the storage folder,
    // e.g. "a/b.png" passes and "/x" or "a/" fail.
    if (!ok || step.path.empty() || step.path.back() == '/' || step.path[0] == '/' ||
        !FileUtils::isContainedRelativePath(step.path)) {
      *why = "the step \"" + step.path + "\" is not a file inside the storage folder";
      return false;
    }
    record->steps.push_back(std::move(step));
  }
  return true;
}

// Makes what was renamed or removed in folder durable.
void syncFolder(const std::string& folder) {
  // O_DIRECTORY makes a non-folder fail to open; any failure here is ignored.
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

bool writeRecord(FileUtils* files, const std::string& path, const InstallRecord& record) {
  // "/w/records/x.json" gives "/w/records/"; a path without "/" gives "" because npos + 1 wraps to
  // 0.
  const std::string folder = path.substr(0, path.find_last_of('/') + 1);
  if (!files->isDirectoryExist(folder) && !files->createDirectory(folder)) return false;
  const std::string text = recordText(record);
  if (!replaceFile(path, text.data(), text.size())) return false;
  // Syncing the folder makes the record's directory entry durable before install moves any file.
  syncFolder(folder);
  return true;
}

void removeRecord(const std::string& path) {
  // A record already gone (ENOENT) counts as removed; any other failure skips the folder sync.
  if (::unlink(path.c_str()) != 0 && errno != ENOENT) {
    KTLOG("update install: cannot remove the install record %s", path.c_str());
    return;
  }
  syncFolder(path.substr(0, path.find_last_of('/') + 1));
}

// Puts back, last change first, what the steps changed; false when a file
// could not go back.
bool undoSteps(FileUtils* files, const Places& at, const std::vector<InstallStep>& steps) {
  bool ok = true;
  // Last step first, and "&& ok" keeps going after a failure so every step is tried.
  for (auto step = steps.rbegin(); step != steps.rend(); ++step) ok = undoStep(files, at, *step) && ok;
  return ok;
}

}  // namespace

// Returns "" when the file cannot be opened or a read fails.
std::string md5OfFile(const std::string& path) {
  FILE* fp = std::fopen(path.c_str(), "rb");
  if (!fp) return std::string();
  std::string hex = md5Of([fp](unsigned char* buffer, size_t size) -> long {
    const size_t n = std::fread(buffer, 1, size, fp);
    // fread returning 0 is the end of the file unless ferror is set, which becomes -1 so md5Of
    // fails.
    return n == 0 && std::ferror(fp) ? -1 : static_cast<long>(n);
  });
  std::fclose(fp);
  return hex;
}

const char* const KT_KEY_OF_VERSION = "current-version-code";
const char* const KT_KEY_OF_DOWNLOADED_VERSION = "downloaded-version-code";
const char* const KT_TEMP_PACKAGE_FILE_NAME = "kite-update-temp-package.zip";
const char* const KT_TEMP_MANIFEST_FILE_NAME = "project.manifest.temp";

// With writable "/w": "/w/" fails as not longer, "/w/./" has only a "." step and fails,
// "/w/cache/" passes.
bool isStorageInsideWritable(const std::string& folder, const FileUtils* fileUtils) {
  if (!fileUtils) return false;
  std::string writable = fileUtils->getWritablePath();
  if (writable.empty() || writable[0] != '/') return false;
  if (writable.back() != '/') writable += '/';
  if (folder.size() <= writable.size() || folder.compare(0, writable.size(), writable) != 0)
    return false;
  const std::string rest = folder.substr(writable.size());
  if (!FileUtils::isContainedRelativePath(rest)) return false;
  // At least one step that is neither empty nor ".".
  size_t start = 0;
  while (start < rest.size()) {
    size_t end = rest.find('/', start);
    if (end == std::string::npos) end = rest.size();
    const std::string step = rest.substr(start, end - start);
    if (!step.empty() && step != ".") return true;
    start = end + 1;
  }
  return false;
}

// A null fileUtils falls back to the shared FileUtils instance.
UpdateStaging::UpdateStaging(const std::string& storagePath, FileUtils* fileUtils)
    : _storage(storagePath),
      _path(storagePath + KT_FOLDER_NAME),
      _scratch(storagePath + kScratchFolderName),
      _previous(storagePath + KT_PREVIOUS_FOLDER_NAME),
      _files(fileUtils ? fileUtils : FileUtils::getInstance()) {}

// Empties the staging and scratch folders and recreates an empty staging folder.
bool UpdateStaging::reset() {
  discard();
  return open();
}

bool UpdateStaging::open() {
  if (_files->isDirectoryExist(_path) || _files->createDirectory(_path)) return true;
  KTLOG("update staging: cannot create %s", _path.c_str());
  return false;
}

bool UpdateStaging::unpack(const std::string& zip, const std::string& target, const UnpackLimits& limits) {
  // Only a prefix test: target must begin with the staging path.
  if (target.compare(0, _path.size(), _path) != 0) {
    KTLOG("update staging: %s is not inside %s", target.c_str(), _path.c_str());
    return false;
  }
  // A scratch folder left by an earlier run is cleared so the archive lands in an empty folder.
  if (_files->isDirectoryExist(_scratch)) _files->removeDirectory(_scratch);
  bool ok = _files->createDirectory(_scratch) && Unpacker::unpack(zip, _scratch, limits, _files);
  ok = ok && (_files->isDirectoryExist(target) || _files->createDirectory(target));
  // The dry run checks the whole tree first, so a type conflict anywhere fails before anything
  // moves; a rename can still fail partway through the real move.
  ok = ok && moveTree(_scratch, target, true) && moveTree(_scratch, target, false);
  // Scratch is removed whether or not the unpack succeeded.
  _files->removeDirectory(_scratch);
  return ok;
}

std::string UpdateStaging::recordPath() const {
  const std::string writable = writableFolder(_files);
  // The file name is the MD5 of the storage path relative to the writable folder, so each storage
  // folder has one fixed record file.
  return writable + KT_RECORDS_FOLDER_NAME + md5OfText(_storage.substr(writable.size())) + ".json";
}

bool UpdateStaging::install(const InstallPlan& plan) {
  if (!isStorageInsideWritable(_storage, _files)) {
    KTLOG("update staging: storage folder %s is not inside the writable folder", _storage.c_str());
    return false;
  }
  const std::string recordFile = recordPath();
  // A leftover record means old files may still be set aside; installing over it would lose them,
  // so it is left to recoverInstalls.
  if (isRegularFile(recordFile)) {
    // An install that could not be put back holds the old files aside.
    KTLOG("update staging: the install record %s of an earlier install is still there", recordFile.c_str());
    return false;
  }
  const bool staged = _files->isDirectoryExist(_path);
  // Without a staging folder there are no puts and only drops are installed.
  if (staged && !moveTree(_path, _storage, true)) return false;
  // Files set aside by an earlier install whose record is gone.
  if (_files->isDirectoryExist(_previous)) _files->removeDirectory(_previous);

  InstallRecord record;
  record.storage = _storage.substr(writableFolder(_files).size());
  record.kind = plan.kind;
  record.version = plan.version;
  record.previousVersion = plan.previousVersion;
  std::vector<std::string> puts;
  if (staged && !walkTree(_path, [&](const std::string& relative, const struct stat& st, bool* descend) {
        if (S_ISDIR(st.st_mode))
          *descend = true;
        else
          puts.push_back(relative);
        return true;
      })) {
    KTLOG("update staging: cannot read %s", _path.c_str());
    return false;
  }
  // Sorted for a fixed order, then plan.last is rotated to the end: puts [a, m, z] with last "m"
  // become [a, z, m].
  std::sort(puts.begin(), puts.end());
  auto last = std::find(puts.begin(), puts.end(), plan.last);
  if (last != puts.end()) std::rotate(last, last + 1, puts.end());
  // False when plan.last is empty or was not staged; then nothing is held back for the end.
  const bool lastFound = !plan.last.empty() && !puts.empty() && puts.back() == plan.last;
  // A path both put and dropped stays a put.
  const std::set<std::string> taken(puts.begin(), puts.end());
  for (const std::string& path : puts) {
    InstallStep step;
    step.path = path;
    step.size = _files->getFileSize(_path + path);
    step.md5 = md5OfFile(_path + path);
    // An unreadable staged file ends the install before the record is written, so nothing has
    // moved.
    if (step.md5.empty()) {
      KTLOG("update staging: cannot read %s", (_path + path).c_str());
      return false;
    }
    record.steps.push_back(std::move(step));
  }
  std::vector<InstallStep> drops;
  for (const std::string& path : plan.drops) {
    if (taken.count(path) || path.empty() || !FileUtils::isContainedRelativePath(path)) continue;
    InstallStep step;
    step.path = path;
    step.put = false;
    drops.push_back(std::move(step));
  }
  // Drops go before the held-back last put, or at the end: steps [a, z, m] with drops [d] become
  // [a, z, d, m].
  record.steps.insert(record.steps.end() - (lastFound ? 1 : 0), drops.begin(), drops.end());

  // The record is durable before any file moves, so a kill during the steps leaves it for
  // recoverInstalls.
  if (!writeRecord(_files, recordFile, record)) {
    KTLOG("update staging: cannot write the install record %s", recordFile.c_str());
    return false;
  }
  const Places at(_storage);
  for (size_t k = 0; k < record.steps.size(); ++k) {
    callStepHook(k);
    if (!applyStep(_files, at, record.steps[k])) {
      // done includes step k, which may have set the old file aside before failing.
      const std::vector<InstallStep> done(record.steps.begin(), record.steps.begin() + static_cast<long>(k + 1));
      // The record stays when a file cannot go back, for the next start.
      if (undoSteps(_files, at, done)) removeRecord(recordFile);
      return false;
    }
  }
  // The hook sees the step count once every step is applied.
  callStepHook(record.steps.size());
  return true;
}

void UpdateStaging::finish() {
  // recordPath relies on the writable prefix, so the record is only removed when storage is inside
  // it; then the set-aside old files are deleted for good, hence finish only after install
  // returned true.
  if (isStorageInsideWritable(_storage, _files)) removeRecord(recordPath());
  if (_files->isDirectoryExist(_previous)) _files->removeDirectory(_previous);
  discard();
}

bool UpdateStaging::commit(const InstallPlan& plan) {
  if (!install(plan)) return false;
  finish();
  return true;
}

void UpdateStaging::discard() {
  if (_files->isDirectoryExist(_path)) _files->removeDirectory(_path);
  if (_files->isDirectoryExist(_scratch)) _files->removeDirectory(_scratch);
}

// Replaces the one hook shared by all instances; an empty function turns it off.
void UpdateStaging::setStepHook(std::function<void(size_t)> hook) { stepHook() = std::move(hook); }

// Counts the records that parsed, including those left in place because undoing failed.
int UpdateStaging::recoverInstalls(FileUtils* files) {
  if (!files) files = FileUtils::getInstance();
  const std::string writable = writableFolder(files);
  if (writable.empty()) return 0;
  const std::string folder = writable + KT_RECORDS_FOLDER_NAME;
  DIR* dir = opendir(folder.c_str());
  if (!dir) return 0;
  std::vector<std::string> names;
  while (dirent* entry = readdir(dir)) {
    const std::string name = entry->d_name;
    if (name != "." && name != "..") names.push_back(name);
  }
  closedir(dir);
  // Sorted so records are handled in a fixed order.
  std::sort(names.begin(), names.end());
  int acted = 0;
  for (const std::string& name : names) {
    const std::string path = folder + name;
    // What a killed record write left beside its record.
    if (name.size() < 5 || name.compare(name.size() - 5, 5, ".json") != 0) {
      if (isRegularFile(path)) ::unlink(path.c_str());
      continue;
    }
    InstallRecord record;
    std::string why;
    const int64_t size = files->getFileSize(path);
    // A size of -1 or over 64 MiB reads nothing, so the record fails to parse and is removed.
    const std::string text = size >= 0 && size <= (int64_t{64} << 20) ? files->getStringFromFile(path) : std::string();
    if (!parseRecord(text, files, &record, &why)) {
      KTLOG("update install: the install record %s is refused (%s) and removed", path.c_str(), why.c_str());
      removeRecord(path);
      continue;
    }
    ++acted;
    const Places at(writable + record.storage);
    // The install is completed only if every put's new file is whole, staged or in place;
    // otherwise all steps are undone, and undoStep only moves files it finds, so steps never
    // applied cost nothing.
    const bool whole = std::all_of(record.steps.begin(), record.steps.end(),
                                   [&](const InstallStep& step) { return stepMatches(at, step); });
    bool completed = whole;
    for (size_t k = 0; completed && k < record.steps.size(); ++k)
      completed = applyStep(files, at, record.steps[k]);
    // When undoing fails the record, staging and previous folders all stay for the next start.
    if (!completed && !undoSteps(files, at, record.steps)) {
      KTLOG("update install: %s cannot be put back as it was; the record %s stays", at.storage.c_str(),
            path.c_str());
      continue;
    }
    if (record.kind == InstallPlan::Kind::PACKAGE) {
      UserDefault* defaults = UserDefault::getInstance();
      // The stored version becomes the record's version when completed, otherwise the version
      // before it.
      defaults->setStringForKey(KT_KEY_OF_VERSION, completed ? record.version : record.previousVersion);
      defaults->flush();
      // The temporary package is removed only once its install completed.
      if (completed) files->removeFile(at.storage + KT_TEMP_PACKAGE_FILE_NAME);
    } else if (!completed) {
      // Its download states name staged files that go now: the next update starts afresh.
      files->removeFile(at.storage + KT_TEMP_MANIFEST_FILE_NAME);
    }
    KTLOG("update install: the interrupted install of version %s in %s was %s", record.version.c_str(),
          at.storage.c_str(), completed ? "completed" : "undone (its files were not all there)");
    removeRecord(path);
    // The set-aside and staged files go only after the record is removed.
    if (files->isDirectoryExist(at.previous)) files->removeDirectory(at.previous);
    if (files->isDirectoryExist(at.staged)) files->removeDirectory(at.staged);
  }
  return acted;
}

}  // namespace kite::extension
