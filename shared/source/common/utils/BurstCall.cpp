#include "utils/BurstCall.h"

#include <QObject>
#include <QThread>

#include <utility>

#include "utils/QueuedCall.h"

namespace velmora::ecs::utils {

BurstCall::BurstCall(QObject* receiver, std::function<void()> call)
    : m_receiver(receiver)
    , m_call(std::move(call))
{
}

void BurstCall::request()
{
    if (m_pending.exchange(true, std::memory_order_acq_rel)) {
        return;
    }
    QueuedCall::post(m_receiver, [this] {
        // Cleared before the call takes its data: whatever is stored after the take posts the
        // next call.
        m_pending.store(false, std::memory_order_release);
        m_call();
    });
}

bool BurstCall::canCallAtOnce() const
{
    return QThread::currentThread() == m_receiver->thread() && !isPending();
}

void BurstCall::callOrRequest()
{
    if (canCallAtOnce()) {
        m_call();
        return;
    }
    request();
}

} // namespace velmora::ecs::utils
