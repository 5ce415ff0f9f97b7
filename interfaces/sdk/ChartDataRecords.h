#pragma once

#include <QByteArray>
#include <QGeoCoordinate>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// Results and records of chart-data installation and update history.
// 0..26 SSE 01..27; 27 ok; 28 fresh; 29 deleted; 31 edition mismatch; 32 cancelled; 33 already installed;
// 34..37 permits; 39 permit deleted; 40..44 certificates.
using InstallationResult = int32_t;

struct CellInstallationResult {
    std::wstring cell;
    uint32_t edition = 0;
    int64_t engineData = 0;
    uint32_t update = 0;
    InstallationResult result = 28;
    bool installed = false;
};

struct ChartInstallationResults {
    std::vector<std::string> messages;
    InstallationResult result = 28;
    std::vector<CellInstallationResult> cells;
};

struct SACertificate {
    std::wstring engineText;
    std::wstring name;
    QByteArray engineBytes1, engineBytes2, engineBytes3, engineBytes4;
    int64_t start = 0;
    int64_t end = 0;
    bool isIHO = false;

    // engineText is the engine's own note and does not identify the certificate.
    bool operator==(const SACertificate& other) const
    {
        return name == other.name && engineBytes1 == other.engineBytes1 && engineBytes2 == other.engineBytes2
            && engineBytes3 == other.engineBytes3 && engineBytes4 == other.engineBytes4 && start == other.start
            && end == other.end && isIHO == other.isIHO;
    }
    bool operator!=(const SACertificate& other) const { return !(*this == other); }
};

struct Permit {
    std::wstring cell;
    std::wstring source;
    int64_t expiry = 0;

    bool operator==(const Permit& other) const
    {
        return cell == other.cell && source == other.source && expiry == other.expiry;
    }
    bool operator!=(const Permit& other) const { return !(*this == other); }
};

struct SACertInstallationResults {
    InstallationResult result = 28;
    SACertificate certificate;
};

struct PermitInstallationResults {
    InstallationResult result = 28;
    std::vector<std::pair<Permit, InstallationResult>> permits;
};

struct ChartReport {
    std::wstring html;
    int type = 0;
    int64_t time = 0;
};

struct UpdateRecordInfo {
    std::string operation; // "NOP", "INSERT", "DELETE", "MODIFY", "MOVE"
    uint64_t engineValue = 0;
    uint32_t updateNumber = 0;
    int64_t issueDate = 0;
    std::wstring objectName;
    std::vector<QGeoCoordinate> positions;
};

struct DatasetUpdateInfo {
    std::wstring engineText;
    uint32_t updateNumber = 0;
    uint32_t edition = 0;
    int64_t updateDate = 0;
    int64_t engineDate = 0;
    std::wstring info;
    bool engineFlag = false;
    bool rejected = false;
    std::wstring engineText2;
    bool canceled = false;
    std::vector<UpdateRecordInfo> records;
};
