// Server trust shared by the engine's TLS clients (HTTP requests and
// WebSocket connections): peers are always verified; with a certificate
// name set, that DER certificate from the resources is the only anchor.
#pragma once

#include <string>

namespace kite::network {

// "server.der" (or "server"), found through the search paths; empty: the
// system's anchors. Read and written under a lock.
void setServerTrustCertificate(const std::string& caFile);
std::string getServerTrustCertificate();

// "<name>.der" as PEM (name without ".der"), or "" when the file is missing
// or is no certificate: the server is then rejected.
std::string trustAnchorPem(const std::string& name);

// The setting's name without its ".der"; empty when unset.
std::string serverTrustName();

}  // namespace kite::network
