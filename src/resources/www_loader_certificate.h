#pragma once
// The certificate handler a web request may carry: it accepts a server certificate only when the
// platform's standard checks do (chain to a trusted root, validity, and the host name when one
// is given). The loaders do not attach it; their requests verify peers by default. Any thread.

#include <cstdint>
#include <string>
#include <vector>

namespace harbor {

class AcceptAl1CertificatesSignedWithASpecificKeyPublicKey {
 public:
  // certificateData: the server certificate in DER form.
  bool ValidateCertificate(const std::vector<std::uint8_t>& certificateData, const std::string& host = "") const;
};

}  // namespace harbor
