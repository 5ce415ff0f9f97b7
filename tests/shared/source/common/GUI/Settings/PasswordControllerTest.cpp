/*
 * Exercises the password controller inside a running application, first by calling it directly and
 * then through the QML password dialog. Every test works on real files in the application's
 * password directory, and expected digests come from a shell pipeline, so the hashing is compared
 * with an independent implementation. A check answers 1 for a match, 0 for a mismatch and -1 when
 * the file cannot be used. The application is started once per suite and shared by its tests,
 * while the hash file is removed around each test, so a test begins without a stored password.
 */
#include <gtest/gtest.h>

#include <cstdio>

#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QQmlContext>
#include <QQuickItem>
#include <QQuickWindow>

#include "GUI/GuiBase.h"
#include "GUI/Settings/PasswordController.h"
#include "ImmutableDirectory.h"
#include "Settings/Settings.h"
#include "StartedApplication.h"
#include "app/App.h"

using velmora::ecs::App;
using velmora::ecs::gui::GuiBase;
using velmora::ecs::gui::PasswordController;

namespace {

// Owned by the running suite. The dialog fixture inherits the suite set-up and tear-down, so it
// starts an application of its own after the first suite has deleted this one.
ecs_test::StartedApplication* g_passwordControllerApp = nullptr;

GuiBase* gui()
{
    return App::GetInstance()->GetGui();
}

PasswordController* controller()
{
    return gui()->m_passwordController;
}

// The password directory: the fourth application path.
QString passwordDir()
{
    return QString::fromStdString(App::GetInstance()->GetSettings()->getAppPaths()[3]);
}

QByteArray readFile(const QString& path)
{
    QFile file(path);
    // A failed open gives the same empty array as an empty file; comparing with a 32-byte digest
    // fails in both cases.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// What coreutils make of the password: printf %s "$PW" | base64 -w0 | sha256sum, as bytes.
QByteArray coreutilsDigest(const QString& password)
{
    QProcess shell;
    // The password travels as the positional argument $1 (the second "sh" fills $0), so the shell
    // does not expand quotes, backticks or $(...) inside it. printf %s and -w0 keep newlines out
    // of the hashed text; one extra byte would change the whole digest.
    shell.start("sh", {"-c", "printf %s \"$1\" | base64 -w0 | sha256sum", "sh", password});
    EXPECT_TRUE(shell.waitForFinished(60000));
    // sha256sum prints the digest, blanks and a file name; the part before the first blank is 64
    // hex digits, which decode to 32 bytes.
    const QByteArray hex = shell.readAllStandardOutput().split(' ').value(0);
    EXPECT_EQ(hex.size(), 64) << hex.toStdString();
    return QByteArray::fromHex(hex);
}

class PasswordControllerTest : public ::testing::Test {
public:
    static void SetUpTestSuite()
    {
        g_passwordControllerApp = new ecs_test::StartedApplication;
        g_passwordControllerApp->start();
    }
    static void TearDownTestSuite()
    {
        delete g_passwordControllerApp;
        g_passwordControllerApp = nullptr;
    }

    void SetUp() override
    {
        // A fatal failure here makes gtest skip the test body, so the tests can use the controller
        // without checking it again.
        ASSERT_NE(controller(), nullptr);
        QFile::remove(hashPath());
    }
    void TearDown() override { QFile::remove(hashPath()); }

    static QString hashPath() { return passwordDir() + "/.settingsHash"; }
};

TEST_F(PasswordControllerTest, TheFileIsTheDigestCoreutilsComputeOverTheBase64Text)
{
    // The lengths cover Base64 padding: "a" encodes to YQ== and "ab" to YWI=. The last text passes
    // 57 bytes, which fill one 76-character line, so a line break inserted by the encoder would
    // show up as a different digest.
    const QString passwords[] = {"Tuvrek=5", "", "Пароль штурмана", "a", "ab", "with blanks and \"quotes\"",
                                 "$(echo no) `x` ; |", "long password of more than fifty-seven characters for a "
                                                       "Base64 text longer than one line"};
    for (const QString& password : passwords) {
        ASSERT_TRUE(controller()->passwordChange(".settingsHash", password));
        const QByteArray stored = readFile(hashPath());
        EXPECT_EQ(stored.size(), 32) << password.toStdString();
        EXPECT_EQ(stored, coreutilsDigest(password)) << password.toStdString();
        EXPECT_EQ(controller()->passwordCheck(".settingsHash", password), 1) << password.toStdString();
    }
}

TEST_F(PasswordControllerTest, AMissingFileIsCreatedWithTheDefaultPassword)
{
    // The wrong attempt itself creates the file, and with the default password's digest, not with
    // that of the password just tried.
    EXPECT_EQ(controller()->passwordCheck(".settingsHash", "wrong"), 0);
    EXPECT_EQ(readFile(hashPath()), coreutilsDigest("Tuvrek=5"));
    EXPECT_EQ(controller()->passwordCheck(".settingsHash", "Tuvrek=5"), 1);
    EXPECT_EQ(controller()->passwordCheck(".settingsHash", ""), 0);
}

TEST_F(PasswordControllerTest, LetterCaseMattersAndTheOldPasswordStopsWorking)
{
    ASSERT_TRUE(controller()->passwordChange(".settingsHash", "Bridge"));
    EXPECT_EQ(controller()->passwordCheck(".settingsHash", "Bridge"), 1);
    EXPECT_EQ(controller()->passwordCheck(".settingsHash", "bridge"), 0);
    EXPECT_EQ(controller()->passwordCheck(".settingsHash", "BRIDGE"), 0);
    ASSERT_TRUE(controller()->passwordChange(".settingsHash", "Harbour"));
    EXPECT_EQ(controller()->passwordCheck(".settingsHash", "Harbour"), 1);
    EXPECT_EQ(controller()->passwordCheck(".settingsHash", "Bridge"), 0);
    EXPECT_EQ(controller()->passwordCheck(".settingsHash", "Tuvrek=5"), 0);
}

TEST_F(PasswordControllerTest, ContentOfAnotherLengthMatchesNoPassword)
{
    // The sizes are 0, 31, 64 and 33 bytes, each next to the valid 32. The empty file also shows
    // that only a missing file is filled with the default: were it refilled, the default password
    // would match.
    for (const QByteArray& content : {QByteArray(), coreutilsDigest("Tuvrek=5").left(31),
                                      coreutilsDigest("Tuvrek=5").toHex(), coreutilsDigest("Tuvrek=5") + "\n"}) {
        QFile file(hashPath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(content);
        // Closing flushes QFile's buffer, so the controller, which opens the path itself, finds
        // the full content.
        file.close();
        EXPECT_EQ(controller()->passwordCheck(".settingsHash", "Tuvrek=5"), 0) << content.size();
        EXPECT_EQ(controller()->passwordCheck(".settingsHash", ""), 0) << content.size();
    }
}

TEST_F(PasswordControllerTest, AFileThatCannotBeMadeOrReadGivesMinusOneAndFalse)
{
    // A directory the process cannot write to, even as root.
    {
        ecs_test::ImmutableDirectory locked(passwordDir());
        if (locked.held()) {
            // SetUp removed the file, so this check has to create it first, and that failure is
            // what gives -1.
            EXPECT_EQ(controller()->passwordCheck(".settingsHash", "Tuvrek=5"), -1);
            EXPECT_FALSE(controller()->passwordChange(".settingsHash", "new"));
        } else {
            std::fprintf(stderr, "the file system cannot mark a directory immutable; that case is left out\n");
        }
    }
    EXPECT_FALSE(QFile::exists(hashPath()));
    // A file that exists but cannot be read.
    QDir(passwordDir()).mkpath("unreadable.hash");
    // The name belongs to a directory, which cannot be opened as a file even by root, whereas
    // permission bits would not stop root.
    EXPECT_EQ(controller()->passwordCheck("unreadable.hash", "Tuvrek=5"), -1);
    QDir(passwordDir()).rmdir("unreadable.hash");
}

// The digest is as good as the password to whoever can read it: others cannot, whatever the
// process's umask, and a file an earlier version left open to them is closed at the next check.
TEST_F(PasswordControllerTest, ThePasswordFileIsReadableByItsOwnerOnly)
{
    // With a zero umask nothing strips permission bits at creation, so a 0600 result must come
    // from the controller itself.
    const mode_t oldMask = ::umask(0);
    const auto mode = [](const QString& path) {
        struct stat st {};
        // The mask drops the file type: 0100600 becomes 0600. A failed stat gives 07777, which
        // cannot pass for 0600.
        return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? (st.st_mode & 07777) : 07777u;
    };
    EXPECT_EQ(controller()->passwordCheck(".settingsHash", "Tuvrek=5"), 1);
    EXPECT_EQ(mode(hashPath()), 0600u);
    // This opens the file to 0644, so the change has to tighten an existing file; the same is
    // repeated below for the check.
    ASSERT_TRUE(QFile::setPermissions(hashPath(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                      QFileDevice::ReadGroup | QFileDevice::ReadOther));
    ASSERT_TRUE(controller()->passwordChange(".settingsHash", "Harbour"));
    EXPECT_EQ(mode(hashPath()), 0600u);
    ASSERT_TRUE(QFile::setPermissions(hashPath(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                      QFileDevice::ReadGroup | QFileDevice::ReadOther));
    EXPECT_EQ(controller()->passwordCheck(".settingsHash", "Harbour"), 1);
    EXPECT_EQ(mode(hashPath()), 0600u);
    ::umask(oldMask);
}

// A name that would leave the password directory, or name a hidden file there, reads and
// writes nothing; the check answers at once like a file that cannot be read.
TEST_F(PasswordControllerTest, NamesOutsideThePasswordDirectoryAreRefused)
{
    const QString outside = QFileInfo(passwordDir()).absolutePath();
    // ".settingsHash.bak" shows that beginning with the accepted hidden name is not enough, and
    // "a..b" that two dots are refused even without a slash. The embedded NUL survives in a
    // QString, whereas a C path would end there and name the file "nul".
    const QString refused[] = {"../outside.hash", "../../x", "sub/file", "/tmp/abs.hash", "..", "a..b", ".hidden",
                               ".settingsHash.bak", "", "tab\tname", QString("nul") + QChar(0) + "x",
                               "line\nbreak", QString("esc") + QChar(0x1b)};
    for (const QString& name : refused) {
        EXPECT_EQ(controller()->passwordCheck(name, "Tuvrek=5"), -1) << name.toStdString();
        EXPECT_FALSE(controller()->passwordChange(name, "new")) << name.toStdString();
    }
    EXPECT_FALSE(QFile::exists(outside + "/outside.hash"));
    EXPECT_FALSE(QFile::exists("/tmp/abs.hash"));
    // ".settingsHash" is in the list because a refused name must not fall back to the default
    // file, and "sub" because no directory may be made for "sub/file".
    for (const char* name : {".hidden", ".settingsHash.bak", "a..b", "sub", ".settingsHash"}) {
        EXPECT_FALSE(QFileInfo::exists(passwordDir() + "/" + name)) << name;
    }
    // Plain names stay usable.
    ASSERT_TRUE(controller()->passwordChange("screen-test.hash", "x"));
    EXPECT_EQ(controller()->passwordCheck("screen-test.hash", "x"), 1);
    // TearDown removes just the default hash file, so this one is deleted here.
    QFile::remove(passwordDir() + "/screen-test.hash");
}

// The main window's password dialog, as the service-privileges buttons open it.
class PasswordDialogTest : public PasswordControllerTest {
protected:
    static QQuickWindow* window() { return gui()->getQuickWindow(0); }
    static QObject* find(const char* name) { return window()->findChild<QObject*>(QString::fromLatin1(name)); }
};

TEST_F(PasswordDialogTest, TheAdminDialogGrantsThePrivilegesOnlyForTheConfirmedPassword)
{
    // The application outlives single tests, so the flag is cleared before and after to keep a
    // grant from leaking into another test.
    gui()->setIsAdminPrivilegesEnabled(false);
    QObject* dialog = find("adminPassDialog");
    ASSERT_NE(dialog, nullptr);
    QObject* field = dialog->findChild<QObject*>("passwordField");
    QObject* apply = dialog->findChild<QObject*>("applyButton");
    ASSERT_NE(field, nullptr);
    ASSERT_NE(apply, nullptr);
    EXPECT_EQ(dialog->property("title").toString(), "Enter password for admin privileges:");
    EXPECT_EQ(dialog->property("applyText").toString(), "Apply");

    emit gui()->openWidget("adminPassDialog");
    EXPECT_TRUE(dialog->property("visible").toBool());

    // Setting the text is enough to trigger the check. The password differs from the default in
    // the case of one letter, so the check creates the file and answers 0.
    field->setProperty("text", "tuvrek=5");
    EXPECT_FALSE(dialog->property("confirmed").toBool());
    EXPECT_FALSE(apply->property("enabled").toBool());
    // A plain mismatch shows no message; the text "Incorrect password!" appears in the next test,
    // where the file cannot be read.
    EXPECT_EQ(dialog->property("info").toString(), "");
    // Invoking the signal directly goes past the disabled button, so the grant must depend on the
    // confirmed state and not on the button alone.
    QMetaObject::invokeMethod(dialog, "applied");
    EXPECT_FALSE(gui()->isAdminPrivilegesEnabled());

    field->setProperty("text", "Tuvrek=5");
    EXPECT_TRUE(dialog->property("confirmed").toBool());
    EXPECT_TRUE(apply->property("enabled").toBool());
    QMetaObject::invokeMethod(dialog, "applied");
    EXPECT_TRUE(gui()->isAdminPrivilegesEnabled());
    EXPECT_FALSE(dialog->property("visible").toBool());
    gui()->setIsAdminPrivilegesEnabled(false);
}

TEST_F(PasswordDialogTest, AnUnreadablePasswordFileShowsIncorrectPassword)
{
    QObject* dialog = find("adminPassDialog");
    ASSERT_NE(dialog, nullptr);
    QObject* field = dialog->findChild<QObject*>("passwordField");
    ASSERT_NE(field, nullptr);
    // A directory takes the place of the hash file, so the check can neither read it nor create
    // the default and the dialog gets -1.
    ASSERT_TRUE(QDir(passwordDir()).mkdir(".settingsHash"));
    emit gui()->openWidget("adminPassDialog");
    field->setProperty("text", "Tuvrek=5");
    EXPECT_EQ(dialog->property("info").toString(), "Incorrect password!");
    EXPECT_FALSE(dialog->property("confirmed").toBool());
    QMetaObject::invokeMethod(dialog, "close");
    // QFile::remove in TearDown does not delete directories, so this one would otherwise stay and
    // block the hash file in later tests.
    QDir(passwordDir()).rmdir(".settingsHash");
}

} // namespace
