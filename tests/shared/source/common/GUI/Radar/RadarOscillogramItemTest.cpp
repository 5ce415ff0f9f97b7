#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <QQuickWindow>
#include <QVariantList>

#include <cstdlib>
#include <vector>

#include "GUI/Radar/RadarOscillogramItem.h"
#include "TestUtils.h"

using velmora::ecs::gui::RadarOscillogramItem;

namespace {

const QVariantList kColours{"#00ff40", "#ffd000", "#ff4040", "#40a0ff"};

// A flat line of `count` samples of `level`.
QVariantList flat(int level, int count = 64)
{
    QVariantList samples;
    for (int i = 0; i < count; ++i) {
        samples.push_back(level);
    }
    return samples;
}

// The colour found in column `x` within two rows of `y`, or black.
QColor near(const QImage& image, int x, int y)
{
    for (int row = y - 2; row <= y + 2; ++row) {
        if (row >= 0 && row < image.height() && QColor(image.pixel(x, row)) != QColor(Qt::black)) {
            return image.pixel(x, row);
        }
    }
    return Qt::black;
}

class RadarOscillogramItemTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        window.resize(kWidth, kHeight);
        item = new RadarOscillogramItem(window.contentItem());
        item->setSize(QSizeF(kWidth, kHeight));
        item->setColours(kColours);
        window.show();
        ASSERT_TRUE(ecs_test::waitUntil([&] { return window.isExposed(); }));
    }
    // The window as drawn once the item has painted what it was given.
    QImage drawn()
    {
        const int before = item->frames();
        item->update();
        EXPECT_TRUE(ecs_test::waitUntil([&] { return item->frames() > before; }));
        return window.grabWindow();
    }

    static constexpr int kWidth = 256;
    static constexpr int kHeight = 128;
    QQuickWindow window;
    RadarOscillogramItem* item = nullptr;
};

// Each line lies at the height of its samples (0 at the bottom, 256 at the top), in its colour;
// a single line is always in the first colour; the rest of the item is black.
TEST_F(RadarOscillogramItemTest, LinesLieAtTheirLevelsInTheirColours)
{
    struct Case {
        std::vector<int> levels;
        std::vector<QColor> colours;
    };
    const std::vector<Case> cases{
        {{128}, {QColor("#00ff40")}},
        {{32, 96, 160, 224}, {QColor("#00ff40"), QColor("#ffd000"), QColor("#ff4040"), QColor("#40a0ff")}},
        {{}, {}},
    };
    for (const Case& c : cases) {
        QVariantList lines;
        for (int level : c.levels) {
            lines.push_back(flat(level));
        }
        item->setLines(lines);
        EXPECT_EQ(item->lines().size(), static_cast<int>(c.levels.size()));
        const QImage image = drawn();
        ASSERT_FALSE(image.isNull());
        std::vector<int> rows;
        for (size_t l = 0; l < c.levels.size(); ++l) {
            const int y = kHeight - c.levels[l] * kHeight / 256;
            rows.push_back(y);
            for (int x : {20, kWidth / 2, kWidth - 20}) {
                EXPECT_EQ(near(image, x, y), c.colours[l]) << "line " << l << " at x " << x;
            }
        }
        // Away from every line the ground is black.
        for (int y = 0; y < kHeight; y += 8) {
            bool nearLine = false;
            for (int row : rows) {
                nearLine = nearLine || std::abs(row - y) <= 3;
            }
            if (!nearLine) {
                EXPECT_EQ(QColor(image.pixel(kWidth / 2, y)), QColor(Qt::black)) << "row " << y;
            }
        }
    }
}

// A new oscillogram replaces the picture: the old line is gone.
TEST_F(RadarOscillogramItemTest, ANewOscillogramReplacesTheOld)
{
    item->setLines(QVariantList{QVariant(flat(64))});
    EXPECT_EQ(near(drawn(), kWidth / 2, kHeight - 64 * kHeight / 256), QColor("#00ff40"));
    item->setLines(QVariantList{QVariant(flat(192))});
    const QImage image = drawn();
    EXPECT_EQ(near(image, kWidth / 2, kHeight - 192 * kHeight / 256), QColor("#00ff40"));
    EXPECT_EQ(near(image, kWidth / 2, kHeight - 64 * kHeight / 256), QColor(Qt::black));
}

} // namespace
