#pragma once

#include <QGeoCoordinate>
#include <QString>

#include <mutex>
#include <utility>
#include <vector>

#include "Clients/IUswRadioStationHandlerClient.h"
#include "sdk/Codes.h"
#include "sdk/ITarget.h"

namespace ecs_test {



// A distress-station handler that knows the stations a test gives it.
class RecordingUswRadioStationClient : public velmora::ecs::IUswRadioStationHandlerClient {
public:
    bool getTarget(uint64_t id, std::shared_ptr<ITarget>& out) override
    {
        std::lock_guard<std::mutex> lock(mutex);
        for (const auto& station : stations) {
            uint64_t stationId = 0;
            if (station->getId(stationId) && stationId == id) {
                out = station;
                return true;
            }
        }
        return false;
    }
    void getAllTargets(std::vector<std::shared_ptr<ITarget>>& out) override
    {
        std::lock_guard<std::mutex> lock(mutex);
        out.insert(out.end(), stations.begin(), stations.end());
    }
    void setTargetSelection(std::shared_ptr<ITarget> target, bool selected) override
    {
        std::lock_guard<std::mutex> lock(mutex);
        uint64_t id = 0;
        target->getId(id);
        selections.emplace_back(id, selected);
    }
    std::mutex mutex;
    std::vector<std::shared_ptr<ITarget>> stations;
    std::vector<std::pair<uint64_t, bool>> selections;
};

// A DSC radio station as the handler hands it out.
class FakeStation : public ITarget {
public:
    explicit FakeStation(uint64_t mmsi, QString name = {}, QGeoCoordinate position = QGeoCoordinate(54.1, 10.1)) : m_mmsi(mmsi), m_name(std::move(name)), m_position(position) {}
    bool isEqual(std::shared_ptr<ITarget> other) const override
    {
        uint64_t id = 0;
        return other != nullptr && other->getId(id) && id == m_mmsi;
    }
    int getType() const override { return 2; }
    bool getId(uint64_t& id) const override
    {
        id = m_mmsi;
        return true;
    }
    bool getPosition(QGeoCoordinate& p) const override
    {
        p = m_position;
        return p.isValid();
    }
    bool getAttributeValue(int code, QVariant& value) const override
    {
        if (code == ::sdk_codes::TargetMmsi) {
            value = static_cast<uint>(m_mmsi);
            return true;
        }
        if (code == ::sdk_codes::TargetName && !m_name.isEmpty()) {
            value = m_name;
            return true;
        }
        return false;
    }
    bool resetPastTrack() override { return false; }
    QString getSourceName() const override { return QStringLiteral("DSC"); }

private:
    uint64_t m_mmsi;
    QString m_name;
    QGeoCoordinate m_position;
};

} // namespace ecs_test
