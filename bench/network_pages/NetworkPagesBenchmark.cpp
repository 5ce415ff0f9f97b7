#include <QCoreApplication>
#include <QDBusInterface>
#include <QDBusMessage>

#include <NetworkManagerQt/ConnectionSettings>
#include <NetworkManagerQt/Manager>
#include <NetworkManagerQt/Settings>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

#include "GUI/Settings/AccessPointModel.h"
#include "GUI/Settings/NetworkConnectionsModel.h"
#include "GUI/Settings/NetworkDevicesModel.h"
#include "GUI/Settings/VncModel.h"
#include "MockedSystemBus.h"

using velmora::ecs::gui::AccessPointModel;
using velmora::ecs::gui::NetworkConnectionsModel;
using velmora::ecs::gui::NetworkDevicesModel;
using velmora::ecs::gui::VncModel;

namespace {

// What a bridge console's GUI thread waits for when a network page or the remote assistant
// opens, against the NetworkManager and remote-access mocks: 8 devices (one Wi-Fi adapter seeing
// 50 access points), 30 profiles.

QDBusMessage nm(const char* method, const QVariantList& arguments)
{
    QDBusInterface control("org.freedesktop.NetworkManager", "/org/freedesktop/NetworkManager",
                           "org.freedesktop.DBus.Mock", QDBusConnection::systemBus());
    const QDBusMessage reply = control.callWithArgumentList(QDBus::Block, QString::fromLatin1(method), arguments);
    if (reply.type() == QDBusMessage::ErrorMessage) {
        std::fprintf(stderr, "%s: %s\n", method, qPrintable(reply.errorMessage()));
    }
    return reply;
}

QString wifiDevice()
{
    for (const NetworkManager::Device::Ptr& device : NetworkManager::networkInterfaces()) {
        if (device->type() == NetworkManager::Device::Wifi) {
            return device->uni();
        }
    }
    return {};
}

bool seed()
{
    for (int i = 0; i < 6; ++i) {
        const QString name = QStringLiteral("eth%1").arg(i);
        const QString path = nm("AddConsoleDevice", {name, name, 1u, i % 2 ? 30u : 100u,
                                                     QStringLiteral("52:54:00:00:00:%1").arg(i, 2, 10, QLatin1Char('0')), true})
                                 .arguments()
                                 .value(0)
                                 .toString();
        nm("SetDeviceIp4", {path, QString(), QStringList{QStringLiteral("10.0.%1.5/24").arg(i)}, QStringLiteral("10.0.0.1"),
                            QStringList{QStringLiteral("10.0.0.1")}, 1u});
    }
    const QString wlan =
        nm("AddConsoleDevice", {QStringLiteral("wlan0"), QStringLiteral("wlan0"), 2u, 30u, QStringLiteral("52:54:00:00:01:00"), true})
            .arguments()
            .value(0)
            .toString();
    nm("AddConsoleDevice", {QStringLiteral("bond0"), QStringLiteral("bond0"), 10u, 100u, QStringLiteral("52:54:00:00:02:00"), true});
    for (int i = 0; i < 50; ++i) {
        nm("AddConsoleAccessPoint", {wlan, QStringLiteral("ap%1").arg(i), QStringLiteral("Network %1").arg(i).toUtf8(),
                                     QVariant::fromValue<uchar>(static_cast<uchar>(i * 2)), i % 3 ? 0x188u : 0u, 0u});
    }
    for (int i = 0; i < 30; ++i) {
        NetworkManager::ConnectionSettings::Ptr settings(new NetworkManager::ConnectionSettings(
            i % 3 == 0 ? NetworkManager::ConnectionSettings::Wireless : NetworkManager::ConnectionSettings::Wired));
        settings->setId(QStringLiteral("Profile %1").arg(i));
        settings->setUuid(NetworkManager::ConnectionSettings::createNewUuid());
        NetworkManager::addConnection(settings->toMap()).waitForFinished();
    }
    return MockedSystemBus::waitUntil([] {
        const QString wifi = wifiDevice();
        return NetworkManager::networkInterfaces().size() == 8 && NetworkManager::listConnections().size() == 30 &&
               !wifi.isEmpty() &&
               NetworkManager::findNetworkInterface(wifi).objectCast<NetworkManager::WirelessDevice>()->accessPoints().size() ==
                   50;
    });
}

void BM_NetworkDevicesInitialize(benchmark::State& state)
{
    for (auto _ : state) {
        NetworkDevicesModel model;
        benchmark::DoNotOptimize(model.initialize());
    }
}
BENCHMARK(BM_NetworkDevicesInitialize)->Unit(benchmark::kMillisecond);

void BM_ApPointsRoleOf50AccessPoints(benchmark::State& state)
{
    AccessPointModel model;
    model.initialize();
    const QModelIndex row = model.index(0, 0);
    for (auto _ : state) {
        const QStringList entries = model.data(row, AccessPointModel::ApPointsRole).toStringList();
        if (entries.size() != 50) {
            state.SkipWithError("the device does not see the 50 access points");
            break;
        }
    }
}
BENCHMARK(BM_ApPointsRoleOf50AccessPoints)->Unit(benchmark::kMillisecond);

void BM_NetworkConnectionsInitialize(benchmark::State& state)
{
    for (auto _ : state) {
        NetworkConnectionsModel model;
        model.initialize();
        if (model.rowCount() != 30) {
            state.SkipWithError("the 30 profiles are not listed");
            break;
        }
    }
}
BENCHMARK(BM_NetworkConnectionsInitialize)->Unit(benchmark::kMillisecond);

void BM_VncRefresh(benchmark::State& state)
{
    VncModel model;
    for (auto _ : state) {
        model.refresh();
    }
}
BENCHMARK(BM_VncRefresh)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    MockedSystemBus bus;
    if (!bus.startTemplate(QStringLiteral(ECS_DBUS_MOCKS_DIR "/networkmanager_console.py"),
                           QStringLiteral("org.freedesktop.NetworkManager")) ||
        !bus.startTemplate(QStringLiteral(ECS_DBUS_MOCKS_DIR "/pellix.py"), QStringLiteral("com.velmora.Pellix")) ||
        !seed()) {
        std::fprintf(stderr, "the mocks did not come up with the console's network: %d devices, %d profiles\n",
                     static_cast<int>(NetworkManager::networkInterfaces().size()),
                     static_cast<int>(NetworkManager::listConnections().size()));
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
