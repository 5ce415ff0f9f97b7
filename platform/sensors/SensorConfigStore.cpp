#include "sensors/SensorConfigStore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <fstream>

#include <nlohmann/json.hpp>
#include "utils/WholeFile.h"

namespace velmora::sensors {

// The file's form of a configuration; every field, in the record's order.
inline void to_json(nlohmann::json& j, const SensorConfig& c)
{
    nlohmann::json sentences = nlohmann::json::array();
    for (const auto& s : c.sentences) {
        sentences.push_back({{"name", s.name}, {"crc", s.crc}});
    }
    nlohmann::json instances = nlohmann::json::array();
    for (const auto& i : c.sfiInstances) {
        instances.push_back({{"hardwareAddress", i.hardwareAddress}, {"instance", i.instance}});
    }
    j = nlohmann::json{{"type", static_cast<int>(c.type)}, {"id", c.id}, {"name", c.name},
                       {"priority", c.priority}, {"timeout", c.timeout}, {"portType", c.portType},
                       {"address", c.address}, {"port", c.port}, {"baudRate", c.baudRate},
                       {"characterSize", c.characterSize}, {"stopBits", c.stopBits}, {"parity", c.parity},
                       {"mode", c.mode}, {"checkSfi", c.checkSfi}, {"binaryMode", c.binaryMode},
                       {"checkTagCrc", c.checkTagCrc}, {"tagPedantic", c.tagPedantic},
                       {"meiVersion", c.meiVersion}, {"listenAddress", c.listenAddress}, {"portId", c.portId},
                       {"flag", c.flag}, {"posX", c.posX}, {"posY", c.posY}, {"talkers", c.talkers},
                       {"sentences", sentences}, {"strictParsing", c.strictParsing}, {"enabled", c.enabled},
                       {"dataRecording", c.dataRecording}, {"rsta", c.rsta}, {"diffCorr", c.diffCorr},
                       {"device", c.device}, {"channel", c.channel}, {"sfiInstances", instances}};
}

inline void from_json(const nlohmann::json& j, SensorConfig& c)
{
    // Absent keys keep the defaults of a new sensor; a key of the wrong type throws.
    const auto get = [&j](const char* key, auto& field) {
        if (j.contains(key)) {
            j.at(key).get_to(field);
        }
    };
    int type = c.type;
    get("type", type);
    if (type < 0 || type > SfiTransmitter) {
        throw nlohmann::json::other_error::create(501, "sensor type out of range: " + std::to_string(type), &j);
    }
    c.type = static_cast<SensorType>(type);
    get("id", c.id);
    get("name", c.name);
    get("priority", c.priority);
    get("timeout", c.timeout);
    get("portType", c.portType);
    get("address", c.address);
    get("port", c.port);
    get("baudRate", c.baudRate);
    get("characterSize", c.characterSize);
    get("stopBits", c.stopBits);
    get("parity", c.parity);
    get("mode", c.mode);
    get("checkSfi", c.checkSfi);
    get("binaryMode", c.binaryMode);
    get("checkTagCrc", c.checkTagCrc);
    get("tagPedantic", c.tagPedantic);
    get("meiVersion", c.meiVersion);
    get("listenAddress", c.listenAddress);
    get("portId", c.portId);
    get("flag", c.flag);
    get("posX", c.posX);
    get("posY", c.posY);
    get("talkers", c.talkers);
    if (j.contains("sentences")) {
        c.sentences.clear();
        for (const auto& s : j.at("sentences")) {
            SensorSentence sentence;
            s.at("name").get_to(sentence.name);
            if (s.contains("crc")) {
                s.at("crc").get_to(sentence.crc);
            }
            c.sentences.push_back(sentence);
        }
    }
    get("strictParsing", c.strictParsing);
    get("enabled", c.enabled);
    get("dataRecording", c.dataRecording);
    get("rsta", c.rsta);
    get("diffCorr", c.diffCorr);
    get("device", c.device);
    get("channel", c.channel);
    if (j.contains("sfiInstances")) {
        c.sfiInstances.clear();
        for (const auto& s : j.at("sfiInstances")) {
            SfiTransmitterInstance instance;
            s.at("hardwareAddress").get_to(instance.hardwareAddress);
            s.at("instance").get_to(instance.instance);
            c.sfiInstances.push_back(instance);
        }
    }
}

} // namespace velmora::sensors

namespace platform {

using velmora::sensors::SensorConfig;
using velmora::sensors::SensorType;

std::vector<std::string> SensorConfigStore::defaultSentences(SensorType type)
{
    switch (type) {
    case velmora::sensors::Position: return {"GGA", "GLL", "RMC", "VTG", "GSA", "GST", "ZDA", "DTM"};
    case velmora::sensors::Heading: return {"HDT", "THS", "HDG", "HDM", "ROT"};
    case velmora::sensors::Echo: return {"DPT", "DBT", "MTW"};
    case velmora::sensors::SpeedLog: return {"VHW", "VBW"};
    case velmora::sensors::AIS: return {"VDM", "VDO"};
    case velmora::sensors::ARPA: return {"TTM", "TTD", "TLB", "TLL"};
    case velmora::sensors::Weather: return {"MWV", "MWD"};
    default: return {};
    }
}

std::vector<std::string> SensorConfigStore::offeredSentences(SensorType type)
{
    std::vector<std::string> names = defaultSentences(type);
    // The INS's navigation status report, and the heading a gyro may also send in these.
    if (type == velmora::sensors::Position || type == velmora::sensors::Heading) {
        names.push_back("NSR");
    }
    if (type == velmora::sensors::Heading) {
        names.insert(names.end(), {"HCR", "VDO", "VHW"});
    }
    return names;
}

std::vector<SensorConfig> SensorConfigStore::demonstrationSet()
{
    struct Entry {
        SensorType type;
        const char* id;
        const char* name;
        bool enabled;
    };
    static const Entry entries[] = {
        {velmora::sensors::Position, "GPS1", "GPS1", true},  {velmora::sensors::Heading, "GYRO1", "GYRO1", true},
        {velmora::sensors::Echo, "ECHO1", "ECHO1", true},    {velmora::sensors::SpeedLog, "LOG1", "LOG1", true},
        {velmora::sensors::AIS, "AIS1", "AIS1", true},       {velmora::sensors::ARPA, "ARPA1", "ARPA1", true},
        {velmora::sensors::Weather, "WIND1", "WIND1", true}, {velmora::sensors::VDR, "VDR1", "VDR1", false},
        {velmora::sensors::BNWAS, "BNWAS1", "BNWAS1", false}, {velmora::sensors::BAM, "BAM1", "BAM1", false},
        {velmora::sensors::Position, "GPS2", "GPS2", true},
    };
    std::vector<SensorConfig> configs;
    for (const Entry& e : entries) {
        SensorConfig config;
        config.type = e.type;
        config.id = e.id;
        config.name = e.name;
        config.enabled = e.enabled;
        config.priority = 1;
        // Targets report every few seconds to minutes; a radar tracks at its antenna's turn.
        if (e.type == velmora::sensors::AIS) {
            config.timeout = 360000;
        } else if (e.type == velmora::sensors::ARPA) {
            config.timeout = 30000;
        }
        // A few kinds of port, as a commissioned bridge has them; the stand-in reads no port.
        if (e.type == velmora::sensors::Position) {
            // Two receivers on two ports; on the one stream of the stand-in their talkers tell
            // their lines apart.
            const bool second = std::string(e.id) == "GPS2";
            config.portType = 1;
            config.address = second ? "/dev/ttyS1" : "/dev/ttyS0";
            config.baudRate = 4800;
            config.mode = 1;
            config.priority = second ? 2 : 1;
            config.talkers = {second ? "GN" : "GP"};
        } else if (e.type == velmora::sensors::Heading) {
            config.portType = 2;
            config.address = "239.192.0.4"; // NAVD
            config.port = 60004;
        } else if (e.type == velmora::sensors::AIS) {
            config.portType = 4;
            config.port = 10110;
        }
        for (const auto& name : defaultSentences(e.type)) {
            config.sentences.push_back({name, true});
        }
        configs.push_back(config);
    }
    return configs;
}

SensorConfigStore::LoadResult SensorConfigStore::load(std::vector<SensorConfig>& out, std::string& error) const
{
    std::ifstream file(m_path, std::ios::binary);
    if (!file) {
        if (!QFileInfo::exists(QString::fromStdString(m_path))) {
            return LoadResult::Missing;
        }
        error = "cannot open the file";
        return LoadResult::Unreadable;
    }
    try {
        const nlohmann::json document = nlohmann::json::parse(file);
        if (!document.is_object() || !document.contains("sensors") || !document.at("sensors").is_array()) {
            error = "no \"sensors\" list";
            return LoadResult::Unreadable;
        }
        std::vector<SensorConfig> configs;
        for (const auto& entry : document.at("sensors")) {
            configs.push_back(entry.get<SensorConfig>());
        }
        out = std::move(configs);
        return LoadResult::Loaded;
    } catch (const nlohmann::json::exception& e) {
        error = e.what();
        return LoadResult::Unreadable;
    }
}

bool SensorConfigStore::save(const std::vector<SensorConfig>& configs, std::string& error) const
{
    const QString path = QString::fromStdString(m_path);
    if (!QDir().mkpath(QFileInfo(path).absolutePath())) {
        error = "cannot create the directory of " + m_path;
        return false;
    }
    nlohmann::json document{{"sensors", configs}};
    const std::string text = document.dump(2) + "\n";
    QString writeError;
    if (velmora::ecs::utils::WholeFile::write(path, QByteArray::fromStdString(text), writeError) !=
        velmora::ecs::utils::WholeFile::WriteResult::Written) {
        error = writeError.toStdString();
        return false;
    }
    return true;
}

bool SensorConfigStore::keepAsBad(std::string& error) const
{
    const QString path = QString::fromStdString(m_path);
    const QString bad = path + ".bad";
    if (QFileInfo::exists(bad) && !QFile::remove(bad)) {
        error = "cannot replace " + bad.toStdString();
        return false;
    }
    if (!QFile::rename(path, bad)) {
        error = "cannot rename to " + bad.toStdString();
        return false;
    }
    return true;
}

} // namespace platform
