/*
 * Holds one process-wide certificate file name behind a mutex and turns the DER certificate it
 * names into PEM text for the TLS clients. The setter and getter copy the name in and out under
 * the lock, and serverTrustName drops its last extension. trustAnchorPem finds "<name>.der"
 * through FileUtils, parses it with OpenSSL and writes it back as PEM, returning "" at any failed
 * step.
 */
#include "network/ServerTrust.h"

#include <openssl/pem.h>
#include <openssl/x509.h>

#include <mutex>

#include "foundation/Data.h"
#include "foundation/FileUtils.h"

namespace kite::network {

namespace {
std::mutex s_trustMutex;
std::string s_trustCertificate;
}  // namespace

void setServerTrustCertificate(const std::string& caFile) {
  std::lock_guard<std::mutex> lock(s_trustMutex);
  s_trustCertificate = caFile;
}

std::string getServerTrustCertificate() {
  std::lock_guard<std::mutex> lock(s_trustMutex);
  return s_trustCertificate;
}

std::string serverTrustName() {
  const std::string caFile = getServerTrustCertificate();
  // For "server.der" this gives "server"; a name without a dot makes rfind return npos, so substr
  // keeps the whole name.
  return caFile.empty() ? caFile : caFile.substr(0, caFile.rfind('.'));
}

std::string trustAnchorPem(const std::string& name) {
  const std::string path = FileUtils::getInstance()->fullPathForFilename(name + ".der");
  if (path.empty()) return "";
  const Data der = FileUtils::getInstance()->getDataFromFile(path);
  if (der.isNull()) return "";
  const unsigned char* p = der.getBytes();
  X509* cert = d2i_X509(nullptr, &p, static_cast<long>(der.getSize()));
  if (!cert) return "";
  std::string pem;
  BIO* bio = BIO_new(BIO_s_mem());
  if (bio && PEM_write_bio_X509(bio, cert) == 1) {
    char* text = nullptr;
    const long n = BIO_get_mem_data(bio, &text);
    // The memory BIO owns this text, so it is copied into pem before BIO_free releases it.
    if (n > 0) pem.assign(text, static_cast<size_t>(n));
  }
  BIO_free(bio);
  X509_free(cert);
  return pem;
}

}  // namespace kite::network
