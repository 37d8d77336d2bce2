/*
 * Checks one DER certificate through OpenSSL against its default trust locations and, when a host
 * is given, against that host; a parse, allocation or setup failure counts as rejection.
 */
#include "resources/www_loader_certificate.h"

#include <memory>

#include <openssl/x509.h>
#include <openssl/x509_vfy.h>
#include <openssl/x509v3.h>

namespace harbor {

bool AcceptAl1CertificatesSignedWithASpecificKeyPublicKey::ValidateCertificate(
    const std::vector<std::uint8_t>& certificateData, const std::string& host) const {
  if (certificateData.empty()) return false;
  const unsigned char* p = certificateData.data();
  std::unique_ptr<X509, decltype(&X509_free)> cert(
      d2i_X509(nullptr, &p, static_cast<long>(certificateData.size())), &X509_free);
  // d2i_X509 moves p past what it parsed, so bytes left over after the certificate reject the
  // input too.
  if (!cert || p != certificateData.data() + certificateData.size()) return false;
  std::unique_ptr<X509_STORE, decltype(&X509_STORE_free)> store(X509_STORE_new(), &X509_STORE_free);
  std::unique_ptr<X509_STORE_CTX, decltype(&X509_STORE_CTX_free)> ctx(X509_STORE_CTX_new(), &X509_STORE_CTX_free);
  if (!store || !ctx || X509_STORE_set_default_paths(store.get()) != 1) return false;
  if (X509_STORE_CTX_init(ctx.get(), store.get(), cert.get(), nullptr) != 1) return false;
  if (!host.empty()) {
    X509_VERIFY_PARAM* param = X509_STORE_CTX_get0_param(ctx.get());
    // Text that does not parse as an IP address falls through to host name matching, so only one
    // of the two checks is set.
    if (X509_VERIFY_PARAM_set1_ip_asc(param, host.c_str()) != 1 &&
        X509_VERIFY_PARAM_set1_host(param, host.c_str(), host.size()) != 1) {
      return false;
    }
  }
  return X509_verify_cert(ctx.get()) == 1;
}

}  // namespace harbor
