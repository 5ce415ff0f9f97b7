#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QQmlContext>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTextCodec>
#include <QFile>

#include "GUI/GuiBase.h"
#include "GUI/ObjectInfo/ObjInfoTableModel.h"
#include "GUI/ObjectInfo/ObjInfoTreeModel.h"
#include "GUI/ObjectInfo/ObjInfoTreeModelNode.h"
#include "Settings/EcsSettings.h"
#include "StartedApplication.h"
#include "chart/ChartCellStandIn.h"
#include "chart/ChartObjectStandIn.h"
#include "layers/CellBoundaryLayerStandIn.h"
#include "scene/SdkScene.h"
#include "sdk/IScene.h"

using velmora::ecs::App;
using velmora::ecs::gui::ObjInfoTableModel;
using velmora::ecs::gui::ObjInfoTreeModel;
using velmora::ecs::gui::ObjInfoTreeModelNode;

namespace {

ObjectInspectorFeatureAttribute attribute(const std::wstring& name, const std::wstring& value, int kind = 0)
{
    ObjectInspectorFeatureAttribute a;
    a.name = name;
    a.value = value;
    a.presentationKind = kind;
    return a;
}

std::shared_ptr<platform::ChartObjectStandIn> object(int sortValue)
{
    platform::ChartObjectStandIn::Data data;
    data.sortValue = sortValue;
    data.identity = static_cast<uint64_t>(sortValue) + 100;
    return std::make_shared<platform::ChartObjectStandIn>(data);
}

ObjectInspectorFeature feature(const std::wstring& name, int sortValue,
                               std::vector<ObjectInspectorFeatureAttribute> attributes = {})
{
    ObjectInspectorFeature f;
    f.object = object(sortValue);
    f.name = name;
    f.alias = name + L" alias";
    f.attributes = std::move(attributes);
    return f;
}

std::shared_ptr<platform::ChartCellStandIn> cell(const QString& name, bool official = true)
{
    platform::ChartCellStandIn::Data data;
    data.name = name;
    data.dataset = name;
    data.official = official;
    data.edition = 3;
    data.updateNumber = 2;
    data.compilationScale = 22000;
    return std::make_shared<platform::ChartCellStandIn>(data);
}

class ObjInfoTreeModelTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        app = new ecs_test::StartedApplication;
        app->start();
    }
    static void TearDownTestSuite()
    {
        delete app;
        app = nullptr;
    }
    void SetUp() override
    {
        QQmlContext* context = App::GetInstance()->GetRootContext();
        ASSERT_NE(context, nullptr);
        tree = qobject_cast<ObjInfoTreeModel*>(context->contextProperty("ObjectTreeModel").value<QObject*>());
        table = qobject_cast<ObjInfoTableModel*>(context->contextProperty("ObjectTableModel").value<QObject*>());
        ASSERT_NE(tree, nullptr);
        ASSERT_NE(table, nullptr);
        auto* scene = App::GetInstance()->GetGui()->getScene("main", 0);
        ASSERT_NE(scene, nullptr);
        sdkScene = dynamic_cast<platform::SdkScene*>(scene->getSDKScene());
        ASSERT_NE(sdkScene, nullptr);
        layer = dynamic_cast<platform::CellBoundaryLayerStandIn*>(sdkScene->getSceneLayer(10));
        ASSERT_NE(layer, nullptr);
        layer->setRefuse(false);
        treeTester = std::make_unique<QAbstractItemModelTester>(tree, QAbstractItemModelTester::FailureReportingMode::Fatal);
        tableTester =
            std::make_unique<QAbstractItemModelTester>(table, QAbstractItemModelTester::FailureReportingMode::Fatal);
    }
    void TearDown() override
    {
        if (tree != nullptr) {
            tree->clearHighlight();
            tree->setObjectInfo(ObjectInspectorInfo{});
        }
    }

    // A pick of two cells and three features given with sort values 3, 1 and 2; the buoy (1)
    // has two lights and a top mark.
    ObjectInspectorInfo pick() const
    {
        ObjectInspectorInfo info;
        info.position = QGeoCoordinate(59.5, 30.25);
        info.cells = {cell("NO4D0614"), cell("NO5D0615")};
        ObjectInspectorFeature buoy = feature(L"BOYLAT", 1, {attribute(L"HEIGHT", L"12.3456")});
        buoy.slaves[L"TOPMAR"] = {feature(L"TOPMAR", 0)};
        buoy.slaves[L"LIGHTS"] = {feature(L"LIGHTS", 0, {attribute(L"COLOUR", L"red")}), feature(L"LIGHTS", 0)};
        info.features = {feature(L"WRECKS", 3), buoy, feature(L"DEPARE", 2)};
        return info;
    }
    QModelIndex objectRow(int row) const { return tree->index(row, 0, tree->getObjectsNodeIndex()); }
    QModelIndex cellRow(int row) const { return tree->index(row, 0, tree->getMapNodeIndex()); }
    QString text(const QModelIndex& index, int role = ObjInfoTreeModel::InfoRole) const
    {
        return tree->data(index, role).toString();
    }

    static ecs_test::StartedApplication* app;
    ObjInfoTreeModel* tree = nullptr;
    ObjInfoTableModel* table = nullptr;
    platform::SdkScene* sdkScene = nullptr;
    platform::CellBoundaryLayerStandIn* layer = nullptr;
    std::unique_ptr<QAbstractItemModelTester> treeTester;
    std::unique_ptr<QAbstractItemModelTester> tableTester;
};

ecs_test::StartedApplication* ObjInfoTreeModelTest::app = nullptr;

TEST_F(ObjInfoTreeModelTest, TheRootOwnsThePublishedTreeAsThePickClient)
{
    EXPECT_EQ(App::GetInstance()->GetGui()->objectInfoClient(), tree);
    EXPECT_FALSE(app->logger->contains("Failed create models for object inspector"));
    const QHash<int, QByteArray> roles = tree->roleNames();
    EXPECT_EQ(roles.value(257), "nameRole");
    EXPECT_EQ(roles.value(258), "aliasRole");
    EXPECT_EQ(roles.value(259), "infoRole");
    EXPECT_EQ(roles.value(260), "highlightRole");
    EXPECT_EQ(tree->getObjectNodeRow(), 1);
    EXPECT_TRUE(tree->rootIsParent(tree->getMapNodeIndex()));
    EXPECT_EQ(text(tree->getMapNodeIndex(), 257), "Chart");
    EXPECT_EQ(text(tree->getObjectsNodeIndex(), 257), "Object");
    EXPECT_FALSE(tree->data(QModelIndex(), 257).isValid());
    EXPECT_FALSE(tree->data(tree->getMapNodeIndex(), Qt::DisplayRole).isValid());
    EXPECT_FALSE(tree->data(tree->getMapNodeIndex(), 261).isValid());
}

TEST_F(ObjInfoTreeModelTest, PickListsCellsAndSortedFeaturesWithSlaveGroups)
{
    QSignalSpy opened(tree, &ObjInfoTreeModel::openObjectInfo);
    tree->setObjectInfo(pick());
    EXPECT_EQ(opened.count(), 1);
    EXPECT_EQ(tree->coordinates(), QString::fromUtf8("59°30.000'N 030°15.000'E"));
    ASSERT_EQ(tree->rowCount(tree->getMapNodeIndex()), 2);
    EXPECT_EQ(text(cellRow(0), 257), "NO4D0614");
    ASSERT_EQ(tree->rowCount(tree->getObjectsNodeIndex()), 3);
    EXPECT_EQ(text(objectRow(0), 257), "BOYLAT");
    EXPECT_EQ(text(objectRow(1), 257), "DEPARE");
    EXPECT_EQ(text(objectRow(2), 257), "WRECKS");
    EXPECT_EQ(text(objectRow(0), 258), "BOYLAT alias");

    const QModelIndex lights = tree->index(0, 0, objectRow(0));
    EXPECT_EQ(text(lights, 257), "LIGHTS (2)");
    EXPECT_EQ(text(tree->index(1, 0, objectRow(0)), 257), "TOPMAR (1)");
    EXPECT_EQ(tree->rowCount(lights), 2);
    EXPECT_EQ(text(tree->index(0, 0, lights)), "COLOUR: red | ");
    // Groups carry no description.
    EXPECT_EQ(text(lights), "");
    EXPECT_EQ(text(tree->getObjectsNodeIndex()), "");
    EXPECT_EQ(text(tree->getMapNodeIndex()), "");
    EXPECT_EQ(tree->getIndexByNode(tree->getNodeByIndex(tree->index(1, 0, lights))), tree->index(1, 0, lights));

    // A pick of nothing still opens the panel, with both groups empty.
    ObjectInspectorInfo nothing;
    nothing.position = QGeoCoordinate(10.0, -5.5);
    tree->setObjectInfo(nothing);
    EXPECT_EQ(opened.count(), 2);
    EXPECT_EQ(tree->rowCount(tree->getMapNodeIndex()), 0);
    EXPECT_EQ(tree->rowCount(tree->getObjectsNodeIndex()), 0);
    EXPECT_EQ(tree->coordinates(), QString::fromUtf8("10°00.000'N 005°30.000'W"));
}

TEST_F(ObjInfoTreeModelTest, DescriptionsOfFeaturesAndCells)
{
    struct Case {
        ObjectInspectorFeatureAttribute attribute;
        const char* shown;
    };
    const Case cases[] = {
        {attribute(L"A", L"12.3456"), "A: 12.3 | "},
        {attribute(L"A", L"7"), "A: 7 | "},
        {attribute(L"A", L"abcdefghijklmnopqrstuvwxyz0123"), "A: abcdefghijklmnopqrst | "},
        {attribute(L"A", L"two\nlines"), "A: two lines | "},
        {attribute(L"TS_TSP", L"ST1,Harbour", 6), "TS_TSP:  | "},
        {attribute(L"\u041E\u0411\u042A\u0415\u041A\u0422", L"\u00C5lesund \U0001F6A2"),
         "\u041E\u0411\u042A\u0415\u041A\u0422: \u00C5lesund \U0001F6A2 | "},
    };
    ObjectInspectorInfo info;
    for (const Case& c : cases) {
        info.features.push_back(feature(L"F", 0, {c.attribute}));
    }
    info.features.push_back(feature(L"EMPTY", 0));
    info.cells = {cell("NO4D0614")};
    tree->setObjectInfo(info);
    for (size_t row = 0; row < std::size(cases); ++row) {
        EXPECT_EQ(text(objectRow(static_cast<int>(row))), QString::fromUtf8(cases[row].shown)) << row;
    }
    EXPECT_EQ(text(objectRow(static_cast<int>(std::size(cases)))), "");
    EXPECT_TRUE(text(cellRow(0)).startsWith("Edition number: 3 | Update number: 2 | Compilation scale: 22000 | "
                                            "Official: Yes | Permit expired date: "))
        << text(cellRow(0)).toStdString();

    // Nothing to show for a feature without attributes.
    tree->setWidgetMode(0);
    tree->extendedInfoClicked(objectRow(static_cast<int>(std::size(cases))));
    EXPECT_EQ(tree->widgetMode(), 0);
}

TEST_F(ObjInfoTreeModelTest, CellFramesToggleAloneAndCentreTheChart)
{
    tree->setObjectInfo(pick());
    QGeoCoordinate centre;
    sdkScene->setSceneCenter(QGeoCoordinate(58.0, 10.0));
    EXPECT_TRUE(tree->changeObjectHighlight(cellRow(0)));
    ASSERT_TRUE(sdkScene->getSceneCenter(centre));
    EXPECT_NEAR(centre.latitude(), 59.5, 1e-6);
    EXPECT_TRUE(tree->changeObjectHighlight(cellRow(1)));
    EXPECT_TRUE(tree->changeObjectHighlight(objectRow(0)));
    EXPECT_EQ(layer->shownCount(), 2u);
    EXPECT_FALSE(tree->changeObjectHighlight(cellRow(0)));
    EXPECT_EQ(layer->shownCount(), 1u);
    EXPECT_TRUE(tree->data(cellRow(1), 260).toBool());
    EXPECT_TRUE(tree->data(objectRow(0), 260).toBool());

    // A refusing layer keeps the frame off.
    layer->setRefuse(true);
    EXPECT_FALSE(tree->changeObjectHighlight(cellRow(0)));
    EXPECT_FALSE(tree->data(cellRow(0), 260).toBool());
}

TEST_F(ObjInfoTreeModelTest, OneFeatureIsMarkedAndStaysMarked)
{
    tree->setObjectInfo(pick());
    const QModelIndex light = tree->index(0, 0, tree->index(0, 0, objectRow(0)));
    EXPECT_TRUE(tree->changeObjectHighlight(light));
    EXPECT_TRUE(tree->changeObjectHighlight(objectRow(1)));
    EXPECT_FALSE(tree->data(light, 260).toBool());
    EXPECT_EQ(sdkScene->highlighted().get(), tree->getNodeByIndex(objectRow(1))->feature()->object.get());
    // Clicked again, it is still the one marked.
    EXPECT_TRUE(tree->changeObjectHighlight(objectRow(1)));
    EXPECT_EQ(sdkScene->highlighted().get(), tree->getNodeByIndex(objectRow(1))->feature()->object.get());

    // Closing the panel takes every frame and mark off.
    EXPECT_TRUE(tree->changeObjectHighlight(cellRow(0)));
    tree->clearHighlight();
    EXPECT_EQ(layer->shownCount(), 0u);
    EXPECT_EQ(sdkScene->highlighted(), nullptr);
    EXPECT_FALSE(tree->data(objectRow(1), 260).toBool());
}

TEST_F(ObjInfoTreeModelTest, DetailsGoToTheTableAndANewPickReturnsToTheTree)
{
    tree->setObjectInfo(pick());
    tree->extendedInfoClicked(objectRow(0));
    EXPECT_EQ(tree->widgetMode(), 1);
    EXPECT_EQ(tree->extendedInfoObjectName(), "BOYLAT");
    EXPECT_EQ(table->rowCount(), 1);
    EXPECT_EQ(table->data(table->index(0, 0), ObjInfoTableModel::NameRole).toString(), "HEIGHT");

    tree->setObjectInfo(pick());
    EXPECT_EQ(tree->widgetMode(), 0);
    EXPECT_EQ(tree->extendedInfoObjectName(), "BOYLAT");
    // The table no longer points into the pick that went.
    EXPECT_EQ(table->rowCount(), 5);

    tree->extendedInfoClicked(cellRow(1));
    EXPECT_EQ(tree->extendedInfoObjectName(), "NO5D0615");
    EXPECT_EQ(table->data(table->index(0, 0), ObjInfoTableModel::ValueRole).toString(), "3");
}

TEST_F(ObjInfoTreeModelTest, InsertAndRemoveRespectPositions)
{
    ObjectInspectorInfo info;
    info.features = {feature(L"A", 0), feature(L"B", 1)};
    tree->setObjectInfo(info);
    const QModelIndex group = tree->getObjectsNodeIndex();
    auto* extra = new ObjInfoTreeModelNode("C", "", nullptr, tree);
    EXPECT_FALSE(tree->insertNode(extra, group, 2));
    EXPECT_TRUE(tree->insertNode(extra, group, -1));
    EXPECT_EQ(text(objectRow(2), 257), "C");
    EXPECT_FALSE(tree->removeNode(group, 3));
    EXPECT_TRUE(tree->removeNode(group, 2));
    EXPECT_EQ(tree->rowCount(group), 2);

    ObjInfoTreeModelNode node("parent", "", nullptr, nullptr);
    node.insertNode(new ObjInfoTreeModelNode("0", "", nullptr, nullptr), -1);
    node.insertNode(new ObjInfoTreeModelNode("1", "", nullptr, nullptr), -1);
    EXPECT_TRUE(node.insertNode(new ObjInfoTreeModelNode("2", "", nullptr, nullptr), 2));
    EXPECT_FALSE(node.insertNode(new ObjInfoTreeModelNode("4", "", nullptr, &node), 4));
    EXPECT_EQ(node.count(), 3);
    EXPECT_EQ(node.childNode(2)->pos(), 2);
    EXPECT_EQ(node.childNode(3), nullptr);
}

TEST_F(ObjInfoTreeModelTest, TheEncodingSettingReachesTheOpenTextFile)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath("notes.txt");
    const QString cyrillic = QString::fromUtf8("Маяк");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QTextCodec::codecForName("Windows-1251")->fromUnicode(cyrillic));
    file.close();

    auto* ecs = App::GetInstance()->ecsSettings();
    ASSERT_NE(ecs, nullptr);
    ecs->setSetting(velmora::ecs::settings::EcsSettings::SYSTEM_USING_CODE, "UTF-8", false);
    ObjectInspectorInfo info;
    info.features = {feature(L"NOTE", 0, {attribute(L"TXTDSC", L"", 1)})};
    info.features[0].attributes[0].filePath = path.toStdWString();
    tree->setObjectInfo(info);
    tree->extendedInfoClicked(objectRow(0));
    table->showAtt(0);
    ASSERT_EQ(table->mode(), 1);
    EXPECT_NE(table->textFile(), cyrillic);
    ecs->setSetting(velmora::ecs::settings::EcsSettings::SYSTEM_USING_CODE, "Windows-1251", false);
    EXPECT_EQ(table->textFile(), cyrillic);
    table->setMode(0);
}

} // namespace
