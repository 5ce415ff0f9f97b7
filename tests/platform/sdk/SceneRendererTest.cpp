#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include "SdkWrapperStandIn.h"
#include "managers/OwnShipManagerStandIn.h"
#include "render/Palette.h"
#include "render/SceneRenderer.h"
#include "scene/SdkScene.h"
#include "sdk/ILayer.h"

namespace {

using platform::Palette;

// Colours after 8-bit rounding.
bool sameColour(const QColor& a, const QColor& b)
{
    return std::abs(a.red() - b.red()) <= 1 && std::abs(a.green() - b.green()) <= 1 && std::abs(a.blue() - b.blue()) <= 1;
}
using platform::SdkScene;

class SceneRendererTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        scene = SdkScene::create(wrapper.engine());
        scene->setName("main");
        scene->setItemGeometry(QSizeF(400, 300), QPointF());
        scene->setScale(30000);
        scene->setSceneCenter(QGeoCoordinate(59.86, 10.625));
    }

    QImage render()
    {
        QImage image(400, 300, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        platform::SceneRenderer().paint(painter, scene->snapshot());
        return image;
    }

    QPoint pixelOf(const QGeoCoordinate& c)
    {
        QPointF item;
        EXPECT_TRUE(scene->convertCoordinate(5, QPointF(c.longitude(), c.latitude()), item));
        return item.toPoint();
    }

    platform::SdkWrapperStandIn wrapper;
    std::shared_ptr<SdkScene> scene;
};

TEST_F(SceneRendererTest, LandAndWaterComeFromTheChart)
{
    const QImage image = render();
    // West shore land and mid-channel water of the approach cell.
    EXPECT_TRUE(sameColour(image.pixelColor(pixelOf(QGeoCoordinate(59.86, 10.605))), Palette::forIndex(0).land()));
    EXPECT_FALSE(sameColour(image.pixelColor(pixelOf(QGeoCoordinate(59.86, 10.64))), Palette::forIndex(0).land()));
}

TEST_F(SceneRendererTest, APaletteChangeRecolours)
{
    const QPoint land = pixelOf(QGeoCoordinate(59.86, 10.605));
    for (int palette : {0, 1, 2}) {
        ASSERT_TRUE(scene->setDisplaySetting(1, palette));
        EXPECT_TRUE(sameColour(render().pixelColor(land), Palette::forIndex(palette).land())) << palette;
    }
}

TEST_F(SceneRendererTest, OwnShipIsDrawnAtParameter43)
{
    const QGeoCoordinate ship(59.862, 10.635);
    const QPoint at = pixelOf(ship);
    const QPoint ring = at + QPoint(10, 0);
    const QImage without = render();
    ASSERT_TRUE(scene->setParameter(43, QVariant::fromValue(ship)));
    const QImage with = render();
    EXPECT_NE(with.pixelColor(ring), without.pixelColor(ring));
    // Outside the symbol nothing changed.
    EXPECT_EQ(with.pixelColor(at + QPoint(40, 40)), without.pixelColor(at + QPoint(40, 40)));
}

// The heading line comes from the engine's own-ship object and points along the heading.
TEST_F(SceneRendererTest, OwnShipHeadingLine)
{
    const QGeoCoordinate ship(59.862, 10.635);
    const QPoint at = pixelOf(ship);
    ASSERT_TRUE(scene->setParameter(43, QVariant::fromValue(ship)));
    const QImage noHeading = render();
    auto changedNear = [&](const QImage& image, QPoint p) {
        for (int d = -1; d <= 1; ++d) {
            for (const QPoint q : {p + QPoint(d, 0), p + QPoint(0, d)}) {
                if (image.pixelColor(q) != noHeading.pixelColor(q)) {
                    return true;
                }
            }
        }
        return false;
    };
    auto object = wrapper.sdkManager()->ownShipManager()->object(0);
    ASSERT_TRUE(object->setAttribute(52004, 90.0));
    const QImage east = render();
    EXPECT_TRUE(changedNear(east, at + QPoint(40, 0)));
    EXPECT_FALSE(changedNear(east, at + QPoint(0, -40)));
    ASSERT_TRUE(object->setAttribute(52004, 0.0));
    const QImage north = render();
    EXPECT_TRUE(changedNear(north, at + QPoint(0, -40)));
    EXPECT_FALSE(changedNear(north, at + QPoint(40, 0)));
    // No heading (361): no line.
    ASSERT_TRUE(object->setAttribute(52004, 361.0));
    EXPECT_FALSE(changedNear(render(), at + QPoint(0, -40)));
}

// The anchor watch's circle: drawn at its true radius around the centre while switched on, and
// gone when switched off. A dashed line: some pixel within a step of the point counts.
TEST_F(SceneRendererTest, AnchorCircleIsDrawnFromTheAnchorWatchParameters)
{
    const QGeoCoordinate centre(59.862, 10.635);
    const double radiusM = 300.0;
    const QImage none = render();
    const auto changedNear = [&none](const QImage& image, QPoint p) {
        for (int dx = -2; dx <= 2; ++dx) {
            for (int dy = -2; dy <= 2; ++dy) {
                if (image.pixelColor(p + QPoint(dx, dy)) != none.pixelColor(p + QPoint(dx, dy))) {
                    return true;
                }
            }
        }
        return false;
    };
    ASSERT_TRUE(scene->setParameter(1042, radiusM));
    ASSERT_TRUE(scene->setParameter(1043, centre.longitude()));
    ASSERT_TRUE(scene->setParameter(1044, centre.latitude()));
    EXPECT_FALSE(changedNear(render(), pixelOf(centre.atDistanceAndAzimuth(radiusM, 90.0)))) << "switched off";
    ASSERT_TRUE(scene->setParameter(1041, true));
    const QImage on = render();
    int onCircle = 0;
    for (double azimuth = 0.0; azimuth < 360.0; azimuth += 45.0) {
        onCircle += changedNear(on, pixelOf(centre.atDistanceAndAzimuth(radiusM, azimuth))) ? 1 : 0;
    }
    EXPECT_GE(onCircle, 6) << "of the 8 points on the circle";
    // Halfway between the centre mark and the circle nothing is drawn.
    EXPECT_FALSE(changedNear(on, pixelOf(centre.atDistanceAndAzimuth(radiusM / 2, 45.0))));
    ASSERT_TRUE(scene->setParameter(1041, false));
    EXPECT_FALSE(changedNear(render(), pixelOf(centre.atDistanceAndAzimuth(radiusM, 90.0))));
}

// Course-up: with the scene turned by -h, heading h points up on the screen.
TEST_F(SceneRendererTest, OwnShipHeadingLineTurnsWithTheScene)
{
    const QGeoCoordinate ship(59.862, 10.635);
    ASSERT_TRUE(scene->setParameter(43, QVariant::fromValue(ship)));
    auto object = wrapper.sdkManager()->ownShipManager()->object(0);
    ASSERT_TRUE(object->setAttribute(52004, 361.0));
    scene->setRotation(-90.0);
    const QPoint at = pixelOf(ship);
    const QImage noHeading = render();
    auto changedAt = [&](const QImage& image, QPoint p) { return image.pixelColor(p) != noHeading.pixelColor(p); };
    ASSERT_TRUE(object->setAttribute(52004, 90.0));
    const QImage courseUp = render();
    EXPECT_TRUE(changedAt(courseUp, at + QPoint(0, -40)));
    EXPECT_FALSE(changedAt(courseUp, at + QPoint(40, 0)));
    EXPECT_FALSE(changedAt(courseUp, at + QPoint(0, 40)));
    // Heading north on that chart points left.
    ASSERT_TRUE(object->setAttribute(52004, 0.0));
    const QImage north = render();
    EXPECT_TRUE(changedAt(north, at + QPoint(-40, 0)));
    EXPECT_FALSE(changedAt(north, at + QPoint(0, -40)));
}

// The chart turns with the scene: land and water stay where the projection puts them at any
// rotation, including the half and full turns the picture is kept on.
TEST_F(SceneRendererTest, TheChartTurnsWithTheScene)
{
    const QGeoCoordinate land(59.86, 10.605);
    const QGeoCoordinate water(59.86, 10.64);
    platform::SceneRenderer renderer;
    for (double rotation : {0.0, -60.0, 90.0, 180.0, -360.0, 33.5}) {
        scene->setRotation(rotation);
        QImage image(400, 300, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        renderer.paint(painter, scene->snapshot());
        painter.end();
        EXPECT_TRUE(sameColour(image.pixelColor(pixelOf(land)), Palette::forIndex(0).land())) << rotation;
        EXPECT_FALSE(sameColour(image.pixelColor(pixelOf(water)), Palette::forIndex(0).land())) << rotation;
        // The corners are chart too, not left unpainted by the turned picture.
        for (const QPoint corner : {QPoint(0, 0), QPoint(399, 0), QPoint(0, 299), QPoint(399, 299)}) {
            EXPECT_EQ(image.pixelColor(corner).alpha(), 255) << rotation << " at " << corner.x() << "," << corner.y();
        }
    }
}

// A turned chart is drawn in bands of rows side by side; they meet without a seam: the frame is
// the one a single painter draws (a clipped painter draws it whole).
TEST_F(SceneRendererTest, ATurnedChartDrawnInBandsHasNoSeams)
{
    scene->setRotation(-37.0);
    auto paint = [&](bool clipped) {
        QImage image(400, 300, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        if (clipped) {
            painter.setClipRect(QRect(0, 0, 400, 300));
        }
        platform::SceneRenderer().paint(painter, scene->snapshot());
        return image;
    };
    EXPECT_EQ(paint(false), paint(true));
}

// A new heading (the own ship's and the scene's rotation, as course-up turns it) only turns the
// chart's picture; what the picture shows paints it again.
TEST_F(SceneRendererTest, AHeadingChangePaintsNoChartPicture)
{
    ASSERT_TRUE(scene->setParameter(43, QVariant::fromValue(QGeoCoordinate(59.862, 10.635))));
    auto ownShip = wrapper.sdkManager()->ownShipManager()->object(0);
    platform::SceneRenderer renderer;
    auto paint = [&] {
        QImage image(400, 300, QImage::Format_ARGB32_Premultiplied);
        QPainter painter(&image);
        renderer.paint(painter, scene->snapshot());
        return renderer.chartPicturePaints();
    };
    ASSERT_EQ(paint(), 1);
    for (double heading : {10.0, 11.0, 95.0, 270.0}) {
        ASSERT_TRUE(ownShip->setAttribute(52004, heading));
        scene->setRotation(-heading);
        EXPECT_EQ(paint(), 1) << heading;
    }
    scene->setScale(20000);
    EXPECT_EQ(paint(), 2) << "scale";
    ASSERT_TRUE(scene->setDisplaySetting(1, 2));
    EXPECT_EQ(paint(), 3) << "palette";
    ASSERT_TRUE(scene->setParameter(2, 5.0));
    EXPECT_EQ(paint(), 4) << "safety contour";
    scene->setSceneCenter(QGeoCoordinate(59.865, 10.63));
    EXPECT_EQ(paint(), 5) << "centre";
    scene->setItemGeometry(QSizeF(300, 300), QPointF());
    EXPECT_EQ(paint(), 6) << "item size";
    EXPECT_EQ(paint(), 6) << "nothing changed";
}

TEST_F(SceneRendererTest, HiddenDisplayGroupsAreNotDrawn)
{
    const QPoint land = pixelOf(QGeoCoordinate(59.86, 10.605));
    ASSERT_TRUE(scene->setDisplayGroupVisibility("viewing_group.12010", false));
    EXPECT_FALSE(sameColour(render().pixelColor(land), Palette::forIndex(0).land()));
}

TEST_F(SceneRendererTest, NoChartGivesTheBackgroundOnly)
{
    scene->setSceneCenter(QGeoCoordinate(10.0, -30.0));
    const QImage image = render();
    EXPECT_TRUE(sameColour(image.pixelColor(200, 150), Palette::forIndex(0).background()));
}

} // namespace

namespace {

// Radar mode: parameter 61 draws echoes of the land around the own ship; layer 16 hidden takes
// the chart away, so that only the echoes remain.
TEST_F(SceneRendererTest, RadarOverlayEchoesTheLandAndLayer16HidesTheChart)
{
    const QGeoCoordinate ship(59.86, 10.625);
    ASSERT_TRUE(scene->setParameter(43, QVariant::fromValue(ship)));
    const QPoint land = pixelOf(QGeoCoordinate(59.86, 10.605));
    const QPoint water = pixelOf(QGeoCoordinate(59.86, 10.64));
    const QImage chart = render();

    ASSERT_TRUE(scene->setParameter(61, true));
    const QImage overlay = render();
    EXPECT_NE(overlay.pixelColor(land), chart.pixelColor(land));

    scene->createCustomLayer(16);
    ASSERT_NE(scene->getSceneLayer(16), nullptr);
    ASSERT_TRUE(scene->getSceneLayer(16)->setVisible(false));
    const QImage echoesOnly = render();
    EXPECT_FALSE(sameColour(echoesOnly.pixelColor(land), Palette::forIndex(0).land()));
    // Echoes where the land is, none on open water.
    int landEchoes = 0;
    int waterEchoes = 0;
    for (int dx = -3; dx <= 3; ++dx) {
        for (int dy = -3; dy <= 3; ++dy) {
            landEchoes += echoesOnly.pixelColor(land + QPoint(dx, dy)) != echoesOnly.pixelColor(water) ? 1 : 0;
            waterEchoes += echoesOnly.pixelColor(water + QPoint(dx, dy)) != echoesOnly.pixelColor(water) ? 1 : 0;
        }
    }
    EXPECT_GT(landEchoes, 5);
    EXPECT_EQ(waterEchoes, 0);

    ASSERT_TRUE(scene->setParameter(61, false));
    const QImage nothing = render();
    EXPECT_EQ(nothing.pixelColor(land), nothing.pixelColor(water));
}

} // namespace
