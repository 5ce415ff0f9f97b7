// Each input is put in place of the list of received routes and read as at start, then saved
// and read again. The second reading must give the records of the first, field for field; a
// file that did not read as a list is kept whole beside the saved one.
#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <deque>

#include "GUI/Routes/RouteTransferModel.h"

using velmora::ecs::gui::RouteTransferModel;
using velmora::ecs::gui::RouteTranserStruct;

namespace {

QTemporaryDir* g_directory = nullptr;

void require(bool condition, const char* what)
{
    if (!condition) {
        std::fprintf(stderr, "route transfer list: %s\n", what);
        std::abort();
    }
}

bool same(const RouteTranserStruct& a, const RouteTranserStruct& b)
{
    return a.transferStatus == b.transferStatus && a.routeName == b.routeName && a.routeVersion == b.routeVersion &&
           a.changedTime == b.changedTime && a.senderSfi == b.senderSfi && a.pathToFile == b.pathToFile &&
           a.blockId == b.blockId && a.receiverSfi == b.receiverSfi && a.timeSent == b.timeSent &&
           a.timeReceived == b.timeReceived && a.isMonitored == b.isMonitored && a.isZipped == b.isZipped &&
           a.isProcessed == b.isProcessed && a.messageId == b.messageId;
}

QByteArray contentsOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// Qt 5.15's JSON parser leaks the first value of a duplicated key when that value is an object
// or an array; the leak is Qt's own, inside the library.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libQt5Core.so.5\n";
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    static int argc = 1;
    static char name[] = "route_transfer_list_fuzzer";
    static char* argv[] = {name, nullptr};
    new QCoreApplication(argc, argv);
    const QString base = QDir(QStringLiteral("/dev/shm")).exists() ? QStringLiteral("/dev/shm") : QDir::tempPath();
    g_directory = new QTemporaryDir(base + QStringLiteral("/ecs-transfer-fuzz-XXXXXX"));
    require(g_directory->isValid(), "no temporary directory");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray input(reinterpret_cast<const char*>(data), static_cast<int>(size));
    const QString path = g_directory->filePath(QStringLiteral("receivedRoutes.json"));
    const QString kept = path + QStringLiteral(".bad");
    QFile::remove(kept);
    {
        QFile file(path);
        require(file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(input) == input.size(),
                "cannot write the list");
    }
    RouteTransferModel model;
    model.setDataFolder(g_directory->path());
    require(model.readJson(true), "an existing list file is not read");
    const std::deque<RouteTranserStruct> first = model.receivedRoutes();
    for (const RouteTranserStruct& record : first) {
        require(record.transferStatus >= -1 && record.transferStatus <= 5, "a transfer status out of range");
    }
    require(model.saveJson(true), "the list is not saved");
    if (QFile::exists(kept)) {
        require(contentsOf(kept) == input, "the unreadable list is not kept whole");
    }
    const QJsonDocument saved = QJsonDocument::fromJson(contentsOf(path));
    require(saved.isArray() && saved.array().size() == static_cast<int>(first.size()),
            "the saved list is not a list of every record");
    require(model.readJson(true), "the saved list is not read");
    const std::deque<RouteTranserStruct>& second = model.receivedRoutes();
    require(second.size() == first.size(), "records lost between saving and reading");
    for (size_t i = 0; i < first.size(); ++i) {
        require(same(first[i], second[i]), "a record changes between saving and reading");
    }
    return 0;
}
