#include <gtest/gtest.h>

#include <QQmlContext>
#include <QSignalSpy>

#include <thread>

#include "../../DataServer/DataServerFixture.h"
#include "GUI/Ais/AisModel.h"
#include "GUI/GuiBase.h"
#include "Vessel/Targets.h"
#include "layers/RendezvousLayerStandIn.h"
#include "managers/AisManagerStandIn.h"
#include "managers/AisTargetStandIn.h"
#include "managers/DictionariesStandIn.h"
#include "managers/VesselDictionaryStandIn.h"
#include "scene/SdkScene.h"
#include "sdk/Codes.h"
#include "sdk/IScene.h"

using velmora::ecs::App;
using velmora::ecs::gui::AisModel;
namespace codes = ::sdk_codes;

namespace {

class AisModelTest : public ecs_test::DataServerFixture {
protected:
    void SetUp() override
    {
        DataServerFixture::SetUp();
        // The base fixture has to be set up first; the selection lives in the application and
        // could otherwise carry over.
        App::GetInstance()->GetTargets()->selectTarget(nullptr);
    }
    void TearDown() override
    {
        // The selection is dropped before the targets are removed, so it does not refer to a
        // target the manager no longer has.
        App::GetInstance()->GetTargets()->selectTarget(nullptr);
        std::vector<std::shared_ptr<ITarget>> all;
        ais()->getTargets(all);
        // The loop walks a separate vector of shared pointers, so removing from the manager does
        // not disturb the iteration.
        for (const auto& target : all) {
            uint64_t id = 0;
            if (target->getId(id)) {
                ais()->removeTarget(id);
            }
        }
        // The own ship is set through a separate call and is reset the same way; the own-ship test
        // starts by expecting none.
        ais()->setOwnShipTarget(nullptr);
    }
    static AisModel* model() { return App::GetInstance()->GetGui()->m_aisModel; }
    static std::shared_ptr<platform::AisManagerStandIn> ais() { return road->app.sdk->sdkManager()->aisManager(); }
    static std::shared_ptr<platform::VesselDictionaryStandIn> dictionary()
    {
        return road->app.sdk->sdkManager()->dictionaries()->vesselDictionary();
    }
    // Adds a target at a fixed position and selects it by the path the model reads from. The fatal
    // check inside returns only from this helper, so the calling test continues after a failure.
    static void select(int kind, uint mmsi, std::map<int, QVariant> attributes = {})
    {
        // emplace() leaves an existing entry alone, so an MMSI already given in the attributes
        // wins over the argument.
        attributes.emplace(codes::TargetMmsi, mmsi);
        ais()->addTarget(kind, mmsi, attributes, QGeoCoordinate(54.1, 10.1));
        std::shared_ptr<ITarget> target;
        ASSERT_TRUE(ais()->getTargetById(mmsi, target));
        App::GetInstance()->GetTargets()->selectTarget(target);
    }
    static platform::RendezvousLayerStandIn* rendezvousLayer()
    {
        IScene* scene = App::GetInstance()->GetGui()->getScene("main");
        // The cast yields null when layer 15 is absent or of another type, so callers check the
        // result before using it.
        return dynamic_cast<platform::RendezvousLayerStandIn*>(scene->getSDKScene()->getSceneLayer(15));
    }
};

TEST_F(AisModelTest, IsPublished)
{
    ASSERT_NE(model(), nullptr);
    EXPECT_EQ(App::GetInstance()->GetRootContext()->contextProperty("AisModel").value<QObject*>(), model());
}

TEST_F(AisModelTest, TheKindChoosesThePage)
{
    // Every kind gets the same attributes, so a difference in the resulting keys can come only
    // from the kind. Altitude 300.0, for example, is supplied to kind 2 as well, yet "alt" must
    // not appear there.
    const std::map<int, QVariant> attributes{{codes::TargetName, "ONE"},      {codes::TargetCog, 12.0},
                                             {codes::TargetHeading, 14.0},    {codes::TargetAltitude, 300.0},
                                             {codes::TargetAtonType, 5},      {codes::TargetCallSign, "CALL"},
                                             {codes::TargetAisCpa, 0.4},      {codes::TargetNavStatus, 5},
                                             {codes::TargetAtonStatusPage, 7}, {codes::TargetAtonLight, 1}};
    struct Case {
        int kind;
        QStringList present;
        QStringList absent;
    };
    // Kinds 1 and 12 get no page: their type is still reported, but even name and mmsi stay out of
    // the map.
    const Case cases[] = {
        {2, {"name", "cog", "hdg", "cpa", "stsnam", "sts", "callsign", "coords", "mmsi"}, {"alt", "type"}},
        {10, {"stsnam", "cpa"}, {"alt"}},
        {11, {"stsnam", "cpa"}, {"alt"}},
        {4, {"name", "callsign", "mmsi"}, {"cog", "hdg", "stsnam"}},
        {5, {"name", "alt", "cog"}, {"callsign", "stsnam"}},
        {7, {"type", "page", "pageStr", "light", "callsign"}, {"stsnam", "cpa"}},
        {1, {}, {"name", "mmsi"}},
        {12, {}, {"name", "mmsi"}},
    };
    for (const Case& c : cases) {
        // Adding the kind gives each target its own MMSI, 244100002 for kind 2, so the lookup
        // cannot return the target of an earlier row.
        select(c.kind, 244100000 + static_cast<uint>(c.kind), attributes);
        EXPECT_EQ(model()->getSelectedTargetType(), c.kind);
        const QVariantMap map = model()->getSelectedTargetData();
        for (const QString& key : c.present) {
            EXPECT_TRUE(map.contains(key)) << c.kind << " " << key.toStdString();
        }
        for (const QString& key : c.absent) {
            EXPECT_FALSE(map.contains(key)) << c.kind << " " << key.toStdString();
        }
        // Navigation status 5 becomes "Moored", while course and heading pass through as numbers.
        if (c.kind == 2) {
            EXPECT_EQ(map.value("sts"), QVariant("Moored"));
            EXPECT_EQ(map.value("stsnam"), QVariant("Nav.status"));
            EXPECT_EQ(map.value("cog"), QVariant(12.0));
            EXPECT_EQ(map.value("hdg"), QVariant(14.0));
        }
        // The numeric codes are turned into texts here: type 5 and light 1 become the two strings
        // below.
        if (c.kind == 7) {
            EXPECT_EQ(map.value("type"), QVariant("Light, without sectors"));
            EXPECT_EQ(map.value("light"), QVariant("Light ON"));
        }
    }
    App::GetInstance()->GetTargets()->selectTarget(nullptr);
    // With nothing selected the type is -1, which no row above uses, and the map is empty.
    EXPECT_EQ(model()->getSelectedTargetType(), -1);
    EXPECT_TRUE(model()->getSelectedTargetData().isEmpty());
}

TEST_F(AisModelTest, SartTypeTransmittersAreNamedByTheirMmsi)
{
    struct Case {
        uint mmsi;
        const char* status;
    };
    // The navigation status is 14 in every row, so the leading digits decide: 970, 972 and 974
    // each name one device, while 971 falls back to the combined text.
    const Case cases[] = {{970123456, "AIS-SART"}, {972123456, "AIS MOB"}, {974123456, "EPIRB-AIS"},
                          {971123456, "AIS-SART (active), MOB-AIS, EPIRB-AIS"}};
    for (const Case& c : cases) {
        select(6, c.mmsi, {{codes::TargetNavStatus, 14}});
        const QVariantMap map = model()->getSelectedTargetData();
        EXPECT_EQ(map.value("stsnam"), QVariant("Type of device")) << c.mmsi;
        EXPECT_EQ(map.value("sts"), QVariant(c.status)) << c.mmsi;
    }
}

TEST_F(AisModelTest, TimeTexts)
{
    // Seconds are rounded and carried: 0.999 of a minute is 59.94 seconds, which rounds to 60 and
    // becomes 13min 0sec, never 12min 60sec. For a negative time the sign appears once, before the
    // minutes.
    EXPECT_EQ(AisModel::tcpaText(12.999), "13min 0sec");
    EXPECT_EQ(AisModel::tcpaText(12.5), "12min 30sec");
    EXPECT_EQ(AisModel::tcpaText(-2.5), "-2min 30sec");
    struct Case {
        uint64_t seconds;
        const char* text;
    };
    // Exactly 60 and 3600 still use the smaller form, and the next unit starts beyond them. From
    // the hour form on, seconds are dropped: 8100 is 2 hours plus 900 seconds, hence 2h 15m.
    const Case cases[] = {{45, "45s"},      {60, "60s"},          {61, "1m 1sec"}, {330, "5m 30sec"},
                          {3600, "60m 0sec"}, {3660, "1h 1m"}, {8100, "2h 15m"}};
    for (const Case& c : cases) {
        EXPECT_EQ(AisModel::rendezvousTcpaText(c.seconds), QString::fromLatin1(c.text)) << c.seconds;
    }
}

TEST_F(AisModelTest, DictionaryTexts)
{
    // Queries recorded earlier would break the exact comparison below.
    dictionary()->clearQueries();
    const QVariantMap types = model()->getVisibleShipTypes();
    std::vector<std::pair<int, int>> expected;
    for (int value = 0; value <= 99; ++value) {
        expected.emplace_back(52111, value);
    }
    // Comparing whole vectors fixes the order as well as the number: one query for each value from
    // 0 to 99, none repeated.
    EXPECT_EQ(dictionary()->enumQueries(), expected);
    EXPECT_EQ(types.size(), 100);
    EXPECT_EQ(types.value("37"), QVariant("Pleasure Craft"));
    EXPECT_EQ(types.firstKey(), "0");
    EXPECT_EQ(types.keys().at(2), "10") << "ordered as texts";
    EXPECT_EQ(model()->getNavigationalStatusString(1), "At anchor");
    // An unknown navigation status gives an empty text, whereas the AtoN status lookup below
    // answers "N/D".
    EXPECT_EQ(model()->getNavigationalStatusString(16), "");
    EXPECT_EQ(model()->getAtoNStatusString(52127, 99), "N/D");
    EXPECT_EQ(model()->getAtoNTypeString(2), "RACON");
}

TEST_F(AisModelTest, TheOwnAisRecordBesideTheConsole)
{
    // Without an own-ship target the model returns an empty map and logs the reason.
    EXPECT_TRUE(model()->getAisOwnshipData().isEmpty());
    EXPECT_TRUE(logged("failed to get ownship"));
    ais()->setOwnShipTarget(std::make_shared<platform::AisTargetStandIn>(
        211000001, QGeoCoordinate(54.5, 10.5),
        std::map<int, QVariant>{{codes::TargetMmsi, 211000001u},
                                {codes::TargetCog, 101.0},
                                {codes::TargetHeading, 99.0},
                                {codes::TargetFixingDevice, 3},
                                {codes::TargetEtaMonth, 5},
                                {codes::TargetEtaDay, 7},
                                {codes::TargetEtaHour, 9},
                                {codes::TargetEtaMinute, 3},
                                {codes::TargetCcrpA, 100},
                                {codes::TargetName, "OWN"}}));
    const QVariantMap own = model()->getAisOwnshipData();
    EXPECT_EQ(own.value("cog"), QVariant(101.0));
    EXPECT_EQ(own.value("hdg"), QVariant(99.0));
    EXPECT_EQ(own.value("src"), QVariant("GLONASS"));
    // Built from the four ETA attributes, day before month and each padded to two digits: day 7,
    // month 5, 9 hours, 3 minutes.
    EXPECT_EQ(own.value("timeArrival"), QVariant("07.05 09:03"));
    EXPECT_EQ(own.value("mmsi").toUInt(), 211000001u);
    EXPECT_EQ(own.value("ccrpA").toInt(), 100);
    // The latitude comes from the target's coordinate; the attribute map holds none.
    EXPECT_EQ(own.value("lat").toDouble(), 54.5);
    // No destination was supplied, so the key is left out instead of being present with an empty
    // value.
    EXPECT_FALSE(own.contains("dest"));
}

TEST_F(AisModelTest, TheRendezvousComesFromTheDispatcherAndIsDrawn)
{
    // Both answers hold only while the model has received no rendezvous, so they are checked
    // before the feed.
    EXPECT_TRUE(model()->getRendezvousInfo().isEmpty());
    EXPECT_FALSE(model()->centerToRendezvous());
    QSignalSpy received(model(), &AisModel::rendezvousInfoReceived);
    RendezvousInfo info;
    info.found = true;
    info.point = QGeoCoordinate(54.3, 10.7);
    info.time = 1700000000;
    info.timeToCpa = 330;
    info.cpaNm = 0.25;
    info.warning1 = 1;
    info.warning2 = 2;
    // The router calls on the dispatcher's thread.
    ASSERT_TRUE(road->feed(39, info));
    // The signal may arrive after feed() has returned, so the count is polled instead of read
    // once.
    ASSERT_TRUE(ecs_test::waitUntil([&] { return received.count() == 1; }));
    EXPECT_TRUE(received.at(0).at(0).toBool());
    ASSERT_NE(rendezvousLayer(), nullptr);
    EXPECT_TRUE(rendezvousLayer()->info().found);
    const QVariantMap map = model()->getRendezvousInfo();
    // 330 seconds are 5 times 60 plus 30, in the same format as the time texts tested above.
    EXPECT_EQ(map.value("TCPA"), QVariant("5m 30sec"));
    EXPECT_EQ(map.value("CPA").toDouble(), 0.25);
    EXPECT_TRUE(map.value("HAS_WARNING").toBool());
    EXPECT_EQ(map.value("LAT").toDouble(), 54.3);
    EXPECT_TRUE(model()->centerToRendezvous());
    QGeoCoordinate centre;
    ASSERT_TRUE(App::GetInstance()->GetGui()->getScene("main")->getSDKScene()->getSceneCenter(centre));
    // Only the latitude is compared, with a small tolerance because the scene returns a
    // floating-point centre.
    EXPECT_NEAR(centre.latitude(), 54.3, 1e-6);
}

TEST_F(AisModelTest, WithoutTheRendezvousLayerNothingIsSignalled)
{
    // A model of its own over a GUI root whose main scene is not given: no layer is found.
    AisModel alone;
    QSignalSpy received(&alone, &AisModel::rendezvousInfoReceived);
    auto* gui = App::GetInstance()->GetGui();
    IScene* main = gui->getScene("main");
    ASSERT_NE(main, nullptr);
    auto* sdkScene = dynamic_cast<platform::SdkScene*>(main->getSDKScene());
    ASSERT_NE(sdkScene, nullptr);
    // This takes the layer out of the scene the other tests share. The fatal checks on the scene
    // all come before it, so their early return cannot leave the layer dropped.
    ASSERT_TRUE(sdkScene->dropCustomLayer(15));
    RendezvousInfo info;
    info.found = true;
    alone.setRendezvousInfo(info);
    // Restored before the expectations, so the scene is whole again whatever they find.
    sdkScene->createCustomLayer(15);
    EXPECT_EQ(received.count(), 0);
    // The copy is kept all the same.
    EXPECT_FALSE(alone.getRendezvousInfo().isEmpty());
}

TEST_F(AisModelTest, TheSendButtonGivesEachEnabledAisSensorItsVsdAndSsd)
{
    // The disabled sensor sits between two enabled ones, so the result also shows that the loop
    // goes on past it.
    standIn->setSensors({ecs_test::sensor(velmora::sensors::SensorType::AIS, "AIS1"),
                         ecs_test::sensor(velmora::sensors::SensorType::AIS, "AIS0", false),
                         ecs_test::sensor(velmora::sensors::SensorType::AIS, "AIS2")});
    model()->sendDataToAisDevices();
    // The writes are collected only after things have settled; reading them straight after the
    // call could be too early.
    settle();
    std::vector<std::pair<std::string, std::string>> sent;
    for (const auto& write : newWrites()) {
        if (!write.isFile) {
            // An NMEA sentence starts with one delimiter and a two-letter talker, so the three
            // characters from index 3 are its type: "VSD" in a sentence beginning "$AIVSD".
            // substr() throws if the payload has fewer than three characters.
            sent.emplace_back(write.sensorId, write.payload.substr(3, 3));
        }
    }
    // The order counts too: VSD goes before SSD, and one sensor is finished before the next
    // starts.
    const std::vector<std::pair<std::string, std::string>> expected{
        {"AIS1", "VSD"}, {"AIS1", "SSD"}, {"AIS2", "VSD"}, {"AIS2", "SSD"}};
    EXPECT_EQ(sent, expected);
}

TEST_F(AisModelTest, AtonMmsisAndDeactivation)
{
    ais()->addTarget(7, 992000001, {{codes::TargetMmsi, 992000001u}}, QGeoCoordinate(54.0, 10.0));
    ais()->addTarget(2, 244000001, {{codes::TargetMmsi, 244000001u}}, QGeoCoordinate(54.0, 10.0));
    EXPECT_TRUE(model()->isAisAtonByMmsi(992000001));
    EXPECT_FALSE(model()->isAisAtonByMmsi(244000001));
    // An MMSI without any target answers false, the same as a target of another kind.
    EXPECT_FALSE(model()->isAisAtonByMmsi(1));
    model()->deactivateAllAisTargets();
    // Two targets are present but a single manager call is expected, so the model must not
    // deactivate them one by one.
    EXPECT_EQ(road->app.sdk->callLog()->count("AisManager::deactivateAllTargets()"), 1u);
}

} // namespace
