#pragma once

#include <any>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "bam/IAlertsManager.h"

namespace platform {

// One alert as the manager hands it out. The object lives from the raise until the alert is
// gone: the manager updates it in place, so every holder (the alert list, an event payload)
// sees its current state and shares the one program value set through setProperty.
class StandInAlert : public velmora::bam::IAlert {
public:
    struct Data {
        int state = velmora::bam::ActiveUnacknowledged;
        int priority = velmora::bam::Caution;
        int category = velmora::bam::CategoryA;
        std::wstring shortText;
        std::wstring title;
        std::wstring description;
        bool hidden = false;
    };

    StandInAlert(std::shared_ptr<velmora::bam::IAlertKey> key, int64_t raisedMs, Data data);

    std::shared_ptr<velmora::bam::IAlertKey> key() const override;
    int state() const override;
    int priority() const override;
    int category() const override;
    std::string name() const override;
    std::wstring message() const override;
    std::wstring title() const override;
    std::wstring shortText() const override;
    int64_t raisedTime() const override;
    bool isActive() const override;
    bool isAcknowledged() const override;
    bool isSilenced() const override;
    bool isHidden() const override;
    void setProperty(std::any value) override;
    std::any getProperty() const override;

    int64_t raisedMs() const { return m_raisedMs; }
    Data data() const;
    // Only the manager writes, under its own lock.
    void setData(const Data& data);

private:
    const std::shared_ptr<velmora::bam::IAlertKey> m_key;
    const int64_t m_raisedMs;
    mutable std::mutex m_mutex;
    Data m_data;
    std::any m_property;
};

} // namespace platform
