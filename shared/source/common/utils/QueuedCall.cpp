#include "utils/QueuedCall.h"

#include <QMetaObject>
#include <QObject>

#include <memory>
#include <mutex>

namespace velmora::ecs::utils {

namespace {

// Whichever thread drops the last reference destroys the call: the receiving thread once it has
// run, the posting thread when the receiver ran it before the posting thread let go, or the
// thread that discards a call whose receiver is gone. The destruction takes the mutex too, so that
// it is ordered after the other thread's move out of the call or into it.
struct HandedCall {
    ~HandedCall()
    {
        std::lock_guard<std::mutex> lock(mutex);
        call = nullptr;
    }
    std::mutex mutex;
    std::function<void()> call;
};

} // namespace

void QueuedCall::post(QObject* receiver, std::function<void()> call)
{
    if (receiver == nullptr || !call) {
        return;
    }
    auto handed = std::make_shared<HandedCall>();
    {
        std::lock_guard<std::mutex> lock(handed->mutex);
        handed->call = std::move(call);
    }
    QMetaObject::invokeMethod(
        receiver,
        [handed] {
            std::function<void()> received;
            {
                std::lock_guard<std::mutex> lock(handed->mutex);
                received = std::move(handed->call);
            }
            if (received) {
                received();
            }
        },
        Qt::QueuedConnection);
}

} // namespace velmora::ecs::utils
