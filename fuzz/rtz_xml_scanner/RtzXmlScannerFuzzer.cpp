// A text the route files' XML reader takes must be well-formed to QXmlStreamReader as well,
// with the same elements, namespaces and attribute values: the route parser reads through
// either and must read alike.
#include <QByteArray>
#include <QXmlStreamReader>

#include <cstdint>
#include <cstdlib>

#include "XmlElementTrace.h"
#include "routesdb/RtzXmlScanner.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray input(reinterpret_cast<const char*>(data), static_cast<int>(size));
    platform::RtzXmlScanner scanner(input);
    if (!scanner.scanned()) {
        return 0;
    }
    QXmlStreamReader xml(input);
    const QStringList expected = xmlElementTrace(xml);
    if (xmlElementTrace(scanner) != expected || expected.contains(QStringLiteral("fault"))) {
        std::abort();
    }
    return 0;
}
