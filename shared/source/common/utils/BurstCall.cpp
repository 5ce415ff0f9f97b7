#include "utils/BurstCall.h"

#include <QObject>
#include <QThread>
#include <QTimer>

#include <utility>

#include "utils/QueuedCall.h"

namespace velmora::ecs::utils {

BurstCall::BurstCall(QObject* receiver, std::function<void()> call, int minIntervalMs)
    : m_receiver(receiver)
    , m_call(std::move(call))
    , m_minIntervalMs(minIntervalMs)
{
}

void BurstCall::request()
{
    if (m_pending.exchange(true, std::memory_order_acq_rel)) {
        return;
    }
    QueuedCall::post(m_receiver, [this] { callNowOrAfterInterval(); });
}

void BurstCall::callNowOrAfterInterval()
{
    if (m_minIntervalMs > 0 && m_lastCall.isValid()) {
        const qint64 left = m_minIntervalMs - m_lastCall.elapsed();
        if (left > 0) {
            // Still pending: what comes meanwhile joins this call. The receiver as the timer's
            // context drops it with the receiver.
            QTimer::singleShot(static_cast<int>(left), m_receiver, [this] { call(); });
            return;
        }
    }
    call();
}

void BurstCall::call()
{
    // Cleared before the call takes its data: whatever is stored after the take posts the next
    // call.
    m_pending.store(false, std::memory_order_release);
    if (m_minIntervalMs > 0) {
        m_lastCall.start();
    }
    m_call();
}

bool BurstCall::canCallAtOnce() const
{
    return QThread::currentThread() == m_receiver->thread() && !isPending();
}

void BurstCall::callOrRequest()
{
    if (canCallAtOnce()) {
        call();
        return;
    }
    request();
}

} // namespace velmora::ecs::utils
