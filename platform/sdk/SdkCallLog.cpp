/*
 * Keeps the recorded calls in one vector behind one mutex. Readers get copies, so a result stays
 * unchanged while other threads go on recording.
 */
#include "SdkCallLog.h"

#include <algorithm>

namespace platform {

void SdkCallLog::record(std::string entry)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_entries.push_back(std::move(entry));
}

std::vector<std::string> SdkCallLog::entries() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_entries;
}

std::vector<std::string> SdkCallLog::entriesStartingWith(const std::string& prefix) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    std::vector<std::string> out;
    for (const auto& entry : m_entries) {
        // Only the head of the entry is compared: a shorter entry does not match, and an empty
        // prefix matches every entry.
        if (entry.compare(0, prefix.size(), prefix) == 0) {
            out.push_back(entry);
        }
    }
    return out;
}

size_t SdkCallLog::count(const std::string& entry) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return static_cast<size_t>(std::count(m_entries.begin(), m_entries.end(), entry));
}

void SdkCallLog::clear()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_entries.clear();
}

} // namespace platform
