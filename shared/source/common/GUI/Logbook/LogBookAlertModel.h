#pragma once

#include "GUI/Logbook/LogbookPageModel.h"
#include "logbook/LogRecords.h"

namespace velmora::ecs::gui {

// The alerts page: the alarm records of the page's span, their positions drawn on the main
// chart's logbook-alerts layer on demand, centring on one of them and the pick of a drawn one.
class LogBookAlertModel : public LogbookPageModel<LogRecordAlarm> {
    Q_OBJECT

public:
    enum Roles {
        dateRole = Qt::UserRole + 1,
        utcRole,
        timeZoneRole,
        latRole,
        lonRole,
        typeRole,
        categoryRole,
        idRole,
        descrRole
    };
    static constexpr double kNoPosition = -999.0;

    explicit LogBookAlertModel(QObject* parent = nullptr);
    ~LogBookAlertModel() override;

    bool initialize() override { return true; }
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

    // The two-digit type: the priority digit, then the state digit; an unknown letter adds none.
    static QString typeText(char priority, char state);
    // GUI thread: selects the row when the value, taken as an int, is one.
    void highlightAlert(const uint64_t& row);

public slots:
    void setObjectsVisibility(bool visible) override;
    void centerByAlarm(int row);

protected:
    void asyncRefresh() override;

private:
    void syncShow();
};

} // namespace velmora::ecs::gui
