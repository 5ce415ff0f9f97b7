#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "logbook/LogRecords.h"

namespace ecs_test {

// The widest time range of the select calls: every record.
inline constexpr uint64_t kAll = std::numeric_limits<uint64_t>::max();

// A settings record with every one of its members present and distinct.
template <class Record>
Record fullSettingsRecord(uint64_t timeMs)
{
    Record r;
    r.time = timeMs;
    r.timeZoneOffset = 180;
    r.currentDraught = 7.25;
    r.designedWaterlineDraught = 6.5;
    r.underKeelAllowance = 1.5;
    r.waterLevelCorrection = -0.35;
    r.safetyContour = 10.0;
    r.safetyDepth = 12.5;
    r.prohibitedAreasDistance = 926.0;
    r.hazardDetectionDistance = 1.852;
    r.hazardDetectionTime = 360;
    r.targetActivationDistance = 11.112;
    r.excludedDisplayGroups = std::vector<std::string>{"viewing_group.33010", "texts.11"};
    r.addedDisplayGroups = std::vector<std::string>{};
    r.scale = 50000;
    r.orientation = 3;
    r.trueMotion = true;
    r.activatedRoute = "Tarne \xe2\x86\x92 Vel";
    r.palette = 2;
    r.sound = true;
    r.radarImage = false;
    r.ais = true;
    r.conditionalTime = false;
    r.riverMode = 1;
    r.scamin = true;
    r.ccrpToBow = 100.1;
    r.ccrpToStern = 20.2;
    r.ccrpToPort = 8.3;
    r.ccrpToStarboard = 8.4;
    r.gps1Along = 1.1;
    r.gps1Across = -1.2;
    r.gps2Along = 2.1;
    r.gps2Across = -2.2;
    r.radar1Along = 3.1;
    r.radar1Across = -3.2;
    r.radar2Along = 4.1;
    r.radar2Across = -4.2;
    r.transducerAlong = 5.1;
    r.transducerAcross = -5.2;
    r.transducerOffsetCwl = 4.75;
    r.verticalDimensionCwl = 38.0;
    r.rmsInputMode = 'm';
    r.catzocInputMode = 'a';
    r.catzocValue = 3.0;
    return r;
}

inline void expectSameSettings(const LogRecordSettings& a, const LogRecordSettings& b)
{
    EXPECT_EQ(a.time, b.time);
    EXPECT_EQ(a.timeZoneOffset, b.timeZoneOffset);
    EXPECT_EQ(a.currentDraught, b.currentDraught);
    EXPECT_EQ(a.designedWaterlineDraught, b.designedWaterlineDraught);
    EXPECT_EQ(a.underKeelAllowance, b.underKeelAllowance);
    EXPECT_EQ(a.waterLevelCorrection, b.waterLevelCorrection);
    EXPECT_EQ(a.safetyContour, b.safetyContour);
    EXPECT_EQ(a.safetyDepth, b.safetyDepth);
    EXPECT_EQ(a.prohibitedAreasDistance, b.prohibitedAreasDistance);
    EXPECT_EQ(a.hazardDetectionDistance, b.hazardDetectionDistance);
    EXPECT_EQ(a.hazardDetectionTime, b.hazardDetectionTime);
    EXPECT_EQ(a.targetActivationDistance, b.targetActivationDistance);
    EXPECT_EQ(a.excludedDisplayGroups, b.excludedDisplayGroups);
    EXPECT_EQ(a.addedDisplayGroups, b.addedDisplayGroups);
    EXPECT_EQ(a.scale, b.scale);
    EXPECT_EQ(a.orientation, b.orientation);
    EXPECT_EQ(a.trueMotion, b.trueMotion);
    EXPECT_EQ(a.activatedRoute, b.activatedRoute);
    EXPECT_EQ(a.palette, b.palette);
    EXPECT_EQ(a.sound, b.sound);
    EXPECT_EQ(a.radarImage, b.radarImage);
    EXPECT_EQ(a.ais, b.ais);
    EXPECT_EQ(a.conditionalTime, b.conditionalTime);
    EXPECT_EQ(a.riverMode, b.riverMode);
    EXPECT_EQ(a.scamin, b.scamin);
    EXPECT_EQ(a.ccrpToBow, b.ccrpToBow);
    EXPECT_EQ(a.ccrpToStern, b.ccrpToStern);
    EXPECT_EQ(a.ccrpToPort, b.ccrpToPort);
    EXPECT_EQ(a.ccrpToStarboard, b.ccrpToStarboard);
    EXPECT_EQ(a.gps1Along, b.gps1Along);
    EXPECT_EQ(a.gps1Across, b.gps1Across);
    EXPECT_EQ(a.gps2Along, b.gps2Along);
    EXPECT_EQ(a.gps2Across, b.gps2Across);
    EXPECT_EQ(a.radar1Along, b.radar1Along);
    EXPECT_EQ(a.radar1Across, b.radar1Across);
    EXPECT_EQ(a.radar2Along, b.radar2Along);
    EXPECT_EQ(a.radar2Across, b.radar2Across);
    EXPECT_EQ(a.transducerAlong, b.transducerAlong);
    EXPECT_EQ(a.transducerAcross, b.transducerAcross);
    EXPECT_EQ(a.transducerOffsetCwl, b.transducerOffsetCwl);
    EXPECT_EQ(a.verticalDimensionCwl, b.verticalDimensionCwl);
    EXPECT_EQ(a.rmsInputMode, b.rmsInputMode);
    EXPECT_EQ(a.catzocInputMode, b.catzocInputMode);
    EXPECT_EQ(a.catzocValue, b.catzocValue);
}

// Doubles compared bit for bit, so NaN and the no-value marker count as values.
inline bool sameBits(double a, double b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

} // namespace ecs_test
