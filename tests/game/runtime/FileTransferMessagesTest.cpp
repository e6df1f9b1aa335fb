#include <gtest/gtest.h>

#include <string>

#include "game/GameTestSupport.h"
#include "runtime/file_transfer.pb.h"

using gametest::hex;

namespace {

// The required fields serialize in field-number order with their tags; the message is then initialised.
TEST(FileTransferMessages, FileSendProtosWireForm) {
  runtime::FileSendProtos m;
  EXPECT_FALSE(m.IsInitialized());
  EXPECT_EQ("runtime.FileSendProtos", m.GetTypeName());
  m.set_compress_type(runtime::FileSendProtos::ZIP_COMPRESS);
  m.set_content_size(300);
  m.set_package_sum(-1);
  m.set_package_seq(2);
  m.set_file_name("a.lua");
  EXPECT_TRUE(m.IsInitialized());
  EXPECT_EQ("0A 05 61 2E 6C 75 61 10 02 18 FF FF FF FF FF FF FF FF FF 01 20 AC 02 28 01", hex(m.SerializeAsString()));

  runtime::FileSendProtos back;
  ASSERT_TRUE(back.ParseFromString(m.SerializeAsString()));
  EXPECT_EQ("a.lua", back.file_name());
  EXPECT_EQ(-1, back.package_sum());
  EXPECT_FALSE(back.has_verify_mode());

  // Optional fields follow; an out-of-range verify mode on the wire is dropped.
  const std::string withMode = m.SerializeAsString() + std::string("\x38\x02", 2);
  ASSERT_TRUE(back.ParseFromString(withMode));
  EXPECT_EQ(runtime::FileSendProtos::MD5_VERIFY, back.verify_mode());
  ASSERT_TRUE(back.ParseFromString(m.SerializeAsString() + std::string("\x38\x03", 2)));
  EXPECT_FALSE(back.has_verify_mode());
}

// A result value outside 0..4 leaves the field absent, so the message is not initialised.
TEST(FileTransferMessages, FileSendCompleteDropsUnknownResult) {
  runtime::FileSendComplete ok;
  ASSERT_TRUE(ok.ParsePartialFromString(std::string("\x0A\x01x\x10\x04\x18\x07", 7)));
  EXPECT_TRUE(ok.IsInitialized());
  EXPECT_EQ(runtime::FileSendComplete::OTHER_ERROR, ok.result());
  EXPECT_EQ(7, ok.error_num());

  runtime::FileSendComplete bad;
  EXPECT_TRUE(bad.ParsePartialFromString(std::string("\x0A\x01x\x10\x05\x18\x07", 7)));
  EXPECT_FALSE(bad.has_result());
  EXPECT_FALSE(bad.IsInitialized());
  EXPECT_EQ("runtime.FileSendComplete", bad.GetTypeName());

  // Merging copies what is present.
  runtime::FileSendComplete merged;
  merged.set_error_num(1);
  merged.MergeFrom(ok);
  EXPECT_EQ("x", merged.file_name());
  EXPECT_EQ(7, merged.error_num());
}

}  // namespace
