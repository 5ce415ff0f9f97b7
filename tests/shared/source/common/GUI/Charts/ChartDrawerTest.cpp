#include <QImage>
#include <QPainter>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

#include "GUI/Charts/ChartAxis.h"
#include "GUI/Charts/ChartDrawer.h"
#include "GUI/Charts/ChartGrid.h"
#include "GUI/Charts/IChartModel.h"

namespace {

constexpr double kChartDrawerNaN = std::numeric_limits<double>::quiet_NaN();
const QColor kBackground(128, 128, 128);
const QColor kLabelBackground(255, 255, 0);

// A plot of 200 x 100 pixels over x 0 … 10 and y −10 … 0: px(x) = 20 x, py(y) = 99 − 10 (y + 10).
// The time axis lies at y −8 (row 79), the depth axis at x 9 (column 180). Ticks every 2 through
// x 1 (columns 20, 60, 100, 140, 180) and from y −10 (rows 99, 79, 59, 39, 19).
class FixedModel : public IChartModel {
public:
    ChartSeriesList getPointsLists() const override { return series; }
    QStringList getLabelsX() const override { return {"a", "b", "c"}; }
    QStringList getLabelsY() const override { return {"4", "8"}; }
    bool getIntervalX(double& min, double& max) override
    {
        min = 0;
        max = 10;
        return true;
    }
    bool getIntervalY(double& min, double& max) override
    {
        min = -10;
        max = 0;
        return true;
    }
    bool getGradationX(double& step, double& origin, bool& normalStart) override
    {
        step = 2;
        origin = 1;
        normalStart = true;
        return true;
    }
    bool getGradationY(double& step, double& origin, bool& normalStart) override
    {
        step = 2;
        origin = -10;
        normalStart = true;
        return true;
    }
    bool getAxesPosition(double& horizontalAxisY, double& verticalAxisX) override
    {
        horizontalAxisY = -8;
        verticalAxisX = 9;
        return true;
    }
    void emitAll()
    {
        emit intervalsChanged(false);
        emit paramsChanged(false);
        emit axesChanged(false);
        emit dataChanged(true);
    }

    ChartSeriesList series;
};

ChartPoint point(double x, double y) { return ChartPoint(x, y, true, Qt::transparent, Qt::red); }

class ChartDrawerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        drawer.setWidth(200);
        drawer.setHeight(100);
        QFont font;
        font.setPixelSize(10);
        drawer.setFont(font);
        drawer.setFillColor(kLabelBackground);
        drawer.setChartFillColor(Qt::transparent);
        drawer.setChartFillType(ChartDrawer::NONE);
        drawer.setPointType(ChartDrawer::POINT);
        drawer.setPointSize(1);
        drawer.setLineWidth(1);
        drawer.axisX()->setPosition(ChartAxis::CUSTOM);
        drawer.axisX()->setColor(Qt::green);
        drawer.axisX()->setLabelsColor(Qt::black);
        drawer.axisX()->setLabelsPosition(ChartAxis::HORIZ_LOWER_SIDE);
        drawer.axisY()->setPosition(ChartAxis::CUSTOM);
        drawer.axisY()->setColor(Qt::magenta);
        drawer.axisY()->setLabelsColor(Qt::blue);
        drawer.axisY()->setLabelsPosition(ChartAxis::HORIZ_LOWER_SIDE);
        model.series = {{point(1, -5), point(3, -5), point(5, -2)}};
        drawer.setModel(&model);
        model.emitAll();
    }

    QImage render()
    {
        QImage image(200, 100, QImage::Format_ARGB32);
        image.fill(kBackground);
        QPainter painter(&image);
        drawer.paint(&painter);
        painter.end();
        return image;
    }

    static int count(const QImage& image, const QRect& area, const QColor& colour)
    {
        int found = 0;
        for (int y = area.top(); y <= area.bottom(); ++y) {
            for (int x = area.left(); x <= area.right(); ++x) {
                if (image.rect().contains(x, y) && image.pixelColor(x, y) == colour) {
                    ++found;
                }
            }
        }
        return found;
    }

    // Pixels of anything but the given colour: the antialiased glyphs of a label.
    static int ink(const QImage& image, const QRect& area, const QColor& paper)
    {
        int found = 0;
        for (int y = area.top(); y <= area.bottom(); ++y) {
            for (int x = area.left(); x <= area.right(); ++x) {
                if (image.rect().contains(x, y) && image.pixelColor(x, y) != paper) {
                    ++found;
                }
            }
        }
        return found;
    }

    FixedModel model;
    ChartDrawer drawer;
};

TEST_F(ChartDrawerTest, SeriesLinesAxesAndTicksAtTheirPixels)
{
    const QImage image = render();
    // The curve: (20, 49) to (60, 49), then on to (100, 19).
    EXPECT_EQ(image.pixelColor(40, 49), QColor(Qt::red));
    EXPECT_EQ(image.pixelColor(80, 34), QColor(Qt::red));
    EXPECT_EQ(image.pixelColor(40, 52), kBackground);
    // The time axis across the whole item, the depth axis down it.
    EXPECT_EQ(image.pixelColor(5, 79), QColor(Qt::green));
    EXPECT_EQ(image.pixelColor(199, 79), QColor(Qt::green));
    EXPECT_EQ(image.pixelColor(180, 5), QColor(Qt::magenta));
    // Time ticks 1.5 axis widths above and below the axis, at the five columns only.
    for (int column : {20, 60, 100, 140}) {
        EXPECT_EQ(image.pixelColor(column, 78), QColor(Qt::green)) << column;
    }
    EXPECT_EQ(count(image, QRect(21, 77, 38, 2), Qt::green), 0);
    // Depth ticks at rows 19, 39 and 59, left of the axis.
    for (int row : {19, 39, 59}) {
        EXPECT_EQ(image.pixelColor(179, row), QColor(Qt::magenta)) << row;
    }
    EXPECT_EQ(image.pixelColor(179, 29), kBackground);
}

TEST_F(ChartDrawerTest, LabelsFromTheLeftAndFromTheTop)
{
    const QImage image = render();
    // Time labels below the axis on their own background, on the three leftmost ticks.
    for (const auto& [column, text] : {std::pair{20, "a"}, {60, "b"}, {100, "c"}}) {
        const QRect rect = drawer.textRect(text);
        const QRect placed = rect.translated(column - rect.width() / 2, 79 + 2);
        EXPECT_EQ(image.pixelColor(placed.topLeft()), kLabelBackground) << text;
        EXPECT_EQ(image.pixelColor(placed.bottomRight()), kLabelBackground) << text;
        EXPECT_GT(ink(image, placed, kLabelBackground), 0) << text;
        EXPECT_EQ(image.pixelColor(placed.left() - 1, placed.top()), kBackground) << text;
    }
    EXPECT_EQ(count(image, QRect(120, 81, 40, 18), kLabelBackground), 0);
    // Depth labels left of the axis, the last one on the topmost tick, no background.
    for (const auto& [row, text] : {std::pair{19, "8"}, {39, "4"}}) {
        const QRect rect = drawer.textRect(text);
        const QRect placed = rect.translated(180 - (rect.width() + 2), row - rect.height());
        EXPECT_GT(ink(image, placed, kBackground), 0) << text;
        EXPECT_EQ(count(image, placed, kLabelBackground), 0) << text;
    }
    const QRect lower = drawer.textRect("8").translated(180 - (drawer.textRect("8").width() + 2), 59 - 14);
    EXPECT_EQ(ink(image, lower.adjusted(0, 0, 0, 10), kBackground), 0);
}

TEST_F(ChartDrawerTest, AreaDownToTheAxisAndGapsOnIt)
{
    drawer.setChartFillType(ChartDrawer::HORIZONTAL_AXIS);
    drawer.setChartFillColor(Qt::cyan);
    drawer.axisX()->setVisible(false);
    drawer.axisY()->setVisible(false);
    // A gap at x 5: it sits on the axis line below the point before it.
    model.series = {{point(1, -5), point(3, -5), point(5, kChartDrawerNaN), point(7, -4)}};
    model.emitAll();
    const QImage image = render();
    EXPECT_EQ(image.pixelColor(40, 65), QColor(Qt::cyan));
    // The gap drops the area to the axis below the point before it; the next point climbs from
    // the axis at its own x, so nothing lies between them.
    EXPECT_EQ(image.pixelColor(100, 50), kBackground);
    EXPECT_EQ(image.pixelColor(100, 75), kBackground);
    EXPECT_EQ(image.pixelColor(140, 60), QColor(Qt::cyan));
    // Invisible axes draw neither lines nor ticks nor labels.
    EXPECT_EQ(count(image, QRect(0, 80, 200, 20), kLabelBackground), 0);
    EXPECT_EQ(image.pixelColor(180, 5), kBackground);
}

TEST_F(ChartDrawerTest, GridLinesFollowTheVisibleAxesTicks)
{
    drawer.grid()->setVisible(true);
    drawer.grid()->setColor(Qt::darkGray);
    drawer.grid()->setGradationVer(2);
    model.series.clear();
    model.emitAll();
    QImage image = render();
    // Every second time tick from the first: columns 20, 100, 180 (the last under the depth axis).
    EXPECT_EQ(image.pixelColor(20, 5), QColor(Qt::darkGray));
    EXPECT_EQ(image.pixelColor(60, 5), kBackground);
    EXPECT_EQ(image.pixelColor(100, 5), QColor(Qt::darkGray));
    EXPECT_EQ(image.pixelColor(5, 39), QColor(Qt::darkGray));
    EXPECT_EQ(image.pixelColor(5, 19), QColor(Qt::darkGray));

    drawer.axisX()->setVisible(false);
    image = render();
    EXPECT_EQ(image.pixelColor(20, 5), kBackground);
    EXPECT_EQ(image.pixelColor(5, 39), QColor(Qt::darkGray));
}

// An interval whose maximum equals its minimum gives no scale to place a custom axis by: the
// horizontal axis then lies on the bottom edge, the vertical one on the left edge.
TEST_F(ChartDrawerTest, CustomAxesOfAnEmptyIntervalLieOnTheEdges)
{
    drawer.setIntervalY(3, 3);
    QImage image = render();
    EXPECT_EQ(image.pixelColor(5, 99), QColor(Qt::green));
    EXPECT_EQ(image.pixelColor(150, 99), QColor(Qt::green));
    // Only its ticks rise above it.
    EXPECT_EQ(count(image, QRect(0, 0, 170, 96), Qt::green), 0);
    EXPECT_EQ(image.pixelColor(180, 5), QColor(Qt::magenta));
    // Nothing of the series without a vertical scale.
    EXPECT_EQ(count(image, image.rect(), Qt::red), 0);

    drawer.setIntervalX(4, 4);
    image = render();
    EXPECT_EQ(image.pixelColor(0, 5), QColor(Qt::magenta));
    EXPECT_EQ(image.pixelColor(0, 60), QColor(Qt::magenta));
    EXPECT_EQ(count(image, QRect(2, 0, 198, 98), Qt::magenta), 0);
    EXPECT_EQ(image.pixelColor(150, 99), QColor(Qt::green));
}

TEST_F(ChartDrawerTest, FirstTickFromTheGradationOrigin)
{
    struct Case {
        double min, origin, step, offset;
        int counter;
    };
    for (const Case& c : {Case{0, 0, 2, 0, 0}, Case{0, 2, 2, 2, 1}, Case{0, 5, 2, 1, 3}, Case{0, -3, 2, 1, 2},
                          Case{0, -4, 2, 0, 2}, Case{10, 10.5, 1, 0.5, 1}}) {
        int counter = 0;
        EXPECT_DOUBLE_EQ(drawer.calculateGridStartNormal(c.min, c.origin, c.step, counter), c.offset)
            << c.min << " " << c.origin << " " << c.step;
        EXPECT_EQ(counter, c.counter) << c.min << " " << c.origin << " " << c.step;
    }
}

TEST_F(ChartDrawerTest, ModelBindingKeepsTheDataAndSurvivesTheModel)
{
    QSignalSpy changed(&drawer, &ChartDrawer::modelChanged);
    drawer.setModel(&model);
    EXPECT_EQ(changed.count(), 0);
    drawer.setModel(nullptr);
    EXPECT_EQ(changed.count(), 1);
    ASSERT_EQ(drawer.pointLists().size(), 1u);
    EXPECT_EQ(drawer.labelsX().size(), 3);

    auto other = std::make_unique<FixedModel>();
    other->series = {{point(2, -2)}};
    drawer.setModel(other.get());
    other->emitAll();
    ASSERT_EQ(drawer.pointLists().size(), 1u);
    EXPECT_EQ(drawer.pointLists().front().size(), 1u);
    // The old model's signals read the current one.
    model.emitAll();
    EXPECT_EQ(drawer.pointLists().front().size(), 1u);
    // A page torn down after its model leaves the item with its last data.
    other.reset();
    EXPECT_EQ(drawer.model(), nullptr);
    model.emitAll();
    EXPECT_EQ(drawer.pointLists().front().size(), 1u);
}

} // namespace
