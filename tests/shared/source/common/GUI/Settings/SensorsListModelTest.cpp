#include <QAbstractItemModelTester>
#include <QGeoCoordinate>
#include <QSignalSpy>

#include <GeographicLib/Geodesic.hpp>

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
#include "RouterSubscriber.h"
#include "sdk/IOwnShipManager.h"
#include "sdk/ISDKScene.h"
#include "sdk/IScene.h"
#include "sdk/ISdkManager.h"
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

// The name is set to the id, so expected notices and log texts can be written with the id alone.
// The port type stays at its default, which the model shows as "No port".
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

// Goes through index() and data() as a view would, so the result reflects the model's row order
// and not the order in which the manager holds the sensors.
std::vector<std::string> idsOf(const SensorsListModel& model)
{
    std::vector<std::string> ids;
    for (int row = 0; row < model.rowCount(); ++row) {
        ids.push_back(model.data(model.index(row), SensorsListModel::idRole).toString().toStdString());
    }
    return ids;
}

// Gives -1 for an id that is not listed. editDevice() takes the same value as "back to the list",
// so a test that passes the result straight on must be sure that the sensor is there.
int rowOf(const SensorsListModel& model, const std::string& id)
{
    const auto ids = idsOf(model);
    const auto it = std::find(ids.begin(), ids.end(), id);
    return it == ids.end() ? -1 : static_cast<int>(it - ids.begin());
}

// The router as the plug-in subscribes it, for the sensor pages' two events only: the sensor data
// of the fed lines would reach the rest of the module too.
class SensorPagesRouter : public ecs_test::RouterSubscriber {
public:
    // Other ids are dropped here, before the base class sees their payload.
    void onEvent(int id, const velmora::event_dispatch::EventIdentity& sender, const std::any& payload) override
    {
        if (id == 17 || id == 19) {
            RouterSubscriber::onEvent(id, sender, payload);
        }
    }
};

// The static members are shared with the derived fixtures. Googletest runs the suite set-up once
// for each of those suites as well, so application and manager are built and torn down several
// times in one run, while the single router is subscribed to each new dispatcher.
class SensorsListModelTest : public ::testing::Test {
protected:
    // The application has to be started first, because the manager is built on its dispatcher,
    // logger and configuration directory. The QML warning hook goes in before that, so that it
    // covers the whole life of the application.
    static void SetUpTestSuite()
    {
        ecs_test::QmlWarnings::install();
        app = new ecs_test::StartedApplication;
        app->start();
        manager = std::make_shared<platform::SensorManagerStandIn>(app->dispatcher, app->logger,
                                                                   app->configDir().toStdString());
        App::GetInstance()->setSensorManager(manager);
        app->dispatcher->subscribe(router, 1);
    }
    // Reverse order of the set-up: the manager was given the application's dispatcher and logger,
    // so the reference held by App and the one held here are both dropped before the application
    // is deleted.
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
        // The manager outlives a test, so refusals left over from an earlier one, such as the -1
        // of RefusedChangesLeaveTheRowAndEmitNothing, would otherwise make this test's changes
        // fail.
        manager->refuseUpdates(0);
        manager->refuseRemovals(0);
        // One sensor per type, already in the model's sort order, with only the VDR switched off.
        // Tests rely on GPS1 being the first both here and in the manager's list.
        manager->setSensors({sensor(sd::Position, "GPS1", 1), sensor(sd::Heading, "GYRO1", 1),
                             sensor(sd::AIS, "AIS1", 1), sensor(sd::VDR, "VDR1", 1, false)});
        model = std::make_unique<SensorsListModel>();
        // The writer captures the fixture, so the model must not outlive the notices vector.
        model->setSystemLogWriter([this](const std::string& line) { notices.push_back(line); });
        model->readSensors();
        // Cleared last, so that a later contains() can only find what the test body itself caused.
        app->logger->clear();
    }
    // Members are destroyed in reverse order of declaration, so without this reset the notices
    // vector would go before the model whose writer appends to it.
    void TearDown() override { model.reset(); }

    // The model made by the GUI root, a different object from the fixture's own. It lives as long
    // as the application, so its state carries over from one test to the next.
    static SensorsListModel* published() { return App::GetInstance()->GetGui()->m_sensorsListModel; }

    static inline ecs_test::StartedApplication* app = nullptr;
    static inline std::shared_ptr<platform::SensorManagerStandIn> manager;
    static inline std::shared_ptr<SensorPagesRouter> router = std::make_shared<SensorPagesRouter>();
    std::unique_ptr<SensorsListModel> model;
    std::vector<std::string> notices;
};

TEST_F(SensorsListModelTest, SortsByTypeThenPriority)
{
    // Handed over out of order on purpose. Position has the lowest type value, so P9 comes first
    // in spite of priority 9; the two headings then follow by priority, 2 before 5.
    manager->setSensors({sensor(sd::Heading, "H5", 5), sensor(sd::Position, "P9", 9), sensor(sd::Heading, "H2", 2)});
    QSignalSpy reset(model.get(), &QAbstractItemModel::modelReset);
    QSignalSpy changed(model.get(), &SensorsListModel::sensorsListChanged);
    model->readSensors();
    EXPECT_EQ(idsOf(*model), (std::vector<std::string>{"P9", "H2", "H5"}));
    // One read is one model reset and one list signal, however many rows it brings.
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
    // Every case below gets the same full set of fields, so the expected text also proves which
    // fields a port type leaves out: types 3 and 4 show the port but no address. 100 has a text of
    // its own, whereas 7, which is no known type, gives an empty one.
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
        // The one address field holds the device path for a serial port and the network address
        // for the others.
        config.address = c.portType == 1 ? "/dev/ttyS0" : "10.0.0.7";
        config.port = 2000;
        config.baudRate = 4800;
        config.characterSize = 8;
        config.parity = 0;
        config.stopBits = 0;
        config.mode = 1;
        // The expected texts are UTF-8 because the one for type 5 contains Cyrillic letters; the
        // port type is added to the message so that a failing case can be told apart.
        EXPECT_EQ(SensorsListModel::portText(config), QString::fromUtf8(c.expected)) << c.portType;
    }
    // The serial details by value, unknown values included.
    struct Serial {
        int parity, stopBits, mode;
        const char* expected;
    };
    // Stop bits are a code and not a count: 0 is shown as 1, 1 as 1.5 and 2 as 2. Unknown values
    // differ by field: stop bits 9 falls back to "1", while parity 5 and mode 8 leave their text
    // empty.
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
    // QML binds to roles by name, and the numbers follow Qt::UserRole, which is 256: the six roles
    // run from 257 to 262.
    EXPECT_EQ(roles.size(), 6);
    EXPECT_EQ(roles.value(257), "typeRole");
    EXPECT_EQ(roles.value(262), "idRole");
    const QModelIndex first = model->index(0);
    EXPECT_EQ(model->data(first, SensorsListModel::nameRole).toString(), "GPS1");
    EXPECT_EQ(model->data(first, SensorsListModel::enabledRole), QVariant(true));
    EXPECT_EQ(model->data(first, SensorsListModel::infoRole).toString(), "No port");
    // A role the model does not define and an invalid index both give an invalid QVariant instead
    // of some default text.
    EXPECT_FALSE(model->data(first, Qt::DisplayRole).isValid());
    EXPECT_FALSE(model->data(QModelIndex(), SensorsListModel::idRole).isValid());
    EXPECT_EQ(model->rowCount(), 4);
    // A flat list must report no children under a valid index, or views would treat its rows as a
    // tree.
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
    // The index into the offered list is not the type number: type 9 has no title, so what stands
    // at index 9 belongs to a later type. The calls below therefore look the index up by title.
    EXPECT_EQ(offered.indexOf("VDR"), 9);
    // VDR1 is configured, and although it is switched off it still blocks a second one. BAM is not
    // in the list yet, and a second Position is allowed.
    EXPECT_FALSE(model->canAddSpecificDevice(offered.indexOf("VDR")));
    EXPECT_TRUE(model->canAddSpecificDevice(offered.indexOf("BAM")));
    EXPECT_TRUE(model->canAddSpecificDevice(offered.indexOf("Position")));
    // Both ends are checked: -1, which indexOf() gives for an unknown title, and the first index
    // past the end.
    EXPECT_FALSE(model->canAddSpecificDevice(-1));
    EXPECT_FALSE(model->canAddSpecificDevice(offered.size()));

    QSignalSpy changed(model.get(), &SensorsListModel::sensorsListChanged);
    model->addDevice(offered.indexOf("Position"));
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(model->getSpecificSensors(sd::Position).size(), 2u);
    const auto positions = model->getSpecificSensors(sd::Position);
    // A new device takes the title of its type as its name, which sets it apart from GPS1.
    EXPECT_TRUE(std::any_of(positions.begin(), positions.end(), [](const SensorConfig& s) { return s.name == "Position"; }));
    EXPECT_TRUE(app->logger->contains("ADDED SENSOR: Position"));
    // An index outside the offered list adds nothing, so the signal count stays at 1.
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
    // The third argument of dataChanged is the list of roles. An empty one means that all roles
    // may have changed, so a view refreshes the whole row.
    EXPECT_TRUE(data.at(0).at(2).value<QVector<int>>().isEmpty());
    EXPECT_EQ(switched.count(), 1);
    // Asks the manager and not the model, to prove that the change was sent on and not just shown.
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

    // Unlike switchSensor(), setSensorActive() writes no notice: the two notices come from the two
    // switches before it. It does emit the switch signal, which makes three.
    model->setSensorActive(0, false);
    EXPECT_EQ(notices.size(), 2u);
    EXPECT_EQ(model->data(model->index(0), SensorsListModel::enabledRole), QVariant(false));
    EXPECT_EQ(switched.count(), 3);
}

TEST_F(SensorsListModelTest, RefusedChangesLeaveTheRowAndEmitNothing)
{
    const int gps = rowOf(*model, "GPS1");
    // With -1 the refusal is not used up: all three changes below are turned down. A positive
    // number, as used in other tests, refuses that many.
    manager->refuseUpdates(-1);
    QSignalSpy data(model.get(), &QAbstractItemModel::dataChanged);
    QSignalSpy switched(model.get(), &SensorsListModel::sensorSwithed);
    model->switchSensor(gps);
    model->setSensorActive(gps, false);
    model->setSensorPriority("GPS1", 7);
    // A refused change must not leave its trace in the model. The row still shows what the manager
    // has, enabled and with priority 1, and neither a signal nor a notice claims otherwise.
    EXPECT_EQ(model->data(model->index(gps), SensorsListModel::enabledRole), QVariant(true));
    EXPECT_EQ(model->data(model->index(gps), SensorsListModel::priorityRole), QVariant(1u));
    EXPECT_EQ(data.count(), 0);
    EXPECT_EQ(switched.count(), 0);
    EXPECT_TRUE(notices.empty());
    EXPECT_TRUE(app->logger->contains("Can't change sensor prior;"));
}

// After the change GPS1 has priority 5 and GPS2 has 2, yet GPS1 keeps the first row. Sorting
// happens in readSensors() only, so rows and indexes in use stay valid until the next read.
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
    // The -1 is turned down before it reaches the manager's value, which is still 2.
    EXPECT_EQ(held[1].priority, 2u);
}

TEST_F(SensorsListModelTest, DeleteSwitchesOffThenRemoves)
{
    // Removing a sensor shifts the rows after it, so the row is looked up by id anew for each call
    // and not kept.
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
    // Covers the common page, the three types with a page of their own, one known type without a
    // page (INS) and a number that is no named type (20).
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
        // Goes back to the list before each case. Otherwise the page opened by the case before
        // could still be there, and the cases that expect the list page would test nothing.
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
    // The list page is already shown, so an index one past the end or any negative one must
    // neither open a page nor emit a change.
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
    // The number after the asterisk is the XOR of the characters between the dollar sign and the
    // asterisk. When the time ends in 1 instead of 0 the lowest bit flips and 66 becomes 67, as in
    // the second line below; whoever edits a line has to adapt it.
    manager->feedText("$GPGGA,120000,5230.000,N,00500.000,E,1,08,1.0,0.0,M,0.0,M,,*66\r\n");
    ASSERT_TRUE(ecs_test::waitUntil([this] { return !model->getRawMonitor().isEmpty(); }, 10000));
    const QStringList formatted = model->getFormatedMonitor();
    ASSERT_EQ(formatted.size(), 1);
    EXPECT_TRUE(formatted[0].startsWith("$GPGGA,120000"));
    // The raw view keeps the line ending and shows it as escaped bytes; the sorted view below
    // drops it and puts the time in front, hence the leading space in that comparison.
    EXPECT_TRUE(model->getRawMonitor()[0].endsWith("*66\\x0D\\x0A"));
    // The sorted view is filled by a callback of its own, so it needs a wait of its own.
    ASSERT_TRUE(ecs_test::waitUntil([this] { return !model->getSortMonitor().isEmpty(); }, 10000));
    EXPECT_TRUE(model->getSortMonitor()[0].endsWith(" $GPGGA,120000,5230.000,N,00500.000,E,1,08,1.0,0.0,M,0.0,M,,*66"));

    // Going back both empties the monitors and detaches the trace. The second line proves the
    // detaching, because emptying alone would let it appear.
    model->editDevice(-1);
    EXPECT_TRUE(model->getFormatedMonitor().isEmpty());
    manager->feedText("$GPGGA,120001,5230.000,N,00500.000,E,1,08,1.0,0.0,M,0.0,M,,*67\r\n");
    // To prove that nothing arrives, the line must first have been worked off; an empty list
    // checked at once could just mean that it is still on its way.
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
    // The read sorts GPS2 (2) before GPS1 (9), so the edited sensor moves from row 0 to row 1. The
    // model finds it again by its identity; had it kept the row number, the page would now edit
    // GPS2.
    model->readSensors();
    EXPECT_EQ(model->editIndex(), 1);
    EXPECT_EQ(model->getSensors()[1].id, "GPS1");

    // The edited sensor is no longer configured, so there is nothing the page could save to and
    // the model returns to the list by itself.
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
    // Bytes from space to tilde stay as they are, both ends included; all others become a
    // backslash, an x and two upper-case hex digits. The strings with an explicit length keep
    // bytes that a plain literal would lose, such as the zero at the end of the last one.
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
    // The callback is called directly on the test's thread, so the results are there at once and
    // no waiting is needed.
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
    // The map orders by sentence key, so GPGGA comes out before GPRMC although it is entered
    // second, and both carry the same time.
    std::map<std::string, std::pair<std::chrono::system_clock::time_point, std::string>> latest{
        {"GPRMC", {at, "$GPRMC,b"}}, {"GPGGA", {at, "$GPGGA,a"}}};
    callback->sortedTrace(latest);
    // The same map again gives the same texts, so no second signal is emitted.
    callback->sortedTrace(latest);
    EXPECT_EQ(sorted.count(), 1);
    // The monitor shows local time. Building the expected text in local time too keeps the test
    // independent of the time zone of the machine.
    const QString time = QDateTime::fromSecsSinceEpoch(1700000000, Qt::LocalTime).toString("hh:mm:ss");
    EXPECT_EQ(model->getSortMonitor(), (QStringList{time + " $GPGGA,a", time + " $GPRMC,b"}));
}

TEST_F(SensorsListModelTest, CallbackOutlivingItsModelDoesNothing)
{
    model->editDevice(rowOf(*model, "GPS1"));
    // This extra reference stands for a trace call that is still under way when the model goes.
    std::shared_ptr<SensorCallback> callback = model->traceCallback();
    model.reset();
    // The manager no longer holds it, and a call through a kept reference reaches no model.
    EXPECT_EQ(callback.use_count(), 1);
    callback->formatedTrace("$GPGGA,late");
    callback->rawTrace({'x'});
    callback->sortedTrace({});
}

// The model goes while its sensor's lines stream in on the stand-in's thread.
TEST_F(SensorsListModelTest, ModelDestroyedWhileTracesStream)
{
    std::atomic<bool> stop{false};
    // Captures only the flag; the manager is a static member and is reached without a capture.
    std::thread feeder([&stop] {
        while (!stop) {
            manager->feedText("$GPGGA,120000,5230.000,N,00500.000,E,1,08,1.0,0.0,M,0.0,M,,*66\r\n");
            std::this_thread::sleep_for(std::chrono::microseconds(100));
        }
    });
    for (int i = 0; i < 20; ++i) {
        auto streamed = std::make_unique<SensorsListModel>();
        streamed->readSensors();
        streamed->editDevice(rowOf(*streamed, "GPS1"));
        // Waits until a line has arrived, so that the trace is really running when the model is
        // destroyed. The result is ignored on purpose: a round that times out still destroys a
        // model with an attached trace, and the point of the test is to get through all 20 rounds.
        ecs_test::waitUntil([&] { return !streamed->getFormatedMonitor().isEmpty(); }, 2000);
        streamed.reset();
    }
    // The feeder loops on this flag and holds it by reference, so it is set and the thread joined
    // before the flag goes out of scope.
    stop = true;
    feeder.join();
    ASSERT_TRUE(manager->waitIdle());
}

// Lines stream in on the stand-in's thread while the page is opened and closed and the monitors
// read, and differences reach the published model through the dispatcher at 1 kHz; once back
// on the list, nothing more arrives.
TEST_F(SensorsListModelTest, EditorOpenedAndClosedWhileTracesStream)
{
    std::atomic<bool> stop{false};
    std::thread feeder([&stop] {
        while (!stop) {
            manager->feedText("$GPGGA,120000,5230.000,N,00500.000,E,1,08,1.0,0.0,M,0.0,M,,*66\r\n");
            std::this_thread::sleep_for(std::chrono::microseconds(100));
        }
    });
    std::thread differences([&stop] {
        while (!stop) {
            auto difference = std::make_shared<sd::PositionDifference>();
            difference->lat1 = 52.5;
            difference->lat3 = 52.5001;
            // The sensor is not the one being edited. These events go through the dispatcher to
            // the published model while the fixture's model opens and closes its page, so both
            // paths into the GUI are busy at the same time.
            manager->emitDiscrepancy({0, difference, "GPS9"});
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
    const int gps = rowOf(*model, "GPS1");
    int seen = 0;
    for (int i = 0; i < 100; ++i) {
        model->editDevice(gps);
        ecs_test::waitUntil([&] { return !model->getFormatedMonitor().isEmpty(); }, 2000);
        // Counts the rounds in which a line was seen. A single round may time out on a slow
        // machine; the check after the loop asks for at least one, so that the test cannot pass
        // without any traffic.
        seen += model->getFormatedMonitor().isEmpty() ? 0 : 1;
        model->getRawMonitor();
        model->getSortMonitor();
        model->editDevice(-1);
    }
    EXPECT_GT(seen, 0);
    // The feeder is still running at this point, so empty monitors show that closing the page
    // detached the trace, not that the lines had stopped.
    ASSERT_TRUE(manager->waitIdle());
    EXPECT_TRUE(model->getFormatedMonitor().isEmpty());
    EXPECT_TRUE(model->getRawMonitor().isEmpty());
    stop = true;
    feeder.join();
    differences.join();
    ASSERT_TRUE(manager->waitIdle());
    EXPECT_TRUE(model->getFormatedMonitor().isEmpty());
}

TEST_F(SensorsListModelTest, ItemModelContractWhileTheListChanges)
{
    // The tester listens to the model's signals and checks the rules for item models at each of
    // them; in Fatal mode a breach ends the program. It is a local object and so goes before the
    // model, which TearDown() destroys.
    QAbstractItemModelTester tester(model.get(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    const QStringList offered = model->getAvailableDevices();
    model->addDevice(offered.indexOf("Echo"));
    model->switchSensor(0);
    model->deleteSensor(rowOf(*model, "GYRO1"));
    // Replaces the whole list by one sensor of another type, so the model has to announce a full
    // change and not a row-by-row one.
    manager->setSensors({sensor(sd::Weather, "WIND1")});
    model->readSensors();
    EXPECT_EQ(model->rowCount(), 1);
}

TEST_F(SensorsListModelTest, WithoutSensorManagerNothingHappens)
{
    // Only App lets go of the manager; the static reference keeps it alive, so the same object
    // with its sensors can be put back further down.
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
    // The model still shows the sensors of its last read: a read without a manager leaves the rows
    // alone instead of emptying them, and the switch of row 0 had no effect.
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
    // A name that differs from the id, because the observation page is expected to offer the
    // sensor by its name.
    pelorus.name = "Bridge wing pelorus";
    SensorConfig echo = sensor(sd::Echo, "ECHO1");
    SensorConfig gps = sensor(sd::Position, "GPS1");
    // Both values can be held exactly in a float, so they can be compared for equality after the
    // journal has widened them to double.
    gps.posX = 12.5f;
    gps.posY = -1.25f;
    manager->setSensors({gps, sensor(sd::AIS, "AIS1"), echo, pelorus});
    velmora::ecs::settings::EchoSettings* echoSettings = App::GetInstance()->GetSettings()->echoSettings();
    echoSettings->modifyParameters("ECHO1", {{"offset", 1.0}});
    // A record for an id that is in no sensor list, written before the read, so that the read has
    // something to clean up.
    echoSettings->modifyParameters("GONE", {{"offset", 2.0}});
    root->readSensors();

    // The device watcher follows the list and the switches.
    EXPECT_TRUE(devices->isAisAvailable());
    EXPECT_TRUE(devices->isEchoAvailable());
    // AIS1 is the only sensor of its type, so switching it off makes AIS unavailable altogether.
    // Switching goes one way through switchSensor() and back through setSensorActive(), which
    // shows that the watcher hears both.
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
    // The journal fills this record from the configuration: posX becomes the along value and posY
    // the across value, sign included.
    LogRecordSettings record;
    journal->getCurrentSettings(&record);
    EXPECT_EQ(record.gps1Along, std::optional<double>(12.5));
    EXPECT_EQ(record.gps1Across, std::optional<double>(-1.25));
}

} // namespace

// ---- editing the open sensor ---------------------------------------------------------------

namespace {

// Takes the configuration by value and returns it, so that it can be wrapped around sensor() in
// one expression.
SensorConfig withPort(SensorConfig config, int portType, const std::string& address, uint16_t port)
{
    config.portType = portType;
    config.address = address;
    config.port = port;
    return config;
}

} // namespace

// For tests of the editing page. They change a sensor through the model and read it back from the
// manager, so a value that reached only the model would not pass.
class SensorEditingTest : public SensorsListModelTest {
protected:
    // Opens the page of the only sensor given.
    void edit(const SensorConfig& config)
    {
        manager->setSensors({config});
        model->readSensors();
        model->editDevice(0);
        // A failed ASSERT leaves only this method and not the calling test, so the caller carries
        // on with no page open.
        ASSERT_EQ(model->editIndex(), 0);
    }
    // An unknown id marks the test as failed and gives a default configuration, so the comparisons
    // that follow still run.
    SensorConfig stored(const std::string& id)
    {
        std::vector<SensorConfig> configs;
        manager->getSensorConfigs(configs);
        for (const auto& config : configs) {
            if (config.id == id) {
                return config;
            }
        }
        ADD_FAILURE() << "no sensor " << id;
        return {};
    }
};

TEST_F(SensorEditingTest, ParameterMapByPortType)
{
    // These device names differ from the usual ones, so the first of them can be recognised as the
    // default path. The list belongs to the shared manager and edit() does not reset it, hence the
    // restore at the end.
    manager->setSerialDevices({"/dev/ttyS3", "/dev/ttyUSB1"});
    struct Case {
        int portType;
        const char* ip;
        const char* path;
    };
    // The page needs a usable value in each field, also for port types the sensor does not use
    // now. "IP" is the sensor's address for types 0 and 5 and the loopback address otherwise;
    // "Path" is its address for type 1 and the first serial device otherwise.
    const Case cases[] = {{0, "10.0.0.7", "/dev/ttyS3"},  {1, "127.0.0.1", "/dev/ttyS7"}, {2, "127.0.0.1", "/dev/ttyS3"},
                          {3, "127.0.0.1", "/dev/ttyS3"}, {5, "10.0.0.7", "/dev/ttyS3"},  {100, "127.0.0.1", "/dev/ttyS3"}};
    for (const Case& c : cases) {
        SensorConfig config = withPort(sensor(sd::Position, "GPS1"), c.portType, c.portType == 1 ? "/dev/ttyS7" : "10.0.0.7", 2000);
        config.timeout = 5500;
        config.meiVersion = 1;
        config.talkers = {"GP", "GN"};
        edit(config);
        const QVariantMap map = model->getEditableSensorParameters();
        EXPECT_EQ(map["IP"].toString(), c.ip) << c.portType;
        EXPECT_EQ(map["Path"].toString(), c.path) << c.portType;
        EXPECT_EQ(map["Port"].toInt(), 2000) << c.portType;
        // This key passes the address on unchanged, even when it is a device path.
        EXPECT_EQ(map["UdpSenderIP"].toString(), c.portType == 1 ? "/dev/ttyS7" : "10.0.0.7") << c.portType;
        EXPECT_EQ(map["TTYs"].toStringList(), (QStringList{"/dev/ttyS3", "/dev/ttyUSB1"})) << c.portType;
        // The page works in whole seconds: 5500 divided by 1000 is cut to 5.
        EXPECT_EQ(map["Timeout"], QVariant(5u)) << c.portType;
        EXPECT_EQ(map["MEIVersion"].toInt(), 1) << c.portType;
        EXPECT_EQ(map["Type"].toString(), "Position") << c.portType;
        EXPECT_EQ(map["Talkers"].toString(), "GP,GN") << c.portType;
        EXPECT_TRUE(map["isPosition"].toBool()) << c.portType;
        EXPECT_EQ(map["AvailablePorts"].value<QVector<int>>(), (QVector<int>{0, 1, 2, 3, 4, 5})) << c.portType;
        EXPECT_EQ(map["TransmissionGroups"].toStringList().size(), 39) << c.portType;
        EXPECT_EQ(map["TrGroupName"].toString(), "Manual") << c.portType;
        EXPECT_FALSE(map["is_ins"].toBool()) << c.portType;
    }
    manager->setSerialDevices({"/dev/ttyS0", "/dev/ttyS1", "/dev/ttyUSB0"});
}

TEST_F(SensorEditingTest, ParameterMapOfAVdrOfAnUntitledTypeAndWithoutManager)
{
    edit(sensor(sd::VDR, "VDR1"));
    QVariantMap map = model->getEditableSensorParameters();
    for (const char* key : {"VDR_IMAGE_FORMAT", "VDR_SFI", "VDR_ACTIVE_INTERVAL", "VDR_START_SHIFT"}) {
        EXPECT_TRUE(map.contains(key)) << key;
    }
    // A VDR offers just one of the port types that a position sensor may choose from.
    EXPECT_EQ(map["AvailablePorts"].value<QVector<int>>(), (QVector<int>{2}));
    EXPECT_EQ(map["MEIVersion"].toInt(), 0);

    edit(sensor(sd::Roll, "ROLL1"));
    map = model->getEditableSensorParameters();
    // Roll has no title, and here the fallback is "sensor" and not the "Unknown type" of
    // getSensorTypeText().
    EXPECT_EQ(map["Type"].toString(), "sensor");
    EXPECT_FALSE(map.contains("VDR_SFI"));

    // Taken away for this one call only and put back before any check. Lists the manager would
    // supply are then present but empty, while the network keys are left out altogether.
    App::GetInstance()->setSensorManager({});
    map = model->getEditableSensorParameters();
    App::GetInstance()->setSensorManager(manager);
    EXPECT_TRUE(map["TTYs"].toStringList().isEmpty());
    EXPECT_TRUE(map["AvailablePorts"].value<QVector<int>>().isEmpty());
    EXPECT_FALSE(map.contains("AvailableIpInterfaces"));
    EXPECT_FALSE(map.contains("SfiCollisionDetectionConfig"));
    EXPECT_TRUE(app->logger->contains("SensorManager is nullptr"));

    model->editDevice(-1);
    // With no page open there is no sensor to describe or to change: the map is empty and saving
    // is answered false.
    EXPECT_TRUE(model->getEditableSensorParameters().isEmpty());
    EXPECT_FALSE(model->setEditableSensorParameters({{"Name", "X"}}));
}

TEST_F(SensorEditingTest, InterfacesOfTheNetworkAndTheirInstances)
{
    manager->setActiveInterfaces({{"00:1a:2b:3c:4d:5e", "10.1.2.5"}, {"00:1a:2b:3c:4d:5f", "10.1.3.5"}});
    SensorConfig sfi = withPort(sensor(sd::SfiTransmitter, "SFI1"), 2, "239.192.0.1", 60001);
    sfi.sfiInstances = {{"00:1a:2b:3c:4d:5f", 7}};
    edit(sfi);
    const QVariantMap map = model->getEditableSensorParameters();
    EXPECT_EQ(map["AvailableIpInterfaces"].toStringList(), (QStringList{"10.1.2.5", "10.1.3.5"}));
    // Each entry reads flag;instance;hardware address, with the network address in brackets. The
    // sensor has a stored instance for the second interface only, so the first is shown as OFF
    // with instance 0.
    EXPECT_EQ(map["SfiCollisionDetectionConfig"].toStringList(),
              (QStringList{"OFF;0;00:1a:2b:3c:4d:5e (10.1.2.5)", "ON;7;00:1a:2b:3c:4d:5f (10.1.3.5)"}));

    ASSERT_TRUE(model->setEditableSensorParameters(
        {{"PortType", 2},
         {"Name", "renamed"},
         {"SfiCollisionDetectionConfig",
          QStringList{"ON;3;00:1a:2b:3c:4d:5e (10.1.2.5)", "OFF;7;00:1a:2b:3c:4d:5f (10.1.3.5)", "ON;4"}}}));
    const SensorConfig saved = stored("SFI1");
    ASSERT_EQ(saved.sfiInstances.size(), 1u);
    EXPECT_EQ(saved.sfiInstances[0].hardwareAddress, "00:1a:2b:3c:4d:5e");
    EXPECT_EQ(saved.sfiInstances[0].instance, 3);
    // For this sensor type the page's name is not taken over, though the same save did store the
    // instances.
    EXPECT_EQ(saved.name, "SFI1");
    manager->setActiveInterfaces({});
}

TEST_F(SensorEditingTest, SavingTakesThePageAnswer)
{
    SensorConfig gps = sensor(sd::Position, "GPS1");
    gps.timeout = 5500;
    edit(gps);
    QVariantMap answer = model->getEditableSensorParameters();
    QSignalSpy saved(model.get(), &SensorsListModel::sensorParametersChanged);
    QSignalSpy reset(model.get(), &QAbstractItemModel::modelReset);

    struct Case {
        const char* talkers;
        std::vector<std::string> expected;
    };
    // Of the four entries only the two with two letters are kept; the asterisk and the
    // three-letter one are dropped. An empty text is a real answer and clears the list, unlike a
    // key that is missing.
    const Case cases[] = {{"GP,II,*,ABC", {"GP", "II"}}, {"", {}}};
    for (const Case& c : cases) {
        answer["Talkers"] = c.talkers;
        ASSERT_TRUE(model->setEditableSensorParameters(answer));
        EXPECT_EQ(stored("GPS1").talkers, c.expected) << c.talkers;
    }
    // The page was shown 5 for the stored 5500 and sent the 5 back, which is stored as 5000.
    // Saving without touching the field thus still loses the part below a second.
    EXPECT_EQ(stored("GPS1").timeout, 5000u);
    EXPECT_EQ(saved.count(), 2);
    EXPECT_EQ(reset.count(), 2);

    // Port fields by the new port type, the port cut to 16 bits.
    answer["PortType"] = 0;
    answer["TcpIP"] = "10.0.0.9";
    // 67537 modulo 65536 is 2001.
    answer["TcpPort"] = 65536 + 2001;
    ASSERT_TRUE(model->setEditableSensorParameters(answer));
    EXPECT_EQ(stored("GPS1").address, "10.0.0.9");
    EXPECT_EQ(stored("GPS1").port, 2001);
    // A missing port type does not mean "as before" but 100, the sensor without a port. This is
    // the exception to the rule that the next test checks for other keys.
    answer.remove("PortType");
    ASSERT_TRUE(model->setEditableSensorParameters(answer));
    EXPECT_EQ(stored("GPS1").portType, 100);

    // A refusal is answered false; the list is not read again.
    manager->refuseUpdates(1);
    reset.clear();
    EXPECT_FALSE(model->setEditableSensorParameters(answer));
    EXPECT_EQ(reset.count(), 0);
}

// A page that leaves a key out (a sensor without a port sends no filter or time-out) keeps
// what the sensor had.
TEST_F(SensorEditingTest, KeysNotSentKeepTheirFields)
{
    // Each field gets a value that differs from a fresh configuration, so that a field overwritten
    // by a default would show.
    SensorConfig gps = sensor(sd::Position, "GPS1");
    gps.talkers = {"GP"};
    gps.timeout = 7000;
    gps.posX = 2.5f;
    gps.diffCorr = true;
    edit(gps);
    ASSERT_TRUE(model->setEditableSensorParameters({{"PortType", 100}, {"Name", "Renamed"}}));
    const SensorConfig saved = stored("GPS1");
    EXPECT_EQ(saved.name, "Renamed");
    EXPECT_EQ(saved.talkers, std::vector<std::string>{"GP"});
    EXPECT_EQ(saved.timeout, 7000u);
    EXPECT_FLOAT_EQ(saved.posX, 2.5f);
    EXPECT_TRUE(saved.diffCorr);
}

TEST_F(SensorEditingTest, SentencesAreStoredByTheirTwoFlags)
{
    edit(sensor(sd::Position, "GPS1"));
    model->getEditableSensorParameters();
    // The form is name;on;checksum. VTG is on without a checksum, GGA is off and so not stored,
    // and NSR loses its asterisk. RMC lacks a flag and is skipped. The x of GLL is not an f and
    // counts as on.
    model->setEditSensorSentences({"VTG;t;f", "GGA;f;t", "NSR*;t;t", "RMC;t", "GLL;x;t"});
    ASSERT_TRUE(model->setEditableSensorParameters({{"PortType", 100}}));
    const SensorConfig saved = stored("GPS1");
    std::vector<std::pair<std::string, bool>> sentences;
    for (const auto& sentence : saved.sentences) {
        sentences.emplace_back(sentence.name, sentence.crc);
    }
    EXPECT_EQ(sentences, (std::vector<std::pair<std::string, bool>>{{"VTG", false}, {"NSR", true}, {"GLL", true}}));
}

TEST_F(SensorEditingTest, SentenceListOfTheManagerWithTheSensorsChoice)
{
    SensorConfig gps = sensor(sd::Position, "GPS1");
    gps.sentences = {{"RMC", true}, {"GGA", false}};
    edit(gps);
    const QVariantMap map = model->getEditableSensorParameters();
    EXPECT_FALSE(map["is_ins"].toBool());
    // The manager supplies the sentences for the type and the sensor supplies the flags: RMC was
    // stored with a checksum and becomes t;t, GGA without one becomes t;f. All the others are off
    // in both.
    EXPECT_EQ(model->editSensorSentences(), (QStringList{"DTM;f;f", "GGA;t;f", "GLL;f;f", "GSA;f;f", "GST;f;f",
                                                         "NSR*;f;f", "RMC;t;t", "VTG;f;f", "ZDA;f;f"}));

    App::GetInstance()->setSensorManager({});
    model->readEditSensorSentences();
    App::GetInstance()->setSensorManager(manager);
    EXPECT_TRUE(app->logger->contains("SensorManager is nullptr"));
    // A read without a manager keeps the list already shown.
    EXPECT_EQ(model->editSensorSentences().size(), 9);
}

TEST_F(SensorEditingTest, InsOnAndOff)
{
    edit(sensor(sd::Position, "GPS1"));
    const QStringList before{"GGA;t;t", "GLL;t;f", "NSR*;f;t", "RMC;t;t", "VTG;f;f"};
    model->setEditSensorSentences(before);
    QSignalSpy changed(model.get(), &SensorsListModel::editSensorSentencesChanged);
    model->setInsEnabled(true);
    // Turning INS on switches the sentence with the asterisk on and takes GGA and RMC off, both
    // flags together. GLL stays on and VTG was off already.
    EXPECT_EQ(model->editSensorSentences(), (QStringList{"GGA;f;f", "GLL;t;f", "NSR*;t;t", "RMC;f;f", "VTG;f;f"}));
    // Asking for the state that already holds changes nothing; a second run must not overwrite the
    // remembered list, or the way back below would be lost.
    model->setInsEnabled(true);
    EXPECT_EQ(changed.count(), 1);
    model->setInsEnabled(false);
    // Turning INS off brings back the remembered list including its checksum flags, which could
    // not be worked out from the list shown in between.
    EXPECT_EQ(model->editSensorSentences(), before);
    EXPECT_EQ(changed.count(), 2);

    // A list whose INS sentence is on switches the flag on; off again gives it back switched off.
    model->setEditSensorSentences({"GGA;t;t", "NSR*;t;t"});
    model->setInsEnabled(false);
    // Here INS was on from the start, so there is no earlier list to return to. The sentence goes
    // off, its checksum flag stays, and GGA is not touched.
    EXPECT_EQ(model->editSensorSentences(), (QStringList{"GGA;t;t", "NSR*;f;t"}));

    model->setSentenceEnabled("GGA", false, true, false);
    // In each of the two calls one of the last two arguments is true, and the checksum flag still
    // ends up off both times; the on flag follows the second argument.
    EXPECT_EQ(model->editSensorSentences()[0], "GGA;f;f");
    model->setSentenceEnabled("GGA", true, false, true);
    EXPECT_EQ(model->editSensorSentences()[0], "GGA;t;f");
}

TEST_F(SensorEditingTest, SerialValuesOutsideTheirRangesAreRefused)
{
    edit(withPort(sensor(sd::Position, "GPS1"), 1, "/dev/ttyS0", 0));
    struct Case {
        const char* key;
        int value;
        const char* message;
    };
    // One wrong value per case in an otherwise valid answer, each just outside its range, so the
    // message can only come from the field named.
    const Case cases[] = {{"Bits", 4, "invalid character_size value"},
                          {"Bits", 9, "invalid character_size value"},
                          {"Parity", 3, "invalid parity value"},
                          {"StopBits", 3, "invalid stop_bits value"}};
    QSignalSpy configs(model.get(), &SensorsListModel::sensorParametersChanged);
    for (const Case& c : cases) {
        QVariantMap answer{{"PortType", 1}, {"Path", "/dev/ttyUSB0"}, {"Bits", 8}, {"Parity", 0}, {"StopBits", 0}};
        answer[c.key] = c.value;
        app->logger->clear();
        EXPECT_FALSE(model->setEditableSensorParameters(answer)) << c.key << c.value;
        EXPECT_TRUE(app->logger->contains(c.message)) << c.key << c.value;
        // The new path in the same answer was valid, yet the manager still has the old one: the
        // check comes before sending, and an answer is taken as a whole or not at all.
        EXPECT_EQ(stored("GPS1").address, "/dev/ttyS0") << "nothing sent";
    }
    EXPECT_EQ(configs.count(), 0);
    ASSERT_TRUE(model->setEditableSensorParameters(
        {{"PortType", 1}, {"Path", "/dev/ttyUSB0"}, {"Bits", 7}, {"Parity", 2}, {"StopBits", 1}, {"Mode", 3}}));
    const SensorConfig saved = stored("GPS1");
    EXPECT_EQ(saved.characterSize, 7u);
    EXPECT_EQ(saved.parity, 2);
    EXPECT_EQ(saved.stopBits, 1);
    EXPECT_EQ(saved.mode, 3);
}

TEST_F(SensorEditingTest, GroupNamesAndTheirAddresses)
{
    // The position standard address is the NAVD group's: "Defaults" wins.
    const sd::NetAddress standard = manager->getStandardIp(sd::Position);
    struct Case {
        const char* address;
        uint16_t port;
        const char* name;
    };
    // The table keeps a bare pointer into the standard address, so that object has to live as long
    // as the table. The last case differs from PROP in the port alone and is "Manual": a group
    // needs both address and port to match.
    const Case cases[] = {{standard.address.c_str(), standard.port, "Defaults"},
                          {"239.192.0.8", 60008, "PROP"},
                          {"239.192.0.8", 60009, "Manual"}};
    for (const Case& c : cases) {
        edit(withPort(sensor(sd::Position, "GPS1"), 2, c.address, c.port));
        EXPECT_EQ(model->getEditableSensorParameters()["TrGroupName"].toString(), c.name) << c.name;
    }
    // The default is looked up by this spelling of the name and depends on the type of the open
    // sensor, which is why the same call fails once the page is closed. An unknown name gives the
    // start values with Success false.
    const QVariantMap defaults = model->getSpecifiedIpAndPort("Standart");
    EXPECT_EQ(defaults, (QVariantMap{{"Ip", "239.192.0.4"}, {"Port", 60004}, {"Success", true}}));
    EXPECT_EQ(model->getSpecifiedIpAndPort("USR1"), (QVariantMap{{"Ip", "239.192.0.9"}, {"Port", 60009}, {"Success", true}}));
    const QVariantMap start{{"Ip", "127.0.0.1"}, {"Port", 2002}, {"Success", false}};
    EXPECT_EQ(model->getSpecifiedIpAndPort("BOGUS"), start);
    model->editDevice(-1);
    EXPECT_EQ(model->getSpecifiedIpAndPort("Standart"), start);
    EXPECT_EQ(model->getTransmissionGroups().front(), "MISC");
    EXPECT_EQ(model->getTransmissionGroups().back(), "RRUDP5");
}

TEST_F(SensorEditingTest, RouteExchangeSaveLeavesNamePriorityAndSentences)
{
    SensorConfig route = withPort(sensor(sd::Route, "RTE1", 4), 2, "239.192.0.30", 60030);
    route.sentences = {{"RRT", true}};
    edit(route);
    QVariantMap answer = model->getEditableSensorParameters();
    answer["Name"] = "other";
    answer["Priority"] = 9;
    answer["Device"] = 3;
    answer["Chanel"] = 300;
    answer["UdpSenderIP"] = "239.192.0.31";
    // Empties the sentence list of the page. The stored sentence must survive this, as name and
    // priority survive the other values in the answer.
    model->setEditSensorSentences({});
    ASSERT_TRUE(model->setEditableSensorParameters(answer));
    const SensorConfig saved = stored("RTE1");
    EXPECT_EQ(saved.name, "RTE1");
    EXPECT_EQ(saved.priority, 4u);
    ASSERT_EQ(saved.sentences.size(), 1u);
    EXPECT_EQ(saved.device, 3);
    // The channel is stored in 8 bits, so 300 becomes 44.
    EXPECT_EQ(saved.channel, 300 & 0xFF);
    EXPECT_EQ(saved.address, "239.192.0.31");
}

TEST_F(SensorEditingTest, ReprioritisedSensorIsStillTheOneSaved)
{
    manager->setSensors({sensor(sd::Position, "GPS1", 1), sensor(sd::Position, "GPS2", 2)});
    model->readSensors();
    model->editDevice(rowOf(*model, "GPS1"));
    QVariantMap answer = model->getEditableSensorParameters();
    answer["Priority"] = 5;
    ASSERT_TRUE(model->setEditableSensorParameters(answer));
    // The save reads the list again, and with priority 5 the sensor now sorts behind GPS2, which
    // has 2. The edit index has to move from 0 to 1 with it, or the rename below would hit GPS2.
    EXPECT_EQ(model->editIndex(), rowOf(*model, "GPS1"));
    EXPECT_EQ(model->editIndex(), 1);
    answer["Name"] = "Bridge GPS";
    ASSERT_TRUE(model->setEditableSensorParameters(answer));
    EXPECT_EQ(stored("GPS1").name, "Bridge GPS");
    EXPECT_EQ(stored("GPS2").name, "GPS2");
}

TEST_F(SensorEditingTest, Talkers)
{
    model->setEditSensorTalkers({"GP;t", "GN;f", "II;t"});
    QSignalSpy changed(model.get(), &SensorsListModel::editSensorTalkersChanged);
    model->setTalkerEnabled("GN", true);
    model->setTalkerEnabled("XX", true);
    EXPECT_EQ(model->editSensorTalkers(), (QStringList{"GP;t", "GN;t", "II;t"}));
    // Two signals for two calls: the unknown talker changes nothing in the list but is signalled
    // all the same.
    EXPECT_EQ(changed.count(), 2);
    // The result is the row where the talker ends up. Moving the first one up or the last one down
    // leaves it in place without a signal; moving row 2 up gives row 1 and swaps it with its
    // neighbour.
    EXPECT_EQ(model->changeTalkerPriority(0, true), 0);
    EXPECT_EQ(model->changeTalkerPriority(2, false), 2);
    EXPECT_EQ(changed.count(), 2);
    EXPECT_EQ(model->changeTalkerPriority(2, true), 1);
    EXPECT_EQ(model->editSensorTalkers(), (QStringList{"GP;t", "II;t", "GN;t"}));
    EXPECT_EQ(changed.count(), 3);
    model->addTalker("ZZ");
    EXPECT_FALSE(model->deleteTalker(0));
    EXPECT_EQ(model->editSensorTalkers().size(), 3);
}

// ---- differences to the chosen source, as the dispatcher delivers them ----------------------

class SensorDiscrepancyTest : public SensorsListModelTest {
protected:
    // The published model is shared between tests, so the chosen sensor is cleared first. The
    // three switches fix the sources the differences refer to, and the wait makes sure that they
    // are in force before a test sends its first event.
    void SetUp() override
    {
        SensorsListModelTest::SetUp();
        root = published();
        ASSERT_NE(root, nullptr);
        root->setShowDiscrepancySensorId({});
        manager->switchSource(sd::Position, 0, "GPS1");
        manager->switchSource(sd::Heading, 7, "GYRO1");
        manager->switchSource(sd::SpeedLog, 20, "LOG1");
        ASSERT_TRUE(manager->waitIdle());
    }
    // Sends the event through the dispatcher and waits for the emission about `waitFor`.
    QVariantList deliver(const sd::SensorDataDifferenceEvent& event, QSignalSpy& spy)
    {
        const int before = spy.count();
        manager->emitDiscrepancy(event);
        if (!ecs_test::waitUntil([&] { return spy.count() > before; }, 10000)) {
            ADD_FAILURE() << "nothing emitted about " << event.sensorId;
            return {};
        }
        EXPECT_EQ(spy.last().at(0).toString().toStdString(), event.sensorId);
        return spy.last().at(1).toList();
    }
    // Points 1 and 2 are the same in each event and only the third varies. The model passes point
    // 2 on as it is, measures from point 1 to point 3, and uses point 3 for the mark on the chart.
    static sd::SensorDataDifferenceEvent position(const std::string& id, double lat3, double lon3)
    {
        auto difference = std::make_shared<sd::PositionDifference>();
        difference->lat1 = 52.5;
        difference->lon1 = 5.0;
        difference->lat2 = 52.5001;
        difference->lon2 = 5.0002;
        difference->lat3 = lat3;
        difference->lon3 = lon3;
        return {0, difference, id};
    }
    SensorsListModel* root = nullptr;
};

TEST_F(SensorDiscrepancyTest, PositionAgainstAnIndependentInverse)
{
    QSignalSpy spy(root, &SensorsListModel::sensorDiscrepancyChanged);
    const QVariantList values = deliver(position("GPS2", 52.5003, 5.0004), spy);
    ASSERT_EQ(values.size(), 4);
    EXPECT_DOUBLE_EQ(values[0].toDouble(), 52.5001);
    EXPECT_DOUBLE_EQ(values[1].toDouble(), 5.0002);
    double distance = 0.0;
    double azimuth = 0.0;
    double reverse = 0.0;
    // The same inverse problem solved with another library: about 43 m at a bearing of roughly 39
    // degrees.
    GeographicLib::Geodesic::WGS84().Inverse(52.5, 5.0, 52.5003, 5.0004, distance, azimuth, reverse);
    // GeographicLib gives azimuths from -180 to 180 while the expected value is a bearing from 0
    // to 360, so a western one would have to be turned round.
    if (azimuth < 0.0) {
        azimuth += 360.0;
    }
    EXPECT_NEAR(values[2].toDouble(), azimuth, 1e-6);
    EXPECT_NEAR(values[3].toDouble(), distance, 1e-3);
}

TEST_F(SensorDiscrepancyTest, TheSourceItselfChangesNothing)
{
    QSignalSpy spy(root, &SensorsListModel::sensorDiscrepancyChanged);
    // Sent directly and not through deliver(), which would wait for an emission that must not
    // come.
    manager->emitDiscrepancy(position("GPS1", 52.6, 5.1));
    auto heading = std::make_shared<sd::HeadingDifference>();
    heading->degrees = 4.0;
    manager->emitDiscrepancy({0, heading, "GYRO1"});
    // Events come in order: once the next one is there, the two before it were handled.
    deliver(position("GPS2", 52.5003, 5.0004), spy);
    EXPECT_EQ(spy.count(), 1);
}

TEST_F(SensorDiscrepancyTest, HeadingSpeedEmptyAndForeignRecords)
{
    // Answers a kind number of the test's choice without being one of the real difference records.
    // A model that trusted the number alone would read fields that are not there.
    struct Foreign : sd::SensorDataDifference {
        explicit Foreign(int k) : k(k) {}
        int kind() const override { return k; }
        int k;
    };
    QSignalSpy spy(root, &SensorsListModel::sensorDiscrepancyChanged);
    auto heading = std::make_shared<sd::HeadingDifference>();
    heading->degrees = 2.25;
    EXPECT_EQ(deliver({0, heading, "GYRO2"}, spy), (QVariantList{2.25}));
    auto speed = std::make_shared<sd::SpeedTroughWaterDifference>();
    speed->knots = -0.4;
    EXPECT_EQ(deliver({0, speed, "LOG2"}, spy), (QVariantList{-0.4}));
    // An event without a usable record is still passed on, with an empty list, so that old values
    // of that sensor do not stay on show.
    EXPECT_TRUE(deliver({0, nullptr, "GPS2"}, spy).isEmpty());
    EXPECT_TRUE(deliver({0, std::make_shared<Foreign>(3), "ECHO2"}, spy).isEmpty());
    EXPECT_TRUE(deliver({0, std::make_shared<Foreign>(1), "GYRO2"}, spy).isEmpty());
    EXPECT_TRUE(deliver({0, std::make_shared<Foreign>(0), "GPS3"}, spy).isEmpty());
}

TEST_F(SensorDiscrepancyTest, ChosenSensorIsMarkedAndCentred)
{
    QSignalSpy spy(root, &SensorsListModel::sensorDiscrepancyChanged);
    // The difference has to be known before the sensor is chosen; choosing then marks it at once
    // without waiting for the next event.
    deliver(position("GPS2", 52.5003, 5.0004), spy);
    ISDKScene* scene = App::GetInstance()->GetGui()->getScene("main")->getSDKScene();
    ASSERT_NE(scene, nullptr);
    std::shared_ptr<IOwnShipObject> mark;
    ASSERT_TRUE(App::GetInstance()->getSDKManager()->getOwnShipManager()->getOwnShip(mark, 1));

    QSignalSpy chosen(root, &SensorsListModel::showDiscrepancySensorIdChanged);
    root->setShowDiscrepancySensorId("GPS2");
    root->setShowDiscrepancySensorId("GPS2");
    // Choosing the same sensor a second time is no change and gives no signal.
    EXPECT_EQ(chosen.count(), 1);
    QVariant shown;
    ASSERT_TRUE(scene->getParameter(1011, shown));
    EXPECT_TRUE(shown.toBool());
    QGeoCoordinate centre;
    ASSERT_TRUE(scene->getSceneCenter(centre));
    // The chart is centred on the third point of the difference, the same place where the mark is
    // put.
    EXPECT_NEAR(centre.latitude(), 52.5003, 1e-9);
    EXPECT_NEAR(centre.longitude(), 5.0004, 1e-9);
    QGeoCoordinate marked;
    ASSERT_TRUE(mark->getPosition(marked));
    EXPECT_NEAR(marked.latitude(), 52.5003, 1e-9);

    // A newer difference of the chosen sensor moves the mark; another sensor's does not.
    deliver(position("GPS2", 52.5005, 5.0006), spy);
    deliver(position("GPS3", 52.6, 5.1), spy);
    ASSERT_TRUE(mark->getPosition(marked));
    EXPECT_NEAR(marked.latitude(), 52.5005, 1e-9);
    EXPECT_NEAR(marked.longitude(), 5.0006, 1e-9);

    // A sensor without a difference only changes the property; empty hides the mark.
    root->setShowDiscrepancySensorId("GPS9");
    EXPECT_EQ(root->showDiscrepancySensorId(), "GPS9");
    // There is no position to move to, so the mark stays at the last place of GPS2.
    ASSERT_TRUE(mark->getPosition(marked));
    EXPECT_NEAR(marked.latitude(), 52.5005, 1e-9);
    root->setShowDiscrepancySensorId({});
    ASSERT_TRUE(scene->getParameter(1011, shown));
    EXPECT_FALSE(shown.toBool());
    // GPS2, GPS9 and the empty id; the repeated GPS2 is not counted.
    EXPECT_EQ(chosen.count(), 3);
}

TEST_F(SensorDiscrepancyTest, MissingLinksAreLogged)
{
    // A model of its own has the root's scenes; without a manager the event is dropped.
    App::GetInstance()->setSensorManager({});
    QSignalSpy spy(model.get(), &SensorsListModel::sensorDiscrepancyChanged);
    // Called directly on the fixture's own model, so the outcome is there at once and no
    // dispatcher is involved.
    model->setDiscrepansy(position("GPS2", 52.5, 5.0));
    App::GetInstance()->setSensorManager(manager);
    EXPECT_TRUE(app->logger->contains("sensor manager is nullptr"));
    EXPECT_EQ(spy.count(), 0);
    // Without the chart engine the position has two values and nothing is marked.
    auto sdk = App::GetInstance()->getSDKManager();
    App::GetInstance()->setSdkManager({});
    model->setDiscrepansy(position("GPS2", 52.5, 5.0));
    App::GetInstance()->setSdkManager(sdk);
    ASSERT_EQ(spy.count(), 1);
    // What remains is the position passed on from the event; azimuth and distance, the third and
    // fourth values elsewhere, are missing.
    EXPECT_EQ(spy.last().at(1).toList().size(), 2);
}
