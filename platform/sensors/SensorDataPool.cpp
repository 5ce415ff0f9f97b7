#include "sensors/SensorDataPool.h"

#include <atomic>

namespace platform {

namespace sd = velmora::sensors;

SensorDataPool& SensorDataPool::local()
{
    thread_local SensorDataPool pool;
    return pool;
}

std::vector<std::shared_ptr<sd::SensorData>>* SensorDataPool::keptOf(const std::type_info* type)
{
    for (auto& [kind, kept] : m_kept) {
        if (kind == type) {
            return &kept;
        }
    }
    return nullptr;
}

void SensorDataPool::keep(std::shared_ptr<sd::SensorData> record)
{
    // Held elsewhere, it is someone's datum still; there are no weak references to records.
    if (record == nullptr || record.use_count() != 1) {
        return;
    }
    // What the last other holder did with it is seen before it is filled again.
    std::atomic_thread_fence(std::memory_order_acquire);
    const std::type_info* type = &typeid(*record);
    std::vector<std::shared_ptr<sd::SensorData>>* kept = keptOf(type);
    if (kept == nullptr) {
        kept = &m_kept.emplace_back(type, std::vector<std::shared_ptr<sd::SensorData>>()).second;
    }
    if (kept->size() < kKeptPerType) {
#if defined(__GNUC__)
        // Its sentence is written again soon, and was last touched long ago.
        __builtin_prefetch(record->sentence.data(), 1);
#endif
        kept->push_back(std::move(record));
    }
}

void SensorDataPool::keep(Payload payload)
{
    if (payload == nullptr || payload.use_count() != 1) {
        return;
    }
    std::atomic_thread_fence(std::memory_order_acquire);
    // The event was made apart from the payload that holds it, and is no constant: it may be
    // changed through the only reference there is.
    auto* event = const_cast<sd::SensorDataEvent*>(std::any_cast<sd::SensorDataEvent>(payload.get()));
    if (event == nullptr) {
        return;
    }
    keep(std::move(event->data));
    if (m_payloads.size() < kKeptPayloads) {
        m_payloads.push_back(std::move(payload));
    }
}

SensorDataPool::Payload SensorDataPool::takeDatum(sd::SensorDataEvent*& event)
{
    // Copied from one made once: a new event would read the clock for its stamp, which the
    // caller sets anyway.
    static const sd::SensorDataEvent kBlank;
    if (m_payloads.empty()) {
        Payload payload = std::make_shared<const std::any>(kBlank);
        event = const_cast<sd::SensorDataEvent*>(std::any_cast<sd::SensorDataEvent>(payload.get()));
        return payload;
    }
    Payload payload = std::move(m_payloads.back());
    m_payloads.pop_back();
    event = const_cast<sd::SensorDataEvent*>(std::any_cast<sd::SensorDataEvent>(payload.get()));
    // Assigned, not built anew, as a record is: nothing of the datum it held before is left,
    // and the sensor's name keeps its memory.
    *event = kBlank;
    return payload;
}

size_t SensorDataPool::keptRecords() const
{
    size_t count = 0;
    for (const auto& entry : m_kept) {
        count += entry.second.size();
    }
    return count;
}

} // namespace platform
