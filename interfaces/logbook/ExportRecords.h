#pragma once

#include <cstdint>
#include <string>

// One exported table: its record type and time span.
struct ExportCriteria {
    int32_t type = 0; // LogRecordType
    uint64_t fromMs = 0;
    uint64_t toMs = 0;
};

enum ExportFormat : int32_t { Text = 0, Database = 1 };

// The header the logbook writes into an export.
struct ExportHeader {
    std::string shipName;
    std::string reserved;
    int32_t reservedNumber = 0;
    uint32_t imo = 0;
    uint32_t mmsi = 0;
    std::string callSign;
    std::string applicationName;
    std::string applicationVersion;
};
