// Each input is the catalogue of an exchange set that holds two cells. Whatever the catalogue
// says, a cell the walk accepts is a file inside the set, named as the catalogue names it,
// with a bounding box on the earth (finite, south not above north, west not east of east).
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "chart/ExchangeSet.h"

using platform::ExchangeSet;

namespace {

QTemporaryDir* g_directory = nullptr;
QString* g_canonicalRoot = nullptr;

void require(bool condition, const char* what, const QString& detail = QString())
{
    if (!condition) {
        std::fprintf(stderr, "exchange set: %s %s\n", what, detail.toUtf8().constData());
        std::abort();
    }
}

bool within(double value, double limit)
{
    return std::isfinite(value) && std::fabs(value) <= limit;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    static int argc = 1;
    static char name[] = "exchange_set_fuzzer";
    static char* argv[] = {name, nullptr};
    new QCoreApplication(argc, argv);
    const QString base = QDir(QStringLiteral("/dev/shm")).exists() ? QStringLiteral("/dev/shm") : QDir::tempPath();
    g_directory = new QTemporaryDir(base + QStringLiteral("/ecs-exchange-set-fuzz-XXXXXX"));
    require(g_directory->isValid(), "no temporary directory");
    for (const char* cell : {"VL500001/VL500001.000", "VL500002/VL500002.000"}) {
        const QString target = g_directory->filePath(QString::fromLatin1(cell));
        QDir().mkpath(QFileInfo(target).path());
        require(QFile::copy(QStringLiteral(":/exchange_set/set/") + QString::fromLatin1(cell), target),
                "cannot lay out", target);
    }
    g_canonicalRoot = new QString(QFileInfo(g_directory->path()).canonicalFilePath());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString root = g_directory->path();
    {
        QFile file(QDir(root).filePath(QStringLiteral("CATALOG.031")));
        const qint64 length = static_cast<qint64>(size);
        require(file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
                    file.write(reinterpret_cast<const char*>(data), length) == length,
                "cannot write the catalogue");
    }
    (void)ExchangeSet::looksEncrypted(root);
    std::vector<ExchangeSet::CellFile> cells;
    std::string error;
    if (!ExchangeSet::read(root, cells, error)) {
        require(!error.empty(), "a refusal without a reason");
        return 0;
    }
    for (const ExchangeSet::CellFile& cell : cells) {
        const QFileInfo file(cell.path);
        require(file.isFile() && file.canonicalFilePath().startsWith(*g_canonicalRoot + QLatin1Char('/')),
                "a cell outside the set", cell.path);
        require(file.fileName() == cell.fileName, "a cell under another name than listed", cell.path);
        require(within(cell.south, 90.0) && within(cell.north, 90.0) && within(cell.west, 180.0) &&
                    within(cell.east, 180.0) && cell.south <= cell.north && cell.west <= cell.east,
                "a bounding box off the earth", cell.fileName);
    }
    return 0;
}
