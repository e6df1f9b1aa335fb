/*
 * Serves registered resources over HTTP/1.1, or TLS when started that way, so tests can check a
 * client against exact responses and staged faults. The listener passes each accepted socket to
 * handle, which reads requests in a loop, records each one and lets answer reply until a reply
 * ends the connection. Answers are looked up by path without its query and can fail the first N
 * requests, drop or cut a reply, serve byte ranges, send chunks, or hold or drip the body.
 * Resources, request records, served counts and the hold, release and stop flags all share one
 * mutex, and a condition variable wakes waiters. parseMultipart splits a recorded form body into
 * its named parts.
 */
#include "servers/HttpTestServer.h"

#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstring>

namespace kite::test {

namespace {

// The cast through unsigned char keeps bytes above 127 from reaching tolower as negative values.
std::string lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
  return s;
}

// Codes with no phrase here get "Status", so the status line still has three fields.
const char* reason(int status) {
  switch (status) {
    case 200: return "OK";
    case 206: return "Partial Content";
    case 301: return "Moved Permanently";
    case 302: return "Found";
    case 307: return "Temporary Redirect";
    case 400: return "Bad Request";
    case 404: return "Not Found";
    case 416: return "Range Not Satisfiable";
    case 500: return "Internal Server Error";
    default: return "Status";
  }
}

// The decimal number at the start of text, up to the first character that is
// not a digit; false when there is none or it overflows.
bool leadingNumber(const std::string& text, size_t* out) {
  // from_chars stops at the first non-digit and does not take a sign for size_t: "12-" gives 12
  // and true, while "-5", "" and a 25-digit number give false.
  const char* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, *out);
  return error == std::errc() && stop != text.data();
}

// kMalformed still records the request, while kClosed ends the connection without recording
// anything.
enum class Read { kRequest, kMalformed, kClosed };

// Reads one request: kClosed when the peer closed or sent garbage before the
// headers ended, kMalformed for a Content-Length that is not a number.
Read readRequest(ServerStream& stream, HttpTestServer::Request* r) {
  // Bytes arrive in pieces, so everything is gathered until the blank line that ends the headers.
  std::string in;
  char buf[4096];
  size_t end;
  while ((end = in.find("\r\n\r\n")) == std::string::npos) {
    const ssize_t n = stream.receive(buf, sizeof buf);
    // After 1 MiB (1 << 20 bytes) with no blank line, the peer counts as closed, which caps the
    // buffer.
    if (n <= 0 || in.size() > (1u << 20)) return Read::kClosed;
    in.append(buf, static_cast<size_t>(n));
  }
  const std::string head = in.substr(0, end);
  // rest holds any body bytes that came in the same reads as the headers.
  std::string rest = in.substr(end + 4);
  size_t lineEnd = head.find("\r\n");
  const std::string line = head.substr(0, lineEnd);
  // "GET /a?b HTTP/1.1" splits at its first two spaces into method GET and target /a?b. A line
  // with fewer than two spaces counts as garbage.
  const size_t sp1 = line.find(' ');
  const size_t sp2 = line.find(' ', sp1 + 1);
  if (sp1 == std::string::npos || sp2 == std::string::npos) return Read::kClosed;
  r->method = line.substr(0, sp1);
  r->target = line.substr(sp1 + 1, sp2 - sp1 - 1);
  // Each header line is kept raw, even one without a colon. Names are lowercased and values lose
  // only their leading spaces, so "Content-Type:  text/plain" maps content-type to "text/plain". A
  // repeated name keeps its last value.
  while (lineEnd != std::string::npos) {
    const size_t start = lineEnd + 2;
    lineEnd = head.find("\r\n", start);
    const std::string h = head.substr(start, lineEnd == std::string::npos ? std::string::npos : lineEnd - start);
    r->rawHeaders.push_back(h);
    const size_t colon = h.find(':');
    if (colon == std::string::npos) continue;
    std::string value = h.substr(colon + 1);
    value.erase(0, value.find_first_not_of(' '));
    r->headers[lower(h.substr(0, colon))] = value;
  }
  // A client that sent Expect waits for this interim reply before it sends the body.
  if (lower(r->header("expect")) == "100-continue") stream.sendAll("HTTP/1.1 100 Continue\r\n\r\n");
  const std::string declared = r->header("content-length");
  size_t length = 0;
  // The value must be digits only: "12abc" passes leadingNumber but fails the second test, and an
  // overflowing value fails the first. Both give kMalformed, and no header means an empty body.
  if (!declared.empty() &&
      (!leadingNumber(declared, &length) || declared.find_first_not_of("0123456789") != std::string::npos))
    return Read::kMalformed;
  // Reads until the declared length is in hand, and the body keeps exactly that many bytes.
  while (rest.size() < length) {
    const ssize_t n = stream.receive(buf, sizeof buf);
    if (n <= 0) return Read::kClosed;
    rest.append(buf, static_cast<size_t>(n));
  }
  r->body = rest.substr(0, length);
  return Read::kRequest;
}

// Always closes, since the connection's framing can no longer be trusted.
void answerBadRequest(ServerStream& stream) {
  stream.sendAll("HTTP/1.1 400 Bad Request\r\nConnection: close\r\nContent-Length: 0\r\n\r\n");
}

}  // namespace

// Keys are stored lowercased, so lookup ignores case, and a missing header reads the same as an
// empty one.
std::string HttpTestServer::Request::header(const std::string& name) const {
  auto it = headers.find(lower(name));
  return it == headers.end() ? "" : it->second;
}

HttpTestServer::HttpTestServer() = default;

// Stopping wakes any held or dripping answer before the listener goes away.
HttpTestServer::~HttpTestServer() { stop(); }

// The Location header carries the target and the body is the text "moved".
HttpTestServer::Resource HttpTestServer::redirect(const std::string& target, int status) {
  Resource r;
  r.status = status;
  r.body = "moved";
  r.headers.emplace_back("Location", target);
  return r;
}

// _tls is set before the listener starts so every handle sees it. Clearing _stopping lets a server
// started again hold and drip as before.
bool HttpTestServer::start(bool tls) {
  _tls = tls;
  if (tls) testCertificateDer();  // made before any connection
  {
    std::lock_guard<std::mutex> lock(_mutex);
    _stopping = false;
  }
  return _listener.start([this](int fd) { handle(fd); });
}

// The flag is set under the lock and waiters are woken before the listener stops, so held or
// dripping answers end their waits and close.
void HttpTestServer::stop() {
  {
    std::lock_guard<std::mutex> lock(_mutex);
    _stopping = true;
  }
  _changed.notify_all();
  _listener.stop();
}

// Resets the served count, so failFirst and dropFirst count again from the next request for this
// path.
void HttpTestServer::serve(const std::string& path, const Resource& resource) {
  std::lock_guard<std::mutex> lock(_mutex);
  _resources[path] = resource;
  _served[path] = 0;
}

// The port is read from the listener, so the address is only useful once start has run.
std::string HttpTestServer::url(const std::string& path) const {
  return (_tls ? "https://127.0.0.1:" : "http://127.0.0.1:") + std::to_string(port()) + path;
}

// The flag stays set, so every current hold ends and any later hold passes straight through.
void HttpTestServer::release() {
  std::lock_guard<std::mutex> lock(_mutex);
  _released = true;
  _changed.notify_all();
}

// Returns once any answer is paused at holdAfter, or once the server stops.
void HttpTestServer::waitUntilHolding() {
  std::unique_lock<std::mutex> lock(_mutex);
  _changed.wait(lock, [this] { return _holding > 0 || _stopping; });
}

// Returns a copy taken under the lock, so callers can read it while connections keep adding to the
// list.
std::vector<HttpTestServer::Request> HttpTestServer::requests() const {
  std::lock_guard<std::mutex> lock(_mutex);
  return _requests;
}

// Targets are compared without their query, and malformed requests count too because handle
// records them before replying.
int HttpTestServer::count(const std::string& method, const std::string& path) const {
  std::lock_guard<std::mutex> lock(_mutex);
  return static_cast<int>(std::count_if(_requests.begin(), _requests.end(), [&](const Request& r) {
    return r.method == method && r.target.substr(0, r.target.find('?')) == path;
  }));
}

void HttpTestServer::setKeepAlive(bool on) {
  std::lock_guard<std::mutex> lock(_mutex);
  _keepAlive = on;
}

int HttpTestServer::connections() const {
  std::lock_guard<std::mutex> lock(_mutex);
  return _connections;
}

// The connection is counted before the TLS handshake, so a failed handshake still shows up in
// connections().
void HttpTestServer::handle(int fd) {
  ServerStream stream(fd);
  {
    std::lock_guard<std::mutex> lock(_mutex);
    ++_connections;
  }
  if (_tls && !stream.acceptTls()) return;
  for (;;) {
    Request request;
    const Read read = readRequest(stream, &request);
    if (read == Read::kClosed) return;
    {
      std::lock_guard<std::mutex> lock(_mutex);
      // Recording comes before answering, so a test that wakes on the reply already sees its
      // request here.
      _requests.push_back(request);
    }
    if (read == Read::kMalformed) {
      answerBadRequest(stream);
      return;
    }
    // The loop ends when answer reports that the connection must close.
    if (!answer(stream, request)) return;
  }
}

bool HttpTestServer::answer(ServerStream& stream, const Request& request) {
  // HEAD never advances the served count, so nth stays 0 and no failing or dropping applies to it.
  // For other methods nth is the 1-based order since serve, and an unknown path gets a 404 with
  // "not found".
  const std::string path = request.target.substr(0, request.target.find('?'));
  const bool head = request.method == "HEAD";
  Resource res;
  int nth = 0;
  bool keepAlive;
  {
    std::lock_guard<std::mutex> lock(_mutex);
    keepAlive = _keepAlive;
    auto it = _resources.find(path);
    if (it == _resources.end()) {
      res.status = 404;
      res.body = "not found";
    } else {
      res = it->second;
      if (!head) nth = ++_served[path];
    }
  }
  // With dropFirst 2, requests 1 and 2 are dropped and the third is served. With no dropAfter and
  // no cut inside the headers, the connection closes without any reply.
  const bool dropped = nth > 0 && nth <= res.dropFirst;
  if (dropped && res.dropAfter < 0 && !res.dropInHeaders) return false;
  // Content-Length goes out only when reportLength is on and the body is not chunked, and when
  // lengthOnHeadOnly is set only HEAD gets it.
  const bool sendLength = res.reportLength && !res.chunked && (head || !res.lengthOnHeadOnly);
  // Keep-alive needs a body end the client can find, from a length or chunks, and no planned drop.
  keepAlive = keepAlive && !dropped && (sendLength || res.chunked);

  int status = res.status;
  std::string body = res.body;
  std::string extra;
  // With failFirst 1 the first request gets failStatus and "failure page", and the second gets the
  // real resource.
  if (nth > 0 && nth <= res.failFirst) {
    status = res.failStatus;
    body = "failure page";
  } else if (status == 200 && res.ranges && !request.header("range").empty()) {
    const std::string range = request.header("range");
    const size_t equals = range.find('=');
    size_t from = 0;
    if (equals == std::string::npos || !leadingNumber(range.substr(equals + 1), &from)) {
      answerBadRequest(stream);
      return false;
    }
    if (res.rangeFrom >= 0) from = std::min(static_cast<size_t>(res.rangeFrom), body.size());
    if (from >= body.size()) {
      status = 416;
      extra = "Content-Range: bytes */" + std::to_string(body.size()) + "\r\n";
      body.clear();
    } else {
      status = 206;
      extra = "Content-Range: bytes " + std::to_string(from) + "-" + std::to_string(body.size() - 1) + "/" +
              std::to_string(body.size()) + "\r\n";
      body = body.substr(from);
    }
  }
  // The HEAD status applies last, after failing and ranges.
  if (head && res.headStatus != 0) status = res.headStatus;
  std::string out = "HTTP/1.1 " + std::to_string(status) + " " + reason(status) + "\r\n" + extra +
                    (keepAlive ? "" : "Connection: close\r\n");
  for (const auto& h : res.headers) out += h.first + ": " + h.second + "\r\n";
  if (res.chunked)
    out += "Transfer-Encoding: chunked\r\n";
  else if (sendLength)
    out += "Content-Length: " + std::to_string(body.size()) + "\r\n";
  out += "\r\n";
  // Sends half of the header bytes and then closes, so the client sees a cut header block.
  if (dropped && res.dropInHeaders) {
    stream.sendAll(out.substr(0, out.size() / 2));
    return false;
  }
  if (!stream.sendAll(out)) return false;
  // A HEAD reply ends after its headers.
  if (head) return keepAlive;

  size_t limit = body.size();
  // Reaching here while dropped means dropAfter is at least 0, since the other drop cases returned
  // earlier, so the cast keeps its value.
  if (dropped) limit = std::min(limit, static_cast<size_t>(res.dropAfter));
  if (res.chunked) {
    // A 10-byte body goes out as "7\r\n" plus 7 bytes, then "3\r\n" plus 3 bytes, each chunk
    // closed by CRLF. A dropped body never gets the final zero chunk.
    for (size_t at = 0; at < limit; at += 7) {
      const size_t n = std::min<size_t>(7, limit - at);
      char size[16];
      std::snprintf(size, sizeof size, "%zx\r\n", n);
      if (!stream.sendAll(size + body.substr(at, n) + "\r\n")) return false;
    }
    return !dropped && stream.sendAll("0\r\n\r\n") && keepAlive;
  }
  size_t sent = 0;
  // The first holdAfter bytes go out, then the answer counts itself as holding and wakes
  // waitUntilHolding before it waits for release or stop. Stopping closes the connection.
  if (res.holdAfter >= 0 && static_cast<size_t>(res.holdAfter) < limit) {
    sent = static_cast<size_t>(res.holdAfter);
    if (!stream.sendAll(body.data(), sent)) return false;
    std::unique_lock<std::mutex> lock(_mutex);
    ++_holding;
    _changed.notify_all();
    _changed.wait(lock, [this] { return _released || _stopping; });
    --_holding;
    if (_stopping) return false;
  }
  // One byte goes out per dripMs. The lock is let go during each send, and the wait wakes early on
  // stop. The connection always closes afterwards, even when the whole body went out.
  if (res.dripMs > 0) {
    std::unique_lock<std::mutex> lock(_mutex);
    for (; sent < limit && !_stopping; ++sent) {
      lock.unlock();
      if (!stream.sendAll(body.data() + sent, 1)) return false;
      lock.lock();
      _changed.wait_for(lock, std::chrono::milliseconds(res.dripMs), [this] { return _stopping; });
    }
    return false;
  }
  // Sends whatever the hold left, and keeps the connection only when keep-alive still holds.
  return stream.sendAll(body.data() + sent, limit - sent) && keepAlive;
}

std::map<std::string, FormPart> parseMultipart(const HttpTestServer::Request& request) {
  std::map<std::string, FormPart> parts;
  const std::string type = request.header("content-type");
  // The boundary runs from "boundary=" to the end of the header value. Parts are keyed by name, so
  // a repeated name keeps its last part.
  const size_t b = type.find("boundary=");
  if (b == std::string::npos) return parts;
  const std::string boundary = "--" + type.substr(b + 9);
  const std::string& body = request.body;
  size_t pos = body.find(boundary);
  while (pos != std::string::npos) {
    size_t start = pos + boundary.size();
    // "--" right after a boundary marks the last one and ends the parse.
    if (body.compare(start, 2, "--") == 0) break;
    start += 2;
    const size_t headEnd = body.find("\r\n\r\n", start);
    // A part's content runs to the CRLF before the next boundary. For boundary xyz, the body
    // "--xyz\r\n...name=\"a\"\r\n\r\nhi\r\n--xyz--" gives part a with content "hi".
    const size_t next = body.find("\r\n" + boundary, headEnd);
    if (headEnd == std::string::npos || next == std::string::npos) break;
    const std::string head = body.substr(start, headEnd - start);
    FormPart part;
    part.content = body.substr(headEnd + 4, next - headEnd - 4);
    auto field = [&](const std::string& key) {
      const size_t k = head.find(key + "=\"");
      if (k == std::string::npos) return std::string();
      const size_t v = k + key.size() + 2;
      return head.substr(v, head.find('"', v) - v);
    };
    // The search runs on a lowercased copy of the same length, so the offset it finds also fits
    // the original text.
    const size_t ct = lower(head).find("content-type:");
    if (ct != std::string::npos) {
      part.contentType = head.substr(ct + 13, head.find("\r\n", ct) - ct - 13);
      part.contentType.erase(0, part.contentType.find_first_not_of(' '));
    }
    part.filename = field("filename");
    parts[field("name")] = part;
    // Skips the CRLF, leaving pos on the next boundary.
    pos = next + 2;
  }
  return parts;
}

}  // namespace kite::test
