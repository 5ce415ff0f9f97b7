#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include <functional>

namespace ecs_test {

// Spins the event loop until `condition` holds or `timeoutMs` passes; true when it held.
// Waits on events, not on the clock: each turn processes what has arrived. The default bound is
// for a loaded machine, where a starved thread may need many seconds for what takes milliseconds
// alone; a condition that holds returns at once, so only a failing wait pays for it.
inline bool waitUntil(const std::function<bool()>& condition, int timeoutMs = 30000)
{
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > timeoutMs) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QThread::yieldCurrentThread();
    }
    return true;
}

} // namespace ecs_test
