/*
 * Holds one alert whose data changes in place while other code reads it. m_mutex guards m_data and
 * m_property; the key and the raise time are const and are read without it. setData swaps in a
 * whole new state, and the getters copy values out, so no caller keeps a reference into guarded
 * data.
 */
#include "bam/StandInAlert.h"

#include <utility>

namespace platform {

using namespace velmora::bam;

StandInAlert::StandInAlert(std::shared_ptr<IAlertKey> key, int64_t raisedMs, Data data)
    : m_key(std::move(key))
    , m_raisedMs(raisedMs)
    , m_data(std::move(data))
{
}

std::shared_ptr<IAlertKey> StandInAlert::key() const
{
    return m_key;
}

int StandInAlert::state() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_data.state;
}

int StandInAlert::priority() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_data.priority;
}

int StandInAlert::category() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_data.category;
}

std::string StandInAlert::name() const
{
    return m_key ? m_key->name() : std::string();
}

std::wstring StandInAlert::message() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_data.description;
}

std::wstring StandInAlert::title() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_data.title;
}

std::wstring StandInAlert::shortText() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_data.shortText;
}

// Integer division truncates toward zero, which would turn -1 ms into 0. Adding 999 first gives
// -(1000 / 1000) = -1, while -1000 ms gives -(1999 / 1000) = -1.
int64_t StandInAlert::raisedTime() const
{
    // Whole seconds, rounded down also before 1970.
    return m_raisedMs >= 0 ? m_raisedMs / 1000 : -((-m_raisedMs + 999) / 1000);
}

bool StandInAlert::isActive() const
{
    // One read serves all four comparisons, so an update in between cannot mix two states. state()
    // takes the non-recursive m_mutex itself, so it must not be held here.
    const int current = state();
    return current == ActiveUnacknowledged || current == Silenced || current == Acknowledged ||
           current == ResponsibilityTransferred;
}

bool StandInAlert::isAcknowledged() const
{
    return state() == Acknowledged;
}

bool StandInAlert::isSilenced() const
{
    return state() == Silenced;
}

bool StandInAlert::isHidden() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_data.hidden;
}

void StandInAlert::setProperty(std::any value)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_property = std::move(value);
}

std::any StandInAlert::getProperty() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_property;
}

StandInAlert::Data StandInAlert::data() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_data;
}

// Replaces all fields at once, so the caller passes a complete Data; the property stays.
void StandInAlert::setData(const Data& data)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_data = data;
}

} // namespace platform
