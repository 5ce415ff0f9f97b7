#include "sensors/ReplaySource.h"

#include <cmath>
#include <fstream>

#include "sensors/NmeaLineParser.h"
#include "sensors/NmeaLineSplitter.h"
#include "sensors/SentenceConverter.h"

namespace platform {

namespace {
// UTC time of day of a time sentence, in ms; -1 for any other line.
int64_t timeOfDay(const NmeaLine& line)
{
    if (line.formatter != "RMC" && line.formatter != "GGA" && line.formatter != "ZDA") {
        return -1;
    }
    if (line.crcPresent && !line.crcValid) {
        return -1;
    }
    return SentenceConverter::parseTimeOfDay(line.field(0));
}

constexpr int64_t kDayMs = 86400000;
} // namespace

std::unique_ptr<ReplaySource> ReplaySource::fromText(const std::string& text, double rateHz, double speed,
                                                     const std::string& name)
{
    std::unique_ptr<ReplaySource> source(new ReplaySource);
    source->m_name = name;
    NmeaLineSplitter splitter;
    source->m_text.reserve(text.size());
    const auto keep = [&source](std::string_view line) {
        if (!line.empty()) {
            source->m_spans.emplace_back(source->m_text.size(), line.size());
            source->m_text.append(line);
        }
    };
    splitter.feed(text, keep);
    splitter.finish(keep);
    source->schedule(rateHz, speed);
    return source;
}

std::unique_ptr<ReplaySource> ReplaySource::open(const std::string& path, double rateHz, double speed,
                                                 std::string* error)
{
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        if (error != nullptr) {
            *error = "cannot open " + path;
        }
        return nullptr;
    }
    std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    if (file.bad()) {
        if (error != nullptr) {
            *error = "cannot read " + path;
        }
        return nullptr;
    }
    return fromText(text, rateHz, speed, path);
}

void ReplaySource::schedule(double rateHz, double speed)
{
    m_due.assign(m_spans.size(), 0);
    std::vector<int64_t> logTime(m_spans.size(), -1);
    NmeaLine parsed;
    for (size_t i = 0; i < m_spans.size(); ++i) {
        if (NmeaLineParser::parse(lineAt(i), parsed) == LineFault::None) {
            logTime[i] = timeOfDay(parsed);
            m_timed = m_timed || logTime[i] >= 0;
        }
    }
    if (speed <= 0.0 || !std::isfinite(speed)) {
        return; // as fast as possible
    }
    if (!m_timed) {
        const double rate = rateHz > 0.0 && std::isfinite(rateHz) ? rateHz : 10.0;
        for (size_t i = 0; i < m_spans.size(); ++i) {
            m_due[i] = static_cast<int64_t>(std::llround(static_cast<double>(i) * 1000.0 / (rate * speed)));
        }
        return;
    }
    // Elapsed log time, kept monotonic: a time of day that goes back by more than half a day has
    // passed midnight; a smaller step back (a late sentence) holds the clock.
    int64_t first = -1;
    int64_t previous = -1;
    int64_t dayOffset = 0;
    int64_t elapsed = 0;
    for (size_t i = 0; i < m_spans.size(); ++i) {
        if (logTime[i] >= 0) {
            int64_t t = logTime[i] + dayOffset;
            if (previous >= 0 && t < previous - kDayMs / 2) {
                dayOffset += kDayMs;
                t += kDayMs;
            }
            if (first < 0) {
                first = t;
            }
            if (t >= previous) {
                previous = t;
                elapsed = t - first;
            }
        }
        m_due[i] = static_cast<int64_t>(std::llround(static_cast<double>(elapsed) / speed));
    }
}

int64_t ReplaySource::nextDueMs() const
{
    return m_next < m_spans.size() ? m_due[m_next] : kNever;
}

std::string ReplaySource::takeLine()
{
    return m_next < m_spans.size() ? std::string(lineAt(m_next++)) : std::string();
}

} // namespace platform
