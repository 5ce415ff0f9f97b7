/*
 * Exercises the attribute editor model: loading an object's attributes against their descriptions,
 * adding and removing attributes, editing values and reading them back through roles. Descriptions
 * decide which attributes may appear and supply their fields and defaults, while stored attributes
 * contribute values. Described attributes not on the object form the list of available names,
 * which changes as attributes are added or removed. Each test loads with setAttributesInfo before
 * anything else, apart from the one on role names, and runs under Qt's item-model tester.
 */
#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QVariantList>
#include <QVariantMap>

#include <memory>

#include "GUI/ManualUpdates/Editor/ManualUpdatesAttributesModel.h"

namespace {

using velmora::ecs::gui::ManualUpdatesAttributesModel;
using Roles = ManualUpdatesAttributesModel::Roles;

// The code is ten times the name length plus the kind, so it is not unique: "area" and "Zone" of
// kind 1 both get 41. Tests using such names pass only if the model tells attributes apart by
// name.
MU::AttributeDescription describe(const std::wstring& name, int32_t kind, bool listed, QVariant defaultValue,
                                  std::vector<std::pair<std::wstring, int32_t>> enumValues = {})
{
    MU::AttributeDescription d;
    d.code = static_cast<int32_t>(name.size()) * 10 + kind;
    d.name = name;
    d.valueKind = kind;
    d.listed = listed;
    d.defaultValue = defaultValue;
    d.enumValues = std::move(enumValues);
    return d;
}

// The default code 999 and kind 9 match no description built in these tests, so a field wrongly
// taken over from the stored attribute would show up in a comparison.
MU::AttributeObject stored(const std::wstring& name, QVariant value, int32_t code = 999, int32_t kind = 9, bool listed = false)
{
    MU::AttributeObject a;
    a.name = name;
    a.value = value;
    a.code = code;
    a.valueKind = kind;
    a.listed = listed;
    return a;
}

// A model under the item-model tester through every operation of a test.
struct CheckedModel {
    CheckedModel() : tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal) {}
    // A row beyond the end gives an invalid index, so this returns whatever data() answers for
    // one.
    QVariant at(int row, int role) const { return model.data(model.index(row), role); }
    QString name(int row) const { return at(row, Roles::AttrNameRole).toString(); }

    // Must stay declared before the tester: members are built in this order and destroyed in
    // reverse, so the tester never refers to a model that is not alive.
    ManualUpdatesAttributesModel model;
    QAbstractItemModelTester tester;
};

TEST(ManualUpdatesAttributesModel, RolesHaveTheirNumbersAndNames)
{
    CheckedModel m;
    const QHash<int, QByteArray> names = m.model.roleNames();
    // The literal numbers are deliberate: 257 is Qt::UserRole + 1, and comparing with the
    // enumerators would not notice a renumbering.
    EXPECT_EQ(names.value(257), "AttrNameRole");
    EXPECT_EQ(names.value(258), "ReadOnlyRole");
    EXPECT_EQ(names.value(259), "IsMandotaryRole");
    EXPECT_EQ(names.value(260), "TypeRole");
    EXPECT_EQ(names.value(261), "AvailableDataRole");
    EXPECT_EQ(names.value(262), "ListedRole");
    EXPECT_EQ(names.value(263), "DataRole");
    // The exact size rules out extra entries, including Qt's default role names such as "display".
    EXPECT_EQ(names.size(), 7);
}

TEST(ManualUpdatesAttributesModel, LoadingKeepsDescribedAttributesOnceWithTheDescriptionsFields)
{
    CheckedModel m;
    MU::AttributeDescription a = describe(L"A", 3, false, 1);
    a.readOnly = true;
    a.mandatory = true;
    const MU::AttributeDescription b = describe(L"B", 2, true, QVariantList{}, {{L"red", 3}, {L"green", 4}, {L"red", 5}});
    // Four stored attributes leave two rows: the second A, with 8, is dropped in favour of the
    // first, with 7, and Unknown has no description. Row order here is A, then B.
    m.model.setAttributesInfo({a, b}, {stored(L"A", 7), stored(L"B", QVariantList{4}), stored(L"A", 8), stored(L"Unknown", 1)});
    ASSERT_EQ(m.model.rowCount(), 2);
    EXPECT_EQ(m.name(0), "A");
    EXPECT_EQ(m.name(1), "B");
    EXPECT_EQ(m.at(0, Roles::ReadOnlyRole), true);
    EXPECT_EQ(m.at(0, Roles::IsMandotaryRole), true);
    EXPECT_EQ(m.at(1, Roles::TypeRole), "Combobox");
    // The later of two values with the same text stands.
    const QVariantMap offered = m.at(1, Roles::AvailableDataRole).toMap();
    EXPECT_EQ(offered.value("red"), QVariant(5));
    EXPECT_EQ(offered.value("green"), QVariant(4));
    EXPECT_EQ(m.at(1, Roles::DataRole), QVariant(QVariantList{4}));

    const std::vector<MU::AttributeObject> values = m.model.getAttributeValues();
    ASSERT_EQ(values.size(), 2u);
    // Only the value comes from the stored attribute.
    EXPECT_EQ(values[0].code, a.code);
    EXPECT_EQ(values[0].valueKind, 3);
    EXPECT_FALSE(values[0].listed);
    EXPECT_EQ(values[0].value, QVariant(7));
    EXPECT_TRUE(values[1].listed);
    // Both described attributes are already on the object, so none is left to offer.
    EXPECT_TRUE(m.model.availableAttributes().isEmpty());
    // A flat list has no children, so the row count under a valid index must be zero.
    EXPECT_EQ(m.model.rowCount(m.model.index(0)), 0);
    EXPECT_FALSE(m.at(0, Qt::DisplayRole).isValid());
    EXPECT_FALSE(m.model.data(m.model.index(5), Roles::AttrNameRole).isValid());
}

TEST(ManualUpdatesAttributesModel, TypeNamesOfTheValueKinds)
{
    // Kinds 3 and 5 share the name "Number". The values 0, 7 and -1 lie just outside the named
    // range 1 to 6 and give an empty text instead of failing.
    const std::vector<std::pair<int, QString>> cases = {
        {0, ""}, {1, "Text"}, {2, "Combobox"}, {3, "Number"}, {4, "Date"}, {5, "Number"}, {6, "PerDate"}, {7, ""}, {-1, ""},
    };
    for (const auto& [kind, type] : cases) {
        CheckedModel m;
        m.model.setAttributesInfo({describe(L"X", kind, false, 0)}, {stored(L"X", 0)});
        EXPECT_EQ(m.at(0, Roles::TypeRole).toString(), type) << kind;
    }
}

TEST(ManualUpdatesAttributesModel, AddingAndRemovingAttributes)
{
    CheckedModel m;
    // Connected before loading, so the signal sent by setAttributesInfo itself is the first one
    // counted.
    QSignalSpy available(&m.model, &ManualUpdatesAttributesModel::availableAttributesChanged);
    m.model.setAttributesInfo({describe(L"area", 1, false, "a"), describe(L"Zone", 1, false, "z"),
                               describe(L"Information", 1, false, "")},
                              {stored(L"Zone", "stored")});
    // Names are sorted with capitals before small letters, not in description order: "Information"
    // precedes "area" although it was described last.
    EXPECT_EQ(m.model.availableAttributes(), (QStringList{"Information", "area"}));
    ASSERT_EQ(available.count(), 1);

    // A name already on the object adds nothing but is still announced.
    m.model.addNewAttributes({"Zone", "NoSuch"});
    EXPECT_EQ(m.model.rowCount(), 1);
    EXPECT_EQ(available.count(), 2);

    m.model.addNewAttributes({"Information"});
    EXPECT_EQ(m.model.rowCount(), 2);
    EXPECT_EQ(m.model.availableAttributes(), QStringList{"area"});
    EXPECT_EQ(available.count(), 3);

    // Removed and added again, an attribute starts from its default.
    m.model.removeAttribute("Zone");
    EXPECT_EQ(m.model.availableAttributes(), (QStringList{"Zone", "area"}));
    m.model.addNewAttributes({"Zone"});
    EXPECT_EQ(m.name(1), "Zone");
    // The default "z" replaces the value "stored" that was loaded, so removal does not remember
    // the old value.
    EXPECT_EQ(m.model.getAttributeValues()[1].value, QVariant("z"));
    // Removing a name that is not on the object leaves the rows alone.
    m.model.removeAttribute("NoSuch");
    EXPECT_EQ(m.model.rowCount(), 2);

    m.model.addNewAttributes({"area", "Information"});
    EXPECT_EQ(m.model.rowCount(), 3);
    EXPECT_TRUE(m.model.availableAttributes().isEmpty());
}

TEST(ManualUpdatesAttributesModel, ValueOperations)
{
    // Each case loads one attribute, runs the operation and compares the resulting value; changed
    // tells whether any dataChanged signal is expected, not how many.
    struct Case {
        const char* what;
        MU::AttributeDescription description;
        QVariant storedValue;
        std::function<void(ManualUpdatesAttributesModel&)> operation;
        QVariant value;
        bool changed;
    };
    const auto colours = std::vector<std::pair<std::wstring, int32_t>>{{L"red", 3}, {L"green", 4}};
    // With codes red 3 and green 4, adding to {4} appends 3 to give {4, 3}, and setting index 1 to
    // 4 then gives {4, 4}, so duplicates are allowed. Setting never lengthens a list: index 1 of a
    // one-value list is refused. Names are case-sensitive, so "n" does not reach "N".
    const std::vector<Case> cases = {
        {"set beyond the one value of a listed attribute", describe(L"C", 2, true, {}, colours), QVariantList{4},
         [](auto& m) { m.setNewValue("C", 1, 3); }, QVariantList{4}, false},
        {"set the first of a listed attribute", describe(L"C", 2, true, {}, colours), QVariantList{4},
         [](auto& m) { m.setNewValue("C", 0, 3); }, QVariantList{3}, true},
        {"a value added is the first enumerated code, then it can be set", describe(L"C", 2, true, {}, colours),
         QVariantList{4}, [](auto& m) { m.addValue("C"); m.setNewValue("C", 1, 4); }, QVariantList{4, 4}, true},
        {"any index replaces the value of an attribute that is not listed", describe(L"N", 3, false, 0), 7,
         [](auto& m) { m.setNewValue("N", 5, 9); }, 9, true},
        {"no value is added without enumerated values", describe(L"N", 3, true, 0), QVariantList{1},
         [](auto& m) { m.addValue("N"); }, QVariantList{1}, false},
        {"a value added to an unlisted enumeration makes a list of it", describe(L"E", 2, false, 0, colours), 4,
         [](auto& m) { m.addValue("E"); }, QVariantList{3}, true},
        {"remove the second value", describe(L"C", 2, true, {}, colours), QVariantList{3, 4},
         [](auto& m) { m.removeValue("C", 1); }, QVariantList{3}, true},
        {"remove outside the list", describe(L"C", 2, true, {}, colours), QVariantList{3},
         [](auto& m) { m.removeValue("C", 1); m.removeValue("C", -1); }, QVariantList{3}, false},
        {"remove from an attribute that is not listed", describe(L"N", 3, false, 0), 7,
         [](auto& m) { m.removeValue("N", 0); }, 7, false},
        {"an unknown name", describe(L"N", 3, false, 0), 7,
         [](auto& m) { m.setNewValue("n", 0, 1); m.addValue("X"); m.removeValue("X", 0); }, 7, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CheckedModel m;
        m.model.setAttributesInfo({c.description}, {stored(c.description.name, c.storedValue)});
        // Created after loading so that it records signals from the operation alone.
        QSignalSpy changed(&m.model, &QAbstractItemModel::dataChanged);
        c.operation(m.model);
        EXPECT_EQ(m.model.getAttributeValues()[0].value, c.value);
        EXPECT_EQ(changed.isEmpty(), !c.changed);
        // The guard keeps changed[0] from being read on an empty list. Arguments 0 and 1 of the
        // signal are the top-left and bottom-right indexes, both on the single row.
        if (!changed.isEmpty()) {
            EXPECT_EQ(changed[0][0].toModelIndex().row(), 0);
            EXPECT_EQ(changed[0][1].toModelIndex().row(), 0);
        }
    }
}

TEST(ManualUpdatesAttributesModel, DataRoleShapes)
{
    struct Case {
        bool listed;
        QVariant value;
        QVariantList shown;
    };
    // An unlisted value is wrapped in a list of one, even when it is invalid. A listed value is
    // shown as it is if it already holds a list, such as {1, 2}; otherwise the result is empty, so
    // the text "text" is not split or wrapped.
    const std::vector<Case> cases = {
        {false, 5, QVariantList{5}},
        {false, QVariant(), QVariantList{QVariant()}},
        {true, QVariantList{1, 2}, QVariantList{1, 2}},
        {true, QVariant(), QVariantList{}},
        // A listed attribute holding a single default shows an empty list until it is edited.
        {true, 3, QVariantList{}},
        {true, QString("text"), QVariantList{}},
    };
    for (const Case& c : cases) {
        CheckedModel m;
        // The kind stays at 2 in each case, so the shape of the result depends on the listed flag
        // and the value, not on the kind.
        m.model.setAttributesInfo({describe(L"X", 2, c.listed, {})}, {stored(L"X", c.value)});
        EXPECT_EQ(m.at(0, Roles::DataRole).toList(), c.shown) << c.listed << " " << c.value.toString().toStdString();
        EXPECT_EQ(m.at(0, Roles::ListedRole).toBool(), c.listed);
    }
}

} // namespace
