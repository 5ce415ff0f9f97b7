#include "sensors/NmeaLineSplitter.h"

#include <algorithm>

namespace platform {

void NmeaLineSplitter::feed(std::string_view bytes, const LineHandler& onLine)
{
    const char* at = bytes.data();
    const char* const end = at + bytes.size();
    if (at == end) {
        return;
    }
    if (m_afterCr && *at == '\n') {
        ++at; // the LF of a CR LF cut between two chunks
    }
    m_afterCr = false;
    while (at != end) {
        // The next line end: a whole line inside the chunk goes out as it lies there.
        const char* stop = at;
        while (stop != end && *stop != '\r' && *stop != '\n') {
            ++stop;
        }
        if (stop == end) {
            keep(std::string_view(at, static_cast<size_t>(end - at)));
            return;
        }
        if (m_line.empty()) {
            onLine(std::string_view(at, std::min(static_cast<size_t>(stop - at), kKeep)));
        } else {
            keep(std::string_view(at, static_cast<size_t>(stop - at)));
            onLine(m_line);
            m_line.clear();
        }
        m_overflow = false;
        at = stop + 1;
        if (*stop == '\r') {
            if (at == end) {
                m_afterCr = true;
            } else if (*at == '\n') {
                ++at;
            }
        }
    }
}

void NmeaLineSplitter::keep(std::string_view part)
{
    const size_t room = kKeep - std::min(kKeep, m_line.size());
    if (part.size() > room) {
        m_overflow = true;
    }
    m_line.append(part.data(), std::min(room, part.size()));
}

void NmeaLineSplitter::finish(const LineHandler& onLine)
{
    if (!m_line.empty()) {
        onLine(m_line);
    }
    m_line.clear();
    m_overflow = false;
    m_afterCr = false;
}

} // namespace platform
