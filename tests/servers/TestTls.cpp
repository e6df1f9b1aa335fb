/*
 * Builds, once per process, a server TLS context holding a freshly generated self-signed
 * certificate and key. It also wraps one accepted socket as a stream that reads and writes either
 * plainly or through OpenSSL. acceptTls attaches the shared context to the socket and runs the
 * handshake; after that receive and sendAll go through the SSL object, otherwise through recv and
 * send.
 */
#include "servers/TestTls.h"

#include <openssl/evp.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>
#include <sys/socket.h>

#include <csignal>

namespace kite::test {

namespace {

struct TlsServerContext {
  SSL_CTX* ctx = nullptr;
  std::string der;

  TlsServerContext() {
    // Without this, a write through OpenSSL to a closed peer would raise SIGPIPE and end the test
    // process; the plain path uses MSG_NOSIGNAL instead.
    std::signal(SIGPIPE, SIG_IGN);  // SSL_write to a closed peer
    EVP_PKEY* key = EVP_EC_gen("P-256");
    X509* cert = X509_new();
    X509_set_version(cert, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(cert), 1);
    // Valid from an hour ago to a week ahead, so small clock differences do not get it rejected.
    X509_gmtime_adj(X509_getm_notBefore(cert), -3600);
    X509_gmtime_adj(X509_getm_notAfter(cert), 7 * 24 * 3600);
    X509_set_pubkey(cert, key);
    X509_NAME* name = X509_get_subject_name(cert);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("127.0.0.1"),
                               -1, -1, 0);
    // Issuer equals subject and the key signs its own certificate, which makes it self-signed.
    X509_set_issuer_name(cert, name);
    X509V3_CTX v3;
    X509V3_set_ctx_nodb(&v3);
    X509V3_set_ctx(&v3, cert, cert, nullptr, nullptr, 0);
    X509_EXTENSION* san = X509V3_EXT_conf_nid(nullptr, &v3, NID_subject_alt_name, "IP:127.0.0.1");
    X509_add_ext(cert, san, -1);
    X509_EXTENSION_free(san);
    X509_sign(cert, key, EVP_sha256());
    unsigned char* out = nullptr;
    const int n = i2d_X509(cert, &out);
    if (n > 0) der.assign(reinterpret_cast<char*>(out), static_cast<size_t>(n));
    OPENSSL_free(out);
    ctx = SSL_CTX_new(TLS_server_method());
    SSL_CTX_use_certificate(ctx, cert);
    SSL_CTX_use_PrivateKey(ctx, key);
    X509_free(cert);
    EVP_PKEY_free(key);
  }
};

TlsServerContext& context() {
  // Never deleted, so the context stays valid for connection threads still running when the
  // process exits.
  static TlsServerContext* c = new TlsServerContext();  // lives to the end of the process
  return *c;
}

}  // namespace

const std::string& testCertificateDer() { return context().der; }

ServerStream::~ServerStream() {
  if (_ssl) SSL_free(_ssl);
}

bool ServerStream::acceptTls() {
  _ssl = SSL_new(context().ctx);
  SSL_set_fd(_ssl, _fd);
  return SSL_accept(_ssl) == 1;
}

ssize_t ServerStream::receive(char* buffer, size_t size) {
  if (!_ssl) return ::recv(_fd, buffer, size, 0);
  const int n = SSL_read(_ssl, buffer, static_cast<int>(size));
  // A clean TLS close maps to 0, like the end that recv reports; every other failure becomes -1.
  return n > 0 ? n : (SSL_get_error(_ssl, n) == SSL_ERROR_ZERO_RETURN ? 0 : -1);
}

bool ServerStream::sendAll(const char* data, size_t size) {
  while (size > 0) {
    // Loops because either call may write only part of the buffer; any result of zero or less ends
    // with false.
    const ssize_t n = _ssl ? SSL_write(_ssl, data, static_cast<int>(size)) : ::send(_fd, data, size, MSG_NOSIGNAL);
    if (n <= 0) return false;
    data += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

}  // namespace kite::test
