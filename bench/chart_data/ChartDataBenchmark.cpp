// The chart-data centre as the navigator drives it, in an application started once: a search
// over a large medium (first hit, whole walk, cancel), the datasets tree rebuilt and read whole,
// the result processing of a large installation with its logbook write, a certificate's
// description per hit, and the chart-objects page's refresh of its group strings.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>
#include <memory>

#include "GUI/GuiBase.h"
#include "GUI/Senc/sencwidgetmodel.h"
#include "GUI/Senc/treemodel.h"
#include "GUI/Settings/ChartObjectsModel.h"
#include "app/App.h"
#include "chart/ChartCellStandIn.h"
#include "chart/ChartDataSetStandIn.h"
#include "item/SdkQmlTypes.h"
#include "logbook/LogbookStandIn.h"
#include "StartedBenchApplication.h"

namespace {

using velmora::ecs::App;
using velmora::ecs::gui::SencWidgetModel;

StartedBenchApplication* g_app = nullptr;
QString g_certificate;

QString media() { return g_app->root.path() + "/system/media"; }

// About 10,000 files in 100 directories, one exchange set, and 20 archives of 5,000 entries.
bool makeMedium()
{
    const QString stick = media() + "/BIG";
    for (int d = 0; d < 100; ++d) {
        const QString dir = QString("%1/D%2").arg(stick).arg(d, 3, 10, QChar('0'));
        QDir().mkpath(dir);
        for (int f = 0; f < 100; ++f) {
            QFile file(QString("%1/F%2.TXT").arg(dir).arg(f));
            if (!file.open(QIODevice::WriteOnly)) {
                return false;
            }
        }
    }
    // An exchange set in every tenth directory, so that hits come all along the walk.
    for (int d = 0; d < 100; d += 10) {
        const QString set = QString("%1/D%2/ENC_ROOT").arg(stick).arg(d, 3, 10, QChar('0'));
        QDir().mkpath(set);
        QFile catalogue(set + "/CATALOG.031");
        catalogue.open(QIODevice::WriteOnly);
    }
    QProcess python;
    python.start("python3", {"-c",
                             "import tarfile, io, sys\n"
                             "for a in range(20):\n"
                             "    with tarfile.open('%s/A%02d.tar.gz' % (sys.argv[1], a), 'w:gz') as t:\n"
                             "        for e in range(5000):\n"
                             "            i = tarfile.TarInfo('set%d/file%d.txt' % (a, e)); i.size = 0\n"
                             "            t.addfile(i, io.BytesIO(b''))\n",
                             stick});
    python.waitForFinished(120000);
    QProcess openssl;
    g_certificate = media() + "/IHO.CRT";
    openssl.start("openssl", {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", g_app->root.path() + "/key.pem",
                              "-out", g_certificate, "-days", "365", "-subj", "/CN=IHO SA/O=IHO"});
    openssl.waitForFinished(60000);
    return python.exitCode() == 0 && openssl.exitCode() == 0;
}

// Runs the event loop until the search ends; answers the milliseconds to the first hit.
double searchOnce(SencWidgetModel& model, double& wholeMs, bool cancelAtFirstHit, double& cancelMs)
{
    QElapsedTimer timer;
    double first = -1;
    QElapsedTimer cancel;
    auto hit = QObject::connect(&model, &SencWidgetModel::fileFounded, &model, [&](int, const QString&) {
        if (first < 0) {
            first = timer.nsecsElapsed() / 1e6;
            if (cancelAtFirstHit) {
                cancel.start();
                model.cancelSearch();
            }
        }
    });
    timer.start();
    model.btnScanEncsClicked();
    while (model.isSearching() || timer.elapsed() < 1) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        if (timer.elapsed() > 120000) {
            break;
        }
    }
    wholeMs = timer.nsecsElapsed() / 1e6;
    cancelMs = cancel.isValid() ? cancel.nsecsElapsed() / 1e6 : 0;
    QObject::disconnect(hit);
    return first;
}

void BM_MediaSearch(benchmark::State& state)
{
    SencWidgetModel model;
    double first = 0, whole = 0, cancel = 0;
    for (auto _ : state) {
        first = searchOnce(model, whole, false, cancel);
    }
    state.counters["first_hit_ms"] = first;
    state.counters["whole_search_ms"] = whole;
}
BENCHMARK(BM_MediaSearch)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_MediaSearchCancel(benchmark::State& state)
{
    SencWidgetModel model;
    double whole = 0, cancel = 0;
    for (auto _ : state) {
        searchOnce(model, whole, true, cancel);
    }
    state.counters["cancel_ms"] = cancel;
}
BENCHMARK(BM_MediaSearchCancel)->Unit(benchmark::kMillisecond)->Iterations(3);

std::vector<std::shared_ptr<IChartDataSet>> manyDatasets()
{
    std::vector<std::shared_ptr<IChartDataSet>> out;
    for (int d = 0; d < 50; ++d) {
        std::vector<std::shared_ptr<platform::ChartCellStandIn>> cells;
        for (int c = 0; c < 200; ++c) {
            platform::ChartCellStandIn::Data data;
            data.name = QString("VL%1%2").arg(d, 2, 10, QChar('0')).arg(c, 4, 10, QChar('0'));
            data.dataset = QString("SET_%1").arg(d);
            data.south = 59 + c * 0.001;
            data.west = 10 + d * 0.01;
            data.north = data.south + 0.01;
            data.east = data.west + 0.01;
            data.compilationScale = 22000;
            data.edition = 3;
            data.updateNumber = 2;
            data.issueDateMs = 1700000000000;
            data.updateDateMs = 1710000000000;
            data.permitExpiryMs = 1800000000000;
            data.information = "Approach";
            cells.push_back(std::make_shared<platform::ChartCellStandIn>(data));
        }
        out.push_back(std::make_shared<platform::ChartDataSetStandIn>(QString("SET_%1").arg(d), cells));
    }
    return out;
}

void BM_TreeRebuild50x200(benchmark::State& state)
{
    const auto datasets = manyDatasets();
    SencTreeModel model;
    for (auto _ : state) {
        model.setDatasets(datasets);
    }
}
BENCHMARK(BM_TreeRebuild50x200)->Unit(benchmark::kMillisecond);

void BM_TreeReadEveryRole(benchmark::State& state)
{
    SencTreeModel model;
    model.setDatasets(manyDatasets());
    for (auto _ : state) {
        for (int d = 0; d < model.rowCount(); ++d) {
            const QModelIndex dataset = model.index(d, 0);
            for (int role = 257; role <= 269; ++role) {
                benchmark::DoNotOptimize(model.data(dataset, role));
            }
            for (int c = 0; c < model.rowCount(dataset); ++c) {
                const QModelIndex cell = model.index(c, 0, dataset);
                for (int role = 257; role <= 269; ++role) {
                    benchmark::DoNotOptimize(model.data(cell, role));
                }
            }
        }
    }
}
BENCHMARK(BM_TreeReadEveryRole)->Unit(benchmark::kMillisecond);

void BM_ChartResultWithLogbookWrite1000(benchmark::State& state)
{
    SencWidgetModel model;
    ChartInstallationResults results;
    results.result = 27;
    for (int i = 0; i < 1000; ++i) {
        CellInstallationResult cell;
        cell.cell = QString("VL%1").arg(i, 6, 10, QChar('0')).toStdWString();
        cell.edition = 3;
        cell.update = 1;
        cell.result = i % 10 == 0 ? 33 : 27;
        cell.installed = cell.result == 27;
        results.cells.push_back(cell);
    }
    for (auto _ : state) {
        model.processChartInstallResult("Harbour_2", results, SencWidgetModel::InstallCharts);
    }
}
BENCHMARK(BM_ChartResultWithLogbookWrite1000)->Unit(benchmark::kMillisecond);

void BM_CertificateInfoPerHit(benchmark::State& state)
{
    SencWidgetModel model;
    for (auto _ : state) {
        benchmark::DoNotOptimize(model.getCertificateInfo(g_certificate));
    }
}
BENCHMARK(BM_CertificateInfoPerHit)->Unit(benchmark::kMillisecond);

// The chart-objects page's refresh of its 26 group strings over the main scene.
void BM_ChartObjectsRefresh26(benchmark::State& state)
{
    static const char* const groups[] = {
        "viewing_group.21040", "viewing_group.21030", "viewing_group.21010", "texts.11", "texts.26;texts.21;texts.29",
        "texts.23", "texts.25;texts.27;texts.28;texts.30", "texts.50", "texts.51",
        "viewing_group.31010;viewing_group.31011", "viewing_group.31030",
        "viewing_group.31033;viewing_group.31031;viewing_group.31032", "viewing_group.33022", "viewing_group.33020",
        "viewing_group.33021", "viewing_group.33010", "viewing_group.34010;viewing_group.34020;viewing_group.33040",
        "viewing_group.34070", "viewing_group.32400;viewing_group.32410;viewing_group.32440", "viewing_group.31080",
        "viewing_group.36000;viewing_group.36010;viewing_group.36020;viewing_group.36040;viewing_group.36050",
        "viewing_group.101000", "viewing_group.101010", "viewing_group.101020", "viewing_group.101030",
        "viewing_group.101040"};
    velmora::ecs::gui::ChartObjectsModel* objects = App::GetInstance()->GetGui()->m_chartObjectsModel;
    int shown = 0;
    for (auto _ : state) {
        for (const char* group : groups) {
            shown += objects->isDisplayGroupVisible(QString::fromLatin1(group)) ? 1 : 0;
        }
    }
    benchmark::DoNotOptimize(shown);
}
BENCHMARK(BM_ChartObjectsRefresh26)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    QApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication application(argc, argv);
    platform::registerSdkQmlTypes();
    StartedBenchApplication app;
    g_app = &app;
    if (!makeMedium()) {
        std::fprintf(stderr, "the medium could not be made\n");
        return 1;
    }
    auto logbook = std::make_shared<platform::LogbookStandIn>(app.root.path() + "/logbook");
    App::GetInstance()->setLogBook(logbook);
    if (!app.start()) {
        std::fprintf(stderr, "the application did not start\n");
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    StartedBenchApplication::release();
    return 0;
}
