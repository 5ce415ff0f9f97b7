#pragma once

#include "GUI/Logbook/LogbookPageModel.h"
#include "logbook/LogRecords.h"
#include "sdk/ObservationRecords.h"

namespace velmora::ecs::gui {

class LOPsModel;

// The observations page: the manual observations (position fixes by lines of position) of
// the page's span, their fixes and lines drawn on the chart's observations layer on demand,
// and the lines of one observation in the lines table.
class ObservationsModel : public LogbookPageModel<LogRecordManualObservation> {
    Q_OBJECT

public:
    enum Roles {
        dateRole = Qt::UserRole + 1,
        timeRole,
        timeZoneRole,
        latRole,
        lonRole,
        modeIndicatorRole,
        hdopRole,
        cogRole,
        sogRole,
        hdgRole,
        stwRole,
        encRole,
        observedLatRole,
        observedLonRole,
        discrepancyRole,
        applyStatusRole
    };

    explicit ObservationsModel(QObject* parent = nullptr);
    ~ObservationsModel() override;

    bool initialize() override { return true; }
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

    // What the observations layer is given for a logged observation.
    static Observation toObservation(const LogRecordManualObservation& record);

public slots:
    void setObjectsVisibility(bool visible) override;
    bool loadLOPs(int row);
    void clear();
    velmora::ecs::gui::LOPsModel* getLOPsModel() const { return m_lops; }

protected:
    void asyncRefresh() override;
    void adoptJobResults() override;

private:
    void asyncShow();

    LOPsModel* m_lops = nullptr;
};

} // namespace velmora::ecs::gui
