/*
 * Checks which chart cells a route search returns for a leg sailed as a rhumb line or as a great
 * circle, on a given date, and how a single piece of track is tested against a box at the 180°
 * meridian. The first test builds its cells from a JSON fixture and reads the groups back as names
 * through one reused output vector. The second calls the box test directly with plain coordinates.
 */
#include <gtest/gtest.h>

#include <QDateTime>

#include "chart/ChartFixture.h"
#include "managers/RouteCoverage.h"
#include "routes/RouteRecords.h"

using platform::RouteCoverage;

namespace {

// Along the 60th parallel from 0°E to 20°E the rhumb line stays on the parallel and the great
// circle bows north to about 60.38°N at 10°E.
const char* const kFixture = R"({
  "cells": [
    {"name": "NORTH", "dataset": "S1", "bbox": [60.2, 9.5, 60.5, 10.5], "scale": 50000, "issued": "2020-01-01"},
    {"name": "RHUMB", "dataset": "S1", "bbox": [59.95, 9.5, 60.05, 10.5], "scale": 50000, "issued": "2020-01-01"},
    {"name": "AWAY", "dataset": "S1", "bbox": [10.0, 9.5, 11.0, 10.5], "scale": 50000},
    {"name": "LATE", "dataset": "S2", "bbox": [59.5, 1.5, 60.5, 2.5], "scale": 50000, "issued": "2027-01-01"},
    {"name": "GONE", "dataset": "S2", "bbox": [59.5, 2.5, 60.5, 3.5], "scale": 50000, "withdrawn": "2026-01-01"},
    {"name": "KEPT", "dataset": "S2", "bbox": [59.9, 14.5, 60.6, 15.5], "scale": 50000, "issued": "2020-01-01"},
    {"name": "THIN", "dataset": "S3", "bbox": [59.99, 5.0001, 60.01, 5.0003], "scale": 5000}
  ]
})";

// Two waypoints, 60°N 0°E and 60°N 20°E; geometry 0 sails the leg as a rhumb line, 1 as a great
// circle.
Route parallelRoute(int legGeometry)
{
    Route route;
    for (double lon : {0.0, 20.0}) {
        Waypoint waypoint;
        waypoint.position = QGeoCoordinate(60.0, lon);
        waypoint.legGeometry = legGeometry;
        route.waypoints.push_back(waypoint);
    }
    return route;
}

// Keeps the order of the groups and of the cells within them, so the expectations compare both.
std::vector<std::vector<QString>> names(const std::vector<std::vector<std::shared_ptr<IChartCell>>>& groups)
{
    std::vector<std::vector<QString>> out;
    for (const auto& group : groups) {
        out.emplace_back();
        for (const auto& cell : group) {
            QString name;
            cell->getName(name);
            out.back().push_back(name);
        }
    }
    return out;
}

int64_t atMs(int year, int month, int day) { return QDateTime(QDate(year, month, day), QTime(0, 0), Qt::UTC).toMSecsSinceEpoch(); }

TEST(RouteCoverageTest, LegsAreSailedByTheirGeometryAndCellsJudgedAtTheDateAndGroupedByDataset)
{
    QString error;
    const auto fixture = platform::ChartFixture::fromJson(kFixture, error);
    ASSERT_TRUE(fixture) << error.toStdString();
    std::vector<std::vector<std::shared_ptr<IChartCell>>> groups;

    // On 1 June 2026 LATE is not yet issued and GONE is already withdrawn. THIN is 0.0002° of
    // longitude wide, about 11 m here, so the leg has to be tested as a continuous line; spaced
    // sample points could step over it.
    RouteCoverage::find(*fixture, parallelRoute(0), atMs(2026, 6, 1), groups);
    EXPECT_EQ(names(groups), (std::vector<std::vector<QString>>{{"RHUMB"}, {"KEPT"}, {"THIN"}}));

    // At 5°E the great circle is already north of 60.01°, which drops THIN, while KEPT reaches
    // from 59.9° to 60.6° and is met by both lines.
    RouteCoverage::find(*fixture, parallelRoute(1), atMs(2026, 6, 1), groups);
    EXPECT_EQ(names(groups), (std::vector<std::vector<QString>>{{"NORTH"}, {"KEPT"}}));

    // Before the withdrawal and after the late cell's issue.
    RouteCoverage::find(*fixture, parallelRoute(0), atMs(2025, 6, 1), groups);
    EXPECT_EQ(names(groups), (std::vector<std::vector<QString>>{{"RHUMB"}, {"GONE", "KEPT"}, {"THIN"}}));
    RouteCoverage::find(*fixture, parallelRoute(0), atMs(2027, 6, 1), groups);
    EXPECT_EQ(names(groups), (std::vector<std::vector<QString>>{{"RHUMB"}, {"LATE", "KEPT"}, {"THIN"}}));

    // A lone waypoint inside a cell; no waypoint at all.
    Route one = parallelRoute(0);
    one.waypoints.resize(1);
    one.waypoints[0].position = QGeoCoordinate(60.0, 15.0);
    RouteCoverage::find(*fixture, one, atMs(2026, 6, 1), groups);
    EXPECT_EQ(names(groups), (std::vector<std::vector<QString>>{{"KEPT"}}));
    // The vector still holds KEPT from the call before, so it has to be cleared even when there is
    // nothing to search.
    RouteCoverage::find(*fixture, Route{}, atMs(2026, 6, 1), groups);
    EXPECT_TRUE(groups.empty());
}

TEST(RouteCoverageTest, PiecesMeetBoxesAcrossTheAntimeridian)
{
    struct Case {
        double lat1, lon1, lat2, lon2;
        bool meets;
    };
    // Box from 179.95°E to 180° and 1°S to 1°N.
    const Case cases[] = {
        {0.0, 179.9, 0.0, -179.9, true},  {0.0, -179.9, 0.0, 179.9, true}, {0.0, 179.0, 0.0, 179.5, false},
        {2.0, 179.9, 2.0, -179.9, false}, {-2.0, 179.97, 2.0, 179.97, true}, {0.5, 179.96, 0.5, 179.96, true},
    };
    // The first two cases cross 180° in either direction, a step of 0.2° and not of 359.8°. The
    // fifth runs up 179.97°E with both ends outside the box, so testing end points is not enough;
    // the sixth is a single point inside it.
    for (const Case& c : cases) {
        EXPECT_EQ(RouteCoverage::segmentMeetsBox(c.lat1, c.lon1, c.lat2, c.lon2, -1.0, 179.95, 1.0, 180.0), c.meets)
            << c.lat1 << "," << c.lon1 << " -> " << c.lat2 << "," << c.lon2;
    }
}

} // namespace
