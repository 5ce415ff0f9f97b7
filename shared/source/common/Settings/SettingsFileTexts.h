#pragma once

#include <string>

#include "logger/LogSeverity.h"

namespace velmora::ecs::settings {

// The log texts that differ between the settings file classes; the rest of their lines
// are shared. An empty text writes no line.
struct SettingsFileTexts {
    std::string fileMissing;
    logger::LogSeverity fileMissingSeverity = logger::TRACE;
    // The application settings name the resource and the target after the text.
    bool fileMissingNamesPaths = false;
    std::string copied;
    logger::LogSeverity copiedSeverity = logger::TRACE;
    std::string copyFailed;
    std::string cannotOpen;
    std::string saved;
    std::string saveCannotOpen;
    std::string saveFailed;
    std::string defaultCannotOpen;
    // Followed by the new file path when the file is pointed at another directory.
    std::string configDirPath = "Settings file path: ";
};

} // namespace velmora::ecs::settings
