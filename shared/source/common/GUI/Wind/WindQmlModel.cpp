/*
 * Holds the wind on show and prepares it for QML. Setters store what they are given and signal it;
 * windInfo() then works out the drawn angle and the Beaufort force on each call, so neither is
 * kept and can go stale.
 */
#include "GUI/Wind/WindQmlModel.h"

#include <QtQml>

#include <cmath>

#include "utils/ecsUtils.h"

namespace velmora::ecs::gui {

WindQmlModel::WindQmlModel(QObject* parent) : QObject(parent)
{
}

void WindQmlModel::registerQml()
{
    qmlRegisterType<WindQmlModel>("WindQmlModel", 1, 0, "WindQmlModel");
}

bool WindQmlModel::isWindTypeAvailable(WindTypes type) const
{
    return m_availableTypes.contains(type);
}

QVariantList WindQmlModel::windInfo() const
{
    if (m_wind.type == WIND_UNKNOWN) {
        return {};
    }
    double drawn = m_wind.angle;
    // True directions are drawn turned with the ship's head, while it has one.
    if ((m_wind.type == WIND_TRUE || m_wind.type == WIND_MAGNETIC) && m_nordAngle != kNoAngle) {
        // A wind from 30 with north at 300, which is a heading of 060, adds up to 330: 30 degrees
        // to port of the bow.
        drawn = ecsUtils::normalizeAngle(m_wind.angle + m_nordAngle);
    }
    return {m_wind.speed, m_wind.angle, drawn, getBeaufortScale(m_wind.speed), static_cast<int>(m_wind.type)};
}

void WindQmlModel::setWindInfo(const WindInfo& info)
{
    m_wind = info;
    emit windInfoChanged();
}

void WindQmlModel::setAvailableWindTypes(const QSet<WindTypes>& types)
{
    m_availableTypes = types;
    emit availableWindTypesChanged();
}

int WindQmlModel::getBeaufortScale(double knots)
{
    // NaN is below no bound, so the loop would run through and report force 12.
    if (std::isnan(knots)) {
        return -1;
    }
    // Each entry is the lowest speed of the next force: 7.5 knots passes 0.6, 3 and 7, stops at 11
    // and gives 3; from 64 up it is 12.
    static constexpr double kLowerBounds[] = {0.6, 3, 7, 11, 16, 21, 27, 34, 41, 48, 56, 64};
    int force = 0;
    for (double bound : kLowerBounds) {
        if (knots < bound) {
            break;
        }
        ++force;
    }
    return force;
}

void WindQmlModel::setNordAngle(double nordAngle)
{
    if (qFuzzyCompare(m_nordAngle, nordAngle)) {
        return;
    }
    m_nordAngle = nordAngle;
    emit nordAngleChanged();
}

void WindQmlModel::setWindAvailable(bool available)
{
    if (m_windAvailable == available) {
        return;
    }
    m_windAvailable = available;
    emit windAvailableChanged();
}

} // namespace velmora::ecs::gui
