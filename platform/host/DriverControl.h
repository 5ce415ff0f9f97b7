#pragma once

#include <QObject>
#include <QPointF>
#include <QRectF>
#include <QString>

class QQuickItem;
class QQuickWindow;

namespace platform {

// What a driver QML file (--drive) is given as "Driver": items of the main window by object
// name, and mouse and key input as a user gives it, through the window's own event queue.
class DriverControl : public QObject {
    Q_OBJECT
public:
    explicit DriverControl(QQuickWindow* window, QObject* parent = nullptr);

    // The first visible item of that name, else the first of that name; null when none.
    Q_INVOKABLE QObject* item(const QString& name) const;
    Q_INVOKABLE bool click(QObject* item);
    Q_INVOKABLE void clickAt(double x, double y);
    Q_INVOKABLE QRectF rectOf(QObject* item) const;
    Q_INVOKABLE QPointF centreOf(QObject* item) const;
    Q_INVOKABLE void keyClick(int key, int modifiers = 0);
    Q_INVOKABLE bool fileExists(const QString& path) const;
    Q_INVOKABLE bool screenshot(const QString& path) const;
    // Ends the console as its own quit does.
    Q_INVOKABLE void quit();

private:
    QQuickWindow* m_window;
};

} // namespace platform
