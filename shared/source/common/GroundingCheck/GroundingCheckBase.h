#pragma once

#include <mutex>
#include <QObject>

#include <atomic>
#include <memory>

#include "utils/BurstCall.h"

class IGroundCheckManager;
class IGroundingCheckResults;
class ISdkManager;
class ISDKScene;
struct GroundingCheckParameters;

namespace velmora::ecs {

namespace vessel {
class OwnShip;
}
class UKCManager;

// The references of the grounding check to the other components, its lock and the result of
// the last completed check. The check itself is GroundingCheck.
class GroundingCheckBase : public QObject {
    Q_OBJECT
public:
    explicit GroundingCheckBase(QObject* parent = nullptr);
    ~GroundingCheckBase() override;

    virtual bool initialize();
    virtual void shutdown();

    // Copies of the last parameters and result, taken together (either may be empty).
    void getLastGroundingCheckResults(std::shared_ptr<GroundingCheckParameters>& parameters,
                                      std::shared_ptr<IGroundingCheckResults>& results) const;

public slots:
    virtual void onOwnshipPositionChanged(double lat, double lon);

signals:
    // From the check job's pool thread.
    void groundingCheckFinished();

protected:
    vessel::OwnShip* m_ownShip = nullptr;
    // Kept whole: the engine's manager outlives no reference we hold.
    std::shared_ptr<IGroundCheckManager> m_gcManager;
    std::weak_ptr<ISdkManager> m_sdk;
    // The engine scene of the main chart scene; looked up on the GUI thread.
    std::atomic<ISDKScene*> m_mainScene{nullptr};
    UKCManager* m_ukcManager = nullptr;
    std::atomic<bool> m_drawCheckZone{true};
    std::atomic<bool> m_initialized{false};
    std::atomic<bool> m_running{true};
    // Held by a check job from its first step to its last (a standard mutex, which the thread
    // sanitizer sees through).
    mutable std::mutex m_mutex;
    std::shared_ptr<IGroundingCheckResults> m_lastResults;
    std::shared_ptr<GroundingCheckParameters> m_lastParameters;
    QMetaObject::Connection m_positionConnection;
    // Fixes come on the dispatcher's thread, one per position datum; a check starts from the
    // newest position, so a burst of them costs one call on this object's thread.
    utils::BurstCall m_positionBurst{this, [this] { followNewestPosition(); }};

private:
    void followNewestPosition();
};

} // namespace velmora::ecs
