/*
 * Runs the virtual keyboard model against a live X server and checks that its page, visibility and
 * key events follow the server, the settings and its callers. The fixture starts one application
 * for the suite and puts the X layout back before each of its tests. A test that needs another
 * layout or group sets it first and then builds its own model with enabledModel(), so the model
 * meets that state from the start. Group changes are confirmed over separate X connections, key
 * delivery through a small QML window. Effects that arrive later are waited for, the others are
 * checked at once.
 */
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QProcess>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QFile>

#include <memory>
#include <string>
#include <vector>

#include "GUI/GuiBase.h"
#include "GUI/VirtualKeyboard/virtualkeyboardmodel.h"
#include "Settings/EcsSettings.h"
#include "Settings/Settings.h"
#include "StartedApplication.h"
#include "TestUtils.h"
#include "app/App.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#undef KeyPress
#undef None
#undef Bool
#undef Status

using velmora::ecs::App;
using velmora::ecs::gui::VirtualKeyboardModel;
using velmora::ecs::settings::EcsSettings;

namespace {

// Set before the suite's first test and null again after its last; the fixture creates and deletes
// it.
ecs_test::StartedApplication* g_virtualKeyboardModelApp = nullptr;

// With the us,ru layout the first page belongs to group 0 and the second to group 1; the third is
// reached with the ?123 key.
const QUrl kEnglish("qrc:/common/qml/VirtKeyboard/KbdEng.qml");
const QUrl kRussian("qrc:/common/qml/VirtKeyboard/KbdRus.qml");
const QUrl kFigures("qrc:/common/qml/VirtKeyboard/KbdFigureSign.qml");

EcsSettings* keyboardEcs()
{
    return App::GetInstance()->GetSettings()->ecsSettings();
}

void setLayout(const QStringList& arguments)
{
    // The keymap belongs to the server, not to this process, so the tool must have finished before
    // a model reads the layout. A failed ASSERT leaves only this function, but in SetUp it still
    // keeps the test body from running.
    QProcess tool;
    tool.start("setxkbmap", arguments);
    ASSERT_TRUE(tool.waitForFinished(60000));
    ASSERT_EQ(tool.exitCode(), 0) << tool.readAllStandardError().toStdString();
}

// The core keyboard's group as the X server has it, through a connection of the test's own.
int serverGroup()
{
    // A new connection for each call keeps the answer independent of the one the model uses.
    // Groups count from 0, so -1 cannot be mistaken for one.
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        return -1;
    }
    XkbStateRec state{};
    XkbGetState(display, XkbUseCoreKbd, &state);
    XCloseDisplay(display);
    return state.group;
}

void lockServerGroup(unsigned int group)
{
    Display* display = XOpenDisplay(nullptr);
    ASSERT_NE(display, nullptr);
    XkbLockGroup(display, XkbUseCoreKbd, group);
    // XkbLockGroup only queues the request, and the flush sends it. The server may still serve
    // another connection first, hence the wait below until serverGroup() sees the change.
    XFlush(display);
    XCloseDisplay(display);
    ASSERT_TRUE(ecs_test::waitUntil([group] { return serverGroup() == static_cast<int>(group); }));
}

// A model of the test's own, following the settings of the started application.
std::unique_ptr<VirtualKeyboardModel> enabledModel()
{
    // Switched on before the model exists, because a test may have left the setting off. The model
    // is expected to initialize even when no display can be opened.
    keyboardEcs()->setSetting(EcsSettings::SYSTEM_VIRTUALKBD, true, false);
    auto model = std::make_unique<VirtualKeyboardModel>();
    EXPECT_TRUE(model->initialize());
    return model;
}

// A window with one text field that records the key events it is given.
class FieldWindow {
public:
    explicit FieldWindow(VirtualKeyboardModel* model)
    {
        // The property has to be there before the QML is loaded, since press() in the QML looks it
        // up by this name. The window does not own the model: declare the model first, so that it
        // is destroyed last.
        view.rootContext()->setContextProperty("KeyboardModel", model);
        QFile file(directory.path() + "/field.qml");
        file.open(QIODevice::WriteOnly);
        // The handler counts a press without accepting it, so the TextInput still receives the
        // text. lastModifiers starts at -1 to tell "no key yet" from a key without modifiers,
        // which gives 0.
        file.write(R"(
import QtQuick 2.15
Item {
    width: 300; height: 80
    property alias field: field
    property int presses: 0
    property int lastModifiers: -1
    function press(key, text) { KeyboardModel.btnClicked(key, text) }
    TextInput {
        id: field
        objectName: "field"
        anchors.fill: parent
        focus: true
        Keys.onPressed: { parent.presses += 1; parent.lastModifiers = event.modifiers }
    }
}
)");
        // Closing writes out the buffered text; the view reads the file by its path right after.
        file.close();
        view.setSource(QUrl::fromLocalFile(file.fileName()));
        view.show();
        view.requestActivate();
    }
    bool waitFocused()
    {
        // Key events go to the focused object, so a test must see this succeed before it presses
        // anything.
        return ecs_test::waitUntil([this] { return QGuiApplication::focusObject() == field(); });
    }
    QObject* field() const { return view.rootObject()->findChild<QObject*>("field"); }
    QString text() const { return field()->property("text").toString(); }
    int presses() const { return view.rootObject()->property("presses").toInt(); }
    int lastModifiers() const { return view.rootObject()->property("lastModifiers").toInt(); }
    void press(int key, const QString& text)
    {
        // Goes through the QML function rather than straight to the model, so the number also has
        // to convert to the key type of btnClicked. Untyped QML parameters are passed as QVariant.
        QMetaObject::invokeMethod(view.rootObject(), "press", Q_ARG(QVariant, key), Q_ARG(QVariant, text));
    }

    // Declared before the view, so the directory is removed only after the view that loaded from
    // it is gone.
    QTemporaryDir directory;
    QQuickView view;
};

class VirtualKeyboardModelTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        g_virtualKeyboardModelApp = new ecs_test::StartedApplication;
        g_virtualKeyboardModelApp->start();
    }
    static void TearDownTestSuite()
    {
        delete g_virtualKeyboardModelApp;
        g_virtualKeyboardModelApp = nullptr;
    }
    // The empty -option clears the options set so far; without it setxkbmap would add to them.
    // Running before each test, this also undoes the de layout one of them sets.
    void SetUp() override { setLayout({"-layout", "us,ru", "-option", "", "-option", "grp:alt_shift_toggle"}); }
};

TEST(VirtualKeyboardSymbolsTest, TheSymbolsNameGivesOneLayoutPerGroup)
{
    using Symbols = std::vector<std::string>;
    // The group suffix and the variant are dropped: "ru:2" gives ru and "de(nodeadkeys)" gives de.
    // The leading pc and the inet and group parts are not layouts and must not appear.
    const std::pair<const char*, Symbols> cases[] = {
        {"pc+us+ru:2+inet(evdev)+group(alt_shift_toggle)", {"us", "ru"}},
        {"pc+us+inet(evdev)", {"us"}},
        {"pc+de(nodeadkeys)+ru:2", {"de", "ru"}},
        {"", {}},
        // A name is only taken after a separator.
        {"us", {}},
        {"pc_us_ru", {"us", "ru"}},
    };
    for (const auto& [name, symbols] : cases) {
        EXPECT_EQ(VirtualKeyboardModel::splitSymbols(name), symbols) << name;
    }
}

TEST_F(VirtualKeyboardModelTest, TheRootPublishesItsKeyboard)
{
    QObject* published =
        App::GetInstance()->GetRootContext()->contextProperty("KeyboardModel").value<QObject*>();
    ASSERT_NE(published, nullptr);
    EXPECT_EQ(published, App::GetInstance()->GetGui()->m_virtualKeyboardModel);
}

TEST_F(VirtualKeyboardModelTest, TheLetterPageFollowsTheServersGroup)
{
    // Locked before the model is built, so the Russian page can only come from the server's state
    // and not from a default of group 0.
    lockServerGroup(1);
    auto model = enabledModel();
    EXPECT_EQ(model->layoutSymbols(), (std::vector<std::string>{"us", "ru"}));
    EXPECT_EQ(model->groupCount(), 2);
    ASSERT_TRUE(ecs_test::waitUntil([&] { return model->kbdSource() == kRussian; }));

    // The language key locks the next group, and the next tick shows its letters.
    model->btnClicked(static_cast<Qt::Key>(VirtualKeyboardModel::kChangeLayoutKey));
    // From group 1 of two the next one wraps round to 0. The server is asked first, then the page,
    // which follows on a later tick.
    EXPECT_TRUE(ecs_test::waitUntil([] { return serverGroup() == 0; }));
    EXPECT_TRUE(ecs_test::waitUntil([&] { return model->kbdSource() == kEnglish; }));
}

TEST_F(VirtualKeyboardModelTest, ALayoutWithoutAPageNeverOpensTheKeyboard)
{
    setLayout({"-layout", "de"});
    auto model = enabledModel();
    EXPECT_EQ(model->layoutSymbols(), (std::vector<std::string>{"de"}));
    QSignalSpy changed(model.get(), &VirtualKeyboardModel::isKeyboardVisibleChanged);
    // de has no letter page, so the request must leave no trace: no visibility, no count and no
    // signal.
    model->setIsKeyboardVisible(true);
    EXPECT_FALSE(model->isKeyboardVisible());
    EXPECT_EQ(model->visibilityCounter(), 0);
    EXPECT_EQ(changed.count(), 0);
}

TEST_F(VirtualKeyboardModelTest, RequestsOfSeveralFieldsAreCounted)
{
    auto model = enabledModel();
    QSignalSpy changed(model.get(), &VirtualKeyboardModel::isKeyboardVisibleChanged);
    model->setIsKeyboardVisible(true);
    model->setIsKeyboardVisible(true);
    model->setIsKeyboardVisible(false);
    EXPECT_TRUE(model->isKeyboardVisible());
    // The requests count 1, 2, 1. Each change of the count signals, although only the first one
    // changes the visibility.
    EXPECT_EQ(changed.count(), 3);
    model->forceClose();
    EXPECT_FALSE(model->isKeyboardVisible());
    // An unmatched release must be made up before the keyboard shows again.
    model->setIsKeyboardVisible(false);
    // forceClose() leaves the count at 0, so the release takes it to -1. This request only brings
    // it back to 0, and the next one makes it 1 and shows the keyboard.
    model->setIsKeyboardVisible(true);
    EXPECT_FALSE(model->isKeyboardVisible());
    model->setIsKeyboardVisible(true);
    EXPECT_TRUE(model->isKeyboardVisible());
}

TEST_F(VirtualKeyboardModelTest, TheSettingSwitchesTheKeyboard)
{
    auto model = enabledModel();
    model->setIsKeyboardVisible(true);
    ASSERT_TRUE(model->isKeyboardVisible());
    keyboardEcs()->setSetting(EcsSettings::SYSTEM_VIRTUALKBD, false, false);
    // Checked without waiting: the model must react within setSetting(), dropping the pending
    // request along with the visibility.
    EXPECT_FALSE(model->isKeyboardVisible());
    EXPECT_EQ(model->visibilityCounter(), 0);
    model->setIsKeyboardVisible(true);
    EXPECT_FALSE(model->isKeyboardVisible());
    keyboardEcs()->setSetting(EcsSettings::SYSTEM_VIRTUALKBD, true, false);
    model->setIsKeyboardVisible(true);
    EXPECT_TRUE(model->isKeyboardVisible());
}

TEST_F(VirtualKeyboardModelTest, KeysReachTheFocusedField)
{
    auto model = enabledModel();
    FieldWindow window(model.get());
    ASSERT_TRUE(window.waitFocused());

    window.press(Qt::Key_B, "b");
    ASSERT_TRUE(ecs_test::waitUntil([&] { return window.text() == "b"; }));
    EXPECT_EQ(window.lastModifiers(), 0);

    // Shift stays pressed over the letters until its own key is pressed again.
    window.press(Qt::Key_Shift, "true");
    EXPECT_TRUE(model->isShiftPressed());
    window.press(Qt::Key_A, "A");
    ASSERT_TRUE(ecs_test::waitUntil([&] { return window.text() == "bA"; }));
    EXPECT_EQ(window.lastModifiers(), static_cast<int>(Qt::ShiftModifier));
    EXPECT_TRUE(model->isShiftPressed());
    window.press(Qt::Key_Shift, "false");
    EXPECT_FALSE(model->isShiftPressed());

    // A page key changes the page and types nothing.
    const int presses = window.presses();
    window.press(Qt::Key_Question, "?123");
    ASSERT_TRUE(ecs_test::waitUntil([&] { return model->kbdSource() == kFigures; }));
    // A letter typed after the page key: once it has arrived, an event sent for the page key would
    // have been counted too, making the difference 2.
    window.press(Qt::Key_C, "c");
    ASSERT_TRUE(ecs_test::waitUntil([&] { return window.text() == "bAc"; }));
    EXPECT_EQ(window.presses(), presses + 1);
}

TEST_F(VirtualKeyboardModelTest, WithoutADisplayRequestsOnlyCount)
{
    const QByteArray display = qgetenv("DISPLAY");
    // No server is expected under this number, so opening the display fails. SetUp has already run
    // setxkbmap with the real value.
    qputenv("DISPLAY", ":65000");
    {
        // The block destroys the model before DISPLAY is restored. The checks inside are EXPECTs,
        // so a failed one still reaches the restore.
        auto model = enabledModel();
        EXPECT_TRUE(g_virtualKeyboardModelApp->logger->contains("Failed to open Display"));
        EXPECT_TRUE(model->layoutSymbols().empty());
        EXPECT_EQ(model->groupCount(), 1);
        // Unlike a layout without a page, a missing display does not block requests.
        // changeLayout() has no server to talk to here and must simply return.
        model->setIsKeyboardVisible(true);
        EXPECT_TRUE(model->isKeyboardVisible());
        model->changeLayout();
        model->setIsKeyboardVisible(false);
        EXPECT_FALSE(model->isKeyboardVisible());
    }
    qputenv("DISPLAY", display);
}

} // namespace
