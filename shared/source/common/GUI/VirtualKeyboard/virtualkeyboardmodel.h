#pragma once

#include <QObject>
#include <QTimer>
#include <QUrl>

#include <cstdint>
#include <string>
#include <vector>

#include "Settings/EcsSettings.h"

namespace velmora::ecs::gui {

// The four key pages of the on-screen keyboard.
struct KbdPathes {
    QUrl figureSign{QStringLiteral("qrc:/common/qml/VirtKeyboard/KbdFigureSign.qml")};
    QUrl sign{QStringLiteral("qrc:/common/qml/VirtKeyboard/KbdSign.qml")};
    QUrl english{QStringLiteral("qrc:/common/qml/VirtKeyboard/KbdEng.qml")};
    QUrl russian{QStringLiteral("qrc:/common/qml/VirtKeyboard/KbdRus.qml")};
};

// The on-screen keyboard of the touch console: whether it is shown, which key page it shows
// (the letter page follows the X server's keyboard group, so the screen and a physical keyboard
// type in the same layout), and the key presses it turns into key events for the focused item.
// Every X operation opens and closes its own display connection. GUI thread only.
class VirtualKeyboardModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool isShiftPressed READ isShiftPressed WRITE setIsShiftPressed NOTIFY isShiftPressedChanged)
    Q_PROPERTY(QUrl kbdSource READ kbdSource WRITE setKbdSource NOTIFY kbdSourceChanged)
    Q_PROPERTY(bool isKeyboardVisible READ isKeyboardVisible WRITE setIsKeyboardVisible NOTIFY
                   isKeyboardVisibleChanged)
public:
    // The key code of the language key on the letter pages.
    static constexpr int kChangeLayoutKey = 9999;
    static const std::vector<std::string> m_supportedSymbols;

    explicit VirtualKeyboardModel(QObject* parent = nullptr);

    bool isShiftPressed() const { return m_isShiftPressed; }
    void setIsShiftPressed(bool pressed);
    QUrl kbdSource() const { return m_kbdSource; }
    void setKbdSource(const QUrl& source);
    bool isKeyboardVisible() const { return m_isKeyboardVisible; }
    void setIsKeyboardVisible(bool visible);

    void setPathes(const KbdPathes& pathes) { m_pathes = pathes; }
    bool initialize();

    // The layouts of an X symbols name ("pc+us+ru:2+inet(evdev)" gives us and ru), one per group.
    static std::vector<std::string> splitSymbols(const std::string& symbolsName);
    const std::vector<std::string>& layoutSymbols() const { return m_symbols; }
    int groupCount() const { return m_groupCount; }
    int currentGroup() const { return m_group; }
    int visibilityCounter() const { return m_visibilityCounter; }

public slots:
    void btnClicked(Qt::Key key, QString text);
    void btnClicked(Qt::Key key);
    void forceClose();
    void setState(int state);
    void changeLayout();
    void onEcsSettingChanged(velmora::ecs::settings::EcsSettings::E_EcsSettings setting);

signals:
    void isShiftPressedChanged();
    void kbdSourceChanged();
    void isKeyboardVisibleChanged();

private slots:
    // Every 200 ms: the page of the chosen page state, the letters of the X server's group.
    void onLayoutTick();

private:
    void readKeyboard();
    bool isSupportedGroup() const;

    bool m_isShiftPressed = false;
    QUrl m_kbdSource;
    QTimer m_layoutTimer;
    int m_state = 0;
    bool m_isKeyboardVisible = false;
    int m_visibilityCounter = 0;
    bool m_enabled = false;
    KbdPathes m_pathes;
    uint8_t m_groupCount = 1;
    uint8_t m_group = 0;
    std::vector<std::string> m_symbols;
};

} // namespace velmora::ecs::gui
