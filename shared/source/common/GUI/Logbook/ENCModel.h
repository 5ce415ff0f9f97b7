#pragma once

#include "GUI/Logbook/LogbookPageModel.h"
#include "logbook/LogRecords.h"

namespace velmora::ecs::gui {

// The ENC page: the chart cells that were in use under the own ship over the page's span.
class ENCModel : public LogbookPageModel<LogRecordEnc> {
    Q_OBJECT

public:
    enum Roles {
        dateRole = Qt::UserRole + 1,
        timeRole,
        timeZoneRole,
        latRole,
        lonRole,
        nameRole,
        mapReleaseDateRole,
        numberEditionRole,
        numberReleaseRole,
        dateReleaseRole
    };

    explicit ENCModel(QObject* parent = nullptr);
    ~ENCModel() override;

    bool initialize() override { return true; }
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

public slots:
    // The page draws nothing on the chart; the show job only reports its run.
    void setObjectsVisibility(bool visible) override;

protected:
    void asyncRefresh() override;

private:
    void asyncShow();
};

} // namespace velmora::ecs::gui
