/*
 * Runs a WebSocket echo server over the shared listener. Each connection thread reads the HTTP
 * upgrade request, answers 101 with the computed accept key, records the handshake, then reads
 * frames, answering close and ping itself and echoing each completed data message as one frame.
 * After its handshake, every connection's stream is registered in _streams, so closeAll and
 * sendFrames can write to all of them from the test thread. _mutex guards the records and
 * _streams, _sendMutex keeps writes to a stream from interleaving, and _changed wakes the wait
 * calls whenever a handshake or data frame is recorded.
 */
#include "servers/WebSocketTestServer.h"

#include <openssl/evp.h>
#include <openssl/sha.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cctype>

#include "servers/TestTls.h"

namespace kite::test {

namespace {

std::string lowerCase(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
  return s;
}

bool readExactly(ServerStream& s, char* out, size_t n) {
  while (n > 0) {
    const ssize_t got = s.receive(out, n);
    if (got <= 0) return false;
    out += got;
    n -= static_cast<size_t>(got);
  }
  return true;
}

// The accept value is the base64 of the SHA-1 of the client key with the protocol's fixed GUID
// appended; the 20 digest bytes give 28 characters, well within the 64-byte buffer.
std::string acceptKey(const std::string& key) {
  const std::string text = key + "258EAFA5-E914-47DA-95CA-C5AB0DC85B11";
  unsigned char digest[SHA_DIGEST_LENGTH];
  SHA1(reinterpret_cast<const unsigned char*>(text.data()), text.size(), digest);
  unsigned char out[64];
  const int n = EVP_EncodeBlock(out, digest, SHA_DIGEST_LENGTH);
  return std::string(reinterpret_cast<char*>(out), static_cast<size_t>(n));
}

// Builds an unmasked server frame: a 300-byte text payload with FIN gives 0x81, then 126 and the
// length in two big-endian bytes 0x01 0x2C, then the payload.
std::string frameBytes(int opcode, bool fin, const std::string& payload) {
  std::string f;
  f += static_cast<char>((fin ? 0x80 : 0) | opcode);
  const size_t n = payload.size();
  if (n < 126) {
    f += static_cast<char>(n);
  } else if (n < 65536) {
    f += static_cast<char>(126);
    f += static_cast<char>(n >> 8);
    f += static_cast<char>(n & 0xff);
  } else {
    f += static_cast<char>(127);
    for (int i = 7; i >= 0; --i) f += static_cast<char>((static_cast<uint64_t>(n) >> (8 * i)) & 0xff);
  }
  return f + payload;
}

}  // namespace

WebSocketTestServer::~WebSocketTestServer() { stop(); }

bool WebSocketTestServer::start(bool tls) {
  _tls = tls;
  // Builds the TLS context here, before any connection thread needs it.
  if (tls) testCertificateDer();
  return _listener.start([this](int fd) { handle(fd); });
}

void WebSocketTestServer::stop() {
  _listener.stop();
  // Wakes any waiting call so it rechecks its count.
  _changed.notify_all();
}

std::string WebSocketTestServer::url(const std::string& path) const {
  return (_tls ? "wss://127.0.0.1:" : "ws://127.0.0.1:") + std::to_string(port()) + path;
}

void WebSocketTestServer::handle(int fd) {
  ServerStream stream(fd);
  // Removes the stream from _streams before it is destroyed on return, so closeAll and sendFrames
  // never reach a dead stream; only paths after the registration call it.
  auto finish = [&] {
    std::lock_guard<std::mutex> lock(_mutex);
    _streams.erase(&stream);
  };
  std::string in;
  char buf[4096];
  size_t end;
  if (_tls && !stream.acceptTls()) return;
  // Reads until the blank line that ends the request head; bytes past it already belong to the
  // first frames and are kept in pending.
  while ((end = in.find("\r\n\r\n")) == std::string::npos) {
    const ssize_t n = stream.receive(buf, sizeof buf);
    if (n <= 0) return;
    in.append(buf, static_cast<size_t>(n));
  }
  Handshake hs;
  const std::string head = in.substr(0, end);
  std::string pending = in.substr(end + 4);
  size_t lineEnd = head.find("\r\n");
  const std::string first = head.substr(0, lineEnd);
  const size_t sp = first.find(' ');
  // The path is the request line's text between its first and second spaces.
  hs.path = first.substr(sp + 1, first.find(' ', sp + 1) - sp - 1);
  while (lineEnd != std::string::npos) {
    const size_t start = lineEnd + 2;
    lineEnd = head.find("\r\n", start);
    const std::string h = head.substr(start, lineEnd == std::string::npos ? std::string::npos : lineEnd - start);
    const size_t colon = h.find(':');
    if (colon == std::string::npos) continue;
    std::string value = h.substr(colon + 1);
    value.erase(0, value.find_first_not_of(' '));
    // Names are lower-cased and values lose their leading spaces; lines without a colon are
    // skipped.
    hs.headers[lowerCase(h.substr(0, colon))] = value;
  }
  std::string reply = "HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
                      "Sec-WebSocket-Accept: " + acceptKey(hs.headers["sec-websocket-key"]) + "\r\n";
  const std::string offered = hs.headers["sec-websocket-protocol"];
  // Only the first offered protocol is chosen: an offer of "chat, superchat" is answered with
  // "chat".
  if (!offered.empty()) reply += "Sec-WebSocket-Protocol: " + offered.substr(0, offered.find(',')) + "\r\n";
  reply += "\r\n";
  {
    std::lock_guard<std::mutex> lock(_sendMutex);
    stream.sendAll(reply);
  }
  {
    std::lock_guard<std::mutex> lock(_mutex);
    _handshakes.push_back(hs);
    // The stream is registered only after the 101 went out, so frames sent by the test never
    // precede the handshake answer.
    _streams.insert(&stream);
  }
  _changed.notify_all();

  // Frames: the bytes already read first, then the stream.
  auto read = [&](char* out, size_t n) {
    const size_t take = std::min(n, pending.size());
    std::copy(pending.begin(), pending.begin() + static_cast<long>(take), out);
    pending.erase(0, take);
    return take == n || readExactly(stream, out + take, n - take);
  };
  std::string message;
  int messageOpcode = 0;
  for (;;) {
    unsigned char h[2];
    if (!read(reinterpret_cast<char*>(h), 2)) break;
    const bool fin = h[0] & 0x80;
    const int opcode = h[0] & 0x0f;
    uint64_t length = h[1] & 0x7f;
    // Lengths 126 and 127 mean the real length follows in 2 or 8 big-endian bytes.
    if (length == 126 || length == 127) {
      unsigned char ext[8];
      const size_t k = length == 126 ? 2 : 8;
      if (!read(reinterpret_cast<char*>(ext), k)) break;
      length = 0;
      for (size_t i = 0; i < k; ++i) length = (length << 8) | ext[i];
    }
    unsigned char mask[4] = {0, 0, 0, 0};
    if ((h[1] & 0x80) && !read(reinterpret_cast<char*>(mask), 4)) break;
    std::string payload(length, '\0');
    if (length && !read(payload.data(), length)) break;
    // Each payload byte is XORed with the mask byte at its position modulo 4.
    for (size_t i = 0; i < payload.size(); ++i) payload[i] = static_cast<char>(payload[i] ^ mask[i % 4]);
    // A close is answered with a close carrying the first two payload bytes, and the connection
    // ends; pings get a pong with the same payload, pongs are dropped, and none of these three
    // frame types is recorded.
    if (opcode == 8) {
      std::lock_guard<std::mutex> lock(_sendMutex);
      stream.sendAll(frameBytes(8, true, payload.substr(0, 2)));
      break;
    }
    if (opcode == 9) {
      std::lock_guard<std::mutex> lock(_sendMutex);
      stream.sendAll(frameBytes(10, true, payload));
      continue;
    }
    if (opcode == 10) continue;
    {
      std::lock_guard<std::mutex> lock(_mutex);
      _frames.push_back({opcode, fin, payload.size()});
    }
    _changed.notify_all();
    // A continuation frame keeps the opcode of the message's first frame: text "ab" without FIN,
    // then a continuation "c" with FIN, records two frames and echoes one text frame "abc".
    if (opcode != 0) messageOpcode = opcode;
    message += payload;
    if (fin) {
      std::lock_guard<std::mutex> lock(_sendMutex);
      stream.sendAll(frameBytes(messageOpcode, true, message));
      message.clear();
    }
  }
  finish();
}

void WebSocketTestServer::closeAll() {
  // Takes _sendMutex before _mutex, the same order as sendFrames; handle never holds both locks at
  // once.
  std::lock_guard<std::mutex> send(_sendMutex);
  std::lock_guard<std::mutex> lock(_mutex);
  for (void* s : _streams) {
    auto* stream = static_cast<ServerStream*>(s);
    // Each stream gets a close frame with a two-byte status payload, then a shutdown that makes
    // its handler's read end.
    stream->sendAll(frameBytes(8, true, std::string("\x03\xe8", 2)));
    ::shutdown(stream->fd(), SHUT_RDWR);
  }
}

void WebSocketTestServer::sendFrames(const std::vector<std::pair<int, std::string>>& frames, bool fragmented) {
  std::lock_guard<std::mutex> send(_sendMutex);
  std::lock_guard<std::mutex> lock(_mutex);
  for (void* s : _streams) {
    auto* stream = static_cast<ServerStream*>(s);
    for (size_t i = 0; i < frames.size(); ++i)
      stream->sendAll(frameBytes(frames[i].first, !fragmented || i + 1 == frames.size(), frames[i].second));
  }
}

std::vector<WebSocketTestServer::Frame> WebSocketTestServer::frames() const {
  std::lock_guard<std::mutex> lock(_mutex);
  return _frames;
}

std::vector<WebSocketTestServer::Handshake> WebSocketTestServer::handshakes() const {
  std::lock_guard<std::mutex> lock(_mutex);
  return _handshakes;
}

bool WebSocketTestServer::waitForFrames(size_t n) {
  std::unique_lock<std::mutex> lock(_mutex);
  // Returns false if the count is not reached within ten seconds.
  return _changed.wait_for(lock, std::chrono::seconds(10), [&] { return _frames.size() >= n; });
}

bool WebSocketTestServer::waitForConnections(size_t n) {
  std::unique_lock<std::mutex> lock(_mutex);
  return _changed.wait_for(lock, std::chrono::seconds(10), [&] { return _handshakes.size() >= n; });
}

}  // namespace kite::test
