// The level chart rebuilt from 24 h of 10-minute readings (144 points), as every new set of
// readings rebuilds it: the controller's pass over the readings, the labels, and the copy into
// the chart item; then the item's paint of that chart into an image.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDateTime>
#include <QImage>
#include <QPainter>
#include <QQuickItem>
#include <QQuickWindow>

#include "GUI/Charts/ChartAxis.h"
#include "GUI/Charts/ChartDrawer.h"
#include "GUI/Charts/ChartGrid.h"
#include "GUI/GuiBase.h"
#include "GUI/Waterposts/WaterpostController.h"
#include "GUI/Waterposts/waterpostsmodel.h"
#include "StartedBenchApplication.h"
#include "app/App.h"
#include "item/SdkQmlTypes.h"
#include "waterlevel/WaterLevelStandIn.h"

namespace {

using velmora::ecs::App;
using velmora::ecs::gui::WaterpostController;
using velmora::ecs::gui::WaterpostsModel;

StartedBenchApplication* application = nullptr;

struct LevelChart {
    LevelChart()
    {
        QQuickWindow* window = App::GetInstance()->GetGui()->getQuickWindow(0);
        chart = new ChartDrawer(window->contentItem());
        chart->setObjectName(WaterpostController::kChartObjectName);
        chart->setSize(QSizeF(800, 300));
        chart->setChartFillType(ChartDrawer::HORIZONTAL_AXIS);
        chart->setChartFillColor(QColor(51, 120, 191, 140));
        chart->axisX()->setVisible(true);
        chart->axisX()->setPosition(ChartAxis::CUSTOM);
        chart->axisX()->setLabelsPosition(ChartAxis::VERT_LOWER_SIDE);
        chart->axisY()->setVisible(true);
        chart->axisY()->setPosition(ChartAxis::MAXIMUM);
        chart->axisY()->setLabelsPosition(ChartAxis::HORIZ_LOWER_SIDE);
        chart->grid()->setVisible(true);
        chart->grid()->setLineType(ChartGrid::DASHED);
        const auto post = platform::WaterLevelStandIn::fixturePosts().front();
        model.setMarks(platform::WaterLevelStandIn::tideReadings(post, QDateTime::currentSecsSinceEpoch()));
    }
    ~LevelChart() { delete chart; }

    WaterpostsModel model;
    WaterpostController controller{&model};
    ChartDrawer* chart = nullptr;
};

void BM_PrepareChartDataOverADayOfTenMinuteReadings(benchmark::State& state)
{
    LevelChart level;
    for (auto _ : state) {
        level.controller.prepareChartData();
    }
    state.counters["readings"] = static_cast<double>(level.model.getMarks().size());
    state.counters["points"] = level.chart->pointLists().empty() ? 0.0 : static_cast<double>(level.chart->pointLists().front().size());
}
BENCHMARK(BM_PrepareChartDataOverADayOfTenMinuteReadings)->Unit(benchmark::kMicrosecond)->MinTime(1.0);

void BM_PaintTheDaysLevelChart(benchmark::State& state)
{
    LevelChart level;
    level.controller.prepareChartData();
    QImage image(800, 300, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        QPainter painter(&image);
        level.chart->paint(&painter);
    }
}
BENCHMARK(BM_PaintTheDaysLevelChart)->Unit(benchmark::kMicrosecond)->MinTime(1.0);

} // namespace

int main(int argc, char** argv)
{
    QApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication qtApplication(argc, argv);
    platform::registerSdkQmlTypes();
    application = new StartedBenchApplication;
    if (!application->start()) {
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    StartedBenchApplication::release();
    delete application;
    return 0;
}
