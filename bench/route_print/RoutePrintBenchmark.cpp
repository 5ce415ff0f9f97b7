/*
 * Times the printed route document of 1000 waypoints in its two stages: building the HTML from a
 * route, its schedule and the options, and laying that HTML out into a PDF. The same three helpers
 * feed both stages. The second benchmark builds its HTML once before the loop, so its figure holds
 * the layout and output only. The program has its own main because the Qt application object must
 * exist before the printing starts.
 */
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QPrinter>
#include <QTemporaryDir>

#include <vector>

#include "GUI/Routes/RoutePrintModel.h"

using velmora::ecs::WaypointSchedule;
using velmora::ecs::gui::RoutePrintModel;

namespace {

Route routeOf(int waypoints)
{
    Route route;
    route.name = L"Kiel Oslo";
    route.author = L"Mate";
    route.version = 3;
    route.etd = 1765375509;
    route.timeChanged = 1765375509;
    for (int i = 0; i < waypoints; ++i) {
        Waypoint w;
        w.position = QGeoCoordinate(54.3 + i * 0.005, 10.15 + (i % 2) * 0.01);
        // Every third waypoint has no name: index 2 is empty, index 3 is "Point 4".
        w.name = i % 3 == 2 ? std::wstring() : L"Point " + std::to_wstring(i + 1);
        w.plannedSpeed = 12.0;
        w.stayTime = 600;
        if (i % 50 == 0) {
            RouteEventMark mark;
            mark.position = w.position;
            // The text holds characters that HTML reserves; unescaped, <pilot> would be read as a
            // tag. With a mark on every fiftieth waypoint, 1000 waypoints carry 20 of them.
            mark.description = L"Report to VTS & <pilot>";
            mark.distAlarm = 1.5;
            mark.timeAlarm = 10;
            w.eventMarks.push_back(mark);
        }
        route.waypoints.push_back(w);
    }
    return route;
}

std::vector<WaypointSchedule> scheduleOf(const Route& route)
{
    std::vector<WaypointSchedule> schedule;
    for (size_t i = 0; i < route.waypoints.size(); ++i) {
        // One entry for each waypoint, at the same index, with two times 60 s apart. Entry 2 of
        // this route is 1765376709 and 1765376769.
        schedule.push_back({route.etd + static_cast<int64_t>(i) * 600, route.etd + static_cast<int64_t>(i) * 600 + 60});
    }
    return schedule;
}

RoutePrintModel::RouteDocumentOptions options()
{
    RoutePrintModel::RouteDocumentOptions o;
    o.units.available = true;
    o.columnInclude.fill(true);
    return o;
}

void BM_RouteDocumentHtml1000(benchmark::State& state)
{
    const Route route = routeOf(1000);
    const auto schedule = scheduleOf(route);
    const auto o = options();
    for (auto _ : state) {
        benchmark::DoNotOptimize(RoutePrintModel::routeDocument(route, schedule, o));
    }
}
BENCHMARK(BM_RouteDocumentHtml1000)->Unit(benchmark::kMillisecond);

void BM_RouteDocumentLayoutAndPdf1000(benchmark::State& state)
{
    const Route route = routeOf(1000);
    const QString html = RoutePrintModel::routeDocument(route, scheduleOf(route), options());
    QTemporaryDir dir;
    for (auto _ : state) {
        // A new printer for each pass, so its construction and page set-up are part of the time.
        // The page is set up before the HTML is laid out on it.
        QPrinter printer(QPrinter::ScreenResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(dir.filePath(QStringLiteral("route")));
        RoutePrintModel::setUpPage(printer, 1);
        benchmark::DoNotOptimize(RoutePrintModel::printHtml(html, printer));
    }
}
BENCHMARK(BM_RouteDocumentLayoutAndPdf1000)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char** argv)
{
    // The platform plugin is chosen when the application object is constructed, so the variable is
    // set before that; a value given by the user is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
