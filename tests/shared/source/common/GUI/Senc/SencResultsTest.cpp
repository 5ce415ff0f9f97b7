#include <gtest/gtest.h>

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <ctime>

#include "AppModules.h"
#include "GUI/Senc/sencwidgetmodel.h"
#include "logbook/LogbookStandIn.h"
#include "logger/Log.h"
#include "logger/LoggerStandIn.h"

using velmora::ecs::gui::SencWidgetModel;

namespace {

// installed matters for code 28, where it decides between a warning and an error; the other rows
// leave it false.
CellInstallationResult cell(const wchar_t* name, uint32_t edition, uint32_t update, InstallationResult result,
                            bool installed = false)
{
    CellInstallationResult c;
    c.cell = name;
    c.edition = edition;
    c.update = update;
    c.result = result;
    c.installed = installed;
    return c;
}

// The logbook lives in a temporary directory declared ahead of it, so the directory is removed
// only after the logbook has been destroyed.
class SencResultsTest : public ::testing::Test {
protected:
    SencResultsTest()
    {
        velmora::logger::LOG::setLogger(logger);
        logbook = std::make_shared<platform::LogbookStandIn>(dir.path() + "/logbook");
        modules.App()->setLogBook(logbook);
        // Collects the summaries in the order they are shown. The list keeps growing during a
        // test, so tests either clear it or look at its last entry.
        QObject::connect(&model, &SencWidgetModel::showInfo, &model, [this](const QString& text) { infos << text; });
    }
    ~SencResultsTest() override
    {
        modules.App()->setLogBook({});
        velmora::logger::LOG::setLogger({});
    }

    // The lines of the newest installation record.
    QStringList lastLines(int32_t* action = nullptr, std::string* text = nullptr)
    {
        std::vector<LogRecordEncInstall> records;
        uint64_t count = 0;
        // The range covers all times, and records come newest first, so the front one belongs to
        // the latest call.
        EXPECT_TRUE(logbook->selectEncInstall(0, UINT64_MAX, 1, 1, records, count));
        // Leaves the output arguments untouched. A caller that starts action at -1 can thus tell a
        // missing record from one with action 0.
        if (records.empty()) {
            return {};
        }
        if (action != nullptr) {
            *action = records.front().action;
        }
        if (text != nullptr) {
            *text = records.front().text;
        }
        QStringList lines;
        // Text that is not valid JSON gives an empty document and so an empty list, which fails
        // the comparison in the test.
        const auto doc = QJsonDocument::fromJson(QByteArray::fromStdString(records.front().text));
        for (const auto& value : doc.object().value("results").toArray()) {
            lines << value.toString();
        }
        return lines;
    }

    QTemporaryDir dir;
    std::shared_ptr<platform::LoggerStandIn> logger = std::make_shared<platform::LoggerStandIn>();
    ecs_test::AppModules modules;
    std::shared_ptr<platform::LogbookStandIn> logbook;
    SencWidgetModel model;
    QStringList infos;
};

TEST_F(SencResultsTest, ChartInstallationLinesAndSummaries)
{
    // Each row is one call with its expected record lines and summary. The worst outcome decides
    // the summary: an overall 27 with a cell code of 33 still ends in warnings, and with a cell
    // code of 31 in errors.
    const struct {
        const char* label;
        // 27 adds no line of its own. In the rows without cells, 28 adds an error line that names
        // the dataset, and 47 a warning line.
        InstallationResult overall;
        // For code 31 the line ends with the edition that was expected, 3 for VL300001. No cell
        // XX000000 is known, so its line stops before that part. Code 43 adds no text after "not
        // installed.", only a space.
        std::vector<CellInstallationResult> cells;
        std::vector<std::string> messages;
        // Cell lines come first and the engine's own messages after them, as the first row shows.
        QStringList lines;
        QString summary;
    } rows[] = {
        {"all installed", 27, {cell(L"VL300001", 3, 0, 27)}, {"engine note"},
         {"Cell VL300001 edition 3 update 0 installed without warnings and errors.", "engine note"},
         "The installation was successful."},
        {"already installed", 27, {cell(L"VL300001", 3, 0, 33)}, {},
         {"Cell VL300001 edition 3 update 0 installed with warnings. Cell already installed"},
         "The installation passed with warnings (see installation log)."},
        {"cancelled", 27, {cell(L"VL300001", 3, 1, 32)}, {},
         {"Cell VL300001 edition 3 update 1 installed with warnings. Cell has been cancelled and may not be up to "
          "date. Do not use for primary navigation."},
         "The installation passed with warnings (see installation log)."},
        {"28 installed", 27, {cell(L"A", 1, 0, 28, true)}, {},
         {"Cell A edition 1 update 0 installed with warnings."},
         "The installation passed with warnings (see installation log)."},
        {"28 not installed", 27, {cell(L"A", 1, 0, 28)}, {}, {"Cell A edition 1 update 0 not installed."},
         "The installation passed with errors (see installation log)."},
        {"overall 28 without a message", 28, {}, {}, {"An error occurred while installing dataset VL_SOUND."},
         "The installation passed with errors (see installation log)."},
        {"edition of the installed cell", 27, {cell(L"VL300001", 5, 2, 31)}, {},
         {"Cell VL300001 edition 5 update 2 not installed. Incorrect Edition Number 5 of update expecting: 3"},
         "The installation passed with errors (see installation log)."},
        {"no such cell", 27, {cell(L"XX000000", 5, 2, 31)}, {},
         {"Cell XX000000 edition 5 update 2 not installed. Incorrect Edition Number 5 of update"},
         "The installation passed with errors (see installation log)."},
        {"code above 46", 47, {}, {}, {"A warning occurred while installing dataset VL_SOUND."},
         "The installation passed with warnings (see installation log)."},
        {"code 43", 27, {cell(L"A", 1, 0, 43)}, {}, {"Cell A edition 1 update 0 not installed. "},
         "The installation passed with errors (see installation log)."},
        {"permit expired names the cell", 27, {cell(L"VL300001", 3, 0, 24)}, {},
         {"Cell VL300001 edition 3 update 0 not installed. SSE 25 - The permit for ENC VL300001 has expired. This "
          "cell may be out of date and MUST NOT be used for NAVIGATION."},
         "The installation passed with errors (see installation log)."},
    };
    for (const auto& row : rows) {
        // The model and this list are shared by all rows, so without clearing it the comparison
        // would see the summaries of earlier rows.
        infos.clear();
        ChartInstallationResults r;
        r.result = row.overall;
        r.cells = row.cells;
        r.messages = row.messages;
        model.processChartInstallResult("VL_SOUND", r, SencWidgetModel::InstallCharts);
        int32_t action = -1;
        EXPECT_EQ(lastLines(&action), row.lines) << row.label;
        // Installing charts is stored as action 0.
        EXPECT_EQ(action, 0) << row.label;
        // Comparing the whole list also proves that the summary was shown just once.
        EXPECT_EQ(infos, QStringList{row.summary}) << row.label;
    }
}

TEST_F(SencResultsTest, DeletionNamesTheLastCell)
{
    ChartInstallationResults r;
    r.result = 29;
    // Two cells go in, but the record gets a single line, which names the second.
    r.cells = {cell(L"VL300001", 3, 0, 29), cell(L"VL400001", 1, 0, 29)};
    model.processChartInstallResult("VL_SOUND", r, SencWidgetModel::DeleteCharts);
    int32_t action = -1;
    EXPECT_EQ(lastLines(&action), QStringList{"Cell VL400001 successfully deleted from dataset VL_SOUND"});
    // Deleting charts is stored as action 1.
    EXPECT_EQ(action, 1);
    EXPECT_EQ(infos, QStringList{"Charts successfully deleted"});
    r.cells.clear();
    // With no cells and code 28 the line names the dataset instead.
    r.result = 28;
    model.processChartInstallResult("VL_SOUND", r, SencWidgetModel::DeleteCharts);
    EXPECT_EQ(lastLines(), QStringList{"An error occurred while deleting dataset VL_SOUND"});
}

TEST_F(SencResultsTest, ErrorClassification)
{
    // Starts below zero and runs well past 46, so both sides of that limit are covered: 46 is an
    // error, while 47 and above are not.
    for (int code = -1; code <= 60; ++code) {
        // Means only that the code is no error. It takes in plain successes too, such as 27 for an
        // installed cell and 29 for a deleted one.
        const bool warning = code == 14 || code == 19 || code == 25 || code == 27 || code == 29 || code == 32 ||
                             code == 33 || code == 39 || code == 44 || code > 46;
        EXPECT_EQ(SencWidgetModel::isInstallationResultError(code), !warning) << code;
    }
}

TEST_F(SencResultsTest, PermitAndCertificateLines)
{
    PermitInstallationResults permits;
    permits.result = 34;
    // Noon keeps the printed day at 01.03.2025 even if the time were shown with a shift of a few
    // hours.
    const int64_t expiry = QDateTime(QDate(2025, 3, 1), QTime(12, 0)).toMSecsSinceEpoch();
    // One permit for each kind of line: success with its expiry date, a fixed text, a code without
    // a text, and a text into which the permit's cell name is put.
    permits.permits = {{Permit{L"VL300001", L"PR", expiry}, 34},
                       {Permit{L"VL400001", L"PR", expiry}, 11},
                       {Permit{L"VL500001", L"PR", expiry}, 38},
                       {Permit{L"VL600001", L"PR", expiry}, 24}};
    model.processPermitsInstallResult(permits, SencWidgetModel::InstallPermits);
    EXPECT_EQ(lastLines(), (QStringList{
                               "Cell Permit VL300001 Source PR has been successfully installed. Expires at 01.03.2025",
                               "Cell Permit VL400001 installation: SSE 12 - Cell permit format is incorrect. Contact "
                               "your data supplier and obtain a new permit file.",
                               "Cell Permit VL500001 installation: unknown error.",
                               "Cell Permit VL600001 installation: SSE 25 - The permit for ENC VL600001 has expired. "
                               "This cell may be out of date and MUST NOT be used for NAVIGATION.",
                           }));
    // The overall code 34 alone would mean success; the failed permits turn the summary into
    // errors.
    EXPECT_EQ(infos.last(), "The installation passed with errors (see installation log).");

    PermitInstallationResults empty;
    empty.result = 34;
    model.processPermitsInstallResult(empty, SencWidgetModel::InstallPermits);
    std::string text;
    lastLines(nullptr, &text);
    // A record is written even when there are no permits. The raw text is compared because
    // lastLines() returns an empty list for a missing record as well.
    EXPECT_EQ(text, "{\"results\":[]}");

    SACertInstallationResults cert;
    cert.result = 40;
    cert.certificate.name = L"IHO";
    cert.certificate.start = expiry;
    cert.certificate.end = expiry;
    cert.certificate.isIHO = true;
    model.processCertificateInstallResult(cert, SencWidgetModel::InstallCertificate);
    EXPECT_EQ(lastLines(), QStringList{"SA Certificate IHO start: 01.03.2025 end: 01.03.2025 successfully installed."});
    EXPECT_EQ(infos.last(), "The installation was successful.");
    // The code still says success, but a certificate not from the IHO adds a second sentence and
    // lowers the summary to warnings.
    cert.certificate.isIHO = false;
    model.processCertificateInstallResult(cert, SencWidgetModel::InstallCertificate);
    EXPECT_EQ(lastLines(), QStringList{"SA Certificate IHO start: 01.03.2025 end: 01.03.2025 successfully installed. "
                                       "SSE 26 - This ENC is not authenticated by the IHO acting as the Scheme "
                                       "Administrator."});
    EXPECT_EQ(infos.last(), "The installation passed with warnings (see installation log).");
    // On failure the line gives only the reason. The IHO remark is absent although isIHO is still
    // false.
    cert.result = 42;
    model.processCertificateInstallResult(cert, SencWidgetModel::InstallCertificate);
    EXPECT_EQ(lastLines(), QStringList{"An error occurred while installing SA certificate. The SA certificate is "
                                       "already installed."});
}

TEST_F(SencResultsTest, RecordJsonEqualsPythonsCompactDumpForCyrillicNames)
{
    ChartInstallationResults r;
    r.result = 28;
    // Cyrillic letters show that the text is stored as UTF-8 and not as escapes; the quote and the
    // backslash in the message show that those two are escaped.
    r.cells = {cell(L"ГАВАНЬ01", 1, 0, 27)};
    r.messages = {"кавычка \" и \\ обратная"};
    model.processChartInstallResult(QString::fromUtf8("Гавань_2"), r, SencWidgetModel::InstallCharts);
    std::string text;
    const QStringList lines = lastLines(nullptr, &text);
    // One line for the cell, one for the message and one for the overall code 28.
    ASSERT_EQ(lines.size(), 3);
    // Python gets the lines read back from the record, so this test compares only how they are
    // written as JSON, not their wording.
    QJsonArray array = QJsonArray::fromStringList(lines);
    QProcess python;
    // The separators leave out the spaces Python would add by default, and ensure_ascii=False
    // keeps letters beyond ASCII as they are. Both are needed for a match byte for byte.
    python.start("python3", {"-c", "import json,sys\n"
                                   "lines=json.loads(sys.stdin.buffer.read().decode('utf-8'))\n"
                                   "sys.stdout.buffer.write(json.dumps({'results':lines},separators=(',',':'),"
                                   "ensure_ascii=False).encode('utf-8'))\n"});
    ASSERT_TRUE(python.waitForStarted(30000));
    python.write(QJsonDocument(array).toJson(QJsonDocument::Compact));
    // The script reads to the end of its input, so it would wait forever if the channel stayed
    // open.
    python.closeWriteChannel();
    ASSERT_TRUE(python.waitForFinished(60000));
    EXPECT_EQ(QByteArray::fromStdString(text), python.readAllStandardOutput());
}

TEST_F(SencResultsTest, OffsetIsTheStandardOneAndRecordsComeNewestFirst)
{
    const QByteArray saved = qgetenv("TZ");
    const struct {
        const char* zone;
        int offset;
    } rows[] = {{"Europe/Berlin", 60}, {"Asia/Kolkata", 330}, {"UTC", 0}};
    // Offsets are in minutes: India's 5 hours 30 give 330. Berlin has to give 60 even in summer,
    // when its clocks are 120 minutes ahead of UTC.
    for (const auto& row : rows) {
        qputenv("TZ", row.zone);
        // Makes the C library read the changed TZ; setting the variable alone may not be enough.
        tzset();
        // The zone's name serves as the result line, which proves further down that the record
        // read is the one just written.
        model.writeInstallationResultToLogbook(SencWidgetModel::InstallPermits, {row.zone});
        std::vector<LogRecordEncInstall> records;
        uint64_t count = 0;
        ASSERT_TRUE(logbook->selectEncInstall(0, UINT64_MAX, 1, 1, records, count));
        ASSERT_FALSE(records.empty());
        EXPECT_EQ(records.front().timeZoneOffset, row.offset) << row.zone;
        // Installing permits is stored as action 3.
        EXPECT_EQ(records.front().action, 3);
        EXPECT_EQ(QJsonDocument::fromJson(QByteArray::fromStdString(records.front().text))
                      .object()
                      .value("results")
                      .toArray()
                      .at(0)
                      .toString(),
                  row.zone);
    }
    // qgetenv() returns an empty value for an unset variable, so in that case TZ is removed again
    // and not set to an empty text.
    if (saved.isEmpty()) {
        qunsetenv("TZ");
    } else {
        qputenv("TZ", saved);
    }
    // The process goes on to other tests, so the library has to return to the original zone as
    // well.
    tzset();
}

TEST_F(SencResultsTest, WithoutTheLogbookTheSummaryStillShows)
{
    // Replaces the logbook the fixture installed, so the model finds none when it tries to write
    // the record.
    modules.App()->setLogBook({});
    ChartInstallationResults r;
    r.result = 27;
    model.processChartInstallResult("X", r, SencWidgetModel::InstallCharts);
    // The failed write neither suppresses nor alters the summary.
    EXPECT_EQ(infos, QStringList{"The installation was successful."});
    bool logged = false;
    // Other lines may have been logged as well, so one error that mentions the missing logbook is
    // enough.
    for (const auto& line : logger->lines()) {
        logged = logged || (line.severity == velmora::logger::LogSeverity::ERROR &&
                            line.text.find("logbook is nullptr") != std::string::npos);
    }
    EXPECT_TRUE(logged);
}

} // namespace
