// Zip archives and MD5 digests made on the spot, for the updaters' tests and benchmark.
#pragma once

#include <openssl/evp.h>
#include <zip.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace kite::test {

// Writes a deflated archive of (name, bytes) entries in order at `path`; returns its bytes.
inline std::string writeZipArchive(const std::string& path,
                                   const std::vector<std::pair<std::string, std::string>>& entries) {
  zipFile zf = zipOpen(path.c_str(), APPEND_STATUS_CREATE);
  if (!zf) return std::string();
  for (const auto& [name, data] : entries) {
    zip_fileinfo info = {};
    zipOpenNewFileInZip(zf, name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                        Z_DEFAULT_COMPRESSION);
    zipWriteInFileInZip(zf, data.data(), static_cast<unsigned>(data.size()));
    zipCloseFileInZip(zf);
  }
  zipClose(zf, nullptr);
  std::ifstream in(path, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// The MD5 of `text` in hex digits.
inline std::string md5Hex(const std::string& text, bool upperCase = false) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int n = 0;
  EVP_Digest(text.data(), text.size(), digest, &n, EVP_md5(), nullptr);
  std::string hex;
  char buf[3];
  for (unsigned int i = 0; i < n; ++i) {
    std::snprintf(buf, sizeof buf, upperCase ? "%02X" : "%02x", digest[i]);
    hex += buf;
  }
  return hex;
}

}  // namespace kite::test
