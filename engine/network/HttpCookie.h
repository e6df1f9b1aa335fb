// The HTTP client's cookie store: at most one cookie per domain text, kept
// in insertion order and written as a Netscape cookie file.
#pragma once

#include <mutex>
#include <string>
#include <vector>

namespace kite::network {

struct CookiesInfo {
  std::string domain;
  bool tailmatch = false;
  std::string path;
  bool secure = false;
  std::string name;
  std::string value;
  std::string expires;  // decimal seconds since 1970, "0" for none
};

class HttpCookie {
 public:
  void setCookieFileName(const std::string& fileName);
  const std::string& getCookieFileName() const { return _cookieFileName; }

  // Loads the cookie file's lines (comments and empty lines skipped); false
  // when the file cannot be read.
  bool readFile();
  // Replaces the cookie file with the whole store; false when it cannot be
  // opened (nothing is written then).
  bool writeFile();

  // The first cookie whose domain text occurs in url (an empty domain matches
  // every URL), copied out under the store's lock.
  bool getMatchCookie(const std::string& url, CookiesInfo* out) const;
  // Replaces the cookie of exactly the same domain text, else appends.
  void updateOrAddCookie(const CookiesInfo& cookie);

  std::vector<CookiesInfo> getCookies() const;

 private:
  std::string _cookieFileName;
  std::vector<CookiesInfo> _cookies;
  mutable std::mutex _mutex;
};

}  // namespace kite::network
