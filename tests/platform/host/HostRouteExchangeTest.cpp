#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <memory>

#include "ExchangeRoute.h"
#include "TestUtils.h"
#include "routesdb/RoutesStandIn.h"

namespace {

// One console: its own configuration root, system root and SFI, its sensor manager listening
// on its socket and linked to the other console's.
struct Station {
    QString sfi;
    QTemporaryDir root;
    QProcess process;
    QString output;

    QString socket() const { return root.path() + "/peer.sock"; }
    QString configRoot() const { return root.path() + "/config"; }
    QString systemRoot() const { return root.path() + "/system"; }

    void start(const Station& other, const QString& driver, const QStringList& extra = {})
    {
        QDir().mkpath(configRoot());
        QDir().mkpath(systemRoot());
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("ECS_SYSTEM_ROOT", systemRoot());
        process.setProcessEnvironment(environment);
        process.setProcessChannelMode(QProcess::MergedChannels);
        QObject::connect(&process, &QProcess::readyRead, [this] { output += QString::fromUtf8(process.readAll()); });
        process.start(ECS_HOST_PROGRAM, QStringList{"--config-root", configRoot(), "--own-sfi", sfi, "--peer-socket", socket(),
                                                    "--link-peer", other.sfi + "=" + other.socket(), "--drive", driver,
                                                    "--quit-after", "600", "--quiet"} +
                                            extra);
        ASSERT_TRUE(process.waitForStarted());
    }
    bool said(const QString& line) const { return output.contains(line); }
    ~Station()
    {
        if (process.state() != QProcess::NotRunning) {
            process.terminate();
            if (!process.waitForFinished(60000)) {
                process.kill();
                process.waitForFinished();
            }
        }
    }
};

QString writeText(const QString& path, const QString& text)
{
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(text.toUtf8());
    return path;
}

// The sender: sends Kiel_Oslo as RTZ, and once that is received, as RTZP; reports its sent page.
const char* const kSenderDriver = R"(
import QtQuick 2.15
Timer {
    property int phase: 0
    function rowOf(name) {
        for (var r = 0; r < RoutesListModel.rowCount(); ++r)
            if (RoutesListModel.getRouteNameByIndex(r) === name)
                return r
        return -1
    }
    interval: 300; repeat: true; running: true
    onTriggered: {
        var transfer = RoutesTransferModel
        if (phase === 0) {
            if (rowOf("Kiel_Oslo") < 0 || !transfer.isActiveRouteSensor())
                return
            RoutesListModel.isRoute450TransferLogicEnabled = true
            transfer.isReceivedPage = false
            transfer.sendRouteToReceivers(rowOf("Kiel_Oslo"), ["EI0002"], false)
            phase = 1
            return
        }
        var line = "SENDER"
        for (var r = 0; r < transfer.rowCount(); ++r) {
            var at = transfer.index(r, 0)
            line += " [" + transfer.data(at, 257) + "|" + transfer.data(at, 258) + "|" + transfer.data(at, 259) + "|"
                    + transfer.data(at, 261) + "|" + transfer.data(at, 262) + "]"
        }
        console.log(line)
        if (phase === 1 && transfer.rowCount() === 1 && transfer.data(transfer.index(0, 0), 262) === 1) {
            transfer.sendRouteToReceivers(rowOf("Kiel_Oslo"), ["EI0002"], true)
            phase = 2
        }
    }
}
)";

// The receiver: reports the waiting indication and its received page, accepts the first route
// and rejects the second.
const char* const kReceiverDriver = R"(
import QtQuick 2.15
Timer {
    property int decided: 0
    interval: 300; repeat: true; running: true
    onTriggered: {
        var transfer = RoutesTransferModel
        RoutesListModel.isRoute450TransferLogicEnabled = true
        var line = "RECEIVER waiting=" + transfer.isWaitingReceivedRoute
        for (var r = 0; r < transfer.rowCount(); ++r) {
            var at = transfer.index(r, 0)
            line += " [" + transfer.data(at, 257) + "|" + transfer.data(at, 258) + "|" + transfer.data(at, 259) + "|"
                    + transfer.data(at, 260) + "|" + transfer.data(at, 262) + "|" + transfer.isRouteExistInSystem(r) + "]"
        }
        console.log(line)
        for (var w = 0; w < transfer.rowCount(); ++w) {
            if (transfer.data(transfer.index(w, 0), 262) !== 0)
                continue
            if (decided === 0)
                transfer.acceptRoute(w)
            else
                transfer.rejectRoute(w)
            decided += 1
            break
        }
    }
}
)";

bool validates(const QString& file, const QString& schema, QString& message)
{
    QProcess xmllint;
    xmllint.setProcessChannelMode(QProcess::MergedChannels);
    xmllint.start("xmllint", {"--noout", "--schema", schema, file});
    xmllint.waitForFinished(30000);
    message = QString::fromUtf8(xmllint.readAll());
    return xmllint.exitCode() == 0;
}

} // namespace

// Two consoles in two processes: one sends a stored route to the other as RTZ and as RTZP; the
// other sees it waiting, accepts the first and rejects the second; the first sees the answers.
TEST(HostRouteExchange, TwoConsolesExchangeARoute)
{
    Station a;
    a.sfi = "EI0001";
    Station b;
    b.sfi = "EI0002";
    ASSERT_TRUE(a.root.isValid() && b.root.isValid());

    // The sender's stored route, as an RTZ file for --seed-route.
    QTemporaryDir work;
    auto files = std::make_shared<platform::RoutesStandIn>(platform::RoutesStandIn::defaultLocation(work.path()),
                                                           std::weak_ptr<velmora::logger::ILogger>());
    const Route route = ecs_test::exchangeRoute(L"Kiel_Oslo", L"Kiel_Oslo", 3, 1765000000);
    ASSERT_TRUE(files->exportRouteFile(route, work.path().toStdWString(), false));

    b.start(a, writeText(work.path() + "/receiver.qml", kReceiverDriver));
    a.start(b, writeText(work.path() + "/sender.qml", kSenderDriver), {"--seed-route", work.path() + "/Kiel_Oslo.rtz"});

    // The received page waits with the route, then the decisions come back to the sender.
    const QString time = QDateTime::fromSecsSinceEpoch(1765000000).toString("hh:mm:ss dd.MM.yyyy");
    ASSERT_TRUE(ecs_test::waitUntil([&] { return b.said("waiting=true [Kiel_Oslo|3|" + time + "|EI0001|0|]"); }, 90000))
        << b.output.right(3000).toStdString() << a.output.right(3000).toStdString();
    ASSERT_TRUE(ecs_test::waitUntil(
        [&] {
            return a.said("SENDER [Kiel_Oslo|3|" + time + "|EI0002|2] [Kiel_Oslo|3|" + time + "|EI0002|1]");
        },
        90000))
        << a.output.right(3000).toStdString() << b.output.right(3000).toStdString();
    // The accepted route is in the receiver's table with its name, version and change time.
    const QRegularExpression accepted("\\[Kiel_Oslo\\|3\\|" + QRegularExpression::escape(time) +
                                      "\\|EI0001\\|1\\|[^|\\]]+\\]");
    EXPECT_TRUE(ecs_test::waitUntil([&] { return accepted.match(b.output).hasMatch(); }, 30000))
        << b.output.right(3000).toStdString();
    EXPECT_TRUE(ecs_test::waitUntil([&] { return b.said("|EI0001|2|"); }, 30000)) << b.output.right(3000).toStdString();

    // What went over the link: RTZ 1.0, and the RTZ inside the RTZP.
    QStringList delivered;
    for (QDirIterator it(a.configRoot(), {"*Kiel_Oslo.rtz", "*Kiel_Oslo.rtzp"}, QDir::Files, QDirIterator::Subdirectories);
         it.hasNext();) {
        const QString path = it.next();
        if (path.contains("/written/")) {
            delivered << path;
        }
    }
    ASSERT_EQ(delivered.size(), 2) << delivered.join(" ").toStdString();
    const QString schemas = ECS_TESTDATA_DIR "/rtz/schemas/";
    for (const QString& path : delivered) {
        QString message;
        if (path.endsWith(".rtzp")) {
            QProcess unzip;
            unzip.start("unzip", {"-p", path});
            ASSERT_TRUE(unzip.waitForFinished(30000));
            const QString inner = writeText(work.path() + "/inner.rtz", QString::fromUtf8(unzip.readAllStandardOutput()));
            EXPECT_TRUE(validates(inner, schemas + "RTZ Schema version 1_2.xsd", message)) << message.toStdString();
        } else {
            EXPECT_TRUE(validates(path, schemas + "RTZ Schema version 1_0.xsd", message)) << message.toStdString();
        }
    }
}
