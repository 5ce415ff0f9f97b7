#include <QAbstractItemModelTester>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <memory>
#include <string>
#include <vector>

#include "Devices/ExternalDevices.h"
#include "GUI/GuiBase.h"
#include "GUI/Settings/ObservationModel.h"
#include "GUI/Settings/SensorCallback.h"
#include "GUI/Settings/SensorsListModel.h"
#include "QmlWarnings.h"
#include "Settings/EchoSettings.h"
#include "Settings/Settings.h"
#include "Settings/SettingsJournal.h"
#include "StartedApplication.h"
#include "TestUtils.h"
#include "app/App.h"
#include "logbook/LogRecords.h"
#include "sensors/SensorManagerStandIn.h"

using velmora::ecs::App;
using velmora::ecs::gui::SensorCallback;
using velmora::ecs::gui::SensorsListModel;
using velmora::sensors::SensorConfig;
using velmora::sensors::SensorType;
namespace sd = velmora::sensors;

namespace {

SensorConfig sensor(SensorType type, const std::string& id, uint64_t priority = 1, bool enabled = true)
{
    SensorConfig config;
    config.type = type;
    config.id = id;
    config.name = id;
    config.priority = priority;
    config.enabled = enabled;
    return config;
}

std::vector<std::string> idsOf(const SensorsListModel& model)
{
    std::vector<std::string> ids;
    for (int row = 0; row < model.rowCount(); ++row) {
        ids.push_back(model.data(model.index(row), SensorsListModel::idRole).toString().toStdString());
    }
    return ids;
}

int rowOf(const SensorsListModel& model, const std::string& id)
{
    const auto ids = idsOf(model);
    const auto it = std::find(ids.begin(), ids.end(), id);
    return it == ids.end() ? -1 : static_cast<int>(it - ids.begin());
}

class SensorsListModelTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        ecs_test::QmlWarnings::install();
        app = new ecs_test::StartedApplication;
        app->start();
        manager = std::make_shared<platform::SensorManagerStandIn>(app->dispatcher, app->logger,
                                                                   app->configDir().toStdString());
        App::GetInstance()->setSensorManager(manager);
    }
    static void TearDownTestSuite()
    {
        App::GetInstance()->setSensorManager({});
        manager.reset();
        delete app;
        app = nullptr;
        ecs_test::QmlWarnings::remove();
    }
    void SetUp() override
    {
        manager->refuseUpdates(0);
        manager->refuseRemovals(0);
        manager->setSensors({sensor(sd::Position, "GPS1", 1), sensor(sd::Heading, "GYRO1", 1),
                             sensor(sd::AIS, "AIS1", 1), sensor(sd::VDR, "VDR1", 1, false)});
        model = std::make_unique<SensorsListModel>();
        model->setSystemLogWriter([this](const std::string& line) { notices.push_back(line); });
        model->readSensors();
        app->logger->clear();
    }
    void TearDown() override { model.reset(); }

    static SensorsListModel* published() { return App::GetInstance()->GetGui()->m_sensorsListModel; }

    static inline ecs_test::StartedApplication* app = nullptr;
    static inline std::shared_ptr<platform::SensorManagerStandIn> manager;
    std::unique_ptr<SensorsListModel> model;
    std::vector<std::string> notices;
};

TEST_F(SensorsListModelTest, SortsByTypeThenPriority)
{
    manager->setSensors({sensor(sd::Heading, "H5", 5), sensor(sd::Position, "P9", 9), sensor(sd::Heading, "H2", 2)});
    QSignalSpy reset(model.get(), &QAbstractItemModel::modelReset);
    QSignalSpy changed(model.get(), &SensorsListModel::sensorsListChanged);
    model->readSensors();
    EXPECT_EQ(idsOf(*model), (std::vector<std::string>{"P9", "H2", "H5"}));
    EXPECT_EQ(reset.count(), 1);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(model->data(model->index(1), SensorsListModel::typeRole), QVariant(1u));
    EXPECT_EQ(model->data(model->index(1), SensorsListModel::priorityRole), QVariant(2u));
}

TEST_F(SensorsListModelTest, PortTexts)
{
    struct Case {
        int portType;
        const char* expected;
    };
    const Case cases[] = {
        {0, "TCP client | IP: 10.0.0.7 | Port: 2000"},
        {1, "COM port | Mode: 422 | TTY-Port: /dev/ttyS0 | Speed: 4800 | Bits: 8 | Parity: None | Stop bits: 1"},
        {2, "61162-450 | IP: 10.0.0.7 | Port: 2000"},
        {3, "TCP server | Port: 2000"},
        {4, "UDP receive | Port: 2000"},
        {5, "UDP отправка | IP: 10.0.0.7 | Port: 2000"},
        {100, "No port"},
        {7, ""},
    };
    for (const Case& c : cases) {
        SensorConfig config = sensor(sd::Position, "P");
        config.portType = c.portType;
        config.address = c.portType == 1 ? "/dev/ttyS0" : "10.0.0.7";
        config.port = 2000;
        config.baudRate = 4800;
        config.characterSize = 8;
        config.parity = 0;
        config.stopBits = 0;
        config.mode = 1;
        EXPECT_EQ(SensorsListModel::portText(config), QString::fromUtf8(c.expected)) << c.portType;
    }
    // The serial details by value, unknown values included.
    struct Serial {
        int parity, stopBits, mode;
        const char* expected;
    };
    const Serial serials[] = {
        {1, 1, 0, "COM port | Mode: 232 | TTY-Port: /dev/ttyS1 | Speed: 9600 | Bits: 7 | Parity: Odd | Stop bits: 1.5"},
        {2, 2, 2, "COM port | Mode: 485_2W | TTY-Port: /dev/ttyS1 | Speed: 9600 | Bits: 7 | Parity: Even | Stop bits: 2"},
        {5, 9, 3, "COM port | Mode: 485_4W | TTY-Port: /dev/ttyS1 | Speed: 9600 | Bits: 7 | Parity:  | Stop bits: 1"},
        {0, 0, 8, "COM port | Mode:  | TTY-Port: /dev/ttyS1 | Speed: 9600 | Bits: 7 | Parity: None | Stop bits: 1"},
    };
    for (const Serial& s : serials) {
        SensorConfig config = sensor(sd::Position, "P");
        config.portType = 1;
        config.address = "/dev/ttyS1";
        config.baudRate = 9600;
        config.characterSize = 7;
        config.parity = s.parity;
        config.stopBits = s.stopBits;
        config.mode = s.mode;
        EXPECT_EQ(SensorsListModel::portText(config), QString::fromUtf8(s.expected));
    }
}

TEST_F(SensorsListModelTest, RowsAndRoles)
{
    const QHash<int, QByteArray> roles = model->roleNames();
    EXPECT_EQ(roles.size(), 6);
    EXPECT_EQ(roles.value(257), "typeRole");
    EXPECT_EQ(roles.value(262), "idRole");
    const QModelIndex first = model->index(0);
    EXPECT_EQ(model->data(first, SensorsListModel::nameRole).toString(), "GPS1");
    EXPECT_EQ(model->data(first, SensorsListModel::enabledRole), QVariant(true));
    EXPECT_EQ(model->data(first, SensorsListModel::infoRole).toString(), "No port");
    EXPECT_FALSE(model->data(first, Qt::DisplayRole).isValid());
    EXPECT_FALSE(model->data(QModelIndex(), SensorsListModel::idRole).isValid());
    EXPECT_EQ(model->rowCount(), 4);
    EXPECT_EQ(model->rowCount(first), 0);
    EXPECT_EQ(model->getSpecificSensors(sd::AIS).size(), 1u);
}

TEST_F(SensorsListModelTest, TypeTitles)
{
    EXPECT_EQ(model->getSensorTypeText(0), "Position");
    EXPECT_EQ(model->getSensorTypeText(13), "DSC Radio");
    EXPECT_EQ(model->getSensorTypeText(17), "SFI Transmitter");
    for (int untitled : {9, 10, 16, 18, -1}) {
        EXPECT_EQ(model->getSensorTypeText(untitled), "Unknown type") << untitled;
    }
}

TEST_F(SensorsListModelTest, OffersTitledTypesAndRefusesASecondSingleInstance)
{
    const QStringList offered = model->getAvailableDevices();
    // The stand-in offers 0 to 17: Roll, DR and INS have no title and cannot be added.
    EXPECT_EQ(offered.size(), 15);
    EXPECT_FALSE(offered.contains("Unknown type"));
    EXPECT_EQ(offered.indexOf("VDR"), 9);
    EXPECT_FALSE(model->canAddSpecificDevice(offered.indexOf("VDR")));
    EXPECT_TRUE(model->canAddSpecificDevice(offered.indexOf("BAM")));
    EXPECT_TRUE(model->canAddSpecificDevice(offered.indexOf("Position")));
    EXPECT_FALSE(model->canAddSpecificDevice(-1));
    EXPECT_FALSE(model->canAddSpecificDevice(offered.size()));

    QSignalSpy changed(model.get(), &SensorsListModel::sensorsListChanged);
    model->addDevice(offered.indexOf("Position"));
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(model->getSpecificSensors(sd::Position).size(), 2u);
    const auto positions = model->getSpecificSensors(sd::Position);
    EXPECT_TRUE(std::any_of(positions.begin(), positions.end(), [](const SensorConfig& s) { return s.name == "Position"; }));
    EXPECT_TRUE(app->logger->contains("ADDED SENSOR: Position"));
    model->addDevice(99);
    EXPECT_EQ(changed.count(), 1);
}

TEST_F(SensorsListModelTest, SwitchWritesTheNoticeAndSignals)
{
    const int gps = rowOf(*model, "GPS1");
    QSignalSpy data(model.get(), &QAbstractItemModel::dataChanged);
    QSignalSpy switched(model.get(), &SensorsListModel::sensorSwithed);
    model->switchSensor(gps);
    EXPECT_EQ(notices, (std::vector<std::string>{"SNS-CHN - Sensor 'GPS1' disabled"}));
    ASSERT_EQ(data.count(), 1);
    EXPECT_TRUE(data.at(0).at(2).value<QVector<int>>().isEmpty());
    EXPECT_EQ(switched.count(), 1);
    std::vector<SensorConfig> held;
    manager->getSensorConfigs(held);
    EXPECT_FALSE(held[0].enabled);

    // A nameless sensor is named by its id.
    SensorConfig nameless = sensor(sd::Echo, "ECHO7", 1, false);
    nameless.name.clear();
    manager->setSensors({nameless});
    model->readSensors();
    model->switchSensor(0);
    EXPECT_EQ(notices.back(), "SNS-CHN - Sensor 'ECHO7' enabled");

    model->setSensorActive(0, false);
    EXPECT_EQ(notices.size(), 2u);
    EXPECT_EQ(model->data(model->index(0), SensorsListModel::enabledRole), QVariant(false));
    EXPECT_EQ(switched.count(), 3);
}

TEST_F(SensorsListModelTest, RefusedChangesLeaveTheRowAndEmitNothing)
{
    const int gps = rowOf(*model, "GPS1");
    manager->refuseUpdates(-1);
    QSignalSpy data(model.get(), &QAbstractItemModel::dataChanged);
    QSignalSpy switched(model.get(), &SensorsListModel::sensorSwithed);
    model->switchSensor(gps);
    model->setSensorActive(gps, false);
    model->setSensorPriority("GPS1", 7);
    EXPECT_EQ(model->data(model->index(gps), SensorsListModel::enabledRole), QVariant(true));
    EXPECT_EQ(model->data(model->index(gps), SensorsListModel::priorityRole), QVariant(1u));
    EXPECT_EQ(data.count(), 0);
    EXPECT_EQ(switched.count(), 0);
    EXPECT_TRUE(notices.empty());
    EXPECT_TRUE(app->logger->contains("Can't change sensor prior;"));
}

TEST_F(SensorsListModelTest, PriorityIsStoredWithoutResort)
{
    manager->setSensors({sensor(sd::Position, "GPS1", 1), sensor(sd::Position, "GPS2", 2)});
    model->readSensors();
    QSignalSpy reset(model.get(), &QAbstractItemModel::modelReset);
    model->setSensorPriority("GPS1", 5);
    model->setSensorPriority("GPS2", -1);
    EXPECT_EQ(idsOf(*model), (std::vector<std::string>{"GPS1", "GPS2"}));
    EXPECT_EQ(model->data(model->index(0), SensorsListModel::priorityRole), QVariant(5u));
    EXPECT_EQ(reset.count(), 0);
    std::vector<SensorConfig> held;
    manager->getSensorConfigs(held);
    EXPECT_EQ(held[0].priority, 5u);
    EXPECT_EQ(held[1].priority, 2u);
}

TEST_F(SensorsListModelTest, DeleteSwitchesOffThenRemoves)
{
    model->deleteSensor(rowOf(*model, "AIS1"));
    EXPECT_EQ(rowOf(*model, "AIS1"), -1);
    EXPECT_TRUE(app->logger->contains("sensor removed: AIS1"));

    // The removal refused after the switch-off: the row shows the sensor off, as the manager has it.
    manager->refuseRemovals(1);
    model->deleteSensor(rowOf(*model, "GPS1"));
    ASSERT_NE(rowOf(*model, "GPS1"), -1);
    EXPECT_EQ(model->data(model->index(rowOf(*model, "GPS1")), SensorsListModel::enabledRole), QVariant(false));
    EXPECT_FALSE(app->logger->contains("sensor removed: GPS1"));
}

TEST_F(SensorsListModelTest, EditingPagesByType)
{
    manager->setSensors({sensor(sd::Position, "GPS1"), sensor(sd::VDR, "VDR1"), sensor(sd::Route, "RTE1"),
                         sensor(sd::INS, "INS1"), sensor(sd::SfiTransmitter, "SFI1"),
                         sensor(static_cast<SensorType>(20), "X20")});
    model->readSensors();
    const QString base = "qrc:/common/qml/Settings/DeviceSettingsPage/";
    struct Case {
        const char* id;
        const char* page; // empty: the list stays
    };
    const Case cases[] = {{"GPS1", "Sensor.qml"}, {"VDR1", "VdrSensor.qml"}, {"RTE1", "RouteSensor.qml"},
                          {"SFI1", "SfiTransmitter.qml"}, {"INS1", ""}, {"X20", ""}};
    for (const Case& c : cases) {
        model->editDevice(-1);
        app->logger->clear();
        model->editDevice(rowOf(*model, c.id));
        if (*c.page == 0) {
            EXPECT_EQ(model->settingsPage(), QString::fromLatin1(SensorsListModel::kListPage)) << c.id;
            EXPECT_EQ(model->editIndex(), -1) << c.id;
            EXPECT_TRUE(app->logger->contains("Bad sensor type")) << c.id;
        } else {
            EXPECT_EQ(model->settingsPage(), base + c.page) << c.id;
            EXPECT_EQ(model->editIndex(), rowOf(*model, c.id)) << c.id;
        }
    }
    model->editDevice(-1);
    QSignalSpy page(model.get(), &SensorsListModel::settingsPageChanged);
    model->editDevice(model->rowCount());
    model->editDevice(-5);
    EXPECT_EQ(page.count(), 0);
    // Back on the list page again: no change, no signal.
    model->editDevice(-1);
    EXPECT_EQ(page.count(), 0);
}

TEST_F(SensorsListModelTest, MonitorShowsTheEditedSensorsLinesUntilBack)
{
    model->editDevice(rowOf(*model, "GPS1"));
    manager->feedText("$GPGGA,120000,5230.000,N,00500.000,E,1,08,1.0,0.0,M,0.0,M,,*66\r\n");
    ASSERT_TRUE(ecs_test::waitUntil([this] { return !model->getRawMonitor().isEmpty(); }, 10000));
    const QStringList formatted = model->getFormatedMonitor();
    ASSERT_EQ(formatted.size(), 1);
    EXPECT_TRUE(formatted[0].startsWith("$GPGGA,120000"));
    EXPECT_TRUE(model->getRawMonitor()[0].endsWith("*66\\x0D\\x0A"));
    ASSERT_TRUE(ecs_test::waitUntil([this] { return !model->getSortMonitor().isEmpty(); }, 10000));
    EXPECT_TRUE(model->getSortMonitor()[0].endsWith(" $GPGGA,120000,5230.000,N,00500.000,E,1,08,1.0,0.0,M,0.0,M,,*66"));

    model->editDevice(-1);
    EXPECT_TRUE(model->getFormatedMonitor().isEmpty());
    manager->feedText("$GPGGA,120001,5230.000,N,00500.000,E,1,08,1.0,0.0,M,0.0,M,,*67\r\n");
    ASSERT_TRUE(manager->waitIdle());
    EXPECT_TRUE(model->getFormatedMonitor().isEmpty());
    EXPECT_TRUE(model->getRawMonitor().isEmpty());
}

TEST_F(SensorsListModelTest, EditedSensorIsFollowedAcrossReadsAndLeftWhenGone)
{
    manager->setSensors({sensor(sd::Position, "GPS1", 1), sensor(sd::Position, "GPS2", 2)});
    model->readSensors();
    model->editDevice(0);
    // Re-prioritised behind GPS2: after the next read the page still edits GPS1.
    model->setSensorPriority("GPS1", 9);
    model->readSensors();
    EXPECT_EQ(model->editIndex(), 1);
    EXPECT_EQ(model->getSensors()[1].id, "GPS1");

    manager->setSensors({sensor(sd::Position, "GPS2", 2)});
    model->readSensors();
    EXPECT_EQ(model->editIndex(), -1);
    EXPECT_EQ(model->settingsPage(), QString::fromLatin1(SensorsListModel::kListPage));
    // Its trace is detached: another line of GPS1's kind reaches no monitor.
    manager->feedText("$GPGGA,120002,5230.000,N,00500.000,E,1,08,1.0,0.0,M,0.0,M,,*64\r\n");
    ASSERT_TRUE(manager->waitIdle());
    EXPECT_TRUE(model->getFormatedMonitor().isEmpty());
}

TEST_F(SensorsListModelTest, PrintableText)
{
    struct Case {
        std::string bytes;
        const char* expected;
    };
    const Case cases[] = {
        {"$GPGGA,1*5C\r\n", "$GPGGA,1*5C\\x0D\\x0A"},
        {std::string("\xB0", 1), "\\xB0"},
        {std::string("\x7F", 1), "\\x7F"},
        {std::string(" ~\0", 3), " ~\\x00"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SensorCallback::printable(c.bytes.data(), c.bytes.size()), QString::fromLatin1(c.expected));
    }
}

TEST_F(SensorsListModelTest, MonitorListsAreCappedAndSortedChangesEmitOnce)
{
    auto callback = model->traceCallback();
    QSignalSpy formatted(model.get(), &SensorsListModel::monitorFormatedChanged);
    for (int i = 0; i < 200; ++i) {
        callback->formatedTrace("line " + std::to_string(i));
        callback->rawTrace({'r'});
    }
    const QStringList lines = model->getFormatedMonitor();
    ASSERT_EQ(lines.size(), 128);
    EXPECT_EQ(lines.front(), "line 72");
    EXPECT_EQ(lines.back(), "line 199");
    EXPECT_EQ(model->getRawMonitor().size(), 128);
    EXPECT_EQ(formatted.count(), 200);

    QSignalSpy sorted(model.get(), &SensorsListModel::monitorSortChanged);
    const auto at = std::chrono::system_clock::from_time_t(1700000000);
    std::map<std::string, std::pair<std::chrono::system_clock::time_point, std::string>> latest{
        {"GPRMC", {at, "$GPRMC,b"}}, {"GPGGA", {at, "$GPGGA,a"}}};
    callback->sortedTrace(latest);
    callback->sortedTrace(latest);
    EXPECT_EQ(sorted.count(), 1);
    const QString time = QDateTime::fromSecsSinceEpoch(1700000000, Qt::LocalTime).toString("hh:mm:ss");
    EXPECT_EQ(model->getSortMonitor(), (QStringList{time + " $GPGGA,a", time + " $GPRMC,b"}));
}

TEST_F(SensorsListModelTest, CallbackOutlivingItsModelDoesNothing)
{
    model->editDevice(rowOf(*model, "GPS1"));
    std::shared_ptr<SensorCallback> callback = model->traceCallback();
    model.reset();
    // The manager no longer holds it, and a call through a kept reference reaches no model.
    EXPECT_EQ(callback.use_count(), 1);
    callback->formatedTrace("$GPGGA,late");
    callback->rawTrace({'x'});
    callback->sortedTrace({});
}

// Lines stream in on the stand-in's thread while the page is opened and closed and the monitors
// read; once back on the list, nothing more arrives.
TEST_F(SensorsListModelTest, EditorOpenedAndClosedWhileTracesStream)
{
    std::atomic<bool> stop{false};
    std::thread feeder([&stop] {
        while (!stop) {
            manager->feedText("$GPGGA,120000,5230.000,N,00500.000,E,1,08,1.0,0.0,M,0.0,M,,*66\r\n");
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
    });
    const int gps = rowOf(*model, "GPS1");
    int seen = 0;
    for (int i = 0; i < 100; ++i) {
        model->editDevice(gps);
        ecs_test::waitUntil([&] { return !model->getFormatedMonitor().isEmpty(); }, 2000);
        seen += model->getFormatedMonitor().isEmpty() ? 0 : 1;
        model->getRawMonitor();
        model->getSortMonitor();
        model->editDevice(-1);
    }
    EXPECT_GT(seen, 0);
    ASSERT_TRUE(manager->waitIdle());
    EXPECT_TRUE(model->getFormatedMonitor().isEmpty());
    EXPECT_TRUE(model->getRawMonitor().isEmpty());
    stop = true;
    feeder.join();
    ASSERT_TRUE(manager->waitIdle());
    EXPECT_TRUE(model->getFormatedMonitor().isEmpty());
}

TEST_F(SensorsListModelTest, ItemModelContractWhileTheListChanges)
{
    QAbstractItemModelTester tester(model.get(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    const QStringList offered = model->getAvailableDevices();
    model->addDevice(offered.indexOf("Echo"));
    model->switchSensor(0);
    model->deleteSensor(rowOf(*model, "GYRO1"));
    manager->setSensors({sensor(sd::Weather, "WIND1")});
    model->readSensors();
    EXPECT_EQ(model->rowCount(), 1);
}

TEST_F(SensorsListModelTest, WithoutSensorManagerNothingHappens)
{
    App::GetInstance()->setSensorManager({});
    QSignalSpy changed(model.get(), &SensorsListModel::sensorsListChanged);
    model->readSensors();
    EXPECT_TRUE(model->getAvailableDevices().isEmpty());
    model->switchSensor(0);
    model->editDevice(0);
    model->setSensorPriority("GPS1", 3);
    EXPECT_TRUE(app->logger->contains("SensorManager is nullptr"));
    App::GetInstance()->setSensorManager(manager);
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(model->editIndex(), -1);
    EXPECT_TRUE(model->getSensors()[0].enabled);
    EXPECT_TRUE(model->getRegularTalkers().isEmpty());
}

// The components that follow the list, against the model the GUI root published.
TEST_F(SensorsListModelTest, RootPublishesTheModelToItsFollowers)
{
    SensorsListModel* root = published();
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(App::GetInstance()->GetGui()->sensorsListClient(), root);
    velmora::ecs::devices::ExternalDevices* devices = App::GetInstance()->GetExternalDevices();
    ASSERT_NE(devices, nullptr);

    SensorConfig pelorus = sensor(sd::Pelorus, "PEL1");
    pelorus.name = "Bridge wing pelorus";
    SensorConfig echo = sensor(sd::Echo, "ECHO1");
    SensorConfig gps = sensor(sd::Position, "GPS1");
    gps.posX = 12.5f;
    gps.posY = -1.25f;
    manager->setSensors({gps, sensor(sd::AIS, "AIS1"), echo, pelorus});
    velmora::ecs::settings::EchoSettings* echoSettings = App::GetInstance()->GetSettings()->echoSettings();
    echoSettings->modifyParameters("ECHO1", {{"offset", 1.0}});
    echoSettings->modifyParameters("GONE", {{"offset", 2.0}});
    root->readSensors();

    // The device watcher follows the list and the switches.
    EXPECT_TRUE(devices->isAisAvailable());
    EXPECT_TRUE(devices->isEchoAvailable());
    root->switchSensor(rowOf(*root, "AIS1"));
    EXPECT_FALSE(devices->isAisAvailable());
    root->setSensorActive(rowOf(*root, "AIS1"), true);
    EXPECT_TRUE(devices->isAisAvailable());

    // The echo settings keep records of configured echo sounders only.
    const QVariantMap records = echoSettings->getSetting(velmora::ecs::settings::EchoSettings::ECHOSOUNDERS_PARAMS).toMap();
    EXPECT_TRUE(records.contains("ECHO1"));
    EXPECT_FALSE(records.contains("GONE"));

    // The observation page offers the pelorus.
    auto* observation = App::GetInstance()->GetGui()->findChild<velmora::ecs::gui::ObservationModel*>();
    ASSERT_NE(observation, nullptr);
    EXPECT_TRUE(observation->getAvalDevices().contains("Bridge wing pelorus"));

    // The settings journal records the antenna positions.
    velmora::ecs::settings::SettingsJournal* journal = App::GetInstance()->GetSettings()->journal();
    ASSERT_NE(journal, nullptr);
    LogRecordSettings record;
    journal->getCurrentSettings(&record);
    EXPECT_EQ(record.gps1Along, std::optional<double>(12.5));
    EXPECT_EQ(record.gps1Across, std::optional<double>(-1.25));
}

} // namespace
