#include <gtest/gtest.h>

#include <QDir>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <QtQuickTest/quicktest.h>

#include <functional>
#include <memory>

#include "EventProcessorBase/EventProcessorEcs.h"
#include "GUI/GuiBase.h"
#include "GUI/Radar/RadarRecordModel.h"
#include "GUI/Radar/RadarSensorSettingsModel.h"
#include "GUI/Settings/SettingsModel.h"
#include "GUI/Settings/SettingsNode.h"
#include "QmlWarnings.h"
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

class Router : public velmora::event_dispatch::IEventHandler {
public:
    void onEvent(int id, const velmora::event_dispatch::EventIdentity& sender, const std::any& payload) override
    {
        router.ProcessEvent(id, sender, payload);
    }
    std::any getSynchronizationContext() const override { return {}; }
    bool isEventAcceptable(int id) const override { return router.isEventAcceptable(id); }
    velmora::ecs::EventProcessorEcs router;
};

QQuickWindow* window() { return App::GetInstance()->GetGui()->getQuickWindow(0); }

QQuickItem* findItem(QQuickItem* root, const QString& name)
{
    if (root == nullptr) {
        return nullptr;
    }
    if (root->objectName() == name) {
        return root;
    }
    for (QQuickItem* child : root->childItems()) {
        if (QQuickItem* found = findItem(child, name)) {
            return found;
        }
    }
    return nullptr;
}

QQuickItem* item(const QString& name) { return findItem(window()->contentItem(), name); }

bool shown(const QQuickItem* it)
{
    for (; it != nullptr; it = it->parentItem()) {
        if (!it->isVisible()) {
            return false;
        }
    }
    return true;
}

void settle(QQuickItem* it)
{
    for (; it != nullptr; it = it->parentItem()) {
        QQuickTest::qWaitForItemPolished(it, 2000);
    }
}

void click(const QString& name)
{
    ASSERT_TRUE(ecs_test::waitUntil([&] { return shown(item(name)); })) << name.toStdString();
    QQuickItem* it = item(name);
    settle(it);
    const QPoint centre = it->mapToScene(QPointF(it->width() / 2, it->height() / 2)).toPoint();
    QTest::mouseClick(window(), Qt::LeftButton, Qt::NoModifier, centre);
    QCoreApplication::processEvents();
}

// A button pressed as its click handler sees it, wherever the page has slid to.
void press(const QString& name)
{
    // A radar's row is made once the list shows it.
    const int underscore = name.lastIndexOf('_');
    if (QQuickItem* list = item("radarListView"); list != nullptr && underscore > 0) {
        QMetaObject::invokeMethod(list, "positionViewAtIndex", Q_ARG(int, name.mid(underscore + 1).toInt()),
                                  Q_ARG(int, 0));
        QCoreApplication::processEvents();
    }
    QQuickItem* it = item(name);
    ASSERT_NE(it, nullptr) << name.toStdString();
    if (!it->property("enabled").toBool()) {
        return;
    }
    QMetaObject::invokeMethod(it, "clicked");
    QCoreApplication::processEvents();
}

SettingsNode* findNode(SettingsNode* node, const QString& source)
{
    if (node == nullptr) {
        return nullptr;
    }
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

class RadarSettingsPagesTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        ecs_test::QmlWarnings::install();
        app = new ecs_test::StartedApplication;
        app->start();
        router = std::make_shared<Router>();
        app->dispatcher->subscribe(router, 1);
        radar = std::make_shared<platform::RadarStandIn>(app->dispatcher);
        radar->setRecordsDirectory((app->root.path() + "/RadarRecords").toStdString());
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
        radars[-1]["Radar_BearingPPR_list"] = QStringList{"1024", "2048"};
        radars[-1]["RadarVideoTest_list"] = QStringList{"Harbour", "Open sea"};
        radars[1]["Radar_BearingPPR"] = 2048;
        radars[1]["Radar_BearingPPR_id"] = 1;
        radars[1]["SW_FilterPreStcDistNm"] = 1.5;
        radars[1]["ARPA_Tracking_ON"] = true;
        radar->setRadars(radars);
        radar->publishAll();
        ASSERT_TRUE(app->dispatcher->flush());
        ASSERT_TRUE(ecs_test::waitUntil([] { return model()->getRadarsNames().size() == 4; }));
        model()->setCurrentRadarIndex(-1);
        model()->cancelEditing();
        gui()->setIsAdminPrivilegesEnabled(true);
        openRadarSettings();
        ASSERT_TRUE(app->dispatcher->flush());
        QCoreApplication::processEvents();
        app->dispatcher->clearSent();
        ecs_test::QmlWarnings::take();
    }
    void TearDown() override
    {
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
        if (basement != nullptr && !basement->isVisible()) {
            click("buttonDR");
        }
        SettingsNode* node = findNode(settings->getRootNode(), "ZephraSettingsPages/RadarsSettingsWidget.qml");
        ASSERT_NE(node, nullptr);
        settings->changeNode(node);
        ASSERT_TRUE(ecs_test::waitUntil([] { return shown(item("radarList")); }));
    }
    // The settings sent for one key since the last clear, in order.
    static std::vector<QVariant> sent(int key)
    {
        app->dispatcher->flush();
        std::vector<QVariant> values;
        for (const auto& event : app->dispatcher->sent(48)) {
            if (const auto* msg = std::any_cast<RadarSettingMsg>(&event.payload); msg != nullptr && msg->key == key) {
                values.push_back(msg->value);
            }
        }
        return values;
    }
    static void editCurrent(int id)
    {
        model()->setCurrentRadarIndex(id);
        press(QString("radarEdit_%1").arg(id));
        ASSERT_NE(model()->radarSource(), Model::kRadarListUrl);
        ASSERT_TRUE(ecs_test::waitUntil([] { return item("radarList") == nullptr; }));
    }
    static void openSection(QQuickItem* page, const QString& title)
    {
        QQuickItem* section = findItem(page, "section_" + title);
        ASSERT_NE(section, nullptr) << title.toStdString();
        section->setProperty("expanded", true);
    }
    static void screenshot(const QString& name)
    {
        const QString dir = qEnvironmentVariable("ECS_SCREENSHOT_DIR");
        if (dir.isEmpty()) {
            return;
        }
        QDir().mkpath(dir);
        ecs_test::waitUntil([] { return false; }, 100);
        EXPECT_TRUE(window()->grabWindow().save(dir + "/" + name + ".png")) << name.toStdString();
    }

    static ecs_test::StartedApplication* app;
    static std::shared_ptr<Router> router;
    static std::shared_ptr<platform::RadarStandIn> radar;
};

ecs_test::StartedApplication* RadarSettingsPagesTest::app = nullptr;
std::shared_ptr<Router> RadarSettingsPagesTest::router;
std::shared_ptr<platform::RadarStandIn> RadarSettingsPagesTest::radar;

TEST_F(RadarSettingsPagesTest, TheSwitchMakesARadarCurrentOrAsksFirst)
{
    EXPECT_EQ(item("radarHandlerName_1")->property("text").toString(), "RPU 1.3");
    screenshot("radar_list");
    press("radarSwitch_1");
    EXPECT_EQ(model()->currentRadarIndex(), 1);
    EXPECT_FALSE(item("currentRadarDialog")->isVisible());

    model()->setCurrentRadarIndex(0);
    press("radarSwitch_1");
    EXPECT_EQ(model()->currentRadarIndex(), 0);
    QQuickItem* dialog = item("currentRadarDialog");
    ASSERT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->property("title").toString(), "Current radar \"Demo\" will be turned off. Continue?");
    EXPECT_FALSE(item("radarSwitch_1")->property("checked").toBool());
    QMetaObject::invokeMethod(dialog, "applied");
    EXPECT_EQ(model()->currentRadarIndex(), 1);

    // Switched off: nothing is current.
    press("radarSwitch_1");
    EXPECT_EQ(model()->currentRadarIndex(), -1);
}

TEST_F(RadarSettingsPagesTest, EditOnlyForTheCurrentRadarAndAddOnlyWithPrivileges)
{
    model()->setCurrentRadarIndex(0);
    ASSERT_TRUE(ecs_test::waitUntil([] { return item("radarEdit_0")->property("enabled").toBool(); }));
    EXPECT_FALSE(item("radarEdit_1")->property("enabled").toBool());
    EXPECT_FALSE(item("radarDelete_0")->property("enabled").toBool());
    EXPECT_TRUE(item("radarDelete_1")->property("enabled").toBool());
    EXPECT_TRUE(item("addRadarBox")->property("enabled").toBool());
    press("radarSwitch_0");
    EXPECT_EQ(model()->currentRadarIndex(), -1);
    EXPECT_FALSE(item("radarEdit_0")->property("enabled").toBool());
    press("radarEdit_0");
    EXPECT_EQ(model()->radarSource(), Model::kRadarListUrl);

    gui()->setIsAdminPrivilegesEnabled(false);
    EXPECT_FALSE(item("addRadarBox")->property("enabled").toBool());
    EXPECT_FALSE(item("radarSwitch_1")->property("enabled").toBool());
    EXPECT_EQ(item("servicePrivilegesButton")->property("text").toString(), "Service privileges");
    gui()->setIsAdminPrivilegesEnabled(true);
    EXPECT_EQ(item("servicePrivilegesButton")->property("text").toString(), "Cancel privileges");
}

TEST_F(RadarSettingsPagesTest, ARejectedRadarIsGreyedAfterTheNextFullMap)
{
    EXPECT_TRUE(item("radarRow_2")->property("enabled").toBool());
    auto radars = radar->radars();
    radars[2]["CHANNEL_REJECTED"] = true;
    radar->setRadars(radars);
    radar->publishAll();
    ASSERT_TRUE(ecs_test::waitUntil([] { return !item("radarRow_2")->property("enabled").toBool(); }));
    EXPECT_TRUE(item("radarRow_1")->property("enabled").toBool());
}

TEST_F(RadarSettingsPagesTest, RpuAutoGainAlsoTurnsAutoSeaOnAndBearingMarksTakeATypedCount)
{
    editCurrent(1);
    QQuickItem* page = item("radarRpuSettings");
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(item("radarHardwareLabel")->property("text").toString(), "Hardware: RPU 1.3");
    screenshot("radar_settings_rpu");
    app->dispatcher->clearSent();
    QQuickItem* gainAuto = item("rpuGainAuto");
    ASSERT_NE(gainAuto, nullptr);
    QMetaObject::invokeMethod(gainAuto, "toggle");
    QMetaObject::invokeMethod(gainAuto, "toggled");
    EXPECT_EQ(sent(Model::FilterAutoGain), std::vector<QVariant>{QVariant(true)});
    EXPECT_EQ(sent(Model::FilterAutoSea), std::vector<QVariant>{QVariant(true)});

    openSection(page, "Radar signal settings");
    QQuickItem* marks = findItem(page, "bearingMarks");
    ASSERT_NE(marks, nullptr);
    EXPECT_EQ(marks->property("editText").toString(), "2048");
    app->dispatcher->clearSent();
    marks->setProperty("editText", "1000");
    QMetaObject::invokeMethod(marks, "accepted");
    EXPECT_EQ(sent(Model::Radar_BearingPPR_id), std::vector<QVariant>{QVariant(-1)});
    EXPECT_EQ(sent(Model::Radar_BearingPPR), std::vector<QVariant>{QVariant(1000)});
    EXPECT_EQ(marks->property("count").toInt(), 2);
    app->dispatcher->clearSent();
    marks->setProperty("editText", "1024");
    QMetaObject::invokeMethod(marks, "accepted");
    EXPECT_EQ(sent(Model::Radar_BearingPPR_id).back(), QVariant(0));
    EXPECT_EQ(sent(Model::Radar_BearingPPR).back(), QVariant(1024));
}

TEST_F(RadarSettingsPagesTest, StcDistanceInNauticalMilesWithTwoDecimals)
{
    auto* ecs = App::GetInstance()->ecsSettings();
    ASSERT_NE(ecs, nullptr);
    ecs->setSetting(velmora::ecs::settings::EcsSettings::UNITS_DISTANCE, 0, false);
    editCurrent(1);
    QQuickItem* page = item("radarRpuSettings");
    ASSERT_NE(page, nullptr);
    openSection(page, "ARPA Tracker");
    QQuickItem* row = findItem(page, "stcDist");
    ASSERT_NE(row, nullptr);
    QObject* box = row->property("box").value<QObject*>();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->property("stepSize").toInt(), 1);
    EXPECT_EQ(row->property("decimals").toInt(), 2);
    EXPECT_EQ(box->property("value").toInt(), 150);
    EXPECT_EQ(box->property("displayText").toString(), "1.50");
    app->dispatcher->clearSent();
    QMetaObject::invokeMethod(box, "increase");
    EXPECT_EQ(box->property("displayText").toString(), "1.51");
    QMetaObject::invokeMethod(box, "valueModified");
    const auto written = sent(Model::SW_FilterPreStcDistNm);
    ASSERT_EQ(written.size(), 1U);
    EXPECT_DOUBLE_EQ(written[0].toDouble(), 1.51);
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
    EXPECT_EQ(item("radarOnwaSettings"), nullptr);

    // An RTE and a Rib6 radar.
    auto radars = radar->radars();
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
}

} // namespace
