/*
 * Checks which position texts the parser turns into coordinates, in what order, and which it
 * passes over. Accepted forms run through one parameterised test that embeds them in a sentence;
 * longer texts go straight to the shared helper, which compares the whole result list in order.
 * Refused texts must give an empty list.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "navtex/NavtexCoordinateParser.h"

using platform::NavtexCoordinateParser;

namespace {

struct Expected {
    double latitude;
    double longitude;
};

// Compares count, order and values; south and west are expected as negative degrees. The count
// comes first because the loop indexes the found list by the expected size, and a failed ASSERT
// leaves only this helper, not the calling test.
void expectPositions(const std::string& text, const std::vector<Expected>& expected)
{
    const std::vector<QGeoCoordinate> found = NavtexCoordinateParser::parse(text);
    ASSERT_EQ(found.size(), expected.size()) << text;
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_NEAR(found[i].latitude(), expected[i].latitude, 1e-9) << text << " #" << i;
        EXPECT_NEAR(found[i].longitude(), expected[i].longitude, 1e-9) << text << " #" << i;
    }
}

// 59-30.5 is 59 degrees and 30.5 minutes: 30.5 / 60 = 0.508333, so 59.508333; the longitude
// 24-15.2 becomes 24.253333.
constexpr double kLat = 59.0 + 30.5 / 60.0;
constexpr double kLon = 24.0 + 15.2 / 60.0;

struct Form {
    const char* text;
    double latitude;
    double longitude;
};

class NavtexCoordinateForms : public ::testing::TestWithParam<Form> {};

TEST_P(NavtexCoordinateForms, GiveTheirPosition)
{
    const Form form = GetParam();
    expectPositions(std::string("WRECK IN POSITION ") + form.text + " MARKED.", {{form.latitude, form.longitude}});
}

// The separators vary (hyphen, space, none, degree and minute signs, decimal comma), yet five of
// the seven forms must give the same kLat and kLon.
INSTANTIATE_TEST_SUITE_P(
    EveryForm, NavtexCoordinateForms,
    ::testing::Values(Form{"59-30.5N 024-15.2E", kLat, kLon}, Form{"5930N 02415E", 59.5, 24.25},
                      Form{"5930.5N 02415.2E", kLat, kLon}, Form{"59 30.5N 024 15.2E", kLat, kLon},
                      Form{"59\u00B030.5'N 024\u00B015.2'E", kLat, kLon},
                      Form{"12-05.0S 045-30.0W", -(12.0 + 5.0 / 60.0), -45.5},
                      Form{"59-30,5N 024-15,2E", kLat, kLon}));

TEST(NavtexCoordinateParser, TheCornersOfAnAreaComeInTextOrder)
{
    expectPositions("SURVEY IN AREA BOUNDED BY\n59-51.5N 010-40.0E, 59-51.5N 010-43.0E,\n"
                    "59-53.0N 010-43.0E, 59-53.0N 010-40.0E.\n",
                    {{59.0 + 51.5 / 60, 10.0 + 40.0 / 60},
                     {59.0 + 51.5 / 60, 10.0 + 43.0 / 60},
                     {59.0 + 53.0 / 60, 10.0 + 43.0 / 60},
                     {59.0 + 53.0 / 60, 10.0 + 40.0 / 60}});
}

TEST(NavtexCoordinateParser, MixedFormsKeepTheirOrder)
{
    expectPositions("BUOY 5930N 02415E MOVED TO 59 31.0N 024 16.0E.", {{59.5, 24.25}, {59.0 + 31.0 / 60, 24.0 + 16.0 / 60}});
}

TEST(NavtexCoordinateParser, RefusedFormsGiveNoPosition)
{
    for (const char* text : {
             "LATITUDE ONLY 59-30.5N AND NOTHING MORE.",
             "59-30.5N ALONE, THEN TEXT 024-15.2E",    // the longitude does not follow its latitude
             "91-00.0N 024-15.2E",                      // beyond the pole
             "59-60.0N 024-15.2E",                      // sixty minutes
             "59-30.0N 181-00.0E",                      // beyond the date line
             "59-30.0N 024-75.0E",                      // minutes out of range
             "90-30.0N 024-15.0E",                      // above 90 degrees with its minutes
             "NO POSITIONS IN THIS GALE WARNING 190600 UTC.",
             "",
         }) {
        EXPECT_TRUE(NavtexCoordinateParser::parse(text).empty()) << text;
    }
}

TEST(NavtexCoordinateParser, ARefusedPairDoesNotHideTheNextOne)
{
    // Sixty minutes refuse the first pair and the last latitude has no longitude, so one position
    // is left.
    expectPositions("59-60.0N 024-15.2E THEN 59-30.5N 024-15.2E AND 59-30.5N ONLY", {{kLat, kLon}});
}

TEST(NavtexCoordinateParser, NumbersInsideOtherWordsAreNotPositions)
{
    // A date-time group and a serial number beside a position do not join it.
    expectPositions("190540 UTC 5930N 02415E WARNING 21/26", {{59.5, 24.25}});
    // The X joined to the latitude spoils it, and the longitude alone makes no position.
    EXPECT_TRUE(NavtexCoordinateParser::parse("X5930N 02415E").empty());
}

} // namespace
