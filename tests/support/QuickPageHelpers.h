#pragma once

#include <QCoreApplication>
#include <QDir>
#include <QObject>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <QtQuickTest/quicktest.h>

#include <functional>
#include <memory>

#include <gtest/gtest.h>

#include "TestUtils.h"

namespace ecs_test {

// Through the visual tree: the items a Repeater or a ListView makes are no QObject children
// of the page.
inline QQuickItem* findQuickItem(QQuickItem* root, const QString& name)
{
    if (root == nullptr) {
        return nullptr;
    }
    if (root->objectName() == name) {
        return root;
    }
    for (QQuickItem* child : root->childItems()) {
        if (QQuickItem* found = findQuickItem(child, name)) {
            return found;
        }
    }
    return nullptr;
}

// Every item of that name below root, in tree order: a name stands on each copy of a page
// that a stack or a loader keeps.
inline void collectQuickItems(QQuickItem* root, const QString& name, QList<QQuickItem*>& out)
{
    if (root == nullptr) {
        return;
    }
    if (root->objectName() == name) {
        out << root;
    }
    for (QQuickItem* child : root->childItems()) {
        collectQuickItems(child, name, out);
    }
}

// The item and every item above it are visible.
inline bool shownOnPage(QQuickItem* item)
{
    for (QQuickItem* i = item; i != nullptr; i = i->parentItem()) {
        if (!i->isVisible()) {
            return false;
        }
    }
    return item != nullptr;
}

// Waits until the item and the items above it have laid themselves out.
inline void settleItem(QQuickItem* item)
{
    for (; item != nullptr; item = item->parentItem()) {
        QQuickTest::qWaitForItemPolished(item, 2000);
    }
}

// The item and the items above it have laid themselves out: none waits for its polish.
inline bool laidOut(const QQuickItem* item)
{
    for (; item != nullptr; item = item->parentItem()) {
        if (QQuickTest::qIsPolishScheduled(item)) {
            return false;
        }
    }
    return true;
}

// Whether a click at the item's centre now would press it: shown, enabled and laid out. A page
// disables, hides or moves its controls in its own time (a refresh that showing it starts, a list
// laying out a row), so this is checked right before the click, with no event run in between.
inline bool clickable(QQuickItem* item)
{
    return shownOnPage(item) && item->isEnabled() && laidOut(item);
}

// The item that find gives, once it is clickable, or null when it is not within the bound. The
// caller clicks it at once: an event run first may take the clickability away again.
inline QQuickItem* whenClickable(const std::function<QQuickItem*()>& find, int timeoutMs = 30000)
{
    QQuickItem* item = nullptr;
    const bool ready = waitUntil(
        [&] {
            item = find();
            return clickable(item);
        },
        timeoutMs);
    return ready ? item : nullptr;
}

// Clicks the item's centre once it is clickable; false when it is not within the bound.
inline bool clickWhenClickable(QQuickWindow* window, const std::function<QQuickItem*()>& find,
                               Qt::KeyboardModifiers modifiers = Qt::NoModifier, int timeoutMs = 30000)
{
    QQuickItem* item = whenClickable(find, timeoutMs);
    if (item == nullptr) {
        return false;
    }
    QTest::mouseClick(window, Qt::LeftButton, modifiers,
                      item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint());
    QCoreApplication::processEvents();
    return true;
}

// Waits until the window has drawn a frame asked for now; false when it has not within the bound.
// A frame lays out every item still waiting for it, also those beside the one looked at whose
// size moves it (a list's header above its rows), which laidOut of that item does not see: after
// it, an item stands where the person at the screen sees it.
inline bool waitForFrame(QQuickWindow* window, int timeoutMs = 30000)
{
    if (window == nullptr) {
        return false;
    }
    // The window as context: a frame swapped on a render thread is seen on this one, and a call
    // queued from there may still come after the wait, so the flag outlives it.
    const auto drawn = std::make_shared<bool>(false);
    auto connection = QObject::connect(window, &QQuickWindow::frameSwapped, window, [drawn] { *drawn = true; });
    window->update();
    const bool shown = waitUntil([&drawn] { return *drawn; }, timeoutMs);
    QObject::disconnect(connection);
    return shown;
}

// A picture of the window as drawn, saved as name.png into ECS_SCREENSHOT_DIR when it is set.
inline void saveScreenshot(QQuickWindow* window, const char* name)
{
    const QString directory = qEnvironmentVariable("ECS_SCREENSHOT_DIR");
    if (directory.isEmpty() || window == nullptr) {
        return;
    }
    int frames = 0;
    auto connection = QObject::connect(window, &QQuickWindow::frameSwapped, [&] { ++frames; });
    window->update();
    waitUntil([&] { return frames >= 2; }, 3000);
    QObject::disconnect(connection);
    QDir().mkpath(directory);
    EXPECT_TRUE(window->grabWindow().save(directory + "/" + name + ".png")) << name;
}

} // namespace ecs_test
