#pragma once

#include <QObject>
#include <QPointF>
#include <QString>
#include <QVariantList>

class QQuickWindow;

namespace platform {

// What a --drive QML file may do beyond the module's own objects, as "HostDriver": find an
// object of the main window by its name, press and release the left button over an item or a
// point as a mouse would, and save a picture of the window.
class DriverInput : public QObject {
    Q_OBJECT
public:
    explicit DriverInput(QQuickWindow* window);

    // The first object of that name below the window, items and popups alike; null when none.
    Q_INVOKABLE QObject* find(const QString& objectName) const;
    // A click at the centre of a visible item, through the window's own input handling, so
    // that whatever covers the item takes the click instead; false when it is no shown item.
    Q_INVOKABLE bool click(QObject* item);
    // A click at a point of the window, in its own coordinates.
    Q_INVOKABLE void clickAt(qreal x, qreal y);
    // The centre of an item in window coordinates, as [x, y]; empty when it is no item.
    Q_INVOKABLE QVariantList centreOf(QObject* item) const;
    // Where an item lies in window coordinates, as [x, y, width, height]; empty when it is no item.
    Q_INVOKABLE QVariantList rectOf(QObject* item) const;
    // The window as drawn, saved as PNG.
    Q_INVOKABLE bool shoot(const QString& path) const;

private:
    void send(int type, const QPointF& at, Qt::MouseButtons buttons);

    QQuickWindow* m_window;
};

} // namespace platform
