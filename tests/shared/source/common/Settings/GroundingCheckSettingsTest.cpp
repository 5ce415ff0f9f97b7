#include <QSignalSpy>

#include <gtest/gtest.h>

#include "Settings/GroundingCheckSettings.h"
#include "SettingsTestEnvironment.h"

using velmora::ecs::settings::GroundingCheckSettings;
using GroundingKey = GroundingCheckSettings::E_GroundingCheckSettings;

namespace {

class GroundingCheckSettingsTest : public ::testing::Test {
protected:
    ecs_test::SettingsTestEnvironment env;
};

QJsonObject defaultsWith(const std::map<GroundingKey, bool>& changes)
{
    QFile resource(":/Tarne/defaults_settings/groundingCheck.json");
    resource.open(QIODevice::ReadOnly);
    QJsonObject object = QJsonDocument::fromJson(resource.readAll()).object();
    const QMetaEnum keys = QMetaEnum::fromType<GroundingKey>();
    for (const auto& change : changes) {
        object.insert(keys.valueToKey(change.first), change.second);
    }
    return object;
}

} // namespace

TEST_F(GroundingCheckSettingsTest, FullCheckFlagsFollowTheFilterGroupsOnLoad)
{
    std::map<GroundingKey, bool> allSpecial;
    for (int k = GroundingCheckSettings::FILTER_ANCHORAGE_AREA; k <= GroundingCheckSettings::FILTER_TRAFFIC_SEPARATION_ZONE;
         ++k) {
        allSpecial[static_cast<GroundingKey>(k)] = true;
    }
    std::map<GroundingKey, bool> allFilters = allSpecial;
    for (int k = GroundingCheckSettings::FILTER_INFORMATION_AREAS; k <= GroundingCheckSettings::FILTER_MISCELLANEOUS;
         ++k) {
        allFilters[static_cast<GroundingKey>(k)] = true;
    }
    std::map<GroundingKey, bool> parentsOff = allFilters;
    parentsOff[GroundingCheckSettings::FILTER_AREAS_WITH_SPECIAL_CONDITIONS] = false;
    parentsOff[GroundingCheckSettings::FILTER_USER_DEFINED_AREAS_FOR_WHICH_SPECIAL_CONDITION_EXIST] = false;
    std::map<GroundingKey, bool> allButShipRouting = allFilters;
    allButShipRouting[GroundingCheckSettings::FILTER_SHIP_ROUTING_SYSTEMS_AND_FERRY_ROUTES] = false;

    struct Case {
        const char* name;
        std::map<GroundingKey, bool> changes;
        bool special;
        bool user;
    };
    const Case cases[] = {
        {"defaults", {}, false, false},
        {"all special areas", allSpecial, true, false},
        {"all filters, parents off", parentsOff, true, true},
        {"all but ship routing", allButShipRouting, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ecs_test::SettingsTestEnvironment caseEnv;
        caseEnv.write("groundingCheck.json", QJsonDocument(defaultsWith(c.changes)).toJson());
        GroundingCheckSettings settings(caseEnv.directory());
        QSignalSpy specialSpy(&settings, &GroundingCheckSettings::specalAreasFullCheckChanged);
        QSignalSpy userSpy(&settings, &GroundingCheckSettings::userAreaFullCheckChanged);

        ASSERT_TRUE(settings.loadSettings());

        EXPECT_EQ(settings.specalAreasFullCheck(), c.special);
        EXPECT_EQ(settings.userAreaFullCheck(), c.user);
        EXPECT_EQ(specialSpy.count(), c.special ? 1 : 0);
        EXPECT_EQ(userSpy.count(), c.user ? 1 : 0);
    }
}

TEST_F(GroundingCheckSettingsTest, FlagsFollowASetOnlyWhenRecomputed)
{
    std::map<GroundingKey, bool> all;
    for (int k = GroundingCheckSettings::FILTER_NAVIGATIONAL_HAZARDS; k <= GroundingCheckSettings::FILTER_MISCELLANEOUS;
         ++k) {
        all[static_cast<GroundingKey>(k)] = true;
    }
    env.write("groundingCheck.json", QJsonDocument(defaultsWith(all)).toJson());
    GroundingCheckSettings settings(env.directory());
    ASSERT_TRUE(settings.loadSettings());
    ASSERT_TRUE(settings.specalAreasFullCheck());
    QSignalSpy specialSpy(&settings, &GroundingCheckSettings::specalAreasFullCheckChanged);

    settings.setSetting(GroundingCheckSettings::FILTER_CAUTION_AREA, false);
    EXPECT_TRUE(settings.specalAreasFullCheck());

    settings.calcSpecialAndUserAreasChecked();
    EXPECT_FALSE(settings.specalAreasFullCheck());
    EXPECT_TRUE(settings.userAreaFullCheck());
    ASSERT_EQ(specialSpy.count(), 1);
    EXPECT_FALSE(specialSpy.at(0).at(0).toBool());
}

TEST_F(GroundingCheckSettingsTest, MissingFilterIsRestoredAndTheExtraDefaultKeyGoesAtTheFirstSave)
{
    QJsonObject file = defaultsWith({});
    file.remove("FILTER_MISCELLANEOUS");
    env.write("groundingCheck.json", QJsonDocument(file).toJson());
    GroundingCheckSettings settings(env.directory());

    ASSERT_TRUE(settings.loadSettings());

    EXPECT_EQ(settings.getRestoredSettings(), QStringList{"FILTER_MISCELLANEOUS"});
    EXPECT_TRUE(env.log().contains("setting is null or not existing: FILTER_MISCELLANEOUS"));
    const QJsonObject written = env.readObject("groundingCheck.json");
    EXPECT_FALSE(written.value("FILTER_MISCELLANEOUS").toBool(true));
    EXPECT_FALSE(written.contains("HEIGHT_CLEARANCE"));
    EXPECT_EQ(written.size(), GroundingCheckSettings::LENGTH);
    EXPECT_FALSE(settings.userAreaFullCheck());
}

TEST_F(GroundingCheckSettingsTest, UnsavedPriorityReturnsToTheFileValueOnReload)
{
    GroundingCheckSettings settings(env.directory());
    ASSERT_TRUE(settings.loadSettings());
    settings.setSetting(GroundingCheckSettings::ALERT_PRIORITY, 1, false);
    QSignalSpy spy(&settings, &GroundingCheckSettings::settingChanged);

    ASSERT_TRUE(settings.loadSettings());

    EXPECT_EQ(settings.getSetting(GroundingCheckSettings::ALERT_PRIORITY).toInt(), 0);
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy.at(0).at(0).value<GroundingKey>(), GroundingCheckSettings::ALERT_PRIORITY);
}
