/*
 * Runs RtzReader::read over small two-waypoint routes and looks at what the extension of the
 * second waypoint does to that waypoint, or at the exact text of the refusal. A row of kCases
 * holds the extension XML, the reader option and the expected outcome; own() builds one velmora
 * element, routeWith() sets it into a whole document, and the single TEST_P body runs the reader
 * on the result. A row is either a success, judged by its check function, or a refusal, judged by
 * its message.
 */
#include <QByteArray>
#include <QString>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "routesdb/RtzReader.h"

using platform::RtzReader;

namespace {

// A route of two waypoints whose second waypoint carries `extensions` inside its extensions
// element, as RTZ 1.2.
QByteArray routeWith(const QByteArray& extensions)
{
    // The plain values are chosen to differ from those the rows put into the extension, so it
    // shows which side won: radius 0.4 here against 0.7 in EveryValueComesBack. The extension
    // bytes go in unescaped and must be well-formed XML themselves.
    return QByteArray(R"(<?xml version="1.0" encoding="UTF-8"?>
<route xmlns="http://www.cirm.org/RTZ/1/2" version="1.2">
  <routeInfo routeName="Reader"/>
  <waypoints>
    <waypoint id="10" revision="1" name="First">
      <position lat="54.1" lon="10.1"/>
    </waypoint>
    <waypoint id="11" revision="1" name="Second" radius="0.4">
      <position lat="54.2" lon="10.2"/>
      <extensions>)") +
           extensions + R"(</extensions>
    </waypoint>
  </waypoints>
</route>
)";
}

// Attributes and children are pasted in as they come, without escaping or quoting. The fixed part
// ends in a space, so the attributes may start at once but need their own spaces between them.
// Calls can be joined with + to give a waypoint several extensions.
QByteArray own(const QByteArray& attributes, const QByteArray& children = {})
{
    return R"(<extension manufacturer="velmora" name="route" )" + attributes + ">" + children + "</extension>";
}

struct Case {
    const char* name;
    QByteArray extensions;
    // Decides whether an id in the velmora extension counts: id="7" gives waypoint id 7 with true,
    // while with false the waypoint keeps id 1.
    bool ownText;
    // Empty: the read succeeds and `check` looks at the second waypoint; else the whole refusal.
    QString error;
    // Must be set in a success row, as calling an empty std::function throws; refusal rows leave
    // it empty.
    std::function<void(const Waypoint&)> check;
};

class RtzReaderExtensionTest : public ::testing::TestWithParam<Case> {};

TEST_P(RtzReaderExtensionTest, TheWaypointExtensionGivesItsValuesOrTheRefusal)
{
    const Case& c = GetParam();
    RtzReader::Options options;
    options.ownText = c.ownText;
    Route route;
    QString error;
    const bool read = RtzReader::read(routeWith(c.extensions), options, route, error);
    // Comparing the whole message also pins which waypoint and which attribute are named. The
    // early return keeps the empty check of a refusal row from being called.
    if (!c.error.isEmpty()) {
        EXPECT_FALSE(read);
        EXPECT_EQ(error.toStdString(), c.error.toStdString());
        return;
    }
    ASSERT_TRUE(read) << error.toStdString();
    // Has to stop the test on failure, since the next line indexes the second waypoint.
    ASSERT_EQ(route.waypoints.size(), 2u);
    c.check(route.waypoints[1]);
}

// Messages count waypoints from one while ids count from zero: id 1 is "waypoint 2", and an own
// id="6" gives "waypoint 7". The refusal rows also fix the order of reading: attribute values come
// before event marks, so a bad auxValue3 is reported ahead of a bad timeAlarm, and a bad mark in
// the first element is named by id="8" of the last one, as waypoint 9. "-INF" does parse as a
// number, so a later range check refuses it, with a message of another form.
const std::vector<Case> kCases{
    {"NoExtensionKeepsTheFileValues", "", false, {},
     [](const Waypoint& w) {
         EXPECT_EQ(w.name, L"Second");
         EXPECT_DOUBLE_EQ(w.turnRadius, 0.4);
         // The document has no such value, so 5.0 is what a waypoint holds when nothing sets it.
         EXPECT_DOUBLE_EQ(w.auxValue1, 5.0);
         EXPECT_TRUE(w.eventMarks.empty());
     }},
    {"EveryValueComesBack",
     own(R"(auxValue1="6.5" auxValue2="3" auxValue3="-1.25" isStreamUp="true" xtdPort="0.1" xtdStbd="0.2" )"
         R"(plannedSpeed="11.5" legGeometry="0" stay="90" radius="0.7" lat="54.25" lon="10.25")"),
     false, {},
     [](const Waypoint& w) {
         EXPECT_DOUBLE_EQ(w.auxValue1, 6.5);
         EXPECT_DOUBLE_EQ(w.auxValue2, 3.0);
         EXPECT_DOUBLE_EQ(w.auxValue3, -1.25);
         EXPECT_TRUE(w.isStreamUp);
         EXPECT_DOUBLE_EQ(w.xtdPort, 0.1);
         EXPECT_DOUBLE_EQ(w.xtdStbd, 0.2);
         EXPECT_DOUBLE_EQ(w.plannedSpeed, 11.5);
         EXPECT_EQ(w.legGeometry, 0);
         EXPECT_EQ(w.stayTime, 90);
         EXPECT_DOUBLE_EQ(w.turnRadius, 0.7);
         EXPECT_DOUBLE_EQ(w.position.latitude(), 54.25);
         EXPECT_DOUBLE_EQ(w.position.longitude(), 10.25);
         // Neither the file's id="11" nor the extension supplies this; it is the waypoint's place
         // counted from zero.
         EXPECT_EQ(w.id, 1u);
     }},
    {"EncodedTextsStandForThePlainOnes",
     own(R"(nameEncoded="Zw%C3%B6lf%0A")",
         R"(<eventMark lat="54.3" lon="10.3" description="plain" descriptionEncoded="VTS%0Acall" distAlarm="1.5" timeAlarm="5" id="42"/>)"),
     false, {},
     [](const Waypoint& w) {
         // The percent escapes are UTF-8 bytes: %C3%B6 is one letter, ö, and %0A a line feed. The
         // encoded form wins over the plain name "Second", as descriptionEncoded does over
         // description="plain" below.
         EXPECT_EQ(w.name, L"Zw\u00f6lf\n");
         ASSERT_EQ(w.eventMarks.size(), 1u);
         EXPECT_EQ(w.eventMarks[0].description, L"VTS\ncall");
         EXPECT_DOUBLE_EQ(w.eventMarks[0].position.latitude(), 54.3);
         EXPECT_DOUBLE_EQ(w.eventMarks[0].distAlarm, 1.5);
         EXPECT_EQ(w.eventMarks[0].timeAlarm, 5);
         EXPECT_EQ(w.eventMarks[0].id, 42u);
     }},
    {"TheLastVelmoraElementGivesTheValuesAndEveryOneItsMarks",
     own(R"(auxValue1="bad" auxValue2="4")", R"(<eventMark description="one"/>)") +
         R"(<extension manufacturer="other" name="route" auxValue1="7"/>)" +
         own(R"(auxValue1="8")", R"(<eventMark description="two"/>)"),
     true, {},
     [](const Waypoint& w) {
         // The "bad" of the first velmora element causes no refusal because the last such element
         // replaces it before it is parsed as a number. The 7 of the other manufacturer is passed
         // over.
         EXPECT_DOUBLE_EQ(w.auxValue1, 8.0);
         // The elements are not merged: the first one's auxValue2="4" is dropped with the rest of
         // its values, and the field keeps what it has without an extension.
         EXPECT_DOUBLE_EQ(w.auxValue2, 2.0);
         ASSERT_EQ(w.eventMarks.size(), 2u);
         EXPECT_EQ(w.eventMarks[0].description, L"one");
         EXPECT_EQ(w.eventMarks[1].description, L"two");
         // A mark without lat gets NaN as its latitude, which equals nothing, itself included,
         // hence isnan.
         EXPECT_TRUE(std::isnan(w.eventMarks[0].position.latitude()));
     }},
    {"TheOwnTextGivesTheWaypointId", own(R"(id="7")"), true, {},
     [](const Waypoint& w) { EXPECT_EQ(w.id, 7u); }},
    {"AFileFromOutsideKeepsItsOwnNumbering", own(R"(id="7")"), false, {},
     [](const Waypoint& w) { EXPECT_EQ(w.id, 1u); }},
    {"ANumberThatIsNone", own(R"(auxValue1="6.5" xtdPort="wide")"), false,
     R"(the velmora extension of waypoint 2: xtdPort "wide" is not a number)", {}},
    {"TheFirstFaultIsTheOneNamed", own(R"(stay="long" radius="far")"), false,
     R"(the velmora extension of waypoint 2: stay "long" is not an integer)", {}},
    {"ABooleanThatIsNone", own(R"(isStreamUp="yes")"), false,
     "the velmora extension of waypoint 2: isStreamUp is not a boolean", {}},
    {"AFaultAfterTheOwnIdNamesTheWaypointByIt", own(R"(id="6" legGeometry="x")"), true,
     R"(the velmora extension of waypoint 7: legGeometry "x" is not an integer)", {}},
    {"AMarkFaultNamesTheWaypointByItsLastId", own(R"(id="6")", R"(<eventMark lat="north"/>)") + own(R"(id="8")"),
     true, R"(the velmora extension of waypoint 9: lat "north" is not a number)", {}},
    {"AMarkIdThatIsNone", own({}, R"(<eventMark id="-1"/>)"), false,
     "the velmora extension of waypoint 2: an event mark id is not an integer", {}},
    {"AValueFaultComesBeforeAMarkFault", own(R"(auxValue3="x")", R"(<eventMark timeAlarm="y"/>)"), false,
     R"(the velmora extension of waypoint 2: auxValue3 "x" is not a number)", {}},
    {"AForgedValueOfAFileIsRefused", own(R"(plannedSpeed="-INF")"), false,
     "waypoint 2 (the velmora extension): leg value -INF is no non-negative number", {}},
};

// The row's name becomes part of the test name, so it must be unique and hold only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, RtzReaderExtensionTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

} // namespace
