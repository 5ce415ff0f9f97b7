/*
 * Checks the records that carry manual chart updates: their types and inheritance, the state of a
 * new record, what a copy shares, and how a slave object is made from a template. The template
 * tests fill a SlaveTemplateObject with attribute descriptions from the description helper, pass
 * it to createDefaultSlave and compare the result field by field. NamedCell supplies a cell for
 * the copy test, where only the pointer to it counts.
 */
#include <gtest/gtest.h>

#include <QVariantList>

#include <type_traits>

#include "sdk/IChartCell.h"
#include "sdk/ManualUpdateRecords.h"

namespace {

// Only its identity matters to the records.
class NamedCell : public IChartCell {
public:
    // Equality is object identity: another cell with the same name and dataset is not equal.
    bool isEqual(const std::shared_ptr<IChartCell>& other) const override { return other.get() == this; }
    bool getName(QString& name) const override { name = "CELL1"; return true; }
    bool getDatasetName(QString& name) const override { name = "SET"; return true; }
    bool getAttribute(int, QVariant&) const override { return false; }
    bool isOutOfDate(bool& outOfDate) const override { outOfDate = false; return true; }
    int getKind() const override { return 1; }
    bool isVisible() const override { return true; }
    bool getActuality(int& status, int64_t) const override { status = 0; return true; }
    bool getUpdateHistory(int64_t, int64_t, std::vector<DatasetUpdateInfo>&) const override { return false; }
};

// Fills in readOnly, mandatory and enumValues too, though the slave's attributes are compared only
// by code, name, value kind, listed flag and value.
MU::AttributeDescription description(int32_t code, const wchar_t* name, int32_t kind, bool listed, QVariant value)
{
    MU::AttributeDescription d;
    d.code = code;
    d.name = name;
    d.valueKind = kind;
    d.listed = listed;
    d.defaultValue = value;
    d.readOnly = true;
    d.mandatory = true;
    d.enumValues = {{L"red", 3}};
    return d;
}

// The checks run at compile time, so a wrong type stops the build and the body has nothing left to
// do. Without the virtual destructor, deleting a derived attribute through an AttributeBase
// pointer would be undefined behaviour.
TEST(ManualUpdateRecords, AttributesAreDestroyedThroughTheirBase)
{
    static_assert(std::has_virtual_destructor<MU::AttributeBase>::value, "attributes are polymorphic");
    static_assert(std::is_base_of<MU::AttributeBase, MU::AttributeObject>::value, "");
    static_assert(std::is_base_of<MU::AttributeBase, MU::AttributeDescription>::value, "");
    static_assert(std::is_same<decltype(MU::FeatureBase::code), uint32_t>::value, "code is unsigned 32-bit");
    static_assert(std::is_same<decltype(MU::FeatureTemplateBase::code), int64_t>::value, "template code is 64-bit");
    static_assert(std::is_same<decltype(MU::MasterObject::operationTime), uint64_t>::value, "");
    static_assert(std::is_same<decltype(MU::FeatureBase::engineValueA), int64_t>::value, "");
    SUCCEED();
}

TEST(ManualUpdateRecords, NewRecordsAndTheirCopies)
{
    const MU::MasterObject fresh;
    // A new record starts with operation 5 and engine reference -1, not zeros, so both must be set
    // explicitly when a record is reset by hand.
    EXPECT_EQ(fresh.operation, 5);
    EXPECT_EQ(fresh.engineReference, -1);
    EXPECT_EQ(fresh.featureId, 0);
    EXPECT_EQ(fresh.code, 0u);
    EXPECT_EQ(fresh.engineValueA, 0);
    EXPECT_EQ(fresh.engineValueB, 0);
    EXPECT_EQ(fresh.geometry.type, 0);
    EXPECT_TRUE(fresh.geometry.points.empty());
    EXPECT_EQ(fresh.geometry.radius, 0.0);
    EXPECT_EQ(fresh.geometry.depthPointIndex, 0);
    EXPECT_FALSE(fresh.visible);
    EXPECT_EQ(fresh.cell, nullptr);
    EXPECT_EQ(fresh.operationTime, 0u);
    EXPECT_TRUE(fresh.slaves.empty());
    EXPECT_TRUE(fresh.attributes.empty());

    MU::MasterObject original;
    original.cell = std::make_shared<NamedCell>();
    original.className = L"BOYLAT";
    original.geometry.points = {QGeoCoordinate(59.9, 10.7)};
    original.slaves.push_back(MU::SlaveObject{});
    MU::MasterObject copy = original;
    EXPECT_EQ(copy.cell.get(), original.cell.get());
    // One reference belongs to the original and one to the copy: copying the record copies the
    // shared_ptr, not the cell.
    EXPECT_EQ(original.cell.use_count(), 2);
    // Strings and geometry are held by value, unlike the cell, so these changes must not reach the
    // original.
    copy.className = L"WRECKS";
    copy.geometry.points.clear();
    EXPECT_EQ(original.className, L"BOYLAT");
    EXPECT_EQ(original.geometry.points.size(), 1u);
}

TEST(ManualUpdateRecords, DefaultSlavesOfTemplates)
{
    struct Case {
        const char* what;
        int64_t templateCode;
        std::vector<MU::AttributeDescription> defaults;
        std::vector<MU::AttributeDescription> additional;
        uint32_t code;
        size_t attributes;
    };
    // The second case shows the narrowing of a 64-bit template code to 32 bits: (7 << 32) | 75 is
    // 30064771147, and its low half is 75. The third has two default attributes and one additional
    // one, and expects a count of 2, so the additional one must be left out.
    const std::vector<Case> cases = {
        {"no default attributes", 144, {}, {description(116, L"Name", 1, false, "x")}, 144u, 0},
        {"the low 32 bits of a wide code", (int64_t(7) << 32) | 75, {description(75, L"Colour", 2, true, 3)}, {}, 75u, 1},
        {"defaults only, never the additional ones", 75,
         {description(75, L"Colour", 2, true, QVariantList{3, 4}), description(116, L"Name", 1, false, "a")},
         {description(102, L"Information", 1, false, "")}, 75u, 2},
    };
    for (const Case& c : cases) {
        MU::SlaveTemplateObject slaveTemplate;
        slaveTemplate.code = c.templateCode;
        slaveTemplate.className = L"LIGHTS";
        slaveTemplate.defaultAttributes = c.defaults;
        slaveTemplate.additionalAttributes = c.additional;
        const MU::SlaveObject slave = MU::SlaveObject::createDefaultSlave(slaveTemplate);
        EXPECT_EQ(slave.code, c.code) << c.what;
        EXPECT_EQ(slave.className, L"LIGHTS") << c.what;
        EXPECT_EQ(slave.operation, 5) << c.what;
        EXPECT_EQ(slave.engineReference, -1) << c.what;
        EXPECT_EQ(slave.featureId, 0) << c.what;
        // Guards the loop below, which indexes the slave's attributes up to the expected count.
        ASSERT_EQ(slave.attributes.size(), c.attributes) << c.what;
        for (size_t i = 0; i < c.attributes; ++i) {
            // Comparing by index also requires the attributes to keep the template's order.
            const MU::AttributeDescription& d = c.defaults[i];
            const MU::AttributeObject& a = slave.attributes[i];
            EXPECT_EQ(a.code, d.code) << c.what;
            EXPECT_EQ(a.name, d.name) << c.what;
            EXPECT_EQ(a.valueKind, d.valueKind) << c.what;
            EXPECT_EQ(a.listed, d.listed) << c.what;
            // QVariant compares type and content, so the list {3, 4} of the third case must arrive
            // whole, not cut down to its first element.
            EXPECT_EQ(a.value, d.defaultValue) << c.what;
        }
    }
}

// A listed attribute may have a plain number as its default; creating the slave must not wrap it
// in a list.
TEST(ManualUpdateRecords, ListedAttributeFromASingleDefaultKeepsIt)
{
    MU::SlaveTemplateObject slaveTemplate;
    slaveTemplate.defaultAttributes = {description(75, L"Colour", 2, true, 3)};
    const MU::SlaveObject slave = MU::SlaveObject::createDefaultSlave(slaveTemplate);
    ASSERT_EQ(slave.attributes.size(), 1u);
    EXPECT_EQ(slave.attributes[0].value, QVariant(3));
    // A single number is no list: a table shows it as an empty one until it is edited.
    EXPECT_TRUE(slave.attributes[0].value.toList().isEmpty());
}

} // namespace
