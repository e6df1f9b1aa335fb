/*
 * Performs one HTTP request synchronously on a libcurl handle taken from the shared connection
 * pool and records the answer in the connection's fields. startRequest clears the previous answer,
 * optionally limits trust to the certificate named by sslFile, builds headers and method from the
 * request, and runs the transfer behind an AnswerCheck. onHeader restarts the recorded answer at
 * each status line, so after redirects only the last answer's status, headers, cookies and body
 * remain. The handle returns to the pool only when no error was recorded, and finish is set last
 * on every path.
 */
#include "network/HttpAsynConnection.h"

#include <strings.h>

#include "network/CurlSupport.h"
#include "network/ServerTrust.h"

namespace kite::network {

std::string HttpAsynConnection::trustAnchor() const { return trustAnchorPem(sslFile); }

void HttpAsynConnection::beginResponse(long code) {
  responseHeader.clear();
  setCookies.clear();
  responseCode = code;
  statusString = httpReasonPhrase(code);
  // 0 for any 2xx, else the status itself: a 404 gives 404, a 304 gives 304.
  responseError = code >= 200 && code < 300 ? 0 : code;
  responseData.clear();  // after a redirect only the last response's body stays
}

size_t HttpAsynConnection::onHeader(char* data, size_t size, size_t count, void* user) {
  auto* self = static_cast<HttpAsynConnection*>(user);
  const size_t n = size * count;
  std::string line(data, n);
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
  if (const long status = statusLineCode(line); status >= 0) {
    self->beginResponse(status);
    return n;
  }
  const size_t colon = line.find(':');
  // Lines with no name before a colon, such as the empty line ending the block, are skipped.
  if (colon == std::string::npos || colon == 0) return n;
  std::string name = line.substr(0, colon);
  // Leading spaces and tabs are dropped: "Content-Type:  text/html" gives "text/html"; a value of
  // blanks only becomes empty.
  std::string value = line.substr(line.find_first_not_of(" \t", colon + 1) == std::string::npos
                                      ? line.size()
                                      : line.find_first_not_of(" \t", colon + 1));
  // Cookies are also kept one per line, because a comma-joined Set-Cookie value cannot be split
  // back apart.
  if (strcasecmp(name.c_str(), "Set-Cookie") == 0) self->setCookies.push_back(value);
  // A repeated name, in any case, is merged into its first entry: two "Vary" lines "A" and "B"
  // give "A, B".
  for (auto& field : self->responseHeader)
    if (strcasecmp(field.first.c_str(), name.c_str()) == 0) {
      field.second += ", " + value;
      return n;
    }
  self->responseHeader.emplace_back(std::move(name), std::move(value));
  return n;
}

size_t HttpAsynConnection::onData(char* data, size_t size, size_t count, void* user) {
  auto* self = static_cast<HttpAsynConnection*>(user);
  const size_t n = size * count;
  // Returning 0 makes libcurl abort with a write error; _tooLarge lets startRequest report the
  // size instead. With a 1000-byte limit, 900 held plus a 200-byte chunk is refused, while exactly
  // 1000 passes.
  if (self->responseData.size() + n > self->_maxBodySize) {
    self->_tooLarge = true;
    return 0;
  }
  self->responseData.insert(self->responseData.end(), data, data + n);
  // Counts body chunks, not bytes.
  ++self->getDataTime;
  return n;
}

void HttpAsynConnection::startRequest(const HttpConnectionRequest& request) {
  finish = false;
  responseData.clear();
  responseHeader.clear();
  setCookies.clear();
  getDataTime = 0;
  responseCode = 0;
  responseError = 0;
  connError.clear();
  _maxBodySize = request.maxBodySize;
  _tooLarge = false;

  std::string anchor;
  // A named certificate that yields no anchor fails the request before any connection is made.
  if (!sslFile.empty()) {
    anchor = trustAnchor();
    if (anchor.empty()) {
      connError = "The certificate " + sslFile + ".der is missing or unreadable; the server is not trusted";
      finish = true;
      return;
    }
  }
  // A pooled handle may already hold an open connection to this origin.
  CURL* h = takeConnectionHandle(request.url);
  if (!h) {
    connError = "The transfer could not be set up";
    finish = true;
    return;
  }
  curl_slist* headers = nullptr;
  for (const auto& field : request.headers) {
    // "Name;" sends an empty value; "Name:" alone would remove the header.
    const std::string line = field.second.empty() ? field.first + ";" : field.first + ":" + field.second;
    headers = curl_slist_append(headers, line.c_str());
  }
  // HEAD asks for headers only, and the check is told so that no body bytes are expected.
  AnswerCheck check;
  if (strcasecmp(request.method.c_str(), "HEAD") == 0) {
    curl_easy_setopt(h, CURLOPT_NOBODY, 1L);
    check.expectNoBody();
  }
  // An empty method leaves libcurl's default GET. libcurl reads the body from request.body without
  // copying it, which is valid because perform runs within this call.
  if (!request.method.empty()) {
    if (request.bodySize > 0) {
      curl_easy_setopt(h, CURLOPT_POST, 1L);
      curl_easy_setopt(h, CURLOPT_POSTFIELDS, request.body);
      curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.bodySize));
      // No "Expect: 100-continue" wait before the body.
      headers = curl_slist_append(headers, "Expect:");
    }
    // Sets the method word only where libcurl would pick another: PUT or DELETE, or POST without a
    // body, which is sent body-less under the word POST.
    if (request.method != "GET" && request.method != "HEAD" && (request.method != "POST" || request.bodySize == 0))
      curl_easy_setopt(h, CURLOPT_CUSTOMREQUEST, request.method.c_str());
  }
  curl_easy_setopt(h, CURLOPT_HTTPHEADER, headers);
  if (!request.cookie.empty()) curl_easy_setopt(h, CURLOPT_COOKIE, request.cookie.c_str());
  curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(h, CURLOPT_MAXREDIRS, request.maxRedirects);
  curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT, request.connectTimeout);
  curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, request.totalTimeoutMs);
  check.watch(h, &HttpAsynConnection::onHeader, this, &HttpAsynConnection::onData, this);
  if (!anchor.empty()) {
    // CURL_BLOB_COPY lets libcurl copy the anchor. The anchor takes the place of the default CA
    // bundle, and CAPATH is cleared so no certificate directory is added.
    curl_blob blob{anchor.data(), anchor.size(), CURL_BLOB_COPY};
    curl_easy_setopt(h, CURLOPT_CAINFO_BLOB, &blob);
    curl_easy_setopt(h, CURLOPT_CAPATH, nullptr);
  }
  char errorText[CURL_ERROR_SIZE] = {0};
  curl_easy_setopt(h, CURLOPT_ERRORBUFFER, errorText);
  const CURLcode res = curl_easy_perform(h);
  // The oversize case goes first, since its abort would otherwise show as a write error; then
  // libcurl's error, then the check's complaint. An empty connError means a whole answer.
  if (_tooLarge) {
    connError = "The response body exceeds " + std::to_string(_maxBodySize) + " bytes";
  } else if (res != CURLE_OK) {
    connError = errorText[0] ? errorText : curl_easy_strerror(res);
  } else {
    connError = check.fault();
  }
  if (connError.empty())
    keepConnectionHandle(h);
  else
    curl_easy_cleanup(h);
  // The header list is freed only after the transfer, since libcurl reads it during perform.
  curl_slist_free_all(headers);
  finish = true;
}

}  // namespace kite::network
