#pragma once

#include <string>
#include <vector>

#include "sensors/SensorConfig.h"

namespace platform {

// The sensor manager's configuration file: every configured sensor in the manager's order.
class SensorConfigStore {
public:
    enum class LoadResult { Loaded, Missing, Unreadable };

    explicit SensorConfigStore(std::string path) : m_path(std::move(path)) {}

    const std::string& path() const { return m_path; }
    // `error` names the parser's complaint for an unreadable file.
    LoadResult load(std::vector<velmora::sensors::SensorConfig>& out, std::string& error) const;
    // Whole or not at all: a temporary file renamed over the old one.
    bool save(const std::vector<velmora::sensors::SensorConfig>& configs, std::string& error) const;
    // Keeps an unreadable file as "<name>.bad" beside it.
    bool keepAsBad(std::string& error) const;

    // GPS1, GYRO1, ECHO1, LOG1, AIS1, ARPA1, WIND1 enabled; the outputs VDR1, BNWAS1, BAM1 disabled.
    static std::vector<velmora::sensors::SensorConfig> demonstrationSet();
    // The formatters a sensor of the type takes by default.
    static std::vector<std::string> defaultSentences(velmora::sensors::SensorType type);
    // What the sensor pages offer for the type: the defaults and a few more.
    static std::vector<std::string> offeredSentences(velmora::sensors::SensorType type);

private:
    std::string m_path;
};

} // namespace platform
