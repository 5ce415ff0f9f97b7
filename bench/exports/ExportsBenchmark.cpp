/*
 * Times three output jobs: exporting logged track records, loading installation records into a
 * table model, and printing an HTML report to PDF. The two logbook benchmarks seed a store in a
 * temporary directory inside one transaction, and the report benchmark builds its HTML text, all
 * before the timed loop. Each temporary directory is declared before the logbook that uses it, so
 * it is removed after the local reference is gone. Only the journal benchmark goes through the App
 * singleton, which it fills before the model is made and empties at its end.
 */
#include <QDir>
#include <QEventLoop>
#include <QGuiApplication>
#include <QPrinter>
#include <QTemporaryDir>
#include <QTextDocument>

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

#include "GUI/Senc/JournalTable.h"
#include "app/App.h"
#include "logbook/LogbookStandIn.h"

using velmora::ecs::App;
using velmora::ecs::gui::JournalTable;

namespace {

// Time of the first record in both seeded logs. It is not a midnight: the day exported below is
// simply the 86,400,000 ms that follow it.
constexpr uint64_t kDayStartMs = 1760000000000u;

// Goal: under 3 s for a day of track (86 400 records) written as CSV and as SQLite.
void BM_ExportDayOfTrack(benchmark::State& state)
{
    QTemporaryDir dir;
    auto logbook = std::make_shared<platform::LogbookStandIn>(dir.filePath("db"));
    logbook->seedInOneTransaction([&] {
        for (int i = 0; i < 86400; ++i) {
            LogRecordTrack record;
            // One record per second puts the last at kDayStartMs + 86,399,000, inside the
            // criteria's end of + 86,400,000, so the range takes in every record.
            record.time = kDayStartMs + static_cast<uint64_t>(i) * 1000u;
            // The latitude swings between 53.5 and 54.5 while the longitude climbs steadily to
            // about 10.86, so successive records differ in position.
            record.lat = 54.0 + 0.5 * std::sin(i / 8000.0);
            record.lon = 10.0 + i * 0.00001;
            record.sog = 5.0;
            record.cog = 90.0;
            record.hdg = 91.5;
            record.navMode = 'A';
            logbook->seed(record);
        }
    });
    const ExportHeader header;
    const std::vector<ExportCriteria> criteria = {{LogRecordType::Track, kDayStartMs, kDayStartMs + 86400000u}};
    int round = 0;
    for (auto _ : state) {
        int error = 0;
        const std::string target = dir.filePath(QStringLiteral("medium%1/tarne_export").arg(round)).toStdString();
        // The increment belongs here, after the target path has been built: both lines must see
        // the same number, as in medium0/tarne_export inside medium0. A new directory each round
        // keeps an export from meeting the files of the one before.
        QDir().mkpath(dir.filePath(QStringLiteral("medium%1").arg(round++)));
        // Both formats are requested in one call, so an iteration's time is that of the two
        // together.
        if (!logbook->exportRecords(header, criteria, {ExportFormat::Database, ExportFormat::Text}, target, error)) {
            state.SkipWithError("export failed");
            break;
        }
    }
}
BENCHMARK(BM_ExportDayOfTrack)->Unit(benchmark::kMillisecond)->Iterations(3);

// Goal: under 200 ms for 1 000 records of 50 result lines, from the request to the rows shown.
void BM_JournalLoad(benchmark::State& state)
{
    QTemporaryDir dir;
    auto logbook = std::make_shared<platform::LogbookStandIn>(dir.filePath("db"));
    std::string text = R"({"results":[)";
    // Assembles a JSON array by hand, with a comma before each entry except the first. The entries
    // run from "Cell VL300000 installed, edition 3, update 2" to VL300049.
    for (int line = 0; line < 50; ++line) {
        text += (line > 0 ? "," : "") + std::string("\"Cell VL") + std::to_string(300000 + line) +
                " installed, edition 3, update 2\"";
    }
    text += "]}";
    logbook->seedInOneTransaction([&] {
        for (int i = 0; i < 1000; ++i) {
            LogRecordEncInstall record;
            record.time = kDayStartMs + static_cast<uint64_t>(i) * 60000u;
            record.text = text;
            logbook->seed(record);
        }
    });
    App::GetInstance()->setLogBook(logbook);
    JournalTable journal;
    for (auto _ : state) {
        QEventLoop loop;
        // The loop is the receiver, so the connection disappears with it at the end of the
        // iteration. The signal has to arrive once exec() is running, because a quit() made before
        // that has no effect.
        QObject::connect(&journal, &JournalTable::loadFinished, &loop, &QEventLoop::quit);
        journal.refresh(QStringLiteral("0"), QStringLiteral("4000000000"));
        loop.exec();
        // Each result line becomes a row of its own: 1,000 records of 50 lines give 50,000.
        if (journal.rowCount() != 50000) {
            state.SkipWithError("rows missing");
            break;
        }
    }
    App::GetInstance()->setLogBook({});
}
BENCHMARK(BM_JournalLoad)->Unit(benchmark::kMillisecond);

// Goal: under 5 s for a full report of 2 000 cells printed to an A4 PDF in high resolution, as
// the installation centre prints it.
void BM_PrintReportOf2000Cells(benchmark::State& state)
{
    QString rows;
    for (int i = 0; i < 2000; ++i) {
        rows += QStringLiteral("<tr><td>VL%1</td><td>3</td><td>2</td><td>2024-03-01</td><td>2024-09-15</td>"
                               "<td>up to date</td><td>2027-12-31</td></tr>")
                    .arg(300000 + i);
    }
    const QString html = QStringLiteral("<html><head><title>ENC Update Status Report</title></head><body>"
                                        "<h1>ENC Update Status Report</h1><h2>VL_SOUND</h2><p>Cells: 2000</p>"
                                        "<table border=\"1\"><tr><th>Cell</th><th>Edition</th><th>Update</th>"
                                        "<th>Issue date</th><th>Last update</th><th>Actuality</th><th>Permit end</th></tr>") +
                         rows + QStringLiteral("</table></body></html>");
    QTemporaryDir dir;
    for (auto _ : state) {
        // Document and printer are made anew each time, so parsing the HTML and laying it out
        // count along with the printing. Each round writes to the same file name.
        QTextDocument document;
        document.setHtml(html);
        QPrinter printer(QPrinter::HighResolution);
        printer.setPageSize(QPageSize(QPageSize::A4));
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(dir.filePath(QStringLiteral("senc_report.pdf")));
        document.print(&printer);
    }
}
BENCHMARK(BM_PrintReportOf2000Cells)->Unit(benchmark::kMillisecond)->Iterations(2);

} // namespace

int main(int argc, char** argv)
{
    // A platform chosen by the caller is kept. The default must be set before QGuiApplication is
    // constructed, since that is when the platform plugin is loaded.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
