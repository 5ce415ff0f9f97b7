#pragma once

#include <QAbstractListModel>
#include <QByteArray>
#include <QHash>
#include <QStringList>
#include <QVariant>
#include <QVariantList>

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>

#include "bam/AlertEventInfo.h"
#include "bam/IAlertsManager.h"

namespace velmora::bam {
class AllUnackAlertsFilter;
}

namespace velmora::ecs::gui {

// The GUI's view of the alerts the alert manager holds: one row per current alert, in one of
// five orders, with the most dangerous alert, the counts by priority and the navigator's
// commands (acknowledge, silence, mark a caution read).
//
// The manager reports its changes on the dispatcher's thread. Views read the model on the GUI
// thread, so every change of the list is made there: entry points called from another thread
// hand the call over with a copy of their arguments. The list mutex guards the list for
// readers on other threads; it is never held while the manager is called, since a manager may
// report a change from inside its own calls.
class AlertModel : public QAbstractListModel {
    Q_OBJECT

public:
    enum Roles {
        AlertDataRole = Qt::UserRole + 1,
        AlertIdRole,
        AlertTextRole,
        AlertRaisedTimeRole,
        AlertIsAcknoledgedRole
    };

    // Orders of the rows.
    enum SortMode {
        DefaultSort = 0,      // priority descending, the later raise first within one priority
        TimeAscending = 1,    // oldest first
        TimeDescending = 2,   // newest first
        UnacknowledgedFirst = 3,
        AcknowledgedFirst = 4
    };

    // Property of the manager-made list filter that holds the alert state it leaves out.
    static constexpr unsigned kFilterStateProperty = 3;

    explicit AlertModel(QObject* parent = nullptr);
    ~AlertModel() override;

    // The first refresh, once the chart scenes exist.
    void initialize();

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // Fetches the alerts anew and sorts them by the current mode.
    void updateAlertsWidgetData();
    // The manager-made filter of the list, made on the first call that finds the manager.
    std::shared_ptr<bam::IAlertFilter> getFilter();
    // The manager's first alert that still calls for the navigator; empty when there is none.
    std::shared_ptr<bam::IAlert> getMostDangerous() const;
    int sortMode() const { return m_sortMode; }

    // Counts of the listed cautions, warnings and alarms (emergencies are not counted).
    Q_INVOKABLE QVariantList getAlertsCount() const;
    // The objects behind the navigational-hazard alert of the last grounding check, sorted by
    // hazard level; replaces the list that highlightHazard reads. GUI thread.
    Q_INVOKABLE QVariantList getAlertHazards();

public slots:
    void onAlertsChanged(const velmora::bam::AlertEventInfo& info);
    void setDefaultSort();
    void setSortByTime(bool incriment);
    void setSortByAckn(bool incriment);
    void acknoledge(int index);
    void acknoledgeMostDangerous();
    void markAsReadCaution();
    void muteAll();
    // Raise time in ms, message, name, priority, state, acknowledged and silenced of the most
    // dangerous alert; empty without one.
    QStringList getMostDangerousInfo() const;
    // Marks the hazard of that row of the last list on the main chart scene.
    void highlightHazard(unsigned row);
    void clearHighlightHazard();

signals:
    void mostDangerousAlertChanged();

private:
    // True when the call was handed over to the model's thread.
    bool postToOwnThread(std::function<void()> call);
    void setSortMode(int mode);

    mutable std::mutex m_listMutex;
    int m_sortMode = DefaultSort;
    // GUI thread only: a refresh is running, and another was asked for meanwhile.
    bool m_refreshing = false;
    bool m_refreshAgain = false;
    std::deque<std::shared_ptr<bam::IAlert>> m_alerts;
    std::mutex m_filterMutex;
    std::shared_ptr<bam::IAlertFilter> m_listFilter;
    const std::shared_ptr<bam::AllUnackAlertsFilter> m_mostDangerousFilter;
    QVariantList m_alertHazards;
};

} // namespace velmora::ecs::gui
