/*
 * Checks what copying an object inspector answer duplicates and what it shares. The names,
 * attributes and nested slaves belong to each copy, while cells, chart objects and the context are
 * shared through their pointers. The second test builds a feature with one slave, copies the
 * answer, changes the original and then examines the copy.
 */
#include <gtest/gtest.h>

#include "chart/ChartCellStandIn.h"
#include "chart/ChartObjectStandIn.h"
#include "sdk/ObjectInfoRecords.h"

using platform::ChartCellStandIn;
using platform::ChartObjectStandIn;

namespace {

ObjectInspectorFeatureAttribute attribute(const std::wstring& name, const std::wstring& value)
{
    ObjectInspectorFeatureAttribute a;
    a.name = name;
    a.value = value;
    return a;
}

} // namespace

// An answer that found nothing is still usable, because the position is kept apart from the two
// lists and survives the copy.
TEST(ObjectInfoRecordsTest, EmptyAnswerKeepsThePickedPosition)
{
    ObjectInspectorInfo info;
    info.position = QGeoCoordinate(59.5, 30.25);
    const ObjectInspectorInfo copy = info;
    EXPECT_TRUE(copy.cells.empty());
    EXPECT_TRUE(copy.features.empty());
    EXPECT_EQ(copy.position, QGeoCoordinate(59.5, 30.25));
}

TEST(ObjectInfoRecordsTest, CopyIsDeepButSharesCellsAndObjects)
{
    ChartCellStandIn::Data cellData;
    cellData.name = "NO4D0614";
    auto cell = std::make_shared<ChartCellStandIn>(cellData);
    auto buoy = std::make_shared<ChartObjectStandIn>(ChartObjectStandIn::Data{});
    auto light = std::make_shared<ChartObjectStandIn>(ChartObjectStandIn::Data{});
    auto context = std::make_shared<int>(7);

    ObjectInspectorFeature slave;
    slave.object = light;
    slave.name = L"LIGHTS";
    slave.attributes.push_back(attribute(L"Colour", L"red"));

    ObjectInspectorFeature feature;
    feature.context = context;
    feature.object = buoy;
    feature.name = L"BOYLAT";
    feature.alias = L"Buoy, lateral";
    feature.attributes.push_back(attribute(L"Height", L"12.5"));
    // Slaves are grouped by name, each name leading to a list, so indexing with a new name creates
    // the list first.
    feature.slaves[L"LIGHTS"].push_back(slave);

    ObjectInspectorInfo original;
    original.cells.push_back(cell);
    original.features.push_back(feature);

    ObjectInspectorInfo copy = original;

    // Changing the original's lists leaves the copy as it was.
    original.features[0].attributes[0].value = L"99";
    original.features[0].attributes.push_back(attribute(L"Extra", L"1"));
    original.features[0].slaves[L"LIGHTS"][0].attributes[0].value = L"green";
    // Indexing alone inserts an empty TOPMAR group into the original, so the copy's count of one
    // group below shows that the map itself is not shared.
    original.features[0].slaves[L"TOPMAR"];

    ASSERT_EQ(copy.features.size(), 1u);
    const ObjectInspectorFeature& copied = copy.features[0];
    ASSERT_EQ(copied.attributes.size(), 1u);
    EXPECT_EQ(copied.attributes[0].value, L"12.5");
    EXPECT_EQ(copied.slaves.size(), 1u);
    EXPECT_EQ(copied.slaves.at(L"LIGHTS")[0].attributes[0].value, L"red");

    // The engine's objects are the same ones, and live as long as a record holds them.
    EXPECT_EQ(copy.cells[0].get(), cell.get());
    EXPECT_EQ(copied.object.get(), buoy.get());
    EXPECT_EQ(copied.slaves.at(L"LIGHTS")[0].object.get(), light.get());
    EXPECT_EQ(copied.context.get(), context.get());
    EXPECT_EQ(context.use_count(), 4); // ours, the local feature, the original and the copy
    // Assigning an empty answer drops the original's features and with them one reference, so the
    // count falls from 4 to 3 while the copy stays valid.
    original = ObjectInspectorInfo();
    EXPECT_EQ(context.use_count(), 3);
}
