#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <csignal>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "GUI/Settings/PasswordController.h"

using velmora::ecs::gui::PasswordController;

namespace {

QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A write that reaches the file with only half of what it is given.
qint64 writeHalf(QIODevice& file, const QByteArray& bytes)
{
    return file.write(bytes.left(bytes.size() / 2));
}

class PasswordFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        path = dir.path() + "/.settingsHash";
        ASSERT_TRUE(PasswordController::writeHashFile(path, "old password"));
        previous = readFile(path);
        ASSERT_EQ(previous, PasswordController::passwordHash("old password"));
    }

    // Nothing but the previous file is left in the directory.
    void expectPreviousFileIntact()
    {
        EXPECT_EQ(readFile(path), previous);
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot),
                  QStringList{".settingsHash"});
    }

    QTemporaryDir dir;
    QString path;
    QByteArray previous;
};

TEST_F(PasswordFileTest, TheFileHoldsExactlyTheThirtyTwoDigestBytes)
{
    EXPECT_EQ(previous.size(), 32);
    ASSERT_TRUE(PasswordController::writeHashFile(path, "new"));
    EXPECT_EQ(readFile(path), PasswordController::passwordHash("new"));
}

TEST_F(PasswordFileTest, AShortWriteReportsFailureAndKeepsThePreviousFile)
{
    EXPECT_FALSE(PasswordController::writeHashFile(path, "new password", writeHalf));
    expectPreviousFileIntact();
}

// The file system refuses the second half of the digest: the process may write no more than
// 16 bytes into any file, and takes the refusal as an error instead of a fatal signal.
TEST_F(PasswordFileTest, AWriteCutOffByTheFileSizeLimitReportsFailureAndKeepsThePreviousFile)
{
    const QByteArray target = QFile::encodeName(path);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        struct rlimit limit {};
        limit.rlim_cur = 16;
        limit.rlim_max = RLIM_INFINITY;
        ::signal(SIGXFSZ, SIG_IGN);
        if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) {
            ::_exit(3);
        }
        const bool written = PasswordController::writeHashFile(QFile::decodeName(target), "new password");
        ::_exit(written ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1) << "0: the cut write was reported as success; 3: no limit";
    expectPreviousFileIntact();
}

} // namespace
