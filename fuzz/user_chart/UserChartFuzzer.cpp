// Each input is what a stranger's medium may hold in place of a user-chart file: the import must
// neither crash nor change the store unless the whole file was taken.
#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "SdkCallLog.h"
#include "managers/ManualUpdateManagerStandIn.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Each refusal warns; the fuzzer has no use for the lines.
    static const QtMessageHandler quiet = qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    (void)quiet;
    static QTemporaryDir work;
    const QString path = work.path() + "/input.db3";
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            return 0;
        }
        file.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size));
    }
    auto store = std::make_shared<platform::ManualUpdateManagerStandIn>(std::make_shared<platform::SdkCallLog>());
    const QByteArray before = store->snapshot();
    if (!store->importUserChart(path.toStdWString()) && store->snapshot() != before) {
        std::abort(); // a refused file changed the store
    }
    return 0;
}
