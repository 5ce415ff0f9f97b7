#pragma once

#include <QAbstractTableModel>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <cstdint>
#include <memory>
#include <vector>

#include "routes/RouteRecords.h"
#include "utils/PoolTasks.h"

class IChartCell;
class ICellBoundaryLayer;
class ISdkManager;

namespace velmora::ecs::utils {
class TimeSource;
}

namespace velmora::ecs::gui {

// The chart cells that a route crosses at a chosen date, as the chart engine finds them: the
// table of the ENC page, the outlines of chosen cells on the main chart, and the list written
// to a removable medium as a semicolon-separated file.
//
// Threads: the table and the busy flag change on the GUI thread only. The search and the
// export run on the global pool over copies (route pointer, date, cells, directory) and come
// back through their future watchers.
class RoutesEncsModel : public QAbstractTableModel {
    Q_OBJECT
    Q_PROPERTY(bool isBusy READ isBusy NOTIFY isBusyChanged)
public:
    using CellSP = std::shared_ptr<IChartCell>;

    enum Roles {
        NameRole = 257,
        DsNameRole = 258,
        LastUpdateRole = 259,
        InfoRole = 260,
        UnnamedRole = 261,
        EditionRole = 262,
        UpdateRole = 263,
        CertRole = 264,
        OfficialRole = 265,
        CoverRole = 266,
        ActualRole = 267,
    };
    Q_ENUM(Roles)

    static constexpr int kColumns = 12;
    static constexpr int kCoverColumn = 9;

    explicit RoutesEncsModel(QObject* parent = nullptr);
    ~RoutesEncsModel() override;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    void setRoute(std::shared_ptr<Route> route);
    bool isBusy() const { return m_busy; }
    void setBusy(bool busy);
    // Where the export reads today's date (the file name carries it).
    void setTimeSource(utils::TimeSource& time);

    // The groups of the engine's answer as one list in their order, each cell once, at its
    // first place.
    static std::vector<CellSP> uniqueCells(const std::vector<std::vector<CellSP>>& groups);
    // One field of the exported file: as it is, or in double quotes (quotes doubled) when it
    // holds the separator, a quote or a line break, which would otherwise split the row.
    static QString csvField(const QString& text);
    // A route name as one component of a file name: separators, control characters and a
    // leading dot become "_"; spaces become "_" too.
    static QString fileNamePart(const QString& name);

    Q_INVOKABLE QString routeName() const;
    Q_INVOKABLE void findCharts(qulonglong startSecs);
    Q_INVOKABLE void exportEncs(QString path);
    Q_INVOKABLE void centerCell(int row);
    Q_INVOKABLE void showCellBorder(int row, bool isShow);
    Q_INVOKABLE QStringList getExportMedia() const;
    Q_INVOKABLE void clear();

signals:
    void showInfo(QString info);
    void isBusyChanged();

private:
    bool validRow(int row) const { return row >= 0 && row < static_cast<int>(m_cells.size()); }
    void onFindChartsFinished(std::vector<CellSP> found);
    void onExportEncsFinished(const QString& result);
    void findBoundaryLayer();
    static std::vector<CellSP> searchCells(std::shared_ptr<ISdkManager> sdk, std::shared_ptr<Route> route,
                                           uint64_t startSecs);
    static QString exportCells(std::shared_ptr<Route> route, uint64_t startSecs, std::vector<CellSP> cells,
                               QString path, QString today);

    bool m_busy = false;
    std::shared_ptr<Route> m_route;
    ICellBoundaryLayer* m_cellBoundaryLayer = nullptr;
    std::vector<CellSP> m_cells;
    uint64_t m_startSecs = 0;
    utils::TimeSource* m_time;
    // Last, so that its jobs are waited for before anything they hand back to goes.
    utils::PoolTasks m_tasks;
};

} // namespace velmora::ecs::gui
