/*
 * Checks the texts the settings model builds from the diagnostic reports of the radar being
 * edited. A test gives the model its radars, chooses one with editRadar(), hands in reports
 * through setInfo() and reads the text getters. A report is a map of groups, where a group is a
 * table of records or a further map of groups. The full text renders the report as HTML with
 * headings, while the other getters pick certain groups and give plain "name = value" lines. The
 * order of the groups and the records that are left out are part of what is checked.
 */
#include <gtest/gtest.h>

#include <memory>

#include "GUI/Radar/RadarSensorSettingsModel.h"
#include "event_dispatch/payloads/RadarSettingMsg.h"
#include "radar/RadarRecords.h"

using SettingsModel = velmora::ecs::gui::RadarSensorSettingsModel;

namespace {

// Builds a group as the model receives it, a vector of records inside a QVariant. The third field
// is 7 in every record and turns up in none of the expected texts, which use only the first two.
QVariant table(std::initializer_list<std::pair<const char*, const char*>> lines)
{
    QVector<MonitoringRecord> records;
    for (const auto& line : lines) {
        records.push_back({line.first, line.second, 7});
    }
    return QVariant::fromValue(records);
}

// The monitoring texts read the reports of the radar being edited.
class RadarMonitoringTextsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Each test gets a new model, so no report is carried over. The radars must be in the map
        // before a test edits or reports on them; 0 and 1 are two radars of the same handler type.
        model = std::make_unique<SettingsModel>();
        model->setSettingsMap({{-1, {}}, {0, {{"DisplayedName", "A"}, {"RadarHandlerType", 0}}},
                               {1, {{"DisplayedName", "B"}, {"RadarHandlerType", 0}}}});
    }
    void report(int radar, int key, const QVariantMap& value) { model->setInfo(RadarSettingMsg{radar, key, value}); }
    // Collects the text getters so that a test can require all of them to be empty at once.
    std::vector<QString> allTexts() const
    {
        return {model->getFullVideoInfo(),
                model->getFullChannelDiagInfo(),
                model->getVideoInfo(),
                model->getChannelInfo_TALVO_Video(),
                model->getOscInfo(),
                model->getChannelInfo(),
                model->getChannelInfo_TALVO_Control(),
                model->getChannelInfo_TALVO_Status(),
                model->getChannelInfo_TALVO_StatusBC(),
                model->getRlsInfo()};
    }

    std::unique_ptr<SettingsModel> model;
    // Holds both shapes of a group: "Antenna" is a map with a table inside it, "Connection" is a
    // table directly.
    const QVariantMap bearingsReport{
        {"Antenna", QVariantMap{{"Bearings sensor", table({{"radar", "ok"}, {"encoder", "4096"}})}}},
        {"Connection", table({{"state", "up"}})}};
};

TEST_F(RadarMonitoringTextsTest, WholeReportAsHtmlAndTheBearingsLinesWithoutTheRadarRecord)
{
    model->editRadar(0);
    report(0, SettingsModel::VideoChannelDiagnosticReport, bearingsReport);
    // A nested group gives its outer heading, then its inner heading, then its records. "Antenna"
    // comes before "Connection" because a QVariantMap is sorted by key.
    EXPECT_EQ(model->getFullVideoInfo(), "<br><b>Antenna</b></br>"
                                         "<br><b>Bearings sensor</b></br>"
                                         "<br>radar = ok</br>"
                                         "<br>encoder = 4096</br>"
                                         "<br><b>Connection</b></br>"
                                         "<br>state = up</br>");
    // Of the two bearings records the one named "radar" is dropped, which leaves "encoder". Plain
    // texts have no headings and end each line with a newline.
    EXPECT_EQ(model->getRlsInfo(), "encoder = 4096\n");
    EXPECT_EQ(model->getVideoInfo(), "state = up\n");
    EXPECT_EQ(model->getChannelInfo_TALVO_Video(), "state = up\n");
    EXPECT_EQ(model->toString(bearingsReport), model->getFullVideoInfo());
}

TEST_F(RadarMonitoringTextsTest, HtmlOrderAndPlainValues)
{
    // Upper case sorts before lower case; a plain value is a heading alone.
    const QVariantMap map{{"beta", table({{"x", "1"}})}, {"Zulu", "text"}, {"Alpha", 5}};
    EXPECT_EQ(model->toString(map), "<br><b>Alpha</b></br><br><b>Zulu</b></br><br><b>beta</b></br><br>x = 1</br>");
    EXPECT_EQ(model->toString({}), "");
}

TEST_F(RadarMonitoringTextsTest, EveryGroupFromItsPlace)
{
    model->editRadar(1);
    // The groups are filled with distinct names and values, so each expected line below can be
    // traced to exactly one place in the two reports.
    report(1, SettingsModel::VideoChannelDiagnosticReport,
           {{"Connection.Oscillogram", table({{"osc", "up"}})},
            {"Trigger period estimation", table({{"t", "1"}})},
            {"Signal fault monitoring", table({{"s", "2"}})},
            {"Video", table({{"v", "3"}})},
            {"Antenna", QVariantMap{{"Rotation speed", table({{"rpm", "24"}})},
                                    {"Bearings sensor", table({{"radar-processor", "ok"}, {"b", "5"}})}}}});
    report(1, SettingsModel::ControlChannelDiagnosticReport,
           {{"Connection", table({{"c", "up"}})},
            {"Connections", QVariantMap{{"Control", table({{"k", "1"}})},
                                        {"Status", table({{"st", "2"}, {"st2", "3"}})},
                                        {"Status Broadcast", table({{"bc", "4"}})}}}});
    // "Connection.Oscillogram" is a single top-level key containing a dot, not a path into a
    // nested map.
    EXPECT_EQ(model->getOscInfo(), "osc = up\n");
    // The lines follow a fixed order of groups, not the map's order, in which "Antenna" would come
    // first. From the bearings group "radar-processor" is left out just as "radar" is, so only b =
    // 5 remains.
    EXPECT_EQ(model->getRlsInfo(), "t = 1\ns = 2\nv = 3\nrpm = 24\nb = 5\n");
    // This and the three checks after it read the control channel report; its nested "Connections"
    // map is separate from its "Connection" table.
    EXPECT_EQ(model->getChannelInfo(), "c = up\n");
    EXPECT_EQ(model->getChannelInfo_TALVO_Control(), "k = 1\n");
    EXPECT_EQ(model->getChannelInfo_TALVO_Status(), "st = 2\nst2 = 3\n");
    EXPECT_EQ(model->getChannelInfo_TALVO_StatusBC(), "bc = 4\n");
    // The video report has no plain "Connection" group here. Neither "Connection.Oscillogram" nor
    // the control report's "Connection" may be taken in its place.
    EXPECT_EQ(model->getVideoInfo(), "");

    report(1, SettingsModel::VideoChannelDiagnosticReport, {{"Video", table({{"v", "9"}})}});
    // A new report replaces the old one for that key as a whole. Had the two been merged, the
    // lines for t, s, rpm and b would still be there.
    EXPECT_EQ(model->getRlsInfo(), "v = 9\n");
}

TEST_F(RadarMonitoringTextsTest, NothingWithoutAnEditedRadarOrBeforeTheFirstReport)
{
    model->editRadar(0);
    // A radar is being edited but nothing has been reported yet, so the getters have to cope with
    // a missing report and give empty text.
    for (const QString& text : allTexts()) {
        EXPECT_EQ(text, "");
    }
    report(0, SettingsModel::VideoChannelDiagnosticReport, bearingsReport);
    // Another radar's report is not the edited one's.
    model->editRadar(1);
    EXPECT_EQ(model->getFullVideoInfo(), "");
    // From here on no radar is being edited, which must also give empty texts although radar 0's
    // report was handed in.
    model->cancelEditing();
    for (const QString& text : allTexts()) {
        EXPECT_EQ(text, "");
    }
}

} // namespace
