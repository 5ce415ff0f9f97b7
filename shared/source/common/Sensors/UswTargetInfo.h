#pragma once

#include <QGeoCoordinate>
#include <QString>

#include <cstdint>
#include <limits>
#include <memory>
#include <mutex>

namespace velmora::bam {
class IAlertKey;
}
namespace velmora::vlm_sdk {
class ISorrelTargetsLayer;
}
namespace velmora::ecs {
class App;
}

// One radio-station target of the distress-station handler's table. Held through shared
// pointers only (the table holds one, UswTargets weak ones); when the last holder lets it go
// it leaves the radio-station targets layers and withdraws its SOS alarm.
//
// Its values are read by the targets worker and the GUI thread while the dispatcher's thread
// updates them, so they are read and written whole under a small mutex of their own.
class UswTargetInfo {
public:
    struct Values {
        QGeoCoordinate position;
        double cog = std::numeric_limits<double>::quiet_NaN();
        double sog = std::numeric_limits<double>::quiet_NaN();
        double bearing = std::numeric_limits<double>::quiet_NaN();
        double distance = std::numeric_limits<double>::quiet_NaN();
        int32_t distressCode = -1;
        int64_t time = -1;
    };

    UswTargetInfo(velmora::ecs::App* app, uint64_t mmsi, const Values& values);
    virtual ~UswTargetInfo();

    UswTargetInfo(const UswTargetInfo&) = delete;
    UswTargetInfo& operator=(const UswTargetInfo&) = delete;

    uint64_t mmsi() const { return m_mmsi; }
    velmora::ecs::App* app() const { return m_app; }
    Values values() const;
    void setValues(const Values& values);
    std::shared_ptr<velmora::bam::IAlertKey> alertKey() const;
    // The key held before.
    std::shared_ptr<velmora::bam::IAlertKey> exchangeAlertKey(std::shared_ptr<velmora::bam::IAlertKey> key);

    // The radio-station targets layer (custom layer 14) of a scene of the GUI root, or null.
    static velmora::vlm_sdk::ISorrelTargetsLayer* getLayer(velmora::ecs::App* app, const QString& sceneName);

private:
    velmora::ecs::App* const m_app;
    const uint64_t m_mmsi;
    mutable std::mutex m_mutex;
    Values m_values;
    std::shared_ptr<velmora::bam::IAlertKey> m_alertKey;
};
