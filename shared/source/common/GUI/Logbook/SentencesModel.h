#pragma once

#include <QVariantMap>

#include "GUI/Logbook/LogbookPageModel.h"
#include "logbook/LogRecords.h"

namespace velmora::ecs::gui {

// The sentences page: the raw sensor sentences logged over the page's span, with the columns
// the operator chose, kept in the common data.
class SentencesModel : public LogbookPageModel<LogRecordRawSensorData> {
    Q_OBJECT
    Q_PROPERTY(QVariantMap visibilityColumns READ visibilityColumns NOTIFY visibilityColumnsChanged)

public:
    enum Roles {
        dateRole = Qt::UserRole + 1,
        idRole,
        timeRole,
        timeZoneRole,
        sensorIdRole,
        sensorNameRole,
        sensorPriorityRole,
        sensorActiveRole,
        datatypeRole,
        contentRole
    };

    explicit SentencesModel(QObject* parent = nullptr);
    ~SentencesModel() override;

    bool initialize() override { return true; }
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

    QVariantMap visibilityColumns() const { return m_columns; }
    // The sensor data type's name; "N/D" for a code outside the table.
    static QString dataTypeName(int32_t dataType);

public slots:
    void setVisibilityColumn(QString columnName, bool visible);

protected:
    void asyncRefresh() override;

private:
    QVariantMap m_columns;
};

} // namespace velmora::ecs::gui
