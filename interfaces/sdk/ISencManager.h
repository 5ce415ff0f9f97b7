#pragma once

#include <QGeoCoordinate>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "sdk/ChartDataRecords.h"
#include "sdk/ObjectInfoRecords.h"

class ISDKScene;
class IChartCell;
class IChartDataSet;

// What a directory on a medium holds.
class IMediaInfo {
public:
    virtual ~IMediaInfo() = default;
    // bits 1 ENC, 2 AIO, 4 SENC (1..7); 8 "AML v.2"; 16 "AML v.3"; 0 not chart data
    virtual int getType() const = 0;
    // 0 unknown, 1 unencrypted, 2 encrypted
    virtual int getEncryption() const = 0;
};

// The chart engine's chart-data store: datasets, permits, certificates, reports.
class ISencManager {
public:
    virtual ~ISencManager() = default;
    virtual void attachScenes(const std::vector<ISDKScene*>& scenes) = 0;
    virtual bool getDatasets(std::vector<std::shared_ptr<IChartDataSet>>& out) = 0;
    virtual bool getMediaInfo(const std::wstring& directory, std::shared_ptr<IMediaInfo>& out) = 0;
    virtual bool installCharts(const std::wstring& path, const std::wstring& datasetName,
                               ChartInstallationResults& r) = 0;
    virtual bool deleteCharts(const std::shared_ptr<IChartDataSet>& dataset, const std::shared_ptr<IChartCell>& cellOrNull,
                              ChartInstallationResults& r) = 0;
    virtual bool installPermits(const std::wstring& path, PermitInstallationResults& r) = 0;
    virtual bool getPermits(std::vector<Permit>& out) = 0;
    virtual bool deletePermits(const std::vector<Permit>& permits, PermitInstallationResults& r) = 0;
    virtual bool installCertificate(const std::wstring& path, SACertInstallationResults& r) = 0;
    virtual bool getCertificates(std::vector<SACertificate>& out) = 0;
    virtual bool deleteCertificate(const SACertificate& cert, SACertInstallationResults& r) = 0;
    virtual bool getCertificateInfo(const std::wstring& path, SACertificate& out) = 0;
    // kind 0 full, 1 short
    virtual bool getChartReport(int kind, const std::vector<std::wstring>& preinstalled, ChartReport& out) = 0;
    virtual bool showCells(const std::vector<std::shared_ptr<IChartCell>>& cells) = 0;
    virtual bool hideCells(const std::vector<std::shared_ptr<IChartCell>>& cells) = 0;
    virtual bool showCellUpdate(const std::string& scene, const std::shared_ptr<IChartCell>& cell,
                                uint32_t firstUpdate, uint32_t lastUpdate) = 0;
    virtual bool hideCellUpdate(const std::string& scene, const std::shared_ptr<IChartCell>& cell) = 0;
    virtual bool rejectUpdate(const std::shared_ptr<IChartCell>& cell, const DatasetUpdateInfo& update) = 0;
    virtual bool getObjectInfo(ISDKScene* scene, const QGeoCoordinate& corner1, const QGeoCoordinate& corner2,
                               ObjectInspectorInfo& out) = 0;
};
