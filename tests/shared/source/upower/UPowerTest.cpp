#include <gtest/gtest.h>

#include <QDBusInterface>
#include <QDBusReply>
#include <QDBusVariant>
#include <QSignalSpy>

#include "PrivateSystemBus.h"
#include "TestUtils.h"
#include "logger/Log.h"
#include "logger/LoggerStandIn.h"
#include "upower/UPower.h"
#include "upower/UPowerDevice.h"

using velmora::ecs::upower::UPower;
using velmora::ecs::upower::UPowerDevice;

namespace {

const QString kService = QStringLiteral("org.freedesktop.UPower");

// The mock's own control interface on the manager object.
QDBusMessage mock(const QString& method, const QVariantList& arguments)
{
    QDBusInterface control(kService, QStringLiteral("/org/freedesktop/UPower"), QStringLiteral("org.freedesktop.DBus.Mock"),
                           QDBusConnection::systemBus());
    return control.callWithArgumentList(QDBus::Block, method, arguments);
}

QString addDischargingBattery(const QString& name, double percentage, qint64 secondsToEmpty)
{
    const QDBusMessage reply =
        mock(QStringLiteral("AddDischargingBattery"),
             {name, QStringLiteral("Battery ") + name, percentage, QVariant::fromValue<qlonglong>(secondsToEmpty)});
    return reply.arguments().isEmpty() ? QString() : reply.arguments().at(0).toString();
}

} // namespace

class UPowerTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        bus = new ecs_test::PrivateSystemBus;
        logger = std::make_shared<platform::LoggerStandIn>();
        velmora::logger::LOG::setLogger(logger);
    }
    static void TearDownTestSuite()
    {
        velmora::logger::LOG::setLogger({});
        delete bus;
        bus = nullptr;
    }
    void SetUp() override
    {
        ASSERT_TRUE(bus->running());
        logger->clear();
    }
    void TearDown() override { ecs_test::PrivateSystemBus::stop(service); }
    void startService() { ASSERT_NE(service = bus->startTemplate("upower", kService), nullptr); }
    bool logged(const std::string& text) const
    {
        for (const auto& line : logger->lines()) {
            if (line.text.find(text) != std::string::npos) {
                return true;
            }
        }
        return false;
    }

    static inline ecs_test::PrivateSystemBus* bus = nullptr;
    static inline std::shared_ptr<platform::LoggerStandIn> logger;
    QProcess* service = nullptr;
};

TEST_F(UPowerTest, StartsOnceStopsOnceAndReadsTheBattery)
{
    startService();
    const QString path = addDischargingBattery("BAT0", 84.6, 5400);
    QDBusInterface properties(kService, QStringLiteral("/org/freedesktop/UPower"),
                              QStringLiteral("org.freedesktop.DBus.Properties"), QDBusConnection::systemBus());
    properties.call(QStringLiteral("Set"), QStringLiteral("org.freedesktop.UPower"), QStringLiteral("OnBattery"),
                    QVariant::fromValue(QDBusVariant(true)));
    ASSERT_FALSE(path.isEmpty());
    UPower power;
    QSignalSpy added(&power, &UPower::deviceAdded);
    power.start();
    ASSERT_TRUE(power.available());
    EXPECT_FALSE(power.version().isEmpty());
    power.start();
    EXPECT_TRUE(logged("UPower already running."));
    ASSERT_EQ(added.count(), 1);
    UPowerDevice* device = power.devices().value(0);
    ASSERT_NE(device, nullptr);
    EXPECT_EQ(device->type(), UPowerDevice::TypeBattery);
    EXPECT_EQ(device->state(), UPowerDevice::StateDischarging);
    EXPECT_EQ(device->percentage(), 85); // 84.6 rounded
    EXPECT_EQ(device->timeToEmpty(), 5400);
    EXPECT_TRUE(power.update());
    EXPECT_TRUE(power.onBattery());

    power.stop();
    EXPECT_FALSE(power.available());
    EXPECT_FALSE(power.update());
    power.stop();
    EXPECT_TRUE(logged("UPower already stopped."));
}

TEST_F(UPowerTest, DevicesComeAndGoWithTheService)
{
    startService();
    UPower power;
    power.start();
    ASSERT_TRUE(power.available());
    QSignalSpy added(&power, &UPower::deviceAdded);
    QSignalSpy removed(&power, &UPower::deviceRemoved);
    const QString a = addDischargingBattery("BAT1", 40, 100);
    ASSERT_FALSE(a.isEmpty());
    const QString b = addDischargingBattery("BAT2", 50, 100);
    const QString c = addDischargingBattery("BAT3", 60, 100);
    ASSERT_TRUE(ecs_test::waitUntil([&] { return added.count() == 3; }));

    // Announced twice: one proxy; removed without being known: a warning, no signal.
    power.onDeviceAdded(QDBusObjectPath(a));
    EXPECT_EQ(power.devices().size(), 3);
    EXPECT_TRUE(logged("already added."));
    power.onDeviceRemoved(QDBusObjectPath("/org/freedesktop/UPower/devices/nothing"));
    EXPECT_TRUE(logged("Unknown device removed:/org/freedesktop/UPower/devices/nothing"));
    EXPECT_EQ(removed.count(), 0);

    mock(QStringLiteral("RemoveDevice"), {QVariant::fromValue(QDBusObjectPath(a))});
    ASSERT_TRUE(ecs_test::waitUntil([&] { return removed.count() == 1; }));
    EXPECT_EQ(power.devices().size(), 2);

    // The service gone: every device leaves; back: they are enumerated again.
    ecs_test::PrivateSystemBus::stop(service);
    service = nullptr;
    ASSERT_TRUE(ecs_test::waitUntil([&] { return !power.available(); }));
    EXPECT_EQ(removed.count(), 3);
    EXPECT_TRUE(power.devices().isEmpty());
    EXPECT_TRUE(power.version().isEmpty());
    startService();
    ASSERT_TRUE(ecs_test::waitUntil([&] { return power.available(); }));
    addDischargingBattery("BAT4", 57, 3600);
    ASSERT_TRUE(ecs_test::waitUntil([&] { return power.devices().size() == 1; }));
    EXPECT_EQ(added.count(), 4); // once each: the old subscriptions were dropped
    Q_UNUSED(b)
    Q_UNUSED(c)
}

TEST_F(UPowerTest, InvalidDeviceIsAnnouncedWithTypeZero)
{
    startService();
    UPower power;
    power.start();
    std::vector<UPowerDevice*> added;
    QObject::connect(&power, &UPower::deviceAdded, [&added](UPowerDevice* device) { added.push_back(device); });
    power.onDeviceAdded(QDBusObjectPath("/org/freedesktop/UPower/devices/ghost"));
    ASSERT_EQ(added.size(), 1u);
    EXPECT_EQ(added[0]->type(), UPowerDevice::TypeUnknown);
    EXPECT_EQ(added[0]->percentage(), 0);
}

TEST_F(UPowerTest, NoServiceLeavesTheClientUnavailable)
{
    UPower power;
    power.start();
    EXPECT_FALSE(power.available());
    EXPECT_TRUE(logged("Invalid DBus upower interface. UPower not available."));
}
