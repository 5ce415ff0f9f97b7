#pragma once

#include <QGuiApplication>
#include <QQuickItem>
#include <QQuickWindow>

#include <gtest/gtest.h>

#include <atomic>

#include "TestUtils.h"
#include "host/ModuleHost.h"

namespace ecs_test {

// The module's main window as the stand-in host shows it.
inline QQuickWindow* mainWindow()
{
    for (QWindow* window : QGuiApplication::topLevelWindows()) {
        if (window->objectName() == "EcsWindow") {
            return qobject_cast<QQuickWindow*>(window);
        }
    }
    return nullptr;
}

// Through the visual tree too: the items a Repeater makes are no QObject children of the page.
inline QQuickItem* findItem(QQuickItem* item, const QString& name)
{
    if (item == nullptr) {
        return nullptr;
    }
    if (item->objectName() == name) {
        return item;
    }
    for (QQuickItem* child : item->childItems()) {
        if (QQuickItem* found = findItem(child, name)) {
            return found;
        }
    }
    return nullptr;
}

inline QObject* windowObject(const char* name)
{
    QQuickWindow* window = mainWindow();
    if (window == nullptr) {
        return nullptr;
    }
    if (QObject* object = window->findChild<QObject*>(QString::fromLatin1(name))) {
        return object;
    }
    return findItem(window->contentItem(), QString::fromLatin1(name));
}

// Starts the module and waits until both start-up phases are done and the window has drawn.
inline bool startAndWait(platform::ModuleHost& host)
{
    QString error;
    if (!host.load(&error) || !host.start()) {
        ADD_FAILURE() << "the module did not start: " << error.toStdString();
        return false;
    }
    if (!waitUntil([&] { return host.logger()->contains("AlertsManager in APP"); }, 60000)) {
        ADD_FAILURE() << "the chart scenes never became ready";
        return false;
    }
    QQuickWindow* window = mainWindow();
    if (window == nullptr) {
        ADD_FAILURE() << "no main window";
        return false;
    }
    std::atomic<int> frames{0};
    auto connection = QObject::connect(window, &QQuickWindow::frameSwapped, [&] { ++frames; });
    const bool drawn = waitUntil([&] { return frames >= 3; }, 20000);
    QObject::disconnect(connection);
    return drawn;
}

} // namespace ecs_test
