#include "DriverControl.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>

namespace platform {

namespace {

QQuickItem* findItem(QQuickItem* item, const QString& name)
{
    if (item == nullptr) {
        return nullptr;
    }
    if (item->objectName() == name) {
        return item;
    }
    // The visual tree: the items a Repeater or a Loader makes are no QObject children.
    for (QQuickItem* child : item->childItems()) {
        if (QQuickItem* found = findItem(child, name)) {
            return found;
        }
    }
    return nullptr;
}

} // namespace

DriverControl::DriverControl(QQuickWindow* window, QObject* parent) : QObject(parent), m_window(window) {}

QQuickItem* DriverControl::item(const QString& objectName) const
{
    return m_window ? findItem(m_window->contentItem(), objectName) : nullptr;
}

bool DriverControl::click(QQuickItem* item) const
{
    if (!m_window || item == nullptr || item->window() != m_window || !item->isVisible()) {
        return false;
    }
    const QPointF at = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
    const QPointF global = m_window->mapToGlobal(at.toPoint());
    QMouseEvent press(QEvent::MouseButtonPress, at, at, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, at, at, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(m_window, &press);
    QCoreApplication::sendEvent(m_window, &release);
    return true;
}

void DriverControl::keyClick(int key) const
{
    if (!m_window) {
        return;
    }
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QCoreApplication::sendEvent(m_window, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
    QCoreApplication::sendEvent(m_window, &release);
}

bool DriverControl::fileExists(const QString& path) const
{
    return QFileInfo::exists(path);
}

bool DriverControl::screenshot(const QString& path) const
{
    if (!m_window) {
        return false;
    }
    const QImage image = m_window->grabWindow();
    return !image.isNull() && image.save(path, "PNG");
}

} // namespace platform
