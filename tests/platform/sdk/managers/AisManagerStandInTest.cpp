/*
 * Feeds AIS sentences, replayed from a capture or encoded on the spot, to an AisManagerStandIn and
 * checks the targets it hands back, their attributes and how scenes draw them. A test builds an
 * ais message, lines() turns it into sentences, processSentences takes these in, and target() or
 * getTargets() fetches handles to compare. Each test gets a fresh manager and call log, so
 * targets, counters and clock start anew. Handles are snapshots: after a further report, selection
 * or activation the target has to be fetched again to see the change. Timeouts are driven through
 * advanceClock in milliseconds, without sleeping.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <QImage>
#include <QPainter>

#include <atomic>
#include <cmath>
#include <fstream>
#include <map>
#include <thread>

#include "SdkCallLog.h"
#include "TargetAttribute.h"
#include "ais/AisEncoder.h"
#include "managers/AisManagerStandIn.h"
#include "managers/AisTargetStandIn.h"
#include "managers/OwnShipObjectStandIn.h"
#include "render/Palette.h"
#include "render/SceneRenderer.h"
#include "scene/SdkScene.h"
#include "sdk/Codes.h"

using namespace platform;
using managers_test::attribute;
using namespace sdk_codes;

namespace {

// Encodes one message into sentences ready for processSentences. A long message gives several, two
// for a StaticVoyageData, which have to reach the manager in order. With ownShip set they are the
// own ship's VDO sentences. A failed encoding is reported but does not end the test, and whatever
// was produced is returned.
std::vector<std::string> lines(const ais::AisMessage& message, bool ownShip = false)
{
    std::vector<std::string> out;
    EXPECT_TRUE(ais::AisEncoder::encodeSentences(message, out, 'A', 1, ownShip));
    return out;
}

// A report in the message's raw units: position in 1/600000 degree, speed in tenths of a knot,
// course in tenths of a degree, heading in whole degrees. The attributes checked later are the
// converted values, so 85 reads back as 8.5 and 2803 as 280.3.
ais::PositionReport report(uint32_t mmsi, int type = 1)
{
    ais::PositionReport p;
    p.messageType = type;
    p.mmsi = mmsi;
    p.navStatus = 0;
    p.lat = static_cast<int32_t>(52.84 * 600000);
    p.lon = static_cast<int32_t>(5.70 * 600000);
    p.sog = 85;
    p.cog = 2803;
    p.heading = 279;
    p.rot = 20;
    return p;
}

class AisManagerTest : public ::testing::Test {
protected:
    // Declared before the manager because members are initialised in order and the manager's
    // initialiser uses the log.
    std::shared_ptr<SdkCallLog> log = std::make_shared<SdkCallLog>();
    std::shared_ptr<AisManagerStandIn> manager = std::make_shared<AisManagerStandIn>(log);

    // Fetches a new snapshot on each call. The lookup's result is dropped because an unknown id
    // leaves the handle null, which is what tests for absent targets check. For a target made by a
    // report the id is its MMSI.
    ITargetSP target(uint64_t id)
    {
        ITargetSP t;
        manager->getTargetById(id, t);
        return t;
    }
};

} // namespace

// The capture replayed sentence by sentence: every target carries what GPSD's decoder read
// from the last report of its MMSI.
TEST_F(AisManagerTest, TheCaptureMakesItsTargets)
{
    // In this file a sentence that completes a message is followed by the JSON line the decoder
    // printed for it. If the file cannot be opened the list stays empty, and the size checks
    // further down fail the test.
    std::ifstream chk(std::string(ECS_TESTDATA_DIR) + "/nmea/ais-nmea.log.chk");
    std::vector<std::string> all;
    for (std::string line; std::getline(chk, line);) {
        all.push_back(line);
    }
    // Keyed by MMSI and overwritten on each report, so after the replay each map holds only the
    // last one. Types 1, 3 and 18 share a map because each replaces the target's motion data
    // whatever its type.
    std::map<uint32_t, nlohmann::json> motion;
    std::map<uint32_t, nlohmann::json> voyage;
    std::map<uint32_t, nlohmann::json> classBStatic;
    // Written as i + 1 < size because size() - 1 would wrap round to a huge number for an empty
    // list.
    for (size_t i = 0; i + 1 < all.size(); ++i) {
        if (all[i].rfind("!AIVDM", 0) != 0) {
            continue;
        }
        // The sentence is fed before the next line is looked at, so the first parts of multi-part
        // messages, which have no JSON after them, reach the manager too. One sentence for each
        // call is also what the call count at the end relies on.
        manager->processSentences({all[i]});
        if (all[i + 1].rfind("{\"class\":\"AIS\"", 0) != 0) {
            continue;
        }
        const auto j = nlohmann::json::parse(all[i + 1]);
        const int type = j.at("type");
        const uint32_t mmsi = j.at("mmsi");
        if (type == 1 || type == 3 || type == 18) {
            motion[mmsi] = j;
        } else if (type == 5) {
            voyage[mmsi] = j;
        } else if (type == 24) {
            classBStatic[mmsi] = j;
        }
    }
    std::vector<ITargetSP> targets;
    ASSERT_TRUE(manager->getTargets(targets));
    // The union of the three maps, since a ship that sent both motion and voyage data is still one
    // target.
    std::set<uint32_t> mmsis;
    for (const auto* m : {&motion, &voyage, &classBStatic}) {
        for (const auto& e : *m) {
            mmsis.insert(e.first);
        }
    }
    // Besides, a part A of a type 24 whose part B never came (GPSD prints nothing for it)
    // makes a target with its name alone.
    size_t nameOnly = 0;
    for (const auto& t : targets) {
        if (mmsis.count(attribute(t, TargetMmsi).toUInt()) == 0) {
            QGeoCoordinate p;
            EXPECT_FALSE(t->getPosition(p));
            EXPECT_FALSE(attribute(t, TargetName).toString().isEmpty());
            ++nameOnly;
        }
    }
    // Every decoded MMSI must have its target, and the name-only ones are the sole extras.
    EXPECT_EQ(targets.size(), mmsis.size() + nameOnly);
    EXPECT_LE(nameOnly, 1u);
    // Without this an empty or unreadable capture would let the loop below pass without checking
    // anything.
    ASSERT_GT(motion.size(), 10u);
    for (const auto& [mmsi, j] : motion) {
        SCOPED_TRACE(j.dump());
        const ITargetSP t = target(mmsi);
        ASSERT_TRUE(t);
        EXPECT_EQ(t->getType(), 0);
        EXPECT_EQ(attribute(t, TargetMmsi).toUInt(), mmsi);
        QGeoCoordinate p;
        // An unavailable latitude alone is enough for the target to have no position, so the
        // longitude is not looked at.
        if (j.at("lat").get<int>() == ais::kLatitudeNone) {
            EXPECT_FALSE(t->getPosition(p));
        } else {
            ASSERT_TRUE(t->getPosition(p));
            EXPECT_NEAR(p.latitude(), j.at("lat").get<int>() / 600000.0, 1e-9);
            EXPECT_NEAR(p.longitude(), j.at("lon").get<int>() / 600000.0, 1e-9);
        }
        const int speed = j.at("speed");
        // The raw values 1023 for speed, 3600 for course and 511 for heading mean "not available"
        // and must give an invalid QVariant, not a number. Other speeds and courses are tenths,
        // while the heading is already in whole degrees.
        EXPECT_EQ(attribute(t, TargetSog), speed == 1023 ? QVariant() : QVariant(speed / 10.0));
        const int course = j.at("course");
        EXPECT_EQ(attribute(t, TargetCog), course == 3600 ? QVariant() : QVariant(course / 10.0));
        const int heading = j.at("heading");
        EXPECT_EQ(attribute(t, TargetHeading), heading == 511 ? QVariant() : QVariant(double(heading)));
        const int type = j.at("type");
        if (type != 18) {
            EXPECT_EQ(attribute(t, TargetNavStatus), QVariant(j.at("status").get<int>()));
            const int turn = j.at("turn");
            // Raw turns run from -128 to 127. The outer values -128, -127 and 127 carry no usable
            // rate, so the attribute must exist just for -126 to 126.
            EXPECT_EQ(attribute(t, TargetRot).isValid(), std::abs(turn) < 127);
        } else {
            EXPECT_FALSE(attribute(t, TargetNavStatus).isValid());
            // For a type 18 report the carrier-sense flag decides the kind: 3 when set, otherwise
            // 9.
            EXPECT_EQ(attribute(t, TargetAisKind), QVariant(j.at("cs").get<bool>() ? 3 : 9));
        }
    }
    ASSERT_FALSE(voyage.empty());
    for (const auto& [mmsi, j] : voyage) {
        SCOPED_TRACE(j.dump());
        const ITargetSP t = target(mmsi);
        ASSERT_TRUE(t);
        EXPECT_EQ(attribute(t, TargetName).toString().toStdString(), j.at("shipname").get<std::string>());
        EXPECT_EQ(attribute(t, TargetCallSign).toString().toStdString(), j.at("callsign").get<std::string>());
        // A value the report gives as "not available" is no attribute at all.
        auto expectInt = [&](int code, int value, bool given) {
            EXPECT_EQ(attribute(t, code), given ? QVariant(value) : QVariant()) << code;
        };
        const uint32_t imo = j.at("imo");
        EXPECT_EQ(attribute(t, TargetImo), imo > 0 ? QVariant(uint(imo)) : QVariant());
        const int shipType = j.at("shiptype");
        expectInt(TargetShipType, shipType, shipType > 0);
        // toInt() gives 0 for an invalid QVariant, so a dimension of 0 matches whether the
        // attribute is absent or holds 0.
        EXPECT_EQ(attribute(t, TargetCcrpA).toInt(), j.at("to_bow").get<int>());
        EXPECT_EQ(attribute(t, TargetCcrpB).toInt(), j.at("to_stern").get<int>());
        EXPECT_EQ(attribute(t, TargetCcrpC).toInt(), j.at("to_port").get<int>());
        EXPECT_EQ(attribute(t, TargetCcrpD).toInt(), j.at("to_starboard").get<int>());
        const int draught = j.at("draught");
        EXPECT_EQ(attribute(t, TargetDraught), draught > 0 ? QVariant(draught / 10.0) : QVariant());
        EXPECT_EQ(attribute(t, TargetDestination).toString().toStdString(), j.at("destination").get<std::string>());
        // The text has two-digit month, day, hour and minute at offsets 0, 3, 6 and 9. Month 0,
        // day 0, hour 24 and minute 60 stand for "not given", and each is judged by itself: a
        // known day with hour 24 keeps the day and has no hour attribute.
        const std::string eta = j.at("eta");
        const int month = std::stoi(eta.substr(0, 2));
        const int day = std::stoi(eta.substr(3, 2));
        const int hour = std::stoi(eta.substr(6, 2));
        const int minute = std::stoi(eta.substr(9, 2));
        expectInt(TargetEtaMonth, month, month > 0);
        expectInt(TargetEtaDay, day, day > 0);
        expectInt(TargetEtaHour, hour, hour < 24);
        expectInt(TargetEtaMinute, minute, minute < 60);
        // Ship types 40 to 49 give kind 11. Any other type, an absent one included, gives 2.
        expectInt(TargetAisKind, shipType >= 40 && shipType <= 49 ? 11 : 2, true);
    }
    ASSERT_FALSE(classBStatic.empty());
    for (const auto& [mmsi, j] : classBStatic) {
        SCOPED_TRACE(j.dump());
        const ITargetSP t = target(mmsi);
        ASSERT_TRUE(t);
        EXPECT_EQ(attribute(t, TargetName).toString().toStdString(), j.at("shipname").get<std::string>());
        EXPECT_EQ(attribute(t, TargetCallSign).toString().toStdString(), j.at("callsign").get<std::string>());
        EXPECT_EQ(attribute(t, TargetShipType).toInt(), j.at("shiptype").get<int>());
        EXPECT_EQ(attribute(t, TargetCcrpA).toInt(), j.at("to_bow").get<int>());
    }
    // Both counts belong to this capture: six unsupported sentences, and 183 logged calls of one
    // sentence each. A changed capture needs them counted again.
    EXPECT_EQ(manager->sentenceCount(ais::AisOutcome::Unsupported), 6u);
    EXPECT_EQ(log->entriesStartingWith("AisManager::processSentences(1)").size(), 183u);
}

TEST_F(AisManagerTest, TargetsAreSnapshots)
{
    manager->processSentences(lines(report(244000001)));
    const ITargetSP before = target(244000001);
    ASSERT_TRUE(before);
    ais::PositionReport moved = report(244000001);
    // Three fields become unavailable while the course stays, so the new snapshot must drop values
    // one by one and not as a whole.
    moved.sog = ais::kSogNone;
    moved.heading = ais::kHeadingNone;
    moved.lat = ais::kLatitudeNone;
    manager->processSentences(lines(moved));
    const ITargetSP after = target(244000001);
    ASSERT_TRUE(after);
    // The old handle keeps what it showed; the new one drops what the report no longer has.
    EXPECT_DOUBLE_EQ(attribute(before, TargetSog).toDouble(), 8.5);
    EXPECT_DOUBLE_EQ(attribute(before, TargetHeading).toDouble(), 279.0);
    QGeoCoordinate p;
    EXPECT_TRUE(before->getPosition(p));
    EXPECT_FALSE(attribute(after, TargetSog).isValid());
    EXPECT_FALSE(attribute(after, TargetHeading).isValid());
    EXPECT_FALSE(after->getPosition(p));
    EXPECT_DOUBLE_EQ(attribute(after, TargetCog).toDouble(), 280.3);
    // Equality is about which target it is, not what it shows: the two handles differ in speed,
    // heading and position and are still equal.
    EXPECT_TRUE(before->isEqual(after));
    EXPECT_FALSE(before->isEqual(nullptr));
    EXPECT_EQ(after->getSourceName(), "AIS");
    EXPECT_FALSE(after->resetPastTrack());
    // 20 raw is (20 / 4.733)^2 degrees a minute.
    EXPECT_NEAR(attribute(before, TargetRot).toDouble(), 17.856, 0.001);
}

// Each case has an MMSI of its own, so no target can keep the kind that an earlier case gave it.
TEST_F(AisManagerTest, KindsFollowTheTransponder)
{
    ais::StaticVoyageData highSpeed;
    highSpeed.mmsi = 244000011;
    highSpeed.shipType = 40;
    ais::PositionReport carrierSense = report(244000003, 18);
    // This flag is all that parts kind 3 from the 9 expected of the plain type 18 report below.
    carrierSense.cs = true;
    ais::ClassBExtendedReport extended;
    extended.position = report(244000004, 19);
    ais::StaticDataReport partB;
    // An MMSI beginning with 98 belongs to a craft associated with a parent ship, whose own MMSI
    // part B carries. The result has to be kind 10.
    partB.mmsi = 982440001;
    partB.part = 1;
    partB.mothershipMmsi = 244000001;
    struct Case {
        ais::AisMessage message;
        int kind;
    } cases[] = {
        {report(244000001), 2},       {report(244000002, 3), 2}, {highSpeed, 11},
        {carrierSense, 3},            {report(244000005, 18), 9}, {extended, 9},
        {partB, 10},
    };
    for (const auto& c : cases) {
        manager->processSentences(lines(c.message));
        EXPECT_EQ(attribute(target(ais::messageMmsi(c.message)), TargetAisKind), QVariant(c.kind))
            << ais::messageMmsi(c.message);
    }
}

TEST_F(AisManagerTest, IgnoresOwnShipAndInvalidMmsis)
{
    // An own-ship report must not show up among the other ships, and MMSI 0 identifies nobody.
    // Neither makes a target, and each adds one to the ignored count.
    manager->processSentences(lines(report(244000001), true));
    manager->processSentences(lines(report(0)));
    std::vector<ITargetSP> targets;
    manager->getTargets(targets);
    EXPECT_TRUE(targets.empty());
    EXPECT_EQ(manager->ignoredCount(), 2u);
}

TEST_F(AisManagerTest, UnfinishedMessagesTimeOut)
{
    ais::StaticVoyageData v;
    v.mmsi = 244000021;
    v.shipName = "LATE";
    const auto parts = lines(v);
    ASSERT_EQ(parts.size(), 2u);
    manager->processSentences({parts[0]});
    // Six seconds is longer than the first part is kept. The second part then finds nothing to
    // join and must not make a target by itself.
    manager->advanceClock(6000);
    manager->processSentences({parts[1]});
    EXPECT_FALSE(target(244000021));
    EXPECT_EQ(manager->sentenceCount(ais::AisOutcome::IncompleteDropped), 1u);
    // Sending the whole message again must work, so the late second part may not leave anything
    // behind that spoils the next assembly.
    manager->processSentences(parts);
    EXPECT_EQ(attribute(target(244000021), TargetName).toString(), "LATE");
}

namespace {

// Asks the manager again from inside the filter: a lock held around the filter would hang.
class ReentrantFilter : public ITargetsFilter {
public:
    explicit ReentrantFilter(AisManagerStandIn& manager)
        : m_manager(manager)
    {
    }
    // True leaves the target out. That happens when it has no id, when the manager cannot find it
    // again, or when it is 244000002, so of the two targets in the test below just 244000001
    // passes.
    bool isFiltered(const ITargetSP& target) const override
    {
        uint64_t id = 0;
        ITargetSP again;
        return !target->getId(id) || !m_manager.getTargetById(id, again) || id == 244000002;
    }

private:
    // Held by reference, so the manager has to outlive the filter.
    AisManagerStandIn& m_manager;
};

} // namespace

TEST_F(AisManagerTest, FilterLeavesTargetsOutWithoutTheLockHeld)
{
    manager->processSentences(lines(report(244000001)));
    manager->processSentences(lines(report(244000002)));
    ReentrantFilter filter(*manager);
    // Starts with a null entry to show that getTargets replaces the contents and does not append.
    // If it appended, the size below would be 2.
    std::vector<ITargetSP> targets{nullptr};
    ASSERT_TRUE(manager->getTargets(targets, &filter));
    ASSERT_EQ(targets.size(), 1u);
    uint64_t id = 0;
    EXPECT_TRUE(targets.front()->getId(id));
    EXPECT_EQ(id, 244000001u);
    ITargetSP none;
    EXPECT_FALSE(manager->getTargetById(1, none));
}

// The reader keeps listing targets and reading attributes through its handles while this thread
// replaces those targets with newer reports. A crash, a hang or a wrong final count fails the
// test, and a thread sanitizer would also show unguarded access.
TEST_F(AisManagerTest, SentencesAndReadersOnSeveralThreads)
{
    // Atomic because one thread writes it while the other polls it.
    std::atomic<bool> done{false};
    std::thread reader([&] {
        while (!done) {
            std::vector<ITargetSP> targets;
            manager->getTargets(targets);
            for (const auto& t : targets) {
                QVariant v;
                t->getAttributeValue(TargetSog, v);
            }
        }
    });
    for (uint32_t i = 0; i < 500; ++i) {
        // The remainder cycles through 50 MMSIs, ten reports for each, so a final count of 50
        // shows that repeated reports update a target and do not add another.
        manager->processSentences(lines(report(244100000 + i % 50)));
    }
    // Has to be set before join(), which would otherwise wait for ever on the polling loop.
    done = true;
    reader.join();
    std::vector<ITargetSP> targets;
    manager->getTargets(targets);
    EXPECT_EQ(targets.size(), 50u);
}

TEST_F(AisManagerTest, ScenesDrawTheTargetsOfTheirManagers)
{
    auto main = SdkScene::create(nullptr);
    main->setName("main");
    // The same 400 by 300 as the images painted below, so that scene coordinates can be used as
    // pixel positions. The centre set next is the position that report() gives.
    main->setItemGeometry(QSizeF(400, 300), QPointF());
    main->setScale(20000);
    main->setSceneCenter(QGeoCoordinate(52.84, 5.70));
    auto other = SdkScene::create(nullptr);
    other->setItemGeometry(QSizeF(400, 300), QPointF());
    int redraws = 0;
    main->setRedrawRequest([&] { ++redraws; });

    manager->attachScenes({main.get()});
    ais::StaticDataReport name;
    name.mmsi = 244000001;
    name.shipName = "NAMED";
    manager->processSentences(lines(report(244000001)));
    manager->processSentences(lines(name));
    // At least one redraw for each of the two batches; more are allowed.
    EXPECT_GE(redraws, 2);
    const SceneSnapshot snapshot = main->snapshot();
    // The name arrives in a separate message with the same MMSI and has to join the existing
    // target, not make a second one.
    ASSERT_EQ(snapshot.targets.size(), 1u);
    EXPECT_TRUE(other->snapshot().targets.empty());

    auto render = [&](const SceneSnapshot& s) {
        QImage image(400, 300, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        QPainter painter(&image);
        SceneRenderer().paint(painter, s);
        return image;
    };
    const QColor colour = Palette::forIndex(0).role(GeoPicture::Role::Target);
    // Counts pixels close to the target colour. The margin of 2 in each channel admits slight
    // colour differences, while edge pixels blended strongly with the background do not count.
    auto targetPixels = [&](const QImage& image) {
        int n = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                const QColor c = image.pixelColor(x, y);
                n += std::abs(c.red() - colour.red()) <= 2 && std::abs(c.green() - colour.green()) <= 2
                    && std::abs(c.blue() - colour.blue()) <= 2;
            }
        }
        return n;
    };
    // The same scene with only its targets removed, so whatever differs between the two drawings
    // comes from the targets.
    SceneSnapshot without = snapshot;
    without.targets.clear();
    const QImage drawn = render(snapshot);
    EXPECT_GT(targetPixels(drawn), 20 + targetPixels(render(without)));
    // An active target's heading line runs from the triangle along 279 degrees, to the
    // west-north-west.
    manager->setTargetActive(244000001, true);
    // Takes a new snapshot because the earlier one was made before the activation and does not
    // show it.
    const QImage active = render(main->snapshot());
    const QImage background = render(without);
    QPointF centre;
    // The point is longitude first, then latitude, the reverse of QGeoCoordinate's order.
    ASSERT_TRUE(main->convertCoordinate(5, QPointF(5.70, 52.84), centre));
    const double a = 279.0 * M_PI / 180.0;
    // Screen y grows downwards, so a compass angle a points to (sin a, -cos a). For 279 degrees
    // that is about (-0.99, -0.16), and 25 pixels along it lies some 25 to the left and 4 up.
    const QPointF onLine = centre + QPointF(std::sin(a), -std::cos(a)) * 25.0;
    bool lineFound = false;
    // Looks at the nine pixels around the point, as rounding may put the thin line one pixel
    // aside.
    for (int dx = -1; dx <= 1; ++dx) {
        for (int dy = -1; dy <= 1; ++dy) {
            const QPoint q = onLine.toPoint() + QPoint(dx, dy);
            lineFound = lineFound || active.pixelColor(q) != background.pixelColor(q);
        }
    }
    EXPECT_TRUE(lineFound);

    // The new list replaces the old one: the first scene loses its targets, and the second shows
    // the existing one at once without waiting for a report.
    manager->attachScenes({other.get()});
    EXPECT_TRUE(main->snapshot().targets.empty());
    EXPECT_EQ(other->snapshot().targets.size(), 1u);
}

// Sleeping targets are small triangles; an activated one is larger, with its heading line and
// a course-and-speed vector, and stays so through its reports until it is deactivated.
TEST_F(AisManagerTest, ActiveAndSleepingTargetsAreDrawnApart)
{
    auto main = SdkScene::create(nullptr);
    main->setName("main");
    main->setItemGeometry(QSizeF(400, 300), QPointF());
    main->setScale(20000);
    main->setSceneCenter(QGeoCoordinate(52.84, 5.70));
    manager->attachScenes({main.get()});
    ais::PositionReport p = report(244000002);
    p.heading = 0;  // the heading line points north
    p.cog = 900;    // the vector east
    manager->processSentences(lines(p));
    // Takes a fresh snapshot on each call, so it shows the activation state of that moment.
    auto render = [&] {
        QImage image(400, 300, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        QPainter painter(&image);
        SceneRenderer().paint(painter, main->snapshot());
        return image;
    };
    // The reference image has everything but the target. Comparing against it makes the checks
    // independent of the colours used and of whatever else the scene draws.
    SceneSnapshot empty = main->snapshot();
    empty.targets.clear();
    QImage background(400, 300, QImage::Format_ARGB32_Premultiplied);
    background.fill(Qt::white);
    {
        // The inner scope ends the painter before the image is read.
        QPainter painter(&background);
        SceneRenderer().paint(painter, empty);
    }
    QPointF centre;
    ASSERT_TRUE(main->convertCoordinate(5, QPointF(5.70, 52.84), centre));
    // Whether anything is drawn within a pixel of the point `distance` pixels from the target
    // towards the screen direction (dx, dy).
    auto drawnAt = [&](const QImage& image, QPointF direction, double distance) {
        // The directions passed in have length 1, so the distance is in pixels. The longest, 30,
        // stays well inside the image around the centred target.
        const QPoint at = (centre + direction * distance).toPoint();
        for (int dx = -1; dx <= 1; ++dx) {
            for (int dy = -1; dy <= 1; ++dy) {
                const QPoint q = at + QPoint(dx, dy);
                if (image.pixelColor(q) != background.pixelColor(q)) {
                    return true;
                }
            }
        }
        return false;
    };
    const QPointF north(0, -1);
    const QPointF east(1, 0);
    // The point 5 pixels north is covered by the triangle in both looks. The other three lie
    // beyond the sleeping one and must differ from the background exactly when the target is
    // active, so a part that is missing and one left over both fail.
    auto expectLook = [&](bool active) {
        const QImage image = render();
        EXPECT_TRUE(drawnAt(image, north, 5.0)) << "the triangle";
        EXPECT_EQ(drawnAt(image, QPointF(0, 1), 9.5), active) << "the larger triangle's base";
        EXPECT_EQ(drawnAt(image, north, 25.0), active) << "the heading line";
        EXPECT_EQ(drawnAt(image, east, 30.0), active) << "the course vector";
    };
    {
        SCOPED_TRACE("sleeping at first");
        EXPECT_FALSE(std::dynamic_pointer_cast<AisTargetStandIn>(target(244000002))->isActive());
        expectLook(false);
    }
    manager->setTargetActive(244000002, true);
    {
        SCOPED_TRACE("activated");
        EXPECT_TRUE(std::dynamic_pointer_cast<AisTargetStandIn>(target(244000002))->isActive());
        expectLook(true);
    }
    // The report makes a new snapshot of the target, which must take over the activation from the
    // old one.
    manager->processSentences(lines(p));
    {
        SCOPED_TRACE("through a later report");
        expectLook(true);
    }
    manager->setTargetActive(244000002, false);
    {
        SCOPED_TRACE("deactivated");
        expectLook(false);
    }
    // Activated once more so that deactivateAllTargets has something to undo.
    manager->setTargetActive(244000002, true);
    ASSERT_TRUE(manager->deactivateAllTargets());
    {
        SCOPED_TRACE("all deactivated");
        expectLook(false);
    }
    // An unknown id activates nothing, and a target made again after its removal sleeps.
    manager->setTargetActive(1, true);
    EXPECT_FALSE(target(1));
    manager->setTargetActive(244000002, true);
    // Removal has to forget the activation along with the target, or the next report with this id
    // would bring it back active.
    manager->removeTarget(244000002);
    manager->processSentences(lines(p));
    EXPECT_FALSE(std::dynamic_pointer_cast<AisTargetStandIn>(target(244000002))->isActive());
}

namespace {

// Takes degrees and knots and converts them to raw units. It rounds where a plain cast would
// truncate, because a product such as 54.1 * 600000 may fall just below the whole number and lose
// a unit.
ais::PositionReport at(uint32_t mmsi, double lat, double lon, double cog, double sog)
{
    ais::PositionReport p = report(mmsi);
    p.lat = static_cast<int32_t>(std::lround(lat * 600000));
    p.lon = static_cast<int32_t>(std::lround(lon * 600000));
    p.cog = static_cast<int>(std::lround(cog * 10));
    p.sog = static_cast<int>(std::lround(sog * 10));
    return p;
}

} // namespace

// Against an own ship at 54N 10E heading north at 10 kn.
TEST_F(AisManagerTest, EveryReportGivesBearingDistanceCpaAndTcpa)
{
    auto own = std::make_shared<OwnShipObjectStandIn>();
    own->setPosition(QGeoCoordinate(54.0, 10.0));
    own->setAttribute(52002, 0.0);
    own->setAttribute(52006, 10.0);
    manager->setOwnShip(own);
    struct Case {
        uint32_t mmsi;
        double lat, lon, cog, sog;
        double bearing, distance, cpa, tcpa;
        const char* what;
    };
    // Miles and minutes. 0.1 degree of latitude is 6 miles, closed at 10 + 10 kn in 6 / 20 hour,
    // or 18 minutes. Astern, the gap opens at 10 - 5 kn, so the ships were together 6 / 5 hour
    // ago: -72. Abeam, 0.1703 degree * 60 * cos 54 is 6 miles; with no relative motion the
    // distance never changes, so CPA is that distance and TCPA is 0, with no division by the zero
    // relative speed.
    const Case cases[] = {
        {244000101, 54.1, 10.0, 180.0, 10.0, 0.0, 6.0, 0.0, 18.0, "head-on 6 miles ahead at 20 kn closing"},
        {244000102, 53.9, 10.0, 0.0, 5.0, 180.0, 6.0, 0.0, -72.0, "astern, falling behind: receding"},
        {244000103, 54.0, 10.1703, 0.0, 10.0, 90.0, 6.0, 6.0, 0.0, "abeam on a parallel course"},
    };
    for (const Case& c : cases) {
        manager->processSentences(lines(at(c.mmsi, c.lat, c.lon, c.cog, c.sog)));
        const ITargetSP t = target(c.mmsi);
        ASSERT_TRUE(t) << c.what;
        // The margin is needed abeam: the great-circle bearing to a ship due east on the same
        // parallel is about 0.07 degree under 90 here.
        EXPECT_NEAR(attribute(t, TargetTrueBearing).toDouble(), c.bearing, 0.2) << c.what;
        EXPECT_NEAR(attribute(t, TargetDistance).toDouble(), c.distance, 0.05) << c.what;
        EXPECT_NEAR(attribute(t, TargetAisCpa).toDouble(), c.cpa, 0.05) << c.what;
        EXPECT_NEAR(attribute(t, TargetAisTcpa).toDouble(), c.tcpa, 0.5) << c.what;
    }
    // Without the own ship's position nothing is computed.
    manager->setOwnShip({});
    // This target had a CPA from the loop above, so the new report must drop the old result and
    // not carry it over.
    manager->processSentences(lines(at(244000101, 54.1, 10.0, 180.0, 10.0)));
    EXPECT_FALSE(attribute(target(244000101), TargetAisCpa).isValid());
}

// Bearing and distance are those of Qt's sphere, across the antimeridian, near a pole, at the
// own ship's place and in every quadrant.
TEST_F(AisManagerTest, BearingAndDistanceAreThoseOfQtsSphere)
{
    struct Case {
        QGeoCoordinate own, target;
    };
    const Case cases[] = {
        {{54.0, 10.0}, {54.1, 10.2}},     {{54.0, 10.0}, {53.8, 9.7}},    {{-33.9, 18.4}, {-34.2, 18.9}},
        {{10.0, 179.95}, {10.05, -179.9}}, {{10.0, -179.95}, {9.9, 179.9}}, {{89.5, 0.0}, {89.4, 170.0}},
        {{54.0, 10.0}, {54.0, 10.0}},     {{0.0, 0.0}, {0.0, -0.3}},      {{40.0, -70.0}, {41.0, -70.0}},
    };
    uint32_t mmsi = 244000400;
    for (const Case& c : cases) {
        auto own = std::make_shared<OwnShipObjectStandIn>();
        own->setPosition(c.own);
        manager->setOwnShip(own);
        // A new MMSI for each case, so that no result is left from the one before.
        manager->processSentences(lines(at(++mmsi, c.target.latitude(), c.target.longitude(), 45.0, 7.0)));
        const ITargetSP t = target(mmsi);
        ASSERT_TRUE(t);
        QGeoCoordinate decoded;
        // Compares against the position as decoded, not the one in the table. Encoding rounds to
        // 1/600000 degree, about 0.0001 mile, far more than the 1e-9 allowed below.
        ASSERT_TRUE(t->getPosition(decoded));
        const std::string what = c.own.toString().toStdString() + " to " + decoded.toString().toStdString();
        // distanceTo() gives metres, and a nautical mile has 1852 of them.
        EXPECT_NEAR(attribute(t, TargetDistance).toDouble(), c.own.distanceTo(decoded) / 1852.0, 1e-9) << what;
        EXPECT_NEAR(attribute(t, TargetTrueBearing).toDouble(), c.own.azimuthTo(decoded), 1e-7) << what;
        // Guards the divisions in the CPA calculation, above all for the case with both ships in
        // one place.
        EXPECT_TRUE(std::isfinite(attribute(t, TargetAisCpa).toDouble())) << what;
        EXPECT_TRUE(std::isfinite(attribute(t, TargetAisTcpa).toDouble())) << what;
    }
}

TEST_F(AisManagerTest, SilentTargetsAreLostAfterThreeAndAHalfMinutesAndGoneAfterTen)
{
    manager->processSentences(lines(report(244000201)));
    // 209 seconds is one short of three and a half minutes, and the next second reaches the limit.
    // Before that the attribute is absent, not false.
    manager->advanceClock(209000);
    EXPECT_FALSE(attribute(target(244000201), TargetLost).isValid());
    manager->advanceClock(1000);
    EXPECT_TRUE(attribute(target(244000201), TargetLost).toBool());
    // A report brings it back.
    manager->processSentences(lines(report(244000201)));
    EXPECT_FALSE(attribute(target(244000201), TargetLost).isValid());
    // The silence counts from the second report, not from the start of the test: 599 seconds keep
    // the target, and 600, ten minutes, remove it.
    manager->advanceClock(599000);
    EXPECT_TRUE(target(244000201));
    manager->advanceClock(1000);
    EXPECT_FALSE(target(244000201));
}

TEST_F(AisManagerTest, TheOwnRecordComesFromVdoAndTestsPlaceTargetsOfAnyId)
{
    ais::StaticVoyageData v;
    v.mmsi = 211000001;
    v.shipName = "OWN SHIP";
    v.callSign = "DOWN";
    manager->processSentences(lines(v, true));
    ITargetSP own;
    ASSERT_TRUE(manager->getOwnShipTarget(own));
    EXPECT_EQ(attribute(own, TargetName).toString(), "OWN SHIP");
    // The own record is kept apart: getOwnShipTarget returns it, while a lookup among the targets
    // by the same MMSI finds nothing.
    EXPECT_FALSE(target(211000001));

    // With bit 61 set the id is larger than any 32-bit MMSI, so it cannot clash with a target made
    // by a report.
    const uint64_t synthetic = (uint64_t{1} << 61) | 5;
    manager->addTarget(7, synthetic, {{TargetMmsi, 992000001u}}, QGeoCoordinate(54.0, 10.0));
    EXPECT_EQ(attribute(target(synthetic), TargetAisKind).toInt(), 7);
    bool aton = false;
    // The return value says whether the id is known, and the answer itself goes into the second
    // argument.
    EXPECT_TRUE(manager->isAtonMmsi(synthetic, aton));
    EXPECT_TRUE(aton);
    EXPECT_FALSE(manager->isAtonMmsi(1, aton));
    manager->removeTarget(synthetic);
    EXPECT_FALSE(target(synthetic));
    // The failure is armed for one call: the next getTargets returns false and the one after it
    // works again.
    manager->failNextGetTargets();
    std::vector<ITargetSP> all;
    EXPECT_FALSE(manager->getTargets(all));
    EXPECT_TRUE(manager->getTargets(all));
}

TEST_F(AisManagerTest, StationReportsGiveTheirKinds)
{
    ais::BaseStationReport base;
    base.mmsi = 2442000;
    base.lat = static_cast<int32_t>(52.95 * 600000);
    base.lon = static_cast<int32_t>(4.7 * 600000);
    ais::SarAircraftReport sar;
    sar.mmsi = 111244001;
    sar.altitude = 305;
    // An aircraft's speed is in whole knots, so 121 reads back as 121.0, where the same raw value
    // in a ship's report would be 12.1.
    sar.sog = 121;
    sar.cog = 900;
    sar.lat = base.lat;
    sar.lon = base.lon;
    ais::AidToNavigationReport aton;
    aton.mmsi = 992446001;
    aton.aidType = 20;
    aton.name = "NOORD HINDER";
    aton.lat = base.lat;
    aton.lon = base.lon;
    // A copy, so that the MMSI and the virtual flag are the only differences behind the kinds 7
    // and 8.
    ais::AidToNavigationReport virtualAton = aton;
    virtualAton.mmsi = 992446002;
    virtualAton.virtualAid = true;
    for (const ais::AisMessage& m : std::vector<ais::AisMessage>{base, sar, aton, virtualAton, report(970123456),
                                                                   report(972123456), report(974123456)}) {
        // The last three messages are ordinary position reports, which would give a ship kind 2.
        // Their MMSI prefixes 970, 972 and 974 must make them kind 6.
        manager->processSentences(lines(m));
    }
    struct Case {
        uint64_t mmsi;
        int kind;
    };
    for (const Case& c : {Case{2442000, 4}, Case{111244001, 5}, Case{992446001, 7}, Case{992446002, 8},
                          Case{970123456, 6}, Case{972123456, 6}, Case{974123456, 6}}) {
        EXPECT_EQ(attribute(target(c.mmsi), TargetAisKind).toInt(), c.kind) << c.mmsi;
    }
    EXPECT_EQ(attribute(target(111244001), TargetAltitude).toDouble(), 305.0);
    EXPECT_EQ(attribute(target(111244001), TargetSog).toDouble(), 121.0);
    EXPECT_EQ(attribute(target(992446001), TargetName).toString(), "NOORD HINDER");
    EXPECT_EQ(attribute(target(992446001), TargetAtonType).toInt(), 20);
    EXPECT_TRUE(attribute(target(992446002), TargetAtonVirtual).toBool());
    bool isAton = false;
    ASSERT_TRUE(manager->isAtonMmsi(992446002, isAton));
    EXPECT_TRUE(isAton);
    // A known target that is no aid to navigation: the call succeeds and has to overwrite the true
    // left from the call before.
    ASSERT_TRUE(manager->isAtonMmsi(2442000, isAton));
    EXPECT_FALSE(isAton);
}

TEST_F(AisManagerTest, TheSelectionMarksTheTargetThroughItsReports)
{
    manager->processSentences(lines(report(244000301)));
    manager->setTargetSelected(244000301, true);
    EXPECT_TRUE(attribute(target(244000301), TargetSelected).toBool());
    // A report replaces the snapshot but must not clear the mark, which comes from the user's
    // selection and not from the ship.
    manager->processSentences(lines(report(244000301)));
    EXPECT_TRUE(attribute(target(244000301), TargetSelected).toBool());
    manager->setTargetSelected(244000301, false);
    EXPECT_FALSE(attribute(target(244000301), TargetSelected).toBool());
    manager->setTargetSelected(1, true); // unknown: nothing to mark
    EXPECT_FALSE(target(1));
}

// The transponder's electronic position-fixing device (ITU 1 GPS ... 8 Galileo, 15 internal
// GNSS) becomes the engine's position-source value, whose 0 and 1 say none.
TEST_F(AisManagerTest, TheOwnRecordCarriesThePositionSource)
{
    // Devices 1, 3 and 8 give the number plus one. 15 does not follow that rule and gives 10, the
    // value after that of 8. The undefined 0 and the unlisted 9 both give 1.
    const struct {
        int epfd;
        int source;
    } cases[] = {{1, 2}, {3, 4}, {8, 9}, {15, 10}, {0, 1}, {9, 1}};
    for (const auto& c : cases) {
        ais::StaticVoyageData v;
        v.mmsi = 211000001;
        v.epfd = c.epfd;
        // Each message has the same MMSI and must replace the position source of the previous one.
        // As 0 comes after 15, a 10 left standing would fail the check.
        manager->processSentences(lines(v, true));
        ITargetSP own;
        ASSERT_TRUE(manager->getOwnShipTarget(own));
        EXPECT_EQ(attribute(own, TargetFixingDevice).toInt(), c.source) << "epfd " << c.epfd;
    }
}
