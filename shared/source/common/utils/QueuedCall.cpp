#include "utils/QueuedCall.h"

#include <QMetaObject>
#include <QObject>

#include <memory>
#include <mutex>

namespace velmora::ecs::utils {

namespace {

struct HandedCall {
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
