/*
 * Exercises a projection that turns points between window pixels, item pixels, a plane centred on
 * the scene, and longitude and latitude; a number given to convert() picks the pair. Round trips
 * and two-route comparisons show that the kinds agree with each other, and the cases with a known
 * centre, heading and scale tie them to the ground. Plane coordinates are pixels with y upwards,
 * and geographic points carry longitude in x and latitude in y. Conversions need an item size
 * first.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "scene/SceneProjection.h"

namespace {

using platform::SceneProjection;

// Latitude comes first here, while the points given to convert() put longitude first.
struct View {
    double lat, lon, scale, rotation;
};

SceneProjection projection(const View& v, QSizeF size = {800, 600}, QPointF offset = {})
{
    SceneProjection p;
    p.setItemSize(size);
    p.setItemOffset(offset);
    p.setCentre(v.lat, v.lon);
    p.setScale(v.scale);
    p.setRotation(v.rotation);
    return p;
}

// Views chosen for their edge cases: north-up, rotated, high latitude, across the antimeridian,
// southern hemisphere at small scale.
const View kViews[] = {
    {59.885, 10.70, 30000, 0},  {59.885, 10.70, 30000, -73.5}, {78.2, 15.6, 250000, 12},
    {-12.0, 179.95, 20000, 0},  {-45.0, -60.0, 3000000, 180},
};

TEST(SceneProjection, GeographicAndPlaneRoundTrip)
{
    for (const auto& v : kViews) {
        const auto p = projection(v);
        // With an 800x600 item the plane runs from -400 to 400 and from -300 to 300, so these are
        // the centre, the top left corner, a point just inside the opposite corner and one in
        // between.
        for (const QPointF pixel : {QPointF(0, 0), QPointF(-400, 300), QPointF(399.5, -299.5), QPointF(123.4, 56.7)}) {
            QPointF geo, back;
            ASSERT_TRUE(p.convert(6, pixel, geo)) << v.lat;
            ASSERT_TRUE(p.convert(7, geo, back));
            EXPECT_NEAR(back.x(), pixel.x(), 0.5);
            EXPECT_NEAR(back.y(), pixel.y(), 0.5);
            QPointF geo2;
            ASSERT_TRUE(p.convert(8, back, geo2));
            EXPECT_NEAR(geo2.x(), geo.x(), 1e-6);
            EXPECT_NEAR(geo2.y(), geo.y(), 1e-6);
        }
    }
}

TEST(SceneProjection, ItemKindsComposeFromPlaneKinds)
{
    for (const auto& v : kViews) {
        const auto p = projection(v, {640, 480}, {0, 0});
        const QPointF geo(v.lon + 0.01, v.lat - 0.005);
        QPointF plane, item, direct;
        ASSERT_TRUE(p.convert(9, geo, plane));
        ASSERT_TRUE(p.convert(3, plane, item));
        ASSERT_TRUE(p.convert(5, geo, direct));
        EXPECT_NEAR(direct.x(), item.x(), 1e-9);
        EXPECT_NEAR(direct.y(), item.y(), 1e-9);

        // For an item that fills its window, 4 is 2 then 8.
        QPointF viaWindow, windowPlane, viaItem;
        // The offset is zero, so a window pixel and an item pixel have the same numbers and item
        // can go into kind 2 as it is.
        ASSERT_TRUE(p.convert(2, item, windowPlane));
        ASSERT_TRUE(p.convert(8, windowPlane, viaWindow));
        ASSERT_TRUE(p.convert(4, item, viaItem));
        EXPECT_NEAR(viaWindow.x(), viaItem.x(), 1e-9);
        EXPECT_NEAR(viaWindow.y(), viaItem.y(), 1e-9);
        // Near the antimeridian a longitude may come back a full turn away: -180.04 and 179.96
        // differ by 360, which remainder() folds to 0.
        EXPECT_NEAR(std::remainder(viaItem.x() - geo.x(), 360.0), 0.0, 1e-6);
        EXPECT_NEAR(viaItem.y(), geo.y(), 1e-6);
    }
}

TEST(SceneProjection, WindowKindAccountsForTheItemsPlaceInTheWindow)
{
    const auto p = projection(kViews[0], {200, 100}, {300, 50});
    QPointF plane;
    // The item's middle lies at 300 + 200 / 2 = 400 and 50 + 100 / 2 = 100 in the window, and that
    // is the plane's origin.
    ASSERT_TRUE(p.convert(2, QPointF(400, 100), plane));
    EXPECT_NEAR(plane.x(), 0.0, 1e-12);
    EXPECT_NEAR(plane.y(), 0.0, 1e-12);
}

TEST(SceneProjection, CentreIsThePlaneOriginAndNorthIsUpAtRotationZero)
{
    const auto p = projection(kViews[0]);
    QPointF centre, north, east;
    ASSERT_TRUE(p.convert(7, QPointF(10.70, 59.885), centre));
    EXPECT_NEAR(centre.x(), 0.0, 1e-9);
    EXPECT_NEAR(centre.y(), 0.0, 1e-9);
    ASSERT_TRUE(p.convert(7, QPointF(10.70, 59.895), north));
    ASSERT_TRUE(p.convert(7, QPointF(10.71, 59.885), east));
    EXPECT_GT(north.y(), 0.0);
    EXPECT_NEAR(north.x(), 0.0, 1e-6);
    EXPECT_GT(east.x(), 0.0);
    EXPECT_NEAR(east.y(), 0.0, 1e-6);
}

TEST(SceneProjection, RotationMinusHeadingPutsTheHeadingUp)
{
    for (double heading : {45.0, 90.0, 200.0}) {
        const auto p = projection({59.885, 10.70, 30000, -heading});
        const QGeoCoordinate origin(59.885, 10.70);
        const QGeoCoordinate ahead = origin.atDistanceAndAzimuth(500.0, heading);
        QPointF plane;
        ASSERT_TRUE(p.convert(7, QPointF(ahead.longitude(), ahead.latitude()), plane));
        // 500 m at 1:30000 is about 63 pixels, so half a pixel sideways allows roughly half a
        // degree of error in direction.
        EXPECT_NEAR(plane.x(), 0.0, 0.5) << heading;
        EXPECT_GT(plane.y(), 0.0) << heading;
    }
}

TEST(SceneProjection, ScaleIsTrueAtTheCentre)
{
    // 96 dpi: 3779.5 dots per metre. At 1:10000 one nautical mile is 1852 * 3779.5 / 10000 pixels.
    const auto p = projection({59.885, 10.70, 10000, 0});
    EXPECT_NEAR(p.pixelsPerNauticalMile(), 1852.0 * (96.0 / 0.0254) / 10000.0, 1e-9);
    const QGeoCoordinate centre(59.885, 10.70);
    const QGeoCoordinate oneNmNorth = centre.atDistanceAndAzimuth(1852.0, 0.0);
    QPointF plane;
    ASSERT_TRUE(p.convert(7, QPointF(oneNmNorth.longitude(), oneNmNorth.latitude()), plane));
    EXPECT_NEAR(plane.y(), p.pixelsPerNauticalMile(), p.pixelsPerNauticalMile() * 0.01);
}

TEST(SceneProjection, RefusesWithoutSizeAndForPoles)
{
    SceneProjection p;
    QPointF out;
    EXPECT_FALSE(p.convert(7, QPointF(10, 59), out));
    const auto sized = projection(kViews[0]);
    EXPECT_FALSE(sized.convert(7, QPointF(10, 90), out));
    EXPECT_FALSE(sized.convert(7, QPointF(std::nan(""), 59), out));
    // Kinds 1 and 10 lie just outside the range 2 to 9 used by the tests above.
    EXPECT_FALSE(sized.convert(1, QPointF(10, 59), out));
    EXPECT_FALSE(sized.convert(10, QPointF(10, 59), out));
}

TEST(SceneProjection, PlacingAPointKeepsItUnderTheCursor)
{
    auto p = projection({59.885, 10.70, 30000, -30});
    const QPointF cursor(600, 100);
    QPointF geo;
    ASSERT_TRUE(p.itemToGeo(cursor, geo));
    // The position under the cursor has to be read before this. With the centre held, going from
    // 30000 to 7500 carries the point four times as far from the middle, and placeGeoAtItem() must
    // bring it back.
    p.setScale(7500);
    ASSERT_TRUE(p.placeGeoAtItem(geo, cursor));
    QPointF again;
    ASSERT_TRUE(p.geoToItem(geo, again));
    EXPECT_NEAR(again.x(), cursor.x(), 0.01);
    EXPECT_NEAR(again.y(), cursor.y(), 0.01);
}

} // namespace
