#include "GUI/Echosounder/EchoSounderDiagramModel.h"

#include <QDateTime>
#include <QThread>

#include <algorithm>
#include <cmath>
#include <vector>

#include "Settings/ChartSettings.h"
#include "Settings/Settings.h"
#include "Settings/VesselSettings.h"
#include "app/App.h"
#include "bam/IAlertsManager.h"
#include "logger/Log.h"
#include "sensors/ISensorManager.h"
#include "utils/TimeSource.h"

namespace velmora::ecs::gui {

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kFootMetres = 0.3048;
constexpr double kFathomMetres = 1.8288;
// A depth equal to its limit counts as reaching it.
constexpr double kLimitMargin = 0.0001;
constexpr int kXLabelStepSeconds = 60;

struct AlertDefinition {
    const char* name;
    int alertId;
    int priority;
    const char* shortText;
    const char* text;
};

// In the order of AlertSlot.
const AlertDefinition kAlerts[] = {
    {"EchoSounder_Minimal_clearance", 3024, 2, "Min clearance", QT_TR_NOOP("%1 minimal under keel clearance")},
    {"EchoSounder_Danger_clearance", 3025, 1, "Danger clearance", QT_TR_NOOP("%1 Insufficient UKC")},
    {"EchoSounder_Safety_depth", 3024, 2, "Saf depth dng", QT_TR_NOOP("%1 depth less than Safety Contour")},
    {"EchoSounder_Control_depth", 3005, 1, "Ctrl dtp", QT_TR_NOOP("%1 control depth")},
    {"EchoSounder_Different_depth", 3005, 1, "Echo offset", QT_TR_NOOP("%1 echo offset difference")},
};

// A double property changes unless the new value is fuzzy-equal to the held one; a NaN on
// either side is always a change.
bool echoDoubleChanged(double held, double value)
{
    if (std::isnan(held) || std::isnan(value)) {
        return true;
    }
    return std::abs(held - value) * 1000000000000.0 > std::min(std::abs(held), std::abs(value));
}

double echoRoundTo3(double value)
{
    return std::round(value * 1000.0) / 1000.0;
}

settings::Settings* echoModelRoot()
{
    return App::GetInstance()->GetSettings();
}

settings::EchoSettings* echoModelEchoSettings()
{
    settings::Settings* root = echoModelRoot();
    return root != nullptr ? root->echoSettings() : nullptr;
}

settings::VesselSettings* echoModelVesselSettings()
{
    settings::Settings* root = echoModelRoot();
    return root != nullptr ? root->vesselSettings() : nullptr;
}

settings::ChartSettings* echoModelChartSettings()
{
    settings::Settings* root = echoModelRoot();
    return root != nullptr ? root->chartSettings() : nullptr;
}

std::vector<sensors::SensorConfig> echoModelSensorConfigs(const std::shared_ptr<sensors::ISensorManager>& manager)
{
    std::vector<sensors::SensorConfig> configs;
    manager->getSensorConfigs(configs);
    return configs;
}

} // namespace

EchoSounderDiagramModel::EchoSounderDiagramModel(QObject* parent)
    : IChartModel(parent)
    , m_time(&utils::TimeSource::system())
    , m_controlDepth(kNaN)
    , m_ze(kNaN)
    , m_zk(kNaN)
    , m_clearenceLineDepth(kNaN)
    , m_safetyContourLineDepth(kNaN)
    , m_zt(kNaN)
    , m_zl(kNaN)
    , m_zv(kNaN)
    , m_zo(kNaN)
    , m_temperature(kNaN)
    , m_currentDepth(kNaN)
{
}

EchoSounderDiagramModel::~EchoSounderDiagramModel() = default;

void EchoSounderDiagramModel::setTimeSource(utils::TimeSource* source)
{
    m_time = source != nullptr ? source : &utils::TimeSource::system();
}

int64_t EchoSounderDiagramModel::nowMs() const
{
    return m_time->nowMs();
}

void EchoSounderDiagramModel::runOnGuiThread(std::function<void()> call)
{
    if (m_burst.canCallAtOnce()) {
        call();
        return;
    }
    {
        std::lock_guard<std::mutex> lock(m_waitingMutex);
        m_waiting.push_back(std::move(call));
    }
    m_burst.request();
}

void EchoSounderDiagramModel::runWaitingCalls()
{
    std::vector<std::function<void()>> calls;
    {
        std::lock_guard<std::mutex> lock(m_waitingMutex);
        calls.swap(m_waiting);
    }
    for (const auto& call : calls) {
        call();
    }
}

void EchoSounderDiagramModel::initialize()
{
    if (settings::EchoSettings* echo = echoModelEchoSettings()) {
        connect(echo, &settings::EchoSettings::settingChanged, this, &EchoSounderDiagramModel::setEchoSettings);
        initializeEchoSettings();
    }
    // Direct, so the line depths follow within the change; the model is the context so that a
    // settings object outliving it calls nothing.
    if (settings::VesselSettings* vessel = echoModelVesselSettings()) {
        connect(
            vessel, &settings::VesselSettings::settingChanged, this,
            [this](settings::VesselSettings::E_VesselSettings key, const QVariant&) {
                if (key == settings::VesselSettings::VESSEL_DRAUGHT_CURRENT ||
                    key == settings::VesselSettings::VESSEL_DRAUGHT_DESIGNED_WATERLINE) {
                    updateZo();
                    calcControlDepths();
                } else if (key == settings::VesselSettings::VESSEL_CLEARENCE) {
                    calcControlDepths();
                }
            },
            Qt::DirectConnection);
    }
    if (settings::ChartSettings* chart = echoModelChartSettings()) {
        connect(
            chart, &settings::ChartSettings::settingChanged, this,
            [this](settings::ChartSettings::E_ChartSettings key, const QVariant&) {
                if (key == settings::ChartSettings::SAFETY_CONTOUR) {
                    calcControlDepths();
                }
            },
            Qt::DirectConnection);
    }
    calcControlDepths();
}

void EchoSounderDiagramModel::loadEchoParameters()
{
    settings::EchoSettings* echo = echoModelEchoSettings();
    if (echo == nullptr) {
        return;
    }
    const QVariantMap parameters =
        echo->getParameters(echo->getSetting(settings::EchoSettings::CURRENT_ECHOSOUNDER).toString());
    setZe(parameters.value(QStringLiteral("ze"), 0.0).toDouble());
    setZk(parameters.value(QStringLiteral("zk"), 0.0).toDouble());
    setZt(parameters.value(QStringLiteral("zt"), 0.0).toDouble());
    setZl(parameters.value(QStringLiteral("zl"), 0.0).toDouble());
    setZv(parameters.value(QStringLiteral("zv"), 0.0).toDouble());
    setCalculateSentence(static_cast<int>(parameters.value(QStringLiteral("sentIndex"), 0).toDouble()));
}

void EchoSounderDiagramModel::updateZo()
{
    settings::VesselSettings* vessel = echoModelVesselSettings();
    if (vessel == nullptr) {
        setZo(0.0);
        return;
    }
    setZo(vessel->getSetting(settings::VesselSettings::VESSEL_DRAUGHT_CURRENT).toDouble() -
          vessel->getSetting(settings::VesselSettings::VESSEL_DRAUGHT_DESIGNED_WATERLINE).toDouble());
}

void EchoSounderDiagramModel::initializeEchoSettings()
{
    settings::EchoSettings* echo = echoModelEchoSettings();
    if (echo == nullptr) {
        return;
    }
    loadEchoParameters();
    updateZo();
    setClearenceEnabled(echo->getSetting(settings::EchoSettings::ALARMS_DEPTH_CLEARENCE).toBool());
    setSafetyContourEnabled(echo->getSetting(settings::EchoSettings::ALARMS_DEPTH_SAFETY_DEPTH).toBool());
    setControlDepthEnabled(echo->getSetting(settings::EchoSettings::ALARMS_DEPTH_INTERSECTION_CONTROL_DEPTH).toBool());
    setControlDepth(echo->getSetting(settings::EchoSettings::ALARMS_DEPTH_CONTROL_DEPTH).toDouble());
    calcControlDepths();
}

void EchoSounderDiagramModel::setEchoSettings(settings::EchoSettings::E_EchoSettings setting, QVariant value)
{
    using E = settings::EchoSettings;
    switch (setting) {
    case E::ALARMS_DEPTH_CLEARENCE:
        setClearenceEnabled(value.toBool());
        break;
    case E::ALARMS_DEPTH_SAFETY_DEPTH:
        setSafetyContourEnabled(value.toBool());
        break;
    case E::ALARMS_DEPTH_INTERSECTION_CONTROL_DEPTH:
        setControlDepthEnabled(value.toBool());
        break;
    case E::ALARMS_DEPTH_CONTROL_DEPTH:
        setControlDepth(value.toDouble());
        calcControlDepths();
        break;
    case E::CURRENT_ECHOSOUNDER:
    case E::ECHOSOUNDERS_PARAMS:
        loadEchoParameters();
        calcControlDepths();
        break;
    default:
        // The approach alert and the range are read where they are used.
        break;
    }
}

EchoSounderDiagramModel::Sample EchoSounderDiagramModel::makeSample(double belowTransducer) const
{
    Sample sample;
    sample.time = nowMs();
    if (!std::isnan(belowTransducer)) {
        sample.belowTransducer = belowTransducer;
        sample.belowSurface = m_ze + belowTransducer + m_zo;
        sample.belowKeel = belowTransducer - m_zk;
    }
    return sample;
}

void EchoSounderDiagramModel::append(std::deque<Sample>& history, const Sample& sample)
{
    history.push_back(sample);
    const int64_t oldest = sample.time - kHistoryMs;
    while (!history.empty() && history.front().time < oldest) {
        history.pop_front();
    }
}

void EchoSounderDiagramModel::addDbtPoint(double metres, double feet, double fathoms)
{
    runOnGuiThread([this, metres, feet, fathoms] { applyDbt(metres, feet, fathoms); });
}

void EchoSounderDiagramModel::addDptPoint(double depth, double offset, double maxRange)
{
    runOnGuiThread([this, depth, offset, maxRange] { applyDpt(depth, offset, maxRange); });
}

void EchoSounderDiagramModel::applyDbt(double metres, double feet, double fathoms)
{
    double depth = metres;
    if (std::isnan(depth)) {
        depth = !std::isnan(feet) ? feet * kFootMetres : fathoms * kFathomMetres;
    }
    append(m_dbt, makeSample(depth));
    // The control-depth alert compares against the depth as it stood before this sample.
    calcAlerts();
    calcCurrentDepth();
}

void EchoSounderDiagramModel::applyDpt(double depth, double offset, double maxRange)
{
    Sample sample = makeSample(depth);
    sample.offset = offset;
    sample.maxRange = maxRange;
    append(m_dpt, sample);
    // A sounder may send DPT only: its depths are watched like DBT ones, before the current
    // depth moves on.
    calcAlerts();
    calcCurrentDepth();
}

const EchoSounderDiagramModel::Sample* EchoSounderDiagramModel::latest(bool dbt) const
{
    const std::deque<Sample>& history = dbt ? m_dbt : m_dpt;
    return history.empty() ? nullptr : &history.back();
}

void EchoSounderDiagramModel::calcCurrentDepth()
{
    const Sample* sample = latest(m_calculateSentence != 0);
    const Sample none;
    if (sample == nullptr) {
        sample = &none;
    }
    emit depthFromSensorChanged(sample->belowTransducer);
    switch (m_depthType) {
    case 0:
        setCurrentDepth(sample->belowSurface);
        break;
    case 1:
        setCurrentDepth(sample->belowTransducer);
        break;
    case 2:
        setCurrentDepth(sample->belowKeel);
        break;
    default:
        break;
    }
}

double EchoSounderDiagramModel::getDepthFromVibrator() const
{
    const Sample* sample = latest(true);
    return sample != nullptr ? sample->belowTransducer : kNaN;
}

void EchoSounderDiagramModel::calcControlDepths()
{
    settings::VesselSettings* vessel = echoModelVesselSettings();
    settings::ChartSettings* chart = echoModelChartSettings();
    const double clearance =
        vessel != nullptr ? vessel->getSetting(settings::VesselSettings::VESSEL_CLEARENCE).toDouble() : kNaN;
    const double contour =
        chart != nullptr ? chart->getSetting(settings::ChartSettings::SAFETY_CONTOUR).toDouble() : kNaN;
    switch (m_depthType) {
    case 0:
        setControlLineDepth(m_controlDepth);
        setSafetyContourLineDepth(contour);
        setClearenceLineDepth(m_ze + m_zo + std::abs(m_zk) + clearance);
        break;
    case 1:
        setControlLineDepth(m_controlDepth);
        setSafetyContourLineDepth(contour - (m_ze + m_zo));
        setClearenceLineDepth(std::abs(m_zk) + clearance);
        break;
    case 2:
        setControlLineDepth(m_controlDepth);
        setSafetyContourLineDepth(contour - (m_ze + m_zo + std::abs(m_zk)));
        setClearenceLineDepth(clearance);
        break;
    default:
        setControlLineDepth(kNaN);
        setSafetyContourLineDepth(kNaN);
        setClearenceLineDepth(kNaN);
        break;
    }
}

std::shared_ptr<bam::IAlertKey> EchoSounderDiagramModel::key(AlertSlot slot)
{
    std::shared_ptr<bam::IAlertKey>& held = m_keys[slot];
    if (!held) {
        if (auto alerts = App::GetInstance()->getAlertsManager()) {
            held = alerts->createAlertKey("", kAlerts[slot].name, kAlerts[slot].alertId);
        }
    }
    return held;
}

void EchoSounderDiagramModel::calcAlerts()
{
    auto manager = App::GetInstance()->getSensorManager();
    if (!manager) {
        return;
    }
    const auto configs = echoModelSensorConfigs(manager);
    const bool echoConfigured = std::any_of(configs.begin(), configs.end(),
                                            [](const sensors::SensorConfig& c) { return c.type == sensors::Echo; });
    auto alerts = App::GetInstance()->getAlertsManager();
    settings::EchoSettings* echo = echoModelEchoSettings();
    settings::VesselSettings* vessel = echoModelVesselSettings();
    if (!echoConfigured || !alerts || echo == nullptr || vessel == nullptr) {
        return;
    }

    using E = settings::EchoSettings;
    const QString echoName = echo->getCurrentEchoName();
    auto raise = [&](AlertSlot slot) {
        const AlertDefinition& alert = kAlerts[slot];
        const std::wstring title = QString::fromLatin1(alert.text).arg(echoName).toStdWString();
        const std::wstring description = tr(alert.text).arg(echoName).toStdWString();
        alerts->raiseAlert(key(slot), alert.priority, 0, QString::fromLatin1(alert.shortText).toStdWString(), title,
                           description);
    };
    auto judge = [&](AlertSlot slot, bool on, bool raised) {
        const auto alertKey = key(slot);
        if (!alertKey) {
            return;
        }
        if (!on) {
            alerts->removeAlert(alertKey);
        } else if (raised) {
            raise(slot);
        } else {
            alerts->rectifyAlert(alertKey);
        }
    };

    const bool dbtChosen = m_calculateSentence != 0;
    const Sample* chosen = latest(dbtChosen);
    const double keel = chosen != nullptr ? chosen->belowKeel : kNaN;
    const double surface = chosen != nullptr ? chosen->belowSurface : kNaN;
    const double clearance = vessel->getSetting(settings::VesselSettings::VESSEL_CLEARENCE).toDouble();

    // A NaN depth compares false and so rectifies.
    judge(MinimalClearance, echo->getSetting(E::ALARMS_DEPTH_CLEARENCE).toBool(),
          clearance + kLimitMargin >= keel);
    const double margin = echo->getSetting(E::ALARMS_DEPTH_CLEARENCE_APPROACH_DEPTH).toDouble();
    judge(ClearanceApproach, echo->getSetting(E::ALARMS_DEPTH_CLEARENCE_APPROACH).toBool(),
          clearance + margin + kLimitMargin >= keel);

    const bool safetyOn = echo->getSetting(E::ALARMS_DEPTH_SAFETY_DEPTH).toBool();
    settings::ChartSettings* chart = echoModelChartSettings();
    if (!safetyOn || chart != nullptr) {
        const double contour =
            chart != nullptr ? chart->getSetting(settings::ChartSettings::SAFETY_CONTOUR).toDouble() : kNaN;
        judge(SafetyDepth, safetyOn, contour + kLimitMargin >= surface);
    }

    const double controlDepth = echo->getSetting(E::ALARMS_DEPTH_CONTROL_DEPTH).toDouble();
    judge(ControlDepth, echo->getSetting(E::ALARMS_DEPTH_INTERSECTION_CONTROL_DEPTH).toBool(),
          controlDepth + kLimitMargin >= m_currentDepth);

    if (dbtChosen) {
        judge(OffsetDifference, false, false);
    } else {
        const Sample* dpt = latest(false);
        const double offset = echoRoundTo3(dpt != nullptr ? dpt->offset : kNaN);
        const double ze = echoRoundTo3(m_ze);
        const double zk = echoRoundTo3(m_zk);
        // Comparisons with a NaN are false, so a missing value never matches.
        const bool matching = (offset == 0.0 && ze == 0.0 && zk == 0.0) || (offset > 0.0 && offset == ze) ||
                              (offset < 0.0 && std::abs(offset) == zk);
        judge(OffsetDifference, true, !matching);
    }
}

void EchoSounderDiagramModel::terminateAlerts()
{
    auto alerts = App::GetInstance()->getAlertsManager();
    if (!alerts) {
        return;
    }
    for (const auto& alertKey : m_keys) {
        if (alertKey) {
            alerts->removeAlert(alertKey);
        }
    }
}

void EchoSounderDiagramModel::onSensorDeleted(sensors::SensorType type)
{
    if (type != sensors::Echo) {
        return;
    }
    runOnGuiThread([this] {
        auto manager = App::GetInstance()->getSensorManager();
        if (!manager) {
            return;
        }
        const auto configs = echoModelSensorConfigs(manager);
        const bool activeEcho = std::any_of(configs.begin(), configs.end(), [](const sensors::SensorConfig& c) {
            return c.type == sensors::Echo && c.enabled;
        });
        if (!activeEcho) {
            terminateAlerts();
        }
    });
}

// ---- plot ----

void EchoSounderDiagramModel::emitAllPlotSignals()
{
    emit intervalsChanged(false);
    emit paramsChanged(false);
    emit axesChanged(false);
    emit dataChanged(true);
}

void EchoSounderDiagramModel::getInitData(double width, double height, double bottomInd, double depthScale,
                                          double multiplier)
{
    m_width = width;
    m_rightBorder = width;
    m_height = height;
    m_bottomInd = bottomInd;
    m_depthScale = depthScale;
    m_multiplier = multiplier;
    emitAllPlotSignals();
}

void EchoSounderDiagramModel::onDepthScaleChanged(int scale)
{
    m_depthScale = scale;
    emitAllPlotSignals();
}

void EchoSounderDiagramModel::onBottomIndChanged(int bottomInd)
{
    m_bottomInd = bottomInd;
    emit intervalsChanged(false);
    emit axesChanged(true);
}

void EchoSounderDiagramModel::onContentXChanged(int rightBorder)
{
    m_rightBorder = rightBorder;
    emit intervalsChanged(false);
    emit axesChanged(true);
}

void EchoSounderDiagramModel::onHeightChanged(int height)
{
    m_height = height;
    emit intervalsChanged(false);
    emit axesChanged(true);
}

void EchoSounderDiagramModel::onMultiplierChanged(int multiplier)
{
    if (m_multiplier != 0.0) {
        m_width = m_width / m_multiplier * multiplier;
    }
    m_multiplier = multiplier;
    emit paramsChanged(false);
    emit axesChanged(true);
}

void EchoSounderDiagramModel::onDataUpdate()
{
    emitAllPlotSignals();
}

bool EchoSounderDiagramModel::getIntervalX(double& min, double& max)
{
    const int64_t now = nowMs();
    min = static_cast<double>(now - kHistoryMs) * m_multiplier / 1000.0;
    max = static_cast<double>(now) * m_multiplier / 1000.0;
    m_labelsX.clear();
    const int64_t firstMs = now - kHistoryMs;
    // The first whole minute at or after the left edge.
    int64_t t = (firstMs / 1000 + kXLabelStepSeconds - 1) / kXLabelStepSeconds * kXLabelStepSeconds;
    for (; t * 1000 <= now; t += kXLabelStepSeconds) {
        m_labelsX.append(QDateTime::fromSecsSinceEpoch(t).toString(QStringLiteral("hh:mm:ss")));
    }
    return true;
}

bool EchoSounderDiagramModel::getIntervalY(double& min, double& max)
{
    min = -(1.0 + m_bottomInd / (m_height - m_bottomInd)) * m_depthScale;
    max = 0.0;
    m_labelsY.clear();
    for (int n = 5; n >= 1; --n) {
        m_labelsY.append(QString::number(n * m_depthScale / 5.0, 'g', 6) + QStringLiteral(" м"));
    }
    return true;
}

bool EchoSounderDiagramModel::getGradationX(double& step, double& origin, bool& enabled)
{
    step = kXLabelStepSeconds * m_multiplier;
    const int64_t nextMinute = (nowMs() / 1000 / kXLabelStepSeconds + 1) * kXLabelStepSeconds;
    origin = static_cast<double>(nextMinute) * m_multiplier;
    enabled = true;
    return true;
}

bool EchoSounderDiagramModel::getGradationY(double& step, double& origin, bool& enabled)
{
    step = m_depthScale / 5.0;
    origin = -m_depthScale;
    enabled = true;
    return true;
}

bool EchoSounderDiagramModel::getAxesPosition(double& horizontalAxisY, double& verticalAxisX)
{
    horizontalAxisY = -(1.0 + m_bottomInd / (m_height - m_bottomInd) / 3.0) * m_depthScale;
    const double visible = std::min(1.0, m_rightBorder / m_width);
    verticalAxisX = ((visible - 1.0) * kHistoryMs + static_cast<double>(nowMs())) * m_multiplier / 1000.0;
    return true;
}

ChartSeriesList EchoSounderDiagramModel::getPointsLists() const
{
    const std::deque<Sample>& history = m_calculateSentence != 0 ? m_dbt : m_dpt;
    ChartSeries series;
    series.reserve(history.size());
    for (auto it = history.rbegin(); it != history.rend(); ++it) {
        double depth = 0.0;
        switch (m_depthType) {
        case 0:
            depth = it->belowSurface;
            break;
        case 1:
            depth = it->belowTransducer;
            break;
        case 2:
            depth = it->belowKeel;
            break;
        default:
            break;
        }
        if (depth > m_depthScale) {
            continue;
        }
        series.emplace_back(static_cast<double>(it->time) * m_multiplier / 1000.0, -depth, true, QColor(0, 0, 0, 0),
                            QColor(Qt::black));
    }
    return {series};
}

QStringList EchoSounderDiagramModel::getLabelsX() const
{
    return m_labelsX;
}

QStringList EchoSounderDiagramModel::getLabelsY() const
{
    return m_labelsY;
}

QVariantList EchoSounderDiagramModel::getEchoData() const
{
    const Sample none;
    const Sample* dbt = latest(true);
    const Sample* dpt = latest(false);
    const Sample* chosen = latest(m_calculateSentence != 0);
    dbt = dbt != nullptr ? dbt : &none;
    dpt = dpt != nullptr ? dpt : &none;
    chosen = chosen != nullptr ? chosen : &none;
    return {dbt->belowTransducer, dpt->belowTransducer, dpt->offset,    dpt->maxRange,
            chosen->belowSurface, kNaN,                 chosen->belowTransducer, chosen->belowKeel};
}

// ---- properties ----

#define ECS_ECHO_DOUBLE_SETTER(Setter, member, signal)                                                             \
    void EchoSounderDiagramModel::Setter(double value)                                                              \
    {                                                                                                               \
        if (echoDoubleChanged(member, value)) {                                                                         \
            member = value;                                                                                         \
            emit signal;                                                                                            \
        }                                                                                                           \
    }

#define ECS_ECHO_EXACT_SETTER(Setter, Type, member, signal)                                                        \
    void EchoSounderDiagramModel::Setter(Type value)                                                                \
    {                                                                                                               \
        if (member != value) {                                                                                      \
            member = value;                                                                                         \
            emit signal;                                                                                            \
        }                                                                                                           \
    }

ECS_ECHO_DOUBLE_SETTER(setControlDepth, m_controlDepth, controlDepthChanged(value))
ECS_ECHO_DOUBLE_SETTER(setZe, m_ze, zeChanged(value))
ECS_ECHO_DOUBLE_SETTER(setZk, m_zk, zkChanged(value))
ECS_ECHO_DOUBLE_SETTER(setClearenceLineDepth, m_clearenceLineDepth, clearenceLineDepthChanged(value))
ECS_ECHO_DOUBLE_SETTER(setSafetyContourLineDepth, m_safetyContourLineDepth, safetyContourLineDepthChanged(value))
ECS_ECHO_DOUBLE_SETTER(setControlLineDepth, m_controlLineDepth, controlLineDepthChanged(value))
ECS_ECHO_DOUBLE_SETTER(setZt, m_zt, ztChanged())
ECS_ECHO_DOUBLE_SETTER(setZl, m_zl, zlChanged())
ECS_ECHO_DOUBLE_SETTER(setZv, m_zv, zvChanged())
ECS_ECHO_DOUBLE_SETTER(setZo, m_zo, zoChanged(value))
ECS_ECHO_DOUBLE_SETTER(setCurrentDepth, m_currentDepth, currentDepthChanged(value))
ECS_ECHO_EXACT_SETTER(setSafetyContourEnabled, bool, m_safetyContourEnabled, safetyContourEnabledChanged(value))
ECS_ECHO_EXACT_SETTER(setClearenceEnabled, bool, m_clearenceEnabled, clearenceEnabledChanged(value))
ECS_ECHO_EXACT_SETTER(setControlDepthEnabled, bool, m_controlDepthEnabled, controlDepthEnabledChanged(value))
ECS_ECHO_EXACT_SETTER(setCalculateSentence, int, m_calculateSentence, calculateSentenceChanged(value))

#undef ECS_ECHO_DOUBLE_SETTER
#undef ECS_ECHO_EXACT_SETTER

void EchoSounderDiagramModel::setDepthType(int value)
{
    if (m_depthType == value) {
        return;
    }
    m_depthType = value;
    emit depthTypeChanged(value);
    calcControlDepths();
    ECS_LOG(ERROR) << "depthType from echo: " << value;
}

void EchoSounderDiagramModel::setIsActiveEcho(bool value)
{
    runOnGuiThread([this, value] {
        if (m_isActiveEcho != value) {
            m_isActiveEcho = value;
            emit isActiveEchoChanged(value);
        }
    });
}

void EchoSounderDiagramModel::setTemperature(double value)
{
    runOnGuiThread([this, value] {
        if (echoDoubleChanged(m_temperature, value)) {
            m_temperature = value;
            emit temperatureChanged(value);
        }
    });
}

} // namespace velmora::ecs::gui
