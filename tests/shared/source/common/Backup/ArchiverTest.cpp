/*
 * Runs the archiver against ordinary tools, so that it is not checked merely against itself: tar,
 * gzip and python3 make archives for it to list, read and extract, and tar, bsdtar and diff judge
 * what it produces. Each test starts from a small tree in its own temporary directory. A call
 * answers 0 or a negative number, and the archiver that made the call keeps the code, subcode and
 * message in lastResult(), so tests that look at these keep one named object. The later tests feed
 * it archives with wide permissions, false sizes or paths that lead outside, and check the file
 * system around the target as well as the result.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QStringList>
#include <QTemporaryDir>

#include "Backup/Archiver.h"

#include <clocale>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

using velmora::ecs::Archiver;

namespace {

// True means that the program started, ended within the time limits and exited normally with code
// 0. The exit status is tested too, because the exit code means nothing after a crash.
bool run(const QString& program, const QStringList& arguments, const QString& workDir, QByteArray* out = nullptr)
{
    QProcess process;
    process.setWorkingDirectory(workDir);
    process.start(program, arguments);
    if (!process.waitForStarted(30000) || !process.waitForFinished(30000)) {
        return false;
    }
    // The output is handed over before the exit code is judged, so a caller still gets what a
    // failing program printed.
    if (out != nullptr) {
        *out = process.readAllStandardOutput();
    }
    return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

// An ASSERT leaves only the function it stands in, and that function must return void. The file is
// flushed and closed when it goes out of scope, so other programs can read it once this returns.
void writeFile(const QString& path, const QByteArray& content)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content);
}

// The order is kept, so comparing two lists also compares the order of the entries.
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
    // The result is ignored on purpose of the cut archives: bsdtar prints the names it could read
    // and then fails, and those names are what is compared.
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
        // The file sizes fix the offsets used by the truncation test: tar pads 3000 bytes to 3072
        // and the cell's 70000 to 70144. Changing either size moves the cuts.
        writeFile(dir.filePath("tree/ENC_ROOT/CATALOG.031"), QByteArray(3000, 'c'));
        // Random bytes, so that a cut of the compressed archive falls inside this entry's data.
        QByteArray cell(70000, '\0');
        // The seed is fixed, so the compressed archive does not vary with the random data from run
        // to run.
        QRandomGenerator random(27);
        for (char& byte : cell) {
            byte = static_cast<char>(random.bounded(256));
        }
        writeFile(dir.filePath("tree/ENC_ROOT/GB/GB5X01SW.000"), cell);
        writeFile(dir.filePath("tree/PERMIT.TXT"), "permits\n");
        // The target is relative to the link, so it names the folder next to it.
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
        // The first element is the program. ARCHIVE in the others stands for the full path, which
        // is known only once the temporary directory exists.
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
        // Running inside the tree makes the stored names relative, as the comparisons expect.
        ASSERT_TRUE(run(row.command.first(), arguments, tree)) << row.name;
        std::vector<std::wstring> listed;
        EXPECT_EQ(Archiver().listArchive(archive.toStdWString(), listed), 0) << row.name;
        // Both the names and their order must agree with bsdtar. Folders and the link are filtered
        // out on its side, so the archiver has to leave them out by itself.
        EXPECT_EQ(names(listed), bsdtarFiles(archive, tree)) << row.name;
        EXPECT_FALSE(names(listed).contains("link")) << row.name;
        EXPECT_FALSE(names(listed).contains("ENC_ROOT/")) << row.name;
    }
}

TEST_F(ArchiverTest, AppendsWithoutClearingAndFailsOnAMissingFile)
{
    // The list starts with one name, which shows that a failed call leaves earlier content in
    // place.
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
    // The files are named one by one, so no folder entries come between them and the offsets below
    // hold.
    ASSERT_TRUE(run("tar", {"-cf", archive, "ENC_ROOT/CATALOG.031", "ENC_ROOT/GB/GB5X01SW.000", "PERMIT.TXT"}, tree));
    QFile file(archive);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray whole = file.readAll();
    // tar layout: header 512, CATALOG data 3072, header 512 at 3584, data 70144 from 4096,
    // PERMIT header at 74240.
    const struct {
        // A cut at 3584 + 200 leaves 200 of the second header's 512 bytes, so only the first name
        // is known. At 4096 + 1000 that header is complete and its name is listed, but the data
        // runs out while being skipped.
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
        // The tar is cut first and compressed afterwards, so the gzip stream is whole and only the
        // tar inside it is short. The -k keeps the tar and -f overwrites an older result.
        ASSERT_TRUE(run("gzip", {"-kf", cutTar}, dir.path()));
        std::vector<std::wstring> listed;
        const int result = Archiver().listArchive((cutTar + ".gz").toStdWString(), listed);
        if (row.result == 0) {
            EXPECT_EQ(result, 0) << row.cut;
        } else {
            // Only the sign is checked, since the exact failure code is not part of what the test
            // relies on.
            EXPECT_LT(result, 0) << row.cut;
        }
        EXPECT_EQ(names(listed), row.names) << row.cut;
        // The expected names stand in the table, so the test is still of use without bsdtar, which
        // merely confirms them here.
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
    // Here the compressed stream itself is cut, so decompression fails, unlike in the test before.
    // The random cell hardly shrinks and makes up nearly the whole file, so nine tenths of it ends
    // inside the cell.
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
    // The cell's name is listed although its data is incomplete, because its header was read
    // before the cut. PERMIT.TXT comes after the cut and is missing.
    EXPECT_EQ(names(listed), (QStringList{"ENC_ROOT/CATALOG.031", "ENC_ROOT/GB/GB5X01SW.000"}));
    EXPECT_EQ(names(listed), bsdtarFiles(cut, dir.path()));
}

// Every path below `root`, with its type and mode, so that a before/after comparison shows any
// file that appeared, vanished or changed permissions.
QStringList treeOf(const QString& root)
{
    QStringList out;
    QProcess find;
    // Each line holds the path relative to the root, a type letter and the octal mode. The root
    // has an empty path, so its line begins with a space.
    find.start("find", {root, "-printf", "%P %y %m\n"});
    find.waitForFinished(30000);
    out = QString::fromUtf8(find.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    // The order in which find walks a folder is not fixed, so two snapshots can be compared only
    // once sorted.
    out.sort();
    return out;
}

// One progress report, kept so that two reports for the same entry can be compared as a whole.
struct Call {
    unsigned long index, total, bytes, size;
    std::string name;
    bool operator==(const Call& other) const
    {
        return index == other.index && total == other.total && bytes == other.bytes && size == other.size &&
               name == other.name;
    }
};

TEST_F(ArchiverTest, WritesAGnuTarThatOrdinaryToolsReadAndExtractsItBack)
{
    const QString tree = dir.filePath("store");
    writeFile(tree + "/Charts/enc_storage/cell.000", QByteArray(20000, 'e'));
    writeFile(tree + "/Configs/application-ecs/ecs.json", "{}\n");
    // An empty file and, below, an empty folder have no data blocks, so they survive only if their
    // headers are written.
    writeFile(tree + "/Configs/empty", "");
    QDir().mkpath(tree + "/Routes/none");
    ASSERT_TRUE(QFile::link("../Configs/application-ecs/ecs.json", tree + "/Charts/settings"));
    // This link leads to the fixture's other tree, outside the one being archived, while the link
    // before it stays inside.
    ASSERT_TRUE(QFile::link(dir.filePath("tree"), tree + "/outside"));
    // Opening a FIFO for reading blocks until a writer comes, so the archiver must tell it by its
    // type and not try to read it.
    ASSERT_EQ(mkfifo(QFile::encodeName(tree + "/Configs/pipe").constData(), 0644), 0);
    const QString archive = dir.filePath("b.tar");

    int calls = 0;
    Archiver writer;
    ASSERT_EQ(writer.archiveDirectory(tree.toStdWString(), archive.toStdWString(), true,
                                      [&calls](unsigned long, unsigned long, unsigned long, unsigned long,
                                               const std::string&) { ++calls; }),
              0)
        << writer.lastResult().message;
    EXPECT_GE(calls, 4); // three blocks of the cell, one of ecs.json

    // The archive is gzip data although its name ends in .tar, so the listing below needs -z.
    ASSERT_TRUE(run("gzip", {"-t", archive}, dir.path()));
    QByteArray listing;
    ASSERT_TRUE(run("tar", {"-tvzf", archive}, dir.path(), &listing));
    QStringList names;
    for (const QString& line : QString::fromUtf8(listing).split('\n', Qt::SkipEmptyParts)) {
        // A verbose line holds mode, owner, size, date, time and name, which puts the name at
        // index 5. For a link an arrow follows and the target is at index 7. This works because no
        // name in the tree contains a space.
        const QStringList fields = line.split(' ', Qt::SkipEmptyParts);
        const QString name = fields.at(5);
        names << name;
        if (name.endsWith('/')) {
            EXPECT_EQ(fields.at(0), "drwxr-xr-x") << name.toStdString();
        } else if (fields.at(0).startsWith('-')) {
            EXPECT_EQ(fields.at(0), "-rw-r--r--") << name.toStdString();
        } else {
            // Whatever is neither a folder nor a regular file must be the one link that stays
            // inside the tree.
            EXPECT_EQ(name, "Charts/settings");
            EXPECT_EQ(fields.at(7), "../Configs/application-ecs/ecs.json");
        }
        EXPECT_FALSE(name.startsWith('/')) << name.toStdString();
    }
    // Each directory comes before what it holds; the pipe and the link out of the tree are left out.
    for (int i = 0; i < names.size(); ++i) {
        // A folder's own trailing slash is skipped by searching from the last character but one.
        // "Routes/none/" gives the slash at 6 and so the parent "Routes/"; a top-level entry gives
        // none and is passed over.
        const int slash = names.at(i).lastIndexOf('/', names.at(i).endsWith('/') ? -2 : -1);
        if (slash > 0) {
            EXPECT_LT(names.indexOf(names.at(i).left(slash + 1)), i) << names.at(i).toStdString();
        }
    }
    EXPECT_FALSE(names.contains("Configs/pipe"));
    EXPECT_FALSE(names.contains("outside"));
    EXPECT_TRUE(names.contains("Routes/none/"));
    if (!QStandardPaths::findExecutable("bsdtar").isEmpty()) {
        EXPECT_TRUE(run("bsdtar", {"-tvf", archive}, dir.path()));
    }
    EXPECT_TRUE(run("python3", {"-c", "import tarfile,sys\nt=tarfile.open(sys.argv[1])\n"
                                      "assert all(m.name[0]!='/' for m in t)\n", archive},
                    dir.path()));

    const QString restored = dir.filePath("restored");
    QDir().mkpath(restored);
    std::vector<Call> emptyFileCalls;
    Archiver reader;
    ASSERT_EQ(reader.extractArchive(archive.toStdWString(), restored.toStdWString(),
                                    [&](unsigned long index, unsigned long total, unsigned long bytes,
                                        unsigned long size, const std::string& name) {
                                        // Only the end of the name is compared, so the check holds
                                        // whether or not a path stands before it.
                                        if (QString::fromStdString(name).endsWith("Configs/empty")) {
                                            emptyFileCalls.push_back({index, total, bytes, size, name});
                                        }
                                    }),
              0)
        << reader.lastResult().message;
    // An entry without data is still reported, twice and with the same values, with 0 bytes done.
    // The total counts entries of each kind, folders and the link included, since names holds the
    // whole tar listing.
    ASSERT_EQ(emptyFileCalls.size(), 2u);
    EXPECT_EQ(emptyFileCalls[0], emptyFileCalls[1]);
    EXPECT_EQ(emptyFileCalls[0].total, static_cast<unsigned long>(names.size()));
    EXPECT_EQ(emptyFileCalls[0].bytes, 0u);
    // The pipe and the outward link were left out of the archive, so they have to go from the
    // source before the trees can be equal.
    QFile::remove(tree + "/Configs/pipe");
    QFile::remove(tree + "/outside");
    // Without --no-dereference diff would follow the links and compare what they point to, and a
    // link restored as a plain copy would pass.
    EXPECT_TRUE(run("diff", {"-r", "--no-dereference", tree, restored}, dir.path()));
    // The relative target has to lead to the restored copy, not back into the source tree.
    EXPECT_EQ(QFileInfo(restored + "/Charts/settings").symLinkTarget(),
              QFileInfo(restored + "/Configs/application-ecs/ecs.json").absoluteFilePath());
}

TEST_F(ArchiverTest, ArchivesAnEmptyTreeAndRefusesAMissingOne)
{
    QDir().mkpath(dir.filePath("empty"));
    const QString archive = dir.filePath("empty.tar");
    int calls = 0;
    auto count = [&calls](unsigned long, unsigned long, unsigned long, unsigned long, const std::string&) { ++calls; };
    // An empty tree is no error: the archive is valid and has no entries. The root itself is not
    // stored, which is why there are no progress calls and the listing is empty.
    EXPECT_EQ(Archiver().archiveDirectory(dir.filePath("empty").toStdWString(), archive.toStdWString(), true, count), 0);
    EXPECT_EQ(calls, 0);
    QByteArray listing;
    EXPECT_TRUE(run("tar", {"-tzf", archive}, dir.path(), &listing));
    EXPECT_TRUE(listing.isEmpty());

    Archiver archiver;
    const QString missing = dir.filePath("missing.tar");
    EXPECT_EQ(archiver.archiveDirectory(dir.filePath("nowhere").toStdWString(), missing.toStdWString(), false, count),
              Archiver::kOwnFailure);
    // The returned number and the stored code agree, and the subcode carries the errno value.
    EXPECT_EQ(archiver.lastResult().code, Archiver::kOwnFailure);
    EXPECT_EQ(archiver.lastResult().subCode, ENOENT);
    // A refused source must not leave an empty archive that could pass for a backup.
    EXPECT_FALSE(QFile::exists(missing));
}

TEST_F(ArchiverTest, OldWideOpenArchivesAreExtractedNoWiderThanOwnerWritable)
{
    const QString archive = dir.filePath("old.tar");
    // The archive is built by hand to get mode 0777 into the headers, and to have a file whose
    // parent folders have no entries of their own.
    ASSERT_TRUE(run("python3", {"-c", "import tarfile,io,sys\n"
                                      "t=tarfile.open(sys.argv[1],'w',format=tarfile.GNU_FORMAT)\n"
                                      "d=tarfile.TarInfo('Configs');d.type=tarfile.DIRTYPE;d.mode=0o777;t.addfile(d)\n"
                                      "f=tarfile.TarInfo('Configs/x');f.size=2;f.mode=0o777;t.addfile(f,io.BytesIO(b'ok'))\n"
                                      "f=tarfile.TarInfo('Implied/deeper/y');f.size=2;f.mode=0o777;t.addfile(f,io.BytesIO(b'ok'))\n"
                                      "t.close()\n", archive},
                    dir.path()));
    const QString out = dir.filePath("out");
    QDir().mkpath(out);
    // No umask to narrow them: the folders the archive only implies are made by libarchive.
    const mode_t umaskBefore = umask(0);
    const int result = Archiver().extractArchive(archive.toStdWString(), out.toStdWString(), {});
    // The umask belongs to the whole process and a failed ASSERT leaves the test at once, so it is
    // put back before the result is checked.
    umask(umaskBefore);
    ASSERT_EQ(result, 0);
    const struct {
        const char* path;
        unsigned allowed;
    } rows[] = {{"Configs", 0755}, {"Configs/x", 0644}, {"Implied", 0755}, {"Implied/deeper", 0755},
                {"Implied/deeper/y", 0644}};
    for (const auto& row : rows) {
        struct stat info {};
        ASSERT_EQ(stat(QFile::encodeName(out + "/" + row.path).constData(), &info), 0) << row.path;
        // What remains after masking are the bits beyond the allowed ones, including setuid,
        // setgid and sticky. A file left at 0777 against 0644 gives 0133 and fails, while a
        // narrower mode passes.
        EXPECT_EQ(info.st_mode & 07777 & ~row.allowed, 0u) << row.path << " " << std::oct << (info.st_mode & 07777);
    }
}

TEST_F(ArchiverTest, ReadsOneFileWithATrailingZeroAndRefusesWhatIsNotThere)
{
    writeFile(dir.filePath("tree/ten.txt"), "0123456789");
    const QString archive = dir.filePath("r.tar.gz");
    ASSERT_TRUE(run("tar", {"-czf", archive, "ENC_ROOT", "ten.txt"}, dir.filePath("tree")));
    // The vector starts with a character of its own, which shows that a successful read replaces
    // the content: ten bytes and the closing zero make 11.
    std::vector<char> data{'z'};
    Archiver archiver;
    ASSERT_EQ(archiver.readArchiveFile(archive.toStdWString(), L"ten.txt", data), 0);
    ASSERT_EQ(data.size(), 11u);
    EXPECT_EQ(std::string(data.data(), 10), "0123456789");
    EXPECT_EQ(data.back(), '\0');

    // The folder exists but is not a file, with or without its slash. The other two show that the
    // name must match in full and in case.
    const std::wstring absent[] = {L"ENC_ROOT", L"ENC_ROOT/", L"TEN.TXT", L"ten"};
    for (const auto& name : absent) {
        Archiver lookup;
        std::vector<char> untouched{'z'};
        EXPECT_EQ(lookup.readArchiveFile(archive.toStdWString(), name, untouched), Archiver::kOwnFailure);
        EXPECT_EQ(lookup.lastResult().subCode, ENOENT);
        EXPECT_EQ(lookup.lastResult().message, "no such file o directory");
        // A failed lookup leaves the caller's buffer as it was.
        EXPECT_EQ(untouched, std::vector<char>{'z'});
    }
}

TEST_F(ArchiverTest, RefusesToReadAnEntryDeclaringMoreThanItHolds)
{
    const QString archive = dir.filePath("big.tar");
    // The header declares (64 << 20) + 1 = 67108865 bytes, but only 1024 zero bytes follow it.
    ASSERT_TRUE(run("python3", {"-c", "import tarfile,sys\n"
                                      "i=tarfile.TarInfo('big');i.size=(64<<20)+1\n"
                                      "open(sys.argv[1],'wb').write(i.tobuf(format=tarfile.GNU_FORMAT)+bytes(1024))\n",
                                archive},
                    dir.path()));
    Archiver archiver;
    std::vector<char> data;
    EXPECT_EQ(archiver.readArchiveFile(archive.toStdWString(), L"big", data), Archiver::kOwnFailure);
    EXPECT_EQ(archiver.lastResult().message, "invalid archive data size");
    // No partly filled buffer may reach the caller after the refusal.
    EXPECT_TRUE(data.empty());
}

// Each archive would write or point outside the private directory it is extracted into; none
// may, and nothing beside that directory may change.
TEST_F(ArchiverTest, HostileArchivesAreRefusedAndNothingLeavesThePrivateDirectory)
{
    const char* previousLocale = std::setlocale(LC_ALL, nullptr);
    // setlocale returns a pointer to storage that a later call may overwrite, so the name is
    // copied before the locale is changed.
    const std::string savedLocale = previousLocale != nullptr ? previousLocale : "C";
    // Without this locale the archive named not-utf8 is not required to fail, though it must still
    // leave everything outside untouched.
    const bool utf8Locale = std::setlocale(LC_ALL, "C.UTF-8") != nullptr;

    const QString outside = dir.filePath("canary");
    writeFile(outside + "/secret", "secret\n");
    const QString made = dir.filePath("hostile");
    QDir().mkpath(made);
    QByteArray list;
    // The script writes its archives into the first folder, is told which outside folder to aim
    // at, and prints one line for each: a name, a space and the path.
    ASSERT_TRUE(run("python3", {ECS_HOSTILE_ARCHIVES_SCRIPT, made, outside}, dir.path(), &list));
    const QString parent = dir.filePath("work");
    QDir().mkpath(parent);
    const QStringList canaryBefore = treeOf(outside);
    int cases = 0;
    for (const QString& line : QString::fromUtf8(list).split('\n', Qt::SkipEmptyParts)) {
        const QString name = line.section(' ', 0, 0);
        // Everything after the first space is taken, so a path that contains spaces stays whole.
        const QString archive = line.section(' ', 1);
        // Each archive gets a new directory, removed at the end of the round, so that nothing from
        // one case shows in the next.
        QTemporaryDir privateDir(parent + "/x-XXXXXX");
        ASSERT_TRUE(privateDir.isValid());
        // Taken after the private directory was made, so its own line is part of the snapshot.
        const QStringList parentBefore = treeOf(parent);
        Archiver archiver;
        const int result = archiver.extractArchive(archive.toStdWString(), privateDir.path().toStdWString(), {});
        // An entry declaring more than the disk holds is refused up front; with that much free the
        // copy fails at the data that is not there.
        if (name != "not-utf8" || utf8Locale) {
            EXPECT_LT(result, 0) << name.toStdString();
        }
        EXPECT_EQ(treeOf(outside), canaryBefore) << name.toStdString();
        QStringList parentAfter = treeOf(parent);
        // Lines below the private directory are dropped, as extraction may add some. Its own line
        // has no slash after the name and stays, so a change of its mode is still noticed, as is a
        // new file beside it.
        parentAfter.erase(std::remove_if(parentAfter.begin(), parentAfter.end(),
                                         [&](const QString& entry) {
                                             return entry.startsWith(QFileInfo(privateDir.path()).fileName() + "/");
                                         }),
                          parentAfter.end());
        EXPECT_EQ(parentAfter, parentBefore) << name.toStdString();
        // Two levels above the private directory, where neither of the two snapshots looks.
        EXPECT_FALSE(QFile::exists(dir.filePath("x"))) << name.toStdString();
        EXPECT_FALSE(QFile::exists(outside + "/abs/x")) << name.toStdString();
        EXPECT_FALSE(QFile::exists(outside + "/f")) << name.toStdString();
        // Whatever got in before the refusal is no device or FIFO, no wider than 0755, and a link
        // in it leads back inside.
        const QString inside = QFileInfo(privateDir.path()).canonicalFilePath();
        for (const QString& entry : treeOf(privateDir.path())) {
            // Empty parts are kept, or the root's line with its empty path would have its type and
            // mode shifted to the wrong fields.
            const QStringList fields = entry.split(' ');
            if (fields.value(1) == "l") {
                // Following the link to its end gives an empty path when the target does not
                // exist, so a dangling link fails too. The slash in the comparison stops a
                // neighbour whose name merely begins the same from passing.
                const QString target = QFileInfo(privateDir.filePath(fields.value(0))).canonicalFilePath();
                EXPECT_TRUE(target == inside || target.startsWith(inside + "/"))
                    << name.toStdString() << entry.toStdString();
                // Linux reports mode 777 for a symbolic link, so the mode check below would fail
                // for each one.
                continue;
            }
            EXPECT_TRUE(fields.value(1) == "d" || fields.value(1) == "f") << name.toStdString() << entry.toStdString();
            EXPECT_EQ(fields.value(2).toInt(nullptr, 8) & ~0755, 0) << name.toStdString() << entry.toStdString();
        }
        ++cases;
    }
    // Had the script listed nothing, the loop would have checked nothing and the test would pass;
    // the count prevents that.
    EXPECT_EQ(cases, 13);
    // The locale is shared by the whole process, so later tests would otherwise run under the
    // changed one.
    std::setlocale(LC_ALL, savedLocale.c_str());
}

} // namespace
