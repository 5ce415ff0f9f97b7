// The VDR screenshot on the GUI thread, grab and PNG encoding apart, and the data server's
// event filter on an event that is not the navigator's.
#include <benchmark/benchmark.h>

#include <QBuffer>
#include <QGuiApplication>
#include <QImage>
#include <QMouseEvent>
#include <QPixmap>
#include <QScreen>

#include "DataServer/DataServer.h"

namespace {

void BM_ScreenGrab(benchmark::State& state)
{
    QScreen* screen = QGuiApplication::primaryScreen();
    for (auto _ : state) {
        QPixmap pixmap = screen->grabWindow(0);
        benchmark::DoNotOptimize(pixmap);
    }
    state.counters["width"] = screen->geometry().width();
    state.counters["height"] = screen->geometry().height();
}
BENCHMARK(BM_ScreenGrab)->Unit(benchmark::kMillisecond);

void BM_PngEncode(benchmark::State& state)
{
    const QImage image = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
    for (auto _ : state) {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        benchmark::DoNotOptimize(bytes);
    }
}
BENCHMARK(BM_PngEncode)->Unit(benchmark::kMillisecond);

void BM_EventFilterNotMatching(benchmark::State& state)
{
    velmora::ecs::DataServer server;
    QObject target;
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(1, 1), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    for (auto _ : state) {
        benchmark::DoNotOptimize(server.eventFilter(&target, &press));
    }
}
BENCHMARK(BM_EventFilterNotMatching);

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
