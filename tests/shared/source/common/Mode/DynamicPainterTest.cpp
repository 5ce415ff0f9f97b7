/*
 * Checks a painter that draws a bearing scale and range rings around the own ship, by letting it
 * paint onto a device that records calls instead of pixels. paint() opens a QPainter on a
 * RecordingDevice, whose engine collects texts, ellipses and line counts, and the tests search the
 * returned copy with ringLabels() and text(). Units, chart orientation and heading belong to an
 * application shared between tests, so SetUp() sets them anew before each test. The test of an
 * unknown heading paints into a real image and compares pixels.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QTextItem>

#include <cmath>
#include <limits>

#include "Mode/RadarMode/DynamicPainter.h"
#include "ModeTestApplication.h"
#include "SdkManagerStandIn.h"
#include "SdkWrapperStandIn.h"
#include "Vessel/OwnShip.h"
#include "managers/OwnShipManagerStandIn.h"
#include "managers/OwnShipObjectStandIn.h"
#include "sdk/Codes.h"
#include "sdk/ISDKScene.h"
#include "sdk/IScene.h"

using velmora::ecs::App;
using velmora::ecs::gui::DynamicPainter;
using velmora::ecs::settings::EcsSettings;

namespace {

// A paint device that keeps what was drawn on it: the texts with their baseline points, and
// the ellipses.
struct Recording {
    struct Text {
        QString text;
        QPointF at;
    };
    std::vector<Text> texts;
    std::vector<QRectF> ellipses;
    int lineCount = 0;
};

class RecordingEngine : public QPaintEngine {
public:
    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    void updateState(const QPaintEngineState&) override {}
    void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
    void drawTextItem(const QPointF& p, const QTextItem& item) override { record.texts.push_back({item.text(), p}); }
    // QPaintEngine's integer overloads of drawEllipse() and drawLines() convert and forward to the
    // floating-point ones, so calls of either kind arrive here.
    void drawEllipse(const QRectF& r) override { record.ellipses.push_back(r); }
    void drawLines(const QLineF*, int count) override { record.lineCount += count; }
    Type type() const override { return User; }

    Recording record;
};

class RecordingDevice : public QPaintDevice {
public:
    QPaintEngine* paintEngine() const override { return &engine; }
    int metric(PaintDeviceMetric metric) const override
    {
        switch (metric) {
        case PdmWidth:
            return 1920;
        case PdmHeight:
            return 1080;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY:
            return 96;
        case PdmDepth:
            return 32;
        default:
            return 1;
        }
    }
    // Mutable because paintEngine() is const but has to hand out a pointer the painter can draw
    // through.
    mutable RecordingEngine engine;
};

class DynamicPainterTest : public ecs_test::ModeTest {
protected:
    void SetUp() override
    {
        ecs_test::ModeTest::SetUp();
        // With 0 here and 1 for the small unit, the ring labels come out in NM and metres; the
        // first test swaps both.
        ecs()->setSetting(EcsSettings::UNITS_DISTANCE, 0, false);
        ecs()->setSetting(EcsSettings::UNITS_SMALL_DISTANCE, 1, false);
        ecs()->setSetting(EcsSettings::CHART_ORIENTATION, 0, false);
        setHeading(30.0);
        ASSERT_NE(scene(), nullptr);
    }
    static ISDKScene* scene() { return App::GetInstance()->GetGui()->getScene("main", 0)->getSDKScene(); }
    static void setHeading(double heading)
    {
        auto manager = std::dynamic_pointer_cast<platform::SdkManagerStandIn>(app->sdk->getSdkManager());
        manager->ownShipManager()->object(0)->setAttribute(sdk_codes::VesselHdg, heading);
    }
    static QPointF shipOnScreen()
    {
        const QGeoCoordinate ship = App::GetInstance()->GetOwnShip()->position();
        QPointF point;
        scene()->convertCoordinate(5, QPointF(ship.longitude(), ship.latitude()), point);
        return QPointF(std::trunc(point.x()), std::trunc(point.y()));
    }
    static Recording paint(DynamicPainter& painter)
    {
        RecordingDevice device;
        QPainter qp(&device);
        painter.paint(&qp);
        qp.end();
        return device.engine.record;
    }
    static QStringList ringLabels(const Recording& engine)
    {
        QStringList labels;
        // Ring labels have a space between number and unit, as in "1.20 NM"; bearing labels such
        // as "90" have none.
        for (const auto& t : engine.texts) {
            if (t.text.contains(' ')) {
                labels << t.text;
            }
        }
        return labels;
    }
    // Returns the first exact match or null. The pointer refers into the recording, which must
    // outlive it.
    static const Recording::Text* text(const Recording& engine, const QString& wanted)
    {
        for (const auto& t : engine.texts) {
            if (t.text == wanted) {
                return &t;
            }
        }
        return nullptr;
    }
};

TEST_F(DynamicPainterTest, RingsAtFifthsOfTheRangeInTheDistanceUnits)
{
    DynamicPainter painter;
    painter.setRange(3.0);
    painter.setIsRRVisible(true);
    const Recording metres = paint(painter);
    // A range of 3 NM puts rings at 0.6, 1.2, 1.8 and 2.4 NM, with none at the range itself. The
    // first is labelled in the small unit: 0.6 x 1852 is 1111.20 m.
    EXPECT_EQ(ringLabels(metres), QStringList({"1111.20 m", "1.20 NM", "1.80 NM", "2.40 NM"}));
    ASSERT_EQ(metres.ellipses.size(), 4U);
    double pixelsPerNm = 0;
    ASSERT_TRUE(scene()->getOneNmInPixels(pixelsPerNm));
    // The recorded width is a diameter, hence the factor 2.
    EXPECT_NEAR(metres.ellipses[0].width(), 2 * 0.6 * pixelsPerNm, 1e-6);
    EXPECT_EQ(metres.lineCount, 360);
    EXPECT_EQ(metres.texts.size(), 36U + 4U);

    ecs()->setSetting(EcsSettings::UNITS_SMALL_DISTANCE, 0, false);
    ecs()->setSetting(EcsSettings::UNITS_DISTANCE, 1, false);
    // The same painter picks up the new units at its next paint: 0.6 NM is 6 cables, and 1.2 NM x
    // 1.852 is 2.22 km.
    EXPECT_EQ(ringLabels(paint(painter)), QStringList({"6.00 cbl", "2.22 km", "3.33 km", "4.44 km"}));
}

TEST_F(DynamicPainterTest, RangeZeroDrawsNoRing)
{
    DynamicPainter painter;
    painter.setIsRRVisible(true);
    // No range was set, so even with the rings switched on none appears, while the 360 lines of
    // the scale stay.
    const Recording engine = paint(painter);
    EXPECT_TRUE(engine.ellipses.empty());
    EXPECT_EQ(engine.lineCount, 360);
}

TEST_F(DynamicPainterTest, NorthUpPutsZeroAboveTheShipHeadUpTheHeading)
{
    DynamicPainter painter;
    painter.setRange(1.5);
    const QPointF ship = shipOnScreen();
    const auto expectStraightAbove = [&](const Recording& engine, const QString& label) {
        const auto* t = text(engine, label);
        ASSERT_NE(t, nullptr) << label.toStdString();
        // A label is centred in its box; its baseline starts left of the box's centre line.
        EXPECT_NEAR(t->at.x(), ship.x(), 20.0) << label.toStdString();
        EXPECT_LT(t->at.x(), ship.x() + 1) << label.toStdString();
        EXPECT_LT(t->at.y(), ship.y()) << label.toStdString();
    };
    // In north-up the heading must not matter; a scale that turned with it would bring 30 or 200
    // to the top.
    for (double heading : {30.0, 200.0}) {
        setHeading(heading);
        expectStraightAbove(paint(painter), "0");
    }
    // Orientation 2 is head-up: the label above the ship is then the heading itself.
    ecs()->setSetting(EcsSettings::CHART_ORIENTATION, 2, false);
    setHeading(90.0);
    expectStraightAbove(paint(painter), "90");
    setHeading(200.0);
    expectStraightAbove(paint(painter), "200");
}

TEST_F(DynamicPainterTest, UnknownHeadingLeavesTheImageEmpty)
{
    DynamicPainter painter;
    painter.setRange(3.0);
    painter.setIsRRVisible(true);
    QImage image(1920, 1080, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter qp(&image);
    painter.paint(&qp);
    // Shows that a known heading does leave marks; without this the empty image below would prove
    // nothing.
    EXPECT_NE(image, [] {
        QImage empty(1920, 1080, QImage::Format_ARGB32_Premultiplied);
        empty.fill(Qt::transparent);
        return empty;
    }());

    image.fill(Qt::transparent);
    setHeading(std::numeric_limits<double>::quiet_NaN());
    painter.paint(&qp);
    qp.end();
    QImage empty(1920, 1080, QImage::Format_ARGB32_Premultiplied);
    empty.fill(Qt::transparent);
    EXPECT_EQ(image, empty);
}

} // namespace
