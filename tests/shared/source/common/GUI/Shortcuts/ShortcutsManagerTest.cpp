/*
 * Drives ShortcutsManager and ShortcutsModel inside a started application, with some handlers
 * replaced by ones that record their id instead of acting. For each test the fixture builds a
 * fresh manager on its own file and passes key and mouse events straight to eventFilter; what ran
 * is then read from g_ran, and what was reported from the callback. The model tests extend that
 * fixture and attach a model to the same manager. Tests of one suite share the application and its
 * user directory, and only the manager's own file is removed between them.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QQuickWindow>
#include <QAbstractItemModelTester>
#include <QSignalSpy>

#include <algorithm>
#include <memory>
#include <sstream>
#include <vector>

#include "ECS/Shortcuts/ActivateMobLarkHandler.h"
#include "ECS/Shortcuts/AdminPrivelegesLarkHandler.h"
#include "ECS/Shortcuts/ShortcutLarkHandlersBuilder.h"
#include "GUI/GuiBase.h"
#include "GUI/Shortcuts/Handlers/OpenHelpHandler.h"
#include "GUI/Shortcuts/Handlers/OpenSettingsHandler.h"
#include "GUI/Shortcuts/Handlers/ZoomInHandler.h"
#include "GUI/Shortcuts/Handlers/AckAlertHandler.h"
#include "GUI/Shortcuts/IShortcutsManagerCallback.h"
#include "GUI/Shortcuts/ShortcutHandler.h"
#include "GUI/Shortcuts/ShortcutsManager.h"
#include "GUI/Shortcuts/ShortcutsModel.h"
#include "Settings/Settings.h"
#include "StartedApplication.h"
#include "app/App.h"

using namespace velmora::ecs::gui;
using velmora::ecs::App;

namespace {

// Created and deleted by the suite functions of the fixture. The model suite inherits those
// functions, so it gets an application of its own.
ecs_test::StartedApplication* g_shortcutsManagerApp = nullptr;
// Handler ids in the order they ran. It is global because the manager owns the handlers that fill
// it, and SetUp empties it.
std::vector<int> g_ran;

// The real handler's description and hiding, but the action only recorded.
template <class Base>
class Recording : public Base {
public:
    using Base::Base;
    // The this-> is required: Base is a template parameter, so an unqualified handlerId would not
    // be looked up in it.
    void doRequest() const override { g_ran.push_back(this->handlerId()); }
};

class RecordingAck : public AckAlertHandler {
public:
    using AckAlertHandler::AckAlertHandler;
    void doRequest() const override { g_ran.push_back(handlerId()); }
};

// Builds not overridden here stay those of the base class, so a press that reaches such a handler
// runs its real action. Tests should press only keys bound to the recorded ones.
class RecordingBuilder : public ShortcutHandlersBuilder {
public:
    std::shared_ptr<ShortcutHandler> buildOpenHelpHandler(const ShortcutsConfigItem& item) const override
    {
        return std::make_shared<Recording<OpenHelpHandler>>(item);
    }
    std::shared_ptr<ShortcutHandler> buildOpenSettingsHandler(const ShortcutsConfigItem& item) const override
    {
        return std::make_shared<Recording<OpenSettingsHandler>>(item);
    }
    std::shared_ptr<ShortcutHandler> buildZoomInHandler(const ShortcutsConfigItem& item) const override
    {
        return std::make_shared<Recording<ZoomInHandler>>(item);
    }
    std::shared_ptr<ShortcutHandler> buildAdminPrivelegesHandler(const ShortcutsConfigItem& item) const override
    {
        return std::make_shared<Recording<AdminPrivelegesLarkHandler>>(item);
    }
    std::shared_ptr<ShortcutHandler> buildActivateMobHandler(const ShortcutsConfigItem& item) const override
    {
        return std::make_shared<Recording<ActivateMobLarkHandler>>(item);
    }
    std::shared_ptr<ShortcutHandler> buildAckAlertHandler(const ShortcutsConfigItem& item) const override
    {
        return std::make_shared<RecordingAck>(item);
    }
};

// The indices in changed are rows among the shown handlers, not handler ids, so tests compare them
// with row(id).
class RecordingCallback : public IShortcutsManagerCallback {
public:
    void onShortcutChanged(size_t index) override { changed.push_back(index); }
    void onCapture(int key, unsigned int modifiers) override { captured.push_back({key, modifiers}); }
    void onMouseCapture(int buttons) override { mouse.push_back(buttons); }
    std::vector<size_t> changed;
    std::vector<std::pair<int, unsigned>> captured;
    std::vector<int> mouse;
};

// Usable only once the application has started. Callers append a file name directly, so the path
// has to end with a separator.
QString userDir()
{
    return App::GetInstance()->GetSettings()->getCurrentUserDir();
}

// What the manager writes of the factory set: its handlers, in ascending id.
ShortcutsConfig sortedDefaults()
{
    // The sort matters because the factory order is not the id order: F5, with id 70, stands
    // before Ctrl+A, with id 51.
    ShortcutsConfig config = defaultShortcutsConfig();
    std::sort(config.begin(), config.end(), [](const auto& a, const auto& b) { return a.handler_id < b.handler_id; });
    return config;
}

QByteArray readAll(const QString& path)
{
    QFile file(path);
    // A file that cannot be opened gives the same empty result as an empty file.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    // The fatal assertion leaves only this helper, not the calling test. The file is closed on
    // return, so the bytes are on disk before a manager reads them.
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

class ShortcutsManagerTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        g_shortcutsManagerApp = new ecs_test::StartedApplication;
        g_shortcutsManagerApp->start();
    }
    static void TearDownTestSuite()
    {
        delete g_shortcutsManagerApp;
        g_shortcutsManagerApp = nullptr;
    }
    void SetUp() override
    {
        // With an empty directory, path() would be a bare file name in the working directory, and
        // the next line would remove that.
        ASSERT_FALSE(userDir().isEmpty());
        // Without its file the manager starts from the factory set, so an edit saved by an earlier
        // test cannot leak into this one.
        QFile::remove(path());
        manager = std::make_unique<ShortcutsManager>(nullptr, "test-shortcuts.json", std::make_shared<RecordingBuilder>());
        manager->load();
        // Attached after load, so the callback holds only what the test itself causes.
        manager->m_callback = &callback;
        // Dispatch is a separate switch: while it is off, a bound key is not acted on, as the
        // keypad test shows.
        manager->m_dispatchEnabled = true;
        g_ran.clear();
    }

    static QString path() { return userDir() + "test-shortcuts.json"; }
    // Turns a handler id into its row among the shown handlers. An unknown or hidden id gives
    // 1000, far beyond the 30 factory rows, so that an edit with it is refused instead of hitting
    // another row.
    size_t row(int handlerId) const
    {
        for (size_t i = 0; i < manager->shownHandlers().size(); ++i) {
            if (manager->shownHandlers()[i]->handlerId() == handlerId) {
                return i;
            }
        }
        return 1000;
    }
    // Searches the hidden handlers too, which row() cannot find. The pointer belongs to the
    // manager and must not be kept across a call that may rebuild the handlers, such as open.
    const ShortcutHandler* handler(int handlerId) const
    {
        for (const auto& h : manager->allHandlers()) {
            if (h->handlerId() == handlerId) {
                return h.get();
            }
        }
        return nullptr;
    }
    // Returns what eventFilter returns: true means the press was consumed, false that it goes on
    // to the window. The event carries no text, unlike those in the text field test at the end.
    bool press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier, bool autoRepeat = false)
    {
        QKeyEvent event(QEvent::KeyPress, key, modifiers, QString(), autoRepeat);
        return manager->eventFilter(&window, &event);
    }
    bool click(Qt::MouseButton button)
    {
        QMouseEvent event(QEvent::MouseButtonPress, QPointF(5, 5), QPointF(5, 5), button, button, Qt::NoModifier);
        return manager->eventFilter(&window, &event);
    }

    // Members are destroyed in reverse order, so the manager goes before the callback it points
    // to. A plain QObject is enough as the watched object.
    QObject window;
    RecordingCallback callback;
    std::unique_ptr<ShortcutsManager> manager;
};

TEST_F(ShortcutsManagerTest, TheRootsManagerHoldsTheFactorySetOnTheWindow)
{
    ShortcutsManager* rootManager = App::GetInstance()->GetGui()->m_shortcutsManager;
    ASSERT_NE(rootManager, nullptr);
    EXPECT_EQ(rootManager->allHandlers().size(), 33u);
    // Three of the 33 handlers are hidden and have no row.
    EXPECT_EQ(rootManager->getCountHandlers(), 30u);
    EXPECT_TRUE(rootManager->m_dispatchEnabled.load());
    // Written on the first start, the factory set in its file shape.
    std::ostringstream expected;
    std::string error;
    ASSERT_TRUE(serialize::to_json(sortedDefaults(), expected, error));
    // Compared as text, so indentation and member order count as well as the values.
    EXPECT_EQ(readAll(userDir() + "shortcuts.json").toStdString(), expected.str());
    // The shown rows in id order; the hidden ones are not among them.
    EXPECT_EQ(rootManager->getDescription(0).toStdString(), "Help");
    EXPECT_EQ(rootManager->getKeySequence(0).toStdString(), "F1");
    EXPECT_EQ(rootManager->getDescription(29).toStdString(), "Radar Range Down");
    // Row 30 is one past the last, and asking for it gives an empty text.
    EXPECT_EQ(rootManager->getDescription(30).toStdString(), "");
    for (size_t i = 0; i < rootManager->getCountHandlers(); ++i) {
        EXPECT_NE(rootManager->getDescription(i), "POB");
        EXPECT_NE(rootManager->getDescription(i), "Reset App Config");
    }
}

TEST_F(ShortcutsManagerTest, CtrlAGivenToHelpIsTakenFromAlertAcknowledge)
{
    ASSERT_TRUE(manager->setShortcut(row(1), Qt::Key_A, Qt::ControlModifier));
    EXPECT_EQ(manager->getKeySequence(row(1)).toStdString(), "Ctrl+A");
    EXPECT_EQ(manager->getKeySequence(row(51)).toStdString(), "");
    // The edited row is reported first, then the row that lost the binding.
    EXPECT_EQ(callback.changed, (std::vector<size_t>{row(1), row(51)}));
    const QByteArray file = readAll(path());
    // 65 is Qt::Key_A and 67108864 is Qt::ControlModifier. One match means the pair was taken from
    // its former holder in the file too, not only in memory.
    EXPECT_EQ(file.count("\"key\": 65,\n            \"modifiers\": 67108864"), 1) << file.toStdString();
    press(Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(g_ran, (std::vector<int>{1}));
}

TEST_F(ShortcutsManagerTest, F4ClearsTheHiddenPobBindingWithoutReportingIt)
{
    // F4 is the factory key of the hidden handler 50. It is cleared all the same, but without a
    // row there is no index to report.
    ASSERT_TRUE(manager->setShortcut(row(2), Qt::Key_F4, 0));
    EXPECT_EQ(handler(50)->key(), 0);
    EXPECT_EQ(callback.changed, (std::vector<size_t>{row(2)}));
    // 16777267 is Qt::Key_F4. The comma in the pattern keeps it from matching the start of a
    // longer number.
    EXPECT_EQ(readAll(path()).count("\"key\": 16777267,"), 1);
}

TEST_F(ShortcutsManagerTest, ARowGivenItsOwnBindingKeepsItAndIsReported)
{
    // The search for other holders of the binding has to pass over the edited row, or the row
    // would clear what it was just given.
    ASSERT_TRUE(manager->setShortcut(row(1), Qt::Key_F1, 0));
    EXPECT_EQ(manager->getKeySequence(row(1)).toStdString(), "F1");
    EXPECT_EQ(callback.changed, (std::vector<size_t>{row(1)}));
}

TEST_F(ShortcutsManagerTest, AnEditOutOfRangeChangesNothing)
{
    const QByteArray before = readAll(path());
    // Rows run from 0 to 29, so 30 is the first index outside.
    EXPECT_FALSE(manager->setShortcut(30, Qt::Key_F9, 0));
    EXPECT_FALSE(manager->setMouseButtons(30, Qt::MiddleButton));
    EXPECT_TRUE(callback.changed.empty());
    EXPECT_EQ(readAll(path()), before);
}

TEST_F(ShortcutsManagerTest, AMiddleButtonBindingZoomsInAndLeftAndRightAreNeverTaken)
{
    ASSERT_TRUE(manager->setMouseButtons(row(32), Qt::MiddleButton));
    EXPECT_EQ(manager->getMouseButtons(row(32)).toStdString(), "Middle Button");
    EXPECT_TRUE(click(Qt::MiddleButton));
    EXPECT_EQ(g_ran, (std::vector<int>{32}));

    // The edit itself is accepted; it is the click that is ignored. Left and right are let through
    // before both dispatch and capture, so the capture stays armed and nothing runs.
    ASSERT_TRUE(manager->setMouseButtons(row(1), Qt::LeftButton));
    manager->m_mouseCapture = true;
    EXPECT_FALSE(click(Qt::LeftButton));
    EXPECT_FALSE(click(Qt::RightButton));
    EXPECT_EQ(g_ran, (std::vector<int>{32}));
    EXPECT_TRUE(callback.mouse.empty());
    EXPECT_TRUE(manager->m_mouseCapture.load());
    // The first other button ends the capture. The result is false because a captured press is
    // reported but not consumed.
    EXPECT_FALSE(click(Qt::BackButton));
    EXPECT_EQ(callback.mouse, (std::vector<int>{Qt::BackButton}));
    EXPECT_FALSE(manager->m_mouseCapture.load());
}

TEST_F(ShortcutsManagerTest, KeyCaptureWaitsOverModifiersAndLetsThePressThrough)
{
    manager->m_keyCapture = true;
    // A modifier goes down before the key it belongs to, so ending the capture on it would record
    // a bare Shift instead of Shift+F9. Key codes 0 and Key_unknown carry nothing to bind and are
    // waited over as well.
    for (int key : {0, int(Qt::Key_unknown), int(Qt::Key_Shift), int(Qt::Key_Control), int(Qt::Key_Alt)}) {
        EXPECT_FALSE(press(key, Qt::ShiftModifier)) << key;
    }
    EXPECT_TRUE(manager->m_keyCapture.load());
    EXPECT_TRUE(callback.captured.empty());
    // F1 is bound, yet a capture takes it and runs nothing.
    EXPECT_FALSE(press(Qt::Key_F9, Qt::ShiftModifier));
    // A capture takes one press and then disarms itself.
    EXPECT_FALSE(manager->m_keyCapture.load());
    EXPECT_EQ(callback.captured, (std::vector<std::pair<int, unsigned>>{{Qt::Key_F9, Qt::ShiftModifier}}));
    EXPECT_TRUE(g_ran.empty());
}

TEST_F(ShortcutsManagerTest, EachCaptureLeavesTheOtherKindOfPressDispatched)
{
    ASSERT_TRUE(manager->setMouseButtons(row(32), Qt::MiddleButton));
    manager->m_keyCapture = true;
    EXPECT_TRUE(click(Qt::MiddleButton));
    // Reset by hand, as the click did not use it up. Left armed, it would capture the F1 below
    // instead of letting it run.
    manager->m_keyCapture = false;
    manager->m_mouseCapture = true;
    EXPECT_TRUE(press(Qt::Key_F1));
    EXPECT_EQ(g_ran, (std::vector<int>{32, 1}));
    EXPECT_TRUE(manager->m_mouseCapture.load());
}

TEST_F(ShortcutsManagerTest, KeypadRepeatAndDispatchSwitch)
{
    // "+" of the keypad carries the keypad flag: not the factory "+".
    EXPECT_FALSE(press(Qt::Key_Plus, Qt::KeypadModifier));
    EXPECT_TRUE(g_ran.empty());
    // The modifiers take part in the match, so the keypad plus needs a binding of its own.
    ASSERT_TRUE(manager->setShortcut(row(32), Qt::Key_Plus, Qt::KeypadModifier));
    EXPECT_TRUE(press(Qt::Key_Plus, Qt::KeypadModifier));
    // The auto-repeated presses count like the first one, so holding the key runs the handler
    // again: three presses, three entries.
    EXPECT_TRUE(press(Qt::Key_Plus, Qt::KeypadModifier, true));
    EXPECT_TRUE(press(Qt::Key_Plus, Qt::KeypadModifier, true));
    EXPECT_EQ(g_ran, (std::vector<int>{32, 32, 32}));

    manager->m_dispatchEnabled = false;
    EXPECT_FALSE(press(Qt::Key_F1));
    EXPECT_FALSE(click(Qt::MiddleButton));
    EXPECT_EQ(g_ran.size(), 3u);
}

TEST_F(ShortcutsManagerTest, HiddenEditionHandlersConsumeTheirKeys)
{
    // Having no row does not take a handler out of dispatch: its key is still consumed and its
    // action requested.
    EXPECT_TRUE(press(Qt::Key_F4));
    EXPECT_TRUE(press(Qt::Key_F5));
    EXPECT_EQ(g_ran, (std::vector<int>{50, 70}));
    // The edition's own ones do nothing at all.
    ShortcutLarkHandlersBuilder lark;
    // The records give key, modifiers, id and mouse buttons. These handlers come from the real
    // builder, so g_ran gets nothing from them.
    const auto handlers = lark.construct({{Qt::Key_F4, 0, 50, 0}, {Qt::Key_F5, 0, 70, 0}});
    ASSERT_EQ(handlers.size(), 2u);
    for (const auto& h : handlers) {
        EXPECT_TRUE(h->isHide());
        h->doRequest();
    }
}

TEST_F(ShortcutsManagerTest, SetFilesAreReadByTheirRules)
{
    const QString set = userDir() + "set.kbd";
    // Two on one key: the lower id runs. Unknown ids are skipped; five records, five handlers.
    writeFile(set, R"({"items": [
        {"key": 16777264, "modifiers": 0, "handler_id": 32, "mouse_buttons": 0},
        {"key": 16777264, "modifiers": 0, "handler_id": 2, "mouse_buttons": 0},
        {"key": 1, "modifiers": 0, "handler_id": 6, "mouse_buttons": 0},
        {"key": 2, "modifiers": 0, "handler_id": 110, "mouse_buttons": 0},
        {"key": 3, "modifiers": 0, "handler_id": 51, "mouse_buttons": 0},
        {"key": 4, "modifiers": 0, "handler_id": 50, "mouse_buttons": 0},
        {"key": 5, "modifiers": 0, "handler_id": 1, "mouse_buttons": 0}]})");
    // Taken after the set is written and before it is opened, to compare the user's file on both
    // sides of the call.
    const QByteArray userFile = readAll(path());
    ASSERT_TRUE(manager->open(set.toStdString()));
    // Seven records less the unknown ids 6 and 110 leave five handlers. Of these 50 is hidden,
    // which leaves four rows.
    EXPECT_EQ(manager->allHandlers().size(), 5u);
    EXPECT_EQ(manager->getCountHandlers(), 4u);
    EXPECT_EQ(readAll(path()), userFile) << "open never writes";
    EXPECT_TRUE(press(Qt::Key_F1));
    // Handlers 32 and 2 both hold F1. The file lists 32 first, yet 2 runs, and it runs alone: the
    // id decides, not the file order.
    EXPECT_EQ(g_ran, (std::vector<int>{2}));

    // Invalid, missing and oversized sets leave the handlers as they are.
    writeFile(set, R"({"items": [{"key": 1}]})");
    EXPECT_FALSE(manager->open(set.toStdString()));
    EXPECT_FALSE(manager->open((userDir() + "none.kbd").toStdString()));
    // The blanks are legal before JSON and the text after them is valid, so only the size of just
    // over 2 MiB can be the reason for the refusal.
    writeFile(set, QByteArray(2 * 1024 * 1024, ' ') + "{\"items\": []}");
    EXPECT_FALSE(manager->open(set.toStdString()));
    EXPECT_TRUE(g_shortcutsManagerApp->logger->contains("open shorcut config error: larger than"));
    EXPECT_EQ(manager->allHandlers().size(), 5u);
}

TEST_F(ShortcutsManagerTest, ACorruptUserFileIsReplacedByTheFactorySet)
{
    writeFile(path(), "{ not json");
    // A second manager on the same file name; the one from SetUp loaded before the file was
    // damaged and is not used here.
    auto fresh = std::make_unique<ShortcutsManager>(nullptr, "test-shortcuts.json", std::make_shared<RecordingBuilder>());
    fresh->load();
    EXPECT_EQ(fresh->allHandlers().size(), 33u);
    EXPECT_TRUE(g_shortcutsManagerApp->logger->contains("[ShortcutsManager] ../shared/source/common/GUI/Shortcuts/ShortcutsManager:"));
    EXPECT_TRUE(g_shortcutsManagerApp->logger->contains("open shorcut config error: "));
    ShortcutsConfig read;
    std::string error;
    EXPECT_TRUE(serialize::from_json(readAll(path()).toStdString(), read, error)) << error;
    // The file on disk is replaced as well, so the next start reads a valid set.
    EXPECT_EQ(read, sortedDefaults());
}

TEST_F(ShortcutsManagerTest, SaveAsWritesWholeOrNothing)
{
    const QString missing = userDir() + "no-such-dir/set.kbd";
    // The directory is not created on the way, so a mistyped path leaves nothing behind.
    EXPECT_FALSE(manager->saveAs(missing.toStdString()));
    EXPECT_FALSE(QDir(userDir() + "no-such-dir").exists());

    // An earlier file of that name is replaced whole.
    const QString target = userDir() + "kept.kbd";
    writeFile(target, "old");
    EXPECT_TRUE(manager->saveAs(target.toStdString()));
    ShortcutsConfig read;
    std::string error;
    // Parsing succeeds only if none of the earlier bytes remain around the new text.
    EXPECT_TRUE(serialize::from_json(readAll(target).toStdString(), read, error)) << error;
    EXPECT_EQ(read.size(), 33u);
}

} // namespace

namespace {

// Runs the model on the fixture's manager, so edits and presses made on the manager show up in the
// model's cells and signals.
class ShortcutsModelTest : public ShortcutsManagerTest {
protected:
    void SetUp() override
    {
        ShortcutsManagerTest::SetUp();
        // Has to follow the base SetUp, which creates the manager.
        ASSERT_TRUE(model.initialize(manager.get()));
    }
    // The column stays 0 because the role picks the text.
    QString cell(int row, int role) const { return model.data(model.index(row, 0), role).toString(); }

    ShortcutsModel model;
    // Built with the fixture, before initialize, so it also watches the first filling of the
    // model. In fatal mode a broken model rule ends the run. It must be declared after the model
    // it points to.
    QAbstractItemModelTester tester{&model, QAbstractItemModelTester::FailureReportingMode::Fatal};
};

TEST_F(ShortcutsModelTest, RowsShowTheShownActionsAndTheirFallbackTexts)
{
    EXPECT_EQ(model.rowCount(), 30);
    EXPECT_EQ(model.columnCount(), 3);
    EXPECT_EQ(cell(0, ShortcutsModel::DescriptionRole).toStdString(), "Help");
    EXPECT_EQ(cell(0, ShortcutsModel::KeySequenceRole).toStdString(), "F1");
    EXPECT_EQ(cell(0, ShortcutsModel::MouseButtonsRole).toStdString(), "unused");
    EXPECT_EQ(model.roleNames().size(), 3);
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    ASSERT_TRUE(manager->setShortcut(0, Qt::Key_A, Qt::ControlModifier));
    EXPECT_EQ(cell(static_cast<int>(row(51)), ShortcutsModel::KeySequenceRole).toStdString(), "Disabled");
    // One signal for row 0, which took Ctrl+A, and one for the row of handler 51, which lost it.
    // The first starts at column 1.
    ASSERT_EQ(changed.count(), 2);
    EXPECT_EQ(changed.at(0).at(0).toModelIndex(), model.index(0, 1));
}

TEST_F(ShortcutsModelTest, ACaptureIsAppliedWithTheRememberedValues)
{
    // Nothing has been captured yet, so there is nothing to apply.
    EXPECT_FALSE(model.applyCapture());
    QSignalSpy result(&model, &ShortcutsModel::resultShortcutCaptureSignal);
    // Capturing and applying are separate steps: the press only announces the action and the new
    // key text, and the row changes with applyCapture. The captured values are kept afterwards, so
    // a second apply succeeds too.
    model.capture(0);
    press(Qt::Key_F9, Qt::ShiftModifier);
    ASSERT_EQ(result.count(), 1);
    EXPECT_EQ(result.at(0).at(0).toString().toStdString(), "Help");
    EXPECT_EQ(result.at(0).at(1).toString().toStdString(), "Shift+F9");
    EXPECT_TRUE(model.applyCapture());
    EXPECT_TRUE(model.applyCapture());
    EXPECT_EQ(cell(0, ShortcutsModel::KeySequenceRole).toStdString(), "Shift+F9");
    EXPECT_TRUE(model.dissable(0));
    EXPECT_EQ(cell(0, ShortcutsModel::KeySequenceRole).toStdString(), "Disabled");
}

TEST_F(ShortcutsModelTest, SetsAreExportedListedAndImported)
{
    const QString exportDir = g_shortcutsManagerApp->systemRoot() + "/opt/velmora/zephra/share/shortcuts";
    ASSERT_TRUE(QDir(exportDir).exists());
    // Refused are a path leading upwards, a name of 16 letters, an empty name and one with a
    // separator. The two names accepted below show that Cyrillic letters, digits and the
    // underscore are allowed.
    for (const QString& refused : {QString("../x"), QString("abcdefghijklmnop"), QString(""), QString("a/b")}) {
        EXPECT_FALSE(model.exportShortcuts("", refused)) << refused.toStdString();
    }
    // The directory exists, so it is refused for what it is and not for being absent.
    EXPECT_FALSE(model.exportShortcuts(g_shortcutsManagerApp->systemRoot(), "bridge")) << "not a medium";
    EXPECT_FALSE(QFile::exists(exportDir + "/../x.kbd"));
    ASSERT_TRUE(model.exportShortcuts("", "bridge"));
    ASSERT_TRUE(model.exportShortcuts("", QString::fromUtf8("Мостик_1")));
    EXPECT_TRUE(QFile::exists(exportDir + "/bridge.kbd"));
    QFile::copy(exportDir + "/bridge.kbd", exportDir + "/night.set.kbd");
    writeFile(exportDir + "/.hidden.kbd", "{}");
    const QVariantMap sets = model.getListShortcutsOnMedia();
    // The map goes from the full path to the shown name, which ends at the first dot:
    // night.set.kbd is listed as night.
    EXPECT_EQ(sets.value(exportDir + "/night.set.kbd").toString().toStdString(), "night");
    EXPECT_EQ(sets.value(exportDir + "/bridge.kbd").toString().toStdString(), "bridge");
    EXPECT_FALSE(sets.contains(exportDir + "/.hidden.kbd"));

    // An invalid set changes neither the rows nor the user's file.
    writeFile(exportDir + "/broken.kbd", "{\"items\": [{\"key\": 1}]}");
    const QByteArray before = readAll(path());
    EXPECT_FALSE(model.importShortcuts(exportDir + "/broken.kbd"));
    EXPECT_EQ(model.rowCount(), 30);
    EXPECT_EQ(readAll(path()), before);

    writeFile(exportDir + "/two.kbd",
              R"({"items": [{"key": 16777264, "modifiers": 0, "handler_id": 1, "mouse_buttons": 4},
                            {"key": 16777265, "modifiers": 0, "handler_id": 2, "mouse_buttons": 0}]})");
    // The import goes from 30 rows to 2, so views must be told by a model reset; changed cells
    // alone would not cover it.
    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
    EXPECT_TRUE(model.importShortcuts(exportDir + "/two.kbd"));
    EXPECT_EQ(reset.count(), 1);
    EXPECT_EQ(model.rowCount(), 2);
    EXPECT_EQ(cell(0, ShortcutsModel::MouseButtonsRole).toStdString(), "Middle Button");
    // Unlike open on the manager, an import is also saved to the user's file.
    EXPECT_NE(readAll(path()), before);

    EXPECT_TRUE(model.resetToDefaults());
    EXPECT_EQ(model.rowCount(), 30);
}

} // namespace

namespace {

// A character typed into a focused text field stays the field's; keys that type nothing and
// combinations with Ctrl still act.
TEST_F(ShortcutsManagerTest, CharactersTypedIntoATextFieldStayThere)
{
    QLineEdit field;
    field.show();
    field.activateWindow();
    field.setFocus();
    // Focus is granted by the window system some time after the request, so the test waits up to
    // ten seconds for it.
    ASSERT_TRUE(ecs_test::waitUntil([&field] { return QGuiApplication::focusObject() == &field; }, 10000));
    // The factory set binds "-", but the event carries text and a field has the focus, so it is
    // left alone. F1 below carries no text and is dispatched.
    QKeyEvent minus(QEvent::KeyPress, Qt::Key_Minus, Qt::NoModifier, "-");
    EXPECT_FALSE(manager->eventFilter(&window, &minus));
    QKeyEvent f1(QEvent::KeyPress, Qt::Key_F1, Qt::NoModifier);
    EXPECT_TRUE(manager->eventFilter(&window, &f1));
    EXPECT_EQ(g_ran, (std::vector<int>{1}));
    field.clearFocus();
    field.hide();
    // Away from a field the same "+" zooms: the hidden recording of id 32.
    QKeyEvent plus(QEvent::KeyPress, Qt::Key_Plus, Qt::NoModifier, "+");
    // Until the focus has really left the field, the plus would still count as typed.
    ASSERT_TRUE(ecs_test::waitUntil([&field] { return QGuiApplication::focusObject() != &field; }, 10000));
    EXPECT_TRUE(manager->eventFilter(&window, &plus));
    EXPECT_EQ(g_ran, (std::vector<int>{1, 32}));
}

} // namespace
