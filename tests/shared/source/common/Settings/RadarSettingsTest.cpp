#include <QSignalSpy>
#include <QVector>

#include <gtest/gtest.h>

#include <cmath>

#include "AppModules.h"
#include "Settings/RadarSettings.h"
#include "event_dispatch/payloads/RadarSettingMsg.h"
#include "SettingsTestEnvironment.h"

using velmora::ecs::settings::RadarSettings;
using Key = RadarSettings::E_RadarSettings;
using velmora::event_dispatch::EventIdentity;

namespace {

class RadarSettingsTest : public ::testing::Test {
protected:
    RadarSettingsTest() { spy = std::make_unique<QSignalSpy>(&radar, &RadarSettings::settingChanged); }

    void receiveAll(const RadarSettings::SettingsMap& map, const std::string& sender = "radar")
    {
        radar.onEvent(47, EventIdentity::now(sender), std::any(map));
    }
    static RadarSettings::SettingsMap threeRadars()
    {
        RadarSettings::SettingsMap map;
        map[-1] = {{"RadarCurrentId", 0}, {"RadarHandlerType_list", QStringList{"Demo", "RTE"}}};
        map[0] = {{"RangeNm", 1.5}, {"TALVO_transmit", false}, {"NotAKey", 1}};
        map[1] = {{"RangeNm", 3.0}};
        return map;
    }
    std::vector<RadarSettings::SettingMessage> sentSets()
    {
        modules.dispatcher->flush();
        std::vector<RadarSettings::SettingMessage> messages;
        for (const auto& event : modules.dispatcher->sent(48)) {
            EXPECT_EQ(event.sender.name, "RadarSettings");
            messages.push_back(std::any_cast<RadarSettings::SettingMessage>(event.payload));
        }
        return messages;
    }

    ecs_test::SettingsTestEnvironment env;
    ecs_test::AppModules modules;
    RadarSettings radar;
    std::unique_ptr<QSignalSpy> spy;
};

} // namespace

TEST_F(RadarSettingsTest, KeysAndTheirTexts)
{
    using velmora::ecs::settings::keyId;
    using velmora::ecs::settings::keyStr;
    EXPECT_EQ(QMetaEnum::fromType<Key>().keyCount(), 282);
    EXPECT_EQ(keyStr(RadarSettings::ColorScheme), "ColorScheme");
    EXPECT_EQ(static_cast<int>(RadarSettings::ColorScheme), 1028);
    EXPECT_EQ(static_cast<int>(RadarSettings::TALVO_transmit), 1214);
    EXPECT_EQ(static_cast<int>(RadarSettings::ARPA_Tracking_ON), 1254);
    EXPECT_EQ(keyStr(static_cast<Key>(1134)), "RPU_REG_FIRST");
    EXPECT_EQ(static_cast<int>(RadarSettings::RPU_REG00_Composite_decoder_mode_id), 1135);
    EXPECT_EQ(keyStr(static_cast<Key>(1280)), "");
    Key key = RadarSettings::UNDEF_PARAM;
    EXPECT_TRUE(keyId("LAST_PARAM", key));
    EXPECT_EQ(static_cast<int>(key), 1279);
    EXPECT_FALSE(keyId("NotAKey", key));
    EXPECT_EQ(static_cast<int>(key), 1279);

    EXPECT_EQ(velmora::ecs::settings::toString({}), "");
    EXPECT_EQ(velmora::ecs::settings::toString({"Link: down", "retrying"}), "<br><b>Link: down</b></br><br>retrying</br>");
}

TEST_F(RadarSettingsTest, NothingIsSentBeforeTheWholeMapArrived)
{
    radar.setSetting(0, RadarSettings::TALVO_transmit, true);
    EXPECT_TRUE(sentSets().empty());
    EXPECT_FALSE(radar.getSetting(0, RadarSettings::TALVO_transmit).isValid());
}

TEST_F(RadarSettingsTest, WholeMapIsAnnouncedAndLocalChangesGoOutOnce)
{
    receiveAll(threeRadars());
    // -1 first, then each radar in ascending order, keys in text order; unknown keys are not announced.
    ASSERT_EQ(spy->count(), 5);
    EXPECT_EQ(spy->at(0).at(0).toInt(), -1);
    EXPECT_EQ(spy->at(0).at(1).value<Key>(), RadarSettings::RadarCurrentId);
    EXPECT_EQ(spy->at(2).at(0).toInt(), 0);
    EXPECT_EQ(spy->at(2).at(1).value<Key>(), RadarSettings::RangeNm);
    EXPECT_EQ(spy->at(4).at(0).toInt(), 1);
    spy->clear();

    radar.setSetting(0, RadarSettings::TALVO_transmit, false);        // unchanged
    radar.setSetting(0, RadarSettings::TALVO_transmit, QVariant());   // invalid
    radar.setSetting(0, RadarSettings::ColorOpacity, std::nan(""));   // not a number
    radar.setSetting(0, RadarSettings::TALVO_transmit, true);
    const auto sent = sentSets();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].first, 0);
    EXPECT_EQ(sent[0].second.first, 1214);
    EXPECT_TRUE(sent[0].second.second.toBool());
    EXPECT_TRUE(radar.getSetting(0, RadarSettings::TALVO_transmit).toBool());
    // A local change is not announced to the local listeners.
    EXPECT_EQ(spy->count(), 0);
}

TEST_F(RadarSettingsTest, ReadsOfSpecialKeys)
{
    auto map = threeRadars();
    map[0].insert("VideoChannelDiagnosticReport", QStringList{"Video: lost", "check cable"});
    map[0].insert("ControlChannelDiagnosticReport", 42);
    map[1].insert("VideoChannelDiagnosticReport", "ok");
    map[0].insert("OscillogramData", QVariant::fromValue(QVector<unsigned char>{1, 2, 250}));
    receiveAll(map);

    EXPECT_EQ(radar.getSetting(0, RadarSettings::RangeNm).toString(), "Range 1.50 nm");
    EXPECT_EQ(radar.getSetting(7, RadarSettings::RangeNm).toString(), "Range 0.00 nm");
    EXPECT_EQ(radar.getSetting(0, RadarSettings::VideoChannelDiagnosticReport).toString(),
              "<br><b>Video: lost</b></br><br>check cable</br>");
    EXPECT_EQ(radar.getSetting(0, RadarSettings::ControlChannelDiagnosticReport).toString(), "");
    EXPECT_EQ(radar.getSetting(1, RadarSettings::VideoChannelDiagnosticReport).toString(), "ok");
    EXPECT_EQ(radar.getSetting(0, RadarSettings::NmeaMsg), QVariant(QString()));
    EXPECT_EQ(radar.getOscillogram(0), (QList<uint8_t>{1, 2, 250}));
    EXPECT_TRUE(radar.getOscillogramRPU(0).isEmpty());
    // Reading an unknown radar answers nothing and adds nothing.
    EXPECT_FALSE(radar.getSetting(2, RadarSettings::TALVO_transmit).isValid());
    EXPECT_FALSE(radar.setSettingImpl(2, RadarSettings::TALVO_transmit, true));
    EXPECT_TRUE(env.log().contains("radarId out of range !"));
}

TEST_F(RadarSettingsTest, HandlerTypeChangeClearsTheDiagnosticReports)
{
    auto map = threeRadars();
    map[0].insert("VideoChannelDiagnosticReport", "old video");
    map[0].insert("ControlChannelDiagnosticReport", "old control");
    receiveAll(map);

    radar.setSetting(0, RadarSettings::RadarHandlerType_id, 2);

    EXPECT_EQ(radar.getSetting(0, RadarSettings::VideoChannelDiagnosticReport).toString(), "");
    EXPECT_EQ(radar.getSetting(0, RadarSettings::ControlChannelDiagnosticReport).toString(), "");
}

TEST_F(RadarSettingsTest, SingleValuesFromOthersAreAppliedAndAnnounced)
{
    receiveAll(threeRadars());
    spy->clear();

    radar.onEvent(48, EventIdentity::now("RadarSettings"),
                  std::any(RadarSettings::SettingMessage(0, {1214, true})));
    EXPECT_EQ(spy->count(), 0);

    radar.onEvent(48, EventIdentity::now("radar"), std::any(RadarSettings::SettingMessage(0, {1214, true})));
    radar.onEvent(48, EventIdentity::now(""), std::any(RadarSettingMsg{1, 1053, 6.0}));
    radar.onEvent(48, EventIdentity::now("radar"), std::any(RadarSettings::SettingMessage(5, {1214, true})));
    radar.onEvent(48, EventIdentity::now("radar"), std::any(QString("junk")));
    radar.onEvent(47, EventIdentity::now("radar"), std::any(42));

    ASSERT_EQ(spy->count(), 3);
    EXPECT_TRUE(radar.getSetting(0, RadarSettings::TALVO_transmit).toBool());
    EXPECT_EQ(radar.getSetting(1, RadarSettings::RangeNm).toString(), "Range 6.00 nm");
    EXPECT_EQ(spy->at(2).at(0).toInt(), 5);
    EXPECT_TRUE(env.log().contains("radarId out of range !"));
    EXPECT_TRUE(env.log().contains("*****RadarSettings::onEvent from radar48; cast failed"));
    EXPECT_TRUE(env.log().contains("*****RadarSettings::onEvent from radar47; cast failed"));
    EXPECT_TRUE(env.log().contains("*****RadarSettings::onEvent from radar47 1"));
}
