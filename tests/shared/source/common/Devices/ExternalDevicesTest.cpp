#include <gtest/gtest.h>

#include <QDBusInterface>
#include <QDir>
#include <QFile>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>

#include <thread>

#include "Clients/ISensorsListClient.h"
#include "Devices/ExternalDevices.h"
#include "GUI/GuiBase.h"
#include "PrivateSystemBus.h"
#include "SensorRoad.h"
#include "Settings/EcsSettings.h"
#include "Settings/Settings.h"

using velmora::ecs::App;
using velmora::ecs::devices::ExternalDevices;
using velmora::ecs::settings::EcsSettings;
using namespace velmora::sensors;

namespace {

class ScriptedSensorsList : public velmora::ecs::ISensorsListClient {
public:
    const std::vector<SensorConfig>& getSensors() const override { return sensors; }
    void setSensorActive(int, bool) override {}
    std::vector<SensorConfig> sensors;
};

SensorConfig sensor(SensorType type, bool enabled = true)
{
    SensorConfig config;
    config.type = type;
    config.id = "S" + std::to_string(static_cast<int>(type));
    config.enabled = enabled;
    return config;
}

} // namespace

class ExternalDevicesTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        qputenv("PATH", QByteArray(ECS_FAKEBIN_DIR) + ":" + qgetenv("PATH"));
        bus = new ecs_test::PrivateSystemBus;
        ASSERT_TRUE(bus->running());
        upowerService = bus->startTemplate("upower", "org.freedesktop.UPower");
        ASSERT_NE(upowerService, nullptr);
        ASSERT_FALSE(addBattery("AddChargingBattery", "BAT0", 40, 3600).isEmpty());
        ASSERT_NE(bus->startTemplate("networkmanager", "org.freedesktop.NetworkManager"), nullptr);
        wifiDevice = network("AddWiFiDevice", {"mock_WiFi0", "wlan0", 100u});
        ASSERT_FALSE(wifiDevice.isEmpty());
        const QString ap = network("AddAccessPoint", {wifiDevice, "Mock_AP1", "Tarnvik", "00:23:F8:7E:12:BB", 2u,
                                                      2425u, 5400u, QVariant::fromValue<uchar>(82), 0x100u});
        const QString connection = network("AddWiFiConnection", {wifiDevice, "Mock_Con1", "Tarnvik", "wpa-psk"});
        activeConnection = network("AddActiveConnection",
                                   {QStringList{wifiDevice}, connection, ap, "Mock_Active1", 2u});
        ASSERT_FALSE(activeConnection.isEmpty());
        road = new ecs_test::SensorRoad;
        road->app.start([] { return App::GetInstance()->GetExternalDevices() != nullptr; });
        const QString bin = road->app.systemRoot() + "/opt/velmora/zephra/bin";
        QDir().mkpath(bin);
        QFile::copy(QStringLiteral(ECS_FAKEBIN_DIR "/vlm-maintenance"), bin + "/vlm-maintenance");
        QFile(bin + "/vlm-maintenance").setPermissions(QFileDevice::ExeOwner | QFileDevice::ReadOwner);
    }
    static void TearDownTestSuite()
    {
        delete road;
        road = nullptr;
        delete bus;
        bus = nullptr;
    }
    static QString network(const char* method, const QVariantList& arguments)
    {
        QDBusInterface control("org.freedesktop.NetworkManager", "/org/freedesktop/NetworkManager",
                               "org.freedesktop.DBus.Mock", QDBusConnection::systemBus());
        const QDBusMessage reply = control.callWithArgumentList(QDBus::Block, QString::fromLatin1(method), arguments);
        return reply.arguments().isEmpty() ? QString() : reply.arguments().at(0).toString();
    }
    static QString addBattery(const char* method, const QString& name, double percentage, qint64 seconds)
    {
        QDBusInterface control("org.freedesktop.UPower", "/org/freedesktop/UPower", "org.freedesktop.DBus.Mock",
                               QDBusConnection::systemBus());
        const QDBusMessage reply = control.call(QString::fromLatin1(method), name, QStringLiteral("Battery"),
                                                percentage, QVariant::fromValue<qlonglong>(seconds));
        return reply.arguments().isEmpty() ? QString() : reply.arguments().at(0).toString();
    }
    void SetUp() override
    {
        App::GetInstance()->GetGui()->setSensorsListClient(&list);
        App::GetInstance()->setMasterSlaveClient(nullptr);
    }
    void TearDown() override
    {
        App::GetInstance()->GetGui()->setSensorsListClient(nullptr);
        App::GetInstance()->setMasterSlaveClient(nullptr);
    }
    static ExternalDevices* devices() { return App::GetInstance()->GetExternalDevices(); }
    static EcsSettings* ecs() { return App::GetInstance()->GetSettings()->ecsSettings(); }
    static QString maintenance() { return road->app.systemRoot() + "/opt/velmora/zephra/bin/vlm-maintenance"; }
    // A button text through the dispatcher's thread and the router, applied on the GUI thread.
    static void press(const std::string& text)
    {
        ASSERT_TRUE(road->feed(60, text));
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }

    static inline ecs_test::SensorRoad* road = nullptr;
    static inline ecs_test::PrivateSystemBus* bus = nullptr;
    static inline QProcess* upowerService = nullptr;
    static inline QString wifiDevice;
    static inline QString activeConnection;
    ScriptedSensorsList list;
};

TEST_F(ExternalDevicesTest, BrightnessButtonsStepWithinTheirRange)
{
    ecs()->setSetting(EcsSettings::SYSTEM_DISPLAY_PALETTE, 1);
    ecs()->setSetting(EcsSettings::SYSTEM_DISPLAY_BRIGHT_DUSK, 0.5);
    for (int i = 0; i < 4; ++i) {
        press("BRIGHT_DOWN");
    }
    EXPECT_EQ(ecs()->getSetting(EcsSettings::SYSTEM_DISPLAY_BRIGHT_DUSK).toDouble(), 0.5 - 0.1 - 0.1 - 0.1);
    EXPECT_EQ(ecs()->getSetting(EcsSettings::SYSTEM_DISPLAY_BRIGHT_DUSK).toDouble(), 0.20000000000000004);

    ecs()->setSetting(EcsSettings::SYSTEM_DISPLAY_PALETTE, 0);
    ecs()->setSetting(EcsSettings::SYSTEM_DISPLAY_BRIGHT_DAY, 1.0);
    for (int i = 0; i < 10; ++i) {
        press("BRIGHT_UP");
    }
    EXPECT_EQ(ecs()->getSetting(EcsSettings::SYSTEM_DISPLAY_BRIGHT_DAY).toDouble(), 1.9000000000000008);

    // Another palette, and texts that are not buttons, change nothing.
    ecs()->setSetting(EcsSettings::SYSTEM_DISPLAY_PALETTE, 3);
    press("BRIGHT_UP");
    ecs()->setSetting(EcsSettings::SYSTEM_DISPLAY_PALETTE, 2);
    const double night = ecs()->getSetting(EcsSettings::SYSTEM_DISPLAY_BRIGHT_NIGHT).toDouble();
    press("bright_up");
    press("BRIGHT");
    EXPECT_EQ(ecs()->getSetting(EcsSettings::SYSTEM_DISPLAY_BRIGHT_DAY).toDouble(), 1.9000000000000008);
    EXPECT_EQ(ecs()->getSetting(EcsSettings::SYSTEM_DISPLAY_BRIGHT_DUSK).toDouble(), 0.20000000000000004);
    EXPECT_EQ(ecs()->getSetting(EcsSettings::SYSTEM_DISPLAY_BRIGHT_NIGHT).toDouble(), night);
}

TEST_F(ExternalDevicesTest, PowerButtonOpensTheOffDialog)
{
    QSignalSpy opened(App::GetInstance()->GetGui(), &velmora::ecs::gui::GuiBase::openWidget);
    press("PWR_PRESSED");
    ASSERT_TRUE(ecs_test::waitUntil([&] { return opened.count() == 1; }));
    EXPECT_EQ(opened.at(0).at(0).toString(), "OffDialog");
}

TEST_F(ExternalDevicesTest, ConnectionsAreAnnouncedFirstOpenedAndLastClosed)
{
    QSignalSpy opened(devices(), &ExternalDevices::externalNetworkConnectionOpened);
    QSignalSpy closed(devices(), &ExternalDevices::externalNetworkConnectionClosed);
    devices()->externalConnectionOpened("VNC");
    // From the dispatcher's thread too, re-posted to the watcher's.
    std::thread other([] { devices()->externalConnectionOpened("VNC"); });
    other.join();
    ASSERT_TRUE(ecs_test::waitUntil([] {
        QCoreApplication::processEvents();
        return true;
    }));
    EXPECT_EQ(opened.count(), 1);
    devices()->externalConnectionOpened("SSH");
    devices()->externalConnectionClosed("VNC");
    EXPECT_EQ(closed.count(), 0);
    devices()->externalConnectionClosed("SSH");
    ASSERT_EQ(closed.count(), 1);
    EXPECT_EQ(closed.at(0).at(0).toString(), "SSH");
    devices()->externalConnectionClosed("FW");
    ASSERT_EQ(closed.count(), 2);
    EXPECT_EQ(closed.at(1).at(0).toString(), "FW");
    EXPECT_TRUE(devices()->openExternalConnections().isEmpty());
}

TEST_F(ExternalDevicesTest, AvailabilityFromTheSensorListAndOnASlaveFromTheMaster)
{
    list.sensors = {sensor(SensorType::AIS), sensor(SensorType::Echo, false), sensor(SensorType::Heading),
                    sensor(SensorType::Weather)};
    devices()->checkSensors();
    EXPECT_TRUE(devices()->isAisAvailable());
    EXPECT_FALSE(devices()->isEchoAvailable());
    EXPECT_FALSE(devices()->isArpaAvailable());
    EXPECT_TRUE(devices()->isCompasAvailable());
    EXPECT_FALSE(devices()->isUswStationAvailable());
    EXPECT_TRUE(devices()->isWeatherDeviceAvailable());

    ecs_test::ScriptedMasterSlaveClient slave(false);
    App::GetInstance()->setMasterSlaveClient(&slave);
    list.sensors = {};
    ASSERT_TRUE(road->feed(66, SensorStatusEvent{16, true}));
    ASSERT_TRUE(road->feed(66, SensorStatusEvent{1, true}));
    ASSERT_TRUE(ecs_test::waitUntil([] { return devices()->isArpaAvailable(); }));
    EXPECT_FALSE(devices()->isCompasAvailable());
    EXPECT_FALSE(devices()->isAisAvailable());
    ASSERT_TRUE(road->feed(66, SensorStatusEvent{16, false}));
    ASSERT_TRUE(ecs_test::waitUntil([] { return !devices()->isArpaAvailable(); }));
}

TEST_F(ExternalDevicesTest, UpdateCheckEndsWithTheToolsAnswer)
{
    struct Case {
        const char* outcome;
        int exitCode;
        int exitStatus;
    };
    const Case cases[] = {{"0", 0, 0}, {"1", 1, 0}, {"2", 2, 0}, {"3", 3, 0}, {"crash", -1, 1}};
    for (const Case& c : cases) {
        QFile exitFile(maintenance() + ".exit");
        ASSERT_TRUE(exitFile.open(QIODevice::WriteOnly | QIODevice::Truncate));
        exitFile.write(c.outcome);
        exitFile.close();
        QSignalSpy finished(devices(), &ExternalDevices::checkUpdatesFinished);
        devices()->checkUpdates();
        ASSERT_TRUE(finished.wait(30000)) << c.outcome;
        ASSERT_EQ(finished.count(), 1);
        if (c.exitStatus == 0) {
            EXPECT_EQ(finished.at(0).at(0).toInt(), c.exitCode) << c.outcome;
        }
        EXPECT_EQ(finished.at(0).at(1).toInt(), c.exitStatus) << c.outcome;
    }
    // The tool missing: sudo's own failure, read by the page as an error of the check.
    ASSERT_TRUE(QFile::rename(maintenance(), maintenance() + ".away"));
    QSignalSpy missing(devices(), &ExternalDevices::checkUpdatesFinished);
    devices()->checkUpdates();
    ASSERT_TRUE(missing.wait(30000));
    EXPECT_GT(missing.at(0).at(0).toInt(), 3);
    EXPECT_EQ(missing.at(0).at(1).toInt(), 0);
    ASSERT_TRUE(QFile::rename(maintenance() + ".away", maintenance()));

    QFile calls(maintenance() + ".calls");
    ASSERT_TRUE(calls.open(QIODevice::ReadOnly));
    EXPECT_TRUE(calls.readAll().startsWith("check_updates\n"));
    EXPECT_TRUE(devices()->findChildren<QProcess*>().isEmpty() ||
                ecs_test::waitUntil([] { return devices()->findChildren<QProcess*>().isEmpty(); }));
}

TEST_F(ExternalDevicesTest, UpdateCheckThatCannotStartStillEnds)
{
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", "/nonexistent");
    QSignalSpy finished(devices(), &ExternalDevices::checkUpdatesFinished);
    devices()->checkUpdates();
    qputenv("PATH", path);
    ASSERT_TRUE(finished.count() == 1 || finished.wait(30000));
    EXPECT_EQ(finished.at(0).at(1).toInt(), 1); // shown as "Update checker error"
}

TEST_F(ExternalDevicesTest, BatteryTextFollowsTheFirstBatteryAndTheService)
{
    devices()->updateBatteryInfo();
    QVariantMap info = devices()->getBatteryInfoQML();
    EXPECT_TRUE(info.value("serviceAvailable").toBool());
    EXPECT_EQ(info.value("state").toInt(), 1);
    EXPECT_EQ(info.value("percentage").toInt(), 40);
    EXPECT_EQ(info.value("info").toString(), "40, time to full charge: 01. 00.");
    EXPECT_FALSE(info.value("isBatteryExist").toBool());

    // A second battery is not the one shown.
    ASSERT_FALSE(addBattery("AddDischargingBattery", "BAT1", 57, 5400).isEmpty());
    QCoreApplication::processEvents();
    devices()->updateBatteryInfo();
    EXPECT_EQ(devices()->getBatteryInfoQML().value("info").toString(), "40, time to full charge: 01. 00.");

    // The service gone and back: no battery held until one is announced again.
    QSignalSpy changed(devices(), &ExternalDevices::batteryInfoChanged);
    ecs_test::PrivateSystemBus::stop(upowerService);
    ASSERT_TRUE(ecs_test::waitUntil([] {
        devices()->updateBatteryInfo();
        return devices()->getBatteryInfoQML().value("info").toString() == "Service is not available";
    }));
    // Once gone, nothing more until it returns.
    const int changes = changed.count();
    devices()->updateBatteryInfo();
    devices()->updateBatteryInfo();
    EXPECT_EQ(changed.count(), changes);
    upowerService = bus->startTemplate("upower", "org.freedesktop.UPower");
    ASSERT_NE(upowerService, nullptr);
    ASSERT_FALSE(addBattery("AddDischargingBattery", "BAT2", 57, 5400).isEmpty());
    ASSERT_TRUE(ecs_test::waitUntil([] {
        devices()->updateBatteryInfo();
        return devices()->getBatteryInfoQML().value("info").toString() == "57, left: 01. 30.";
    }));
}

TEST_F(ExternalDevicesTest, TheCursorWidgetShowsTheBatterySymbolByTheFirstRuleThatApplies)
{
    QQuickWindow* window = App::GetInstance()->GetGui()->getQuickWindow(0);
    ASSERT_NE(window, nullptr);
    QQuickItem* widget = window->findChild<QQuickItem*>("cursorWidget");
    ASSERT_NE(widget, nullptr);
    struct Case {
        bool service;
        bool onBattery;
        int state;
        int percentage;
        const char* symbol;
    };
    const Case cases[] = {
        {false, true, 2, 57, "battery-unavailable.svg"}, {true, true, 0, 57, "battery-unavailable.svg"},
        {true, true, 1, 57, "battery-charging.svg"},     {true, false, 2, 57, "battery-charging.svg"},
        {true, true, 2, 81, "battery-full.svg"},         {true, true, 2, 80, "battery-high.svg"},
        {true, true, 2, 31, "battery-high.svg"},         {true, true, 2, 30, "battery-low.svg"},
        {true, true, 2, 11, "battery-low.svg"},          {true, true, 2, 10, "battery-critical.svg"},
        {true, true, 2, 8, "battery-critical.svg"},      {true, true, 2, 7, "battery-empty.svg"},
        {true, true, 3, 50, "battery-empty.svg"},        {true, true, 4, 60, "battery-unavailable.svg"},
    };
    for (const Case& c : cases) {
        const QVariantMap info{{"serviceAvailable", c.service}, {"onBattery", c.onBattery}, {"state", c.state},
                               {"percentage", c.percentage}, {"info", QString()}, {"isBatteryExist", false}};
        QVariant symbol;
        ASSERT_TRUE(QMetaObject::invokeMethod(widget, "batterySymbol", Q_RETURN_ARG(QVariant, symbol),
                                              Q_ARG(QVariant, info)));
        EXPECT_EQ(symbol.toString().toStdString(), c.symbol)
            << "service " << c.service << " on battery " << c.onBattery << " state " << c.state << " "
            << c.percentage << " %";
    }

    // The watcher's own battery, the mock's at 57 % discharging with the console on battery, and
    // the Wi-Fi in use.
    ASSERT_FALSE(addBattery("AddDischargingBattery", "BAT3", 57, 5400).isEmpty());
    QDBusInterface mock("org.freedesktop.UPower", "/org/freedesktop/UPower", "org.freedesktop.DBus.Mock",
                        QDBusConnection::systemBus());
    const auto setOnBattery = [&mock](bool on) {
        const QDBusMessage reply =
            mock.call("UpdateProperties", "org.freedesktop.UPower", QVariantMap{{"OnBattery", on}});
        EXPECT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
        return reply.type() == QDBusMessage::ReplyMessage;
    };
    ASSERT_TRUE(setOnBattery(true));
    QObject* battery = window->findChild<QObject*>("cursorBattery");
    QObject* wifi = window->findChild<QObject*>("cursorWifi");
    ASSERT_NE(battery, nullptr);
    ASSERT_NE(wifi, nullptr);
    ASSERT_TRUE(ecs_test::waitUntil([battery] {
        devices()->updateBatteryInfo();
        return battery->property("tooltip").toString() == "57, left: 01. 30.";
    })) << battery->property("tooltip").toString().toStdString();
    EXPECT_TRUE(ecs_test::waitUntil([battery] {
        devices()->updateBatteryInfo();
        return battery->property("source").toString().endsWith("Status/battery-high.svg");
    })) << battery->property("source").toString().toStdString();
    ASSERT_TRUE(ecs_test::waitUntil([] { return devices()->isWifiConnected(); }));
    EXPECT_TRUE(wifi->property("source").toString().endsWith("Status/wifi-on.svg"));
    EXPECT_EQ(wifi->property("tooltip").toString(), "Tarnvik");

    const QString directory = qEnvironmentVariable("ECS_SCREENSHOT_DIR");
    if (!directory.isEmpty()) {
        QDir().mkpath(directory);
        QCoreApplication::processEvents();
        const QRectF area = widget->mapRectToScene(QRectF(0, 0, widget->width(), widget->height()));
        EXPECT_TRUE(window->grabWindow().copy(area.toAlignedRect()).save(directory + "/cursor-widget-battery-wifi.png"));
        EXPECT_TRUE(window->grabWindow().save(directory + "/main-window-battery-wifi.png"));
    }
    EXPECT_TRUE(setOnBattery(false));
}

TEST_F(ExternalDevicesTest, WifiShowsTheActiveNetworkAndThenNotConnected)
{
    EXPECT_TRUE(devices()->isWifiExist());
    // NetworkManagerQt may announce the connections it found at start a moment later.
    ASSERT_TRUE(ecs_test::waitUntil([] { return devices()->isWifiConnected(); }));
    EXPECT_EQ(devices()->wifiInfo(), "Tarnvik");
    network("RemoveActiveConnection", {wifiDevice, activeConnection});
    // The mock's removal does not reach NetworkManagerQt's notifier; the watcher is asked as
    // the notifier would ask it.
    ASSERT_TRUE(ecs_test::waitUntil([] {
        devices()->onNetworkConnectionAction(QString());
        return !devices()->isWifiConnected();
    }));
    EXPECT_EQ(devices()->wifiInfo(), "Not connected");
}
