/*
 * Drives an on-screen keyboard: it picks the key page, counts show and hide requests, and posts a
 * key event to the focused item for keys it does not handle itself. The constructor reads the
 * group count and layout names from the X server once; a timer then reads the current group and
 * maps it through those names to a letter page. Visibility requests pass the same group check, and
 * are ignored until initialize() has read the setting as on. setState only stores a number, which
 * the next timer tick turns into a page.
 */
#include "GUI/VirtualKeyboard/virtualkeyboardmodel.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QKeyEvent>

#include <algorithm>
#include <cctype>

#include "Settings/Settings.h"
#include "app/App.h"
#include "logger/Log.h"

// Xlib's macros (KeyPress, None, Bool, Status ...) would shadow Qt's names: the X headers come
// last and this file is compiled on its own.
#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#undef KeyPress
#undef KeyRelease
#undef None
#undef Bool
#undef Status
#undef FocusIn
#undef FocusOut

namespace velmora::ecs::gui {

using settings::EcsSettings;

// A layout named here counts as having a letter page. onLayoutTick shows the English page for each
// name but "ru", so a new name needs a branch there too.
const std::vector<std::string> VirtualKeyboardModel::m_supportedSymbols = {"us", "ru", "en"};

namespace {

// One connection to the default display for the span of one operation.
class DisplayConnection {
public:
    // A null name makes Xlib use the DISPLAY environment variable. The open can fail, so check
    // get() before calling readGroup.
    DisplayConnection() : m_display(XOpenDisplay(nullptr)) {}
    ~DisplayConnection()
    {
        if (m_display != nullptr) {
            XCloseDisplay(m_display);
        }
    }
    // A copy would close the same display a second time.
    DisplayConnection(const DisplayConnection&) = delete;
    DisplayConnection& operator=(const DisplayConnection&) = delete;

    Display* get() const { return m_display; }

    // The core keyboard's locked group, or false when the server does not answer.
    bool readGroup(uint8_t& group) const
    {
        XkbStateRec state{};
        if (XkbGetState(m_display, XkbUseCoreKbd, &state) != Success) {
            return false;
        }
        // This is the effective group, counted from 0. It is written only on success, so a failed
        // read leaves the caller's last known group.
        group = state.group;
        return true;
    }

private:
    Display* m_display;
};

// These parts of a symbols name are not layouts; kept in the list, they would shift later names
// away from their group numbers.
bool isExcludedSymbol(const std::string& token)
{
    return token == "group" || token == "inet" || token == "pc";
}

} // namespace

// In "pc+us+ru:2+inet(evdev)" the leading "pc" stands before the first separator and is skipped,
// "us" ends at the next '+', "ru" ends at ':', the "2" is passed over and "inet" is excluded at
// the end. Order matters, since m_group is used as an index into the result.
std::vector<std::string> VirtualKeyboardModel::splitSymbols(const std::string& symbolsName)
{
    std::vector<std::string> symbols;
    bool inToken = false;
    std::string token;
    std::string variant;
    auto endToken = [&] {
        if (!isExcludedSymbol(token)) {
            symbols.push_back(token);
        }
        token.clear();
        variant.clear();
    };
    // The inner loop moves i on to the ')', so a '_' or '+' inside parentheses does not split a
    // name.
    for (size_t i = 0; i < symbolsName.size(); ++i) {
        const char c = symbolsName[i];
        if (c == '+' || c == '_') {
            if (inToken) {
                endToken();
            }
            inToken = true;
        } else if (inToken) {
            if (std::isalpha(static_cast<unsigned char>(c)) != 0) {
                token += c;
            } else if (c == '(') {
                // A variant such as "(evdev)" belongs to its layout and is not kept.
                while (++i < symbolsName.size() && symbolsName[i] != ')') {
                    variant += symbolsName[i];
                }
                variant.clear();
            } else {
                // A group index (":2") ends the layout's name.
                endToken();
                inToken = false;
            }
        }
    }
    if (!token.empty() && !isExcludedSymbol(token)) {
        symbols.push_back(token);
    }
    return symbols;
}

VirtualKeyboardModel::VirtualKeyboardModel(QObject* parent) : QObject(parent)
{
    // Runs before the timer starts, because each group lookup needs m_symbols. If it fails, the
    // list stays empty and no letter page is chosen.
    readKeyboard();
    m_layoutTimer.setInterval(200);
    connect(&m_layoutTimer, &QTimer::timeout, this, &VirtualKeyboardModel::onLayoutTick, Qt::DirectConnection);
    m_layoutTimer.start();
}

void VirtualKeyboardModel::readKeyboard()
{
    DisplayConnection display;
    if (display.get() == nullptr) {
        ECS_LOG(ERROR) << "Failed to open Display";
        return;
    }
    display.readGroup(m_group);
    XkbDescPtr description = XkbAllocKeyboard();
    if (description == nullptr) {
        ECS_LOG(ERROR) << "Failed to get keyboard description.";
        return;
    }
    XkbGetControls(display.get(), XkbAllControlsMask, description);
    XkbGetNames(display.get(), XkbSymbolsNameMask, description);
    XkbGetNames(display.get(), XkbGroupNamesMask, description);
    if (description->names == nullptr) {
        ECS_LOG(ERROR) << "Failed to get keyboard description.";
    } else {
        if (description->ctrls != nullptr) {
            m_groupCount = description->ctrls->num_groups;
        } else {
            // Without controls, the groups are counted by name up to the first unnamed one: names
            // in slots 0 and 1 only give 2.
            uint8_t count = 0;
            while (count < XkbNumKbdGroups && description->names->groups[count] != 0) {
                ++count;
            }
            m_groupCount = count;
        }
        if (description->names->symbols != 0) {
            char* name = XGetAtomName(display.get(), description->names->symbols);
            if (name != nullptr) {
                const std::string symbolsName(name);
                XFree(name);
                if (!symbolsName.empty()) {
                    m_symbols = splitSymbols(symbolsName);
                }
            }
        }
    }
    // The parts go first: XFree releases only the outer structure, and with it the pointers to
    // them.
    XkbFreeControls(description, XkbAllControlsMask, True);
    XkbFreeNames(description, XkbSymbolsNameMask | XkbGroupNamesMask, True);
    XFree(description);
}

bool VirtualKeyboardModel::isSupportedGroup() const
{
    // The server can report a group beyond the names parsed at start, which then counts as
    // unsupported: with us and ru, group 2 gives false.
    return m_group < m_symbols.size() &&
           std::find(m_supportedSymbols.begin(), m_supportedSymbols.end(), m_symbols[m_group]) !=
               m_supportedSymbols.end();
}

void VirtualKeyboardModel::onLayoutTick()
{
    if (m_state == 1) {
        setKbdSource(m_pathes.figureSign);
        return;
    }
    if (m_state == 2) {
        setKbdSource(m_pathes.sign);
        return;
    }
    DisplayConnection display;
    // On failure or an unsupported layout the page stays as it was. m_group may already be
    // updated, and changeLayout counts on from it.
    if (display.get() == nullptr || !display.readGroup(m_group) || !isSupportedGroup()) {
        return;
    }
    const std::string& symbol = m_symbols[m_group];
    setKbdSource(symbol == "ru" ? m_pathes.russian : m_pathes.english);
}

void VirtualKeyboardModel::setIsShiftPressed(bool pressed)
{
    if (m_isShiftPressed == pressed) {
        return;
    }
    m_isShiftPressed = pressed;
    emit isShiftPressedChanged();
}

void VirtualKeyboardModel::setKbdSource(const QUrl& source)
{
    // The timer calls this up to five times a second; without the check each call would signal a
    // page change.
    if (m_kbdSource == source) {
        return;
    }
    m_kbdSource = source;
    emit kbdSourceChanged();
}

void VirtualKeyboardModel::setIsKeyboardVisible(bool visible)
{
    if (!m_enabled) {
        return;
    }
    {
        // Only a group that was read and is unsupported refuses the request; with no display or no
        // answer it goes through. The braces close the connection before the signal is emitted.
        DisplayConnection display;
        // A layout without a page of its own would type other letters than the screen shows.
        if (display.get() != nullptr && display.readGroup(m_group) && !isSupportedGroup()) {
            return;
        }
    }
    // Counts requests so that several users can share the keyboard: show, show, hide gives 1 and
    // it stays visible; a second hide gives 0 and it closes.
    m_visibilityCounter += visible ? 1 : -1;
    m_isKeyboardVisible = m_visibilityCounter > 0;
    emit isKeyboardVisibleChanged();
}

void VirtualKeyboardModel::forceClose()
{
    m_visibilityCounter = 0;
    m_isKeyboardVisible = false;
    emit isKeyboardVisibleChanged();
}

void VirtualKeyboardModel::setState(int state)
{
    m_state = state;
}

void VirtualKeyboardModel::btnClicked(Qt::Key key)
{
    btnClicked(key, QString());
}

void VirtualKeyboardModel::btnClicked(Qt::Key key, QString text)
{
    // Page keys are recognised by their text before anything is posted, so these labels are not
    // typed into the focused item.
    if (text == QLatin1String("abc")) {
        setState(0);
        return;
    }
    if (text == QLatin1String("?123")) {
        setState(1);
        return;
    }
    if (text == QLatin1String("=/<")) {
        setState(2);
        return;
    }
    if (static_cast<int>(key) == kChangeLayoutKey) {
        changeLayout();
        return;
    }
    if (key == Qt::Key_Shift) {
        setIsShiftPressed(text == QLatin1String("true"));
        return;
    }
    QObject* focus = QGuiApplication::focusObject();
    if (focus == nullptr) {
        ECS_LOG(DEBUG) << "no focused item for the key " << static_cast<int>(key);
        return;
    }
    const Qt::KeyboardModifiers modifiers = m_isShiftPressed ? Qt::ShiftModifier : Qt::NoModifier;
    // The event must be on the heap, as the queue takes ownership and deletes it after delivery.
    // Only a press is posted, with no matching release.
    QCoreApplication::postEvent(focus, new QKeyEvent(QEvent::KeyPress, key, modifiers, text, false, 1));
}

void VirtualKeyboardModel::changeLayout()
{
    // A description that reports no group leaves nothing to switch to.
    if (m_groupCount == 0) {
        return;
    }
    DisplayConnection display;
    if (display.get() == nullptr) {
        return;
    }
    // Wraps round to the first group: with 2 groups, group 1 gives 2 % 2 = 0. The zero check above
    // also keeps the % valid. m_group is not set here; a later read picks up the change.
    const auto next = static_cast<unsigned int>(static_cast<uint8_t>(m_group + 1) % m_groupCount);
    if (XkbLockGroup(display.get(), XkbUseCoreKbd, next)) {
        XFlush(display.get());
    }
}

bool VirtualKeyboardModel::initialize()
{
    App* app = App::GetInstance();
    settings::Settings* settingsRoot = app != nullptr ? app->GetSettings() : nullptr;
    if (settingsRoot == nullptr) {
        ECS_LOG(ERROR) << "settings nullptr";
        return false;
    }
    EcsSettings* ecs = settingsRoot->ecsSettings();
    if (ecs == nullptr) {
        ECS_LOG(ERROR) << "ecsSettings nullptr";
        return false;
    }
    // m_enabled is false until this line, so earlier visibility requests have no effect. The
    // unique connection lets initialize() run again without doubling the slot.
    m_enabled = ecs->getSetting(EcsSettings::SYSTEM_VIRTUALKBD).toBool();
    connect(ecs, &EcsSettings::settingChanged, this, &VirtualKeyboardModel::onEcsSettingChanged, Qt::UniqueConnection);
    return true;
}

void VirtualKeyboardModel::onEcsSettingChanged(EcsSettings::E_EcsSettings setting)
{
    if (setting != EcsSettings::SYSTEM_VIRTUALKBD) {
        return;
    }
    App* app = App::GetInstance();
    settings::Settings* settingsRoot = app != nullptr ? app->GetSettings() : nullptr;
    EcsSettings* ecs = settingsRoot != nullptr ? settingsRoot->ecsSettings() : nullptr;
    if (ecs == nullptr) {
        ECS_LOG(ERROR) << "ecsSettings nullptr";
        return;
    }
    m_enabled = ecs->getSetting(EcsSettings::SYSTEM_VIRTUALKBD).toBool();
    // Switching off closes the keyboard at once; switching on only lets later requests through.
    if (!m_enabled) {
        m_visibilityCounter = 0;
        m_isKeyboardVisible = false;
        emit isKeyboardVisibleChanged();
    }
}

} // namespace velmora::ecs::gui
