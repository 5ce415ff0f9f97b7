#pragma once

#include <mutex>
#include <string>
#include <vector>

namespace platform {

// The ordered record of every call the chart-engine stand-in received, shared by the
// wrapper, its managers and its scenes so that tests can read the order across them.
// Safe to use from any thread.
class SdkCallLog {
public:
    void record(std::string entry);
    std::vector<std::string> entries() const;
    // Entries that begin with `prefix`, in order.
    std::vector<std::string> entriesStartingWith(const std::string& prefix) const;
    size_t count(const std::string& entry) const;
    void clear();

private:
    mutable std::mutex m_mutex;
    std::vector<std::string> m_entries;
};

} // namespace platform
