/*
 * Checks that the radar key names and numbers agree wherever they are declared. The Qt enums of
 * the settings store and of the settings model are read through QMetaEnum and compared, entry by
 * entry, with the shared plain tables. Two further checks look at the numbering itself: the step
 * between neighbouring keys, and a set of fixed name and value pairs. The last test covers the
 * lookup from a value back to its name, including values that have none.
 */
#include <gtest/gtest.h>

#include <QMetaEnum>

#include "GUI/Radar/RadarSensorSettingsModel.h"
#include "Settings/RadarSettings.h"
#include "radar/RadarKeys.h"

using velmora::ecs::gui::RadarSensorSettingsModel;
using velmora::ecs::settings::RadarSettings;

namespace {

// Order matters as well as content: entry i of the enum must be entry i of the table.
template <class Enum>
void expectSameAsTable(const radar_keys::Key* table, std::size_t count)
{
    const QMetaEnum meta = QMetaEnum::fromType<Enum>();
    // Compared before the loop, because the loop indexes the table by the enum's count and would
    // read past a shorter table. A failure here leaves only this helper, so the caller goes on to
    // its next comparison.
    ASSERT_EQ(static_cast<std::size_t>(meta.keyCount()), count);
    for (int i = 0; i < meta.keyCount(); ++i) {
        EXPECT_STREQ(meta.key(i), table[i].name) << i;
        EXPECT_EQ(meta.value(i), table[i].value) << table[i].name;
    }
}

} // namespace

TEST(RadarKeysTest, StoreModelAndSharedTableNameTheSameKeys)
{
    ASSERT_EQ(radar_keys::kRadarSettingsCount, 282U);
    expectSameAsTable<RadarSettings::E_RadarSettings>(radar_keys::kRadarSettings, radar_keys::kRadarSettingsCount);
    expectSameAsTable<RadarSensorSettingsModel::E_RadarSettings>(radar_keys::kRadarSettings,
                                                                 radar_keys::kRadarSettingsCount);
    expectSameAsTable<RadarSettings::E_RadarHandlers>(radar_keys::kRadarHandlers, radar_keys::kRadarHandlersCount);
    expectSameAsTable<RadarSensorSettingsModel::E_RadarHandlers>(radar_keys::kRadarHandlers,
                                                                 radar_keys::kRadarHandlersCount);

    // Each next key is the previous plus one, but for the one alias.
    for (std::size_t i = 2; i < radar_keys::kRadarSettingsCount; ++i) {
        // The loop starts at 2, so the step from entry 0 to entry 1 is not checked. With 282
        // entries it looks at 280 steps, one of them 0, so the values rise by 279 in total.
        const int step = radar_keys::kRadarSettings[i].value - radar_keys::kRadarSettings[i - 1].value;
        const bool alias = std::string(radar_keys::kRadarSettings[i].name) == "RPU_REG00_Composite_osc_full_composite_signal";
        EXPECT_EQ(step, alias ? 0 : 1) << radar_keys::kRadarSettings[i].name;
    }

    // The step check is only relative and would still pass if the whole run were shifted, so these
    // pairs pin absolute numbers. RPU_REG_FIRST and the alias share 1134.
    const struct {
        const char* name;
        int value;
    } anchors[] = {{"OverlayOn", 1002},
                   {"RadarCurrentId", 1006},
                   {"CHANNEL_REJECTED", 1015},
                   {"RadarHandlerType", 1017},
                   {"RadarAdjust_DistancePresentation", 1024},
                   {"RangeNm", 1053},
                   {"RangeNm_list", 1058},
                   {"RangeNm_id", 1059},
                   {"RPU_REG_FIRST", 1134},
                   {"RPU_REG00_Composite_osc_full_composite_signal", 1134},
                   {"RPU_REG_END", 1197},
                   {"TALVO_transmit", 1214},
                   {"TALVO_pulse_list", 1217},
                   {"TALVO_interference_rejection_list", 1219},
                   {"TALVO_END", 1245},
                   {"END_OVERLAY_SETTINGS", 1246},
                   {"SettingsReset", 1253},
                   {"ARPA_Tracking_ON", 1254},
                   {"LAST_PARAM", 1279}};
    const QMetaEnum model = QMetaEnum::fromType<RadarSensorSettingsModel::E_RadarSettings>();
    const QMetaEnum store = QMetaEnum::fromType<RadarSettings::E_RadarSettings>();
    for (const auto& anchor : anchors) {
        // keyToValue() returns -1 for an unknown name and clears ok, so ok tells a missing name
        // from a wrong number. Each call sets it anew.
        bool ok = false;
        EXPECT_EQ(model.keyToValue(anchor.name, &ok), anchor.value) << anchor.name;
        EXPECT_TRUE(ok);
        EXPECT_EQ(store.keyToValue(anchor.name, &ok), anchor.value) << anchor.name;
        EXPECT_TRUE(ok);
    }
}

TEST(RadarKeysTest, NameOfAKey)
{
    EXPECT_EQ(RadarSensorSettingsModel::key(RadarSensorSettingsModel::RangeNm), "RangeNm");
    // 999 and 1280 are not keys, 1280 being one past LAST_PARAM at 1279. Such a value gives an
    // empty name.
    EXPECT_EQ(RadarSensorSettingsModel::key(static_cast<RadarSensorSettingsModel::E_RadarSettings>(999)), "");
    EXPECT_EQ(RadarSensorSettingsModel::key(static_cast<RadarSensorSettingsModel::E_RadarSettings>(1280)), "");
}
