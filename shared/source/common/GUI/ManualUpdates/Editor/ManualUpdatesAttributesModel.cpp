/*
 * Holds the attributes being edited as list rows, next to the descriptions that have no row yet
 * and can still be added. setAttributesInfo fills both; after that createAttribute moves a
 * description out of the remaining ones into a row, and removeAttribute puts it back. After such
 * changes the sorted names of the remaining descriptions are published again. Values are edited by
 * attribute name, and getAttributeValues hands out the result in row order.
 */
#include "GUI/ManualUpdates/Editor/ManualUpdatesAttributesModel.h"

#include <QVariantList>
#include <QVariantMap>

#include <algorithm>

namespace velmora::ecs::gui {

namespace {

std::vector<MU::AttributeDescription>::iterator findDescription(std::vector<MU::AttributeDescription>& list,
                                                                const std::wstring& name)
{
    return std::find_if(list.begin(), list.end(), [&](const MU::AttributeDescription& d) { return d.name == name; });
}

} // namespace

ManualUpdatesAttributesModel::ManualUpdatesAttributesModel(QObject* parent) : QAbstractListModel(parent) {}

int ManualUpdatesAttributesModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
}

// Kinds 3 and 5 share one name; a kind outside 1 to 6 gives an empty string.
QString ManualUpdatesAttributesModel::typeName(int valueKind)
{
    switch (valueKind) {
    case 1:
        return QStringLiteral("Text");
    case 2:
        return QStringLiteral("Combobox");
    case 3:
    case 5:
        return QStringLiteral("Number");
    case 4:
        return QStringLiteral("Date");
    case 6:
        return QStringLiteral("PerDate");
    default:
        return QString();
    }
}

QVariant ManualUpdatesAttributesModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.parent().isValid() || index.row() < 0 || index.row() >= rowCount()) {
        return {};
    }
    const AttributeRow& row = m_rows[static_cast<size_t>(index.row())];
    switch (role) {
    case AttrNameRole:
        return QString::fromStdWString(row.description.name);
    case ReadOnlyRole:
        return row.description.readOnly;
    case IsMandotaryRole:
        return row.description.mandatory;
    case TypeRole:
        return typeName(row.description.valueKind);
    case AvailableDataRole: {
        QVariantMap values;
        // The map is keyed by the text, so a reader sees the entries sorted by text and not in the
        // description's order, and of two equal texts the later code wins.
        for (const auto& [text, code] : row.description.enumValues) {
            values.insert(QString::fromStdWString(text), QVariant(static_cast<int>(code)));
        }
        return values;
    }
    case ListedRole:
        return row.attribute.listed;
    case DataRole:
        // The role gives a list in both cases, so a reader needs no second path: an unlisted value
        // 7 comes out as [7], a listed [7, 9] as it is.
        return row.attribute.listed ? row.attribute.value.toList() : QVariantList{row.attribute.value};
    default:
        return {};
    }
}

QHash<int, QByteArray> ManualUpdatesAttributesModel::roleNames() const
{
    static const QHash<int, QByteArray> names = {
        {AttrNameRole, "AttrNameRole"},   {ReadOnlyRole, "ReadOnlyRole"},
        {IsMandotaryRole, "IsMandotaryRole"}, {TypeRole, "TypeRole"},
        {AvailableDataRole, "AvailableDataRole"}, {ListedRole, "ListedRole"},
        {DataRole, "DataRole"},
    };
    return names;
}

// Stored attributes keep their order. One without a description gets no row, nor does a repeat of
// a name whose description is used up: descriptions A and C with stored A, A, B give one row A,
// and C stays available.
void ManualUpdatesAttributesModel::setAttributesInfo(const std::vector<MU::AttributeDescription>& descriptions,
                                                     const std::vector<MU::AttributeObject>& stored)
{
    m_allDescriptions = descriptions;
    m_remainingDescriptions = m_allDescriptions;
    beginResetModel();
    m_rows.clear();
    for (const MU::AttributeObject& attribute : stored) {
        const auto it = findDescription(m_remainingDescriptions, attribute.name);
        if (it != m_remainingDescriptions.end()) {
            createAttribute(*it, &attribute);
        }
    }
    endResetModel();
    setAvailableAttributes(m_remainingDescriptions);
}

std::vector<MU::AttributeObject> ManualUpdatesAttributesModel::getAttributeValues() const
{
    std::vector<MU::AttributeObject> values;
    values.reserve(m_rows.size());
    for (const AttributeRow& row : m_rows) {
        values.push_back(row.attribute);
    }
    return values;
}

// Appends a row and takes its description off the remaining ones. It sends no model signals
// itself, so call it inside a model reset or a row insertion. The description is taken by value,
// since callers may pass an element of the very list that is erased from here.
void ManualUpdatesAttributesModel::createAttribute(MU::AttributeDescription description, const MU::AttributeObject* stored)
{
    AttributeRow row;
    row.attribute.code = description.code;
    row.attribute.name = description.name;
    row.attribute.valueKind = description.valueKind;
    row.attribute.listed = description.listed;
    // A stored value wins even when it is an invalid QVariant; the default serves only when there
    // is no stored attribute.
    row.attribute.value = stored != nullptr ? stored->value : description.defaultValue;
    // Copied before the move on the next line, which leaves the description's own name
    // unspecified, while the search below still needs it.
    const std::wstring name = description.name;
    row.description = std::move(description);
    m_rows.push_back(std::move(row));
    const auto it = findDescription(m_remainingDescriptions, name);
    if (it != m_remainingDescriptions.end()) {
        m_remainingDescriptions.erase(it);
    }
}

void ManualUpdatesAttributesModel::setAvailableAttributes(const std::vector<MU::AttributeDescription>& descriptions)
{
    QStringList names;
    for (const MU::AttributeDescription& description : descriptions) {
        names << QString::fromStdWString(description.name);
    }
    // QString's operator< compares UTF-16 code units: a capital letter sorts before a small one.
    std::sort(names.begin(), names.end());
    // std::unique removes only neighbouring equals, so it has to follow the sort.
    names.erase(std::unique(names.begin(), names.end()), names.end());
    m_availableAttributes = names;
    emit availableAttributesChanged(m_availableAttributes);
}

// Gives the first row with this exact, case-sensitive name, or -1, which the editing methods treat
// as nothing to do.
int ManualUpdatesAttributesModel::rowOf(const QString& name) const
{
    const std::wstring wide = name.toStdWString();
    for (size_t i = 0; i < m_rows.size(); ++i) {
        if (m_rows[i].attribute.name == wide) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

void ManualUpdatesAttributesModel::rowChanged(int row)
{
    const QModelIndex changed = index(row);
    // An empty role list tells views that any role of the row may have changed.
    emit dataChanged(changed, changed, {});
}

// Names that have no remaining description are skipped, which covers unknown names, names already
// shown and a name given twice.
void ManualUpdatesAttributesModel::addNewAttributes(const QStringList& names)
{
    for (const QString& name : names) {
        const auto it = findDescription(m_remainingDescriptions, name.toStdWString());
        if (it == m_remainingDescriptions.end()) {
            continue;
        }
        const MU::AttributeDescription description = *it;
        const int row = rowCount();
        // The row number is taken afresh for each name, as the list grows in the loop: with 3 rows
        // present, two new names go in at 3 and then 4.
        beginInsertRows(QModelIndex(), row, row);
        createAttribute(description);
        endInsertRows();
    }
    setAvailableAttributes(m_remainingDescriptions);
}

// The edited value goes with the row; adding the attribute again starts from the description's
// default.
void ManualUpdatesAttributesModel::removeAttribute(const QString& name)
{
    const int row = rowOf(name);
    if (row < 0) {
        return;
    }
    beginRemoveRows(QModelIndex(), row, row);
    m_rows.erase(m_rows.begin() + row);
    endRemoveRows();
    // Searched in the full list, because the description left the remaining ones when the row was
    // made.
    const auto it = findDescription(m_allDescriptions, name.toStdWString());
    if (it != m_allDescriptions.end()) {
        m_remainingDescriptions.push_back(*it);
        setAvailableAttributes(m_remainingDescriptions);
    }
}

// Appends the code of the first enum value as a starting choice: [4] with a first code of 1
// becomes [4, 1]. An attribute without enum values is left alone.
void ManualUpdatesAttributesModel::addValue(const QString& name)
{
    const int row = rowOf(name);
    if (row < 0 || m_rows[size_t(row)].description.enumValues.empty()) {
        return;
    }
    AttributeRow& r = m_rows[size_t(row)];
    QVariantList values = r.attribute.value.toList();
    values.append(QVariant(static_cast<int>(r.description.enumValues.front().second)));
    r.attribute.value = values;
    rowChanged(row);
}

void ManualUpdatesAttributesModel::removeValue(const QString& name, int index)
{
    const int row = rowOf(name);
    if (row < 0 || !m_rows[size_t(row)].attribute.listed) {
        return;
    }
    AttributeRow& r = m_rows[size_t(row)];
    // toList returns a copy, so the changed list has to be written back into the attribute.
    QVariantList values = r.attribute.value.toList();
    if (index < 0 || index >= values.size()) {
        return;
    }
    values.removeAt(index);
    r.attribute.value = values;
    rowChanged(row);
}

// For a listed attribute the index must name an existing element, so this cannot append: with two
// values, index 2 is refused. For an unlisted one the index is ignored and the whole value is
// replaced.
void ManualUpdatesAttributesModel::setNewValue(const QString& name, int index, const QVariant& value)
{
    const int row = rowOf(name);
    if (row < 0) {
        return;
    }
    AttributeRow& r = m_rows[size_t(row)];
    if (r.attribute.listed) {
        QVariantList values = r.attribute.value.toList();
        if (index < 0 || index >= values.size()) {
            return;
        }
        values[index] = value;
        r.attribute.value = values;
    } else {
        r.attribute.value = value;
    }
    rowChanged(row);
}

} // namespace velmora::ecs::gui
