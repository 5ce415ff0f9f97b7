#include "GUI/Logbook/ObservationsModel.h"

#include <QVariantList>

#include <cmath>
#include <limits>

#include "GUI/Logbook/LOPsModel.h"
#include "logbook/ILogBook.h"
#include "logger/Log.h"
#include "sdk/ISDKScene.h"
#include "sdk/layers/IObservationLayer.h"
#include "utils/ecsUtils.h"

namespace velmora::ecs::gui {

namespace {

constexpr int kObservationLayerId = 13;
// A line without a distance is drawn as a bearing line of this length, nautical miles.
constexpr float kUndistancedLineNm = 20.0f;

bool isNoValue(double value)
{
    return value == kLogRecordNoValue;
}

QVariant numberOrMinusOne(const std::optional<double>& value)
{
    return value ? QVariant(*value) : QVariant(-1);
}

} // namespace

ObservationsModel::ObservationsModel(QObject* parent) : LogbookPageModel(17, parent)
{
    m_lops = new LOPsModel(this);
}

ObservationsModel::~ObservationsModel()
{
    stopJobs();
}

QHash<int, QByteArray> ObservationsModel::roleNames() const
{
    return {{dateRole, "dateRole"},
            {timeRole, "timeRole"},
            {timeZoneRole, "timeZoneRole"},
            {latRole, "latRole"},
            {lonRole, "lonRole"},
            {modeIndicatorRole, "modeIndicatorRole"},
            {hdopRole, "hdopRole"},
            {cogRole, "cogRole"},
            {sogRole, "sogRole"},
            {hdgRole, "hdgRole"},
            {stwRole, "stwRole"},
            {encRole, "encRole"},
            {observedLatRole, "observedLatRole"},
            {observedLonRole, "observedLonRole"},
            {discrepancyRole, "discrepancyRole"},
            {applyStatusRole, "applyStatusRole"}};
}

QVariant ObservationsModel::data(const QModelIndex& index, int role) const
{
    const LogRecordManualObservation* found = rowAt(index);
    if (found == nullptr) {
        return {};
    }
    const LogRecordManualObservation& row = *found;
    switch (role) {
    case dateRole: return dateText(row.time);
    case timeRole: return timeText(row.time);
    case timeZoneRole: return offsetText(row.timeZoneOffset);
    case latRole: return ecsUtils::latToStr(row.lat);
    case lonRole: return ecsUtils::lonToStr(row.lon);
    case modeIndicatorRole:
        if (!row.modeIndicator) {
            return tr("N/D");
        }
        switch (*row.modeIndicator) {
        case '0': return tr("N/D");
        case 'A': return tr("Autonomous");
        case 'D': return tr("Differential");
        case 'E': return tr("Dead Reckoning");
        case 'F': return tr("Float RTK");
        case 'M': return tr("Manual");
        case 'N': return tr("Invalid");
        case 'P': return tr("Precision");
        case 'R': return tr("RTK");
        case 'S': return tr("Simulator");
        case 'V': return tr("Not valid");
        case 'e': return tr("Estimated mode");
        default: return QString();
        }
    case hdopRole: return row.hdop ? QVariant(*row.hdop) : QVariant(tr("N/D"));
    case cogRole: return numberOrMinusOne(row.cog);
    case sogRole: return numberOrMinusOne(row.sog);
    case hdgRole: return numberOrMinusOne(row.hdg);
    case stwRole: return numberOrMinusOne(row.stw);
    case encRole: return row.enc.empty() ? tr("N/D") : QString::fromStdString(row.enc);
    case observedLatRole: return isNoValue(row.observedLat) ? tr("N/D") : ecsUtils::latToStr(row.observedLat);
    case observedLonRole: return isNoValue(row.observedLon) ? tr("N/D") : ecsUtils::lonToStr(row.observedLon);
    case discrepancyRole:
        return QVariantList{isNoValue(row.discrepancyBearing) ? -1.0 : row.discrepancyBearing,
                            isNoValue(row.discrepancyDistance) ? -1.0 : row.discrepancyDistance};
    case applyStatusRole: return row.applyStatus ? tr("Accepted") : tr("Not accepted");
    default: return {};
    }
}

Observation ObservationsModel::toObservation(const LogRecordManualObservation& record)
{
    constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
    Observation observation;
    observation.time = 0;
    observation.lat = 0.0;
    observation.lon = 0.0;
    observation.modeIndicator = '0';
    observation.modePresent = true;
    // A fix without a value is handed over as none, not as a point off Africa.
    observation.observedLat = isNoValue(record.observedLat) ? kNaN : record.observedLat;
    observation.observedLon = isNoValue(record.observedLon) ? kNaN : record.observedLon;
    observation.discrepancyDistance = 0.0;
    observation.discrepancyBearing = 0.0;
    observation.applyStatus = false;
    for (const PositionLine& line : record.lines) {
        LopPoint point;
        point.lat = line.lat;
        point.lon = line.lon;
        point.posX = 0.0;
        point.posY = 0.0;
        point.name = QString::fromStdString(line.objectName);
        // The no-value marker is tested before narrowing: as a float it would read 0, a
        // bearing of north. The layer takes NaN for a bearing that is not part of the line.
        point.bearing = isNoValue(line.bearing) ? std::numeric_limits<float>::quiet_NaN()
                                                 : static_cast<float>(line.bearing);
        const float distance = isNoValue(line.distance) || !std::isfinite(line.distance)
                                   ? 0.0f
                                   : static_cast<float>(line.distance);
        point.distance = distance == 0.0f ? kUndistancedLineNm : distance;
        point.time = static_cast<int64_t>(static_cast<uint64_t>(line.time) / 1000u);
        point.sensorKind = -1;
        observation.lines.push_back(point);
    }
    return observation;
}

void ObservationsModel::asyncRefresh()
{
    // A refused select is not logged here: the page shows what came back.
    refreshRows("ObservationsM refresh", "Logbook database is not open", nullptr,
                [](ILogBook& logbook, const Span& span, std::vector<LogRecordManualObservation>& rows) {
                    uint64_t count = 0;
                    return logbook.selectManualObservations(span.from, span.to, span.interval, 1, rows, count);
                });
}

void ObservationsModel::adoptJobResults()
{
    // The lines shown belonged to the rows just replaced.
    if (adoptFreshRows() && m_lops != nullptr) {
        m_lops->setLOPs({});
    }
}

void ObservationsModel::setObjectsVisibility(bool visible)
{
    toggleObjects(visible, [this] { asyncShow(); });
}

void ObservationsModel::asyncShow()
{
    nameThread("ObservationsM show");
    emit busyChanged(true);
    if (ISDKScene* scene = mainSdkScene()) {
        if (auto* layer = dynamic_cast<IObservationLayer*>(scene->getSceneLayer(kObservationLayerId))) {
            std::vector<Observation> shown;
            if (m_objectsVisible) {
                std::lock_guard<std::mutex> lock(m_pageMutex);
                shown.reserve(m_rows.size());
                for (const LogRecordManualObservation& row : m_rows) {
                    shown.push_back(toObservation(row));
                }
            }
            layer->setObservations(shown);
        }
    }
    emit busyChanged(false);
}

bool ObservationsModel::loadLOPs(int row)
{
    if (row < 0 || m_lops == nullptr) {
        return false;
    }
    std::vector<PositionLine> lines;
    {
        std::lock_guard<std::mutex> lock(m_pageMutex);
        if (static_cast<size_t>(row) >= m_rows.size()) {
            return false;
        }
        lines = m_rows[static_cast<size_t>(row)].lines;
    }
    m_lops->setLOPs(lines);
    return true;
}

void ObservationsModel::clear()
{
    beginResetModel();
    {
        std::lock_guard<std::mutex> lock(m_pageMutex);
        m_rows.clear();
    }
    endResetModel();
    if (m_lops != nullptr) {
        m_lops->setLOPs({});
    }
}

} // namespace velmora::ecs::gui
