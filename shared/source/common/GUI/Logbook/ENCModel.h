#pragma once

#include <optional>
#include <vector>

#include "GUI/Logbook/LogbookBaseModel.h"
#include "logbook/LogRecords.h"

namespace velmora::ecs::gui {

// The ENC page: the chart cells that were in use under the own ship over the page's span.
class ENCModel : public LogbookBaseModel {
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
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

public slots:
    // The page draws nothing on the chart; the show job only reports its run.
    void setObjectsVisibility(bool visible) override;

protected:
    void asyncRefresh() override;
    void adoptJobResults() override;

private:
    void asyncShow();

    std::vector<LogRecordEnc> m_rows;
    std::optional<std::vector<LogRecordEnc>> m_fresh;
};

} // namespace velmora::ecs::gui
