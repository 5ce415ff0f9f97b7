#pragma once

#include <any>
#include <cstddef>
#include <memory>
#include <typeinfo>
#include <utility>
#include <vector>

#include "sensors/SensorData.h"

namespace platform {

// Sensor records, and the payloads their events travel in, that nothing holds any more, kept to
// be filled again: a flood of lines makes and lets go of a record, its sentence, its event and
// the event's shared payload for every datum, on the reader's thread and read on the delivery
// thread. Filled again, they cost no allocation and keep the memory of their texts. Each thread
// has its own pool; what one thread gives back is filled again on it only.
class SensorDataPool {
public:
    using Payload = std::shared_ptr<const std::any>;

    // The pool of the calling thread.
    static SensorDataPool& local();

    // A record as a new one would be: a kept one of the type made again, or a new one.
    template <class Record>
    std::shared_ptr<Record> takeRecord()
    {
        std::vector<std::shared_ptr<velmora::sensors::SensorData>>* kept = keptOf(&typeid(Record));
        if (kept == nullptr || kept->empty()) {
            return std::make_shared<Record>();
        }
        std::shared_ptr<Record> record = std::static_pointer_cast<Record>(std::move(kept->back()));
        kept->pop_back();
        // Assigned, not built anew: the texts keep their memory.
        *record = Record();
        return record;
    }

    // A payload holding a blank sensor datum's event for the caller to fill, `event` pointing at
    // it: a kept one made blank again, or a new one. The event is the caller's to change until
    // the payload is handed on.
    Payload takeDatum(velmora::sensors::SensorDataEvent*& event);

    // Kept when nothing else holds the record, up to kKeptPerType of a type; let go otherwise.
    void keep(std::shared_ptr<velmora::sensors::SensorData> record);
    // Kept when nothing else holds the payload and it holds a sensor datum's event, whose record
    // is kept as above; let go otherwise.
    void keep(Payload payload);

    size_t keptRecords() const;
    size_t keptPayloads() const { return m_payloads.size(); }

    // About what a flood lets go of between two hand-overs of its data.
    static constexpr size_t kKeptPerType = 512;
    static constexpr size_t kKeptPayloads = 2048;

private:
    // By the address of the type's description: comparing descriptions may compare their names.
    // A type described twice (made in a plugin and here) is kept twice, and made again from
    // where it was made.
    std::vector<std::shared_ptr<velmora::sensors::SensorData>>* keptOf(const std::type_info* type);

    // A few record types: a short list, looked at with every record.
    std::vector<std::pair<const std::type_info*, std::vector<std::shared_ptr<velmora::sensors::SensorData>>>> m_kept;
    std::vector<Payload> m_payloads;
};

} // namespace platform
