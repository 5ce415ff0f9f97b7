/*
 * Tests a table model that turns the facts of a chart cell, or a list of object attributes, into
 * display strings and opens text, picture and panel values in modes of their own. Each test feeds
 * the model through setCell or setAtt, then reads it back through its roles, its mode and its
 * signals. One started application serves the whole suite and supplies the unit settings and the
 * log, so tests must allow for what earlier ones left there. The model, its checker and the
 * temporary directory are made afresh for each test.
 */
#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QDateTime>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTextCodec>

#include <sys/stat.h>

#include <map>

#include "GUI/ObjectInfo/ObjInfoTableModel.h"
#include "Settings/EcsSettings.h"
#include "StartedApplication.h"
#include "sdk/IChartCell.h"

using velmora::ecs::App;
using velmora::ecs::gui::ObjInfoTableModel;
using ES = velmora::ecs::settings::EcsSettings;

namespace {

// A cell that answers exactly the attributes it was given.
class ScriptedCell : public IChartCell {
public:
    explicit ScriptedCell(std::map<int, QVariant> attributes) : m_attributes(std::move(attributes)) {}
    bool isEqual(const std::shared_ptr<IChartCell>& other) const override { return other.get() == this; }
    bool getName(QString& name) const override { name = "CELL"; return true; }
    bool getDatasetName(QString& name) const override { name = "CELL"; return true; }
    bool getAttribute(int id, QVariant& value) const override
    {
        // An id absent from the map returns false and leaves the caller's value untouched, so an
        // empty map makes each attribute read fail.
        auto found = m_attributes.find(id);
        if (found == m_attributes.end()) {
            return false;
        }
        value = found->second;
        return true;
    }
    bool isOutOfDate(bool&) const override { return false; }
    int getKind() const override { return 1; }
    bool isVisible() const override { return true; }
    bool getActuality(int&, int64_t) const override { return false; }
    bool getUpdateHistory(int64_t, int64_t, std::vector<DatasetUpdateInfo>&) const override { return false; }

private:
    std::map<int, QVariant> m_attributes;
};

// The kind decides what showAtt does with the row: in these tests 1 opens a text file, 3 a picture
// and 6 the panel view. Kinds 1 and 3 take their file from path.
ObjectInspectorFeatureAttribute attribute(const QString& value, int measureKind, int unitCode, int kind = 0,
                                          const QString& path = {})
{
    ObjectInspectorFeatureAttribute a;
    a.name = L"Attribute";
    a.value = value.toStdWString();
    a.filePath = path.toStdWString();
    a.measureKind = measureKind;
    a.unitCode = unitCode;
    a.presentationKind = kind;
    return a;
}

// The role picks the value, so column 0 serves here. An invalid QVariant also becomes an empty
// string, so a test that must tell the two apart has to call isValid itself.
QString value(const ObjInfoTableModel& model, int row)
{
    return model.data(model.index(row, 0), ObjInfoTableModel::ValueRole).toString();
}

// A short write counts as failure. The QFile destructor closes the file on return, so the bytes
// are flushed before the model reads them.
bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Windows-1251 has no Greek letters, so the Greek text can't come out right if that code is still
// in use from the file before.
const QString kCyrillic = QString::fromUtf8("Маяк Толбухин");
const QString kGreek = QString::fromUtf8("Φάρος Ωμέγα");

class ObjInfoTableModelTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // The zone is fixed before the application starts, so that dates near midnight give the
        // same day on every machine.
        qputenv("TZ", "UTC");
        tzset();
        app = new ecs_test::StartedApplication;
        app->start();
    }
    static void TearDownTestSuite()
    {
        delete app;
        app = nullptr;
    }
    void SetUp() override
    {
        ASSERT_NE(ecs(), nullptr);
        // The settings belong to the shared application and the units test changes them, so each
        // test starts again from 0 for both.
        ecs()->setSetting(ES::UNITS_HEIGHT, 0, false);
        ecs()->setSetting(ES::UNITS_DEPTH, 0, false);
        ASSERT_TRUE(files.isValid());
    }
    static ES* ecs() { return App::GetInstance()->ecsSettings(); }

    static ecs_test::StartedApplication* app;
    ObjInfoTableModel model;
    // Must stay declared after model, whose address it takes: members are built in this order and
    // destroyed in reverse. Fatal mode aborts the run as soon as the model breaks the item model
    // contract.
    QAbstractItemModelTester tester{&model, QAbstractItemModelTester::FailureReportingMode::Fatal};
    QTemporaryDir files;
};

ecs_test::StartedApplication* ObjInfoTableModelTest::app = nullptr;

TEST_F(ObjInfoTableModelTest, StartsWithFiveEmptyRows)
{
    EXPECT_EQ(model.rowCount(), 5);
    EXPECT_EQ(model.columnCount(), 2);
    EXPECT_EQ(model.mode(), 0);
    for (int row = 0; row < 5; ++row) {
        EXPECT_FALSE(model.data(model.index(row, 0), ObjInfoTableModel::NameRole).isValid());
        EXPECT_FALSE(model.data(model.index(row, 0), ObjInfoTableModel::ValueRole).isValid());
    }
    // Qt::UserRole is 256, so the model's own roles start just above it.
    EXPECT_EQ(model.roleNames().value(257), "NameRole");
    EXPECT_EQ(model.roleNames().value(258), "ValueRole");
}

TEST_F(ObjInfoTableModelTest, CellWhoseReadsFailShowsDefaultsAndWarnsFiveTimes)
{
    // The log is shared by the suite, so only the increase during this call is compared.
    const int before = app->logger->count("failed to get");
    model.setCell(std::make_shared<ScriptedCell>(std::map<int, QVariant>{}));
    EXPECT_EQ(app->logger->count("failed to get") - before, 5);
    EXPECT_TRUE(app->logger->contains("failed to get oficial status"));
    EXPECT_TRUE(app->logger->contains("failed to get compilation scale"));
    const QStringList expected{"0", "0", "0", "No", "N/D"};
    ASSERT_EQ(model.rowCount(), 5);
    for (int row = 0; row < 5; ++row) {
        EXPECT_EQ(value(model, row), expected[row]) << row;
    }
    EXPECT_EQ(model.data(model.index(0, 0), ObjInfoTableModel::NameRole).toString(), "Edition number");
    EXPECT_EQ(model.data(model.index(4, 0), ObjInfoTableModel::NameRole).toString(), "Permit expired date");
}

TEST_F(ObjInfoTableModelTest, CellFactsConvertAndPermitDateDropsMilliseconds)
{
    // 2025-12-31 23:59:59.999 UTC: the date of the whole second before, not the rounded one.
    model.setCell(std::make_shared<ScriptedCell>(std::map<int, QVariant>{
        {55, true}, {7, QString("4")}, {6, 12u}, {33, 22000}, {60, qulonglong(1767225599999ull)}}));
    // Rows have a fixed order, whatever the order of ids: 6, 7, 33, 55, 60. The inputs differ in
    // type on purpose, such as a string 4 and an unsigned 12. For the date, 1767225599999 ms cut
    // to 1767225599 s is still 31 December, while rounding up to 1767225600 would show 01.01.2026.
    const QStringList expected{"12", "4", "22000", "Yes", "31.12.2025"};
    for (int row = 0; row < 5; ++row) {
        EXPECT_EQ(value(model, row), expected[row]) << row;
    }
    // A zero date counts as no date and shows N/D, not 01.01.1970.
    model.setCell(std::make_shared<ScriptedCell>(std::map<int, QVariant>{{55, false}, {60, 0}}));
    EXPECT_EQ(value(model, 3), "No");
    EXPECT_EQ(value(model, 4), "N/D");

    // An empty cell pointer leaves the rows as they are, without a reset.
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    model.setCell(nullptr);
    EXPECT_EQ(resets.count(), 0);
    EXPECT_EQ(value(model, 4), "N/D");
}

TEST_F(ObjInfoTableModelTest, ValuesInTheNavigatorsUnits)
{
    // heightUnits matters for measureKind 2 and depthUnits for measureKind 3; the other setting
    // has no effect on the row.
    struct Case {
        const char* value;
        int measureKind, unitCode;
        int heightUnits, depthUnits;
        const char* shown;
    };
    // With depth setting 1, "5" under unit code 6 becomes 5 x 6 = 30.0ft; with setting 0 it
    // becomes 30 x 0.3048 = 9.144, shown as 9.1m. Setting 2 leaves the bare number. Text that
    // isn't a number passes unchanged, an empty value gets no suffix, and codes 0 and 45 add none.
    // The space before the unit differs between rows and is part of the expected text.
    const Case cases[] = {
        {"12.5", 2, 19, 0, 0, "12.5 m"},
        {"12.5", 2, 19, 1, 0, "41.0 ft"},
        {"5", 3, 6, 0, 1, "30.0ft"},
        {"5", 3, 6, 0, 0, "9.1m"},
        {"10", 3, 7, 0, 1, "10ft"},
        {"10", 3, 7, 0, 0, "3.0m"},
        {"5", 3, 19, 0, 0, "5 m"},
        {"5", 3, 19, 0, 1, "16.4 ft"},
        {"2", 2, 15, 0, 0, "2000.0 m"},
        {"250", 2, 2, 0, 0, "2.5 m"},
        {"250", 2, 2, 1, 0, "8.2 ft"},
        {"  7 m", 2, 7, 0, 0, "2.1 m"},
        {"5", 3, 6, 0, 2, "5"},
        {"unknown", 3, 6, 0, 0, "unknown"},
        {"3.14159", 0, 17, 0, 0, "3.1 kn"},
        {"", 0, 17, 0, 0, ""},
        {"3", 0, 44, 0, 0, "3‰"},
        {"3", 0, 4, 0, 0, "3°"},
        {"3", 0, 0, 0, 0, "3"},
        {"3", 0, 45, 0, 0, "3"},
    };
    std::vector<ObjectInspectorFeatureAttribute> attributes;
    for (const Case& c : cases) {
        attributes.push_back(attribute(QString::fromUtf8(c.value), c.measureKind, c.unitCode));
    }
    model.setAtt(&attributes);
    ASSERT_EQ(model.rowCount(), static_cast<int>(attributes.size()));
    for (size_t row = 0; row < std::size(cases); ++row) {
        const Case& c = cases[row];
        // The units change after setAtt and no new setAtt follows, so the model has to convert
        // when data is read, not when the list is set.
        ecs()->setSetting(ES::UNITS_HEIGHT, c.heightUnits, false);
        ecs()->setSetting(ES::UNITS_DEPTH, c.depthUnits, false);
        EXPECT_EQ(value(model, static_cast<int>(row)), QString::fromUtf8(c.shown)) << c.value << " " << c.unitCode;
    }
    EXPECT_EQ(model.data(model.index(0, 0), ObjInfoTableModel::NameRole).toString(), "Attribute");
    // The model answers its own roles only; the standard display role stays invalid.
    EXPECT_FALSE(model.data(model.index(0, 0), Qt::DisplayRole).isValid());
}

TEST_F(ObjInfoTableModelTest, PanelValuesShowEmptyAndOpenThePanelView)
{
    const QString panel = "ST1,Harbour,HW";
    std::vector<ObjectInspectorFeatureAttribute> attributes{attribute(panel, 0, 0, 6)};
    model.setAtt(&attributes);
    // The raw string is kept out of the table and is delivered through panelValues once the row is
    // opened.
    EXPECT_EQ(value(model, 0), "");
    QSignalSpy modes(&model, &ObjInfoTableModel::modeChanged);
    model.showAtt(0);
    EXPECT_EQ(model.mode(), 3);
    EXPECT_EQ(model.panelValues(), panel);
    EXPECT_EQ(modes.count(), 1);
    // Rows beyond the list do nothing.
    model.showAtt(1);
    model.showAtt(-1);
    EXPECT_EQ(modes.count(), 1);
}

TEST_F(ObjInfoTableModelTest, TextFilesReadInTheChosenEncoding)
{
    const QString cyrillic = files.filePath("notes-1251.txt");
    const QString utf16 = files.filePath("notes-utf16.txt");
    ASSERT_TRUE(writeFile(cyrillic, QTextCodec::codecForName("Windows-1251")->fromUnicode(kCyrillic)));
    QByteArray bom = QTextCodec::codecForName("UTF-16LE")->fromUnicode(kGreek);
    // FF FE is the byte order mark of little-endian UTF-16. The length is passed because these are
    // raw bytes, not text.
    bom.prepend("\xFF\xFE", 2);
    ASSERT_TRUE(writeFile(utf16, bom));
    std::vector<ObjectInspectorFeatureAttribute> attributes{attribute("", 0, 0, 1, cyrillic),
                                                            attribute("", 0, 0, 1, utf16)};

    // A code chosen before any file was shown changes nothing visible.
    QSignalSpy modes(&model, &ObjInfoTableModel::modeChanged);
    model.setCurrentCode("UTF-8");
    EXPECT_EQ(modes.count(), 0);
    EXPECT_EQ(model.textFile(), "");

    model.setAtt(&attributes);
    model.showAtt(0);
    EXPECT_EQ(model.mode(), 1);
    // Windows-1251 bytes for these letters don't decode to the same words as UTF-8, so the text
    // has to differ until the matching code is chosen.
    EXPECT_NE(model.textFile(), kCyrillic);
    // The open file is read again in the code chosen next.
    model.setCurrentCode("Windows-1251");
    EXPECT_EQ(model.textFile(), kCyrillic);

    model.setCurrentCode("Auto");
    model.showAtt(1);
    EXPECT_EQ(model.textFile(), kGreek);
}

TEST_F(ObjInfoTableModelTest, LeavingTheTextViewEmptiesTheTextOnce)
{
    const QString path = files.filePath("a.txt");
    ASSERT_TRUE(writeFile(path, "text"));
    std::vector<ObjectInspectorFeatureAttribute> attributes{attribute("", 0, 0, 1, path)};
    model.setAtt(&attributes);
    model.showAtt(0);
    ASSERT_EQ(model.mode(), 1);
    ASSERT_EQ(model.textFile(), "text");
    // The spies are attached after the file is open, so the signals from opening it aren't
    // counted. The second setMode(0) changes nothing and must emit nothing.
    QSignalSpy modes(&model, &ObjInfoTableModel::modeChanged);
    QSignalSpy texts(&model, &ObjInfoTableModel::textFileChanged);
    model.setMode(0);
    model.setMode(0);
    EXPECT_EQ(modes.count(), 1);
    EXPECT_EQ(texts.count(), 1);
    EXPECT_EQ(model.textFile(), "");
}

TEST_F(ObjInfoTableModelTest, OnlySmallRegularFilesAreRead)
{
    const QString big = files.filePath("big.txt");
    // One byte over the limit is refused, while the file of exactly kMaxFileSize below must still
    // open, so the limit is inclusive.
    ASSERT_TRUE(writeFile(big, QByteArray(ObjInfoTableModel::kMaxFileSize + 1, 'a')));
    const QString fifo = files.filePath("fifo.txt");
    // Opening a FIFO for reading blocks until a writer appears, so the model has to reject it by
    // file type first; otherwise this test would hang instead of failing.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString exact = files.filePath("exact.txt");
    ASSERT_TRUE(writeFile(exact, QByteArray(ObjInfoTableModel::kMaxFileSize, 'b')));
    std::vector<ObjectInspectorFeatureAttribute> attributes{
        attribute("", 0, 0, 1, big), attribute("", 0, 0, 1, fifo), attribute("", 0, 0, 1, files.filePath("none")),
        attribute("", 0, 0, 1, exact)};
    model.setAtt(&attributes);

    const int warnings = app->logger->count("refused to open");
    for (int row = 0; row < 3; ++row) {
        model.showAtt(row);
        EXPECT_EQ(model.mode(), 0) << row;
        EXPECT_EQ(model.textFile(), "") << row;
    }
    // Three rows fail to open but two warnings are expected, so one of them fails without this
    // message.
    EXPECT_EQ(app->logger->count("refused to open") - warnings, 2);
    model.showAtt(3);
    EXPECT_EQ(model.mode(), 1);
    // The content is plain ASCII, one byte per character, so the text length equals the file size.
    EXPECT_EQ(model.textFile().size(), ObjInfoTableModel::kMaxFileSize);
}

TEST_F(ObjInfoTableModelTest, PicturePathsWithUrlCharactersOpen)
{
    // In a URL, # starts a fragment, ? a query and % an escape. A path pasted in as URL text would
    // be cut after "buoy ", so the model has to build the URL from a local path.
    const QString path = files.filePath("buoy #1 ?50%.png");
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(Qt::red);
    ASSERT_TRUE(image.save(path, "PNG"));
    std::vector<ObjectInspectorFeatureAttribute> attributes{attribute("", 0, 0, 3, path)};
    model.setAtt(&attributes);
    model.showAtt(0);
    EXPECT_EQ(model.mode(), 2);
    EXPECT_EQ(model.picSource().scheme(), "file");
    // Going back through toLocalFile and decoding the image shows that the URL still leads to the
    // real file, not just that it has the right scheme.
    QImageReader reader(model.picSource().toLocalFile());
    EXPECT_EQ(reader.read().size(), QSize(8, 8));
}

} // namespace
