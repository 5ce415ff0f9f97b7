#include "GUI/Logbook/StandartPositionModel.h"

#include <algorithm>
#include <thread>
#include <vector>

#include <QtConcurrent/QtConcurrentRun>

#include <utility>

#include "Settings/CommonData.h"
#include "Settings/Settings.h"
#include "app/App.h"
#include "logbook/ILogBook.h"
#include "logger/Log.h"
#include "sdk/ISDKScene.h"
#include "sdk/ISdkManager.h"
#include "sdk/layers/ILogbookTrackLayer.h"
#include "utils/ecsUtils.h"

namespace velmora::ecs::gui {

using settings::CommonData;

namespace {

constexpr int kTrackLayerId = 4;
constexpr double kMetersPerSecondToKnots = 1.944;

CommonData* commonDataOrNull()
{
    App* app = App::GetInstance();
    settings::Settings* root = app != nullptr ? app->GetSettings() : nullptr;
    return root != nullptr ? root->commonData() : nullptr;
}

QVariant oneDecimal(const std::optional<double>& value, const QString& suffix = QString())
{
    if (!value) {
        return QObject::tr("N/D");
    }
    return QString::number(*value, 'f', 1) + suffix;
}

QVariant speedKnots(const std::optional<double>& metersPerSecond)
{
    if (!metersPerSecond) {
        return -1;
    }
    return QString::number(*metersPerSecond * kMetersPerSecondToKnots, 'f', 1);
}

std::optional<double> widened(const std::optional<float>& value)
{
    return value ? std::optional<double>(*value) : std::nullopt;
}

} // namespace

StandartPositionModel::StandartPositionModel(QObject* parent) : LogbookPageModel(17, parent)
{
    for (const char* key : {"cbNavMode", "cbHDOP", "cbCOG", "cbSOG", "cbHDG", "cbBladeRotation", "cbBladeReversal",
                            "cbRotRole", "cbDpt", "cbRms", "cbStw"}) {
        m_columns.insert(QString::fromLatin1(key), true);
    }
    if (CommonData* common = commonDataOrNull()) {
        const QVariantMap stored = common->getCommonData(CommonData::LOGBOOK_STDPOS_COLUMNS_VISIBLE).toMap();
        if (!stored.isEmpty()) {
            m_columns = stored;
            if (stored.contains(QStringLiteral("cbTimeMarks"))) {
                m_timeMarks = stored.value(QStringLiteral("cbTimeMarks")).toBool();
            }
        }
    }
}

StandartPositionModel::~StandartPositionModel()
{
    stopJobs();
    m_distanceTask.waitForFinished();
}

QHash<int, QByteArray> StandartPositionModel::roleNames() const
{
    return {{dateRole, "dateRole"},
            {idRole, "idRole"},
            {timeRole, "timeRole"},
            {timeZoneRole, "timeZoneRole"},
            {latRole, "latRole"},
            {lonRole, "lonRole"},
            {navModeRole, "navModeRole"},
            {hdopRole, "hdopRole"},
            {cogRole, "cogRole"},
            {speedRole, "speedRole"},
            {stwRole, "stwRole"},
            {hdgRole, "hdgRole"},
            {bladeRotationRole, "bladeRotationRole"},
            {bladeReversalRole, "bladeReversalRole"},
            {rotRole, "rotRole"},
            {dptRole, "dptRole"},
            {rmsRole, "rmsRole"},
            {crcRole, "crcRole"}};
}

QString StandartPositionModel::navModeText(const std::optional<int32_t>& mode)
{
    if (!mode) {
        return tr("N/D");
    }
    switch (*mode) {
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
    case 'e': return tr("Estimated");
    default: return QString();
    }
}

QVariant StandartPositionModel::data(const QModelIndex& index, int role) const
{
    const LogRecordTrack* found = rowAt(index);
    if (found == nullptr) {
        return {};
    }
    const LogRecordTrack& row = *found;
    switch (role) {
    case dateRole: return dateText(row.time);
    case idRole: return QString::number(row.id);
    case timeRole: return timeText(row.time);
    case timeZoneRole: return offsetText(row.timeZoneOffset);
    case latRole: return row.lat ? ecsUtils::latToStr(*row.lat) : tr("N/D");
    case lonRole: return row.lon ? ecsUtils::lonToStr(*row.lon) : tr("N/D");
    case navModeRole: return navModeText(row.navMode);
    case hdopRole: return oneDecimal(row.hdop);
    case cogRole: return oneDecimal(row.cog);
    case speedRole: return speedKnots(row.sog);
    case stwRole: return speedKnots(row.stw);
    case hdgRole: return oneDecimal(row.hdg, QStringLiteral("°"));
    case bladeRotationRole: return oneDecimal(widened(row.bladeRotation), QStringLiteral("°"));
    case bladeReversalRole: return oneDecimal(widened(row.bladeReversal), QStringLiteral("°"));
    case rotRole: return oneDecimal(row.rot);
    case dptRole: return oneDecimal(row.depth);
    case rmsRole: return oneDecimal(row.rms);
    case crcRole: return tr("N/D");
    default: return {};
    }
}

void StandartPositionModel::asyncRefresh()
{
    refreshRows("StandartPosM refresh", "External logbook is nullptr", "select failed",
                [](ILogBook& logbook, const Span& span, std::vector<LogRecordTrack>& rows) {
                    uint64_t count = 0;
                    return logbook.selectTrack(span.from, span.to, span.interval, 1, rows, count);
                });
}

void StandartPositionModel::setObjectsVisibility(bool visible)
{
    // Nothing to draw: the switch stays off.
    if (visible && m_rows.empty()) {
        return;
    }
    toggleObjects(visible, [this] { asyncShow(); });
}

void StandartPositionModel::asyncShow()
{
    nameThread("StandartPosM show");
    emit busyChanged(true);
    [this] {
        App* app = App::GetInstance();
        if (app == nullptr || app->getSDKManager() == nullptr) {
            ECS_LOG(ERROR) << "SDK is nullptr";
            return;
        }
        std::vector<LogRecordTrack> track;
        if (m_objectsVisible) {
            std::shared_ptr<ILogBook> logbook = app->getLogBook();
            if (logbook == nullptr) {
                ECS_LOG(ERROR) << "External logbook is nullptr";
                return;
            }
            uint64_t from = 0;
            uint64_t to = 0;
            bool haveRows = false;
            {
                // The rows are newest first: the span the table covers runs from the last to the first.
                std::lock_guard<std::mutex> lock(m_pageMutex);
                if (!m_rows.empty()) {
                    from = m_rows.back().time;
                    to = m_rows.front().time;
                    haveRows = true;
                }
            }
            if (haveRows) {
                uint64_t count = 0;
                if (!logbook->selectTrack(from, to, 1, 1, track, count)) {
                    ECS_LOG(ERROR) << "select failed";
                    m_objectsVisible = false;
                    return;
                }
            }
        }
        ISDKScene* scene = mainSdkScene();
        if (scene == nullptr) {
            m_objectsVisible = false;
            return;
        }
        ILayer* layer = scene->getSceneLayer(kTrackLayerId);
        if (layer == nullptr) {
            ECS_LOG(ERROR) << "layer is nullptr";
            m_objectsVisible = false;
            return;
        }
        auto* trackLayer = dynamic_cast<ILogbookTrackLayer*>(layer);
        if (trackLayer == nullptr) {
            ECS_LOG(ERROR) << "track layer is nullptr";
            m_objectsVisible = false;
            return;
        }
        const bool ok = trackLayer->setTrack(track, m_timeMarks);
        m_objectsVisible = m_objectsVisible && ok;
    }();
    emit busyChanged(false);
}

void StandartPositionModel::setVisibilityColumn(QString columnName, bool visible)
{
    if (columnName == QLatin1String("cbTimeMarks")) {
        m_timeMarks = visible;
        if (m_objectsVisible) {
            setObjectsVisibility(visible);
        }
    }
    m_columns.insert(columnName, visible);
    emit visibilityColumnsChanged();
    if (CommonData* common = commonDataOrNull()) {
        common->setCommonData(CommonData::LOGBOOK_STDPOS_COLUMNS_VISIBLE, m_columns);
    }
}

bool StandartPositionModel::calculateTrackDistance()
{
    if (m_distanceTask.isRunning() || stopping()) {
        return true;
    }
    // The task works on a copy: the rows may be replaced on the GUI thread while it runs.
    std::vector<std::pair<std::optional<double>, std::optional<double>>> points;
    points.reserve(m_rows.size());
    for (const LogRecordTrack& row : m_rows) {
        points.emplace_back(row.lat, row.lon);
    }
    m_distanceTask = QtConcurrent::run([this, points = std::move(points)] {
        App* app = App::GetInstance();
        std::shared_ptr<ISdkManager> sdk = app != nullptr ? app->getSDKManager() : nullptr;
        if (sdk == nullptr) {
            ECS_LOG(ERROR) << "sdk is nullptr";
            return;
        }
        emit busyChanged(true);
        // A day's track is 86 400 geodesics: the legs are summed in fixed runs by a few
        // threads of this task's own (this one among them, all joined before it goes on), and the
        // runs' sums added in order, so that the total does not depend on how many there were.
        constexpr size_t kLegsPerRun = 4096;
        constexpr size_t kMostThreads = 8;
        std::vector<std::pair<size_t, size_t>> runs;
        for (size_t from = 0; from + 1 < points.size(); from += kLegsPerRun) {
            runs.emplace_back(from, std::min(from + kLegsPerRun, points.size() - 1));
        }
        const auto runSum = [&points, &sdk](const std::pair<size_t, size_t>& run) {
            double sum = 0.0;
            for (size_t i = run.first; i < run.second; ++i) {
                const auto& a = points[i];
                const auto& b = points[i + 1];
                if (!a.first || !a.second || !b.first || !b.second) {
                    continue;
                }
                double distance = 0.0;
                double azimuth = 0.0;
                double reverse = 0.0;
                if (sdk->inverseGeodesicA(*a.first, *a.second, *b.first, *b.second, distance, azimuth, reverse)) {
                    sum += distance;
                }
            }
            return sum;
        };
        const size_t workers =
            std::max<size_t>(1, std::min<size_t>({runs.size(), kMostThreads,
                                                  static_cast<size_t>(std::thread::hardware_concurrency())}));
        std::vector<double> runSums(runs.size(), 0.0);
        const auto work = [&runs, &runSums, &runSum, workers](size_t first) {
            for (size_t r = first; r < runs.size(); r += workers) {
                runSums[r] = runSum(runs[r]);
            }
        };
        std::vector<std::thread> helpers;
        for (size_t w = 1; w < workers; ++w) {
            helpers.emplace_back(work, w);
        }
        work(0);
        for (std::thread& helper : helpers) {
            helper.join();
        }
        double sum = 0.0;
        for (double run : runSums) {
            sum += run;
        }
        emit busyChanged(false);
        emit trackDistanceCalculated(sum);
    });
    return true;
}

void StandartPositionModel::highlightTrackPoint(const uint64_t& index)
{
    uint64_t count = 0;
    for (size_t row = 0; row < m_rows.size(); ++row) {
        if (!m_rows[row].lat || !m_rows[row].lon) {
            continue;
        }
        if (count == index) {
            emit selectRow(static_cast<int>(row));
            return;
        }
        ++count;
    }
}

} // namespace velmora::ecs::gui
