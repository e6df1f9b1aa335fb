// The log form of URLs and the confinement of script paths.
#include "classes/services/ServiceSupport.h"
#include "game/classes/services/ServicesFixture.h"

namespace kite::test {
namespace {

using ServiceSupportTest = ServicesFixture;

// User names, passwords, queries and fragments never reach a log line.
TEST_F(ServiceSupportTest, UrlForLog) {
  const std::pair<const char*, const char*> cases[] = {
      {"http://example.com/a/b", "http://example.com/a/b"},
      {"https://user:pass@example.com/x", "https://example.com/x"},
      {"http://user@example.com", "http://example.com"},
      {"http://a:b@example.com:8080/p?token=1", "http://example.com:8080/p"},
      {"http://example.com/mail@box/f#frag", "http://example.com/mail@box/f"},
      {"http://example.com/?next=http://u:p@x", "http://example.com/"},
      {"u:p@host/x", "host/x"},
  };
  for (const auto& c : cases) EXPECT_EQ(urlForLog(c.first), c.second) << c.first;
}

// Relative paths land in the writable folder; absolute ones must already be
// there; ".." steps and other folders are refused.
TEST_F(ServiceSupportTest, ConfinedPath) {
  const std::string root = dir.path();
  const std::pair<std::string, std::string> cases[] = {
      {"a.txt", root + "a.txt"},
      {"sub/a.txt", root + "sub/a.txt"},
      {root + "b.bin", root + "b.bin"},
      {root.substr(0, root.size() - 1), root.substr(0, root.size() - 1)},
      {"", ""},
      {"../a", ""},
      {"sub/../../a", ""},
      {root + "../a", ""},
      {"/etc/passwd", ""},
      {root.substr(0, root.size() - 1) + "-other/a", ""},
      {"back\\slash", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(confinedPath(c.first), c.second) << c.first;
}

}  // namespace
}  // namespace kite::test
