/*
 * Tests the archive unpacker on zip files built on the spot with the minizip API. writeZip writes
 * deflated entries, optionally with Unix mode bits. Each test unpacks into a fresh temporary
 * folder and reads the results back through FileUtils. One test checks that plain files, nested
 * paths without folder entries, empty folders and a multi-megabyte entry come out whole. Another
 * runs a table of hostile names, a symlink entry and entry or byte limits, and expects a refusal,
 * a given log line and no file outside the target. The last checks that missing, non-zip and
 * corrupted archives fail; a LogCapture must be alive during unpack to catch its messages.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <zip.h>

#include <string>
#include <utility>
#include <vector>

#include "extensions/Unpacker.h"
#include "foundation/FileUtils.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

namespace kite::test {
namespace {

using extension::Unpacker;

struct ZipEntry {
  std::string name;
  std::string data;
  uint32_t mode = 0;  // Unix mode for the external attributes; 0 for none
};

// Writes a deflated archive with the entries in order.
void writeZip(const std::string& path, const std::vector<ZipEntry>& entries) {
  zipFile zf = zipOpen(path.c_str(), APPEND_STATUS_CREATE);
  ASSERT_NE(zf, nullptr);
  for (const ZipEntry& e : entries) {
    zip_fileinfo info = {};
    // The Unix mode goes in the high 16 bits of the external attributes; for example, S_IFLNK |
    // 0777 marks the "link" entry as a symlink.
    info.external_fa = static_cast<uLong>(e.mode) << 16;
    ASSERT_EQ(zipOpenNewFileInZip(zf, e.name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr,
                                  Z_DEFLATED, Z_DEFAULT_COMPRESSION),
              ZIP_OK);
    // Empty entries, such as the folder entry "empty/", get no write call.
    if (!e.data.empty()) {
      ASSERT_EQ(zipWriteInFileInZip(zf, e.data.data(), static_cast<unsigned>(e.data.size())),
                ZIP_OK);
    }
    zipCloseFileInZip(zf);
  }
  zipClose(zf, nullptr);
}

std::string readFile(const std::string& path) {
  return FileUtils::getInstance()->getStringFromFile(path);
}

// Files land under the target with their folders made, also without folder entries;
// chunked reads keep entries larger than one chunk whole.
TEST(UnpackerTest, UnpacksFilesAndFolders) {
  TempDir dir;
  // This is 3 MiB of 'x' with a letter at every 4096th byte; byte 4096 gets 'a' + 4096 % 26 = 'o'.
  // A chunk dropped or moved would therefore not compare equal.
  std::string big(3u << 20, 'x');
  for (size_t i = 0; i < big.size(); i += 4096) big[i] = static_cast<char>('a' + i % 26);
  std::string zip = dir.path() + "pack.zip";
  writeZip(zip, {{"top.txt", "top"}, {"deep/er/leaf.txt", "leaf"}, {"empty/", ""},
                 {"big.bin", big}, {"mode.txt", "m", S_IFREG | 0644}});
  std::string out = dir.path() + "out/";
  ASSERT_TRUE(FileUtils::getInstance()->createDirectory(out));
  ASSERT_TRUE(Unpacker::unpack(zip, out));
  EXPECT_EQ(readFile(out + "top.txt"), "top");
  EXPECT_EQ(readFile(out + "deep/er/leaf.txt"), "leaf");
  EXPECT_TRUE(FileUtils::getInstance()->isDirectoryExist(out + "empty/"));
  EXPECT_EQ(readFile(out + "big.bin"), big);
  EXPECT_EQ(readFile(out + "mode.txt"), "m");
}

// Names that could leave the target, links, and archives over their limits are
// refused with a log line, and nothing is written outside the target.
TEST(UnpackerTest, RefusesUnsafeEntriesAndLimits) {
  struct Case {
    const char* what;
    std::vector<ZipEntry> entries;
    extension::UnpackLimits limits;
    const char* logged;
  } cases[] = {
      {"parent step", {{"ok.txt", "1"}, {"../escape.txt", "x"}}, {}, "refused entry name"},
      {"absolute", {{"/tmp/escape.txt", "x"}}, {}, "refused entry name"},
      {"drive", {{"C:/escape.txt", "x"}}, {}, "refused entry name"},
      {"backslash", {{"a\\..\\..\\escape.txt", "x"}}, {}, "refused entry name"},
      {"long name", {{std::string(512, 'n'), "x"}}, {}, "refused entry name"},
      {"link", {{"link", "/etc/passwd", S_IFLNK | 0777}}, {}, "not a regular file"},
      {"entries", {{"a", "1"}, {"b", "2"}, {"c", "3"}}, {2, 1u << 20}, "more than 2 entries"},
      {"bytes", {{"a", std::string(600, 'a')}, {"b", std::string(600, 'b')}}, {10, 1000},
       "more than 1000 bytes"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    std::string zip = dir.path() + "bad.zip";
    writeZip(zip, c.entries);
    // The target is two levels deep, so one "../" step would land in a/ and two in the temp root;
    // the checks below look at both places.
    std::string out = dir.path() + "a/b/";
    ASSERT_TRUE(FileUtils::getInstance()->createDirectory(out));
    LogCapture log;
    EXPECT_FALSE(Unpacker::unpack(zip, out, c.limits));
    EXPECT_TRUE(log.contains(c.logged));
    EXPECT_FALSE(FileUtils::getInstance()->isFileExist(dir.path() + "a/escape.txt"));
    EXPECT_FALSE(FileUtils::getInstance()->isFileExist(dir.path() + "escape.txt"));
    EXPECT_FALSE(FileUtils::getInstance()->isFileExist(out + "link"));
  }
  // 511 characters are accepted while the 512-character "long name" case is refused, so the length
  // limit lies between them.
  EXPECT_TRUE(Unpacker::isSafeEntryName(std::string(511, 'n')));
  EXPECT_TRUE(Unpacker::isSafeEntryName("dir/file.png"));
}

// A missing or damaged archive fails; a damaged entry leaves no file behind.
TEST(UnpackerTest, DamagedArchivesFail) {
  TempDir dir;
  std::string out = dir.path() + "out/";
  ASSERT_TRUE(FileUtils::getInstance()->createDirectory(out));
  LogCapture log;
  EXPECT_FALSE(Unpacker::unpack(dir.path() + "none.zip", out));
  EXPECT_FALSE(Unpacker::unpack(dir.write("junk.zip", "not an archive"), out));
  // Only the non-archive file is checked for this message.
  EXPECT_TRUE(log.contains("is not a readable archive"));

  std::string zip = dir.path() + "flip.zip";
  std::string text(20000, 'q');
  // Byte i is 'a' + (i * 7919) % 26; i = 1 gives 'p', so the text is not one repeated letter.
  for (size_t i = 0; i < text.size(); ++i) text[i] = static_cast<char>('a' + (i * 7919) % 26);
  writeZip(zip, {{"data.txt", text}});
  Data raw = FileUtils::getInstance()->getDataFromFile(zip);
  std::string flipped(reinterpret_cast<const char*>(raw.getBytes()), raw.getSize());
  // The local header is 30 bytes plus the 8-byte name "data.txt", so offset 60 lies past it.
  flipped[60] = static_cast<char>(flipped[60] ^ 0x55);  // inside the deflated data
  FileUtils::getInstance()->writeStringToFile(flipped, zip);
  EXPECT_FALSE(Unpacker::unpack(zip, out));
  EXPECT_FALSE(FileUtils::getInstance()->isFileExist(out + "data.txt"));
  // A target that does not end in "/" is refused as well.
  EXPECT_FALSE(Unpacker::unpack(zip, "no-slash"));
}

}  // namespace
}  // namespace kite::test
