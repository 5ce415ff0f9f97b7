#include "GUI/Alerts/alertsmodel.h"

#include <QMetaType>
#include <QThread>
#include <QtQml>

#include <algorithm>
#include <limits>
#include <utility>
#include <vector>

#include "GUI/Alerts/AlertHazard.h"
#include "GUI/Alerts/AllUnackAlertsFilter.h"
#include "GUI/GuiBase.h"
#include "GroundingCheck/GroundingCheck.h"
#include "logger/Log.h"
#include "sdk/IChartObject.h"
#include "sdk/IDictionaries.h"
#include "sdk/ISDKScene.h"
#include "sdk/IScene.h"
#include "sdk/ISdkManager.h"
#include "app/App.h"
#include "utils/QueuedCall.h"

namespace velmora::ecs::gui {

namespace {

using AlertPtr = std::shared_ptr<bam::IAlert>;

std::shared_ptr<bam::IAlertsManager> alertsManager()
{
    return App::GetInstance()->getAlertsManager();
}

// Seconds since the epoch as milliseconds, held at the ends of the range rather than wrapped.
qint64 toMilliseconds(int64_t seconds)
{
    constexpr int64_t kMax = std::numeric_limits<int64_t>::max() / 1000;
    constexpr int64_t kMin = std::numeric_limits<int64_t>::min() / 1000;
    if (seconds > kMax) {
        return std::numeric_limits<qint64>::max();
    }
    if (seconds < kMin) {
        return std::numeric_limits<qint64>::min();
    }
    return static_cast<qint64>(seconds * 1000);
}

// The values an order compares, read once per alert: the manager updates its alerts in place
// from its own thread, and a comparison that changed its mind in the middle of a sort would
// break the sort.
struct SortEntry {
    AlertPtr alert;
    int priority = std::numeric_limits<int>::min();
    int64_t raisedTime = std::numeric_limits<int64_t>::min();
    bool acknowledged = false;
};

void sortAlerts(std::deque<AlertPtr>& alerts, int mode)
{
    std::vector<SortEntry> entries;
    entries.reserve(alerts.size());
    for (AlertPtr& alert : alerts) {
        SortEntry entry;
        if (alert) {
            entry.priority = alert->priority();
            entry.raisedTime = alert->raisedTime();
            entry.acknowledged = alert->isAcknowledged();
        }
        entry.alert = std::move(alert);
        entries.push_back(std::move(entry));
    }

    switch (mode) {
    case AlertModel::TimeAscending:
        std::sort(entries.begin(), entries.end(),
                  [](const SortEntry& a, const SortEntry& b) { return a.raisedTime < b.raisedTime; });
        break;
    case AlertModel::TimeDescending:
        std::sort(entries.begin(), entries.end(),
                  [](const SortEntry& a, const SortEntry& b) { return a.raisedTime > b.raisedTime; });
        break;
    case AlertModel::UnacknowledgedFirst:
        std::sort(entries.begin(), entries.end(),
                  [](const SortEntry& a, const SortEntry& b) { return !a.acknowledged && b.acknowledged; });
        break;
    case AlertModel::AcknowledgedFirst:
        std::sort(entries.begin(), entries.end(),
                  [](const SortEntry& a, const SortEntry& b) { return a.acknowledged && !b.acknowledged; });
        break;
    case AlertModel::DefaultSort:
    default:
        std::sort(entries.begin(), entries.end(), [](const SortEntry& a, const SortEntry& b) {
            if (a.priority != b.priority) {
                return a.priority > b.priority;
            }
            return a.raisedTime > b.raisedTime;
        });
        break;
    }

    alerts.clear();
    for (SortEntry& entry : entries) {
        alerts.push_back(std::move(entry.alert));
    }
}

} // namespace

AlertModel::AlertModel(QObject* parent)
    : QAbstractListModel(parent), m_mostDangerousFilter(std::make_shared<bam::AllUnackAlertsFilter>())
{
    qRegisterMetaType<AlertHazard>("velmora::ecs::gui::AlertHazard");
    qmlRegisterUncreatableType<AlertHazard>("AlertHazard", 1, 0, "AlertHazard", "MyStruct is a data type");
}

AlertModel::~AlertModel() = default;

bool AlertModel::postToOwnThread(std::function<void()> call)
{
    if (QThread::currentThread() == thread()) {
        return false;
    }
    // Queued on this object: dropped, not run, should the model be gone before its turn.
    utils::QueuedCall::post(this, std::move(call));
    return true;
}

void AlertModel::initialize()
{
    updateAlertsWidgetData();
    qRegisterMetaType<bam::AlertChangedReason>("AlertChangedReason");
}

int AlertModel::rowCount(const QModelIndex& parent) const
{
    // A list: rows only at the top.
    if (parent.isValid()) {
        return 0;
    }
    std::lock_guard<std::mutex> lock(m_listMutex);
    return static_cast<int>(m_alerts.size());
}

QHash<int, QByteArray> AlertModel::roleNames() const
{
    static const QHash<int, QByteArray> roles{
        {AlertDataRole, "alertDataRole"},
        {AlertIdRole, "alertIdRole"},
        {AlertTextRole, "alertTextRole"},
        {AlertRaisedTimeRole, "alertRaisedTimeRole"},
        {AlertIsAcknoledgedRole, "alertIsAcknoledgedRole"},
    };
    return roles;
}

QVariant AlertModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.model() != this || index.row() < 0 || index.column() != 0) {
        return {};
    }
    AlertPtr alert;
    {
        std::lock_guard<std::mutex> lock(m_listMutex);
        if (static_cast<size_t>(index.row()) >= m_alerts.size()) {
            return {};
        }
        alert = m_alerts[static_cast<size_t>(index.row())];
    }
    if (!alert) {
        return {};
    }
    switch (role) {
    case AlertDataRole:
        return QString::number(alert->priority()) + QString::number(alert->state()) +
               QString::number(alert->isAcknowledged() ? 1 : 0);
    case AlertIdRole: {
        const auto key = alert->key();
        return key ? QString::number(static_cast<unsigned>(key->alertId())) : QVariant();
    }
    case AlertTextRole:
        return QString::fromStdWString(alert->message());
    case AlertRaisedTimeRole:
        return toMilliseconds(alert->raisedTime());
    case AlertIsAcknoledgedRole:
        return alert->isAcknowledged();
    default:
        return {};
    }
}

std::shared_ptr<bam::IAlertFilter> AlertModel::getFilter()
{
    {
        std::lock_guard<std::mutex> lock(m_filterMutex);
        if (m_listFilter) {
            return m_listFilter;
        }
    }
    const auto manager = alertsManager();
    if (!manager) {
        return {};
    }
    std::shared_ptr<bam::IAlertFilter> filter = manager->createFilter(1, 1);
    if (!filter) {
        return {};
    }
    filter->setProperty(kFilterStateProperty, std::any(bam::AlertState::Normal));
    std::lock_guard<std::mutex> lock(m_filterMutex);
    // Made twice by two threads at once: the first one kept serves both.
    if (!m_listFilter) {
        m_listFilter = std::move(filter);
    }
    return m_listFilter;
}

void AlertModel::updateAlertsWidgetData()
{
    if (postToOwnThread([this] { updateAlertsWidgetData(); })) {
        return;
    }
    const auto manager = alertsManager();
    if (!manager) {
        return;
    }
    if (m_refreshing) {
        // A manager that reported a change from inside its own call, or a view reacting to
        // the reset: one more round follows, never a reset inside a reset.
        m_refreshAgain = true;
        return;
    }
    m_refreshing = true;
    do {
        m_refreshAgain = false;
        // Fetched and sorted before the list is locked: a manager that reports a change from
        // inside getAlerts must not find the list mutex held.
        std::deque<AlertPtr> alerts = manager->getAlerts(getFilter());
        sortAlerts(alerts, m_sortMode);

        beginResetModel();
        {
            std::lock_guard<std::mutex> lock(m_listMutex);
            m_alerts.swap(alerts);
        }
        endResetModel();
        // The old list is let go here, outside the lock.
    } while (m_refreshAgain);
    m_refreshing = false;
    emit mostDangerousAlertChanged();
}

void AlertModel::onAlertsChanged(const bam::AlertEventInfo& info)
{
    if (postToOwnThread([this, info] { onAlertsChanged(info); })) {
        return;
    }
    if (info.alert && info.alert->priority() == bam::Caution) {
        const auto reason = static_cast<bam::AlertChangedReason>(info.reason);
        const bool read = reason == bam::AlertChangedReason::Acknowledged ||
                          reason == bam::AlertChangedReason::Silenced ||
                          reason == bam::AlertChangedReason::ResponsibilityTransferred;
        info.alert->setProperty(std::any(read));
    }
    updateAlertsWidgetData();
}

void AlertModel::setSortMode(int mode)
{
    if (postToOwnThread([this, mode] { setSortMode(mode); })) {
        return;
    }
    m_sortMode = mode;
    updateAlertsWidgetData();
}

void AlertModel::setDefaultSort()
{
    setSortMode(DefaultSort);
}

void AlertModel::setSortByTime(bool incriment)
{
    setSortMode(incriment ? TimeAscending : TimeDescending);
}

void AlertModel::setSortByAckn(bool incriment)
{
    setSortMode(incriment ? UnacknowledgedFirst : AcknowledgedFirst);
}

void AlertModel::acknoledge(int index)
{
    if (index < 0) {
        return;
    }
    AlertPtr alert;
    {
        std::lock_guard<std::mutex> lock(m_listMutex);
        if (static_cast<size_t>(index) >= m_alerts.size()) {
            return;
        }
        alert = m_alerts[static_cast<size_t>(index)];
    }
    if (!alert) {
        return;
    }
    if (const auto manager = alertsManager()) {
        // The row changes with the refresh that the manager's report brings.
        manager->acknowledgeAlert(alert->key());
    }
}

std::shared_ptr<bam::IAlert> AlertModel::getMostDangerous() const
{
    const auto manager = alertsManager();
    if (!manager) {
        return {};
    }
    const std::deque<AlertPtr> alerts = manager->getAlerts(m_mostDangerousFilter);
    return alerts.empty() ? AlertPtr() : alerts.front();
}

void AlertModel::acknoledgeMostDangerous()
{
    const AlertPtr alert = getMostDangerous();
    if (!alert) {
        return;
    }
    if (const auto manager = alertsManager()) {
        manager->acknowledgeAlert(alert->key());
    }
}

void AlertModel::markAsReadCaution()
{
    const AlertPtr alert = getMostDangerous();
    if (!alert) {
        return;
    }
    alert->setProperty(std::any(true));
    // The panels read the next most dangerous alert on the GUI thread.
    if (!postToOwnThread([this] { emit mostDangerousAlertChanged(); })) {
        emit mostDangerousAlertChanged();
    }
}

void AlertModel::muteAll()
{
    if (const auto manager = alertsManager()) {
        manager->silenceAll();
    }
}

QVariantList AlertModel::getAlertsCount() const
{
    unsigned counts[3] = {0, 0, 0};
    {
        std::lock_guard<std::mutex> lock(m_listMutex);
        for (const AlertPtr& alert : m_alerts) {
            if (!alert) {
                continue;
            }
            const int priority = alert->priority();
            if (priority >= bam::Caution && priority <= bam::Alarm) {
                ++counts[priority];
            }
        }
    }
    return {counts[0], counts[1], counts[2]};
}

QStringList AlertModel::getMostDangerousInfo() const
{
    const AlertPtr alert = getMostDangerous();
    if (!alert) {
        return {};
    }
    return {QString::number(toMilliseconds(alert->raisedTime())),
            QString::fromStdWString(alert->message()),
            QString::fromStdString(alert->name()),
            QString::number(alert->priority()),
            QString::number(alert->state()),
            alert->isAcknowledged() ? QStringLiteral("1") : QStringLiteral("0"),
            alert->isSilenced() ? QStringLiteral("1") : QStringLiteral("0")};
}

// ---------------------------------------------------------------------------------------
// The hazards behind the navigational-hazard alert.

namespace {

// A string directly, another value converted; an absent or unconvertible one leaves `out`.
void readText(const IChartObject& object, int code, QString& out)
{
    QVariant value;
    if (!object.getAttribute(code, value) || !value.isValid()) {
        return;
    }
    if (value.canConvert<QString>()) {
        out = value.toString();
    }
}

} // namespace

QVariantList AlertModel::getAlertHazards()
{
    m_alertHazards.clear();
    GroundingCheckBase* base = App::GetInstance()->groundingCheck();
    if (base == nullptr) {
        ECS_LOG(ERROR) << "grounding check base is nullptr";
        return {};
    }
    auto* check = dynamic_cast<GroundingCheck*>(base);
    if (check == nullptr) {
        ECS_LOG(ERROR) << "grounding check is nullptr";
        return {};
    }
    std::shared_ptr<IS57Dictionary> dictionary;
    if (auto sdk = App::GetInstance()->getSDKManager()) {
        if (auto dictionaries = sdk->getDictionaries()) {
            dictionary = dictionaries->getS57Dictionary();
        }
    }
    std::vector<AlertHazard> hazards;
    for (const auto& object : check->alertObjects()) {
        int classCode = 0;
        if (!object || !object->getClassCode(classCode)) {
            continue;
        }
        AlertHazard hazard;
        std::wstring name;
        if (dictionary && dictionary->getObjectName(object, name)) {
            hazard.name = QString::fromStdWString(name);
        }
        QVariant level;
        if (object->getAttribute(56004, level) && level.isValid()) {
            bool ok = false;
            const int value = level.toInt(&ok);
            hazard.alertPriority = ok ? value : 0;
        }
        if (hazard.name.isEmpty()) {
            readText(*object, 116, hazard.name);
        }
        readText(*object, 300, hazard.info);
        if (hazard.info.isEmpty()) {
            readText(*object, 102, hazard.info);
        }
        object->getPoints(hazard.geometry);
        hazard.chartObject = object;
        hazards.push_back(std::move(hazard));
    }
    std::stable_sort(hazards.begin(), hazards.end(),
                     [](const AlertHazard& a, const AlertHazard& b) { return a.alertPriority < b.alertPriority; });
    for (const auto& hazard : hazards) {
        m_alertHazards.push_back(QVariant::fromValue(hazard));
    }
    return m_alertHazards;
}

void AlertModel::highlightHazard(unsigned row)
{
    if (row >= static_cast<unsigned>(m_alertHazards.size())) {
        return;
    }
    const QVariant entry = m_alertHazards.at(static_cast<int>(row));
    if (entry.userType() != qMetaTypeId<AlertHazard>()) {
        return;
    }
    GuiBase* gui = App::GetInstance()->GetGui();
    if (gui == nullptr) {
        ECS_LOG(ERROR) << "gui nullptr";
        return;
    }
    IScene* scene = gui->getScene(QStringLiteral("main"), 0);
    if (scene == nullptr) {
        ECS_LOG(ERROR) << "scene nullptr";
        return;
    }
    ISDKScene* sdkScene = scene->getSDKScene();
    if (sdkScene == nullptr) {
        ECS_LOG(ERROR) << "sdkScene nullptr";
        return;
    }
    sdkScene->highlightObject(entry.value<AlertHazard>().chartObject);
}

void AlertModel::clearHighlightHazard()
{
    GuiBase* gui = App::GetInstance()->GetGui();
    if (gui == nullptr) {
        ECS_LOG(ERROR) << "gui nullptr";
        return;
    }
    IScene* scene = gui->getScene(QStringLiteral("main"), 0);
    if (scene == nullptr) {
        ECS_LOG(ERROR) << "scene nullptr";
        return;
    }
    ISDKScene* sdkScene = scene->getSDKScene();
    if (sdkScene == nullptr) {
        ECS_LOG(ERROR) << "sdkScene nullptr";
        return;
    }
    sdkScene->clearHighlight();
}

} // namespace velmora::ecs::gui
