#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace platform {

// Cuts a byte stream into lines at LF, CR LF or a bare CR, across chunk boundaries. A line that
// grows past any sentence's length is kept only to its first characters, so that noise without
// line ends cannot grow the buffer; the parser then refuses it as too long.
class NmeaLineSplitter {
public:
    using LineHandler = std::function<void(std::string_view)>;

    void feed(std::string_view bytes, const LineHandler& onLine);
    // Hands out a last line that had no line end.
    void finish(const LineHandler& onLine);

private:
    // Appends to the line begun in an earlier chunk, up to kKeep characters.
    void keep(std::string_view part);

    static constexpr size_t kKeep = 128;
    std::string m_line;
    bool m_overflow = false;
    bool m_afterCr = false;
};

} // namespace platform
