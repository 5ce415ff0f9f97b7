#pragma once

#include <QByteArray>

namespace platform {

// The check an SA certificate must pass before it is trusted: it is a self-signed X.509
// certificate whose signature verifies with the public key it carries itself.
class X509SelfSignature {
public:
    // `der`: the certificate in DER. False for anything that does not parse.
    static bool verifies(const QByteArray& der);
};

} // namespace platform
