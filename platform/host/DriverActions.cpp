#include "host/DriverActions.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QImage>
#include <QKeyEvent>
#include <QQuickItem>
#include <QQuickWindow>

namespace platform {

DriverActions::DriverActions(QQuickWindow* window, QObject* parent) : QObject(parent), m_window(window) {}

void DriverActions::keyClick(int key)
{
    if (m_window == nullptr) {
        return;
    }
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QCoreApplication::sendEvent(m_window, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
    QCoreApplication::sendEvent(m_window, &release);
}

namespace {
QQuickItem* findItem(QQuickItem* root, const QString& name)
{
    if (root == nullptr) {
        return nullptr;
    }
    if (root->objectName() == name) {
        return root;
    }
    for (QQuickItem* child : root->childItems()) {
        if (QQuickItem* found = findItem(child, name)) {
            return found;
        }
    }
    return nullptr;
}
} // namespace

QObject* DriverActions::item(const QString& objectName) const
{
    return m_window != nullptr ? findItem(m_window->contentItem(), objectName) : nullptr;
}

QVariantList DriverActions::mainSceneCentre() const
{
    return m_centre ? m_centre() : QVariantList();
}

bool DriverActions::fileExists(const QString& path) const
{
    return QFileInfo::exists(path);
}

bool DriverActions::screenshot(const QString& path)
{
    if (m_window == nullptr) {
        return false;
    }
    const QImage image = m_window->grabWindow();
    return !image.isNull() && image.save(path);
}

} // namespace platform
