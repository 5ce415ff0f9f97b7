#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <cmath>
#include <set>

#include "GUI/Settings/SensorsListModel.h"
#include "Devices/ExternalDevices.h"
#include "GUI/Ais/AisModel.h"
#include "GUI/GuiBase.h"
#include "GUI/Settings/TargetsTableModel.h"
#include "QmlWarnings.h"
#include "Settings/Settings.h"
#include "Settings/VesselSettings.h"
#include "SensorRoad.h"
#include "Sensors/UswRadioStationHandler.h"
#include "Vessel/TargetId.h"
#include "Vessel/Targets.h"
#include "ais/AisEncoder.h"
#include "managers/AisManagerStandIn.h"
#include "managers/AisTargetStandIn.h"
#include "managers/ArpaManagerStandIn.h"
#include "sdk/Codes.h"
#include "sdk/ISDKScene.h"
#include "sdk/IScene.h"
#include "sensors/SensorData.h"
#include "sensors/SensorRecords.h"

using velmora::ecs::App;
namespace codes = ::sdk_codes;

namespace {

QQuickWindow* window() { return App::GetInstance()->GetGui()->getQuickWindow(0); }

// Searches depth first and returns the first match, testing a child before its descendants. The
// root's own name is not tested. A null root gives null, so a lookup can be chained onto an item
// that may not exist yet.
QQuickItem* findItem(QQuickItem* root, const QString& name)
{
    if (root == nullptr) {
        return nullptr;
    }
    for (QQuickItem* child : root->childItems()) {
        if (child->objectName() == name) {
            return child;
        }
        if (QQuickItem* found = findItem(child, name)) {
            return found;
        }
    }
    return nullptr;
}

// Walks the tree afresh on every call, so that polling lambdas notice pages created after the wait
// began. The result is null until then.
QQuickItem* item(const char* name) { return findItem(window()->contentItem(), QString::fromLatin1(name)); }

// Collects the texts below the root, not the root's own. isVisible() is the effective visibility
// in Qt Quick, so texts under a hidden parent drop out although the walk still enters them.
QStringList textsIn(QQuickItem* root)
{
    QStringList texts;
    if (root == nullptr) {
        return texts;
    }
    for (QQuickItem* child : root->childItems()) {
        // The class is matched by name because QQuickText is private to Qt Quick. inherits()
        // accepts derived types too, such as the labels of Qt Quick Controls.
        if (child->inherits("QQuickText") && child->isVisible()) {
            texts << child->property("text").toString();
        }
        texts << textsIn(child);
    }
    return texts;
}

// Does nothing, waits included, unless ECS_SCREENSHOT_DIR is set, so no test may rely on it to let
// the interface settle.
void screenshot(const QString& name)
{
    const QString dir = qEnvironmentVariable("ECS_SCREENSHOT_DIR");
    if (dir.isEmpty()) {
        return;
    }
    // QImage::save() does not create folders, so the folder has to exist before the picture is
    // written.
    QDir().mkpath(dir);
    // The side panel's page transitions end first.
    QObject* stack = item("rightLayout") != nullptr ? item("rightLayout")->property("stack").value<QObject*>() : nullptr;
    // A missing stack counts as settled. The outcome of the wait is not checked: after a timeout
    // the picture is taken as the window stands.
    ecs_test::waitUntil([stack] { return stack == nullptr || !stack->property("busy").toBool(); }, 3000);
    // Keeps the event loop running a little longer, so that the final frame can be drawn before it
    // is grabbed.
    QTest::qWait(100);
    EXPECT_TRUE(window()->grabWindow().save(dir + "/" + name + ".png")) << name.toStdString();
}

class TargetsPagesTest : public ::testing::Test {
protected:
    // The order matters: the warning hook goes in before the application loads its QML, the sensor
    // configuration is set before the list reads it, and the devices are checked last.
    static void SetUpTestSuite()
    {
        ecs_test::QmlWarnings::install();
        road = new ecs_test::SensorRoad;
        // The condition names the radio handler because the DSC tests use it without a null check.
        road->app.start([] { return App::GetInstance()->GetUswRadioStationHandler() != nullptr; });
        // The pages appear as the console finds their sensors switched on in the sensor list.
        using ecs_test::FakeSensorManager;
        road->sensorManager->setConfigs({FakeSensorManager::sensor(velmora::sensors::AIS, "AIS1", "AIS1", true),
                                         FakeSensorManager::sensor(velmora::sensors::USW, "DSC1", "DSC1", true),
                                         FakeSensorManager::sensor(velmora::sensors::ARPA, "ARPA1", "ARPA1", true)});
        App::GetInstance()->GetGui()->m_sensorsListModel->readSensors();
        auto* devices = App::GetInstance()->GetExternalDevices();
        ASSERT_TRUE(devices->isAisAvailable() && devices->isUswStationAvailable() && devices->isArpaAvailable());
        // The positions the tests make up lie within about a tenth of a degree of here. The ARPA
        // target at 52.93, for example, is 0.03 degrees or 1.8 nautical miles to the north.
        road->ownShip()->SetPosition(52.9, 5.2, 0, 0, 0, 0);
        road->ownShip()->setHdg(20.0, 0.0);
    }
    static void TearDownTestSuite()
    {
        // The selection is dropped while the application still exists. The warning hook comes off
        // last, after the QML it watches has gone.
        App::GetInstance()->GetTargets()->selectTarget(nullptr);
        delete road;
        road = nullptr;
        ecs_test::QmlWarnings::remove();
    }
    // Fails a test that caused QML warnings, even if its own checks passed. Pages held in a local
    // unique_ptr are already destroyed here, so warnings from their destruction count as well.
    void TearDown() override
    {
        // Runs the event loop briefly, so that warnings from deferred work are charged to the test
        // that caused them and not to the next one.
        QTest::qWait(20);
        const QStringList warnings = ecs_test::QmlWarnings::take();
        EXPECT_TRUE(warnings.isEmpty()) << warnings.join("\n").toStdString();
    }
    static std::shared_ptr<platform::AisManagerStandIn> ais() { return road->app.sdk->sdkManager()->aisManager(); }
    static velmora::ecs::gui::TargetsTableModel* table() { return App::GetInstance()->GetGui()->m_targetsTableModel; }
    // Calls a function of the QML window. Its parameters and result are passed as QVariant, since
    // the call is matched by signature. The result is ignored: the assertion proves that the
    // function was found and called, not that the page is open, so callers wait for what they
    // need.
    static void showPage(const char* name)
    {
        QVariant result;
        ASSERT_TRUE(QMetaObject::invokeMethod(window(), "showBasementWidget", Q_RETURN_ARG(QVariant, result),
                                              Q_ARG(QVariant, QString::fromLatin1(name)), Q_ARG(QVariant, true)));
    }
    // Replays the recorded log in file order. The sentences go in as one batch, which keeps the
    // parts of a multi-sentence message together. Tests that need the capture replay it
    // themselves.
    static void replayCapture()
    {
        QFile capture(QStringLiteral(ECS_TESTDATA_DIR "/nmea/ais-nmea.log"));
        ASSERT_TRUE(capture.open(QIODevice::ReadOnly));
        std::vector<std::string> sentences;
        while (!capture.atEnd()) {
            const QByteArray line = capture.readLine().trimmed();
            // Keeps the reports received from other stations. Other lines of the log, such as
            // own-ship !AIVDO sentences, are skipped.
            if (line.startsWith("!AIVDM")) {
                sentences.push_back(line.toStdString());
            }
        }
        ais()->processSentences(sentences);
    }
    // The result of the lookup is dropped and t starts out null, so a caller that cannot be sure
    // of the id has to test the pointer.
    static std::shared_ptr<ITarget> aisTarget(uint64_t id)
    {
        std::shared_ptr<ITarget> t;
        ais()->getTargetById(id, t);
        return t;
    }

    // Created and deleted by the suite hooks rather than by a static object, so the application
    // ends before the statics of the process are destroyed.
    static ecs_test::SensorRoad* road;
};

ecs_test::SensorRoad* TargetsPagesTest::road = nullptr;

// Expects exactly as many rows as there are AIS targets to show, so rows from other sources would
// upset the count. The tests that add ARPA and DSC targets are defined further down, and
// googletest runs tests in that order by default.
TEST_F(TargetsPagesTest, TheCaptureFillsTheTableWithNamedTargets)
{
    replayCapture();
    std::vector<std::shared_ptr<ITarget>> all;
    ASSERT_TRUE(ais()->getTargets(all));
    std::set<QString> names;
    size_t shown = 0;
    for (const auto& t : all) {
        // Targets classified as Asm are left out of the count, as the table is expected not to
        // list them.
        if (velmora::ecs::vessel::TargetId::classify(t) != velmora::ecs::vessel::TargetId::Asm) {
            ++shown;
        }
        QString name;
        // A target heard through position reports alone has no name yet, so a missing or empty
        // name is normal. The set merges equal names.
        if (t->GetAttributeValueT<QString>(codes::TargetName, name) && !name.isEmpty()) {
            names.insert(name);
        }
    }
    // Guards against an empty capture, with which the comparisons below would pass without proving
    // anything.
    ASSERT_GT(shown, 5u);
    ASSERT_FALSE(names.empty());
    showPage("TargetsTableWidget");
    ASSERT_TRUE(ecs_test::waitUntil([&] { return table()->rowCount() == static_cast<int>(shown); }));
    QStringList tableNames;
    for (int row = 0; row < table()->rowCount(); ++row) {
        tableNames << table()->index(row, 0).data(velmora::ecs::gui::TargetsTableModel::NameRole).toString();
    }
    for (const QString& name : names) {
        EXPECT_TRUE(tableNames.contains(name)) << name.toStdString();
    }
    auto* list = item("targetsList");
    ASSERT_NE(list, nullptr);
    // The model was checked above; this checks that the QML list has followed it.
    EXPECT_TRUE(ecs_test::waitUntil([&] { return list->property("count").toInt() == static_cast<int>(shown); }));
}

// Puts one ARPA and one DSC target into the table. It adds no AIS target itself, so that row has
// to be there already, for example from the capture replayed above.
TEST_F(TargetsPagesTest, TheTableShowsAisArpaAndDscRows)
{
    road->app.sdk->sdkManager()->arpaManager()->addTarget(3, QGeoCoordinate(52.93, 5.25));
    auto station = std::make_shared<velmora::sensors::UswRadioTargetInfo>();
    station->mmsi = 273555001;
    station->lat = 52.95;
    station->lon = 5.15;
    station->cog = 45.0;
    station->sog = 6.0;
    velmora::sensors::SensorDataEvent report;
    report.dataType = 25;
    report.data = station;
    // The report goes straight to the handler, past the sensor manager.
    App::GetInstance()->GetUswRadioStationHandler()->handlePqzlsInfo(report);
    showPage("TargetsTableWidget");
    // Rebuilds the rows now, so that the sources can be read without waiting.
    table()->refresh();
    QStringList sources;
    for (int row = 0; row < table()->rowCount(); ++row) {
        sources << table()->index(row, 0).data(velmora::ecs::gui::TargetsTableModel::SourceRole).toString();
    }
    EXPECT_TRUE(sources.contains("ARPA"));
    EXPECT_TRUE(sources.contains("DSC"));
    EXPECT_TRUE(sources.contains("AIS"));
    // The last rows in view: the ARPA and DSC rows follow the AIS ones when sorted by name,
    // having none.
    QQuickItem* list = item("targetsList");
    ASSERT_NE(list, nullptr);
    // A list view creates items just for the rows in or near its view. Without the jump to the
    // end, textsIn() might not find the last rows although the model has them.
    QMetaObject::invokeMethod(list, "positionViewAtEnd");
    EXPECT_TRUE(ecs_test::waitUntil([&] {
        const QStringList texts = textsIn(list);
        return texts.contains("ARPA") && texts.contains("DSC");
    }));
    screenshot("targets-table");
}

// Shows that one page serves both kinds of AIS target: selecting a vessel opens it, and selecting
// an aid to navigation then changes its texts.
TEST_F(TargetsPagesTest, TheVesselAndAtonPages)
{
    replayCapture();
    std::vector<std::shared_ptr<ITarget>> all;
    ais()->getTargets(all);
    std::shared_ptr<ITarget> vessel;
    for (const auto& t : all) {
        QString name;
        if (t->GetAttributeValueT<QString>(codes::TargetName, name) && !name.isEmpty()) {
            vessel = t;
            break;
        }
    }
    ASSERT_NE(vessel, nullptr);
    App::GetInstance()->GetTargets()->selectTarget(vessel);
    // The page may not exist before the first selection, hence the null test ahead of the
    // visibility test.
    ASSERT_TRUE(ecs_test::waitUntil([] { return item("aisTargetPage") != nullptr && item("aisTargetPage")->isVisible(); }));
    QString name;
    vessel->GetAttributeValueT<QString>(codes::TargetName, name);
    // The page can be visible before its bindings have taken the target's data, so the text gets a
    // wait of its own.
    EXPECT_TRUE(ecs_test::waitUntil([&] { return textsIn(item("aisTargetPage")).contains(name); }));
    EXPECT_TRUE(textsIn(item("aisTargetPage")).contains("AIS vessel"));
    screenshot("ais-vessel");

    platform::ais::AidToNavigationReport aton;
    aton.mmsi = 992446001;
    aton.aidType = 20;
    aton.name = "NOORD HINDER";
    // AIS sends positions in 1/10000 minute, which is 1/600000 degree: 52.92 becomes about
    // 31752000. The cast may cut off one such unit, far less than the 1e-4 degrees allowed for the
    // chart centre below.
    aton.lat = static_cast<int32_t>(52.92 * 600000);
    aton.lon = static_cast<int32_t>(5.22 * 600000);
    std::vector<std::string> lines;
    ASSERT_TRUE(platform::ais::AisEncoder::encodeSentences(aton, lines, 'A', 1, false));
    ais()->processSentences(lines);
    App::GetInstance()->GetTargets()->selectTarget(aisTarget(992446001));
    EXPECT_TRUE(ecs_test::waitUntil([] { return textsIn(item("aisTargetPage")).contains("NOORD HINDER"); }));
    EXPECT_TRUE(textsIn(item("aisTargetPage")).contains("Aid to navigation"));
    // The page shows the words for aid type 20, not the number.
    EXPECT_TRUE(textsIn(item("aisTargetPage")).contains("Cardinal Mark N"));
    // The table's locate button centres the chart on the AtoN, which shows it selected.
    table()->refresh();
    // Stays -1 if no row has the number. What is kept is the row's IndexRole value, not the loop
    // counter, as that is what centerOnTarget() is given.
    int row = -1;
    for (int r = 0; r < table()->rowCount(); ++r) {
        if (table()->index(r, 0).data(velmora::ecs::gui::TargetsTableModel::NumberRole).toString() == "992446001") {
            row = table()->index(r, 0).data(velmora::ecs::gui::TargetsTableModel::IndexRole).toInt();
        }
    }
    ASSERT_NE(row, -1);
    table()->centerOnTarget(row);
    QGeoCoordinate centre;
    ASSERT_TRUE(App::GetInstance()->GetGui()->getScene("main")->getSDKScene()->getSceneCenter(centre));
    EXPECT_NEAR(centre.latitude(), 52.92, 1e-4);
    EXPECT_NEAR(centre.longitude(), 5.22, 1e-4);
    screenshot("ais-aton");
    App::GetInstance()->GetTargets()->selectTarget(nullptr);
}

// A distress call arrives in two parts. The first announces an expansion, and the second is
// matched to it by the same MMSI. The position is given in degrees and minutes: 52 degrees 57
// minutes is 52.95, and 5 degrees 14 minutes is about 5.233.
TEST_F(TargetsPagesTest, TheDscPageWithTheSosBanner)
{
    auto* handler = App::GetInstance()->GetUswRadioStationHandler();
    auto info = std::make_shared<velmora::sensors::DistressInfo>();
    info->mmsi = 273555002;
    info->nature = 5;
    info->latDeg = 52;
    info->latMin = 57;
    info->lonDeg = 5;
    info->lonMin = 14;
    info->expansion = true;
    handler->handleDistressInfo(info);
    auto extension = std::make_shared<velmora::sensors::DistressAdditionalInfo>();
    extension->mmsi = 273555002;
    handler->handleDistressAdditionalInfo(extension);
    ASSERT_TRUE(handler->hasDistressTarget());
    // The banner of the overview page blinks: its colour changes within a second.
    App::GetInstance()->GetTargets()->selectTarget(nullptr);
    QMetaObject::invokeMethod(item("rightLayout"),
                              "moveTo", Q_ARG(QVariant, 0));
    auto* banner = item("sosBanner");
    ASSERT_NE(banner, nullptr);
    ASSERT_TRUE(ecs_test::waitUntil([&] { return banner->isVisible(); }));
    // Takes whatever colour the blinking shows now and waits for a different one, so the check
    // depends neither on the phase nor on the exact colours.
    const QColor first = banner->property("color").value<QColor>();
    EXPECT_TRUE(ecs_test::waitUntil([&] { return banner->property("color").value<QColor>() != first; }, 2000));
    screenshot("dsc-sos-banner");
    std::shared_ptr<ITarget> target;
    ASSERT_TRUE(handler->getTarget(273555002, target));
    App::GetInstance()->GetTargets()->selectTarget(target);
    ASSERT_TRUE(ecs_test::waitUntil([] { return item("uswTargetPage") != nullptr && item("uswTargetPage")->isVisible(); }));
    EXPECT_TRUE(ecs_test::waitUntil([] { return item("distressNature") != nullptr && item("distressNature")->isVisible(); }));
    // Nature code 5 has to appear as its text.
    EXPECT_TRUE(textsIn(item("uswTargetPage")).contains("Sinking"));
    EXPECT_TRUE(textsIn(item("uswTargetPage")).contains("273555002"));
    const QColor natureFirst = item("distressNature")->property("color").value<QColor>();
    EXPECT_TRUE(ecs_test::waitUntil(
        [&] { return item("distressNature")->property("color").value<QColor>() != natureFirst; }, 2000));
    screenshot("dsc-page");
}

// On the chart an activated target shows its heading line and course vector; the sleeping
// ones beside it are small triangles.
TEST_F(TargetsPagesTest, ActiveAndSleepingTargetsOnTheChart)
{
    std::vector<std::string> lines;
    // Course is in tenths of a degree and heading in whole degrees, as AIS sends them: 2300 is a
    // course of 230.0 beside a heading of 228. The common speed of 120 is 12.0 knots.
    const struct {
        uint32_t mmsi;
        double lat, lon;
        int cog, heading;
        const char* name;
    } vessels[] = {{244777001, 52.915, 5.23, 2300, 228, "ACTIVE ONE"},
                   {244777002, 52.905, 5.25, 900, 92, "SLEEPER A"},
                   {244777003, 52.925, 5.26, 3400, 338, "SLEEPER B"}};
    for (const auto& v : vessels) {
        platform::ais::PositionReport p;
        p.mmsi = v.mmsi;
        p.lat = static_cast<int32_t>(v.lat * 600000);
        p.lon = static_cast<int32_t>(v.lon * 600000);
        p.sog = 120;
        p.cog = v.cog;
        p.heading = v.heading;
        platform::ais::StaticDataReport name;
        name.mmsi = v.mmsi;
        name.shipName = v.name;
        // AIS sends position and name in separate messages, so two reports are needed per vessel.
        // The position goes first.
        for (const platform::ais::AisMessage& m : {platform::ais::AisMessage(p), platform::ais::AisMessage(name)}) {
            ASSERT_TRUE(platform::ais::AisEncoder::encodeSentences(m, lines, 'A', 1, false));
            ais()->processSentences(lines);
        }
    }
    App::GetInstance()->GetTargets()->setTargetActive(244777001, true);
    auto active = std::dynamic_pointer_cast<platform::AisTargetStandIn>(aisTarget(244777001));
    ASSERT_NE(active, nullptr);
    EXPECT_TRUE(active->isActive());
    // Activation goes by MMSI, so the neighbour must still be asleep.
    EXPECT_FALSE(std::dynamic_pointer_cast<platform::AisTargetStandIn>(aisTarget(244777002))->isActive());
    ISDKScene* scene = App::GetInstance()->GetGui()->getScene("main")->getSDKScene();
    scene->setScale(15000);
    // The middle of the three vessels: longitudes run from 5.23 to 5.26 and latitudes from 52.905
    // to 52.925.
    ASSERT_TRUE(scene->setSceneCenter(QGeoCoordinate(52.915, 5.245)));
    screenshot("ais-active-sleeping");
    App::GetInstance()->GetTargets()->setTargetActive(244777001, false);
    // The vessels are removed so that they do not turn up in the tables and charts of later tests.
    for (const auto& v : vessels) {
        ais()->removeTarget(v.mmsi);
    }
}

// The on-chart activation button: "Activate" wakes a sleeping target, "Deactivate" puts an
// active one to sleep. Nothing in the console offers it yet, so the signal comes from here.
TEST_F(TargetsPagesTest, TheActivationButtonDoesWhatItsLabelSays)
{
    ais()->addTarget(2, 244777101, {{codes::TargetMmsi, 244777101u}, {codes::TargetName, "BUTTON"}},
                     QGeoCoordinate(52.91, 5.22));
    // Looks the target up anew on each call. A missing target counts as asleep; the first case
    // below would reveal that, as it expects an active one.
    const auto isActive = [] {
        auto target = std::dynamic_pointer_cast<platform::AisTargetStandIn>(aisTarget(244777101));
        return target != nullptr && target->isActive();
    };
    ASSERT_FALSE(isActive());
    QQuickItem* button = item("targetActivationButton");
    ASSERT_NE(button, nullptr);
    auto* targets = App::GetInstance()->GetTargets();
    // The order matters: the second case puts to sleep the target that the first one woke.
    const struct {
        bool activate;
        const char* label;
        bool activeAfter;
    } cases[] = {{true, "Activate", true}, {false, "Deactivate", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // The signal takes effect within the emit, so the button is checked without a wait.
        emit targets->setAISActivateVisible(c.activate, 300, 300, 244777101, true);
        ASSERT_TRUE(button->isVisible());
        EXPECT_TRUE(textsIn(button).contains(c.label)) << textsIn(button).join("|").toStdString();
        // The button is centred on the requested x and sits 30 above the requested y: 300 - 30 =
        // 270.
        EXPECT_DOUBLE_EQ(button->x() + button->width() / 2, 300);
        EXPECT_DOUBLE_EQ(button->y() + button->height() / 2, 270);
        if (c.activate) {
            screenshot("target-activation-button");
        }
        // The click needs window coordinates, while x() and y() are relative to the button's
        // parent.
        const QPointF centre = button->mapToScene(QPointF(button->width() / 2, button->height() / 2));
        QTest::mouseClick(window(), Qt::LeftButton, {}, centre.toPoint());
        EXPECT_FALSE(button->isVisible());
        EXPECT_EQ(isActive(), c.activeAfter);
    }
    // An invisible request hides the button.
    emit targets->setAISActivateVisible(true, 300, 300, 244777101, true);
    // The button is shown once more just before, because the last click had already hidden it.
    // Otherwise the check would pass without this request doing anything.
    emit targets->setAISActivateVisible(false, 0, 0, 0, false);
    EXPECT_FALSE(button->isVisible());
    ais()->removeTarget(244777101);
}

// The target is selected first, so that its page is open when the rendezvous data arrives and the
// button can appear there.
TEST_F(TargetsPagesTest, TheRendezvousPage)
{
    ais()->addTarget(2, 244666010, {{codes::TargetMmsi, 244666010u}, {codes::TargetName, "RENDEZVOUS"}},
                     QGeoCoordinate(52.91, 5.21));
    App::GetInstance()->GetTargets()->selectTarget(aisTarget(244666010));
    RendezvousInfo info;
    info.found = true;
    info.point = QGeoCoordinate(52.95, 5.3);
    info.time = 1700000000;
    // 3660 seconds are 3600 + 60, which the page has to show as "1h 1m".
    info.timeToCpa = 3660;
    info.cpaNm = 0.4;
    info.warning1 = 1;
    info.warning2 = 1;
    ASSERT_TRUE(road->feed(39, info));
    ASSERT_TRUE(ecs_test::waitUntil([] { return item("rendezvousButton") != nullptr && item("rendezvousButton")->isVisible(); }));
    // Emits the button's signal directly, so its position and size play no part here.
    ASSERT_TRUE(QMetaObject::invokeMethod(item("rendezvousButton"), "clicked"));
    EXPECT_TRUE(ecs_test::waitUntil([] { return textsIn(item("aisTargetPage")).contains("1h 1m"); }));
    EXPECT_TRUE(item("rendezvousWarning")->isVisible());
    screenshot("rendezvous");
    App::GetInstance()->GetTargets()->selectTarget(nullptr);
}

} // namespace

namespace {

// Builds a page in the application's engine and root context, so that it sees the same context
// properties as in the console. The caller owns the page, which outlives the local component. On a
// QML error the test fails with the error text and null is returned, so callers still have to
// check.
QObject* createPage(const char* url)
{
    QQmlComponent component(App::GetInstance()->getEngine(), QUrl(QString::fromLatin1(url)));
    QObject* page = component.create(App::GetInstance()->GetRootContext());
    EXPECT_NE(page, nullptr) << component.errorString().toStdString();
    return page;
}

TEST_F(TargetsPagesTest, TheOwnAisPageShowsTheTransponderBesideTheConsole)
{
    ais()->setOwnShipTarget(std::make_shared<platform::AisTargetStandIn>(
        211000001, QGeoCoordinate(52.9, 5.2),
        std::map<int, QVariant>{{codes::TargetMmsi, 211000001u}, {codes::TargetName, "OWN AIS"},
                                {codes::TargetFixingDevice, 1}, {codes::TargetShipType, 37}}));
    std::unique_ptr<QObject> page(createPage("qrc:/common/qml/Settings/ZephraSettingsPages/TargetsPages/AISOwnShip.qml"));
    ASSERT_NE(page, nullptr);
    // Hides the item() helper within this test, which is why findItem() is used below.
    auto* item = qobject_cast<QQuickItem*>(page.get());
    ASSERT_NE(item, nullptr);
    // Sets the visual parent alone; the unique_ptr still owns the page. The size is set by hand,
    // as no layout does it here.
    item->setParentItem(window()->contentItem());
    item->setSize(QSizeF(800, 900));
    const QStringList texts = textsIn(item);
    EXPECT_TRUE(texts.contains("OWN AIS"));
    EXPECT_TRUE(texts.contains("211000001"));
    EXPECT_TRUE(texts.contains("Pleasure Craft"));
    EXPECT_TRUE(texts.contains("N/D")) << "position source 1 has no text";
    EXPECT_NE(findItem(item, "sendDataToAis"), nullptr);
    ais()->setOwnShipTarget(nullptr);
}

// The lists have one entry per AIS code, 0 to 15 and 0 to 99, so that the position in a list is
// the code itself.
TEST_F(TargetsPagesTest, TheRegistrationListsTheDictionarysStatusesAndTypes)
{
    std::unique_ptr<QObject> page(createPage("qrc:/common/qml/Settings/ZephraSettingsPages/Registration.qml"));
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->property("statuses").toList().size(), 16);
    EXPECT_EQ(page->property("shipTypes").toList().size(), 100);
}

velmora::ecs::settings::VesselSettings* vesselSettings() { return App::GetInstance()->GetSettings()->vesselSettings(); }

// Types a text into a field and leaves it, as the navigator does.
void enter(QObject* page, const char* field, const QString& text)
{
    auto* item = findItem(qobject_cast<QQuickItem*>(page), QString::fromLatin1(field));
    ASSERT_NE(item, nullptr) << field;
    // Setting the text from code does not emit editingFinished, so the signal the page stores on
    // is called by hand.
    item->setProperty("text", text);
    ASSERT_TRUE(QMetaObject::invokeMethod(item, "editingFinished")) << field;
}

// Enters values one after another and compares the setting after each. A rejected entry leaves the
// value before it: "057123450" starts with 0 and "25712345" has eight digits, so 257123450 stays.
// An empty MMSI is accepted and clears the setting.
TEST_F(TargetsPagesTest, TheRegistrationStoresOnlyValidIdentities)
{
    using VS = velmora::ecs::settings::VesselSettings;
    auto* vessel = vesselSettings();
    ASSERT_NE(vessel, nullptr);
    // Clears the identity before the page is created, so that values left in the settings cannot
    // pass for stored entries.
    for (VS::E_VesselSettings key : {VS::CALL_SIGN, VS::SHIP_NAME, VS::MMSI, VS::IMO}) {
        vessel->setSetting(key, QString(), false);
    }
    vessel->setSetting(VS::PEOPLE_ON_BOARD, 0, false);
    std::unique_ptr<QObject> page(createPage("qrc:/common/qml/Settings/ZephraSettingsPages/Registration.qml"));
    ASSERT_NE(page, nullptr);
    // The cases build on each other: for a rejected entry, stored repeats what an earlier case
    // left. Changing the order changes the expected values.
    struct Case {
        const char* field;
        VS::E_VesselSettings key;
        QString typed;
        QString stored; // what the setting holds afterwards
    };
    // 9074729 has the check digit 9: 9*7 + 0*6 + 7*5 + 4*4 + 7*3 + 2*2 = 139.
    const std::vector<Case> cases = {
        {"registrationCallSign", VS::CALL_SIGN, "laxy7", "LAXY7"},
        {"registrationCallSign", VS::CALL_SIGN, "LA-XY7", "LAXY7"},
        {"registrationCallSign", VS::CALL_SIGN, "LAXY7 ", "LAXY7"},
        {"registrationCallSign", VS::CALL_SIGN, QString(33, 'a'), QString(32, 'A')}, // the field holds 32
        {"registrationShipName", VS::SHIP_NAME, "Nord Star 2", "NORD STAR 2"},
        {"registrationShipName", VS::SHIP_NAME, "Nord_Star", "NORD STAR 2"},
        {"registrationMmsi", VS::MMSI, "257123450", "257123450"},
        {"registrationMmsi", VS::MMSI, "057123450", "257123450"},
        {"registrationMmsi", VS::MMSI, "25712345", "257123450"},
        {"registrationMmsi", VS::MMSI, "", ""},
        {"registrationImo", VS::IMO, "9074729", "9074729"},
        {"registrationImo", VS::IMO, "9074728", "9074729"},
        {"registrationImo", VS::IMO, "907472", "9074729"},
        {"registrationImo", VS::IMO, "90747290", "9074729"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.field) + " '" + c.typed.toStdString() + "'");
        enter(page.get(), c.field, c.typed);
        EXPECT_EQ(vessel->getSetting(c.key).toString(), c.stored);
    }
    // A value stored elsewhere shows in its field.
    vessel->setSetting(VS::CALL_SIGN, "OTHER1", false);
    EXPECT_EQ(findItem(qobject_cast<QQuickItem*>(page.get()), "registrationCallSign")->property("text").toString(),
              "OTHER1");

    auto* pob = findItem(qobject_cast<QQuickItem*>(page.get()), "registrationPob");
    ASSERT_NE(pob, nullptr);
    EXPECT_EQ(pob->property("to").toInt(), 9999);
    pob->setProperty("value", 24);
    // A spin box emits valueModified for user input but not for a value set from code, so it is
    // called by hand.
    ASSERT_TRUE(QMetaObject::invokeMethod(pob, "valueModified"));
    EXPECT_EQ(vessel->getSetting(VS::PEOPLE_ON_BOARD).toInt(), 24);

    // The lists write the codes of the chosen texts.
    auto* status = findItem(qobject_cast<QQuickItem*>(page.get()), "registrationNavStatus");
    auto* type = findItem(qobject_cast<QQuickItem*>(page.get()), "registrationShipType");
    ASSERT_NE(status, nullptr);
    ASSERT_NE(type, nullptr);
    ASSERT_TRUE(QMetaObject::invokeMethod(status, "activated", Q_ARG(int, 5)));
    EXPECT_EQ(vessel->getSetting(VS::NAVIGATION_STATUS).toInt(), 5);
    ASSERT_TRUE(QMetaObject::invokeMethod(type, "activated", Q_ARG(int, 37)));
    EXPECT_EQ(vessel->getSetting(VS::SHIP_TYPE).toInt(), 37);
    // Calling activated does not move the list by itself, so the index shows that the page follows
    // the chosen value.
    EXPECT_EQ(type->property("currentIndex").toInt(), 37);
}

// Calls the page's check function directly, without fields or settings. For 1234567 the sum is 1*7
// + 2*6 + 3*5 + 4*4 + 5*3 + 6*2 = 77, whose last digit 7 matches; 1234560 fails on the same sum.
// Wrong lengths, letters and an empty text are invalid too.
TEST_F(TargetsPagesTest, TheRegistrationChecksTheImoCheckDigit)
{
    std::unique_ptr<QObject> page(createPage("qrc:/common/qml/Settings/ZephraSettingsPages/Registration.qml"));
    ASSERT_NE(page, nullptr);
    const std::vector<std::pair<QString, bool>> cases = {
        {"9074729", true}, {"9176187", true}, {"1234567", true}, {"1234560", false},
        {"9074720", false}, {"907472a", false}, {"", false}, {"12345678", false},
    };
    for (const auto& [text, valid] : cases) {
        QVariant result;
        ASSERT_TRUE(QMetaObject::invokeMethod(page.get(), "imoValid", Q_RETURN_ARG(QVariant, result),
                                              Q_ARG(QVariant, text)));
        EXPECT_EQ(result.toBool(), valid) << text.toStdString();
    }
}

} // namespace
