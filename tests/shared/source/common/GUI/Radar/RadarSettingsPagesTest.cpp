#include <gtest/gtest.h>

#include <QDir>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QKeyEvent>
#include <QTest>
#include <QtQuickTest/quicktest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <tuple>

#include "EventProcessorBase/EventProcessorEcs.h"
#include "GUI/GuiBase.h"
#include "GUI/Radar/RadarRecordModel.h"
#include "utils/SystemPaths.h"
#include "GUI/Radar/RadarSensorSettingsModel.h"
#include "GUI/Settings/SettingsModel.h"
#include "GUI/Settings/SettingsNode.h"
#include "QmlWarnings.h"
#include "QuickPageHelpers.h"
#include "Settings/EcsSettings.h"
#include "StartedApplication.h"
#include "TestUtils.h"
#include "event_dispatch/IEventHandler.h"
#include "event_dispatch/payloads/RadarSettingMsg.h"
#include "radar/RadarStandIn.h"

using velmora::ecs::App;
using Model = velmora::ecs::gui::RadarSensorSettingsModel;
using velmora::ecs::gui::SettingsNode;

namespace {

// Adapter that lets an event processor subscribe to the dispatcher: acceptance and delivery are
// both delegated to the same member, so the processor itself decides which ids it gets.
class SettingsPagesRouter : public velmora::event_dispatch::IEventHandler {
public:
    void onEvent(int id, const velmora::event_dispatch::EventIdentity& sender, const std::any& payload) override
    {
        router.ProcessEvent(id, sender, payload);
    }
    std::any getSynchronizationContext() const override { return {}; }
    bool isEventAcceptable(int id) const override { return router.isEventAcceptable(id); }
    velmora::ecs::EventProcessorEcs router;
};

// Looked up afresh on each call and dereferenced without a check, so the application must have
// been started first.
QQuickWindow* window() { return App::GetInstance()->GetGui()->getQuickWindow(0); }

using ecs_test::findQuickItem;

// Searches from the window's root each time and returns null when nothing matches. Pages come and
// go during a test, so looking an item up again avoids holding a pointer to one that has been
// destroyed.
QQuickItem* item(const QString& name) { return findQuickItem(window()->contentItem(), name); }

// A missing item is not shown: a wait for it must not pass at once.
bool shown(const QQuickItem* it)
{
    if (it == nullptr) {
        return false;
    }
    // Walks up to the root; one invisible ancestor is enough to make the item count as not shown.
    for (; it != nullptr; it = it->parentItem()) {
        if (!it->isVisible()) {
            return false;
        }
    }
    return true;
}

void click(const QString& name)
{
    // The item is passed as a lookup, not a pointer, so it can be found again while waiting. A
    // failed ASSERT returns from this helper only; the calling test carries on with the failure
    // recorded.
    ASSERT_TRUE(ecs_test::clickWhenClickable(window(), [&] { return item(name); })) << name.toStdString();
}

// Scrolls the radar list to the row of the radar, which the list makes once it shows it.
void showRow(int radarId)
{
    QQuickItem* list = item("radarListView");
    auto* settings = App::GetInstance()->GetGui()->m_radarSensorSettingsModel;
    // Rows are positions, not ids, and the two differ once a radar has been deleted: with ids 0, 2
    // and 3, radar 2 sits in row 1.
    const int row = settings->getRadarsIds().indexOf(radarId);
    if (list != nullptr && row >= 0) {
        // Mode 0 is ListView.Beginning, which puts the row at the top of the view.
        QMetaObject::invokeMethod(list, "positionViewAtIndex", Q_ARG(int, row), Q_ARG(int, 0));
        QCoreApplication::processEvents();
    }
}

// A button pressed as its click handler sees it, wherever the page has slid to.
void press(const QString& name)
{
    // Names such as "radarEdit_1" end in a radar id, here 1, and that row is scrolled into view
    // first because the list may not have made it yet. "radarBackButton" has no underscore, so
    // nothing is scrolled for it.
    const int underscore = name.lastIndexOf('_');
    if (name.startsWith("radar") && underscore > 0) {
        showRow(name.mid(underscore + 1).toInt());
    }
    QQuickItem* it = item(name);
    ASSERT_NE(it, nullptr) << name.toStdString();
    // A disabled button ignores the press silently, as it would ignore a mouse. Tests use this to
    // show that a press has no effect, so a press that must work needs a check of its result
    // afterwards.
    if (!it->property("enabled").toBool()) {
        return;
    }
    // Emits the signal without a mouse event, so position and overlap do not matter. The button's
    // own checked state is not flipped by this either.
    QMetaObject::invokeMethod(it, "clicked");
    QCoreApplication::processEvents();
}

// A property of a named item; invalid while there is no such item.
QVariant prop(const QString& name, const char* property)
{
    // An invalid QVariant converts to false, 0 or an empty string, so a missing item reads as
    // false through toBool().
    QQuickItem* it = item(name);
    return it != nullptr ? it->property(property) : QVariant();
}

// Depth-first search that tests a node before its children; the first match wins, and null means
// that no node in the tree matches.
SettingsNode* findNode(SettingsNode* node, const QString& source)
{
    if (node == nullptr) {
        return nullptr;
    }
    // Only the end of the source is compared, so the scheme and leading directories of the URL do
    // not matter.
    if (node->source().endsWith(source)) {
        return node;
    }
    for (SettingsNode* child : node->children()) {
        if (SettingsNode* found = findNode(child, source)) {
            return found;
        }
    }
    return nullptr;
}

// The members are static and outlive each test, so whatever a test changes in them reaches the
// next one unless SetUp resets it. A test that adds or deletes a radar relies on that reset.
class RadarSettingsPagesTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // Installed before the application starts, so that warnings raised while the QML loads are
        // caught as well.
        ecs_test::QmlWarnings::install();
        app = new ecs_test::StartedApplication;
        app->start();
        router = std::make_shared<SettingsPagesRouter>();
        app->dispatcher->subscribe(router, 1);
        radar = std::make_shared<platform::RadarStandIn>(app->dispatcher);
        radar->setRecordsDirectory((app->root.path() + "/RadarRecords").toStdString());
        radar->setClock([] { return clockNow.load(); });
        radar->listen();
    }
    static void TearDownTestSuite()
    {
        app->dispatcher->flush();
        router.reset();
        radar.reset();
        delete app;
        app = nullptr;
        ecs_test::QmlWarnings::remove();
    }
    void SetUp() override
    {
        auto radars = platform::RadarStandIn::fixture();
        // Entry -1 is not one of the four listed radars; the choice lists are stored there. The
        // position of a string in its list is what the matching "_id" setting refers to.
        radars[-1]["Radar_BearingPPR_list"] = QStringList{"1024", "2048"};
        radars[-1]["RadarVideoTest_list"] = QStringList{"Harbour", "Open sea"};
        // Value and index have to agree: 2048 is entry 1 of the list "1024", "2048".
        radars[1]["Radar_BearingPPR"] = 2048;
        radars[1]["Radar_BearingPPR_id"] = 1;
        // The distance test expects to see this value as 150 hundredths, displayed as "1.50".
        radars[1]["SW_FilterPreStcDistNm"] = 1.5;
        radars[1]["ARPA_Tracking_ON"] = true;
        radar->setRadars(radars);
        radar->publishAll();
        ASSERT_TRUE(app->dispatcher->flush());
        // An earlier test may have left three radars after a deletion or five after an addition,
        // so the wait lasts until the model is back to the four of the fixture.
        ASSERT_TRUE(ecs_test::waitUntil([] { return model()->getRadarsNames().size() == 4; }));
        // Index -1 means that no radar is current. Editing is cancelled too, because a test may
        // end with a radar's page still open.
        model()->setCurrentRadarIndex(-1);
        model()->cancelEditing();
        gui()->setIsAdminPrivilegesEnabled(true);
        openRadarSettings();
        ASSERT_TRUE(app->dispatcher->flush());
        QCoreApplication::processEvents();
        // Cleared last, after the flush and the event loop have run, so that messages and warnings
        // caused by the preparation are not counted against the test.
        app->dispatcher->clearSent();
        ecs_test::QmlWarnings::take();
    }
    void TearDown() override
    {
        // A test fails on any QML warning raised while it ran, even if all its own checks passed.
        const QStringList warnings = ecs_test::QmlWarnings::take();
        EXPECT_TRUE(warnings.isEmpty()) << warnings.join("\n").toStdString();
    }

    static velmora::ecs::gui::GuiBase* gui() { return App::GetInstance()->GetGui(); }
    static Model* model() { return gui()->m_radarSensorSettingsModel; }
    static void openRadarSettings()
    {
        velmora::ecs::gui::SettingsModel* settings = gui()->m_settingsModel;
        ASSERT_NE(settings, nullptr);
        settings->goStart();
        QQuickItem* basement = item("basement");
        // The button is clicked only while the panel is hidden; if an earlier test left it open,
        // the click is skipped.
        if (basement != nullptr && !basement->isVisible()) {
            click("buttonDR");
        }
        SettingsNode* node = findNode(settings->getRootNode(), "ZephraSettingsPages/RadarsSettingsWidget.qml");
        ASSERT_NE(node, nullptr);
        settings->changeNode(node);
        // Changing the node does not guarantee that the page is there on return, so the wait asks
        // for the list and all its parents to be visible.
        ASSERT_TRUE(ecs_test::waitUntil([] { return shown(item("radarList")); }));
    }
    // The settings sent for one key since the last clear, in order.
    static std::vector<QVariant> sent(int key)
    {
        // Settings still in the queue have to be delivered before the record is read, or the
        // latest ones could be missed.
        app->dispatcher->flush();
        std::vector<QVariant> values;
        for (const auto& event : app->dispatcher->sent(48)) {
            // Message 48 carries settings of every key, so the key is compared here; the radar is
            // not, and values for several radars would appear in one list. The pointer form of
            // any_cast yields null for another payload type instead of throwing.
            if (const auto* msg = std::any_cast<RadarSettingMsg>(&event.payload); msg != nullptr && msg->key == key) {
                values.push_back(msg->value);
            }
        }
        return values;
    }
    static void editCurrent(int id)
    {
        // The edit button is enabled only for the current radar, so this has to come before the
        // press. Setting the index through the model skips the question that the switch asks when
        // another radar is current.
        model()->setCurrentRadarIndex(id);
        press(QString("radarEdit_%1").arg(id));
        // Catches a press that was ignored because the button was disabled: the source would still
        // be the list.
        ASSERT_NE(model()->radarSource(), Model::kRadarListUrl);
        // Waits until the list is gone, so that a following lookup searches the radar's own page.
        ASSERT_TRUE(ecs_test::waitUntil([] { return item("radarList") == nullptr; }));
    }
    static void openSection(QQuickItem* page, const QString& title)
    {
        // Sections are found by their visible title, so a changed title in the page also breaks
        // the tests that open it.
        QQuickItem* section = findQuickItem(page, "section_" + title);
        ASSERT_NE(section, nullptr) << title.toStdString();
        section->setProperty("expanded", true);
    }
    static void screenshot(const QString& name)
    {
        const QString dir = qEnvironmentVariable("ECS_SCREENSHOT_DIR");
        // Without the environment variable nothing is drawn or saved, so ordinary runs skip this
        // work.
        if (dir.isEmpty()) {
            return;
        }
        QDir().mkpath(dir);
        if (QQuickItem* basement = item("basement")) {
            QMetaObject::invokeMethod(basement, "maximize");
        }
        for (QQuickItem* it = window()->contentItem(); it != nullptr;) {
            QQuickTest::qWaitForItemPolished(it, 500);
            it = nullptr;
        }
        int frames = 0;
        auto connection = QObject::connect(window(), &QQuickWindow::frameSwapped, [&] { ++frames; });
        window()->update();
        // Two swapped frames are awaited so that the picture holds the latest changes. The outcome
        // is ignored: after 2000 ms the window is grabbed anyway.
        ecs_test::waitUntil([&] { return frames >= 2; }, 2000);
        // The lambda refers to the local counter, so the connection must be cut before this
        // function returns.
        QObject::disconnect(connection);
        EXPECT_TRUE(window()->grabWindow().save(dir + "/" + name + ".png")) << name.toStdString();
    }

    static ecs_test::StartedApplication* app;
    static std::shared_ptr<SettingsPagesRouter> router;
    static std::shared_ptr<platform::RadarStandIn> radar;
    static std::atomic<std::chrono::system_clock::time_point> clockNow;
};
// A fixed starting instant keeps recordings independent of the real time. SetUp does not reset it,
// so tests should add to the current value and not expect a particular one.
std::atomic<std::chrono::system_clock::time_point> RadarSettingsPagesTest::clockNow{
    std::chrono::system_clock::from_time_t(1800000000)};

ecs_test::StartedApplication* RadarSettingsPagesTest::app = nullptr;
std::shared_ptr<SettingsPagesRouter> RadarSettingsPagesTest::router;
std::shared_ptr<platform::RadarStandIn> RadarSettingsPagesTest::radar;

TEST_F(RadarSettingsPagesTest, TheSwitchMakesARadarCurrentOrAsksFirst)
{
    EXPECT_EQ(prop("radarHandlerName_1", "text").toString(), "RPU 1.3");
    screenshot("radar_list");
    // No radar is current after SetUp, so the switch takes effect at once and no dialog appears.
    press("radarSwitch_1");
    EXPECT_EQ(model()->currentRadarIndex(), 1);
    EXPECT_FALSE(item("currentRadarDialog")->isVisible());

    model()->setCurrentRadarIndex(0);
    // Radar 0 is current now, so the same press only opens the question and the index stays at 0
    // until it is answered.
    press("radarSwitch_1");
    EXPECT_EQ(model()->currentRadarIndex(), 0);
    QQuickItem* dialog = item("currentRadarDialog");
    ASSERT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->property("title").toString(), "Current radar \"Demo\" will be turned off. Continue?");
    // The switch shows the model's state, not the press: it must stay off while the question is
    // open.
    EXPECT_FALSE(prop("radarSwitch_1", "checked").toBool());
    // Emitting the dialog's signal stands for confirming it; only then does the current radar
    // change from 0 to 1.
    QMetaObject::invokeMethod(dialog, "applied");
    EXPECT_EQ(model()->currentRadarIndex(), 1);

    // Switched off: nothing is current.
    press("radarSwitch_1");
    EXPECT_EQ(model()->currentRadarIndex(), -1);
}

TEST_F(RadarSettingsPagesTest, EditOnlyForTheCurrentRadarAndAddOnlyWithPrivileges)
{
    model()->setCurrentRadarIndex(0);
    showRow(0);
    ASSERT_TRUE(ecs_test::waitUntil([] { return prop("radarEdit_0", "enabled").toBool(); }));
    EXPECT_FALSE(prop("radarEdit_1", "enabled").toBool());
    EXPECT_FALSE(prop("radarDelete_0", "enabled").toBool());
    EXPECT_TRUE(prop("radarDelete_1", "enabled").toBool());
    EXPECT_TRUE(prop("addRadarBox", "enabled").toBool());
    press("radarSwitch_0");
    EXPECT_EQ(model()->currentRadarIndex(), -1);
    EXPECT_FALSE(prop("radarEdit_0", "enabled").toBool());
    // The button is disabled, so the press does nothing and the list must remain the loaded page.
    press("radarEdit_0");
    EXPECT_EQ(model()->radarSource(), Model::kRadarListUrl);

    // Deleting asks first, and the box to add waits while it asks.
    press("radarDelete_1");
    QQuickItem* ask = item("deleteRadarDialog");
    ASSERT_TRUE(ask->isVisible());
    EXPECT_EQ(ask->property("title").toString(), "Delete radar RPU ?");
    EXPECT_FALSE(prop("addRadarBox", "enabled").toBool());
    // Cleared just before confirming, so that exactly one delete message, number 51 with the
    // radar's id as its payload, can be demanded below.
    app->dispatcher->clearSent();
    QMetaObject::invokeMethod(ask, "applied");
    ASSERT_TRUE(app->dispatcher->flush());
    ASSERT_EQ(app->dispatcher->sent(51).size(), 1U);
    EXPECT_EQ(std::any_cast<int>(app->dispatcher->sent(51)[0].payload), 1);
    ASSERT_TRUE(ecs_test::waitUntil([] { return model()->getRadarsNames().size() == 3; }));
    // The rows after the gap keep their radars' ids.
    showRow(2);
    // Both conditions are needed: the deleted radar's row must have gone and the next one must
    // have been made, since the list rebuilds its rows some time after the model changes.
    ASSERT_TRUE(ecs_test::waitUntil([] { return item("radarRow_1") == nullptr && item("radarHandlerName_2") != nullptr; }));
    EXPECT_EQ(prop("radarHandlerName_2", "text").toString(), "VORNA");
    model()->setCurrentRadarIndex(0);
    // Radar 2 is now in the second row. Confusing row and id anywhere between the switch and the
    // model would make the wrong radar current here.
    press("radarSwitch_2");
    EXPECT_EQ(model()->currentRadarIndex(), 0);
    ASSERT_TRUE(ecs_test::waitUntil([] { return item("currentRadarDialog")->isVisible(); }));
    EXPECT_EQ(prop("currentRadarDialog", "title").toString(),
              "Current radar \"Demo\" will be turned off. Continue?");
    QMetaObject::invokeMethod(item("currentRadarDialog"), "applied");
    EXPECT_EQ(model()->currentRadarIndex(), 2);
    model()->setCurrentRadarIndex(-1);

    gui()->setIsAdminPrivilegesEnabled(false);
    EXPECT_FALSE(prop("addRadarBox", "enabled").toBool());
    EXPECT_FALSE(prop("radarSwitch_1", "enabled").toBool());
    EXPECT_EQ(prop("servicePrivilegesButton", "text").toString(), "Service privileges");
    gui()->setIsAdminPrivilegesEnabled(true);
    EXPECT_EQ(prop("servicePrivilegesButton", "text").toString(), "Cancel privileges");
}

TEST_F(RadarSettingsPagesTest, ARejectedRadarIsGreyedAfterTheNextFullMap)
{
    // The list makes its rows at its next layout, after the page is open.
    ASSERT_TRUE(ecs_test::waitUntil([] { return item("radarRow_2") != nullptr; }));
    EXPECT_TRUE(prop("radarRow_2", "enabled").toBool());
    auto radars = radar->radars();
    radars[2]["CHANNEL_REJECTED"] = true;
    radar->setRadars(radars);
    radar->publishAll();
    ASSERT_TRUE(ecs_test::waitUntil([] { return !prop("radarRow_2", "enabled").toBool(); }));
    // The flag belongs to one radar, so its neighbour must stay usable.
    EXPECT_TRUE(prop("radarRow_1", "enabled").toBool());
}

TEST_F(RadarSettingsPagesTest, RpuAutoGainAlsoTurnsAutoSeaOnAndBearingMarksTakeATypedCount)
{
    editCurrent(1);
    QQuickItem* page = item("radarRpuSettings");
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(prop("radarHardwareLabel", "text").toString(), "Hardware: RPU 1.3");
    screenshot("radar_settings_rpu");
    app->dispatcher->clearSent();
    QQuickItem* gainAuto = item("rpuGainAuto");
    ASSERT_NE(gainAuto, nullptr);
    // In Qt Quick Controls, toggle() flips the box but leaves toggled() to real user input, so the
    // signal that the page handles is emitted by hand.
    QMetaObject::invokeMethod(gainAuto, "toggle");
    QMetaObject::invokeMethod(gainAuto, "toggled");
    EXPECT_EQ(sent(Model::FilterAutoGain), std::vector<QVariant>{QVariant(true)});
    // One user action sends two settings: automatic gain brings automatic sea with it.
    EXPECT_EQ(sent(Model::FilterAutoSea), std::vector<QVariant>{QVariant(true)});

    openSection(page, "Radar signal settings");
    QQuickItem* marks = findQuickItem(page, "bearingMarks");
    ASSERT_NE(marks, nullptr);
    EXPECT_EQ(marks->property("editText").toString(), "2048");
    app->dispatcher->clearSent();
    marks->setProperty("editText", "1000");
    QMetaObject::invokeMethod(marks, "accepted");
    // 1000 is not among the listed counts, so the index is sent as -1 and the number itself goes
    // out as the value.
    EXPECT_EQ(sent(Model::Radar_BearingPPR_id), std::vector<QVariant>{QVariant(-1)});
    EXPECT_EQ(sent(Model::Radar_BearingPPR), std::vector<QVariant>{QVariant(1000)});
    // The typed count is not added to the choices; the list still has its two entries.
    EXPECT_EQ(marks->property("count").toInt(), 2);
    app->dispatcher->clearSent();
    marks->setProperty("editText", "1024");
    QMetaObject::invokeMethod(marks, "accepted");
    // 1024 matches entry 0, so typing a listed number gives the same index as picking it.
    EXPECT_EQ(sent(Model::Radar_BearingPPR_id).back(), QVariant(0));
    EXPECT_EQ(sent(Model::Radar_BearingPPR).back(), QVariant(1024));
}

TEST_F(RadarSettingsPagesTest, RpuRegisterSectionsWorkOnlyWhileThisConsoleIsTheMaster)
{
    auto radars = radar->radars();
    radars[1]["HW_Master"] = false;
    radar->setRadars(radars);
    radar->publishAll();
    ASSERT_TRUE(app->dispatcher->flush());
    // The page must not be opened before the model has the changed flag, or the first checks could
    // see the old state.
    ASSERT_TRUE(ecs_test::waitUntil([] { return model()->getSetting(1, Model::HW_Master) == QVariant(false); }));
    editCurrent(1);
    QQuickItem* page = item("radarRpuSettings");
    ASSERT_NE(page, nullptr);
    EXPECT_FALSE(model()->isEditableRadarMaster());
    const QStringList registerSections{"Filtering", "Radar signal settings", "Composite signal"};
    const QStringList freeSections{"Network settings", "ARPA Tracker", "Monitor"};
    // All sections are expanded first, because controls inside them are looked up by name further
    // down.
    for (const QString& title : registerSections + freeSections) {
        openSection(page, title);
    }
    const auto enabled = [page](const QString& name) {
        QQuickItem* it = findQuickItem(page, name);
        EXPECT_NE(it, nullptr) << name.toStdString();
        // isEnabled() takes the parents into account, so a control inside a disabled section reads
        // as disabled. A missing control is reported as a failure and counts as not enabled.
        return it != nullptr && it->isEnabled();
    };
    // Number controls are named after the numeric key of their setting, so they can be found
    // without depending on their labels.
    const QString rangeAdjustment = QString("number_%1").arg(Model::RadarAdjust_Distance);
    const QString bearingAdjustment = QString("number_%1").arg(Model::RadarAdjust_Angle);
    const QString targetsLimit = QString("number_%1").arg(Model::ARPA_TargetsLimit);
    for (const QString& title : registerSections) {
        EXPECT_FALSE(enabled("section_" + title)) << title.toStdString();
    }
    for (const QString& title : freeSections) {
        EXPECT_TRUE(enabled("section_" + title)) << title.toStdString();
    }
    EXPECT_FALSE(enabled(rangeAdjustment));
    EXPECT_FALSE(enabled(bearingAdjustment));
    // The hardware controls follow the "Master" box, which reads the same flag.
    EXPECT_FALSE(enabled("rpuGainAuto"));
    EXPECT_TRUE(enabled(targetsLimit));
    screenshot("radar_settings_rpu_not_master");

    // The hidden "Master" box writes the flag; everything opens up.
    model()->setSetting(1, Model::HW_Master, true);
    EXPECT_TRUE(model()->isEditableRadarMaster());
    // Lets queued updates reach the page before its items are read again.
    QCoreApplication::processEvents();
    for (const QString& title : registerSections + freeSections) {
        EXPECT_TRUE(enabled("section_" + title)) << title.toStdString();
    }
    EXPECT_TRUE(enabled(rangeAdjustment));
    EXPECT_TRUE(enabled(bearingAdjustment));
    EXPECT_TRUE(enabled("rpuGainAuto"));
}

TEST_F(RadarSettingsPagesTest, StcDistanceInNauticalMilesWithTwoDecimals)
{
    auto* ecs = App::GetInstance()->ecsSettings();
    ASSERT_NE(ecs, nullptr);
    // Fixes the distance unit before the page opens, so the expected texts do not depend on a unit
    // set elsewhere.
    ecs->setSetting(velmora::ecs::settings::EcsSettings::UNITS_DISTANCE, 0, false);
    editCurrent(1);
    QQuickItem* page = item("radarRpuSettings");
    ASSERT_NE(page, nullptr);
    openSection(page, "ARPA Tracker");
    QQuickItem* row = findQuickItem(page, "stcDist");
    ASSERT_NE(row, nullptr);
    QObject* box = row->property("box").value<QObject*>();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->property("stepSize").toInt(), 1);
    EXPECT_EQ(row->property("decimals").toInt(), 2);
    // The spin box counts whole numbers, so the distance is held in hundredths: 1.5 becomes 150,
    // and a step of 1 means 0.01.
    EXPECT_EQ(box->property("value").toInt(), 150);
    EXPECT_EQ(box->property("displayText").toString(), "1.50");
    app->dispatcher->clearSent();
    QMetaObject::invokeMethod(box, "increase");
    EXPECT_EQ(box->property("displayText").toString(), "1.51");
    // increase() changes the number without reporting a user edit, so valueModified is emitted by
    // hand to make the page write it: 151 goes out as 1.51.
    QMetaObject::invokeMethod(box, "valueModified");
    const auto written = sent(Model::SW_FilterPreStcDistNm);
    ASSERT_EQ(written.size(), 1U);
    EXPECT_DOUBLE_EQ(written[0].toDouble(), 1.51);

    // Page Up steps the target size by its coarse step.
    QQuickItem* size = findQuickItem(page, QString("number_%1").arg(Model::SW_FilterARPA_TargetLenMax));
    ASSERT_NE(size, nullptr);
    size->setProperty("value", 300);
    size->forceActiveFocus();
    app->dispatcher->clearSent();
    QKeyEvent pageUp(QEvent::KeyPress, Qt::Key_PageUp, Qt::NoModifier);
    QCoreApplication::sendEvent(size, &pageUp);
    // From 300 to 400, so the coarse step of this field is 100 units.
    EXPECT_EQ(sent(Model::SW_FilterARPA_TargetLenMax), std::vector<QVariant>{QVariant(400)});
}

TEST_F(RadarSettingsPagesTest, BearingAdjustmentStepsByADegreeFinelyByATenthAndStaysInItsRange)
{
    editCurrent(0);
    QQuickItem* page = item("radarSettingsDemo");
    ASSERT_NE(page, nullptr);
    openSection(page, "Alignments. Antenna position");
    QQuickItem* box = findQuickItem(page, QString("number_%1").arg(Model::RadarAdjust_Angle));
    ASSERT_NE(box, nullptr);
    box->forceActiveFocus();
    // Through the window, as a keyboard sends them: the box's text field has the focus first.
    ASSERT_NE(window()->activeFocusItem(), box);
    // Hides the button helper of the same name inside this test; here it sends a real key click to
    // whichever item has the focus.
    const auto press = [](Qt::Key key, Qt::KeyboardModifiers modifiers) { QTest::keyClick(window(), key, modifiers); };
    struct Case {
        const char* name;
        int start; // tenths of a degree
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        std::vector<QVariant> written;
        QString shown;
    };
    // The box counts tenths. From 50, the plain arrow adds 10 and gives 6.0, while Control adds 1
    // and gives 5.1. At the limits, 1800 and -1799, the value stays put and nothing is sent.
    const std::vector<Case> cases = {
        {"arrow up", 50, Qt::Key_Up, Qt::NoModifier, {QVariant(6.0)}, "6.0"},
        {"fine up", 50, Qt::Key_Up, Qt::ControlModifier, {QVariant(5.1)}, "5.1"},
        {"fine down", 50, Qt::Key_Down, Qt::ControlModifier, {QVariant(4.9)}, "4.9"},
        {"fine up at the top", 1800, Qt::Key_Up, Qt::ControlModifier, {}, "180.0"},
        {"fine down at the bottom", -1799, Qt::Key_Down, Qt::ControlModifier, {}, "-179.9"},
        // No coarse step is given for the bearing.
        {"page up", 50, Qt::Key_PageUp, Qt::NoModifier, {}, "5.0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        box->setProperty("value", c.start);
        // Cleared after the start value is set, so that only what the key press causes is counted.
        app->dispatcher->clearSent();
        press(c.key, c.modifiers);
        const auto written = sent(Model::RadarAdjust_Angle);
        // The sizes must match before the loop reads both lists by index. A failure here ends the
        // whole test, and the trace names the case.
        ASSERT_EQ(written.size(), c.written.size());
        for (size_t i = 0; i < written.size(); ++i) {
            // Tenths such as 5.1 have no exact binary form, so a small tolerance is allowed.
            EXPECT_NEAR(written[i].toDouble(), c.written[i].toDouble(), 1e-9);
        }
        EXPECT_EQ(box->property("displayText").toString(), c.shown);
    }
}

TEST_F(RadarSettingsPagesTest, EachHandlerOpensItsPage)
{
    const struct {
        int id;
        const char* page;
        const char* screenshot;
    } pages[] = {{0, "radarSettingsDemo", "radar_settings_demo"},
                 {2, "radarOnwaSettings", "radar_settings_talvo"},
                 {3, "radarSettingsAsterix240", "radar_settings_asterix240"}};
    for (const auto& expected : pages) {
        editCurrent(expected.id);
        ASSERT_TRUE(ecs_test::waitUntil([&] { return item(expected.page) != nullptr; })) << expected.page;
        screenshot(expected.screenshot);
        press("radarBackButton");
        ASSERT_TRUE(ecs_test::waitUntil([] { return shown(item("radarList")); }));
    }
    // Going back unloads a radar's page rather than hiding it, so no item of it may be left.
    EXPECT_EQ(item("radarOnwaSettings"), nullptr);

    // An RTE and a Rib6 radar.
    auto radars = radar->radars();
    // The type and its index are separate settings, and both are changed together to keep them
    // consistent.
    radars[3]["RadarHandlerType"] = 1;
    radars[3]["RadarHandlerType_id"] = 1;
    radars[0]["RadarHandlerType"] = 2;
    radars[0]["RadarHandlerType_id"] = 2;
    radar->setRadars(radars);
    radar->publishAll();
    ASSERT_TRUE(ecs_test::waitUntil([] { return model()->getRadarHandlerTypeName(0) == "Rib6"; }));
    editCurrent(3);
    ASSERT_TRUE(ecs_test::waitUntil([] { return item("radarSettingsRTE") != nullptr; }));
    screenshot("radar_settings_rte");
    press("radarBackButton");
    ASSERT_TRUE(ecs_test::waitUntil([] { return shown(item("radarList")); }));
    editCurrent(0);
    ASSERT_TRUE(model()->radarSource().endsWith("RadarExtRib6.qml"));
    ASSERT_TRUE(ecs_test::waitUntil([] { return item("radarExtRib6") != nullptr; }));
    EXPECT_NE(item("handlerRib6"), nullptr);
    EXPECT_NE(item("rib6Circuit"), nullptr);
    screenshot("radar_settings_rib6");
}

// One continuous session whose steps depend on each other: the privileges gained first allow the
// radar to be added, that radar is edited next, and the later steps reuse the oscillogram window
// found on the way.
TEST_F(RadarSettingsPagesTest, TriedAsAServiceTechnician)
{
    // 1. Service privileges through the administrator dialog.
    gui()->setIsAdminPrivilegesEnabled(false);
    EXPECT_FALSE(prop("addRadarBox", "enabled").toBool());
    press("servicePrivilegesButton");
    QQuickItem* password = item("adminPassDialog");
    ASSERT_TRUE(ecs_test::waitUntil([&] { return password->isVisible(); }));
    password->findChild<QObject*>("passwordField")->setProperty("text", "Tuvrek=5");
    QMetaObject::invokeMethod(password, "applied");
    ASSERT_TRUE(gui()->isAdminPrivilegesEnabled());

    // 2. A TALVO TKR-1007, offered under its new name.
    QQuickItem* add = item("addRadarBox");
    ASSERT_TRUE(add->property("enabled").toBool());
    EXPECT_EQ(add->property("displayText").toString(), "Add RADAR");
    const QStringList types = add->property("model").toStringList();
    const int vorna = types.indexOf("VORNA");
    ASSERT_EQ(vorna, 5);
    // The signal carries the position in the type list, so the index found by name is what selects
    // the new radar's type.
    QMetaObject::invokeMethod(add, "activated", Q_ARG(int, vorna));
    ASSERT_TRUE(ecs_test::waitUntil([] { return model()->getRadarsNames().size() == 5; }));
    // The view is awaited as well as the model, because the next press scrolls to the new row.
    ASSERT_TRUE(ecs_test::waitUntil([] { return prop("radarListView", "count").toInt() == 5; }));
    press("radarSwitch_4");
    ASSERT_TRUE(ecs_test::waitUntil([] { return item("radarHandlerName_4") != nullptr; }));
    EXPECT_EQ(prop("radarHandlerName_4", "text").toString(), "VORNA");

    // 3. Current and edited; its control channel comes up.
    EXPECT_EQ(model()->currentRadarIndex(), 4);
    editCurrent(4);
    QQuickItem* page = item("radarOnwaSettings");
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(prop("radarHardwareLabel", "text").toString(), "Hardware: VORNA");
    openSection(page, "Monitor");
    QQuickItem* monitor = findQuickItem(page, "monitorVideo");
    ASSERT_NE(monitor, nullptr);
    EXPECT_EQ(monitor->property("text").toString(), "No data");
    // Read after the radar was added, so the map already contains radar 4; publishing an older
    // copy would drop it.
    auto radars = radar->radars();
    radars[4]["HW_ControlEstablished"] = true;
    radar->setRadars(radars);
    radar->tick();
    ASSERT_TRUE(ecs_test::waitUntil([&] { return page->property("hardwareEnabled").toBool(); }));
    QQuickItem* gain = findQuickItem(page, QString("slider_%1").arg(Model::FilterGain));
    ASSERT_NE(gain, nullptr);
    EXPECT_TRUE(gain->isEnabled());
    QSignalSpy saved(model(), &Model::settingSaved);
    // Setting the value alone is not a user's release of the slider, so pressedChanged is emitted
    // while it is not pressed, and the page then saves the value.
    gain->setProperty("value", 70);
    QMetaObject::invokeMethod(gain, "pressedChanged");
    ASSERT_GE(saved.count(), 1);
    // The signal carries radar, key and value in this order: 4, the gain key and 70.
    EXPECT_EQ(saved.at(0).at(0).toInt(), 4);
    EXPECT_EQ(saved.at(0).at(1).toInt(), Model::FilterGain);
    EXPECT_EQ(saved.at(0).at(2).toInt(), 70);
    ASSERT_TRUE(app->dispatcher->flush());
    // Closes the circle: the value has travelled from the slider through the model and the
    // dispatcher to the radar's own settings.
    EXPECT_EQ(radar->radars().value(4).value("FilterGain").toInt(), 70);

    radar->tick();
    ASSERT_TRUE(ecs_test::waitUntil([&] { return monitor->property("text").toString().contains("<b>Connection</b>"); }));
    EXPECT_TRUE(findQuickItem(page, "monitorControl")->property("text").toString().contains("Established"));

    press("oscillogramButton");
    QQuickItem* osc = item("windowOsc");
    ASSERT_TRUE(osc->isVisible());
    EXPECT_EQ(prop("oscFirstChannel", "text").toString(), "Raw");
    EXPECT_EQ(prop("oscSecondChannel", "text").toString(), "Filter");
    radar->tick();
    ASSERT_TRUE(ecs_test::waitUntil([&] { return osc->property("lines").toList().size() == 1; }));
    // This page draws one line of 512 points; the other page checked below draws four lines of 256
    // in the same window item.
    EXPECT_EQ(osc->property("lines").toList().at(0).toList().size(), 512);
    ASSERT_TRUE(ecs_test::waitUntil([&] { return osc->property("frames").toInt() > 0; }));
    // The window may take at most a third of the height, with one pixel allowed for rounding.
    EXPECT_LE(osc->height(), window()->height() / 3.0 + 1);
    screenshot("radar_oscillogram_raw");
    press("radarBackButton");
    EXPECT_FALSE(osc->isVisible());

    // 4. The RPU page's oscillogram: four lines.
    model()->setCurrentRadarIndex(1);
    editCurrent(1);
    press("oscillogramButton");
    EXPECT_EQ(prop("oscFirstChannel", "text").toString(), "Video channel");
    item("oscSecondChannel")->setProperty("checked", true);
    EXPECT_TRUE(item("oscillographBox")->isVisible());
    radar->tick();
    ASSERT_TRUE(ecs_test::waitUntil([&] { return osc->property("lines").toList().size() == 4; }));
    for (const QVariant& line : osc->property("lines").toList()) {
        EXPECT_EQ(line.toList().size(), 256);
    }
    screenshot("radar_oscillogram_rpu");
    press("radarBackButton");

    // 5. Record with compression, watch it grow, stop, export and delete.
    auto* records = gui()->m_radarRecordModel;
    ASSERT_NE(records, nullptr);
    press("radarRecordingButton");
    ASSERT_TRUE(ecs_test::waitUntil([] { return item("recordRadarPage") != nullptr; }));
    // The record model rereads a growing recording only while its page is open; the last check of
    // this test expects the flag to be off again after leaving.
    EXPECT_TRUE(records->refreshWhenRecording());
    press("recordButton");
    QQuickItem* dialog = item("recordDialog");
    ASSERT_TRUE(dialog->isVisible());
    item("compressionBox")->setProperty("checked", true);
    app->dispatcher->clearSent();
    QMetaObject::invokeMethod(dialog, "applied");
    ASSERT_TRUE(app->dispatcher->flush());
    ASSERT_EQ(app->dispatcher->sent(71).size(), 1U);
    // The extra parentheses keep the commas in the template arguments from splitting the macro's
    // argument. The payload holds the radar's id and the compression choice.
    EXPECT_TRUE((std::any_cast<std::tuple<int, bool>>(app->dispatcher->sent(71)[0].payload) ==
                 std::tuple<int, bool>(1, true)));
    ASSERT_TRUE(ecs_test::waitUntil([&] { return records->isRecording() && item("recordSize_0") != nullptr; }));
    EXPECT_EQ(prop("recordButton", "text").toString(), "Stop record");
    EXPECT_EQ(prop("recordSize_0", "text").toString(), "Size: 32.00 KiB");
    clockNow.store(clockNow.load() + std::chrono::seconds(3));
    radar->advanceRecording();
    // The page's row reads the size again on the model's next second.
    ASSERT_TRUE(ecs_test::waitUntil(
        [] { return prop("recordSize_0", "text").toString() == "Size: 128.00 KiB"; }, 3000));
    screenshot("radar_recordings");
    press("recordButton");
    ASSERT_TRUE(ecs_test::waitUntil([&] { return !records->isRecording(); }));

    // Exporting needs a selection, so the button is enabled only once a row is chosen.
    records->setSelection(0, true);
    EXPECT_TRUE(prop("exportButton", "enabled").toBool());
    // The logbook offers no media here: the dialog lists none and the medium is given directly.
    press("exportButton");
    EXPECT_TRUE(item("exportDialog")->isVisible());
    EXPECT_EQ(prop("mediaBox", "count").toInt(), 0);
    QMetaObject::invokeMethod(item("exportDialog"), "close");
    // Created right before the export, so exactly one message is expected from it.
    QSignalSpy messages(records, &velmora::ecs::gui::RadarRecordModel::exportProcessChanged);
    // A directory where no medium is mounted takes nothing (the copy onto a mounted medium is
    // the recordings model's media test).
    const QString medium = velmora::ecs::systemPath("/media") + "/technician";
    QDir().mkpath(medium);
    records->exportSelected(medium);
    ASSERT_TRUE(ecs_test::waitUntil([&] { return messages.count() == 1; }));
    EXPECT_EQ(messages.at(0).at(0).toString(), "An error occurred while exporting.");
    EXPECT_FALSE(QDir(medium + "/RadarRecords").exists());
    // The page hands every message to the settings menu's info line.
    ASSERT_TRUE(ecs_test::waitUntil(
        [] { return prop("settingsInfoLine", "text").toString() == "An error occurred while exporting."; }));

    press("deleteButton");
    ASSERT_TRUE(item("deleteRecordsDialog")->isVisible());
    QMetaObject::invokeMethod(item("deleteRecordsDialog"), "applied");
    // Read without a wait: the rows must be gone as soon as the dialog's handler returns.
    EXPECT_EQ(records->rowCount(), 0);
    EXPECT_FALSE(prop("exportButton", "enabled").toBool());
    press("recordsBackButton");
    ASSERT_TRUE(ecs_test::waitUntil([] { return shown(item("radarList")); }));
    EXPECT_FALSE(records->refreshWhenRecording());
}

} // namespace
