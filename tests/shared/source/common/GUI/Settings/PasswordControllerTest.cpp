#include <gtest/gtest.h>

#include <cstdio>

#include <QDir>
#include <QFile>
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

ecs_test::StartedApplication* g_app = nullptr;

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
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// What coreutils make of the password: printf %s "$PW" | base64 -w0 | sha256sum, as bytes.
QByteArray coreutilsDigest(const QString& password)
{
    QProcess shell;
    shell.start("sh", {"-c", "printf %s \"$1\" | base64 -w0 | sha256sum", "sh", password});
    EXPECT_TRUE(shell.waitForFinished(60000));
    const QByteArray hex = shell.readAllStandardOutput().split(' ').value(0);
    EXPECT_EQ(hex.size(), 64) << hex.toStdString();
    return QByteArray::fromHex(hex);
}

class PasswordControllerTest : public ::testing::Test {
public:
    static void SetUpTestSuite()
    {
        g_app = new ecs_test::StartedApplication;
        g_app->start();
    }
    static void TearDownTestSuite()
    {
        delete g_app;
        g_app = nullptr;
    }

    void SetUp() override
    {
        ASSERT_NE(controller(), nullptr);
        QFile::remove(hashPath());
    }
    void TearDown() override { QFile::remove(hashPath()); }

    static QString hashPath() { return passwordDir() + "/.settingsHash"; }
};

TEST_F(PasswordControllerTest, TheFileIsTheDigestCoreutilsComputeOverTheBase64Text)
{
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
    for (const QByteArray& content : {QByteArray(), coreutilsDigest("Tuvrek=5").left(31),
                                      coreutilsDigest("Tuvrek=5").toHex(), coreutilsDigest("Tuvrek=5") + "\n"}) {
        QFile file(hashPath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(content);
        file.close();
        EXPECT_EQ(controller()->passwordCheck(".settingsHash", "Tuvrek=5"), 0) << content.size();
        EXPECT_EQ(controller()->passwordCheck(".settingsHash", ""), 0) << content.size();
    }
}

TEST_F(PasswordControllerTest, AFileThatCannotBeMadeOrReadGivesMinusOneAndFalse)
{
    // A directory the process cannot write to, even as root.
    QDir(passwordDir()).mkpath("locked");
    {
        ecs_test::ImmutableDirectory locked(passwordDir() + "/locked");
        if (locked.held()) {
            EXPECT_EQ(controller()->passwordCheck("locked/.settingsHash", "Tuvrek=5"), -1);
            EXPECT_FALSE(controller()->passwordChange("locked/.settingsHash", "new"));
            EXPECT_FALSE(QFile::exists(passwordDir() + "/locked/.settingsHash"));
        } else {
            // The path below a regular file still shows the behaviour.
            std::fprintf(stderr, "the file system cannot mark a directory immutable; that case is left out\n");
        }
    }
    // A path below a regular file.
    {
        QFile plain(passwordDir() + "/plain");
        ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    }
    EXPECT_EQ(controller()->passwordCheck("plain/.settingsHash", "Tuvrek=5"), -1);
    EXPECT_FALSE(controller()->passwordChange("plain/.settingsHash", "new"));
    // A file that exists but cannot be read.
    QDir(passwordDir()).mkpath("unreadable.hash");
    EXPECT_EQ(controller()->passwordCheck("unreadable.hash", "Tuvrek=5"), -1);
    QDir(passwordDir()).rmdir("unreadable.hash");
    QFile::remove(passwordDir() + "/plain");
}

// The main window's password dialog, as the service-privileges buttons open it.
class PasswordDialogTest : public PasswordControllerTest {
protected:
    static QQuickWindow* window() { return gui()->getQuickWindow(0); }
    static QObject* find(const char* name) { return window()->findChild<QObject*>(QString::fromLatin1(name)); }
};

TEST_F(PasswordDialogTest, TheAdminDialogGrantsThePrivilegesOnlyForTheConfirmedPassword)
{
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

    field->setProperty("text", "tuvrek=5");
    EXPECT_FALSE(dialog->property("confirmed").toBool());
    EXPECT_FALSE(apply->property("enabled").toBool());
    EXPECT_EQ(dialog->property("info").toString(), "");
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
    ASSERT_TRUE(QDir(passwordDir()).mkdir(".settingsHash"));
    emit gui()->openWidget("adminPassDialog");
    field->setProperty("text", "Tuvrek=5");
    EXPECT_EQ(dialog->property("info").toString(), "Incorrect password!");
    EXPECT_FALSE(dialog->property("confirmed").toBool());
    QMetaObject::invokeMethod(dialog, "close");
    QDir(passwordDir()).rmdir(".settingsHash");
}

} // namespace
