/*
 * Exercises the model that caches radar settings between the GUI and the radar module. Most tests
 * build a fresh model, call it directly with what the module would report, and read the events it
 * sends, 48, 50 and 51, back from the dispatcher. The later ones inject events 47, 55 and 57 and
 * watch the GUI root's own model, the one the router feeds; such reports wait for the GUI thread,
 * so the tests let its event loop run before checking. A setting is addressed by radar id and key,
 * and id -1 holds what belongs to no single radar. Application and scene are shared by the suite.
 */
#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include <memory>

#include "GUI/GuiBase.h"
#include "GUI/Other/MessagesModel.h"
#include "GUI/Radar/RadarSensorSettingsModel.h"
#include "GUI/Status/SystemStatusModel.h"
#include "EventProcessorBase/EventProcessorEcs.h"
#include "RouterSubscriber.h"
#include "StartedApplication.h"
#include "event_dispatch/IEventHandler.h"
#include "TestUtils.h"
#include "event_dispatch/payloads/RadarSettingMsg.h"
#include "radar/RadarRecords.h"
#include "radar/RadarStandIn.h"
#include "sdk/IScene.h"
#include "sdk/ISDKScene.h"

using velmora::ecs::App;
using Model = velmora::ecs::gui::RadarSensorSettingsModel;

namespace {

// Settings of one radar as they stand in the map of event 47. The two numbers serve different
// lookups: handlerType chooses the page for editing, and handlerTypeId is the position of the
// type's name in RadarHandlerType_list.
QVariantMap radar(const QString& name, int handlerType, int handlerTypeId = 0)
{
    return {{"DisplayedName", name}, {"RadarHandlerType", handlerType}, {"RadarHandlerType_id", handlerTypeId}};
}

class RadarSensorSettingsModelTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        app = new ecs_test::StartedApplication;
        app->start();
        router = std::make_shared<ecs_test::RouterSubscriber>();
        app->dispatcher->subscribe(router, 1);
    }
    static void TearDownTestSuite()
    {
        // Queued events are delivered while the router is still subscribed; the router is let go
        // before the application.
        app->dispatcher->flush();
        router.reset();
        delete app;
        app = nullptr;
    }
    void SetUp() override
    {
        ASSERT_TRUE(app->dispatcher->flush());
        app->dispatcher->clearSent();
        app->logger->clear();
        // Built after the records are cleared, so whatever it sends from its construction on is
        // counted for the test.
        model = std::make_unique<Model>();
    }
    void TearDown() override
    {
        model.reset();
        // One test takes the dispatcher away from the application. Restoring it here does so even
        // when that test ends early.
        App::GetInstance()->setEventDispatcher(app->dispatcher);
    }

    // The radar settings the model sent (event 48), in order.
    static std::vector<RadarSettingMsg> sent48()
    {
        // A payload of another type makes any_cast throw, so the tests that use this also check
        // what event 48 carries.
        std::vector<RadarSettingMsg> out;
        for (const auto& event : app->dispatcher->sent(48)) {
            out.push_back(std::any_cast<RadarSettingMsg>(event.payload));
        }
        return out;
    }
    // Null when the GUI has no main scene, which callers have to check.
    static ISDKScene* mainScene()
    {
        IScene* scene = App::GetInstance()->GetGui()->getScene("main", 0);
        return scene != nullptr ? scene->getSDKScene() : nullptr;
    }
    // Reads back the scene parameter that the overlay switch sets. Without a scene the result
    // stays an invalid QVariant.
    static QVariant parameter61()
    {
        QVariant value;
        if (ISDKScene* scene = mainScene()) {
            scene->getParameter(61, value);
        }
        return value;
    }

    static ecs_test::StartedApplication* app;
    static std::shared_ptr<ecs_test::RouterSubscriber> router;
    std::unique_ptr<Model> model;
};

ecs_test::StartedApplication* RadarSensorSettingsModelTest::app = nullptr;
std::shared_ptr<ecs_test::RouterSubscriber> RadarSensorSettingsModelTest::router;

void expectMsg(const RadarSettingMsg& msg, int radarId, int key, const QVariant& value)
{
    EXPECT_EQ(msg.radarId, radarId);
    EXPECT_EQ(msg.key, key);
    EXPECT_EQ(msg.value, value) << msg.value.toString().toStdString();
}

TEST_F(RadarSensorSettingsModelTest, FullMapChoosesTheCurrentRadarAndTellsTheRadarModule)
{
    // The entry under -1 names radar 2 as current. It carries no OverlayOn, which matters for the
    // check of the layer below.
    QMap<int, QVariantMap> all{{-1, {{"RadarCurrentId", 2}}}, {0, radar("A", 0)}, {2, radar("C", 3)}};
    std::vector<size_t> sentWhenSignalled;
    // Notes how many settings had gone out when the signal came, which fixes its place in the
    // sequence.
    QObject::connect(model.get(), &Model::currentRadarIndexChanged, [&](int index) {
        EXPECT_EQ(index, 2);
        sentWhenSignalled.push_back(app->dispatcher->sent(48).size());
    });
    QSignalSpy lists(model.get(), &Model::radarsListChanged);
    model->setSettingsMap(all);

    const auto sent = sent48();
    ASSERT_EQ(sent.size(), 3U);
    // The order is tracking off, overlay, new radar. The first goes to the radar being left, and
    // the index was -1 until now, hence id -1.
    expectMsg(sent[0], -1, Model::ARPA_Tracking_ON, false);
    expectMsg(sent[1], -1, Model::OverlayOn, true);
    expectMsg(sent[2], -1, Model::RadarCurrentId, 2);
    // One entry means one signal, and its value 1 means it came after tracking was switched off
    // but before the overlay and the new id were sent.
    ASSERT_EQ(sentWhenSignalled, std::vector<size_t>{1});
    EXPECT_EQ(model->currentRadarIndex(), 2);
    // The module was told to switch the overlay on, yet the model's own flag follows the map,
    // which does not mention it.
    EXPECT_FALSE(model->isRadarLayerOn());
    EXPECT_EQ(lists.count(), 1);
    for (const auto& event : app->dispatcher->sent(48)) {
        EXPECT_EQ(event.sender.name, "");
        EXPECT_GT(event.sender.timestamp, 1600000000000000ULL);
    }

    app->dispatcher->clearSent();
    // The same map does not change the current radar, so nothing is sent, but the list is
    // announced for a map whether it differs or not.
    model->setSettingsMap(all);
    EXPECT_TRUE(app->dispatcher->sent().empty());
    EXPECT_EQ(lists.count(), 2);
}

TEST_F(RadarSensorSettingsModelTest, MapWithoutGlobalEntryListsNamedRadarsInIdOrder)
{
    // Gives the model a current radar and a visible overlay, so the next map has something to take
    // away.
    model->setSettingsMap({{-1, {{"RadarCurrentId", 1}, {"OverlayOn", true}}}, {1, radar("B", 0)}});
    ASSERT_EQ(model->currentRadarIndex(), 1);
    ASSERT_TRUE(model->isRadarLayerOn());

    // The new map replaces the old one entirely: with no entry under -1 the index falls back to -1
    // and the overlay to off. Radar 3 has no DisplayedName and is left out. The others come in the
    // order of their ids, 0 before 5, and not in the order written here.
    model->setSettingsMap({{5, radar("E", 0)}, {3, {{"RadarHandlerType", 0}}}, {0, radar("A", 1)}});
    EXPECT_EQ(model->currentRadarIndex(), -1);
    EXPECT_FALSE(model->isRadarLayerOn());
    EXPECT_EQ(model->getRadarsNames(), QStringList({"A", "E"}));
}

TEST_F(RadarSensorSettingsModelTest, DisplayNamesOfTheModuleLists)
{
    const QStringList types{"Demo", "TALVO TKR-1007", "TALVO TKR-1007"};
    const QStringList pulses{"SP", "MP", "LP", "XP"};
    const QStringList rejection{"IR_Off", "IR_1", "IR_2", "IR_3"};
    model->setSettingsMap({{-1,
                            {{"RadarHandlerType_list", types},
                             {"TALVO_interference_rejection_list", rejection},
                             {"SW_FilterIR_list", rejection}}},
                           {4, {{"DisplayedName", "T"}, {"TALVO_pulse_list", pulses}}}});
    // The module reports the same name twice. The list for display tells the two apart: the entry
    // at position 1 is renamed and the one at position 2 stays. The length is unchanged, so
    // positions still match the handler type ids.
    EXPECT_EQ(model->getConfigs(Model::RadarHandlerType_list).toStringList(),
              QStringList({"Demo", "VORNA", "TALVO TKR-1007"}));
    // "IR_Off" becomes "off" and "IR_2" becomes "2" under this key. The same texts under
    // SW_FilterIR_list stay as they are, so in a whole map the key decides.
    EXPECT_EQ(model->getConfigs(Model::TALVO_interference_rejection_list).toStringList(),
              QStringList({"off", "1", "2", "3"}));
    EXPECT_EQ(model->getConfigs(Model::SW_FilterIR_list).toStringList(), rejection);
    EXPECT_EQ(model->getSetting(4, Model::TALVO_pulse_list).toStringList(), pulses);

    // One value from the module is renamed as it arrives.
    model->setRadarSetting({4, Model::TALVO_pulse_list, QStringList{"LP", "IR_2"}});
    // For a single value the renaming also reaches the pulse list: "IR_2" turns into "2", while
    // "LP" is kept.
    EXPECT_EQ(model->getSetting(4, Model::TALVO_pulse_list).toStringList(), QStringList({"LP", "2"}));
    model->setRadarSetting({4, Model::TALVO_interference_rejection_list, QStringList{"IR_Off", "IR_2"}});
    EXPECT_EQ(model->getSetting(4, Model::TALVO_interference_rejection_list).toStringList(),
              QStringList({"off", "2"}));
}

TEST_F(RadarSensorSettingsModelTest, SettingValuesSignalOnlyOnChangeMonitoringValuesAlways)
{
    model->setSettingsMap({{0, radar("A", 0)}});
    QSignalSpy saved(model.get(), &Model::settingSaved);
    QSignalSpy info(model.get(), &Model::infoChanged);

    // The second call brings the value already cached and stays silent.
    model->setRadarSetting({0, Model::FilterGain, 40});
    model->setRadarSetting({0, Model::FilterGain, 40});
    EXPECT_EQ(saved.count(), 1);
    // Equal monitoring values are both signalled, so a listener can see that reports still arrive.
    // They land in the same cache that getSetting reads.
    model->setInfo({0, Model::RangeNm, 3.0});
    model->setInfo({0, Model::RangeNm, 3.0});
    EXPECT_EQ(info.count(), 2);
    EXPECT_EQ(model->getSetting(0, Model::RangeNm).toDouble(), 3.0);
    // Monitoring needs a radar: the report for id -1 leaves the count at two.
    model->setInfo({-1, Model::RangeNm, 6.0});
    EXPECT_EQ(info.count(), 2);

    EXPECT_FALSE(model->isMasterConnected());
    // This monitoring value is what makes the master count as connected.
    model->setInfo({0, Model::HW_ControlEstablished, true});
    EXPECT_TRUE(model->isMasterConnected());
    // A setting from the module never changes the master flags.
    model->setRadarSetting({0, Model::HW_Master, true});
    EXPECT_FALSE(model->isEditableRadarMaster());
    // Covers the whole test: values reported by the module are not sent back to it, which would
    // return its own news as if the operator had changed something.
    EXPECT_TRUE(app->dispatcher->sent().empty());
}

TEST_F(RadarSensorSettingsModelTest, DistancePresentationIsHandedOutAsAList)
{
    // Defaults before the module has sent anything. They come as a plain list, in the order in
    // which the next check finds them again.
    EXPECT_EQ(model->getSetting(Model::RadarAdjust_DistancePresentation).toList(),
              QVariantList({1.0, 0U, 0.0, 100.0}));
    QSignalSpy saved(model.get(), &Model::settingSaved);
    model->setRadarSetting({-1, Model::RadarAdjust_DistancePresentation,
                            QVariant::fromValue(NumericParamPresentation{0.1, -50.0, 50.0, 1})});
    // The list order differs from the struct: the fourth member, 1, moves to second place as an
    // unsigned number, ahead of -50.0 and 50.0.
    const QVariantList expected{0.1, 1U, -50.0, 50.0};
    EXPECT_EQ(model->getSetting(Model::RadarAdjust_DistancePresentation).toList(), expected);
    ASSERT_EQ(saved.count(), 1);
    // The signal hands out the converted list too, so listeners and callers of getSetting see the
    // same form.
    EXPECT_EQ(saved.at(0).at(2).toList(), expected);
    // Something else under that key keeps the cached presentation, and is signalled again.
    model->setRadarSetting({-1, Model::RadarAdjust_DistancePresentation, 7});
    EXPECT_EQ(model->getSetting(Model::RadarAdjust_DistancePresentation).toList(), expected);
    EXPECT_EQ(saved.count(), 2);
}

TEST_F(RadarSensorSettingsModelTest, HandlerTypeNameAndUnknownRadar)
{
    // The list has positions 0 to 2. Radar 0 uses position 1 and gets "RTE"; radar 1 asks for
    // position 7, past the end.
    model->setSettingsMap({{-1, {{"RadarHandlerType_list", QStringList{"Demo", "RTE", "Rib6"}}}},
                           {0, radar("A", 0, 1)},
                           {1, radar("B", 0, 7)}});
    EXPECT_EQ(model->getRadarHandlerTypeName(0), "RTE");
    EXPECT_EQ(model->getRadarHandlerTypeName(1), "???");
    // A radar that does not exist gives the same placeholder as a type outside the list.
    EXPECT_EQ(model->getRadarHandlerTypeName(9), "???");
    // Reading from an unknown radar returns an invalid value and leaves a line in the log.
    EXPECT_FALSE(model->getSetting(9, Model::FilterGain).isValid());
    EXPECT_TRUE(app->logger->contains("no radar with key = 9"));
}

TEST_F(RadarSensorSettingsModelTest, OverlaySwitchSignalsTwiceAndSetsTheSceneParameter)
{
    QSignalSpy saved(model.get(), &Model::settingSaved);
    QSignalSpy layer(model.get(), &Model::isRadarLayerOnChanged);
    model->setIsRadarLayerOn(true);
    model->setIsRadarLayerOn(true);
    // Counted over both calls: settingSaved came twice, but the layer signal and the event to the
    // module once, so repeating the value does not send it again.
    ASSERT_EQ(saved.count(), 2);
    for (const auto& args : saved) {
        EXPECT_EQ(args.at(0).toInt(), -1);
        EXPECT_EQ(args.at(1).toInt(), Model::OverlayOn);
        EXPECT_EQ(args.at(2), QVariant(true));
    }
    EXPECT_EQ(layer.count(), 1);
    EXPECT_EQ(sent48().size(), 1U);
    EXPECT_EQ(parameter61(), QVariant(true));

    // The scene has to follow in both directions, not just when the overlay is switched on.
    model->setIsRadarLayerOn(false);
    EXPECT_EQ(parameter61(), QVariant(false));
}

TEST_F(RadarSensorSettingsModelTest, OverlaySwitchWithoutDispatcherStillShowsTheOverlay)
{
    // The application has no dispatcher from here on. The fixture keeps its own pointer, so the
    // check for sent events below still has a record to look at.
    App::GetInstance()->setEventDispatcher({});
    QSignalSpy saved(model.get(), &Model::settingSaved);
    model->setIsRadarLayerOn(true);
    EXPECT_EQ(saved.count(), 1);
    // Without a dispatcher the model still keeps the value and passes it to the scene; what is
    // lost is the message to the module, and the log says so.
    EXPECT_TRUE(model->isRadarLayerOn());
    EXPECT_EQ(parameter61(), QVariant(true));
    EXPECT_TRUE(app->logger->contains("evDisp is nullptr"));

    // The current radar changes all the same; nothing reaches the radar module.
    QSignalSpy current(model.get(), &Model::currentRadarIndexChanged);
    model->setCurrentRadarIndex(1);
    EXPECT_EQ(current.count(), 1);
    model->addNewRadar(0);
    model->deleteRadar(1);
    EXPECT_TRUE(app->dispatcher->sent().empty());
    // The scene outlives this test's model, so its overlay parameter is switched off again.
    model->setIsRadarLayerOn(false);
}

TEST_F(RadarSensorSettingsModelTest, EditingFollowsTheHandlerPageTable)
{
    // Handler types 2 and 5 have a page for editing, 11 has none. The ids differ from the types,
    // so mixing the two up would open the wrong page or none.
    QMap<int, QVariantMap> all{{2, radar("R", 2)}, {3, radar("X", 11)}, {4, radar("T", 5)}};
    // Radar 4 alone is marked as master, so the flag has to change with the radar being edited.
    all[4]["HW_Master"] = true;
    model->setSettingsMap(all);
    QSignalSpy types(model.get(), &Model::currentRadarTypeChanged);

    model->editRadar(4);
    EXPECT_EQ(model->radarSource(),
              "qrc:/common/qml/Settings/DeviceSettingsPage/RadarSettings/RadarOnwaSettings.qml");
    EXPECT_EQ(model->getEditingRadarIndex(), 4);
    EXPECT_TRUE(model->isEditableRadarMaster());
    // One signal after opening radar 4 and taking the map again. The count is still one at the
    // end, so neither editRadar(2) nor a map that arrives while no radar is edited adds another.
    model->setSettingsMap(all);
    EXPECT_EQ(types.count(), 1);

    model->editRadar(2);
    EXPECT_TRUE(model->radarSource().endsWith("/RadarExtRib6.qml"));
    EXPECT_FALSE(model->isEditableRadarMaster());

    // With no page for type 11, the model logs the attempt, shows the list page and drops the
    // edited radar to -1 instead of keeping radar 2 open.
    model->editRadar(3);
    EXPECT_TRUE(app->logger->contains("editRadar3"));
    EXPECT_EQ(model->radarSource(), Model::kRadarListUrl);
    EXPECT_EQ(model->getEditingRadarIndex(), -1);
    model->setSettingsMap(all);
    EXPECT_EQ(types.count(), 1);
}

TEST_F(RadarSensorSettingsModelTest, AddAndDeleteGoToTheModuleOnly)
{
    model->setSettingsMap({{0, radar("A", 0)}, {1, radar("B", 0)}});
    // Neither call touches the cached list: both names are still there afterwards. The list
    // changes when the module answers with a new map, as the last step shows.
    model->addNewRadar(3);
    model->deleteRadar(1);
    ASSERT_EQ(app->dispatcher->sent(50).size(), 1U);
    EXPECT_EQ(std::any_cast<int>(app->dispatcher->sent(50)[0].payload), 3);
    ASSERT_EQ(app->dispatcher->sent(51).size(), 1U);
    EXPECT_EQ(std::any_cast<int>(app->dispatcher->sent(51)[0].payload), 1);
    EXPECT_EQ(model->getRadarsNames(), QStringList({"A", "B"}));
    model->setSettingsMap({{0, radar("A", 0)}});
    EXPECT_EQ(model->getRadarsNames(), QStringList({"A"}));
}

TEST_F(RadarSensorSettingsModelTest, OperatorSettingIsSentCachedAndSignalled)
{
    model->setSettingsMap({{-1, {{"RadarCurrentId", 0}}}, {0, radar("A", 0)}});
    app->dispatcher->clearSent();
    QSignalSpy saved(model.get(), &Model::settingSaved);
    // Without an id the setting goes to the current radar, so the message carries id 0.
    model->setSetting(Model::FilterRain, 12);
    model->setSetting(0, Model::HW_Master, true);
    // An empty value is a message too: it is sent and signalled like the others.
    model->setSetting(0, Model::RangeUp, QVariant());
    const auto sent = sent48();
    ASSERT_EQ(sent.size(), 3U);
    expectMsg(sent[0], 0, Model::FilterRain, 12);
    EXPECT_FALSE(sent[2].value.isValid());
    EXPECT_EQ(model->getSetting(Model::FilterRain).toInt(), 12);
    EXPECT_EQ(saved.count(), 3);
    // HW_Master set by the operator changes the flag at once, whereas the same key reported
    // through setRadarSetting leaves it alone.
    EXPECT_TRUE(model->isEditableRadarMaster());

    // Leaving a radar switches its tracker off.
    app->dispatcher->clearSent();
    model->setCurrentRadarIndex(-1);
    const auto leaving = sent48();
    // The same three steps as when a radar is chosen, with other values: tracking goes off on
    // radar 0, which is being left, the overlay goes off because no radar follows, and -1 is sent
    // as the new id.
    ASSERT_EQ(leaving.size(), 3U);
    expectMsg(leaving[0], 0, Model::ARPA_Tracking_ON, false);
    expectMsg(leaving[1], -1, Model::OverlayOn, false);
    expectMsg(leaving[2], -1, Model::RadarCurrentId, -1);
}

TEST_F(RadarSensorSettingsModelTest, ReportsFromTheDispatcherThreadChangeTheModelOnItsOwnThread)
{
    // The router knows the GUI's own model and not the fixture's, so injected events can be seen
    // only here.
    Model* root = App::GetInstance()->GetGui()->m_radarSensorSettingsModel;
    ASSERT_NE(root, nullptr);
    QThread* emittedOn = nullptr;
    int infos = 0;
    const auto counting = QObject::connect(root, &Model::infoChanged, root, [&](int, int, QVariant) {
        emittedOn = QThread::currentThread();
        ++infos;
    });
    QSignalSpy lists(root, &Model::radarsListChanged);
    // The map goes first because the values that follow need radar 1 to exist.
    app->dispatcher->inject(47, QMap<int, QVariantMap>{{0, radar("A", 0)}, {1, radar("B", 3)}});
    for (int i = 0; i < 50; ++i) {
        app->dispatcher->inject(55, RadarSettingMsg{1, Model::ARPA_DetectedSpotsNum, i});
    }
    app->dispatcher->inject(57, RadarSettingMsg{1, Model::FilterGain, 77});
    // This setting was injected last. Once it has arrived, the reports before it have been handled
    // as well, so the checks below need no further wait.
    ASSERT_TRUE(ecs_test::waitUntil([&] { return root->getSetting(1, Model::FilterGain).toInt() == 77; }));
    EXPECT_EQ(lists.count(), 1);
    // Values of one key that wait together are merged into the newest.
    EXPECT_GE(infos, 1);
    EXPECT_LE(infos, 50);
    EXPECT_EQ(emittedOn, root->thread());
    // However many values were merged, the last one sent, 49, has to win.
    EXPECT_EQ(root->getSetting(1, Model::ARPA_DetectedSpotsNum).toInt(), 49);
    EXPECT_EQ(root->getRadarsNames(), QStringList({"A", "B"}));
    // The model outlives the test, and the lambda refers to local variables.
    QObject::disconnect(counting);
}

// Waiting values of one key merge into the newest, in the order of their keys' first values;
// every radar's settings end the merging, so a value sent before them never lands after them.
TEST_F(RadarSensorSettingsModelTest, WaitingReportsMergeByKeyButNeverAcrossTheWholeMap)
{
    Model* root = App::GetInstance()->GetGui()->m_radarSensorSettingsModel;
    ASSERT_NE(root, nullptr);
    app->dispatcher->inject(47, QMap<int, QVariantMap>{{0, radar("A", 0)}, {1, radar("B", 3)}});
    // The flush hands the map over and processEvents applies it, so nothing is waiting when the
    // counting starts.
    ASSERT_TRUE(app->dispatcher->flush());
    QCoreApplication::processEvents();
    std::vector<std::pair<int, int>> infos;
    const auto counting = QObject::connect(root, &Model::infoChanged, root, [&](int radarId, int key, QVariant value) {
        if (key == Model::ARPA_DetectedSpotsNum || key == Model::RangeNm) {
            // Packs radar and value into one number: radar 1 with 19 gives 1019, radar 0 with 119
            // gives 119.
            infos.emplace_back(radarId * 1000 + value.toInt(), key);
        }
    });
    // The GUI thread does not run while these arrive, so they all wait together.
    for (int i = 0; i < 20; ++i) {
        app->dispatcher->inject(55, RadarSettingMsg{1, Model::ARPA_DetectedSpotsNum, i});
        app->dispatcher->inject(55, RadarSettingMsg{0, Model::RangeNm, 100 + i});
    }
    // This value waits before the map, 20 and 30 after it. The latter two merge with each other
    // but not with the 10. Had 30 taken the place of the 10, the map, which has no FilterGain,
    // would have been applied after it.
    app->dispatcher->inject(57, RadarSettingMsg{1, Model::FilterGain, 10});
    app->dispatcher->inject(47, QMap<int, QVariantMap>{{0, radar("A", 0)}, {1, radar("B", 3)}});
    app->dispatcher->inject(57, RadarSettingMsg{1, Model::FilterGain, 20});
    app->dispatcher->inject(57, RadarSettingMsg{1, Model::FilterGain, 30});
    ASSERT_TRUE(app->dispatcher->flush());
    EXPECT_EQ(root->pendingReports(), 5); // two monitoring keys, a setting, the map, a setting
    ASSERT_TRUE(ecs_test::waitUntil([&] { return root->pendingReports() == 0; }));
    QCoreApplication::processEvents();
    QObject::disconnect(counting);
    // Forty monitoring reports shrink to one per key, each with its last value. The key that was
    // first to wait is also delivered first.
    EXPECT_EQ(infos, (std::vector<std::pair<int, int>>{{1019, int(Model::ARPA_DetectedSpotsNum)},
                                                       {119, int(Model::RangeNm)}}));
    EXPECT_EQ(root->getSetting(1, Model::FilterGain).toInt(), 30);
}

// A flood of monitoring reports, as fast as the radar module sends them, leaves the event loop
// running: a 100 ms timer keeps firing during the flood, and what waits for the GUI thread stays
// within a batch of keys.
TEST_F(RadarSensorSettingsModelTest, AFloodOfReportsLeavesTheEventLoopRunning)
{
    Model* root = App::GetInstance()->GetGui()->m_radarSensorSettingsModel;
    ASSERT_NE(root, nullptr);
    auto radarModule = std::make_shared<platform::RadarStandIn>(app->dispatcher);
    radarModule->listen();
    // The radars' settings are in place before the flood, so what is measured is monitoring values
    // alone.
    radarModule->publishAll();
    ASSERT_TRUE(app->dispatcher->flush());

    // Shared between the watching thread and this one, hence atomic. The count of firings is
    // touched on this thread only.
    std::atomic<bool> flooding{true};
    std::atomic<int> mostWaiting{0};
    int firings = 0;
    QTimer timer;
    timer.setInterval(100);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        // Firings while the rest drains do not count; they would hide a loop that stood still
        // during the flood.
        if (flooding) {
            ++firings;
        }
    });
    timer.start();
    // No pause between ticks, so reports are produced as fast as they can be sent.
    radarModule->startTicking(std::chrono::microseconds(0));
    // Measures from its own thread, so a blocked GUI thread cannot stop the sampling. It also ends
    // the flood after five seconds, which the GUI thread could not do if it were stuck.
    std::thread watch([&] {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (std::chrono::steady_clock::now() < end) {
            mostWaiting = std::max(mostWaiting.load(), root->pendingReports());
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        radarModule->stopTicking();
        flooding = false;
    });
    // The flood ends by itself; the loop runs until then, and what is left drains afterwards.
    const bool ended = ecs_test::waitUntil([&] { return !flooding; }, 60000);
    // Joined before the first ASSERT: leaving the test with a joinable std::thread would terminate
    // the program.
    watch.join();
    timer.stop();
    ASSERT_TRUE(ended);
    ASSERT_TRUE(app->dispatcher->flush());
    ASSERT_TRUE(ecs_test::waitUntil([&] { return root->pendingReports() == 0; }, 60000));
    // Five seconds have room for about fifty firings. Three are enough to show that the loop ran,
    // even on a slow machine.
    EXPECT_GE(firings, 3);
    // Four radars with seven monitoring keys each: a few dozen entries at most, however many
    // reports came meanwhile.
    EXPECT_LE(mostWaiting.load(), 64);
    // Shows that the watcher saw reports waiting; if none had come, the upper limit would hold
    // without proving anything.
    EXPECT_GT(mostWaiting.load(), 0);
}

TEST_F(RadarSensorSettingsModelTest, StatusMessageFollowsTheOverlayOfTheGuiRootsModel)
{
    auto* gui = App::GetInstance()->GetGui();
    Model* root = gui->m_radarSensorSettingsModel;
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(gui->radarSensorSettingsClient(), root);
    const QString text = "Radar layer is disabled";
    // Counts occurrences, so a message entered twice would be noticed as well.
    const auto shown = [gui, &text] { return gui->m_messagesModel->permanentMessagesList().count(text); };
    root->setIsRadarLayerOn(false);
    // The overlay may have been off already, and then the call above changes nothing, so the check
    // of the layers is started by hand. The two switches further down go without it: there the
    // message has to follow the model by itself.
    gui->m_systemStatusModel->checkLayers();
    EXPECT_EQ(shown(), 1);
    root->setIsRadarLayerOn(true);
    EXPECT_EQ(shown(), 0);
    root->setIsRadarLayerOn(false);
    EXPECT_EQ(shown(), 1);
}

TEST_F(RadarSensorSettingsModelTest, TheStandardDisplaySwitchesTheOverlayOff)
{
    auto* gui = App::GetInstance()->GetGui();
    Model* root = gui->m_radarSensorSettingsModel;
    ASSERT_NE(root, nullptr);
    // Switched on first, so that the standard display has something to switch off.
    root->setIsRadarLayerOn(true);
    ASSERT_TRUE(gui->activateSTDDisplay());
    EXPECT_FALSE(root->isRadarLayerOn());
    // The model's flag and the scene have to agree; with the flag alone, the overlay could still
    // be drawn.
    EXPECT_EQ(parameter61(), QVariant(false));
    // The GUI is shared by the suite, so the standard display is left again.
    gui->deactivateSTDDisplay();
}

} // namespace
