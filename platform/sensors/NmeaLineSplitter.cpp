#include "sensors/NmeaLineSplitter.h"

namespace platform {

void NmeaLineSplitter::feed(std::string_view bytes, const LineHandler& onLine)
{
    for (char c : bytes) {
        if (c == '\n' && m_afterCr) {
            m_afterCr = false; // the LF of a CR LF
            continue;
        }
        m_afterCr = c == '\r';
        if (c == '\r' || c == '\n') {
            onLine(m_line);
            m_line.clear();
            m_overflow = false;
            continue;
        }
        if (m_line.size() < kKeep) {
            m_line.push_back(c);
        } else {
            m_overflow = true;
        }
    }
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
