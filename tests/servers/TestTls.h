// TLS for the test servers: a self-signed certificate for 127.0.0.1 made at
// first use, and one server-side connection over a socket, plain or TLS.
#pragma once

#include <sys/types.h>

#include <string>

typedef struct ssl_st SSL;
typedef struct ssl_ctx_st SSL_CTX;

namespace kite::test {

// The certificate (DER bytes) the TLS servers present.
const std::string& testCertificateDer();

class ServerStream {
 public:
  explicit ServerStream(int fd) : _fd(fd) {}
  ~ServerStream();
  ServerStream(const ServerStream&) = delete;
  ServerStream& operator=(const ServerStream&) = delete;

  // The server's side of a TLS handshake; false when it fails.
  bool acceptTls();
  // Like recv(2): bytes read, 0 at the end, < 0 on error.
  ssize_t receive(char* buffer, size_t size);
  bool sendAll(const char* data, size_t size);
  bool sendAll(const std::string& s) { return sendAll(s.data(), s.size()); }
  int fd() const { return _fd; }

 private:
  int _fd;
  SSL* _ssl = nullptr;
};

}  // namespace kite::test
