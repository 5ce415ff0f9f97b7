#include <gtest/gtest.h>

#include <QDir>
#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QFile>
#include <QTemporaryDir>
#include <QQuickItem>
#include <QQuickView>

#include <memory>
#include <vector>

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

    QTemporaryDir dir;
    std::unique_ptr<QQuickView> view;
    QQuickItem* compass = nullptr;
};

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
}

} // namespace
