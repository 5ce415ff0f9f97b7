// A relative-wind datum turned into true wind (heading and speed through water known), read by
// the page with windInfo() and handed to the rose with updateData(). Arg 0: the north picture is
// loaded and scaled for every datum, as a rose without a cache does; 1: made once per size.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QPainter>

#include <memory>

#include "GUI/Wind/WindModelController.h"
#include "GUI/Wind/WindPaintedItem.h"
#include "GUI/Wind/WindQmlModel.h"
#include "sensors/SensorRecords.h"

namespace {

using velmora::ecs::gui::WindModelController;
using velmora::ecs::gui::WindPaintedItem;
using velmora::ecs::gui::WindQmlModel;
namespace sd = velmora::sensors;

void BM_AnemometerDatumToTheRose(benchmark::State& state)
{
    WindQmlModel model;
    WindModelController controller(&model);
    WindPaintedItem rose;
    rose.setSize(QSizeF(300, 300));
    controller.setHeading(40.0);
    controller.setStw(8.0);
    auto datum = std::make_shared<sd::AnemometerData>();
    datum->windType = 2;
    datum->angle = 57.5f;
    datum->speed = 13.0f;
    datum->speedUnit = 2;
    sd::SensorDataEvent event;
    event.dataType = sd::datatype::Anemometer;
    event.data = datum;
    controller.sensorDataReceived(event);
    model.displayWindTypeChanged(WindQmlModel::WIND_TRUE);
    const bool remake = state.range(0) == 0;
    for (auto _ : state) {
        controller.sensorDataReceived(event);
        const QVariantList info = model.windInfo();
        rose.setWindAngle(info.at(2).toDouble());
        rose.setWindSpeed(info.at(0).toDouble());
        if (remake) {
            rose.remakeNorthPicture();
        }
        rose.updateData();
        benchmark::DoNotOptimize(info);
    }
    state.SetLabel(remake ? "north picture remade per datum" : "north picture made per size");
}
BENCHMARK(BM_AnemometerDatumToTheRose)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond)->MinTime(1.0);

// The rose painted once, for scale: four ellipses, the ship and the north marks.
void BM_PaintTheRose(benchmark::State& state)
{
    WindPaintedItem rose;
    rose.setSize(QSizeF(300, 300));
    rose.setNordAngle(320.0);
    QImage image(300, 300, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        QPainter painter(&image);
        rose.paint(&painter);
    }
}
BENCHMARK(BM_PaintTheRose)->Unit(benchmark::kMicrosecond)->MinTime(1.0);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication qtApplication(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
