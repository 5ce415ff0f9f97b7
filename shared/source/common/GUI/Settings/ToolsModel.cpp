#include "GUI/Settings/ToolsModel.h"

#include <memory>

#include "app/App.h"
#include "logger/Log.h"
#include "sdk/ISdkManager.h"
#include "utils/ecsUtils.h"

namespace velmora::ecs::gui {

namespace {

std::shared_ptr<ISdkManager> sdkManager()
{
    App* app = App::GetInstance();
    std::shared_ptr<ISdkManager> sdk = app != nullptr ? app->getSDKManager() : nullptr;
    if (sdk == nullptr) {
        ECS_LOG(ERROR) << "sdk manager is nullptr";
    }
    return sdk;
}

} // namespace

ToolsModel::ToolsModel(QObject* parent) : QObject(parent) {}

QStringList ToolsModel::calcDirectGeoTask(double lat, double lon, double direct, double dist, bool isRhumbLine)
{
    const std::shared_ptr<ISdkManager> sdk = sdkManager();
    if (sdk == nullptr) {
        return {};
    }
    double lat2 = 0;
    double lon2 = 0;
    if (isRhumbLine) {
        sdk->directGeodesicB(lat, lon, direct, dist, lat2, lon2);
    } else {
        sdk->directGeodesicA(lat, lon, direct, dist, lat2, lon2);
    }
    return {ecsUtils::latToStr(lat2), ecsUtils::lonToStr(lon2)};
}

QVector<double> ToolsModel::calcReverseGeoTask(double lat1, double lon1, double lat2, double lon2, bool isRhumbLine)
{
    const std::shared_ptr<ISdkManager> sdk = sdkManager();
    if (sdk == nullptr) {
        return {};
    }
    double distance = 0;
    double direction1 = 0;
    double direction2 = 0;
    if (isRhumbLine) {
        sdk->inverseGeodesicB(lat1, lon1, lat2, lon2, distance, direction1, direction2);
    } else {
        sdk->inverseGeodesicA(lat1, lon1, lat2, lon2, distance, direction1, direction2);
    }
    return {distance, direction1, direction2};
}

} // namespace velmora::ecs::gui
