#include <QAbstractItemModelTester>
#include <QDateTime>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "AppModules.h"
#include "GUI/Logbook/LOPsModel.h"
#include "GUI/Logbook/ObservationsModel.h"
#include "TestUtils.h"
#include "logbook/LogbookStandIn.h"
#include "logger/Log.h"
#include "logger/LoggerStandIn.h"
#include "utils/ecsUtils.h"

using velmora::ecs::gui::LOPsModel;
using velmora::ecs::gui::ObservationsModel;

namespace {

constexpr qint64 kIssueMs = 1700000000000;   // 14.11.2023
constexpr qint64 kUpdateMs = 1709800000000;  // 07.03.2024

// Formats in the local time zone, so expected texts built with it follow the zone of the machine
// running the test instead of a fixed date.
QString localDate(qint64 ms)
{
    return QDateTime::fromMSecsSinceEpoch(ms).toString(QStringLiteral("dd.MM.yyyy"));
}

// Sets a distance but leaves the bearing untouched; ObservationForTheLayer depends on that to get
// a line without a bearing.
PositionLine distanceLine(int64_t timeMs, double distance, const std::string& info)
{
    PositionLine line;
    line.sensor = "Pelorus 1";
    line.time = timeMs;
    line.mode = 'D';
    line.distance = distance;
    line.objectName = "Lt Ho";
    line.objectInfo = info;
    line.lat = 54.1;
    line.lon = 10.2;
    return line;
}

class ObservationsPagesTest : public ::testing::Test {
protected:
    ObservationsPagesTest()
    {
        velmora::logger::LOG::setLogger(logger);
        logbook = std::make_shared<platform::LogbookStandIn>(dir.path());
        modules.App()->setLogBook(logbook);
    }
    // Undoes the setup in reverse: the logbook is detached first, while the logger is still
    // installed. This body runs before any member is destroyed.
    ~ObservationsPagesTest() override
    {
        modules.App()->setLogBook({});
        velmora::logger::LOG::setLogger({});
    }
    // Returns void because ASSERT_TRUE needs it. A timeout ends just this helper, not the calling
    // test, so callers assert the row count afterwards.
    static void refreshed(ObservationsModel& page)
    {
        // The spy must exist before refresh() so that a reset emitted during the call is counted
        // too. Waiting for the reset and for isBusy() to turn false keeps a test from reading a
        // half-finished load.
        QSignalSpy resets(&page, &QAbstractItemModel::modelReset);
        page.refresh(QStringLiteral("0"), QStringLiteral("4000000000"), 0);
        ASSERT_TRUE(ecs_test::waitUntil([&] { return resets.count() > 0 && !page.isBusy(); }));
    }
    static QVariant value(const QAbstractItemModel& model, int row, int role)
    {
        return model.data(model.index(row, 0), role);
    }

    // Declared first and therefore destroyed last, so the directory outlasts the fixture's own
    // hold on the logbook that was given its path.
    QTemporaryDir dir;
    ecs_test::AppModules modules;
    std::shared_ptr<platform::LoggerStandIn> logger = std::make_shared<platform::LoggerStandIn>();
    std::shared_ptr<platform::LogbookStandIn> logbook;
};

TEST_F(ObservationsPagesTest, ObservationTexts)
{
    // An absent mode and an unknown mode letter are different cases: the first reads "N/D", the
    // second an empty text.
    struct Case {
        int32_t offset;
        std::optional<int32_t> mode;
        const char* offsetText;
        QString modeText;
    };
    // Offsets are minutes: -90 gives -01:30 and 330 = 5 * 60 + 30 gives +05:30, while zero carries
    // no sign. Keep the offsets distinct, since rows are later identified by this text.
    const std::vector<Case> cases = {{-90, std::nullopt, "-01:30", "N/D"},
                                     {60, 'X', "+01:00", ""},
                                     {0, 'V', "00:00", "Not valid"},
                                     {330, 'e', "+05:30", "Estimated mode"}};
    for (size_t i = 0; i < cases.size(); ++i) {
        LogRecordManualObservation record;
        record.time = 1000000u + i * 1000u;
        record.timeZoneOffset = cases[i].offset;
        record.modeIndicator = cases[i].mode;
        record.lat = 54.0;
        record.lon = 10.0;
        // The first record alone fills the optional fields; the other three leave them unset to
        // exercise the placeholders.
        if (i == 0) {
            record.observedLat = 54.01;
            record.observedLon = 10.02;
            record.discrepancyBearing = 45.5;
            record.discrepancyDistance = 0.25;
            record.applyStatus = true;
            record.cog = 90.0;
            record.hdop = 1.2;
        }
        ASSERT_NE(logbook->seed(record), 0u);
    }
    ObservationsModel page;
    // Attached before the refresh so that the model reset itself is checked. In Fatal mode a
    // broken model contract aborts the test run.
    QAbstractItemModelTester tester(&page, QAbstractItemModelTester::FailureReportingMode::Fatal);
    refreshed(page);
    ASSERT_EQ(page.rowCount(), 4);
    EXPECT_EQ(page.columnCount(), 17);
    // The rows come as the logbook gives them; find each case by its offset text.
    for (const Case& c : cases) {
        // Stays -1 when no row matches, which the assertion after the loop turns into a failure
        // naming the missing offset.
        int row = -1;
        for (int r = 0; r < page.rowCount(); ++r) {
            if (value(page, r, ObservationsModel::timeZoneRole).toString() == QLatin1String(c.offsetText)) {
                row = r;
            }
        }
        ASSERT_GE(row, 0) << c.offsetText;
        EXPECT_EQ(value(page, row, ObservationsModel::modeIndicatorRole).toString(), c.modeText) << c.offsetText;
        // The offset -90 belongs to the one record seeded with the optional values.
        if (c.offset == -90) {
            EXPECT_EQ(value(page, row, ObservationsModel::observedLatRole).toString(),
                      velmora::ecs::ecsUtils::latToStr(54.01));
            const QVariantList misclosure = value(page, row, ObservationsModel::discrepancyRole).toList();
            ASSERT_EQ(misclosure.size(), 2);
            EXPECT_DOUBLE_EQ(misclosure[0].toDouble(), 45.5);
            EXPECT_DOUBLE_EQ(misclosure[1].toDouble(), 0.25);
            EXPECT_EQ(value(page, row, ObservationsModel::applyStatusRole).toString(), "Accepted");
            EXPECT_DOUBLE_EQ(value(page, row, ObservationsModel::cogRole).toDouble(), 90.0);
            EXPECT_DOUBLE_EQ(value(page, row, ObservationsModel::hdopRole).toDouble(), 1.2);
        } else {
            // Missing values have differing placeholders: "N/D" for positions, HDOP and chart, -1
            // for the course, and a pair of -1 for the discrepancy, which keeps its two-element
            // shape.
            EXPECT_EQ(value(page, row, ObservationsModel::observedLatRole).toString(), "N/D");
            EXPECT_EQ(value(page, row, ObservationsModel::observedLonRole).toString(), "N/D");
            EXPECT_EQ(value(page, row, ObservationsModel::discrepancyRole).toList(), (QVariantList{-1.0, -1.0}));
            EXPECT_EQ(value(page, row, ObservationsModel::applyStatusRole).toString(), "Not accepted");
            EXPECT_EQ(value(page, row, ObservationsModel::cogRole).toInt(), -1);
            EXPECT_EQ(value(page, row, ObservationsModel::hdopRole).toString(), "N/D");
            EXPECT_EQ(value(page, row, ObservationsModel::encRole).toString(), "N/D");
        }
    }
    // Four rows end at index 3, so row 4 yields an invalid index and data() must answer with an
    // invalid variant.
    EXPECT_FALSE(page.data(page.index(4, 0), ObservationsModel::timeRole).isValid());
}

TEST_F(ObservationsPagesTest, LinesOfARowAndTheirChartText)
{
    // The two info strings differ just in the update number, 0 against 12, so any difference in
    // the chart text comes from that field.
    const std::string info = "name:DE521010;issue_date:" + std::to_string(kIssueMs) +
                             ";last_update_number:0;last_update_date:" + std::to_string(kUpdateMs);
    const std::string full = "name:DE521010;issue_date:" + std::to_string(kIssueMs) +
                             ";last_update_number:12;last_update_date:" + std::to_string(kUpdateMs);
    LogRecordManualObservation record;
    record.time = 5000;
    record.lines = {distanceLine(5000, 1.5, info), distanceLine(6000, 2.25, full)};
    ASSERT_NE(logbook->seed(record), 0u);
    ObservationsModel page;
    LOPsModel* lines = page.getLOPsModel();
    ASSERT_NE(lines, nullptr);
    QAbstractItemModelTester tester(lines, QAbstractItemModelTester::FailureReportingMode::Fatal);
    refreshed(page);
    ASSERT_EQ(page.rowCount(), 1);

    // With one row loaded, -1 and 1 are the nearest indexes outside the range. Both are refused
    // and leave the line table empty, which also shows that refresh() alone loads no lines.
    EXPECT_FALSE(page.loadLOPs(-1));
    EXPECT_FALSE(page.loadLOPs(1));
    EXPECT_EQ(lines->rowCount(), 0);
    ASSERT_TRUE(page.loadLOPs(0));
    ASSERT_EQ(lines->rowCount(), 2);
    EXPECT_EQ(lines->columnCount(), 9);
    // An update number of 0 ends the text after the issue date, and nothing is cut from it.
    EXPECT_EQ(value(*lines, 0, LOPsModel::encRole).toString(), "DE521010,ISSUE:" + localDate(kIssueMs));
    EXPECT_EQ(value(*lines, 1, LOPsModel::encRole).toString(),
              "DE521010,ISSUE:" + localDate(kIssueMs) + ",UPDN:12,UP DATE:" + localDate(kUpdateMs));
    EXPECT_EQ(value(*lines, 0, LOPsModel::typeRole).toString(), "Distance");
    EXPECT_DOUBLE_EQ(value(*lines, 1, LOPsModel::distanceRole).toDouble(), 2.25);
    EXPECT_EQ(value(*lines, 0, LOPsModel::markRole).toString(), "Lt Ho");
    EXPECT_EQ(value(*lines, 0, LOPsModel::sensorNameRole).toString(), "Pelorus 1");
    EXPECT_EQ(value(*lines, 0, LOPsModel::dateTimeRole).toString(),
              QDateTime::fromMSecsSinceEpoch(5000).toString(QStringLiteral("hh:mm:ss dd/MM/yyyy")));

    // A failed load leaves the lines as they were; clear() empties both tables, telling the views.
    EXPECT_FALSE(page.loadLOPs(7));
    EXPECT_EQ(lines->rowCount(), 2);
    // Created after the refresh, so the single reset counted below belongs to clear().
    QSignalSpy resets(&page, &QAbstractItemModel::modelReset);
    page.clear();
    EXPECT_EQ(resets.count(), 1);
    EXPECT_EQ(page.rowCount(), 0);
    EXPECT_EQ(lines->rowCount(), 0);
}

TEST_F(ObservationsPagesTest, ChartTextRules)
{
    struct Case {
        std::string info;
        QString text;
    };
    // A value of 999 drops its part of the text: in the third case update number 3 is kept but its
    // date is left out. The last case shows that an entry without a colon and an unknown key are
    // skipped, and that the first name stands, giving DE2 and not "after".
    const std::vector<Case> cases = {
        {"", ""},
        {"name:DE1;issue_date:999;last_update_number:999;last_update_date:999", "DE1"},
        {"name:DE1;issue_date:" + std::to_string(kIssueMs) + ";last_update_number:3;last_update_date:999",
         "DE1,ISSUE:" + localDate(kIssueMs) + ",UPDN:3"},
        {"bad;name:DE2;odd:a:b;last_update_number:0;name:after", "DE2"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(LOPsModel::chartText(c.info), c.text) << c.info;
    }
}

TEST_F(ObservationsPagesTest, ObservationForTheLayer)
{
    LogRecordManualObservation record;
    record.observedLat = 54.5;
    PositionLine bearingOnly;
    bearingOnly.mode = 'B';
    bearingOnly.bearing = 123.5;
    // Converted to whole seconds by cutting, not rounding: 7999 ms becomes 7.
    bearingOnly.time = 7999;
    record.lines = {distanceLine(5000, 1.5, ""), bearingOnly};
    const Observation observation = ObservationsModel::toObservation(record);
    ASSERT_EQ(observation.lines.size(), 2u);
    // A distance-only line has no bearing: NaN, not the 0° the narrowed marker would read.
    EXPECT_TRUE(std::isnan(observation.lines[0].bearing));
    EXPECT_FLOAT_EQ(observation.lines[0].distance, 1.5f);
    EXPECT_FLOAT_EQ(observation.lines[1].bearing, 123.5f);
    // A line with no distance of its own comes out with 20, unlike a missing bearing, which
    // becomes NaN.
    EXPECT_FLOAT_EQ(observation.lines[1].distance, 20.0f);
    EXPECT_EQ(observation.lines[1].time, 7);
    EXPECT_EQ(observation.lines[0].sensorKind, -1);
    EXPECT_DOUBLE_EQ(observation.observedLat, 54.5);
    // Latitude and longitude are converted independently: 54.5 survives although the longitude was
    // never set.
    EXPECT_TRUE(std::isnan(observation.observedLon));
    EXPECT_EQ(observation.modeIndicator, '0');
    EXPECT_TRUE(observation.modePresent);
}

} // namespace
