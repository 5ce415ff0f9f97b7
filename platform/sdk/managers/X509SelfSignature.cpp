#include "X509SelfSignature.h"

#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/x509.h>

#include <memory>

namespace platform {

bool X509SelfSignature::verifies(const QByteArray& der)
{
    const auto* bytes = reinterpret_cast<const unsigned char*>(der.constData());
    std::unique_ptr<X509, decltype(&X509_free)> certificate(d2i_X509(nullptr, &bytes, der.size()), &X509_free);
    bool good = false;
    if (certificate != nullptr) {
        EVP_PKEY* key = X509_get0_pubkey(certificate.get());
        good = key != nullptr && X509_verify(certificate.get(), key) == 1;
    }
    // OpenSSL keeps its reasons per thread; none of them may reach a later caller.
    ERR_clear_error();
    return good;
}

} // namespace platform
