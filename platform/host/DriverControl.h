#pragma once

#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QRectF>
#include <QQuickWindow>
#include <QString>
#include <QVariantList>

#include <functional>

namespace platform {

// What a --drive component may do in the main window beyond what the module's QML offers, as a
// navigator at the console would: find an object by its name, click an item or a point through
// the window's own input handling (so that whatever covers the item takes the click instead),
// press a key where the focus is, take a picture of the window and end the console as its own
// quit does. Published to the driver as "Driver".
class DriverControl : public QObject {
    Q_OBJECT
public:
    explicit DriverControl(QQuickWindow* window, QObject* parent = nullptr);

    // The first shown item of that name, else the first object of that name below the window,
    // items and popups alike; null when none.
    Q_INVOKABLE QObject* item(const QString& objectName) const;
    // A left click at the centre of a shown item; false when it is no item shown in the window.
    Q_INVOKABLE bool click(QObject* item) const;
    // A click at a point of the window, in its own coordinates; the left button unless another
    // Qt.MouseButton value is given (a trackball's extra buttons).
    Q_INVOKABLE void clickAt(qreal x, qreal y, int button = Qt::LeftButton) const;
    // The centre of an item in window coordinates; (0, 0) when it is no item of the window.
    Q_INVOKABLE QPointF centreOf(QObject* item) const;
    // Where an item lies in window coordinates; empty when it is no item of the window.
    Q_INVOKABLE QRectF rectOf(QObject* item) const;
    // A press and release of `key` (a Qt.Key_ value, with Qt modifier flags) sent to the window,
    // which hands it to the item with the active focus.
    Q_INVOKABLE void keyClick(int key, int modifiers = 0) const;
    // Whether a file exists: how a driver waits for a step taken outside the console (a stick
    // pulled out).
    Q_INVOKABLE bool fileExists(const QString& path) const;
    // The main chart scene's centre as [latitude, longitude]; empty when the host has no chart
    // engine or the scene has no centre.
    Q_INVOKABLE QVariantList mainSceneCentre() const;
    using CentreSource = std::function<QVariantList()>;
    void setMainSceneCentreSource(CentreSource source) { m_centre = std::move(source); }
    // The window as it is drawn now, written to path as PNG; false when it cannot be written.
    Q_INVOKABLE bool screenshot(const QString& path) const;
    // Ends the console as its own quit does.
    Q_INVOKABLE void quit() const;
    // How many events of an id the module sent, and how many came from linked consoles.
    Q_INVOKABLE int sentEvents(int id) const { return m_sentEvents ? m_sentEvents(id) : -1; }
    Q_INVOKABLE int peerEvents(int id) const { return m_peerEvents ? m_peerEvents(id) : -1; }
    using EventCounter = std::function<int(int)>;
    void setEventCounters(EventCounter sent, EventCounter fromPeers)
    {
        m_sentEvents = std::move(sent);
        m_peerEvents = std::move(fromPeers);
    }

private:
    void sendMouse(QEvent::Type type, const QPointF& at, Qt::MouseButton button, Qt::MouseButtons buttons) const;

    QPointer<QQuickWindow> m_window;
    CentreSource m_centre;
    EventCounter m_sentEvents;
    EventCounter m_peerEvents;
};

} // namespace platform
