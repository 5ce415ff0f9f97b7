/*
 * Turns key and mouse presses on one window into handler calls and keeps the bindings behind them
 * in a file of the user. A set flows from a file through open and apply into setHandlers, which
 * rebuilds two lists: the full one, used for matching and saving, and the shown one, whose
 * positions are the row numbers callers pass in. Rebinding changes handlers in place, reports the
 * changed rows to the callback and then saves. Three atomic flags steer the event filter: a
 * waiting capture gets a press before dispatch does, and ends with the first press it accepts.
 */
#include "GUI/Shortcuts/ShortcutsManager.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QInputMethodQueryEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWindow>

#include <algorithm>
#include <sstream>

#include "GUI/Shortcuts/IShortcutsManagerCallback.h"
#include "GUI/Shortcuts/ShortcutHandler.h"
#include "GUI/Shortcuts/ShortcutHandlersBuilder.h"
#include "Settings/Settings.h"
#include "app/App.h"
#include "logger/Log.h"
#include "utils/WholeFile.h"

namespace velmora::ecs::gui {

namespace {

settings::Settings* settingsRoot()
{
    App* app = App::GetInstance();
    return app != nullptr ? app->GetSettings() : nullptr;
}

// Presses that only prepare a combination: the capture waits for the key they go with.
bool isCapturePassOver(int key)
{
    // Without this, pressing Ctrl on the way to Ctrl+A would end the capture with Ctrl alone. Meta
    // is not in the list, so it can be captured as a key of its own.
    return key == 0 || key == Qt::Key_unknown || key == Qt::Key_Shift || key == Qt::Key_Control ||
           key == Qt::Key_Alt;
}

// A character typed into a text field belongs to the field: "-" in a route name must not zoom
// the chart out. Keys that type nothing (F1) and combinations with Ctrl, Alt or Meta still act.
bool isTypedIntoATextField(const QKeyEvent& event)
{
    // Shift is left out on purpose: Shift+A still types a letter, so it stays with the field.
    if (event.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) {
        return false;
    }
    const QString text = event.text();
    // Enter and Escape do carry text, but it is a control character and not printable, so their
    // bindings still act while a field has the focus.
    if (text.isEmpty() || !text.at(0).isPrint()) {
        return false;
    }
    QObject* focus = QGuiApplication::focusObject();
    if (focus == nullptr) {
        return false;
    }
    // Asks the focused object itself whether it takes text input, so no list of field types is
    // needed. An object that does not answer leaves an invalid value, which reads as false.
    QInputMethodQueryEvent query(Qt::ImEnabled);
    QCoreApplication::sendEvent(focus, &query);
    return query.value(Qt::ImEnabled).toBool();
}

} // namespace

ShortcutsManager::ShortcutsManager(QObject* parent, const QString& fileName,
                                   std::shared_ptr<ShortcutHandlersBuilder> builder)
    : QObject(parent), m_fileName(fileName), m_builder(std::move(builder))
{
}

ShortcutsManager::~ShortcutsManager() = default;

bool ShortcutsManager::initialize(QWindow* window)
{
    if (window == nullptr) {
        return false;
    }
    // The bindings are loaded before the filter goes in, so the first press it sees meets a
    // complete set.
    load();
    m_window = window;
    // Before the window's own filters: a modal popup's overlay filters the window too and takes
    // every press over the popup, which would leave a capture dialog waiting for a button that
    // never comes.
    if (QCoreApplication* application = QCoreApplication::instance()) {
        application->installEventFilter(this);
    } else {
        window->installEventFilter(this);
    }
    return true;
}

QString ShortcutsManager::userFilePath() const
{
    settings::Settings* root = settingsRoot();
    // The two parts are joined as they stand, with no separator added between them. Without
    // settings the path is empty.
    return root != nullptr ? root->getCurrentUserDir() + m_fileName : QString();
}

void ShortcutsManager::load()
{
    if (settingsRoot() == nullptr) {
        SHORTCUTS_LOG(ERROR) << "settings nullptr";
        return;
    }
    const std::string path = userFilePath().toStdString();
    // When the user's set is missing or cannot be used, the factory set takes its place and is
    // written to the same path, so the next start finds a file there.
    if (!open(path)) {
        reset();
    }
    SHORTCUTS_LOG(TRACE) << path << ":";
    for (const auto& handler : m_allHandlers) {
        SHORTCUTS_LOG(TRACE) << handler->getKeySequence().toStdString() << " "
                             << handler->getDescription().toStdString();
    }
}

bool ShortcutsManager::open(const std::string& path)
{
    const QString filePath = QString::fromStdString(path);
    const QFileInfo info(filePath);
    // A missing file is an ordinary case and leaves no log line; a directory of that name is
    // refused here too.
    if (!info.exists() || !info.isFile()) {
        return false;
    }
    QByteArray bytes;
    QString readError;
    const utils::WholeFile::ReadResult read = utils::WholeFile::read(filePath, bytes, readError, kMaxSetFileBytes);
    if (read != utils::WholeFile::ReadResult::Read) {
        SHORTCUTS_LOG(ERROR) << "open shorcut config error: "
                             << (read == utils::WholeFile::ReadResult::TooLarge
                                     ? std::string("larger than ") + std::to_string(kMaxSetFileBytes) + " bytes"
                                     : readError.toStdString());
        return false;
    }
    ShortcutsConfig config;
    std::string error;
    if (!serialize::from_json(bytes.toStdString(), config, error)) {
        SHORTCUTS_LOG(ERROR) << "open shorcut config error: " << error;
        return false;
    }
    // Reached only with a fully parsed set: each earlier return leaves the handlers in use as they
    // were.
    return apply(config);
}

bool ShortcutsManager::apply(const ShortcutsConfig& config)
{
    try {
        // construct finishes before setHandlers starts, so when it throws, the previous handlers
        // stay installed. With no builder the set becomes empty, and that counts as success.
        setHandlers(m_builder != nullptr ? m_builder->construct(config) : Handlers());
        return true;
    } catch (const std::exception& exception) {
        SHORTCUTS_LOG(ERROR) << exception.what();
        return false;
    }
}

bool ShortcutsManager::reset()
{
    apply(defaultShortcutsConfig());
    return save();
}

bool ShortcutsManager::save() const
{
    if (settingsRoot() == nullptr) {
        SHORTCUTS_LOG(ERROR) << "settings nullptr";
        return false;
    }
    return saveAs(userFilePath().toStdString());
}

bool ShortcutsManager::saveAs(const std::string& path) const
{
    ShortcutsConfig config;
    try {
        // Hidden handlers are written too, since the full list is walked; otherwise their bindings
        // would be lost on the next load. The entries come out in handler id order, as setHandlers
        // sorted them.
        for (const auto& handler : m_allHandlers) {
            config.push_back({handler->key(), handler->modifiers(), handler->handlerId(),
                              static_cast<uint32_t>(handler->mouseButtons())});
        }
    } catch (const std::exception& exception) {
        SHORTCUTS_LOG(ERROR) << exception.what();
        return false;
    }
    const QString filePath = QString::fromStdString(path);
    // The directory is never made here: a set goes only where its place already is.
    if (!QFileInfo(filePath).absoluteDir().exists()) {
        return false;
    }
    // The text is built in memory first, so a set that fails to serialize never reaches the file.
    std::ostringstream text;
    std::string error;
    if (!serialize::to_json(config, text, error)) {
        if (!error.empty()) {
            SHORTCUTS_LOG(ERROR) << error;
        }
        return false;
    }
    QString writeError;
    const utils::WholeFile::WriteResult written =
        utils::WholeFile::write(filePath, QByteArray::fromStdString(text.str()), writeError);
    if (written == utils::WholeFile::WriteResult::CannotOpen) {
        return false;
    }
    if (written != utils::WholeFile::WriteResult::Written) {
        SHORTCUTS_LOG(ERROR) << writeError.toStdString();
        return false;
    }
    return true;
}

void ShortcutsManager::setHandlers(const Handlers& handlers)
{
    // Dispatch is off while the lists are rebuilt, and the earlier value is put back at the end: a
    // set loaded while dispatch was off does not turn it on.
    const bool dispatching = m_dispatchEnabled.exchange(false);
    m_allHandlers = handlers;
    // The order by id fixes both the row order and which handler is tried first for a press.
    // Handlers must not be null. With ids 5, 2, 9 and 5 hidden, the full list is 2, 5, 9 and the
    // shown one 2, 9, so row 1 is id 9.
    std::sort(m_allHandlers.begin(), m_allHandlers.end(),
              [](const auto& a, const auto& b) { return a->handlerId() < b->handlerId(); });
    m_shownHandlers.clear();
    for (const auto& handler : m_allHandlers) {
        if (!handler->isHide()) {
            m_shownHandlers.push_back(handler);
        }
    }
    m_dispatchEnabled.store(dispatching);
}

const ShortcutHandler* ShortcutsManager::shown(size_t index) const
{
    // The index is a row of the shown list, not a handler id. Past the end the result is null,
    // which the text getters turn into an empty string.
    return index < m_shownHandlers.size() ? m_shownHandlers[index].get() : nullptr;
}

QString ShortcutsManager::getDescription(size_t index) const
{
    const ShortcutHandler* handler = shown(index);
    return handler != nullptr ? handler->getDescription() : QString();
}

QString ShortcutsManager::getKeySequence(size_t index) const
{
    const ShortcutHandler* handler = shown(index);
    return handler != nullptr ? handler->getKeySequence() : QString();
}

QString ShortcutsManager::getMouseButtons(size_t index) const
{
    const ShortcutHandler* handler = shown(index);
    return handler != nullptr ? handler->getMouseButtons() : QString();
}

bool ShortcutsManager::setShortcut(size_t index, int key, unsigned int modifiers)
{
    if (index >= m_shownHandlers.size()) {
        return false;
    }
    // A combination belongs to one handler at most, so it is first taken from its holders, hidden
    // ones included. If row 0 has F1 and row 2 is given F1, row 0 drops to key 0 and both rows are
    // reported. Key 0 skips this step, as many handlers may be without a key.
    if (key != 0) {
        for (const auto& handler : m_allHandlers) {
            if (handler->key() == key && handler->modifiers() == modifiers) {
                handler->setKey(0, 0);
                handler->setChanged(true);
            }
        }
    }
    ShortcutHandler& target = *m_shownHandlers[index];
    // If the target already held this combination, the loop above has just cleared it, so it is
    // set again here.
    if (target.key() != key || target.modifiers() != modifiers) {
        target.setKey(key, modifiers);
        target.setChanged(true);
    }
    notifyChanged();
    // False here can also mean that the new binding is in use but could not be stored.
    return save();
}

bool ShortcutsManager::dissable(size_t index)
{
    return setShortcut(index, 0, 0);
}

bool ShortcutsManager::setMouseButtons(size_t index, int buttons)
{
    if (index >= m_shownHandlers.size()) {
        return false;
    }
    // Same rule as for keys: a button has one holder at most, while 0, no button, may be shared.
    if (buttons != 0) {
        for (const auto& handler : m_allHandlers) {
            if (handler->mouseButtons() == buttons) {
                handler->setMouseButtons(0);
                handler->setChanged(true);
            }
        }
    }
    ShortcutHandler& target = *m_shownHandlers[index];
    if (target.mouseButtons() != buttons) {
        target.setMouseButtons(buttons);
        target.setChanged(true);
    }
    notifyChanged();
    return save();
}

bool ShortcutsManager::dissableMouseHandler(size_t index)
{
    return setMouseButtons(index, 0);
}

void ShortcutsManager::notifyChanged()
{
    for (size_t i = 0; i < m_shownHandlers.size(); ++i) {
        ShortcutHandler& handler = *m_shownHandlers[i];
        if (!handler.isChanged()) {
            continue;
        }
        // Cleared before the call, so a callback that leads back here does not get the same row
        // twice. The flag is cleared even when there is no callback.
        handler.setChanged(false);
        if (m_callback != nullptr) {
            m_callback->onShortcutChanged(i);
        }
    }
}

bool ShortcutsManager::eventFilter(QObject* watched, QEvent* event)
{
    // Seen by the application's filter: only what is sent to the window counts (a key is then
    // sent on to the focused item, and would be seen twice).
    if (m_window != nullptr && watched != m_window) {
        return false;
    }
    if (event->type() == QEvent::KeyPress) {
        auto* keyEvent = static_cast<QKeyEvent*>(event);
        const int key = keyEvent->key();
        const auto modifiers = static_cast<unsigned int>(keyEvent->modifiers());
        if (m_keyCapture.load()) {
            // The exchange lets just one press claim the capture, and the flag is already down
            // when the callback runs, so the callback may start a new capture. A modifier pressed
            // alone leaves the flag up.
            if (!isCapturePassOver(key) && m_keyCapture.exchange(false) && m_callback != nullptr) {
                m_callback->onCapture(key, modifiers);
            }
            // During a capture no binding runs, even for a combination already in use, and the
            // press still travels on to the window.
            return QObject::eventFilter(watched, event);
        }
        if (m_dispatchEnabled.load() && key != 0 && !isTypedIntoATextField(*keyEvent)) {
            for (const auto& handler : m_allHandlers) {
                // Modifiers must match exactly: a binding for Ctrl+A does not answer to
                // Ctrl+Shift+A.
                if (handler->modifiers() == modifiers && handler->key() == key) {
                    handler->doRequest();
                    event->setAccepted(false);
                    // The press ends here, so the focused item does not act on it as well. The
                    // first match in id order is the only one run.
                    return true;
                }
            }
        }
        return QObject::eventFilter(watched, event);
    }
    if (event->type() == QEvent::MouseButtonPress) {
        const int button = static_cast<int>(static_cast<QMouseEvent*>(event)->button());
        // The left and right buttons keep their normal work in the interface: they are neither
        // captured nor dispatched, and a waiting mouse capture goes on waiting.
        if (button == Qt::NoButton || button == Qt::LeftButton || button == Qt::RightButton) {
            return QObject::eventFilter(watched, event);
        }
        if (m_mouseCapture.load()) {
            if (m_mouseCapture.exchange(false) && m_callback != nullptr) {
                m_callback->onMouseCapture(button);
            }
            return QObject::eventFilter(watched, event);
        }
        if (m_dispatchEnabled.load()) {
            for (const auto& handler : m_allHandlers) {
                // Compares the one button that caused this press, not the set of buttons held
                // down.
                if (handler->mouseButtons() == button) {
                    handler->doRequest();
                    event->setAccepted(false);
                    return true;
                }
            }
        }
        return QObject::eventFilter(watched, event);
    }
    return QObject::eventFilter(watched, event);
}

} // namespace velmora::ecs::gui
