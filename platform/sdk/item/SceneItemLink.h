#pragma once

#include <QObject>
#include <QPointer>

#include <mutex>

namespace platform {

// A scene item as seen from other threads: the scene calls through it to ask for redraws and
// to report view changes, and the item cuts it when it is destroyed, so that no call reaches
// a dead item. Calls only post to the item's thread.
class SceneItemLink {
public:
    explicit SceneItemLink(QObject* item);
    void cut();
    // Runs `call` on the item's thread later, if the item still exists then.
    template <class F>
    void post(F call)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_item) {
            QMetaObject::invokeMethod(m_item, std::move(call), Qt::QueuedConnection);
        }
    }

private:
    std::mutex m_mutex;
    QObject* m_item;
};

} // namespace platform
