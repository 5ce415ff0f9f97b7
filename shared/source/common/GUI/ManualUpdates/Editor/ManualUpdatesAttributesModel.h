#pragma once

#include <QAbstractListModel>
#include <QStringList>
#include <QVariant>

#include <vector>

#include "sdk/ManualUpdateRecords.h"

namespace velmora::ecs::gui {

// The attributes of one object being edited, one row each: the description of the attribute
// (kind of value, read-only, mandatory, listed, enumerated values) and the value being edited.
// Loaded by its owning editor and read back by it; everything it knows comes from the owner.
// GUI thread only.
class ManualUpdatesAttributesModel : public QAbstractListModel {
    Q_OBJECT
    Q_PROPERTY(QStringList availableAttributes READ availableAttributes NOTIFY availableAttributesChanged)
public:
    enum Roles {
        AttrNameRole = 257,
        ReadOnlyRole = 258,
        IsMandotaryRole = 259,
        TypeRole = 260,
        AvailableDataRole = 261,
        ListedRole = 262,
        DataRole = 263,
    };
    Q_ENUM(Roles)

    explicit ManualUpdatesAttributesModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    QStringList availableAttributes() const { return m_availableAttributes; }

    // The descriptions the object's class allows and the attributes stored on the object;
    // stored attributes without a description are left out.
    void setAttributesInfo(const std::vector<MU::AttributeDescription>& descriptions,
                           const std::vector<MU::AttributeObject>& stored);
    std::vector<MU::AttributeObject> getAttributeValues() const;

    // The editor type the pages load for a value kind ("Text", "Combobox", ...; "" for none).
    static QString typeName(int valueKind);

public slots:
    void addNewAttributes(const QStringList& names);
    void removeAttribute(const QString& name);
    void addValue(const QString& name);
    void removeValue(const QString& name, int index);
    void setNewValue(const QString& name, int index, const QVariant& value);

signals:
    void availableAttributesChanged(const QStringList& availableAttributes);

private:
    struct AttributeRow {
        MU::AttributeDescription description;
        MU::AttributeObject attribute;
    };

    void createAttribute(MU::AttributeDescription description, const MU::AttributeObject* stored = nullptr);
    void setAvailableAttributes(const std::vector<MU::AttributeDescription>& descriptions);
    int rowOf(const QString& name) const;
    void rowChanged(int row);

    QStringList m_availableAttributes;
    std::vector<MU::AttributeDescription> m_allDescriptions;
    std::vector<MU::AttributeDescription> m_remainingDescriptions;
    std::vector<AttributeRow> m_rows;
};

} // namespace velmora::ecs::gui
