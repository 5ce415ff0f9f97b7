#pragma once

#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>
#include <QString>

namespace platform {

// What a --drive component may do in the main window beyond what the module's QML offers:
// find an item by its object name, click it as a user would (press and release at its centre,
// delivered to the window), press a key where the focus is, and take a picture of the window. Published to the driver as
// "Driver".
class DriverControl : public QObject {
    Q_OBJECT
public:
    explicit DriverControl(QQuickWindow* window, QObject* parent = nullptr);

    // The first item with this object name in the window's visual tree; null when none.
    Q_INVOKABLE QQuickItem* item(const QString& objectName) const;
    // A left click at the item's centre; false when the item is not shown in the window.
    Q_INVOKABLE bool click(QQuickItem* item) const;
    // A press and release of `key` (a Qt.Key_ value) sent to the window, which hands it to the
    // item with the active focus.
    Q_INVOKABLE void keyClick(int key) const;
    // Whether a file exists: how a driver waits for a step taken outside the console (a stick
    // pulled out).
    Q_INVOKABLE bool fileExists(const QString& path) const;
    // The window as it is drawn now, written to path as PNG; false when it cannot be written.
    Q_INVOKABLE bool screenshot(const QString& path) const;

private:
    QPointer<QQuickWindow> m_window;
};

} // namespace platform
