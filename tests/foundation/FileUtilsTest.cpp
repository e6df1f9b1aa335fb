#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zip.h>

#include <csignal>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "foundation/FileUtils.h"
#include "foundation/Image.h"
#include "foundation/UserDefault.h"
#include "platform/host/FileUtilsHost.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

using kite::FileUtils;
using kite::test::TempDir;

namespace {

// Records every directory the lookup asks the platform about.
class RecordingFileUtils : public kite::FileUtilsHost {
 public:
  mutable std::vector<std::string> directories;
  bool initForTest() { return init(); }

 protected:
  std::string getFullPathForDirectoryAndFilename(const std::string& directory,
                                                 const std::string& filename) const override {
    directories.push_back(directory);
    return FileUtilsHost::getFullPathForDirectoryAndFilename(directory, filename);
  }
};

class FileUtilsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    FileUtils::destroyInstance();
    kite::FileUtilsHost::setResourceFolder(res.path());
    fu = FileUtils::getInstance();
    ASSERT_NE(fu, nullptr);
  }
  void TearDown() override {
    FileUtils::destroyInstance();
    kite::FileUtilsHost::setResourceFolder("");
  }
  TempDir res;
  FileUtils* fu = nullptr;
};

}  // namespace

// Search paths are the outer loop, resolution directories the inner one.
TEST_F(FileUtilsTest, SearchOrderIsPathsThenResolutions) {
  RecordingFileUtils rec;
  ASSERT_TRUE(rec.initForTest());
  rec.setSearchPaths({"a"});
  rec.setSearchResolutionsOrder({"hd"});
  EXPECT_EQ(rec.fullPathForFilename("x.png"), "");
  EXPECT_EQ(rec.directories, (std::vector<std::string>{"a/hd/", "a/", "hd/", ""}));

  res.write("hd/x.png", "h");
  res.write("a/x.png", "a");
  EXPECT_EQ(rec.fullPathForFilename("x.png"), res.path() + "a/x.png");

  // The name's own directory goes between search path and resolution directory.
  rec.directories.clear();
  res.write("a/ui/hd/btn.png", "b");
  EXPECT_EQ(rec.fullPathForFilename("ui/btn.png"), res.path() + "a/ui/hd/btn.png");
  EXPECT_EQ(rec.directories, (std::vector<std::string>{"a/ui/hd/"}));
}

// The list setters add "/" and keep the default entry last unless given.
TEST_F(FileUtilsTest, SearchListsAreNormalised) {
  using V = std::vector<std::string>;
  fu->setSearchPaths({});
  EXPECT_EQ(fu->getSearchPaths(), V{""});
  fu->setSearchPaths({"res", "/abs/dir/", ""});
  EXPECT_EQ(fu->getSearchPaths(), (V{"res/", "/abs/dir/", ""}));
  fu->setSearchResolutionsOrder({"hd"});
  EXPECT_EQ(fu->getSearchResolutionsOrder(), (V{"hd/", ""}));
  fu->setSearchResolutionsOrder({"", "hd"});
  EXPECT_EQ(fu->getSearchResolutionsOrder(), (V{"", "hd/"}));
  fu->addSearchResolutionsOrder("sd", true);
  EXPECT_EQ(fu->getSearchResolutionsOrder().front(), "sd/");
  fu->setDefaultResourceRootPath("/root/");
  fu->addSearchPath("src", true);
  EXPECT_EQ(fu->getSearchPaths().front(), "/root/src/");
  fu->setSearchPaths({"res"});
  EXPECT_EQ(fu->getSearchPaths(), (V{"/root/res/", "/root/"}));
}

// Empty and absolute names skip the search; a miss is not cached.
TEST_F(FileUtilsTest, EmptyAbsoluteAndMissingNames) {
  EXPECT_EQ(fu->fullPathForFilename(""), "");
  EXPECT_EQ(fu->fullPathForFilename("/no/such/file"), "/no/such/file");
  EXPECT_EQ(fu->fullPathForFilename("late.txt"), "");
  EXPECT_TRUE(fu->getFullPathCache().empty());
  res.write("late.txt", "x");
  EXPECT_EQ(fu->fullPathForFilename("late.txt"), res.path() + "late.txt");
}

// A cached name keeps its location after addSearchPath until the cache is purged.
TEST_F(FileUtilsTest, CacheHoldsUntilPurged) {
  res.write("x.png", "root");
  res.write("front/x.png", "front");
  EXPECT_EQ(fu->fullPathForFilename("x.png"), res.path() + "x.png");
  fu->addSearchPath("front", true);
  EXPECT_EQ(fu->fullPathForFilename("x.png"), res.path() + "x.png");
  fu->purgeCachedEntries();
  EXPECT_EQ(fu->fullPathForFilename("x.png"), res.path() + "front/x.png");
  // setSearchPaths clears it too.
  fu->setSearchPaths({});
  EXPECT_EQ(fu->fullPathForFilename("x.png"), res.path() + "x.png");
}

// The lookup file renames requests only with version 1 and both dictionaries.
TEST_F(FileUtilsTest, FilenameLookupFile) {
  res.write("new.png", "n");
  const char* head = "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict>";
  res.write("bad.plist", std::string(head) +
                             "<key>metadata</key><dict><key>version</key><integer>2</integer></dict>"
                             "<key>filenames</key><dict><key>old.png</key><string>new.png</string>"
                             "</dict></dict></plist>");
  res.write("good.plist", std::string(head) +
                              "<key>metadata</key><dict><key>version</key><integer>1</integer></dict>"
                              "<key>filenames</key><dict><key>old.png</key><string>new.png</string>"
                              "</dict></dict></plist>");
  fu->loadFilenameLookupDictionaryFromFile("bad.plist");
  EXPECT_TRUE(fu->getFilenameLookupDictionary().empty());
  fu->loadFilenameLookupDictionaryFromFile("missing.plist");
  EXPECT_TRUE(fu->getFilenameLookupDictionary().empty());
  fu->loadFilenameLookupDictionaryFromFile("good.plist");
  EXPECT_EQ(fu->fullPathForFilename("old.png"), res.path() + "new.png");
  // The cache is keyed by the requested name.
  EXPECT_EQ(fu->getFullPathCache().count("old.png"), 1u);
  EXPECT_EQ(fu->fullPathFromRelativeFile("old.png", "ui/a.plist"), "ui/new.png");
  EXPECT_EQ(fu->fullPathFromRelativeFile("b.png", "ui/a.plist"), "ui/b.png");
  EXPECT_EQ(fu->fullPathFromRelativeFile("b.png", "a.plist"), "b.png");
}

TEST_F(FileUtilsTest, ExtensionsAndAbsolutePaths) {
  struct Case {
    const char* path;
    const char* ext;
  } cases[] = {{"A.PNG", ".png"}, {"dir.old/file", ".old/file"}, {"noext", ""}, {"a.b.TxT", ".txt"}};
  for (const auto& c : cases) EXPECT_EQ(fu->getFileExtension(c.path), c.ext) << c.path;
  EXPECT_TRUE(fu->isAbsolutePath("/x"));
  EXPECT_FALSE(fu->isAbsolutePath("x/"));
  EXPECT_FALSE(fu->isAbsolutePath(""));
}

// Whole-file reads: text stops at a zero byte, empty files give nothing.
TEST_F(FileUtilsTest, WholeFileReads) {
  res.write("z.txt", std::string("abc\0def", 7));
  res.write("empty.txt", "");
  res.write("b.bin", std::string("\x01\x00\x02", 3));
  EXPECT_EQ(fu->getStringFromFile("z.txt"), "abc");
  EXPECT_EQ(fu->getStringFromFile("empty.txt"), "");
  EXPECT_EQ(fu->getStringFromFile("missing.txt"), "");
  kite::Data empty = fu->getDataFromFile("empty.txt");
  EXPECT_TRUE(empty.isNull());
  EXPECT_EQ(empty.getBytes(), nullptr);
  kite::Data bin = fu->getDataFromFile("b.bin");
  ASSERT_EQ(bin.getSize(), 3);
  EXPECT_EQ(bin.getBytes()[2], 2);
  EXPECT_TRUE(fu->getDataFromFile("").isNull());

  ssize_t size = 99;
  unsigned char* raw = fu->getFileData("b.bin", "rb", &size);
  ASSERT_NE(raw, nullptr);
  EXPECT_EQ(size, 3);
  free(raw);
  EXPECT_EQ(fu->getFileData("missing", "rb", &size), nullptr);
  EXPECT_EQ(size, 0);
  // A directory is not a file to read.
  res.write("d/f", "");
  EXPECT_EQ(fu->getFileData(res.path() + "d", "rb", &size), nullptr);
  EXPECT_TRUE(fu->getDataFromFile(res.path() + "d").isNull());
}

TEST_F(FileUtilsTest, FileSizeAndExistence) {
  res.write("five.txt", "12345");
  EXPECT_EQ(fu->getFileSize("five.txt"), 5);
  EXPECT_EQ(fu->getFileSize("missing.txt"), 0);
  EXPECT_EQ(fu->getFileSize(res.path() + "missing.txt"), -1);
  EXPECT_TRUE(fu->isFileExist("five.txt"));
  EXPECT_TRUE(fu->isFileExist(res.path() + "five.txt"));
  EXPECT_FALSE(fu->isFileExist("missing.txt"));
  EXPECT_FALSE(fu->isFileExist(""));
}

TEST_F(FileUtilsTest, WritesAndRenames) {
  const std::string p = res.path() + "w.txt";
  EXPECT_TRUE(fu->writeStringToFile("hello", p));
  EXPECT_EQ(fu->getStringFromFile(p), "hello");
  EXPECT_TRUE(fu->writeStringToFile("", p));
  EXPECT_EQ(fu->getFileSize(p), 0);
  EXPECT_FALSE(fu->writeStringToFile("x", res.path() + "no/such/dir/f"));
  EXPECT_TRUE(fu->renameFile(res.path(), "w.txt", "v.txt"));
  EXPECT_TRUE(fu->isFileExist(res.path() + "v.txt"));
  EXPECT_FALSE(fu->renameFile(res.path(), "w.txt", "u.txt"));
  EXPECT_TRUE(fu->removeFile(res.path() + "v.txt"));
  EXPECT_FALSE(fu->removeFile(res.path() + "v.txt"));
}

// The names of the entries in a folder.
std::vector<std::string> entriesOf(const std::string& dir) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir)) names.push_back(e.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

// Runs `write` in a child process whose files cannot grow past `limit` bytes,
// with SIGXFSZ ignored so that a write past it fails (EFBIG) part-way. The
// child's exit code: 0 when the write answered false with a line naming
// `path`, 1 when it answered true, 2 when it answered false without the line.
int writeUnderFileSizeLimit(rlim_t limit, const std::string& path, const std::function<bool()>& write) {
  const pid_t child = fork();
  if (child == 0) {
    signal(SIGXFSZ, SIG_IGN);
    struct rlimit rl = {limit, limit};
    setrlimit(RLIMIT_FSIZE, &rl);
    kite::test::LogCapture logs;
    const bool answer = write();
    _exit(answer ? 1 : logs.contains(path) ? 0 : 2);
  }
  int status = 0;
  waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 100 + WTERMSIG(status);
}

// Every writer of a player's file, cut short part-way by a file-size limit,
// answers false with a line naming the file, leaves the old file byte for
// byte and leaves no temporary file beside it.
TEST_F(FileUtilsTest, WriteCutShortKeepsTheOldFile) {
  const std::string big(400000, 'x');
  const std::string save = res.path() + "saves/slot.dat";
  // The old file is a property list, so the user defaults read it as theirs.
  const std::string old = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict><key>name</key><string>" +
                          std::string(900, 'o') + "</string></dict></plist>\n";
  kite::Image image;
  std::vector<unsigned char> pixels(512 * 512 * 4, 0);
  uint32_t noise = 1;  // xorshift: pixels that do not compress
  for (auto& p : pixels) {
    noise ^= noise << 13, noise ^= noise >> 17, noise ^= noise << 5;
    p = static_cast<unsigned char>(noise);
  }
  ASSERT_TRUE(image.initWithRawData(pixels.data(), static_cast<ssize_t>(pixels.size()), 512, 512, 8));
  const struct {
    const char* name;
    const char* file;
    std::function<bool()> write;
  } writers[] = {
      {"writeStringToFile", "slot.dat", [&] { return fu->writeStringToFile(big, save); }},
      {"writeDataToFile", "slot.dat",
       [&] {
         kite::Data data;
         data.copy(reinterpret_cast<const unsigned char*>(big.data()), static_cast<int64_t>(big.size()));
         return fu->writeDataToFile(data, save);
       }},
      {"writeToFile", "slot.dat", [&] { return fu->writeToFile({{"name", kite::Value(big)}}, save); }},
      {"writeValueVectorToFile", "slot.dat", [&] { return fu->writeValueVectorToFile({kite::Value(big)}, save); }},
      {"saveToFile", "slot.png", [&] { return image.saveToFile(res.path() + "saves/slot.png", false); }},
      {"UserDefault::flush", "UserDefaults.plist",
       [&] {
         kite::UserDefault::destroyInstance();
         fu->setWritablePath(res.path() + "saves/");
         kite::UserDefault::getInstance()->setStringForKey("name", big);
         kite::UserDefault::getInstance()->flush();
         return false;  // flush has no answer; the file is what counts
       }},
  };
  for (const auto& w : writers) {
    SCOPED_TRACE(w.name);
    const std::string target = res.write(std::string("saves/") + w.file, old);
    const auto before = entriesOf(res.path() + "saves");
    EXPECT_EQ(writeUnderFileSizeLimit(100 * 1024, target, w.write), 0);
    EXPECT_EQ(fu->getStringFromFile(target), old);
    EXPECT_EQ(entriesOf(res.path() + "saves"), before);
  }
  // Without the limit the same writes replace the file whole.
  EXPECT_TRUE(fu->writeStringToFile(big, save));
  EXPECT_EQ(fu->getFileSize(save), 400000);
}

// Destinations that cannot take the file: a refusal with the path named, and
// nothing made or changed.
TEST_F(FileUtilsTest, WriteToUnwritableDestinations) {
  const std::string file = res.write("plain.txt", "plain");
  res.write("folder/inside.txt", "in");
  const std::string paths[] = {
      file + "/save.dat",                 // below a regular file
      res.path() + "no/such/dir/f",       // a missing folder
      res.path() + "folder",              // a folder
      res.path() + "folder/",             // no file name
      "/dev/full",                        // a device
      "",
  };
  for (const std::string& path : paths) {
    SCOPED_TRACE(path);
    kite::test::LogCapture logs;
    EXPECT_FALSE(fu->writeStringToFile("x", path));
    EXPECT_TRUE(logs.contains("cannot write " + path));
    EXPECT_EQ(logs.lines().size(), 1u);
  }
  struct stat st;
  ASSERT_EQ(stat("/dev/full", &st), 0);
  EXPECT_TRUE(S_ISCHR(st.st_mode));
  EXPECT_EQ(fu->getStringFromFile(file), "plain");
  EXPECT_EQ(entriesOf(res.path()), (std::vector<std::string>{"folder", "plain.txt"}));
  EXPECT_EQ(entriesOf(res.path() + "folder"), std::vector<std::string>{"inside.txt"});
}

// A replacement sets the mode asked for, leaves no temporary file, and one
// let go without commit leaves the destination as it was.
TEST_F(FileUtilsTest, FileReplacement) {
  const std::string path = res.path() + "f";
  ASSERT_TRUE(kite::replaceFile(path, "one", 3, 0600));
  ASSERT_TRUE(kite::replaceFile(path, "two", 3, 0600));
  struct stat st;
  ASSERT_EQ(stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_EQ(fu->getStringFromFile(path), "two");
  {
    kite::FileReplacement abandoned(path);
    ASSERT_NE(abandoned.stream(), nullptr);
    EXPECT_TRUE(abandoned.write("three", 5));
  }
  EXPECT_EQ(fu->getStringFromFile(path), "two");
  EXPECT_EQ(entriesOf(res.path()), std::vector<std::string>{"f"});
}

// Directories: nested creation, relative lookup through the search paths, and
// removal without a shell, without following links.
TEST_F(FileUtilsTest, DirectoryOperations) {
  const std::string nested = res.path() + "x/y/z";
  EXPECT_TRUE(fu->createDirectory(nested));
  EXPECT_TRUE(fu->isDirectoryExist(nested));
  EXPECT_TRUE(fu->createDirectory(nested));
  res.write("x/y/z/file", "f");
  // Relative directories are found under absolute search paths.
  fu->setSearchPaths({res.path()});
  EXPECT_TRUE(fu->isDirectoryExist("x/y"));
  EXPECT_FALSE(fu->isDirectoryExist("x/nope"));

  // Refused without the trailing "/", nothing removed.
  EXPECT_FALSE(fu->removeDirectory(res.path() + "x"));
  EXPECT_TRUE(fu->isDirectoryExist(nested));

  // A name with shell characters is just a name; a link's target survives.
  TempDir outside;
  outside.write("keep.txt", "k");
  const std::string odd = res.path() + "we ird'; touch \"$HOME/x\"/";
  ASSERT_TRUE(fu->createDirectory(odd));
  ASSERT_EQ(symlink(outside.path().c_str(), (odd + "link").c_str()), 0);
  res.write("we ird'; touch \"$HOME/x\"/a.txt", "a");
  EXPECT_TRUE(fu->removeDirectory(odd));
  EXPECT_FALSE(fu->isDirectoryExist(odd));
  EXPECT_TRUE(fu->isFileExist(outside.path() + "keep.txt"));

  EXPECT_TRUE(fu->removeDirectory(res.path() + "x/"));
  EXPECT_FALSE(fu->isDirectoryExist(res.path() + "x"));
  EXPECT_FALSE(fu->removeDirectory(res.path() + "gone/"));
  EXPECT_FALSE(fu->removeDirectory(""));
}

// A name without a separator creates one folder under the current directory.
TEST_F(FileUtilsTest, CreateRelativeDirectory) {
  char cwd[4096];
  ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
  ASSERT_EQ(chdir(res.path().c_str()), 0);
  EXPECT_TRUE(fu->createDirectory("single"));
  struct stat st;
  EXPECT_EQ(stat((res.path() + "single").c_str(), &st), 0);
  ASSERT_EQ(chdir(cwd), 0);
}

namespace {

std::string makeZip(const TempDir& dir, const std::string& entry, const std::string& contents) {
  const std::string path = dir.path() + "a.zip";
  zipFile z = zipOpen(path.c_str(), APPEND_STATUS_CREATE);
  zip_fileinfo info{};
  zipOpenNewFileInZip(z, entry.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                      Z_DEFAULT_COMPRESSION);
  zipWriteInFileInZip(z, contents.data(), static_cast<unsigned>(contents.size()));
  zipCloseFileInZip(z);
  zipClose(z, nullptr);
  return path;
}

// Overwrites the uncompressed size in the central directory entry.
void patchDeclaredSize(const std::string& path, uint32_t size) {
  FILE* f = fopen(path.c_str(), "r+b");
  std::string bytes;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, f)) > 0) bytes.append(buf, n);
  size_t at = bytes.find("PK\x01\x02");
  ASSERT_NE(at, std::string::npos);
  fseek(f, static_cast<long>(at + 24), SEEK_SET);
  unsigned char le[4] = {static_cast<unsigned char>(size), static_cast<unsigned char>(size >> 8),
                         static_cast<unsigned char>(size >> 16),
                         static_cast<unsigned char>(size >> 24)};
  fwrite(le, 1, 4, f);
  fclose(f);
}

}  // namespace

// Zip entries: found by exact name; a short or oversized entry is a failure.
TEST_F(FileUtilsTest, ZipEntries) {
  const std::string text(5000, 'q');
  std::string zip = makeZip(res, "dir/Entry.txt", text);
  ssize_t size = 0;
  unsigned char* bytes = fu->getFileDataFromZip(zip, "dir/Entry.txt", &size);
  ASSERT_NE(bytes, nullptr);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(bytes), static_cast<size_t>(size)), text);
  free(bytes);
  EXPECT_EQ(fu->getFileDataFromZip(zip, "dir/entry.txt", &size), nullptr);
  EXPECT_EQ(size, 0);
  EXPECT_EQ(fu->getFileDataFromZip("", "x", &size), nullptr);
  EXPECT_EQ(fu->getFileDataFromZip(res.path() + "none.zip", "x", &size), nullptr);

  kite::test::LogCapture logs;
  patchDeclaredSize(zip, 6000);
  EXPECT_EQ(fu->getFileDataFromZip(zip, "dir/Entry.txt", &size), nullptr);
  EXPECT_EQ(size, 0);
  patchDeclaredSize(zip, 0xFFFFFFF0u);
  EXPECT_EQ(fu->getFileDataFromZip(zip, "dir/Entry.txt", &size), nullptr);
  EXPECT_TRUE(logs.contains("more than allowed"));
}

// Names taken from data files stay in their folder: no absolute path, backslash or ".." step.
TEST(FileUtilsPaths, ContainedRelativePaths) {
  struct Case {
    const char* path;
    bool parentStep, contained;
  } cases[] = {
      {"a.png", false, true},        {"sub/a.png", false, true},   {"..", true, false},
      {"../a.png", true, false},     {"sub/../a.png", true, false}, {"sub/..", true, false},
      {"..a/b.png", false, true},    {"/abs/a.png", false, false}, {"a\\b.png", false, false},
      {"", false, false},            {"/x/../y", true, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(kite::FileUtils::hasParentDirectoryStep(c.path), c.parentStep) << c.path;
    EXPECT_EQ(kite::FileUtils::isContainedRelativePath(c.path), c.contained) << c.path;
  }
}
