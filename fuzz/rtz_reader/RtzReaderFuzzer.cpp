// Each input is read as an RTZ file from outside and as the database's own text. Neither read
// may crash, and whatever a read accepts must come back whole through the writer: the
// database's own text of it reads again, and an export of it, where allowed, imports again.
#include <QByteArray>
#include <QString>

#include <cstdint>
#include <cstdlib>

#include "routesdb/RtzReader.h"
#include "routesdb/RtzWriter.h"

using platform::RtzReader;
using platform::RtzVersion;
using platform::RtzWriter;

namespace {

void rereadOrAbort(const Route& route)
{
    QByteArray text;
    QString error;
    if (!RtzWriter::write(route, RtzVersion::V1_2, RtzWriter::Purpose::Store, text, error)) {
        std::abort();
    }
    RtzReader::Options own;
    own.ownText = true;
    Route again;
    if (!RtzReader::read(text, own, again, error) || again.waypoints.size() != route.waypoints.size()) {
        std::abort();
    }
    for (RtzVersion version : {RtzVersion::V1_0, RtzVersion::V1_2}) {
        QByteArray exported;
        if (!RtzWriter::write(route, version, RtzWriter::Purpose::Export, exported, error)) {
            continue;
        }
        Route imported;
        if (!RtzReader::read(exported, RtzReader::Options{}, imported, error) ||
            imported.waypoints.size() != route.waypoints.size()) {
            std::abort();
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray input(reinterpret_cast<const char*>(data), static_cast<int>(size));
    QString error;
    Route route;
    if (RtzReader::read(input, RtzReader::Options{}, route, error)) {
        rereadOrAbort(route);
    }
    RtzReader::Options own;
    own.ownText = true;
    Route stored;
    if (RtzReader::read(input, own, stored, error)) {
        rereadOrAbort(stored);
    }
    return 0;
}
