#include "DriverControl.h"

#include <cmath>

#include <QCoreApplication>
#include <QFileInfo>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QQuickItem>

namespace platform {

namespace {

// The visual tree: the items a Repeater or a Loader makes are no QObject children, while
// popups and other non-visual objects are the object children of their items.
QObject* findBelow(QQuickItem* item, const QString& name)
{
    if (item == nullptr) {
        return nullptr;
    }
    if (item->objectName() == name) {
        return item;
    }
    if (QObject* child = item->findChild<QObject*>(name)) {
        return child;
    }
    for (QQuickItem* child : item->childItems()) {
        if (QObject* found = findBelow(child, name)) {
            return found;
        }
    }
    return nullptr;
}

QQuickItem* findShown(QQuickItem* item, const QString& name)
{
    if (item == nullptr || !item->isVisible()) {
        return nullptr;
    }
    if (item->objectName() == name) {
        return item;
    }
    for (QQuickItem* child : item->childItems()) {
        if (QQuickItem* found = findShown(child, name)) {
            return found;
        }
    }
    return nullptr;
}

} // namespace

DriverControl::DriverControl(QQuickWindow* window, QObject* parent) : QObject(parent), m_window(window) {}

QObject* DriverControl::item(const QString& objectName) const
{
    if (!m_window) {
        return nullptr;
    }
    if (QQuickItem* shown = findShown(m_window->contentItem(), objectName)) {
        return shown;
    }
    if (QObject* found = m_window->findChild<QObject*>(objectName)) {
        return found;
    }
    return findBelow(m_window->contentItem(), objectName);
}

QRectF DriverControl::rectOf(QObject* object) const
{
    auto* item = qobject_cast<QQuickItem*>(object);
    if (!m_window || item == nullptr || item->window() != m_window) {
        return {};
    }
    return item->mapRectToScene(QRectF(0.0, 0.0, item->width(), item->height()));
}

QPointF DriverControl::centreOf(QObject* object) const
{
    return rectOf(object).center();
}

bool DriverControl::click(QObject* object) const
{
    auto* item = qobject_cast<QQuickItem*>(object);
    if (!m_window || item == nullptr || item->window() != m_window || !item->isVisible()) {
        return false;
    }
    const QPointF centre = centreOf(item);
    clickAt(centre.x(), centre.y());
    return true;
}

void DriverControl::clickAt(qreal x, qreal y, int button) const
{
    if (!m_window) {
        return;
    }
    if (!std::isfinite(x) || !std::isfinite(y)) {
        qWarning("driver: click at a point that is not a number (%f, %f) refused", x, y);
        return;
    }
    const QPointF at(x, y);
    const auto pressed = static_cast<Qt::MouseButton>(button);
    sendMouse(QEvent::MouseMove, at, Qt::NoButton, Qt::NoButton);
    sendMouse(QEvent::MouseButtonPress, at, pressed, pressed);
    sendMouse(QEvent::MouseButtonRelease, at, pressed, Qt::NoButton);
}

void DriverControl::sendMouse(QEvent::Type type, const QPointF& at, Qt::MouseButton button,
                              Qt::MouseButtons buttons) const
{
    QMouseEvent event(type, at, at, m_window->mapToGlobal(at.toPoint()), button, buttons, Qt::NoModifier);
    QCoreApplication::sendEvent(m_window, &event);
}

void DriverControl::keyClick(int key, int modifiers) const
{
    if (!m_window) {
        return;
    }
    // A printable key carries its character, as a keyboard's does, so that text fields take it.
    QString text;
    if (key >= Qt::Key_Space && key <= Qt::Key_ydiaeresis && (key <= Qt::Key_AsciiTilde || key >= Qt::Key_nobreakspace) &&
        (modifiers & ~Qt::ShiftModifier) == 0) {
        const QChar character(key);
        text = (modifiers & Qt::ShiftModifier) ? QString(character.toUpper()) : QString(character.toLower());
    }
    QKeyEvent press(QEvent::KeyPress, key, Qt::KeyboardModifiers(modifiers), text);
    QCoreApplication::sendEvent(m_window, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::KeyboardModifiers(modifiers), text);
    QCoreApplication::sendEvent(m_window, &release);
}

bool DriverControl::fileExists(const QString& path) const
{
    return QFileInfo::exists(path);
}

QVariantList DriverControl::mainSceneCentre() const
{
    return m_centre ? m_centre() : QVariantList();
}

bool DriverControl::screenshot(const QString& path) const
{
    if (!m_window) {
        return false;
    }
    const QImage image = m_window->grabWindow();
    return !image.isNull() && image.save(path, "PNG");
}

void DriverControl::quit() const
{
    QCoreApplication::quit();
}

} // namespace platform
