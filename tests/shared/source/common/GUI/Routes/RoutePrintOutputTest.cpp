/*
 * Checks that a route becomes a readable PDF, both when it is written straight to a file and when
 * it goes through a print queue. The helpers build a route and a matching schedule, the model
 * turns them into HTML, and poppler's command line tools read the resulting PDF back as page size,
 * text and pixels. For the queue a private cupsd runs in the directory behind g_cupsDir and leaves
 * each job in a file that the test then reads. main() has to create that directory and set
 * CUPS_SERVER before the application object exists, and the directory outlives that object.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPrinter>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <memory>

#include "GUI/Routes/RoutePrintModel.h"
#include "TestUtils.h"
#include "ToolOutput.h"
#include "logger/Log.h"
#include "logger/LoggerStandIn.h"

using velmora::ecs::WaypointSchedule;
using velmora::ecs::gui::RoutePrintModel;
using velmora::ecs::gui::RoutePrintUnits;

// Route printing without the application: the document laid out and written as PDF on the
// offscreen platform, and the printer branch against a print scheduler of the test's own.
namespace {

// The print scheduler's directory. The CUPS client reads its server once per thread, so it is
// named in main(), before anything asks for a printer.
QTemporaryDir* g_cupsDir = nullptr;

// cupsd listens here, lpstat and lpadmin get the path through -h, and main() puts the same path
// into CUPS_SERVER. All of them must agree, or the model would look for printers on another
// scheduler.
QString cupsSocket()
{
    return g_cupsDir->path() + "/cups.sock";
}

using ecs_test::toolOutput;

// Needs at least one waypoint, because the event mark is attached to waypoints[0] without a check.
// Every third waypoint has no name: for six waypoints, indexes 2 and 5 are empty, which is why the
// tests look for "WP 3" where a name would stand.
Route route(int waypoints)
{
    Route r;
    r.name = L"Kiel Oslo";
    r.author = L"Mate";
    r.version = 3;
    r.etd = 1765375509;
    r.timeChanged = 1765375509;
    for (int i = 0; i < waypoints; ++i) {
        Waypoint w;
        w.position = QGeoCoordinate(54.3 + i * 0.05, 10.15 + (i % 2) * 0.05);
        w.name = i % 3 == 2 ? std::wstring() : L"Point " + std::to_wstring(i + 1);
        w.plannedSpeed = 12.0;
        w.stayTime = 600;
        r.waypoints.push_back(w);
    }
    RouteEventMark mark;
    mark.position = QGeoCoordinate(54.4, 10.2);
    mark.description = L"Call pilot";
    mark.distAlarm = 1.5;
    mark.timeAlarm = 10;
    r.waypoints[0].eventMarks.push_back(mark);
    return r;
}

// Switches on every column, so the table is as wide as the column choice can make it and the
// checks on margins and line breaks meet the hardest case.
RoutePrintModel::RouteDocumentOptions allColumns()
{
    RoutePrintModel::RouteDocumentOptions options;
    options.units.available = true;
    options.units.speedKnots = true;
    options.columnInclude.fill(true);
    return options;
}

// Gives waypoint i an arrival i hours after departure and a leaving time 600 seconds later, the
// same as the stayTime set in route(). For i = 1 that is 1765379109 and 1765379709. The first
// value is 10 December 2025, 14:05:09 UTC.
std::vector<WaypointSchedule> scheduleOf(const Route& r)
{
    std::vector<WaypointSchedule> schedule;
    for (size_t i = 0; i < r.waypoints.size(); ++i) {
        schedule.push_back({r.etd + static_cast<int64_t>(i) * 3600, r.etd + static_cast<int64_t>(i) * 3600 + 600});
    }
    return schedule;
}

TEST(RoutePrintOutputTest, RouteDocumentAsLandscapePdfOffscreen)
{
    // main() does not choose the platform, so it must come from the environment or the command
    // line. Stopping here keeps a wrong setup from showing up as a layout failure.
    ASSERT_EQ(QGuiApplication::platformName(), "offscreen");
    QTemporaryDir dir;
    const Route r = route(6);
    const QString html = RoutePrintModel::routeDocument(r, scheduleOf(r), allColumns());
    QPrinter printer(QPrinter::ScreenResolution);
    // The file name below has no .pdf suffix from which Qt could derive the format, so it is set
    // explicitly.
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir.path() + "/route");
    RoutePrintModel::setUpPage(printer, 1);
    ASSERT_TRUE(RoutePrintModel::printHtml(html, printer));
    const QString file = dir.path() + "/route";
    // A4 upright is 595 x 842 points, so the larger number in front proves landscape.
    EXPECT_TRUE(toolOutput("pdfinfo", {file}).contains(QRegularExpression("Page size:\\s+842 x 595 pts \\(A4\\)")));
    const QString text = toolOutput("pdftotext", {"-layout", file, "-"});
    for (const char* expected : {"ROUTE INFORMATION", "Description", "Route waypoints", "Events", "Point 1", "WP 3",
                                 "__d __h __m", "0d 0h 10m", "Call pilot", "--.--.---- --:--"}) {
        EXPECT_TRUE(text.contains(expected)) << expected << "\n" << text.toStdString();
    }
    // One line per waypoint, none wrapped: the name and both times on the same line.
    const QString eta = QDateTime::fromSecsSinceEpoch(r.etd + 3600).toString("dd.MM.yyyy hh:mm");
    // fromSecsSinceEpoch gives local time, so the expected strings follow the time zone of the
    // machine and must be formed the same way as those in the document.
    const QString etd = QDateTime::fromSecsSinceEpoch(r.etd + 3600 + 600).toString("dd.MM.yyyy hh:mm");
    // The dot in a QRegularExpression does not match a line break by default, so a match proves
    // that the row was not wrapped. The dates are escaped because they contain dots themselves.
    EXPECT_TRUE(text.contains(QRegularExpression("Point 2 .*" + QRegularExpression::escape(eta) + " +" +
                                                 QRegularExpression::escape(etd))))
        << text.toStdString();

    // With -singlefile the tool renders one page and adds .png to the given prefix, hence page.png
    // below. At 50 dpi the 842 x 595 point page becomes about 585 x 413 pixels, small enough to
    // scan pixel by pixel.
    toolOutput("pdftoppm", {"-r", "50", "-png", "-singlefile", file, dir.path() + "/page"});
    const QImage page(dir.path() + "/page.png");
    ASSERT_FALSE(page.isNull());
    // The waypoint table's band is drawn, from the left margin to the right one.
    int left = page.width(), right = -1, marked = 0;
    // Scans from a tenth of the height to the middle, roughly rows 41 to 206, and records how far
    // the dark pixels reach. If none is found, left stays at the page width and right at -1, so
    // both margin checks fail as well.
    for (int y = page.height() / 10; y < page.height() / 2; ++y) {
        for (int x = 0; x < page.width(); ++x) {
            if (qGray(page.pixel(x, y)) < 160) {
                ++marked;
                left = std::min(left, x);
                right = std::max(right, x);
            }
        }
    }
    // For a page of about 585 x 413 pixels this asks for more than some 2400 dark pixels, with the
    // leftmost before column 29 and the rightmost beyond column 555.
    EXPECT_GT(marked, page.width() * page.height() / 100);
    EXPECT_LT(left, page.width() / 20);
    EXPECT_GT(right, page.width() * 19 / 20);
}

TEST(RoutePrintOutputTest, AVeryWideDocumentWrapsBetweenWordsAndStaysOnThePaper)
{
    QTemporaryDir dir;
    Route r = route(3);
    // A name far wider than twice the page.
    std::wstring longName;
    // Joins Fjord0 to Fjord79 with spaces, 630 characters in all. The text can break only between
    // words if each of them is to be found whole afterwards.
    for (int i = 0; i < 80; ++i) {
        longName += L"Fjord" + std::to_wstring(i) + L" ";
    }
    r.waypoints[1].name = longName;
    const QString html = RoutePrintModel::routeDocument(r, scheduleOf(r), allColumns());
    QPrinter printer(QPrinter::ScreenResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir.path() + "/wide");
    RoutePrintModel::setUpPage(printer, 1);
    ASSERT_TRUE(RoutePrintModel::printHtml(html, printer));
    // The raw mode keeps the text in the order in which it was drawn, so the words of a wrapped
    // cell follow each other. The layout mode would mix them with the neighbouring columns.
    const QString text = toolOutput("pdftotext", {"-raw", dir.path() + "/wide", "-"});
    EXPECT_TRUE(text.contains("Fjord0 Fjord1")) << text.toStdString();
    // The last word shows that the end of the name was not cut off, and the date below that the
    // times are still printed next to such a name.
    EXPECT_TRUE(text.contains("Fjord79")) << text.toStdString();
    EXPECT_TRUE(text.contains("10.12.2025")) << text.toStdString();
}

// A print scheduler of the test's own: its configuration, spool and socket in the test's
// directory, and one queue that writes each job as it came into a file.
class PrivateCups {
public:
    // Works in a fixed order: directories and configuration first, then the daemon, then a wait
    // until it answers, and only then the queue, since lpadmin needs a running scheduler. On
    // false, failure says which step went wrong; on true it is empty.
    bool start()
    {
        const QString root = g_cupsDir->path();
        for (const char* sub : {"spool", "spool/tmp", "cache", "state", "log", "conf", "out", "filter"}) {
            QDir().mkpath(root + "/" + sub);
        }
        // The scheduler runs the queue's work as its own user: the job file's directory must
        // be open to it.
        QFile::setPermissions(root, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                                        QFileDevice::ReadOther | QFileDevice::ExeOther | QFileDevice::ReadGroup |
                                        QFileDevice::ExeGroup);
        // Qt's permission flags use one hexadecimal digit each for owner, user, group and others,
        // with the usual 4, 2 and 1 for read, write and execute. 0x7777 therefore opens the
        // directory to everybody, so that the scheduler's user can create the job file in it.
        QFile::setPermissions(root + "/out", QFileDevice::Permissions(0x7777));
        // The socket is the one address listened on. The open policy lets lpadmin create the queue
        // without a password prompt, which would block an unattended run.
        write(root + "/conf/cupsd.conf", "Listen " + cupsSocket() +
                                             "\nLogLevel warn\nWebInterface No\nBrowsing No\nDefaultAuthType None\n"
                                             "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
                                             "<Location /admin>\n  Order allow,deny\n  Allow all\n</Location>\n"
                                             "<Policy default>\n  <Limit All>\n    Order deny,allow\n"
                                             "    Allow all\n  </Limit>\n</Policy>\n");
        write(root + "/conf/cups-files.conf",
              "FileDevice Yes\nServerRoot " + root + "/conf\nCacheDir " + root + "/cache\nStateDir " + root +
                  "/state\nRequestRoot " + root + "/spool\nTempDir " + root + "/spool/tmp\nAccessLog " + root +
                  "/log/access_log\nErrorLog " + root + "/log/error_log\nPageLog " + root +
                  "/log/page_log\nSystemGroup root\nServerBin /usr/lib/cups\nDataDir /usr/share/cups\n");
        m_scheduler.setProcessChannelMode(QProcess::ForwardedChannels);
        // With -f the daemon stays in the foreground, so the child process is the scheduler itself
        // and the destructor can stop it. Without it cupsd would detach and outlive the test.
        m_scheduler.start("/usr/sbin/cupsd",
                          {"-f", "-c", root + "/conf/cupsd.conf", "-s", root + "/conf/cups-files.conf"});
        // This proves only that the process was launched. The socket may not exist yet, which is
        // why lpstat is polled afterwards.
        if (!m_scheduler.waitForStarted(10000)) {
            failure = "cupsd did not start: " + m_scheduler.errorString();
            return false;
        }
        // Ready once it answers (lpstat ends well either way: its words tell).
        const bool answering = ecs_test::waitUntil(
            [] {
                int code = -1;
                return toolOutput("lpstat", {"-h", cupsSocket(), "-r"}, &code).startsWith("scheduler is running");
            },
            20000);
        if (!answering) {
            failure = "cupsd does not answer";
            return false;
        }
        // A raw queue runs no program for an uncompressed job, and a file device is written only
        // by the last program of the queue: so the queue's one filter passes the job through.
        write(root + "/filter/passthrough", "#!/bin/sh\nif [ -n \"$6\" ]; then exec cat \"$6\"; fi\nexec cat\n");
        // 0x7555 makes the script readable and executable for all and writable for its owner
        // alone. Without the execute bits the scheduler could not run it as a filter.
        QFile::setPermissions(root + "/filter/passthrough", QFileDevice::Permissions(0x7555));
        // The cupsFilter entry takes application/pdf at cost 0 and names the script by its
        // absolute path. The job thus reaches the file as the PDF that was sent, and pdftotext can
        // read it.
        write(root + "/conf/ecs-test.ppd",
              "*PPD-Adobe: \"4.3\"\n*FormatVersion: \"4.3\"\n*FileVersion: \"1.0\"\n*LanguageVersion: English\n"
              "*LanguageEncoding: ISOLatin1\n*PCFileName: \"ECSTEST.PPD\"\n*Manufacturer: \"Test\"\n"
              "*Product: \"(Test)\"\n*ModelName: \"ECS test\"\n*ShortNickName: \"ECS test\"\n"
              "*NickName: \"ECS test\"\n*PSVersion: \"(3010.000) 0\"\n*LanguageLevel: \"3\"\n"
              "*ColorDevice: False\n*DefaultColorSpace: Gray\n*FileSystem: False\n*Throughput: \"1\"\n"
              "*cupsFilter: \"application/pdf 0 " + root + "/filter/passthrough\"\n"
              "*OpenUI *PageSize/Page Size: PickOne\n*DefaultPageSize: A4\n"
              "*PageSize A4/A4: \"<</PageSize[595 842]>>setpagedevice\"\n*CloseUI: *PageSize\n"
              "*DefaultImageableArea: A4\n*ImageableArea A4: \"0 0 595 842\"\n*DefaultPaperDimension: A4\n"
              "*PaperDimension A4: \"595 842\"\n");
        int code = -1;
        // The position of -E matters: after -p it enables the queue and lets it accept jobs, while
        // before it the option would ask for encryption.
        toolOutput("lpadmin", {"-h", cupsSocket(), "-p", "ecs-test", "-E", "-v", "file://" + jobFile(), "-P",
                        root + "/conf/ecs-test.ppd"},
            &code);
        failure = code == 0 ? QString() : "lpadmin failed";
        return code == 0;
    }
    // Asks the daemon to end and kills it only if it has not gone after 60 seconds. Waiting for
    // the end matters because main() removes the directory in which it works.
    ~PrivateCups()
    {
        if (m_scheduler.state() != QProcess::NotRunning) {
            m_scheduler.terminate();
            if (!m_scheduler.waitForFinished(60000)) {
                m_scheduler.kill();
                m_scheduler.waitForFinished(60000);
            }
        }
    }
    // Both the target of the queue's file device and the place where the test looks for the
    // result.
    static QString jobFile() { return g_cupsDir->path() + "/out/job.out"; }
    QString failure;
    static QString errorLog() { return g_cupsDir->path() + "/log/error_log"; }

private:
    // ASSERT_TRUE needs a void function and leaves only that function: a file that cannot be
    // opened is recorded as a test failure while start() carries on. The data is on disk when this
    // returns, because the QFile closes as it goes out of scope.
    static void write(const QString& path, const QString& text)
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text.toUtf8());
    }
    QProcess m_scheduler;
};

// Takes one job through the whole path: list the printers, prepare the document, choose the queue,
// print, and read what the scheduler wrote. It then tries an index outside the list and a model
// destroyed while printing. The scheduler object is declared before the models, so it is still
// running when they go.
TEST(RoutePrintOutputTest, PrinterBranchHandsTheJobToThePrintScheduler)
{
    if (QStandardPaths::findExecutable("cupsd", {"/usr/sbin"}).isEmpty()) {
        GTEST_SKIP() << "no cupsd";
    }
    auto logger = std::make_shared<platform::LoggerStandIn>();
    velmora::logger::LOG::setLogger(logger);
    PrivateCups cups;
    ASSERT_TRUE(cups.start()) << cups.failure.toStdString() << "\n" << toolOutput("cat", {PrivateCups::errorLog()}).toStdString();

    RoutePrintModel model;
    QSignalSpy info(&model, &RoutePrintModel::showInfo);
    QSignalSpy listed(&model, &RoutePrintModel::printerListChanged);
    model.updatePrinterLists();
    EXPECT_EQ(listed.count(), 1);
    ASSERT_FALSE(info.isEmpty());
    EXPECT_EQ(info.last().at(0).toString(), "List of print devices has updated");
    const QStringList printers = model.getPrinterList();
    // Entry 0 is the PDF choice, so a real queue has index 1 or higher. indexOf returns -1 for a
    // missing queue, which the check on entry also catches.
    ASSERT_EQ(printers.value(0), "Save to PDF");
    const int entry = printers.indexOf("ecs-test");
    ASSERT_GE(entry, 1) << printers.join(",").toStdString();

    QSignalSpy changed(&model, &RoutePrintModel::documentChanged);
    const Route r = route(5);
    model.prepareRouteDocument(r, scheduleOf(r));
    // The document is not ready when prepareRouteDocument returns, so printing has to wait for the
    // signal.
    ASSERT_TRUE(ecs_test::waitUntil([&] { return changed.count() == 1; }));
    model.onPrinterChanged(entry);
    model.onPrintClicked();
    // The print runs on after the click returns: the flag is set at once and falls when the job
    // has been formed.
    EXPECT_TRUE(model.getIsPrinting());
    ASSERT_TRUE(ecs_test::waitUntil([&] { return !model.getIsPrinting(); }, 30000));
    EXPECT_EQ(info.last().at(0).toString(), "Print job has formed");

    // The scheduler writes the job out in its own time.
    ASSERT_TRUE(ecs_test::waitUntil(
        [] {
            // The file can be seen half written. A PDF ends with %%EOF, so finding it in the last
            // 16 bytes tells that the job has arrived completely.
            QFile job(PrivateCups::jobFile());
            return job.open(QIODevice::ReadOnly) && job.size() > 16 &&
                   job.readAll().right(16).contains("%%EOF");
        },
        30000))
        << toolOutput("cat", {PrivateCups::errorLog()}).toStdString();
    const QString text = toolOutput("pdftotext", {"-layout", PrivateCups::jobFile(), "-"});
    EXPECT_TRUE(text.contains("ROUTE INFORMATION"));
    EXPECT_TRUE(text.contains("Point 1"));

    // A refreshed list shorter than the choice: refused, nothing read past the list.
    model.onPrinterChanged(printers.size());
    // The index chosen above equals the list size, one past the last entry: with two printers it
    // is 2, while 0 and 1 are valid.
    model.onPrintClicked();
    EXPECT_EQ(info.last().at(0).toString(), "Print failure: printer not available");
    EXPECT_TRUE(logger->contains("bad printer index"));

    // A model that goes while its print runs waits for it; the job is still handed over.
    QFile::remove(PrivateCups::jobFile());
    {
        RoutePrintModel going;
        going.updatePrinterLists();
        QSignalSpy ready(&going, &RoutePrintModel::documentChanged);
        // 300 waypoints make the print long enough to be still running when the block ends and the
        // model is destroyed. The empty schedule is accepted too.
        going.prepareRouteDocument(route(300), {});
        ASSERT_TRUE(ecs_test::waitUntil([&] { return ready.count() == 1; }));
        going.onPrinterChanged(entry);
        going.onPrintClicked();
        EXPECT_TRUE(going.getIsPrinting());
    }
    // The earlier job file was removed, so any content here comes from the model that is already
    // gone.
    EXPECT_TRUE(ecs_test::waitUntil([] { return QFileInfo(PrivateCups::jobFile()).size() > 0; }, 30000));
    velmora::logger::LOG::setLogger({});
}

} // namespace

// The directory is declared before the application and so is destroyed after it. The path of a
// Unix socket may have only about a hundred bytes; this template gives 30 with the socket name.
int main(int argc, char** argv)
{
    QTemporaryDir cupsDir("/tmp/ecs-cups-XXXXXX");
    g_cupsDir = &cupsDir;
    // The CUPS client takes a value that begins with a slash as a local socket instead of a host
    // name.
    qputenv("CUPS_SERVER", (cupsDir.path() + "/cups.sock").toUtf8());
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
    g_cupsDir = nullptr;
    return result;
}
