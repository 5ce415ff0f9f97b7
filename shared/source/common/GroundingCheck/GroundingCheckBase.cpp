/*
 * Looks up the SDK, own ship, ground check manager and UKC manager in that order, giving up at the
 * first null. Position signals pass through m_positionBurst to followNewestPosition, which calls
 * the virtual slot onOwnshipPositionChanged; here that slot is empty, and a derived class puts its
 * check there.
 */
#include "GroundingCheck/GroundingCheckBase.h"

#include "Vessel/OwnShip.h"
#include "app/App.h"
#include "logger/Log.h"
#include "sdk/IGroundCheckManager.h"
#include "sdk/ISdkManager.h"

namespace velmora::ecs {

GroundingCheckBase::GroundingCheckBase(QObject* parent) : QObject(parent) {}

GroundingCheckBase::~GroundingCheckBase() = default;

bool GroundingCheckBase::initialize()
{
    App* app = App::GetInstance();
    auto sdk = app->getSDKManager();
    if (!sdk) {
        ECS_LOG(ERROR) << "sdk is nullptr";
        return false;
    }
    m_sdk = sdk;
    m_ownShip = app->GetOwnShip();
    if (m_ownShip == nullptr) {
        ECS_LOG(ERROR) << "ownship is nullptr";
        return false;
    }
    // Dropping the earlier connection first keeps a repeated initialize from requesting two calls
    // per fix.
    QObject::disconnect(m_positionConnection);
    // The direct connection runs the lambda in the emitting thread. It ignores the signal's
    // coordinates, because the position is read again when the call is carried out.
    m_positionConnection = connect(
        m_ownShip, &vessel::OwnShip::positionChanged, this, [this](double, double) { m_positionBurst.callOrRequest(); },
        Qt::DirectConnection);
    m_gcManager = sdk->getGroundCheckManager();
    if (!m_gcManager) {
        ECS_LOG(ERROR) << "gc manager is nullptr";
        return false;
    }
    m_ukcManager = app->ukcManager();
    if (m_ukcManager == nullptr) {
        ECS_LOG(ERROR) << "ukc manager is nullptr";
        return false;
    }
    m_initialized = true;
    return true;
}

void GroundingCheckBase::shutdown()
{
    m_running = false;
    QObject::disconnect(m_positionConnection);
}

void GroundingCheckBase::getLastGroundingCheckResults(std::shared_ptr<GroundingCheckParameters>& parameters,
                                                      std::shared_ptr<IGroundingCheckResults>& results) const
{
    // One lock covers both copies, so the parameters belong to the same check as the results.
    std::lock_guard<std::mutex> lock(m_mutex);
    parameters = m_lastParameters;
    results = m_lastResults;
}

void GroundingCheckBase::onOwnshipPositionChanged(double, double) {}

void GroundingCheckBase::followNewestPosition()
{
    if (m_ownShip == nullptr) {
        ECS_LOG(ERROR) << "ownship is nullptr";
        return;
    }
    const QGeoCoordinate position = m_ownShip->position();
    onOwnshipPositionChanged(position.latitude(), position.longitude());
}

} // namespace velmora::ecs
