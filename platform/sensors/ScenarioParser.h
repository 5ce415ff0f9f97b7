#pragma once

#include <string>

#include "sensors/Scenario.h"

namespace platform {

// Reads a voyage file. Errors name the file, then where and what: a text that is not JSON gives
// "scenario <file>: <line>:<column>: <parser message>", a value out of place gives
// "scenario <file>: <key path>: <what is wrong>".
class ScenarioParser {
public:
    static bool parseFile(const std::string& path, Scenario& out, std::string& error);
    static bool parseText(const std::string& text, const std::string& name, Scenario& out, std::string& error);
};

} // namespace platform
