#pragma once

#include <QAbstractTableModel>
#include <QString>

#include <vector>

#include "logbook/LogRecords.h"

namespace velmora::ecs::gui {

// The lines of position of one logged manual observation. GUI thread.
class LOPsModel : public QAbstractTableModel {
    Q_OBJECT

public:
    enum Roles {
        dateTimeRole = Qt::UserRole + 1,
        sensorNameRole,
        typeRole,
        bearingRole,
        distanceRole,
        encRole,
        markRole,
        markLatRole,
        markLonRole
    };

    explicit LOPsModel(QObject* parent = nullptr);

    void setLOPs(const std::vector<PositionLine>& lines);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

    // The chart text of a line's chart information: "name,ISSUE:dd.MM.yyyy,UPDN:n,UP DATE:dd.MM.yyyy";
    // a date of 999 is left out and an update number of 0 ends the text.
    static QString chartText(const std::string& objectInfo);

private:
    std::vector<PositionLine> m_lines;
};

} // namespace velmora::ecs::gui
