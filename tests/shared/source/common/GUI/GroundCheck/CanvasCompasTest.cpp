#include <gtest/gtest.h>

#include <QDir>
#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QFile>
#include <QTemporaryDir>
#include <QQuickItem>
#include <QQuickView>
#include <QSignalSpy>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "QuickPageHelpers.h"
#include "TestUtils.h"

namespace {

// The heading scale alone, black on white, in a window of the strip's size.
const char* const kScale = R"(
import QtQuick 2.15
import "qrc:/common/qml/GroundCheck"
Rectangle {
    color: "white"
    CanvasCompas {
        id: compass
        objectName: "compass"
        anchors.fill: parent
        currentCourse: 100
        widgetAngle: 180
    }
}
)";

// Runs of columns with ink in a band of rows, where runs closer than `join` pixels count as one
// (the letters of one label stand a pixel or two apart).
std::vector<std::pair<int, int>> inkRuns(const QImage& image, int top, int bottom, int join)
{
    std::vector<std::pair<int, int>> runs;
    for (int x = 0; x < image.width(); ++x) {
        bool ink = false;
        for (int y = top; y < bottom && !ink; ++y) {
            ink = qGray(image.pixel(x, y)) < 128;
        }
        if (!ink) {
            continue;
        }
        if (!runs.empty() && x - runs.back().second <= join) {
            runs.back().second = x;
        } else {
            runs.emplace_back(x, x);
        }
    }
    return runs;
}

class CanvasCompasTest : public ::testing::Test {
protected:
    QImage render(int width, int height, double centreReserve)
    {
        QFile file(dir.filePath("Scale.qml"));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(kScale);
        file.close();
        view = std::make_unique<QQuickView>();
        view->setResizeMode(QQuickView::SizeRootObjectToView);
        view->resize(width, height);
        view->setSource(QUrl::fromLocalFile(file.fileName()));
        EXPECT_EQ(view->status(), QQuickView::Ready);
        compass = view->rootObject() != nullptr ? view->rootObject()->findChild<QQuickItem*>("compass") : nullptr;
        if (compass == nullptr) {
            ADD_FAILURE() << "no heading scale";
            return {};
        }
        compass->setProperty("centreReserve", centreReserve);
        view->show();
        if (!ecs_test::waitUntil([&] { return view->isExposed(); }, 10000)) {
            ADD_FAILURE() << "the window never showed";
            return {};
        }
        QImage image;
        // The canvas paints with a later frame.
        ecs_test::waitUntil([&] {
            image = view->grabWindow();
            return !inkRuns(image, 0, height, 0).empty();
        }, 10000);
        if (const QString shots = qEnvironmentVariable("ECS_SCREENSHOT_DIR"); !shots.isEmpty()) {
            QDir().mkpath(shots);
            image.scaled(image.size() * 3).save(QStringLiteral("%1/heading-scale-%2.png").arg(shots).arg(width));
        }
        return image;
    }

    // Sets the course and waits until the picture shows the bold marks where they belong.
    QImage showCourse(double course);

    QTemporaryDir dir;
    std::unique_ptr<QQuickView> view;
    QQuickItem* compass = nullptr;
};

// Where a degree stands on the scale, unrounded: the scale starts at the whole degree half its
// angle before the course.
double idealX(int angle, double course, double widgetAngle, double width)
{
    const int first = static_cast<int>(std::floor(course - widgetAngle / 2));
    const int ahead = ((angle - first) % 360 + 360) % 360;
    return ahead < static_cast<int>(std::floor(widgetAngle)) ? ahead * width / widgetAngle : -1000.0;
}

// The centres of the bold marks (every 20 degrees): the rows just below the top of a bold mark
// hold no other mark.
std::vector<double> boldMarks(const QImage& image)
{
    const int h = image.height();
    std::vector<double> centres;
    const int top = static_cast<int>(std::ceil(h * 0.55));
    const int bottom = static_cast<int>(std::round(h * 0.6));
    for (const auto& [from, to] : inkRuns(image, top, bottom, 1)) {
        centres.push_back((from + to + 1) / 2.0);
    }
    return centres;
}

// The bold marks on the scale away from its edges, and where they belong there for a course.
std::vector<double> innerBoldMarks(const QImage& image)
{
    std::vector<double> inner;
    for (const double x : boldMarks(image)) {
        if (x >= 3 && x <= image.width() - 3) {
            inner.push_back(x);
        }
    }
    return inner;
}
std::vector<double> boldMarksBelong(double course, double widgetAngle, int width)
{
    std::vector<double> expected;
    for (int angle = 0; angle < 360; angle += 20) {
        const double x = idealX(angle, course, widgetAngle, width);
        if (x >= 3 && x <= width - 3) {
            expected.push_back(x);
        }
    }
    std::sort(expected.begin(), expected.end());
    return expected;
}
bool sameMarks(const std::vector<double>& found, const std::vector<double>& expected)
{
    if (found.size() != expected.size()) {
        return false;
    }
    for (size_t i = 0; i < found.size(); ++i) {
        if (std::abs(found[i] - expected[i]) > 1.6) {
            return false;
        }
    }
    return true;
}
std::string listed(const std::vector<double>& xs)
{
    QStringList text;
    for (const double x : xs) {
        text << QString::number(x, 'f', 1);
    }
    return text.join(' ').toStdString();
}

QImage CanvasCompasTest::showCourse(double course)
{
    compass->setProperty("currentCourse", course);
    const auto expected = boldMarksBelong(course, compass->property("widgetAngle").toDouble(), view->width());
    QImage image;
    ecs_test::waitUntil([&] {
        image = view->grabWindow();
        return sameMarks(innerBoldMarks(image), expected);
    }, 10000);
    const auto found = innerBoldMarks(image);
    EXPECT_TRUE(sameMarks(found, expected)) << "bold marks at " << listed(found) << " where they belong at "
                                            << listed(expected);
    return image;
}

// The labels stand clear of each other at every width the strip takes: in the side panel at
// 142 px they thin out, across the chart every 20° stays, and on a strip narrower still the
// font shrinks. Measured on the picture: above the tick marks every run of ink is one label.
TEST_F(CanvasCompasTest, LabelsNeverRunIntoEachOther)
{
    struct Case {
        int width;
        bool everyTwenty;
    };
    const int height = 35;
    for (const Case c : {Case{142, false}, Case{600, true}, Case{1200, true}, Case{40, false}}) {
        SCOPED_TRACE(c.width);
        const QImage image = render(c.width, height, 0);
        ASSERT_FALSE(image.isNull());
        const int size = compass->property("labelPixelSize").toInt();
        QFont font(QStringLiteral("sans-serif"));
        font.setPixelSize(size);
        const int widest = QFontMetrics(font).horizontalAdvance(QStringLiteral("000"));
        // The band of the labels above the ticks (which start at 55 % of the height).
        const auto runs = inkRuns(image, 2, static_cast<int>(height * 0.5), 2);
        ASSERT_FALSE(runs.empty());
        for (const auto& [from, to] : runs) {
            EXPECT_LE(to - from + 1, widest + 2) << "labels run together at x " << from << " to " << to;
        }
        EXPECT_EQ(compass->property("labelStep").toInt() == 20, c.everyTwenty);
        if (c.everyTwenty) {
            // 180° shown: nine labels every 20°, one of them cut by an edge at most.
            EXPECT_GE(runs.size(), 8U);
        } else {
            EXPECT_GE(runs.size(), 1U);
        }
    }
}

// No label under the course text in the middle of the strip.
TEST_F(CanvasCompasTest, TheMiddleIsKeptFreeForTheCourse)
{
    const int width = 600;
    const int height = 35;
    const QImage image = render(width, height, 60);
    ASSERT_FALSE(image.isNull());
    for (const auto& [from, to] : inkRuns(image, 2, static_cast<int>(height * 0.5), 2)) {
        EXPECT_TRUE(to < width / 2 - 30 || from > width / 2 + 30) << "a label at x " << from << " to " << to;
    }
    // And as the course moves, labels passing under the middle and north among them.
    for (const double course : {101.0, 110.0, 105.0, 0.0, 359.0, 5.0}) {
        SCOPED_TRACE(course);
        const QImage moved = showCourse(course);
        for (const auto& [from, to] : inkRuns(moved, 2, static_cast<int>(height * 0.5), 2)) {
            EXPECT_TRUE(to < width / 2 - 30 || from > width / 2 + 30) << "a label at x " << from << " to " << to;
        }
    }
}

// The scale follows the course, whole degree by whole degree and across north: every bold mark
// and every label stands at its degree (within the pixel the scale rounds to), a mark that comes
// into view at an edge is drawn, and none is drawn where no 20th degree is, nor past the last
// whole degree of an angle that ends between two.
TEST_F(CanvasCompasTest, MarksAndLabelsStandAtTheirDegrees)
{
    struct Case {
        int width;
        double widgetAngle;
        std::vector<double> courses;
    };
    const int height = 35;
    // 100 as drawn first, one and two degrees on (a mark each time at an edge), the scale across
    // north from both sides, and a course just below a whole degree; on a wide strip of an angle
    // that ends between two degrees, the 20th degree just past its end.
    for (const Case& c : {Case{600, 180, {100.0, 101.0, 102.0, 355.5, 0.0, 19.9, 270.0}},
                          Case{1200, 150.5, {86.0, 87.0, 359.0, 200.2}}}) {
        SCOPED_TRACE(c.width);
        ASSERT_FALSE(render(c.width, height, 0).isNull());
        compass->setProperty("widgetAngle", c.widgetAngle);
        ASSERT_EQ(compass->property("labelStep").toInt(), 20);
        const double labelWidth = compass->property("labelWidth").toDouble();
        for (const double course : c.courses) {
            SCOPED_TRACE(course);
            const QImage image = showCourse(course);
            // Every label wholly on the scale is written, centred on its mark (the digits of one
            // label stand closer than two labels do), and no label stands where no 20th degree is.
            std::vector<double> labels;
            std::vector<double> degrees;
            for (int angle = 0; angle < 360; angle += 20) {
                const double x = idealX(angle, course, c.widgetAngle, c.width);
                if (x - labelWidth / 2 >= 1 && x + labelWidth / 2 <= c.width - 1) {
                    labels.push_back(x);
                }
                if (x >= 0) {
                    degrees.push_back(x);
                }
            }
            const auto runs = inkRuns(image, 2, static_cast<int>(height * 0.5), 6);
            for (const double x : labels) {
                const bool written = std::any_of(runs.begin(), runs.end(), [x](const auto& run) {
                    return std::abs((run.first + run.second + 1) / 2.0 - x) <= 3.0;
                });
                EXPECT_TRUE(written) << "no label at x " << x;
            }
            for (const auto& [from, to] : runs) {
                if (from > 0 && to < c.width - 1) {
                    const double centre = (from + to + 1) / 2.0;
                    EXPECT_TRUE(std::any_of(degrees.begin(), degrees.end(),
                                            [centre](double x) { return std::abs(centre - x) <= 3.0; }))
                        << "a label at x " << from << " to " << to << " where none belongs";
                }
            }
        }
    }
    // Without a course the scale is not shown.
    compass->setProperty("currentCourse", std::nan(""));
    EXPECT_FALSE(compass->isVisible());
}

// A course that moves the scale by whole degrees moves its pictures and paints none anew; a new
// width paints them again.
TEST_F(CanvasCompasTest, ACourseChangeRepaintsNothing)
{
    const int width = 600;
    ASSERT_FALSE(render(width, 35, 60).isNull());
    // The scale's pictures are among its items (a repeater makes the labels, so they are not
    // its QObject children).
    const auto picture = ecs_test::findQuickItem;
    auto* marks = picture(compass, QStringLiteral("groundCheckScaleMarks"));
    ASSERT_NE(marks, nullptr);
    std::vector<std::unique_ptr<QSignalSpy>> paints;
    paints.push_back(std::make_unique<QSignalSpy>(marks, SIGNAL(paint(QRect))));
    const int labels = 360 / compass->property("labelStep").toInt();
    for (int i = 0; i < labels; ++i) {
        auto* label = picture(compass, QStringLiteral("groundCheckScaleLabel%1").arg(i));
        ASSERT_NE(label, nullptr) << i;
        paints.push_back(std::make_unique<QSignalSpy>(label, SIGNAL(paint(QRect))));
    }
    const qreal startX = marks->x();
    // Counted on this thread: the window tells of a frame from its render thread.
    int frames = 0;
    QObject::connect(view.get(), &QQuickWindow::frameSwapped, compass, [&frames] { ++frames; }, Qt::QueuedConnection);
    // Round the whole circle, a degree at a time, each course shown.
    for (int step = 1; step <= 360; ++step) {
        const int before = frames;
        compass->setProperty("currentCourse", 100.0 + step);
        ASSERT_TRUE(ecs_test::waitUntil([&] { return frames > before; }, 10000)) << "no frame at step " << step;
        if (step == 1) {
            EXPECT_NE(marks->x(), startX) << "the marks did not move";
        }
    }
    view->grabWindow();
    for (size_t i = 0; i < paints.size(); ++i) {
        EXPECT_EQ(paints[i]->count(), 0) << "picture " << i << " painted again";
    }
    view->resize(width + 100, 35);
    EXPECT_TRUE(ecs_test::waitUntil([&] { return paints.front()->count() > 0; }, 10000))
        << "a new width painted no marks";
}

} // namespace
