#pragma once

#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QQuickWindow>
#include <QString>
#include <QVariantList>

namespace platform {

// What a --drive component may do in the main window beyond what the module's QML offers, as a
// navigator at the console would: find an object by its name, click an item or a point through
// the window's own input handling (so that whatever covers the item takes the click instead),
// press a key where the focus is, and take a picture of the window. Published to the driver as
// "Driver".
class DriverControl : public QObject {
    Q_OBJECT
public:
    explicit DriverControl(QQuickWindow* window, QObject* parent = nullptr);

    // The first object with this name below the window, items and popups alike; null when none.
    Q_INVOKABLE QObject* item(const QString& objectName) const;
    // A left click at the centre of a shown item; false when it is no item shown in the window.
    Q_INVOKABLE bool click(QObject* item) const;
    // A click at a point of the window, in its own coordinates; the left button unless another
    // Qt.MouseButton value is given (a trackball's extra buttons).
    Q_INVOKABLE void clickAt(qreal x, qreal y, int button = Qt::LeftButton) const;
    // The centre of an item in window coordinates, as [x, y]; empty when it is no item.
    Q_INVOKABLE QVariantList centreOf(QObject* item) const;
    // Where an item lies in window coordinates, as [x, y, width, height]; empty when it is no item.
    Q_INVOKABLE QVariantList rectOf(QObject* item) const;
    // A press and release of `key` (a Qt.Key_ value) sent to the window, which hands it to the
    // item with the active focus; `modifiers` are Qt.KeyboardModifier flags held with it.
    Q_INVOKABLE void keyClick(int key, int modifiers = 0) const;
    // Whether a file exists: how a driver waits for a step taken outside the console (a stick
    // pulled out).
    Q_INVOKABLE bool fileExists(const QString& path) const;
    // The window as it is drawn now, written to path as PNG; false when it cannot be written.
    Q_INVOKABLE bool screenshot(const QString& path) const;

private:
    void sendMouse(QEvent::Type type, const QPointF& at, Qt::MouseButton button, Qt::MouseButtons buttons) const;

    QPointer<QQuickWindow> m_window;
};

} // namespace platform
