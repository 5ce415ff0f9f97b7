// Each input is read as an RTZP package and packed as the text of a route. A package the
// reader accepts names a route entry that may become a file name, holds no more than the
// limit, and packs again into a package that reads back as the same name and text; any text
// packed reads back unchanged.
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "routesdb/RtzpPackage.h"

using platform::RtzpPackage;

namespace {

QTemporaryDir* g_directory = nullptr;

void require(bool condition, const char* what, const QString& detail = QString())
{
    if (!condition) {
        std::fprintf(stderr, "%s %s\n", what, detail.toUtf8().constData());
        std::abort();
    }
}

QString put(const QString& name, const QByteArray& bytes)
{
    const QString path = g_directory->filePath(name);
    QFile file(path);
    require(file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size(),
            "cannot write", path);
    return path;
}

void packAndReadBack(const QString& baseName, const QByteArray& text)
{
    QByteArray package;
    QString error;
    require(RtzpPackage::write(baseName, text, package, error), "cannot pack", error);
    QByteArray readText;
    QString readName;
    require(RtzpPackage::read(put(QStringLiteral("packed.rtzp"), package), readText, readName, error),
            "a package of ours does not read", error);
    require(readName == baseName, "the route entry comes back under another name", readName);
    require(readText == text, "the route text comes back changed", baseName);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    const QString base = QDir(QStringLiteral("/dev/shm")).exists() ? QStringLiteral("/dev/shm") : QDir::tempPath();
    g_directory = new QTemporaryDir(base + QStringLiteral("/ecs-rtzp-fuzz-XXXXXX"));
    require(g_directory->isValid(), "no temporary directory");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray input(reinterpret_cast<const char*>(data), static_cast<int>(size));
    QByteArray text;
    QString name;
    QString error;
    if (RtzpPackage::read(put(QStringLiteral("input.rtzp"), input), text, name, error)) {
        require(!name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\')) &&
                    !name.contains(QLatin1String("..")),
                "an unsafe route entry name", name);
        require(text.size() <= RtzpPackage::kMaxRouteBytes, "a route beyond the limit", name);
        packAndReadBack(name, text);
    } else {
        require(!error.isEmpty(), "a refusal without a reason");
    }
    packAndReadBack(QStringLiteral("Tarnvik_approach"), input);
    return 0;
}
