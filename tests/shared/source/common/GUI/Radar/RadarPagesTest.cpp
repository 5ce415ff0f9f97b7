#include <gtest/gtest.h>

#include <QDir>
#include <QQmlContext>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>
#include <QWheelEvent>

#include <map>
#include <memory>

#include "Clients/ITargetsClient.h"
#include "GUI/GuiBase.h"
#include "GUI/Radar/RadarSensorSettingsModel.h"
#include "GUI/Radar/RadarTargetModel.h"
#include "RouterSubscriber.h"
#include "Vessel/Targets.h"
#include "EventProcessorBase/EventProcessorEcs.h"
#include "Mode/AppModeManager.h"
#include "event_dispatch/IEventHandler.h"
#include "Mode/RadarMode/RadarModeManager.h"
#include "event_dispatch/payloads/RadarSettingMsg.h"
#include "SdkManagerStandIn.h"
#include "SdkWrapperStandIn.h"
#include "Vessel/OwnShip.h"
#include "managers/OwnShipManagerStandIn.h"
#include "managers/OwnShipObjectStandIn.h"
#include "radar/RadarStandIn.h"
#include "sdk/Codes.h"
#include "sdk/IScene.h"
#include "QmlWarnings.h"
#include "StartedApplication.h"
#include "TestUtils.h"
#include "sdk/ITarget.h"

using velmora::ecs::App;
using Model = velmora::ecs::gui::RadarSensorSettingsModel;

namespace {

// A target whose answers come from a map the test can edit at any time. Identity, type, id and
// position are fixed.
class FakeArpaTarget : public ITarget {
public:
    bool isEqual(std::shared_ptr<ITarget> other) const override { return other.get() == this; }
    int getType() const override { return 1; }
    bool getId(uint64_t& id) const override
    {
        id = 3;
        return true;
    }
    bool getPosition(QGeoCoordinate& p) const override
    {
        p = QGeoCoordinate(59.5, 10.75);
        return true;
    }
    bool getAttributeValue(int code, QVariant& value) const override
    {
        const auto it = attributes.find(code);
        // A code that is not in the map is reported as not answered and value is left untouched.
        // The tests use this to make a target with missing data.
        if (it == attributes.end()) {
            return false;
        }
        value = it->second;
        return true;
    }
    bool resetPastTrack() override { return true; }
    QString getSourceName() const override { return "RADAR"; }
    std::map<int, QVariant> attributes;
};

// The targets controller as the ARPA page and the radar target model see it.
class FakeTargets : public QObject, public velmora::ecs::ITargetsClient {
    Q_OBJECT
public:
    std::shared_ptr<ITarget> getSelectedTarget() const override { return target; }
    // Invokable so that QML can ask for it; -1 stands for no selection, the same value the signal
    // carries in that case.
    Q_INVOKABLE int isTargetSelected() const { return target ? target->getType() : -1; }
    void select(std::shared_ptr<ITarget> t)
    {
        // The target is stored before the signal goes out, so a handler that asks for the
        // selection sees the new one. The id 3 matches what FakeArpaTarget answers, and it is sent
        // for an empty selection too.
        target = std::move(t);
        emit targetSelected(target ? target->getType() : -1, 3);
    }
    std::shared_ptr<ITarget> target;

signals:
    void targetSelected(int type, int foid);
};

// The application is one static pointer that the derived fixture uses as well. Each suite creates
// its own application and deletes it at the end, so the two never share one.
class RadarPagesTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        app = new ecs_test::StartedApplication;
        app->start();
    }
    static void TearDownTestSuite()
    {
        delete app;
        app = nullptr;
    }
    void SetUp() override
    {
        ecs_test::QmlWarnings::install();
        // Discards what was gathered before the test, so that TearDown() judges only this test's
        // warnings.
        ecs_test::QmlWarnings::take();
    }
    void TearDown() override
    {
        // Any QML warning raised during the test fails it, even if its own checks passed. The list
        // is taken before the collector is removed.
        EXPECT_EQ(ecs_test::QmlWarnings::take(), QStringList());
        ecs_test::QmlWarnings::remove();
    }
    // Grabs the window into the directory named by ECS_SCREENSHOT_DIR, when set.
    static void screenshot(const QString& name)
    {
        const QString dir = qEnvironmentVariable("ECS_SCREENSHOT_DIR");
        // Without the variable this does nothing, so ordinary runs write no files.
        if (dir.isEmpty()) {
            return;
        }
        QDir().mkpath(dir);
        // Pending events are handled first so that the picture shows the state the test has just
        // set.
        QCoreApplication::processEvents();
        EXPECT_TRUE(window()->grabWindow().save(dir + "/" + name + ".png")) << name.toStdString();
    }
    static QQuickWindow* window() { return App::GetInstance()->GetGui()->getQuickWindow(0); }
    // By the visual tree as well: items a Repeater makes are no QObject children of the window.
    static QQuickItem* findItem(QQuickItem* root, const QString& name)
    {
        // Searches depth first and includes the root itself, so the first match in child order
        // wins when a name occurs more than once.
        if (root == nullptr) {
            return nullptr;
        }
        if (root->objectName() == name) {
            return root;
        }
        for (QQuickItem* item : root->childItems()) {
            if (QQuickItem* found = findItem(item, name)) {
                return found;
            }
        }
        return nullptr;
    }
    template <class T = QObject>
    static T* child(const char* name)
    {
        // The QObject tree is tried first, then the visual tree. The result is null if the name is
        // not found or the visual item is not of type T.
        if (T* found = window()->findChild<T*>(QString::fromLatin1(name))) {
            return found;
        }
        return qobject_cast<T*>(findItem(window()->contentItem(), QString::fromLatin1(name)));
    }
    static QString textOf(const char* name)
    {
        QObject* object = child(name);
        // The placeholder keeps an absent item apart from one whose text is empty, and it shows up
        // readably in a failed comparison.
        return object != nullptr ? object->property("text").toString() : QString("<missing>");
    }
    static void showOverviewPage(int index)
    {
        QObject* panel = child("rightLayout");
        ASSERT_NE(panel, nullptr);
        // Goes to page 0 first, so the wanted page is entered from the same place whatever page
        // was shown before.
        QMetaObject::invokeMethod(panel, "moveTo", Q_ARG(QVariant, 0));
        QMetaObject::invokeMethod(panel, "moveTo", Q_ARG(QVariant, index));
    }
    static Model* model() { return App::GetInstance()->GetGui()->m_radarSensorSettingsModel; }

    static ecs_test::StartedApplication* app;
};

ecs_test::StartedApplication* RadarPagesTest::app = nullptr;

TEST_F(RadarPagesTest, ArpaPageShowsTheSelectedArpaTarget)
{
    FakeTargets targets;
    QQmlContext* context = App::GetInstance()->GetRootContext();
    // The real context property and the real client are remembered here and put back at the end of
    // the test. Both have to be replaced: QML reaches the targets through the property, C++ code
    // through the client.
    const QVariant realTargets = context->contextProperty("Targets");
    velmora::ecs::ITargetsClient* const realClient = App::GetInstance()->targetsClient();
    context->setContextProperty("Targets", &targets);
    App::GetInstance()->setTargetsClient(&targets);

    // Enabled by the radar's tracker even without an ARPA sensor.
    showOverviewPage(4);
    // The page is looked up in a waiting loop because its items need not exist directly after the
    // move.
    ASSERT_TRUE(ecs_test::waitUntil([] { return child("radarTargetNone") != nullptr; }));
    EXPECT_TRUE(child("radarTargetNone")->property("visible").toBool());

    auto target = std::make_shared<FakeArpaTarget>();
    // The codes are the attribute numbers the page asks for. The values are chosen to show the
    // formatting: 5.0 becomes "005.0°" with leading zeros, and 0.5 becomes "0.50 NM".
    target->attributes = {{52043, "Buoy tender"}, {52070, 12}, {52047, 0.5},  {52002, 5.0},  {52006, 12.5},
                          {52044, 45.5},          {52045, 270.0}, {52046, 1.25}, {52083, 3},   {52071, true},
                          {52072, 2},             {52048, -0.25}};
    targets.select(target);
    ASSERT_TRUE(ecs_test::waitUntil([] { return textOf("radarTarget_name") == "Buoy tender"; }));
    EXPECT_FALSE(child("radarTargetNone")->property("visible").toBool());
    EXPECT_EQ(textOf("radarTarget_number"), "12");
    EXPECT_EQ(textOf("radarTarget_cog"), "005.0°");
    EXPECT_EQ(textOf("radarTarget_brgTrue"), "045.5°");
    EXPECT_EQ(textOf("radarTarget_brgRel"), "270.0°");
    EXPECT_EQ(textOf("radarTarget_cpa"), "0.50 NM");
    // The value is -0.25 minutes, and 0.25 times 60 gives 15 seconds. The minutes part is zero, so
    // the sign has to be written separately or it would be lost.
    EXPECT_EQ(textOf("radarTarget_tcpa"), "-0 min 15 sec");
    EXPECT_EQ(textOf("radarTarget_source"), "RADAR");
    EXPECT_EQ(textOf("radarTarget_status"), "Tracking");
    // The page has slid in.
    ASSERT_TRUE(ecs_test::waitUntil([] { return !child("stackOverview")->property("busy").toBool(); }));
    screenshot("radar_arpa_page");

    // A target that answers little.
    target->attributes = {{52083, 1}};
    // The map was changed without any signal, so the page has to read the target again by itself;
    // hence the wait with its own limit. With 52083 at 1 the status reads "Lost".
    ASSERT_TRUE(ecs_test::waitUntil([] { return textOf("radarTarget_status") == "Lost"; }, 3000));
    // Missing attributes have two texts: "No data" for the name and "N/D" for the figures.
    EXPECT_EQ(textOf("radarTarget_name"), "No data");
    EXPECT_EQ(textOf("radarTarget_cog"), "N/D");
    EXPECT_EQ(textOf("radarTarget_tcpa"), "N/D");

    targets.select(nullptr);
    EXPECT_TRUE(child("radarTargetNone")->property("visible").toBool());
    // Both places hold the address of the local fake, so the real objects are put back before it
    // goes out of scope.
    App::GetInstance()->setTargetsClient(realClient);
    context->setContextProperty("Targets", realTargets);
    showOverviewPage(0);
}

// Hand-off: the radar target model reads the targets controller's own selection.
TEST_F(RadarPagesTest, RadarTargetModelReadsTheTargetsControllersSelection)
{
    velmora::ecs::vessel::Targets* controller = App::GetInstance()->GetTargets();
    ASSERT_NE(controller, nullptr);
    // The client the application hands out must be the controller itself; otherwise a selection
    // made on the controller would not reach the model.
    EXPECT_EQ(App::GetInstance()->targetsClient(), controller);
    auto target = std::make_shared<FakeArpaTarget>();
    target->attributes = {{52043, "Pilot"}, {52048, 3.0}};
    // Set on the real controller this time, with no fake in between. The time of 3.0 minutes reads
    // "3 min 0 sec", so whole minutes still show their seconds.
    controller->selectTarget(target);
    const QVariantMap data = App::GetInstance()->GetGui()->m_radarTargetModel->getSelectedTargetData();
    EXPECT_EQ(data.value("name").toString(), "Pilot");
    EXPECT_EQ(data.value("tcpa").toString(), "3 min 0 sec");
    // The controller belongs to the application and outlives this test, so clearing the selection
    // also leaves it clean for later tests. The model answers with an empty map, not with a map of
    // placeholders.
    controller->selectTarget(nullptr);
    EXPECT_TRUE(App::GetInstance()->GetGui()->m_radarTargetModel->getSelectedTargetData().isEmpty());
}

// Searches below any given item, so equal names in different cards can be told apart. A null root
// gives null, which lets a lookup in an absent card end in the null checks of toggle() and
// press().
QQuickItem* itemIn(QQuickItem* root, const QString& name)
{
    if (root == nullptr) {
        return nullptr;
    }
    if (root->objectName() == name) {
        return root;
    }
    for (QQuickItem* item : root->childItems()) {
        if (QQuickItem* found = itemIn(item, name)) {
            return found;
        }
    }
    return nullptr;
}

// What a user's click on a switch does: it toggles, then tells.
void toggle(QQuickItem* item)
{
    ASSERT_NE(item, nullptr);
    // Invoking a method by name works on hidden and disabled items too, so both conditions are
    // checked first; a real click would not get through. A failed check leaves this helper, not
    // the test that called it.
    ASSERT_TRUE(item->isVisible());
    ASSERT_TRUE(item->isEnabled());
    QMetaObject::invokeMethod(item, "toggle");
    QMetaObject::invokeMethod(item, "toggled");
}

// A button's or a control's click signal, as its mouse area gives it.
void press(QQuickItem* item, const char* signal = "clicked")
{
    ASSERT_NE(item, nullptr);
    ASSERT_TRUE(item->isVisible());
    ASSERT_TRUE(item->isEnabled());
    // The signal is a parameter because some controls have more than one, such as "upClicked" on
    // the range control.
    QMetaObject::invokeMethod(item, signal);
}

// Adds the radar fixture data and the open Radar panel to the application fixture. The data holds
// radars 0 to 3, each with a card, and the tests reach items through their card.
class RadarPanelTest : public RadarPagesTest {
protected:
    void SetUp() override
    {
        RadarPagesTest::SetUp();
        // The radars are loaded before the panel is shown, and the test starts once card 3, the
        // highest one the tests use, is visible.
        model()->setSettingsMap(platform::RadarStandIn::fixture());
        QMetaObject::invokeMethod(window(), "showBasementWidget", Q_ARG(QVariant, "Radar"), Q_ARG(QVariant, true));
        ASSERT_TRUE(ecs_test::waitUntil([] {
            auto* card = child<QQuickItem>("radarCard_3");
            return card != nullptr && card->isVisible();
        }));
    }
    void TearDown() override
    {
        // Radar mode is left before the radars are taken away. The base class comes last, so QML
        // warnings caused by this clean-up are still caught.
        App::GetInstance()->GetAppModeManager()->activateMode(velmora::ecs::AppModeManager::ECS);
        model()->setSettingsMap({});
        RadarPagesTest::TearDown();
    }
    // The temporary byte array lives until the end of the full expression, and child() makes its
    // own QString from it, so the pointer does not outlast its data.
    static QQuickItem* card(int id) { return child<QQuickItem>(QString("radarCard_%1").arg(id).toLatin1().constData()); }
    static QQuickItem* inCard(int id, const char* name) { return itemIn(card(id), QString::fromLatin1(name)); }
};

TEST_F(RadarPanelTest, SwitchingASecondRadarOnAsksFirst)
{
    // No radar is current yet, so the first one is switched on without a question.
    toggle(inCard(0, "radarSwitch_0"));
    EXPECT_EQ(model()->currentRadarIndex(), 0);
    screenshot("radar_panel_cards");

    auto* dialog = child<QQuickItem>("radarSwitchDialog");
    ASSERT_NE(dialog, nullptr);
    toggle(inCard(1, "radarSwitch_1"));
    ASSERT_TRUE(dialog->isVisible());
    // The title names the radar that would be turned off, here radar 0, called "Demo", and not the
    // one being switched on.
    EXPECT_EQ(dialog->property("title").toString(), "Active radar\"Demo\" will be turned off. Continue?");
    // toggle() has already flipped the switch, so it must have been set back: it shows the state
    // of the radar, not the request that is still open.
    EXPECT_FALSE(inCard(1, "radarSwitch_1")->property("checked").toBool());
    press(itemIn(dialog, "cancelButton"));
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(model()->currentRadarIndex(), 0);

    toggle(inCard(2, "radarSwitch_2"));
    ASSERT_TRUE(dialog->isVisible());
    press(itemIn(dialog, "applyButton"));
    // Confirming moves the current radar from 0 to 2 in one step, and the switches follow, so one
    // is on and the other is off.
    EXPECT_EQ(model()->currentRadarIndex(), 2);
    EXPECT_TRUE(inCard(2, "radarSwitch_2")->property("checked").toBool());
    EXPECT_FALSE(inCard(0, "radarSwitch_0")->property("checked").toBool());

    // The current radar's switch turns it off without asking.
    toggle(inCard(2, "radarSwitch_2"));
    EXPECT_EQ(model()->currentRadarIndex(), -1);
}

TEST_F(RadarPanelTest, ARejectedCardIsGreyed)
{
    EXPECT_TRUE(card(3)->isEnabled());
    // Given to the model as a report for radar 3. Card 2 is checked afterwards to show that the
    // flag affects only the radar it names.
    model()->setRadarSetting({3, Model::CHANNEL_REJECTED, true});
    EXPECT_FALSE(card(3)->isEnabled());
    EXPECT_LT(card(3)->opacity(), 1.0);
    EXPECT_TRUE(card(2)->isEnabled());
}

TEST_F(RadarPanelTest, InRadarModeOnlyTheDefaultPanelKeepsItsRangeControl)
{
    for (int id : {0, 1, 2, 3}) {
        EXPECT_TRUE(inCard(id, "radarRangeControl")->isVisible()) << id;
    }
    ASSERT_TRUE(App::GetInstance()->GetAppModeManager()->activateMode(velmora::ecs::AppModeManager::Radar));
    // Cards 0 and 3 keep their range control and cards 1 and 2 lose it. The panel names below show
    // why: card 1 holds the RPU panel and card 2 the TALVO panel.
    EXPECT_TRUE(inCard(0, "radarRangeControl")->isVisible());
    EXPECT_FALSE(inCard(1, "radarRangeControl")->isVisible());
    EXPECT_FALSE(inCard(2, "radarRangeControl")->isVisible());
    EXPECT_TRUE(inCard(3, "radarRangeControl")->isVisible());
    ASSERT_NE(inCard(1, "radarPanelRPU"), nullptr);
    ASSERT_NE(inCard(2, "radarPanelTALVO"), nullptr);
    ASSERT_NE(inCard(3, "radarPanelDefault"), nullptr);
}

TEST_F(RadarPanelTest, PanelsFollowOnlyTheirOwnRadarAndHandlerTypes)
{
    // Sliders are named after the number of the key they show; this one follows FilterGain.
    QQuickItem* gain = inCard(0, "slider_1032");
    ASSERT_NE(gain, nullptr);
    EXPECT_DOUBLE_EQ(gain->property("value").toDouble(), 50.0);
    model()->setRadarSetting({0, Model::FilterGain, 77});
    EXPECT_DOUBLE_EQ(gain->property("value").toDouble(), 77.0);
    // The same key for another radar must not move this slider: 77 stays although 11 was reported
    // for radar 1.
    model()->setRadarSetting({1, Model::FilterGain, 11});
    EXPECT_DOUBLE_EQ(gain->property("value").toDouble(), 77.0);
    // Radar 0 reported as an RPU radar: the default panel no longer takes its values.
    model()->setRadarSetting({0, Model::RadarHandlerType, Model::HandlerRPU1_3});
    // The new handler type no longer matches this panel, so 12 is ignored and the last accepted
    // value, 77, remains.
    model()->setRadarSetting({0, Model::FilterGain, 12});
    EXPECT_DOUBLE_EQ(gain->property("value").toDouble(), 77.0);
}

TEST_F(RadarPanelTest, RangeControlStepsTheRadarsRange)
{
    toggle(inCard(0, "radarSwitch_0"));
    // Cleared after the switch and before the press, so that exactly one event is expected below.
    app->dispatcher->clearSent();
    QQuickItem* value = inCard(0, "rangeValue");
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(value->property("text").toString(), "3.00\nNM");
    press(inCard(0, "radarRangeControl"), "upClicked");
    const auto sent = app->dispatcher->sent(48);
    ASSERT_EQ(sent.size(), 1U);
    const auto msg = std::any_cast<RadarSettingMsg>(sent[0].payload);
    EXPECT_EQ(msg.radarId, 0);
    // The control sends a request to step up, not a new range in miles. The text then follows the
    // RangeNm value that is reported back, set by hand in the next step.
    EXPECT_EQ(msg.key, Model::RangeUp);
    model()->setRadarSetting({0, Model::RangeNm, 6.0});
    EXPECT_EQ(value->property("text").toString(), "6.00\nNM");
}

TEST_F(RadarPanelTest, RadarModePageDrivesTheModeManager)
{
    toggle(inCard(0, "radarSwitch_0"));
    ASSERT_TRUE(App::GetInstance()->GetAppModeManager()->activateMode(velmora::ecs::AppModeManager::Radar));
    ASSERT_TRUE(ecs_test::waitUntil([] {
        auto* rings = child<QQuickItem>("radarModeRings");
        return rings != nullptr && rings->isVisible();
    }));
    auto* manager = dynamic_cast<velmora::ecs::RadarModeManager*>(
        App::GetInstance()->GetAppModeManager()->getManager(velmora::ecs::AppModeManager::Radar));
    ASSERT_NE(manager, nullptr);
    // The starting state is read instead of assumed, so the check holds whether the rings were on
    // or off.
    const bool rings = manager->isRRVisible();
    press(child<QQuickItem>("radarModeRings"));
    EXPECT_EQ(manager->isRRVisible(), !rings);
    EXPECT_EQ(child<QQuickItem>("radarModeRings")->property("highlighted").toBool(), !rings);
    model()->setRadarSetting({0, Model::FilterAutoGain, true});
    // Automatic gain takes the manual gain slider out of use; the slider for key 1034 shows that
    // the others are not affected with it.
    EXPECT_FALSE(child<QQuickItem>("radarModeSlider_1032")->isEnabled());
    EXPECT_TRUE(child<QQuickItem>("radarModeSlider_1034")->isEnabled());
    ASSERT_TRUE(ecs_test::waitUntil([] { return !child("stackOverview")->property("busy").toBool(); }));
    screenshot("radar_mode_page");
}

// The radar module reports about a thousand values a second and answers the operator's changes
// while the panels are bound and the operator keeps changing settings.
TEST_F(RadarPanelTest, ReportsStreamInWhileTheOperatorChangesSettings)
{
    auto router = std::make_shared<ecs_test::RouterSubscriber>();
    app->dispatcher->subscribe(router, 1);
    auto radar = std::make_shared<platform::RadarStandIn>(app->dispatcher);
    radar->listen();
    QSignalSpy announced(model(), &Model::radarsListChanged);
    radar->publishAll();
    // The radars arrive as events, so the test waits for the list to be announced before it uses a
    // card.
    ASSERT_TRUE(ecs_test::waitUntil([&] { return announced.count() == 1; }));
    toggle(inCard(0, "radarSwitch_0"));

    int infos = 0;
    int answers = 0;
    // The handlers write to local counters but are tied to the model, which outlives this test.
    // The connections are therefore kept so that they can be cut before the counters disappear.
    const auto counting = QObject::connect(model(), &Model::infoChanged, model(), [&](int, int, QVariant) { ++infos; });
    const auto answering =
        QObject::connect(model(), &Model::settingSaved, model(), [&](int, int, QVariant) { ++answers; });
    // Seven values a radar, four radars: a round every 28 ms is about a thousand a second.
    radar->startTicking(std::chrono::milliseconds(28));
    int step = 0;
    // Each poll of the wait makes two changes, so operator input is mixed with the incoming
    // reports. A round brings 28 values, so 2000 need about 72 rounds, or roughly two seconds at
    // 28 ms; the limit leaves ample room.
    const bool done = ecs_test::waitUntil([&] {
        // One change names its radar and the other does not, so both forms of the call are
        // exercised under load. The values wrap at 100 and stay between 0 and 99.
        model()->setSetting(0, Model::FilterGain, step % 100);
        model()->setSetting(Model::FilterRain, (step * 3) % 100);
        ++step;
        return infos >= 2000;
    }, 20000);
    // The order matters: no new reports, then the dispatcher is emptied, then the events queued
    // for this thread are handled. Only after that are the counters final.
    radar->stopTicking();
    ASSERT_TRUE(app->dispatcher->flush());
    QCoreApplication::processEvents();
    // The counters live in this test alone.
    QObject::disconnect(counting);
    QObject::disconnect(answering);
    EXPECT_TRUE(done) << infos;
    // Every step makes two changes, so this asks for answers to more than half of them. After 100
    // steps and 200 changes, at least 101 answers are needed.
    EXPECT_GT(answers, step);
    // The panel shows what the radar module answered last.
    ASSERT_TRUE(ecs_test::waitUntil([&] {
        // step was raised after the last change, so the last gain sent is (step - 1) % 100. With
        // step at 250 the slider must settle at 49.
        return inCard(0, "slider_1032")->property("value").toInt() == (step - 1) % 100;
    }));
    app->dispatcher->setEchoIds({61});
}

// As a new user would: the Demo radar switched on in the Radar panel, radar mode from its button,
// the rings on, and the range stepped with the range box's buttons' action and the mouse wheel.
TEST_F(RadarPanelTest, NewUserEntersRadarModeWithTheDemoRadar)
{
    auto router = std::make_shared<ecs_test::RouterSubscriber>();
    app->dispatcher->subscribe(router, 1);
    auto radar = std::make_shared<platform::RadarStandIn>(app->dispatcher);
    radar->listen();
    QSignalSpy announced(model(), &Model::radarsListChanged);
    radar->publishAll();
    ASSERT_TRUE(ecs_test::waitUntil([&] { return announced.count() == 1; }));
    auto* button = child<QQuickItem>("buttonRadarMode");
    ASSERT_NE(button, nullptr);
    // The button is disabled at first and is checked again below, once a radar is on and the radar
    // layer is shown.
    EXPECT_FALSE(button->isEnabled());

    // The own ship in the harbour approach, heading north-east.
    auto sdk = std::dynamic_pointer_cast<platform::SdkManagerStandIn>(app->sdk->getSdkManager());
    ASSERT_TRUE(sdk);
    sdk->ownShipManager()->object(0)->setPosition(QGeoCoordinate(59.86, 10.625));
    sdk->ownShipManager()->object(0)->setAttribute(sdk_codes::VesselHdg, 40.0);
    QMetaObject::invokeMethod(App::GetInstance()->GetOwnShip(), "positionChanged", Q_ARG(double, 59.86),
                              Q_ARG(double, 10.625));

    toggle(inCard(0, "radarSwitch_0"));
    ASSERT_EQ(model()->currentRadarIndex(), 0);
    model()->setIsRadarLayerOn(true);
    EXPECT_TRUE(button->isEnabled());
    press(button);
    auto* modes = App::GetInstance()->GetAppModeManager();
    ASSERT_EQ(modes->mode(), velmora::ecs::AppModeManager::Radar);
    auto* manager = dynamic_cast<velmora::ecs::RadarModeManager*>(modes->getManager(velmora::ecs::AppModeManager::Radar));
    ASSERT_NE(manager, nullptr);
    // Radar mode takes over the range of the current radar, 3 NM.
    EXPECT_DOUBLE_EQ(manager->range(), 3.0);
    auto* painter = child<QQuickItem>("azimuthCircle");
    ASSERT_NE(painter, nullptr);
    EXPECT_TRUE(painter->isVisible());

    ASSERT_TRUE(ecs_test::waitUntil([] {
        auto* rings = child<QQuickItem>("radarModeRings");
        return rings != nullptr && rings->isVisible();
    }));
    // A press toggles the rings, so it is made only if they are off; pressing regardless could
    // hide them.
    if (!manager->isRRVisible()) {
        press(child<QQuickItem>("radarModeRings"));
    }
    EXPECT_TRUE(manager->isRRVisible());
    EXPECT_TRUE(painter->property("isRRVisible").toBool());
    screenshot("radar_mode_rings_3nm");

    // "+" of the range box, then the wheel towards the larger range.
    manager->setRangeStep(true);
    // Despite being the "+" button, this steps to the smaller range, from 3.0 to 1.5 NM.
    EXPECT_DOUBLE_EQ(manager->range(), 1.5);
    EXPECT_EQ(textOf("radarRangeText"), "1.50 NM");
    // The manager changes at once, but the radar learns of it through the dispatcher, so its own
    // record is waited for. Position 3 in the range list goes with 1.5 NM.
    ASSERT_TRUE(ecs_test::waitUntil([&] { return radar->radars()[0].value("RangeNm_id").toInt() == 3; }));
    auto* scene = dynamic_cast<QQuickItem*>(App::GetInstance()->GetGui()->getScene("main", 0));
    ASSERT_NE(scene, nullptr);
    // The wheel event goes to the window, so the middle of the chart is converted to window
    // coordinates for the event to land on the scene.
    const QPointF at = scene->mapToScene(QPointF(scene->width() / 2, scene->height() / 2));
    for (int i = 0; i < 2; ++i) {
        // An angle of -120 is one notch of an ordinary wheel. Two notches step the range up twice,
        // from 1.5 to 3.0 and then to 6.0 NM, which moves the list position from 3 to 5.
        QWheelEvent wheel(at, window()->mapToGlobal(at.toPoint()), QPoint(), QPoint(0, -120), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(window(), &wheel);
    }
    EXPECT_DOUBLE_EQ(manager->range(), 6.0);
    EXPECT_EQ(textOf("radarRangeText"), "6.00 NM");
    ASSERT_TRUE(ecs_test::waitUntil([&] { return radar->radars()[0].value("RangeNm_id").toInt() == 5; }));
    // Closes the loop: the radar's answer has to come back to the settings model, not just reach
    // the radar.
    EXPECT_TRUE(ecs_test::waitUntil([&] { return model()->getSetting(0, Model::RangeNm).toDouble() == 6.0; }));
    screenshot("radar_mode_rings_6nm");
    // The layer was switched on by this test and TearDown() does not reset it, so it is switched
    // off here.
    model()->setIsRadarLayerOn(false);
}

} // namespace

#include "RadarPagesTest.moc"
