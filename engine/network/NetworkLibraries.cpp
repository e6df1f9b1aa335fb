// libcurl, libwebsockets, libssl and libcrypto load on the first call into
// one of them (platform/host/LoadOnUse.h): together with their own
// dependencies (Kerberos, LDAP, GnuTLS, SSH) they hold some 6 MB of pages a
// game that never connects would carry. The sonames come from the build.
#include <curl/curl.h>
#include <libwebsockets.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>

#include <cstdarg>

#include "platform/host/LoadOnUse.h"

namespace {
// The first argument of each forward below, choosing the library its symbol is loaded from.
constexpr const char* Curl = KITE_SONAME_CURL;
constexpr const char* WebSockets = KITE_SONAME_WEBSOCKETS;
constexpr const char* Ssl = KITE_SONAME_SSL;
constexpr const char* Crypto = KITE_SONAME_CRYPTO;
}  // namespace

// Each forward gives the library, the return type, the function, its parameter list and the
// arguments passed on unchanged; here they cover curl's easy, multi, MIME, URL and string-list
// calls.
KITE_FORWARD(Curl, CURLcode, curl_global_init, (long flags), (flags))
KITE_FORWARD(Curl, CURL*, curl_easy_init, (void), ())
KITE_FORWARD(Curl, void, curl_easy_cleanup, (CURL * h), (h))
KITE_FORWARD(Curl, void, curl_easy_reset, (CURL * h), (h))
KITE_FORWARD(Curl, CURLcode, curl_easy_perform, (CURL * h), (h))
KITE_FORWARD(Curl, const char*, curl_easy_strerror, (CURLcode c), (c))
KITE_FORWARD(Curl, void, curl_free, (void* p), (p))
KITE_FORWARD(Curl, time_t, curl_getdate, (const char* s, const time_t* now), (s, now))
KITE_FORWARD(Curl, curl_mime*, curl_mime_init, (CURL * h), (h))
KITE_FORWARD(Curl, void, curl_mime_free, (curl_mime * m), (m))
KITE_FORWARD(Curl, curl_mimepart*, curl_mime_addpart, (curl_mime * m), (m))
KITE_FORWARD(Curl, CURLcode, curl_mime_name, (curl_mimepart * p, const char* n), (p, n))
KITE_FORWARD(Curl, CURLcode, curl_mime_type, (curl_mimepart * p, const char* t), (p, t))
KITE_FORWARD(Curl, CURLcode, curl_mime_data, (curl_mimepart * p, const char* d, size_t n), (p, d, n))
KITE_FORWARD(Curl, CURLcode, curl_mime_filedata, (curl_mimepart * p, const char* f), (p, f))
KITE_FORWARD(Curl, CURLM*, curl_multi_init, (void), ())
KITE_FORWARD(Curl, CURLMcode, curl_multi_cleanup, (CURLM * m), (m))
KITE_FORWARD(Curl, CURLMcode, curl_multi_add_handle, (CURLM * m, CURL* h), (m, h))
KITE_FORWARD(Curl, CURLMcode, curl_multi_remove_handle, (CURLM * m, CURL* h), (m, h))
KITE_FORWARD(Curl, CURLMcode, curl_multi_perform, (CURLM * m, int* running), (m, running))
KITE_FORWARD(Curl, CURLMcode, curl_multi_wait,
             (CURLM * m, struct curl_waitfd* fds, unsigned n, int ms, int* ready), (m, fds, n, ms, ready))
KITE_FORWARD(Curl, CURLMsg*, curl_multi_info_read, (CURLM * m, int* left), (m, left))
KITE_FORWARD(Curl, const char*, curl_multi_strerror, (CURLMcode c), (c))
KITE_FORWARD(Curl, struct curl_slist*, curl_slist_append, (struct curl_slist * l, const char* s), (l, s))
KITE_FORWARD(Curl, void, curl_slist_free_all, (struct curl_slist * l), (l))
KITE_FORWARD(Curl, CURLU*, curl_url, (void), ())
KITE_FORWARD(Curl, void, curl_url_cleanup, (CURLU * u), (u))
KITE_FORWARD(Curl, CURLUcode, curl_url_get, (CURLU * u, CURLUPart w, char** part, unsigned flags),
             (u, w, part, flags))
KITE_FORWARD(Curl, CURLUcode, curl_url_set, (CURLU * u, CURLUPart w, const char* part, unsigned flags),
             (u, w, part, flags))

KITE_FORWARD(WebSockets, int, lws_callback_on_writable, (struct lws * w), (w))
KITE_FORWARD(WebSockets, void, lws_cancel_service, (struct lws_context * c), (c))
KITE_FORWARD(WebSockets, struct lws*, lws_client_connect_via_info, (const struct lws_client_connect_info* i), (i))
KITE_FORWARD(WebSockets, void, lws_close_reason,
             (struct lws * w, enum lws_close_status s, unsigned char* buf, size_t len), (w, s, buf, len))
KITE_FORWARD(WebSockets, void, lws_context_destroy, (struct lws_context * c), (c))
KITE_FORWARD(WebSockets, void*, lws_context_user, (struct lws_context * c), (c))
KITE_FORWARD(WebSockets, struct lws_context*, lws_create_context, (const struct lws_context_creation_info* i), (i))
KITE_FORWARD(WebSockets, struct lws_vhost*, lws_create_vhost,
             (struct lws_context * c, const struct lws_context_creation_info* i), (c, i))
KITE_FORWARD(WebSockets, int, lws_frame_is_binary, (struct lws * w), (w))
KITE_FORWARD(WebSockets, struct lws_context*, lws_get_context, (const struct lws* w), (w))
KITE_FORWARD(WebSockets, int, lws_is_final_fragment, (struct lws * w), (w))
KITE_FORWARD(WebSockets, int, lws_is_first_fragment, (struct lws * w), (w))
KITE_FORWARD(WebSockets, size_t, lws_remaining_packet_payload, (struct lws * w), (w))
KITE_FORWARD(WebSockets, int, lws_service, (struct lws_context * c, int ms), (c, ms))
KITE_FORWARD(WebSockets, void, lws_set_log_level, (int level, void (*emit)(int, const char*)), (level, emit))
KITE_FORWARD(WebSockets, void, lws_sul_schedule,
             (struct lws_context * c, int tsi, lws_sorted_usec_list_t* s, sul_cb_t cb, lws_usec_t us),
             (c, tsi, s, cb, us))
KITE_FORWARD(WebSockets, int, lws_write, (struct lws * w, unsigned char* buf, size_t len, enum lws_write_protocol p),
             (w, buf, len, p))

KITE_FORWARD(Ssl, const SSL_METHOD*, TLS_client_method, (void), ())
KITE_FORWARD(Ssl, SSL_CTX*, SSL_CTX_new, (const SSL_METHOD* m), (m))
KITE_FORWARD(Ssl, void, SSL_CTX_free, (SSL_CTX * c), (c))
KITE_FORWARD(Ssl, X509_VERIFY_PARAM*, SSL_CTX_get0_param, (SSL_CTX * c), (c))
KITE_FORWARD(Ssl, X509_STORE*, SSL_CTX_get_cert_store, (const SSL_CTX* c), (c))
KITE_FORWARD(Ssl, int, SSL_CTX_set_default_verify_paths, (SSL_CTX * c), (c))
KITE_FORWARD(Ssl, void, SSL_CTX_set_verify, (SSL_CTX * c, int mode, SSL_verify_cb cb), (c, mode, cb))

KITE_FORWARD(Crypto, long, BIO_ctrl, (BIO * b, int cmd, long larg, void* parg), (b, cmd, larg, parg))
KITE_FORWARD(Crypto, int, BIO_free, (BIO * b), (b))
KITE_FORWARD(Crypto, BIO*, BIO_new, (const BIO_METHOD* m), (m))
KITE_FORWARD(Crypto, BIO*, BIO_new_mem_buf, (const void* buf, int len), (buf, len))
KITE_FORWARD(Crypto, const BIO_METHOD*, BIO_s_mem, (void), ())
KITE_FORWARD(Crypto, int, EVP_DigestInit_ex, (EVP_MD_CTX * c, const EVP_MD* t, ENGINE* e), (c, t, e))
KITE_FORWARD(Crypto, int, EVP_DigestUpdate, (EVP_MD_CTX * c, const void* d, size_t n), (c, d, n))
KITE_FORWARD(Crypto, int, EVP_DigestFinal_ex, (EVP_MD_CTX * c, unsigned char* md, unsigned int* n), (c, md, n))
KITE_FORWARD(Crypto, EVP_MD_CTX*, EVP_MD_CTX_new, (void), ())
KITE_FORWARD(Crypto, void, EVP_MD_CTX_free, (EVP_MD_CTX * c), (c))
KITE_FORWARD(Crypto, const EVP_MD*, EVP_md5, (void), ())
KITE_FORWARD(Crypto, X509*, PEM_read_bio_X509, (BIO * b, X509** x, pem_password_cb* cb, void* u), (b, x, cb, u))
KITE_FORWARD(Crypto, int, PEM_write_bio_X509, (BIO * b, const X509* x), (b, x))
KITE_FORWARD(Crypto, X509*, d2i_X509, (X509 * *x, const unsigned char** in, long len), (x, in, len))
KITE_FORWARD(Crypto, void, X509_free, (X509 * x), (x))
KITE_FORWARD(Crypto, int, X509_STORE_add_cert, (X509_STORE * s, X509* x), (s, x))
KITE_FORWARD(Crypto, int, X509_VERIFY_PARAM_set1_host, (X509_VERIFY_PARAM * p, const char* name, size_t len),
             (p, name, len))
KITE_FORWARD(Crypto, int, X509_VERIFY_PARAM_set1_ip_asc, (X509_VERIFY_PARAM * p, const char* ip), (p, ip))

// The variadic two: curl reads an option's argument by the option's number
// range (a long, an object or function pointer, a curl_off_t, a blob
// pointer), and every information query takes one pointer. Their last named
// parameter is an enum, which is passed as the int it holds.
static_assert(sizeof(CURLoption) == sizeof(int) && sizeof(CURLINFO) == sizeof(int), "curl's enums are ints");
#if defined(__clang__)
#pragma clang diagnostic ignored "-Wvarargs"
#endif
// Written by hand because a variadic function cannot pass its ... on: the single argument is read
// here by its type and passed on as a fixed third argument. The parentheses around the name keep a
// function-like macro of that name from expanding.
extern "C" CURLcode(curl_easy_setopt)(CURL* h, CURLoption option, ...) {
  // Resolved once, on the first call, into a static whose initialization C++ runs only once even
  // with concurrent first calls; decltype gives it curl.h's own variadic signature.
  static const auto real = reinterpret_cast<decltype(&(curl_easy_setopt))>(kite::loadOnUse(Curl, "curl_easy_setopt"));
  va_list ap;
  va_start(ap, option);
  CURLcode result;
  // Option numbers carry their argument type by range: below CURLOPTTYPE_OBJECTPOINT (10000) an
  // option takes a long, as CURLOPT_TIMEOUT_MS (155) does.
  if (option < CURLOPTTYPE_OBJECTPOINT) {
    // The argument is read as the type curl itself will read, and passed on with that same type.
    result = real(h, option, va_arg(ap, long));
  } else if (option >= CURLOPTTYPE_OFF_T && option < CURLOPTTYPE_BLOB) {
    result = real(h, option, va_arg(ap, curl_off_t));
  } else {
    // Object pointers (10000 up), function pointers (20000 up) and blob pointers (40000 up) all go
    // through as void*; CURLOPT_URL (10002) lands here.
    result = real(h, option, va_arg(ap, void*));
  }
  va_end(ap);
  return result;
}

// The same hand-written forwarding as curl_easy_setopt, for information queries: the caller's
// single out pointer is taken from the list and passed as a fixed argument.
extern "C" CURLcode(curl_easy_getinfo)(CURL* h, CURLINFO info, ...) {
  // Resolved once, like the setopt forward above.
  static const auto real = reinterpret_cast<decltype(&(curl_easy_getinfo))>(kite::loadOnUse(Curl, "curl_easy_getinfo"));
  va_list ap;
  va_start(ap, info);
  // Every query's one argument is a pointer (a long*, a char** or a curl_off_t*, depending on the
  // query), so reading it as void* and passing it on gives the real function the same address.
  void* out = va_arg(ap, void*);
  // The list is ended before the call, since only the pointer read from it is still needed.
  va_end(ap);
  // Curl writes the answer through the pointer, and its result code comes back unchanged.
  return real(h, info, out);
}
