/*
 * Finds objects of one QQuickWindow by name, turns items into scene coordinates and feeds the
 * window synthetic left clicks. click() takes its point from centreOf() and goes on through
 * clickAt() to send(), which hands each mouse event straight to the window. The window is also the
 * QObject parent, so it deletes this object when it goes.
 */
#include "DriverInput.h"

#include <QCoreApplication>
#include <QImage>
#include <QMouseEvent>
#include <QQuickItem>
#include <QQuickWindow>
#include <QVariantList>

namespace platform {

DriverInput::DriverInput(QQuickWindow* window) : QObject(window), m_window(window) {}

namespace {

// Items that a loader made are children of the item tree only; their popups and other
// non-visual objects are their own object children.
QObject* findBelow(QQuickItem* item, const QString& objectName)
{
    if (item->objectName() == objectName) {
        return item;
    }
    if (QObject* child = item->findChild<QObject*>(objectName)) {
        return child;
    }
    // findChild() follows QObject parents and childItems() the visual tree. The two can differ, so
    // each visual child is searched anew, depth first.
    for (QQuickItem* child : item->childItems()) {
        if (QObject* found = findBelow(child, objectName)) {
            return found;
        }
    }
    return nullptr;
}

} // namespace

QObject* DriverInput::find(const QString& objectName) const
{
    if (QObject* found = m_window->findChild<QObject*>(objectName)) {
        return found;
    }
    return findBelow(m_window->contentItem(), objectName);
}

QVariantList DriverInput::centreOf(QObject* object) const
{
    auto* item = qobject_cast<QQuickItem*>(object);
    if (item == nullptr || item->window() != m_window) {
        return {};
    }
    // The mapping applies scale and rotation too; an item 40 by 20 is asked for its point (20,
    // 10).
    const QPointF centre = item->mapToScene(QPointF(item->width() / 2.0, item->height() / 2.0));
    return {centre.x(), centre.y()};
}

QVariantList DriverInput::rectOf(QObject* object) const
{
    auto* item = qobject_cast<QQuickItem*>(object);
    if (item == nullptr || item->window() != m_window) {
        return {};
    }
    const QRectF rect = item->mapRectToScene(QRectF(0.0, 0.0, item->width(), item->height()));
    return {rect.x(), rect.y(), rect.width(), rect.height()};
}

bool DriverInput::click(QObject* object)
{
    auto* item = qobject_cast<QQuickItem*>(object);
    if (item == nullptr || item->window() != m_window || !item->isVisible()) {
        return false;
    }
    // The checks above include those of centreOf(), so the list has both entries.
    const QVariantList centre = centreOf(item);
    clickAt(centre.at(0).toReal(), centre.at(1).toReal());
    return true;
}

void DriverInput::clickAt(qreal x, qreal y)
{
    const QPointF at(x, y);
    send(QEvent::MouseMove, at, Qt::NoButton);
    send(QEvent::MouseButtonPress, at, Qt::LeftButton);
    // The last argument holds the buttons still down after the event, so a release of the left
    // button passes none.
    send(QEvent::MouseButtonRelease, at, Qt::NoButton);
}

void DriverInput::send(int type, const QPointF& at, Qt::MouseButtons buttons)
{
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(static_cast<QEvent::Type>(type), at, at, m_window->mapToGlobal(at.toPoint()), button, buttons,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(m_window, &event);
}

bool DriverInput::shoot(const QString& path) const
{
    return m_window->grabWindow().save(path);
}

} // namespace platform
