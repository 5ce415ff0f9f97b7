#include "sensors/InputDiagnostics.h"

#include <algorithm>
#include <limits>

namespace platform {

std::optional<InputDiagnostics::Reason> InputDiagnostics::reasonOf(LineFault fault)
{
    switch (fault) {
    case LineFault::BadChecksumField:
        return Reason::Checksum;
    case LineFault::TooLong:
        return Reason::TooLong;
    case LineFault::NoFraming:
    case LineFault::Binary:
    case LineFault::Truncated:
    case LineFault::MissingFields:
    case LineFault::EmptyFields:
    case LineFault::BadValue:
        return Reason::UnreadableField;
    case LineFault::OutOfRange:
        return Reason::OutOfRange;
    case LineFault::Unhandled:
        return Reason::UnknownSentence;
    default:
        return std::nullopt;
    }
}

const char* InputDiagnostics::reasonName(Reason reason)
{
    switch (reason) {
    case Reason::Checksum: return "checksum";
    case Reason::TooLong: return "too long";
    case Reason::UnreadableField: return "unreadable field";
    case Reason::OutOfRange: return "out of range";
    case Reason::UnknownSentence: return "unknown sentence";
    case Reason::Count: break;
    }
    return "?";
}

void InputDiagnostics::count(const std::string& source, Reason reason)
{
    Entry& entry = m_sources[source];
    ++entry.counts[static_cast<size_t>(reason)];
    entry.pending = true;
}

void InputDiagnostics::takeDue(int64_t nowMs, std::vector<std::string>& lines)
{
    for (auto& [source, entry] : m_sources) {
        if (!entry.pending || (entry.reported && nowMs < entry.lastReportMs + kPeriodMs)) {
            continue;
        }
        std::string text = "sensor input from " + source + ": lines refused since the last report:";
        for (size_t i = 0; i < entry.counts.size(); ++i) {
            text += std::string(i == 0 ? " " : ", ") + reasonName(static_cast<Reason>(i)) + " " +
                    std::to_string(entry.counts[i]);
        }
        lines.push_back(std::move(text));
        entry.counts.fill(0);
        entry.pending = false;
        entry.reported = true;
        entry.lastReportMs = nowMs;
    }
}

int64_t InputDiagnostics::nextDueMs() const
{
    int64_t next = std::numeric_limits<int64_t>::max();
    for (const auto& [source, entry] : m_sources) {
        if (entry.pending) {
            next = std::min(next, entry.reported ? entry.lastReportMs + kPeriodMs : std::numeric_limits<int64_t>::min());
        }
    }
    return next;
}

} // namespace platform
