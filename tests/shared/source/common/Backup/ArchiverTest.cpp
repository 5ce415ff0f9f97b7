#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QStringList>
#include <QTemporaryDir>

#include "Backup/Archiver.h"

using velmora::ecs::Archiver;

namespace {

bool run(const QString& program, const QStringList& arguments, const QString& workDir, QByteArray* out = nullptr)
{
    QProcess process;
    process.setWorkingDirectory(workDir);
    process.start(program, arguments);
    if (!process.waitForStarted(30000) || !process.waitForFinished(30000)) {
        return false;
    }
    if (out != nullptr) {
        *out = process.readAllStandardOutput();
    }
    return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

void writeFile(const QString& path, const QByteArray& content)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content);
}

QStringList names(const std::vector<std::wstring>& list)
{
    QStringList out;
    for (const auto& name : list) {
        out << QString::fromStdWString(name);
    }
    return out;
}

// What bsdtar, libarchive's own tool, lists, regular files only: directories end in "/" and
// the symbolic link of the fixture is named.
QStringList bsdtarFiles(const QString& archive, const QString& workDir)
{
    QByteArray out;
    run(QStringLiteral("bsdtar"), {QStringLiteral("-tf"), archive}, workDir, &out);
    QStringList files;
    for (const QString& line : QString::fromUtf8(out).split('\n', Qt::SkipEmptyParts)) {
        if (!line.endsWith('/') && !line.endsWith(QLatin1String("link"))) {
            files << line;
        }
    }
    return files;
}

class ArchiverTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        writeFile(dir.filePath("tree/ENC_ROOT/CATALOG.031"), QByteArray(3000, 'c'));
        // Random bytes, so that a cut of the compressed archive falls inside this entry's data.
        QByteArray cell(70000, '\0');
        QRandomGenerator random(27);
        for (char& byte : cell) {
            byte = static_cast<char>(random.bounded(256));
        }
        writeFile(dir.filePath("tree/ENC_ROOT/GB/GB5X01SW.000"), cell);
        writeFile(dir.filePath("tree/PERMIT.TXT"), "permits\n");
        ASSERT_TRUE(QFile::link("ENC_ROOT", dir.filePath("tree/link")));
    }

    QTemporaryDir dir;
};


TEST_F(ArchiverTest, ListsRegularFilesAsBsdtarDoesInEveryFormat)
{
    if (QStandardPaths::findExecutable("bsdtar").isEmpty()) {
        GTEST_SKIP() << "bsdtar (libarchive-tools) is not installed";
    }
    const QString tree = dir.filePath("tree");
    const struct {
        const char* name;
        QStringList command;
    } rows[] = {
        {"a.tar", {"tar", "-cf", "ARCHIVE", "ENC_ROOT", "PERMIT.TXT", "link"}},
        {"a.tar.gz", {"tar", "-czf", "ARCHIVE", "ENC_ROOT", "PERMIT.TXT", "link"}},
        {"a.tar.xz", {"tar", "-cJf", "ARCHIVE", "ENC_ROOT", "PERMIT.TXT", "link"}},
        {"A.ZIP", {"python3", "-c",
                   "import zipfile,sys\n"
                   "with zipfile.ZipFile(sys.argv[1],'w',zipfile.ZIP_DEFLATED) as z:\n"
                   "  z.write('ENC_ROOT'); z.write('ENC_ROOT/CATALOG.031'); z.write('PERMIT.TXT')\n",
                   "ARCHIVE"}},
    };
    for (const auto& row : rows) {
        const QString archive = dir.filePath(row.name);
        QStringList arguments = row.command.mid(1);
        arguments.replaceInStrings("ARCHIVE", archive);
        ASSERT_TRUE(run(row.command.first(), arguments, tree)) << row.name;
        std::vector<std::wstring> listed;
        EXPECT_EQ(Archiver().listArchive(archive.toStdWString(), listed), 0) << row.name;
        EXPECT_EQ(names(listed), bsdtarFiles(archive, tree)) << row.name;
        EXPECT_FALSE(names(listed).contains("link")) << row.name;
        EXPECT_FALSE(names(listed).contains("ENC_ROOT/")) << row.name;
    }
}

TEST_F(ArchiverTest, AppendsWithoutClearingAndFailsOnAMissingFile)
{
    std::vector<std::wstring> listed{L"earlier"};
    EXPECT_LT(Archiver().listArchive(dir.filePath("missing.tar").toStdWString(), listed), 0);
    EXPECT_EQ(names(listed), QStringList{"earlier"});
}

// Cut in an entry's data the skip fails and the answer is negative; cut in a header the
// header loop just ends. Either way the names read before the cut stay.
TEST_F(ArchiverTest, TruncatedTarGzKeepsTheEntriesReadBeforeTheCut)
{
    const QString tree = dir.filePath("tree");
    const QString archive = dir.filePath("t.tar");
    ASSERT_TRUE(run("tar", {"-cf", archive, "ENC_ROOT/CATALOG.031", "ENC_ROOT/GB/GB5X01SW.000", "PERMIT.TXT"}, tree));
    QFile file(archive);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray whole = file.readAll();
    // tar layout: header 512, CATALOG data 3072, header 512 at 3584, data 70144 from 4096,
    // PERMIT header at 74240.
    const struct {
        int cut;
        int result; // 0, or -1 for "negative"
        QStringList names;
    } rows[] = {
        {3584 + 200, 0, {"ENC_ROOT/CATALOG.031"}},
        {4096 + 1000, -1, {"ENC_ROOT/CATALOG.031", "ENC_ROOT/GB/GB5X01SW.000"}},
        {74240 + 100, 0, {"ENC_ROOT/CATALOG.031", "ENC_ROOT/GB/GB5X01SW.000"}},
    };
    for (const auto& row : rows) {
        const QString cutTar = dir.filePath(QString("cut%1.tar").arg(row.cut));
        writeFile(cutTar, whole.left(row.cut));
        ASSERT_TRUE(run("gzip", {"-kf", cutTar}, dir.path()));
        std::vector<std::wstring> listed;
        const int result = Archiver().listArchive((cutTar + ".gz").toStdWString(), listed);
        if (row.result == 0) {
            EXPECT_EQ(result, 0) << row.cut;
        } else {
            EXPECT_LT(result, 0) << row.cut;
        }
        EXPECT_EQ(names(listed), row.names) << row.cut;
        if (!QStandardPaths::findExecutable("bsdtar").isEmpty()) {
            EXPECT_EQ(names(listed), bsdtarFiles(cutTar + ".gz", dir.path())) << row.cut;
        }
    }
}

TEST_F(ArchiverTest, CompressedArchiveCutInsideAnEntryAgreesWithBsdtar)
{
    if (QStandardPaths::findExecutable("bsdtar").isEmpty()) {
        GTEST_SKIP() << "bsdtar (libarchive-tools) is not installed";
    }
    const QString archive = dir.filePath("whole.tar.gz");
    ASSERT_TRUE(run("tar", {"-czf", archive, "ENC_ROOT/CATALOG.031", "ENC_ROOT/GB/GB5X01SW.000", "PERMIT.TXT"},
                    dir.filePath("tree")));
    QFile file(archive);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray whole = file.readAll();
    const QString cut = dir.filePath("half.tar.gz");
    // Opening reads ahead a good part of the stream, so the cut lies near the end of the
    // cell's data.
    writeFile(cut, whole.left(whole.size() * 9 / 10));
    std::vector<std::wstring> listed;
    EXPECT_LT(Archiver().listArchive(cut.toStdWString(), listed), 0);
    EXPECT_EQ(names(listed), (QStringList{"ENC_ROOT/CATALOG.031", "ENC_ROOT/GB/GB5X01SW.000"}));
    EXPECT_EQ(names(listed), bsdtarFiles(cut, dir.path()));
}

} // namespace
