#pragma once

#include <QObject>
#include <QPointer>
#include <QWindow>
#include <QString>

#include <atomic>
#include <deque>
#include <memory>
#include <string>

#include "GUI/Shortcuts/ShortcutsConfigItem.h"

class QWindow;

namespace velmora::ecs::gui {

class IShortcutsManagerCallback;
class ShortcutHandler;
class ShortcutHandlersBuilder;

// Owns the console's shortcut handlers, keeps their bindings in the user's file, runs the
// handler a press of the main window matches and serves the settings page: the shown rows,
// capture of the next key or button, rebinding, and binding sets read and written. GUI thread.
class ShortcutsManager : public QObject {
    Q_OBJECT
public:
    using Handlers = std::deque<std::shared_ptr<ShortcutHandler>>;

    // A set file larger than this is refused unread: sets come from removable media.
    static constexpr qint64 kMaxSetFileBytes = 1024 * 1024;

    ShortcutsManager(QObject* parent, const QString& fileName, std::shared_ptr<ShortcutHandlersBuilder> builder);
    ~ShortcutsManager() override;

    // Loads the user's bindings and watches the window's presses; false for no window.
    bool initialize(QWindow* window);
    void load();
    // Applies the set of a file; never writes. False, with the handlers unchanged, when the
    // file is missing, too large or invalid.
    bool open(const std::string& path);
    bool reset();
    bool save() const;
    // Writes the set whole or not at all: on failure the old file stays.
    bool saveAs(const std::string& path) const;
    void setHandlers(const Handlers& handlers);

    size_t getCountHandlers() const { return m_shownHandlers.size(); }
    QString getDescription(size_t index) const;
    QString getKeySequence(size_t index) const;
    QString getMouseButtons(size_t index) const;

    bool setShortcut(size_t index, int key, unsigned int modifiers);
    bool dissable(size_t index);
    bool setMouseButtons(size_t index, int buttons);
    bool dissableMouseHandler(size_t index);
    void notifyChanged();

    const Handlers& allHandlers() const { return m_allHandlers; }
    const Handlers& shownHandlers() const { return m_shownHandlers; }

    bool eventFilter(QObject* watched, QEvent* event) override;

    std::atomic<bool> m_dispatchEnabled{false};
    std::atomic<bool> m_keyCapture{false};
    std::atomic<bool> m_mouseCapture{false};
    IShortcutsManagerCallback* m_callback = nullptr;

private:
    // Builds and installs a set; false (logged) when that throws.
    bool apply(const ShortcutsConfig& config);
    QString userFilePath() const;
    const ShortcutHandler* shown(size_t index) const;

    QPointer<QWindow> m_window;
    QString m_fileName;
    std::shared_ptr<ShortcutHandlersBuilder> m_builder;
    Handlers m_allHandlers;
    Handlers m_shownHandlers;
};

} // namespace velmora::ecs::gui
