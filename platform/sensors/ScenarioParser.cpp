#include "sensors/ScenarioParser.h"

#include <cmath>
#include <fstream>
#include <stdexcept>

#include <nlohmann/json.hpp>

namespace platform {

namespace {

using json = nlohmann::json;

// A refusal with the key path of the value.
struct Invalid : std::runtime_error {
    using std::runtime_error::runtime_error;
};

double number(const json& object, const std::string& path, const char* key, double low, double high, bool required,
              double fallback = 0.0)
{
    if (!object.contains(key)) {
        if (required) {
            throw Invalid(path + key + ": missing");
        }
        return fallback;
    }
    const json& value = object.at(key);
    if (!value.is_number()) {
        throw Invalid(path + key + ": not a number");
    }
    const double v = value.get<double>();
    if (!std::isfinite(v) || v < low || v > high) {
        throw Invalid(path + key + ": " + value.dump() + " is outside " + json(low).dump() + " to " +
                      json(high).dump());
    }
    return v;
}

std::string text(const json& object, const std::string& path, const char* key, size_t maxLength)
{
    if (!object.contains(key)) {
        return {};
    }
    const json& value = object.at(key);
    if (!value.is_string()) {
        throw Invalid(path + key + ": not a text");
    }
    const std::string s = value.get<std::string>();
    if (s.size() > maxLength) {
        throw Invalid(path + key + ": longer than " + std::to_string(maxLength) + " characters");
    }
    for (char c : s) {
        // The six-bit character set of AIS texts: upper-case letters, digits, space and punctuation.
        if (c < 0x20 || c > 0x5F) {
            throw Invalid(path + key + ": \"" + s + "\" holds a character AIS cannot send (use upper case)");
        }
    }
    return s;
}

const json& objectAt(const json& parent, const std::string& path, const char* key)
{
    if (!parent.contains(key) || !parent.at(key).is_object()) {
        throw Invalid(path + key + ": missing or not an object");
    }
    return parent.at(key);
}

std::vector<ScenarioLeg> legs(const json& parent, const std::string& path, bool firstNeedsCourse)
{
    std::vector<ScenarioLeg> result;
    if (!parent.contains("legs")) {
        return result;
    }
    const json& list = parent.at("legs");
    if (!list.is_array()) {
        throw Invalid(path + "legs: not a list");
    }
    for (size_t i = 0; i < list.size(); ++i) {
        const std::string at = path + "legs[" + std::to_string(i) + "].";
        const json& leg = list[i];
        if (!leg.is_object()) {
            throw Invalid(at.substr(0, at.size() - 1) + ": not an object");
        }
        ScenarioLeg l;
        l.course = number(leg, at, "course", 0.0, 360.0, firstNeedsCourse && i == 0,
                          std::numeric_limits<double>::quiet_NaN());
        l.speedKn = number(leg, at, "speed", 0.0, 102.2, true);
        l.durationS = number(leg, at, "duration", 0.0, 30.0 * 86400.0, true);
        l.rateOfTurn = number(leg, at, "rateOfTurn", -720.0, 720.0, false);
        result.push_back(l);
    }
    return result;
}

int64_t parseUtc(const std::string& value, const std::string& path)
{
    // Exactly the form of the example, digit for digit: sscanf alone would also take signs,
    // spaces and text after the "Z", and a 31 February that the calendar moves into March.
    static const char kForm[] = "dddd-dd-ddTdd:dd:ddZ";
    bool formed = value.size() == sizeof kForm - 1;
    for (size_t i = 0; formed && i < value.size(); ++i) {
        formed = kForm[i] == 'd' ? value[i] >= '0' && value[i] <= '9' : value[i] == kForm[i];
    }
    const auto digits = [&value](size_t at, size_t count) {
        int n = 0;
        for (size_t i = at; i < at + count; ++i) {
            n = n * 10 + (value[i] - '0');
        }
        return n;
    };
    const int y = formed ? digits(0, 4) : 0;
    const int mo = formed ? digits(5, 2) : 0;
    const int d = formed ? digits(8, 2) : 0;
    const int h = formed ? digits(11, 2) : 0;
    const int mi = formed ? digits(14, 2) : 0;
    const int s = formed ? digits(17, 2) : 0;
    static const int kMonthDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    if (!formed || mo < 1 || mo > 12 || d < 1 || d > kMonthDays[mo - 1] + (mo == 2 && leap ? 1 : 0) || h > 23 ||
        mi > 59 || s > 59) {
        throw Invalid(path + ": \"" + value + "\" is not a UTC time like 2026-06-01T10:00:00Z");
    }
    // Days from the civil date, after H. Hinnant's algorithm.
    const int yy = y - (mo <= 2 ? 1 : 0);
    const int era = (yy >= 0 ? yy : yy - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(yy - era * 400);
    const unsigned doy = (153 * (mo + (mo > 2 ? -3 : 9)) + 2) / 5 + static_cast<unsigned>(d) - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    const int64_t days = static_cast<int64_t>(era) * 146097 + static_cast<int64_t>(doe) - 719468;
    return ((days * 24 + h) * 60 + mi) * 60000LL + s * 1000LL;
}

void read(const json& root, Scenario& out)
{
    if (!root.is_object()) {
        throw Invalid("the file: not a JSON object");
    }
    Scenario s;
    s.name = root.contains("name") && root.at("name").is_string() ? root.at("name").get<std::string>() : "";
    const json& start = objectAt(root, "", "start");
    s.lat = number(start, "start.", "lat", -90.0, 90.0, true);
    s.lon = number(start, "start.", "lon", -180.0, 180.0, true);
    if (start.contains("time")) {
        if (!start.at("time").is_string()) {
            throw Invalid("start.time: not a text");
        }
        s.startUtcMs = parseUtc(start.at("time").get<std::string>(), "start.time");
    }
    if (root.contains("antenna")) {
        const json& antenna = objectAt(root, "", "antenna");
        s.antennaForward = number(antenna, "antenna.", "forward", -500.0, 500.0, false);
        s.antennaStarboard = number(antenna, "antenna.", "starboard", -100.0, 100.0, false);
    }
    s.legs = legs(root, "", true);
    if (root.contains("depth")) {
        const json& list = root.at("depth");
        if (!list.is_array()) {
            throw Invalid("depth: not a list");
        }
        for (size_t i = 0; i < list.size(); ++i) {
            const std::string at = "depth[" + std::to_string(i) + "].";
            ScenarioDepth d;
            d.timeS = number(list[i], at, "time", 0.0, 30.0 * 86400.0, true);
            d.depthM = number(list[i], at, "depth", 0.0, 12000.0, true);
            if (!s.depth.empty() && d.timeS < s.depth.back().timeS) {
                throw Invalid(at + "time: earlier than the point before it");
            }
            s.depth.push_back(d);
        }
    }
    if (root.contains("wind")) {
        const json& wind = objectAt(root, "", "wind");
        s.windFromDeg = number(wind, "wind.", "direction", 0.0, 360.0, true);
        s.windSpeedKn = number(wind, "wind.", "speed", 0.0, 200.0, true);
    }
    if (root.contains("targets")) {
        const json& list = root.at("targets");
        if (!list.is_array()) {
            throw Invalid("targets: not a list");
        }
        for (size_t i = 0; i < list.size(); ++i) {
            const std::string at = "targets[" + std::to_string(i) + "].";
            const json& t = list[i];
            if (!t.is_object()) {
                throw Invalid(at.substr(0, at.size() - 1) + ": not an object");
            }
            ScenarioTarget target;
            target.mmsi = static_cast<uint32_t>(number(t, at, "mmsi", 1.0, 999999999.0, true));
            for (const auto& other : s.targets) {
                if (other.mmsi == target.mmsi) {
                    throw Invalid(at + "mmsi: " + std::to_string(target.mmsi) + " is used twice");
                }
            }
            if (t.contains("kind")) {
                const json& kind = t.at("kind");
                const std::string name = kind.is_string() ? kind.get<std::string>() : std::string();
                if (name == "vessel") {
                    target.kind = ScenarioTargetKind::Vessel;
                } else if (name == "aton") {
                    target.kind = ScenarioTargetKind::Aton;
                } else if (name == "virtualAton") {
                    target.kind = ScenarioTargetKind::VirtualAton;
                } else if (name == "sart") {
                    target.kind = ScenarioTargetKind::Sart;
                } else if (name == "arpa") {
                    target.kind = ScenarioTargetKind::Arpa;
                } else {
                    throw Invalid(at + "kind: one of vessel, aton, virtualAton, sart or arpa");
                }
            }
            target.aidType = static_cast<int>(number(t, at, "aidType", 0.0, 31.0, false));
            if (target.kind == ScenarioTargetKind::Arpa && target.mmsi > 999) {
                throw Invalid(at + "mmsi: an ARPA target's number is 1 to 999");
            }
            target.name = text(t, at, "name", 20);
            target.callSign = text(t, at, "callSign", 7);
            target.destination = text(t, at, "destination", 20);
            target.imo = static_cast<uint32_t>(number(t, at, "imo", 0.0, 1073741823.0, false));
            target.shipType = static_cast<int>(number(t, at, "shipType", 0.0, 255.0, false));
            target.navStatus = static_cast<int>(number(t, at, "navStatus", 0.0, 15.0, false));
            target.draughtM = number(t, at, "draught", 0.0, 25.5, false);
            if (t.contains("dimensions")) {
                const json& d = objectAt(t, at, "dimensions");
                const std::string dAt = at + "dimensions.";
                target.toBow = static_cast<int>(number(d, dAt, "toBow", 0.0, 511.0, false));
                target.toStern = static_cast<int>(number(d, dAt, "toStern", 0.0, 511.0, false));
                target.toPort = static_cast<int>(number(d, dAt, "toPort", 0.0, 63.0, false));
                target.toStarboard = static_cast<int>(number(d, dAt, "toStarboard", 0.0, 63.0, false));
            }
            const json& position = objectAt(t, at, "start");
            target.lat = number(position, at + "start.", "lat", -90.0, 90.0, true);
            target.lon = number(position, at + "start.", "lon", -180.0, 180.0, true);
            target.legs = legs(t, at, true);
            s.targets.push_back(target);
        }
    }
    out = std::move(s);
}

// "line N, column M: message" of the library, reduced to its message.
std::string parserMessage(const std::string& what)
{
    const std::string marker = "column ";
    const size_t at = what.find(marker);
    if (at != std::string::npos) {
        const size_t colon = what.find(": ", at);
        if (colon != std::string::npos) {
            return what.substr(colon + 2);
        }
    }
    const size_t bracket = what.find("] ");
    return bracket != std::string::npos ? what.substr(bracket + 2) : what;
}

} // namespace

bool ScenarioParser::parseText(const std::string& text, const std::string& name, Scenario& out, std::string& error)
{
    json root;
    try {
        root = json::parse(text);
    } catch (const json::parse_error& e) {
        // The byte the parser stopped at, counted from 1, as a line and a column.
        const size_t end = std::min(text.size(), e.byte > 0 ? e.byte - 1 : 0);
        size_t line = 1;
        size_t column = 1;
        for (size_t i = 0; i < end; ++i) {
            if (text[i] == '\n') {
                ++line;
                column = 1;
            } else {
                ++column;
            }
        }
        error = "scenario " + name + ": " + std::to_string(line) + ":" + std::to_string(column) + ": " +
                parserMessage(e.what());
        return false;
    } catch (const json::exception& e) {
        // A number beyond what a double holds (1e400) and the parser's other refusals.
        error = "scenario " + name + ": " + parserMessage(e.what());
        return false;
    }
    try {
        read(root, out);
    } catch (const Invalid& e) {
        error = "scenario " + name + ": " + e.what();
        return false;
    } catch (const json::exception& e) {
        error = "scenario " + name + ": " + parserMessage(e.what());
        return false;
    }
    return true;
}

bool ScenarioParser::parseFile(const std::string& path, Scenario& out, std::string& error)
{
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        error = "scenario " + path + ": cannot be opened";
        return false;
    }
    const std::string content((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    return parseText(content, path, out, error);
}

} // namespace platform
