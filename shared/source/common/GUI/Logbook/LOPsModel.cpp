/*
 * Keeps a copy of one set of position lines and serves it to a view, one value per role. setLOPs
 * swaps the whole set inside a model reset, and rowCount and data then read that copy; the column
 * plays no part in what data answers. Most values are handed out directly or as formatted text,
 * while the chart text is put together by chartText from a string of key:value items parted by
 * semicolons.
 */
#include "GUI/Logbook/LOPsModel.h"

#include <QDateTime>
#include <QStringList>

#include "utils/ecsUtils.h"

namespace velmora::ecs::gui {

namespace {

// Whole-number division drops the milliseconds, which leaves the day unchanged for times after the
// epoch: 86399999 ms becomes 86399 s, still the same day. The date is in the local time zone.
QString localDateOfMs(qint64 ms)
{
    return QDateTime::fromSecsSinceEpoch(ms / 1000).toString(QStringLiteral("dd.MM.yyyy"));
}

} // namespace

LOPsModel::LOPsModel(QObject* parent) : QAbstractTableModel(parent) {}

void LOPsModel::setLOPs(const std::vector<PositionLine>& lines)
{
    // The copy is replaced between the two reset calls, so that views drop their old indexes and
    // ask for the row count again.
    beginResetModel();
    m_lines = lines;
    endResetModel();
}

int LOPsModel::rowCount(const QModelIndex& parent) const
{
    // Rows have no children, so a valid parent answers 0; otherwise a view could take the table
    // for a tree.
    return parent.isValid() ? 0 : static_cast<int>(m_lines.size());
}

int LOPsModel::columnCount(const QModelIndex& parent) const
{
    // Equal to the number of roles in roleNames.
    return parent.isValid() ? 0 : 9;
}

QHash<int, QByteArray> LOPsModel::roleNames() const
{
    return {{dateTimeRole, "dateTimeRole"}, {sensorNameRole, "sensorNameRole"}, {typeRole, "typeRole"},
            {bearingRole, "bearingRole"},   {distanceRole, "distanceRole"},     {encRole, "encRole"},
            {markRole, "markRole"},         {markLatRole, "markLatRole"},       {markLonRole, "markLonRole"}};
}

QVariant LOPsModel::data(const QModelIndex& index, int role) const
{
    // An index kept from before a setLOPs with fewer lines can point past the end, so the row is
    // checked against the present size.
    if (!index.isValid() || index.parent().isValid() || index.row() < 0 ||
        static_cast<size_t>(index.row()) >= m_lines.size()) {
        return {};
    }
    const PositionLine& line = m_lines[static_cast<size_t>(index.row())];
    switch (role) {
    case dateTimeRole:
        return QDateTime::fromMSecsSinceEpoch(line.time).toString(QStringLiteral("hh:mm:ss dd/MM/yyyy"));
    case sensorNameRole: return QString::fromStdString(line.sensor);
    case typeRole:
        // The mode picks only this text: the bearing and distance roles hand out their numbers
        // whatever the mode is.
        switch (line.mode) {
        case 'A': return tr("Bearing and distance");
        case 'B': return tr("Bearing");
        case 'D': return tr("Distance");
        default: return tr("N/D");
        }
    case bearingRole: return line.bearing;
    case distanceRole: return line.distance;
    case encRole: return chartText(line.objectInfo);
    case markRole: return QString::fromStdString(line.objectName);
    case markLatRole: return ecsUtils::latToStr(line.lat);
    case markLonRole: return ecsUtils::lonToStr(line.lon);
    default: return {};
    }
}

// Works through the items in the order they stand. In UTC and untranslated,
// "name:AB;issue_date:86400000;last_update_number:3" gives "AB,ISSUE:02.01.1970,UPDN:3".
QString LOPsModel::chartText(const std::string& objectInfo)
{
    QString text;
    const QStringList parts = QString::fromStdString(objectInfo).split(QLatin1Char(';'));
    for (const QString& part : parts) {
        const QStringList pair = part.split(QLatin1Char(':'));
        // An item without a colon, or with more than one, is passed over. An empty input yields
        // one empty part, which ends here too, so the result is empty.
        if (pair.size() != 2) {
            continue;
        }
        const QString& key = pair[0];
        const QString& value = pair[1];
        if (key == QLatin1String("name")) {
            text += value;
        } else if (key == QLatin1String("issue_date")) {
            if (value.toLongLong() != 999) {
                text += QStringLiteral(",") + tr("ISSUE:") + localDateOfMs(value.toLongLong());
            }
        } else if (key == QLatin1String("last_update_number")) {
            if (value != QLatin1String("999")) {
                bool ok = false;
                // Text that is no number also converts to 0, so ok tells the two apart. A real 0
                // leaves the loop and drops the items after it, while those already added stay.
                if (value.toLongLong(&ok) == 0 && ok) {
                    break;
                }
                text += QStringLiteral(",") + tr("UPDN:") + value;
            }
        } else if (key == QLatin1String("last_update_date")) {
            if (value.toLongLong() != 999) {
                text += QStringLiteral(",") + tr("UP DATE:") + localDateOfMs(value.toLongLong());
            }
        }
    }
    // The separators stand before the items, so the text is whole as composed.
    return text;
}

} // namespace velmora::ecs::gui
