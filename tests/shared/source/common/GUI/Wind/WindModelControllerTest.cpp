/*
 * Checks how the wind controller turns anemometer records, heading and log speed into the values a
 * wind display shows, and how the painted rose draws them. Records go into the controller, which
 * fills the model, and the tests read the result back from the model. The static conversions, for
 * true wind, knots and Beaufort force, are tested directly without a fixture. Ageing of the data
 * is driven by a manual clock, so no test waits in real time. The rose is painted into a
 * transparent image and judged by which pixels were touched.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QSignalSpy>

#include <cmath>
#include <limits>
#include <memory>

#include "GUI/Wind/WindModelController.h"
#include "GUI/Wind/WindPaintedItem.h"
#include "GUI/Wind/WindQmlModel.h"
#include "ManualTimeSource.h"
#include "sensors/SensorRecords.h"

using velmora::ecs::gui::WindModelController;
using velmora::ecs::gui::WindPaintedItem;
using velmora::ecs::gui::WindQmlModel;
namespace sd = velmora::sensors;

namespace {

constexpr double kWindModelControllerNaN = std::numeric_limits<double>::quiet_NaN();

// Builds a complete sensor event around one wind record. Unit 2 is the default because it means
// knots, so the speed passes through unconverted.
sd::SensorDataEvent anemometer(int windType, float angle, float speed, int unit = 2)
{
    auto datum = std::make_shared<sd::AnemometerData>();
    datum->windType = windType;
    datum->angle = angle;
    datum->speed = speed;
    datum->speedUnit = unit;
    sd::SensorDataEvent event;
    event.dataType = sd::datatype::Anemometer;
    event.data = datum;
    return event;
}

// Shortest distance between two directions, from 0 to 180 degrees, whatever turn they are written
// in: 359 and 1 are 2 apart, and 485 equals 125.
double angleDifference(double a, double b)
{
    return std::abs(std::remainder(a - b, 360.0));
}

class WindModelControllerTest : public ::testing::Test {
protected:
    ecs_test::ManualTimeSource clock{QDateTime::fromMSecsSinceEpoch(1766000000000LL, Qt::UTC)};
    WindQmlModel model;
    // Declared last because it is given the model's address and the clock; both must exist before
    // it and outlive it.
    WindModelController controller{&model, clock};

    void SetUp() override { controller.initialize(); }
    // Empty while there is nothing to show, otherwise five values: speed in knots, direction, the
    // angle as drawn, the Beaufort force and the wind type.
    QVariantList shown() const { return model.windInfo(); }
};

TEST(TrueWind, IsGeographicAndAgreesWithTheVectorTriangle)
{
    struct Case {
        double s, a, heading, stw;
    };
    // The wind over the ground is the wind felt aboard less the wind of the ship's own way.
    const Case cases[] = {{15, 45, 10, 8}, {12, 300, 200, 5}, {7, 179.5, 0, 12}, {20, 90, 350, 20},
                          {3, 10, 120, 9}, {25, 200, 45, 0.5}};
    for (const Case& c : cases) {
        const double rad = M_PI / 180.0;
        // Air moving over the ship: from `a` off the bow; axes forward and starboard.
        const double felt[2] = {-c.s * std::cos(c.a * rad), -c.s * std::sin(c.a * rad)};
        // Adding the ship's speed along the bow axis removes its own wind. For the first case the
        // felt wind is (-10.61, -10.61) and the air moves at (-2.61, -10.61): 10.92 knots from
        // 76.2 degrees off the bow, or 86.2 with the heading of 10.
        const double air[2] = {felt[0] - (-c.stw), felt[1]};
        const double speed = std::hypot(air[0], air[1]);
        const double offBow = std::atan2(-air[1], -air[0]) / rad;
        const auto wind = WindModelController::trueWind(c.s, c.a, c.heading, c.stw);
        EXPECT_NEAR(wind.speed, speed, 1e-9) << c.s << " " << c.a;
        // Compared as angles because the sum of heading and bow angle is not reduced. The case
        // with heading 350 gives 350 + 135 = 485, where the controller must return 125.
        EXPECT_LT(angleDifference(wind.direction, c.heading + offBow), 1e-9) << c.s << " " << c.a;
        EXPECT_GE(wind.direction, 0.0);
        EXPECT_LT(wind.direction, 360.0);
    }
}

TEST(TrueWind, StoppedShipCalmAirAndCalmTrueWind)
{
    struct Case {
        double s, a, heading, stw, speed, direction;
    };
    // The last two rows have equal and opposite wind and way, so the true wind is zero and has no
    // direction of its own; the heading is reported instead. A heading of 370 must still come back
    // within one turn, as 10.
    const Case cases[] = {
        {20, 30, 90, 0, 20, 120},  // no way on: the relative angle turned with the heading
        {0, 0, 45, 10, 10, 225},   // no wind aboard: the ship's own way, from astern of the wind
        {10, 0, 70, 10, 0, 70},    // calm: the heading
        {10, 0, 370, 10, 0, 10},
    };
    for (const Case& c : cases) {
        const auto wind = WindModelController::trueWind(c.s, c.a, c.heading, c.stw);
        EXPECT_NEAR(wind.speed, c.speed, 1e-9) << c.s << " " << c.a << " " << c.stw;
        EXPECT_NEAR(wind.direction, c.direction, 1e-9) << c.s << " " << c.a << " " << c.stw;
    }
    // A cosine rounded past one must not give NaN.
    const auto nearly = WindModelController::trueWind(1e-8, 0, 0, 1e-8 + 1e-22);
    EXPECT_FALSE(std::isnan(nearly.direction));
}

TEST(WindBeaufort, ForcesFromKnots)
{
    // Values sit on both sides of the limits: each limit belongs to the higher force, so 0.59
    // gives 0 and 0.6 gives 1. Everything from 64 up stays at 12, and NaN gives -1 so that it
    // cannot pass for a calm.
    const std::pair<double, int> cases[] = {{0.59, 0}, {0.6, 1}, {2.99, 1}, {3, 2}, {21, 6}, {63.99, 11},
                                            {64, 12}, {9999, 12}, {kWindModelControllerNaN, -1}};
    for (const auto& [knots, force] : cases) {
        EXPECT_EQ(WindQmlModel::getBeaufortScale(knots), force) << knots;
    }
}

TEST_F(WindModelControllerTest, SpeedsAreTurnedIntoKnotsExactly)
{
    struct Case {
        int unit;
        double knots;
        int force;
    };
    // Unit 0 is metres per second, so 12 becomes 23.33 knots, and unit 1 is kilometres per hour,
    // giving 6.48. The unlisted unit 7 is left as it is, like knots. The force follows the
    // converted speed: the same 12 yields 6, 2 or 4.
    const Case cases[] = {{0, 12 * 3600.0 / 1852.0, 6}, {1, 12 / 1.852, 2}, {2, 12, 4}, {7, 12, 4}};
    for (const Case& c : cases) {
        controller.sensorDataReceived(anemometer(2, 40, 12, c.unit));
        // Chosen after the record has arrived, because the type is on offer only from then on.
        model.displayWindTypeChanged(WindQmlModel::WIND_RELATIVE);
        const QVariantList info = shown();
        ASSERT_EQ(info.size(), 5);
        EXPECT_NEAR(info[0].toDouble(), c.knots, 1e-5) << c.unit;
        EXPECT_EQ(info[3].toInt(), c.force) << c.unit;
    }
    EXPECT_NEAR(WindModelController::toKnots(12, 0), 23.326, 1e-3);
    EXPECT_NEAR(WindModelController::toKnots(12, 1), 6.4795, 1e-4);
}

TEST_F(WindModelControllerTest, RelativeWindOffersThreeTypesAndTheDerivedOnesNeedAHeading)
{
    QSignalSpy offered(&model, &WindQmlModel::availableWindTypesChanged);
    controller.sensorDataReceived(anemometer(2, 30, 20));
    // Three types become available from one record, yet the signal is emitted once, so listeners
    // rebuild their list a single time.
    EXPECT_EQ(offered.count(), 1);
    EXPECT_TRUE(model.isWindTypeAvailable(WindQmlModel::WIND_TRUE));
    EXPECT_TRUE(model.isWindTypeAvailable(WindQmlModel::WIND_RELATIVE));
    EXPECT_TRUE(model.isWindTypeAvailable(WindQmlModel::WIND_THEORETICAL));
    EXPECT_FALSE(model.isWindTypeAvailable(WindQmlModel::WIND_MAGNETIC));
    EXPECT_TRUE(model.windAvailable());
    for (auto type : {WindQmlModel::WIND_TRUE, WindQmlModel::WIND_THEORETICAL}) {
        model.displayWindTypeChanged(type);
        EXPECT_TRUE(shown().isEmpty()) << type << ": no heading, no speed through water";
    }
    model.displayWindTypeChanged(WindQmlModel::WIND_RELATIVE);
    ASSERT_EQ(shown().size(), 5);
    EXPECT_DOUBLE_EQ(shown()[1].toDouble(), 30.0);
    EXPECT_EQ(shown()[2].toDouble(), 30.0) << "relative wind is drawn as it is";

    // With the ship stopped the true wind is the relative wind turned by the heading: 30 + 90 =
    // 120. The drawn angle takes the heading off again and returns to 30, while the theoretical
    // wind stays relative to the bow.
    controller.setHeading(90);
    controller.setStw(0);
    model.displayWindTypeChanged(WindQmlModel::WIND_TRUE);
    ASSERT_EQ(shown().size(), 5);
    EXPECT_NEAR(shown()[0].toDouble(), 20.0, 1e-9);
    EXPECT_NEAR(shown()[1].toDouble(), 120.0, 1e-9);
    EXPECT_NEAR(shown()[2].toDouble(), 30.0, 1e-9) << "drawn relative to the head";
    EXPECT_EQ(shown()[4].toInt(), WindQmlModel::WIND_TRUE);
    model.displayWindTypeChanged(WindQmlModel::WIND_THEORETICAL);
    EXPECT_NEAR(shown()[1].toDouble(), 30.0, 1e-9);
    EXPECT_EQ(shown()[4].toInt(), WindQmlModel::WIND_THEORETICAL);

    // The magnetic choice shows nothing new: the last values stay.
    model.displayWindTypeChanged(WindQmlModel::WIND_MAGNETIC);
    // This record would change the direction to 100 if it were shown, so the unchanged 30 proves
    // that the magnetic choice leaves the display alone.
    controller.sensorDataReceived(anemometer(2, 100, 5));
    EXPECT_NEAR(shown()[1].toDouble(), 30.0, 1e-9);
    EXPECT_EQ(controller.displayedType(), 4);
}

TEST_F(WindModelControllerTest, SensorCodeOneOffersTrueAndShowsNothing)
{
    controller.sensorDataReceived(anemometer(1, 200, 10));
    EXPECT_TRUE(model.isWindTypeAvailable(WindQmlModel::WIND_TRUE));
    EXPECT_EQ(model.availableWindTypes().size(), 1);
    EXPECT_EQ(controller.displayedType(), 0);
    EXPECT_TRUE(shown().isEmpty());
    // Code 0 is shown directly as true wind. No heading has been set in this test, so the value
    // cannot have been derived from relative wind.
    controller.sensorDataReceived(anemometer(0, 200, 10));
    ASSERT_EQ(shown().size(), 5);
    EXPECT_EQ(shown()[4].toInt(), WindQmlModel::WIND_TRUE);
}

TEST_F(WindModelControllerTest, TypesLeaveFiveToTenSecondsAfterTheDataStopAndValuesStay)
{
    controller.sensorDataReceived(anemometer(2, 30, 20));
    model.displayWindTypeChanged(WindQmlModel::WIND_RELATIVE);
    // Lands exactly on the limit, where the data still counts as fresh. At 10 seconds in total the
    // types are gone, but the wind stays available and its last values remain.
    clock.advance(5000);
    EXPECT_EQ(model.availableWindTypes().size(), 3) << "5 s old is not yet too old";
    clock.advance(5000);
    EXPECT_TRUE(model.availableWindTypes().isEmpty());
    EXPECT_TRUE(model.windAvailable());
    EXPECT_EQ(shown().size(), 5) << "the last values stay shown";
    // A new datum brings the types back.
    controller.sensorDataReceived(anemometer(2, 31, 20));
    EXPECT_EQ(model.availableWindTypes().size(), 3);
}

TEST_F(WindModelControllerTest, NoSourceHidesTheWindAndStopsTheClock)
{
    controller.sensorDataReceived(anemometer(3, 30, 20));
    // A pending timer shows that the first record started the ageing check; the same query at the
    // end confirms that it was stopped.
    EXPECT_TRUE(clock.msecsToNextTimer().has_value());
    sd::SwitchSensor other;
    other.dataType = 20;
    controller.sensorSwitched(other);
    EXPECT_TRUE(model.windAvailable()) << "another data type's switch leaves the wind";
    // Only the data type is filled in. With no sensor named, the switch means that the wind has
    // lost its source.
    sd::SwitchSensor none;
    none.dataType = sd::datatype::Anemometer;
    controller.sensorSwitched(none);
    EXPECT_FALSE(model.windAvailable());
    EXPECT_FALSE(clock.msecsToNextTimer().has_value());
}

TEST_F(WindModelControllerTest, NorthFollowsTheHeadingAndALostHeadingHidesIt)
{
    controller.setHeading(90);
    // North is drawn against the heading, 360 - 90 = 270. Without a heading the angle becomes 361,
    // a value outside the circle that the rose takes as a sign to draw no north mark.
    EXPECT_DOUBLE_EQ(model.nordAngle(), 270.0);
    controller.setHeading(kWindModelControllerNaN);
    EXPECT_DOUBLE_EQ(model.nordAngle(), 361.0);
}

TEST_F(WindModelControllerTest, OtherDataAndOtherRecordsAreIgnored)
{
    // Two mismatches are tried: a proper wind record under a foreign data type, then the wind data
    // type with a foreign record. Either one alone must be enough to drop the event.
    sd::SensorDataEvent event = anemometer(2, 30, 20);
    event.dataType = 20;
    controller.sensorDataReceived(event);
    sd::SensorDataEvent wrong;
    wrong.dataType = sd::datatype::Anemometer;
    wrong.data = std::make_shared<sd::GnssHdop>();
    controller.sensorDataReceived(wrong);
    EXPECT_FALSE(model.windAvailable());
    EXPECT_TRUE(model.availableWindTypes().isEmpty());
}

// The painted rows of an image: the box around every pixel that is not transparent.
QRect paintedBox(const QImage& image, const QRect& within)
{
    // Starts as a null rectangle, which united() ignores, so the first painted pixel sets the box.
    // If nothing is painted it stays invalid, and the callers test for that with isValid().
    QRect box;
    for (int y = within.top(); y <= within.bottom(); ++y) {
        for (int x = within.left(); x <= within.right(); ++x) {
            if (qAlpha(image.pixel(x, y)) > 0) {
                box = box.united(QRect(x, y, 1, 1));
            }
        }
    }
    return box;
}

TEST(WindPaintedItemTest, TheRoseFillsTheSquareAtTheTopLeftWithNorthAbove)
{
    WindPaintedItem item;
    item.setSize(QSizeF(300, 200));
    // The square takes the shorter side, 200, and sits at the left. The rose is inset by 40 on
    // each side, leaving 120 and room for the north mark.
    EXPECT_EQ(item.rect(), QRectF(0, 0, 200, 200));
    EXPECT_EQ(item.paintRect(), QRectF(40, 40, 120, 120));
    ASSERT_FALSE(item.northPicture().isNull());
    // The picture is scaled to fit a box of 24 without distortion: neither side may exceed it and
    // at least one must reach it.
    EXPECT_LE(item.northPicture().width(), 24);
    EXPECT_LE(item.northPicture().height(), 24);
    EXPECT_TRUE(item.northPicture().width() == 24 || item.northPicture().height() == 24);

    auto grab = [&item] {
        QImage image(300, 200, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        item.paint(&painter);
        return image;
    };
    const QImage rose = grab();
    const QRect box = paintedBox(rose, rose.rect());
    // One pixel of margin around the 120 square allows for smoothed edges. As no angle has been
    // set yet, the box also shows that north is not drawn by default.
    EXPECT_TRUE(QRect(39, 39, 122, 122).contains(box)) << box.x() << "," << box.y() << " " << box.width();
    EXPECT_GE(box.width(), 118);

    item.setNordAngle(0);
    const QImage north = grab();
    // The strip covers rows 0 to 38, just above what the rose may touch, so any pixel found there
    // belongs to the north mark.
    EXPECT_TRUE(paintedBox(north, QRect(0, 0, 300, 39)).isValid()) << "north stands above the rose";
    const QRect above = paintedBox(north, QRect(0, 0, 300, 39));
    // Room for a 24 pixel picture with a pixel to spare on either side, centred on x = 100, the
    // middle of the square.
    EXPECT_TRUE(QRect(87, 15, 26, 25).contains(above)) << above.x() << "," << above.y() << " " << above.width();
    EXPECT_FALSE(paintedBox(north, QRect(200, 0, 100, 200)).isValid()) << "nothing right of the square";
    item.setNordAngle(361);
    EXPECT_FALSE(paintedBox(grab(), QRect(0, 0, 300, 39)).isValid());
}

} // namespace
