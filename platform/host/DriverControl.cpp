#include "host/DriverControl.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QQuickItem>
#include <QQuickWindow>

namespace platform {

namespace {

QQuickItem* findItem(QQuickItem* from, const QString& name, bool visibleOnly)
{
    if (from == nullptr) {
        return nullptr;
    }
    if (from->objectName() == name && (!visibleOnly || from->isVisible())) {
        return from;
    }
    for (QQuickItem* child : from->childItems()) {
        if (QQuickItem* found = findItem(child, name, visibleOnly)) {
            return found;
        }
    }
    return nullptr;
}

void sendMouse(QQuickWindow* window, QEvent::Type type, const QPointF& at)
{
    QMouseEvent event(type, at, at, window->mapToGlobal(at.toPoint()), Qt::LeftButton,
                      type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(window, &event);
}

} // namespace

DriverControl::DriverControl(QQuickWindow* window, QObject* parent) : QObject(parent), m_window(window) {}

QObject* DriverControl::item(const QString& name) const
{
    QQuickItem* root = m_window->contentItem();
    QQuickItem* found = findItem(root, name, true);
    return found != nullptr ? found : findItem(root, name, false);
}

QRectF DriverControl::rectOf(QObject* object) const
{
    auto* quick = qobject_cast<QQuickItem*>(object);
    if (quick == nullptr) {
        return {};
    }
    return quick->mapRectToScene(QRectF(0, 0, quick->width(), quick->height()));
}

QPointF DriverControl::centreOf(QObject* object) const
{
    return rectOf(object).center();
}

bool DriverControl::click(QObject* object)
{
    const QRectF rect = rectOf(object);
    if (rect.isEmpty()) {
        return false;
    }
    clickAt(rect.center().x(), rect.center().y());
    return true;
}

void DriverControl::clickAt(double x, double y)
{
    const QPointF at(x, y);
    sendMouse(m_window, QEvent::MouseMove, at);
    sendMouse(m_window, QEvent::MouseButtonPress, at);
    sendMouse(m_window, QEvent::MouseButtonRelease, at);
}

void DriverControl::keyClick(int key, int modifiers)
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::KeyboardModifiers(modifiers));
    QCoreApplication::sendEvent(m_window, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::KeyboardModifiers(modifiers));
    QCoreApplication::sendEvent(m_window, &release);
}

bool DriverControl::fileExists(const QString& path) const
{
    return QFileInfo::exists(path);
}

bool DriverControl::screenshot(const QString& path) const
{
    return m_window->grabWindow().save(path);
}

void DriverControl::quit()
{
    QCoreApplication::quit();
}

} // namespace platform
