#pragma once

#include <any>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>

namespace velmora::bam {

enum AlertState : int {
    Normal = 0,
    ResponsibilityTransferred = 1,
    Acknowledged = 2,
    RectifiedUnacknowledged = 3,
    Silenced = 4,
    ActiveUnacknowledged = 5
};
enum AlertPriority : int { Caution = 0, Warning = 1, Alarm = 2, Emergency = 3 };
enum AlertCategory : int { CategoryA = 0, CategoryB = 1 };
enum class AlertChangedReason : int32_t {
    Raised = 0,
    Refreshed = 1,
    Removed = 2,
    Rectified = 3,
    Escalated = 4,
    Acknowledged = 5,
    Silenced = 6,
    StateChanged = 7,
    ResponsibilityTransferred = 8
};

class IAlertKey {
public:
    virtual ~IAlertKey() = default;
    virtual bool isEqual(const std::shared_ptr<IAlertKey>& other) const = 0; // same (name, id)
    virtual int alertId() const = 0;
    virtual std::string name() const = 0;
};

class IAlert {
public:
    virtual ~IAlert() = default;
    virtual std::shared_ptr<IAlertKey> key() const = 0;
    virtual int state() const = 0;
    virtual int priority() const = 0;
    virtual int category() const = 0;
    virtual std::string name() const = 0;
    virtual std::wstring message() const = 0;
    virtual std::wstring title() const = 0;
    virtual std::wstring shortText() const = 0;
    virtual int64_t raisedTime() const = 0; // seconds since the epoch
    virtual bool isActive() const = 0;
    virtual bool isAcknowledged() const = 0;
    virtual bool isSilenced() const = 0;
    virtual bool isHidden() const = 0;
    virtual void setProperty(std::any value) = 0;
    virtual std::any getProperty() const = 0;
};

class IProperties {
public:
    virtual ~IProperties() = default;
    virtual bool setProperty(unsigned id, std::any value) = 0;
    virtual bool getProperty(unsigned id, std::any& value) const = 0;
};

class IAlertFilter : public IProperties {
public:
    virtual bool isAllowed(const std::shared_ptr<IAlert>& alert) const = 0;
};

class IAlertSystemState {
public:
    virtual ~IAlertSystemState() = default;
    virtual bool isSilenced() const = 0;
};

class IAlertsManager {
public:
    virtual ~IAlertsManager() = default;
    virtual std::shared_ptr<IAlertKey> createAlertKey(const std::string& source, const std::string& name,
                                                      int alertId) = 0;
    virtual bool raiseAlert(const std::shared_ptr<IAlertKey>& key, int priority, int category,
                            const std::wstring& shortText, const std::wstring& title,
                            const std::wstring& description) = 0;
    virtual bool raiseAlertWithEscalation(const std::shared_ptr<IAlertKey>& key, int priority, int category,
                                          const std::wstring& shortText, const std::wstring& title,
                                          const std::wstring& description, int reserved, int64_t escalationMs,
                                          const std::shared_ptr<IAlertKey>& escalationKey) = 0;
    virtual bool rectifyAlert(const std::shared_ptr<IAlertKey>& key) = 0;
    virtual bool removeAlert(const std::shared_ptr<IAlertKey>& key) = 0;
    virtual bool acknowledgeAlert(const std::shared_ptr<IAlertKey>& key) = 0;
    virtual bool silenceAll() = 0;
    virtual std::deque<std::shared_ptr<IAlert>> getAlerts(const std::shared_ptr<IAlertFilter>& filter) = 0;
    virtual std::shared_ptr<IAlertFilter> createFilter(int kind, int mode) = 0;
    virtual std::shared_ptr<IAlert> getAlert(const std::shared_ptr<IAlertKey>& key) = 0;
    virtual std::shared_ptr<IAlertSystemState> getSystemState() = 0;
};

} // namespace velmora::bam
