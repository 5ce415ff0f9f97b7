#pragma once

#include <QFuture>
#include <QVariantMap>

#include <atomic>
#include <optional>

#include "GUI/Logbook/LogbookPageModel.h"
#include "logbook/LogRecords.h"

namespace velmora::ecs::gui {

// The track page: the own ship's track records of the page's span, their drawing on the main
// chart as the logbook track, the pick of a drawn point and the distance along the rows.
class StandartPositionModel : public LogbookPageModel<LogRecordTrack> {
    Q_OBJECT
    Q_PROPERTY(QVariantMap visibilityColumns READ visibilityColumns NOTIFY visibilityColumnsChanged)

public:
    enum Roles {
        dateRole = Qt::UserRole + 1,
        idRole,
        timeRole,
        timeZoneRole,
        latRole,
        lonRole,
        navModeRole,
        hdopRole,
        cogRole,
        speedRole,
        stwRole,
        hdgRole,
        bladeRotationRole,
        bladeReversalRole,
        rotRole,
        dptRole,
        rmsRole,
        crcRole
    };

    explicit StandartPositionModel(QObject* parent = nullptr);
    ~StandartPositionModel() override;

    bool initialize() override { return true; }
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

    QVariantMap visibilityColumns() const { return m_columns; }
    bool timeMarks() const { return m_timeMarks.load(); }
    // GUI thread: selects the row of the index-th row with both coordinates.
    void highlightTrackPoint(const uint64_t& index);

    static QString navModeText(const std::optional<int32_t>& mode);

public slots:
    void setObjectsVisibility(bool visible) override;
    void setVisibilityColumn(QString columnName, bool visible);
    // Starts the distance sum over the listed rows; the result comes as trackDistanceCalculated.
    bool calculateTrackDistance();

signals:
    void trackDistanceCalculated(double distanceNm);

protected:
    void asyncRefresh() override;

private:
    void asyncShow();

    std::atomic<bool> m_timeMarks{false};
    QVariantMap m_columns;
    QFuture<void> m_distanceTask;
};

} // namespace velmora::ecs::gui
