#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>

#include <map>
#include <memory>
#include <vector>

#include "Dev/Methods/SceneServices.h"
#include "GUI/ManualUpdates/Add/ManualUpdatesDatasetsTableModel.h"
#include "GUI/ManualUpdates/Editor/ManualUpdatesAttributesModel.h"
#include "GUI/ManualUpdates/Editor/ManualUpdatesObjectEditorModel.h"
#include "GUI/ManualUpdates/Editor/ManualUpdatesSlavesEditorModel.h"
#include "GUI/ManualUpdates/ManualUpdates.h"
#include "layers/CellBoundaryLayerStandIn.h"
#include "layers/GeometryEditLayerStandIn.h"
#include "managers/ManualUpdateManagerStandIn.h"
#include "support/ChartWindowFixture.h"
#include "utils/ecsUtils.h"

namespace {

using velmora::ecs::gui::ManualUpdates;
using velmora::ecs::gui::ManualUpdatesDatasetTableModel;
using velmora::ecs::gui::ManualUpdatesObjectEditorModel;

// A cell with exactly the attributes it is given.
class FakeCell : public IChartCell {
public:
    FakeCell(QString name, QString dataset, std::map<int, QVariant> attributes)
        : m_name(std::move(name)), m_dataset(std::move(dataset)), m_attributes(std::move(attributes))
    {
    }
    // Equality is identity, so two cells built with the same name still count as different cells.
    bool isEqual(const std::shared_ptr<IChartCell>& other) const override { return other.get() == this; }
    bool getName(QString& name) const override
    {
        name = m_name;
        return true;
    }
    bool getDatasetName(QString& name) const override
    {
        name = m_dataset;
        return true;
    }
    bool getAttribute(int id, QVariant& value) const override
    {
        // An id that was not given returns false and leaves the caller's value untouched, which
        // differs from an attribute that is present but empty.
        const auto it = m_attributes.find(id);
        if (it == m_attributes.end()) {
            return false;
        }
        value = it->second;
        return true;
    }
    bool isOutOfDate(bool& outOfDate) const override
    {
        outOfDate = false;
        return true;
    }
    int getKind() const override { return 1; }
    bool isVisible() const override { return true; }
    bool getActuality(int& status, int64_t) const override
    {
        status = 1;
        return true;
    }
    // Reports success without writing to the list, so the history is whatever the caller passed
    // in, normally empty.
    bool getUpdateHistory(int64_t, int64_t, std::vector<DatasetUpdateInfo>&) const override { return true; }

private:
    QString m_name;
    QString m_dataset;
    std::map<int, QVariant> m_attributes;
};

// The name doubles as the dataset name, and ids 41 to 44 hold the south, west, north and east
// limits. Passing an invalid QVariant as the scale leaves id 33 out altogether, so
// getAttribute(33) fails instead of returning an invalid value.
std::shared_ptr<IChartCell> boxCell(const QString& name, double south, double west, double north, double east,
                                    QVariant scale = 22000)
{
    std::map<int, QVariant> attributes{{41, south}, {42, west}, {43, north}, {44, east}};
    if (scale.isValid()) {
        attributes[33] = scale;
    }
    return std::make_shared<FakeCell>(name, name, attributes);
}

// Runs a GeographicLib tool on one line of input; the numbers it prints.
std::vector<double> solve(const QString& tool, const QStringList& args, const QString& input)
{
    QProcess process;
    process.start(tool, args);
    process.write(input.toUtf8() + "\n");
    // The tool reads until its input ends, so without this it would keep waiting for more lines
    // and the wait below would run into its 30 seconds.
    process.closeWriteChannel();
    // A fatal assertion needs a function returning void, so a failed run goes on and yields an
    // empty or short list. Callers therefore assert the size before they index the result.
    EXPECT_TRUE(process.waitForFinished(30000)) << tool.toStdString();
    std::vector<double> numbers;
    // Splitting on spaces leaves the line break attached to the last word, hence the trim: "1.5
    // 2.5 300\n" gives 1.5, 2.5 and 300. A word that is not a number turns into 0.
    for (const QString& word : QString::fromUtf8(process.readAllStandardOutput()).split(' ', Qt::SkipEmptyParts)) {
        numbers.push_back(word.trimmed().toDouble());
    }
    return numbers;
}

// The object editor and the cell table under their controller, over the chart window with its
// geometry-edit and cell-boundary layers.
class ObjectEditorTest : public ecs_test::ChartWindowFixture {
protected:
    void SetUp() override
    {
        ecs_test::ChartWindowFixture::SetUp();
        // A fatal assertion in the base SetUp returns from that function alone, so it has to be
        // checked here before the window and gui are used.
        if (HasFatalFailure()) {
            return;
        }
        controller = std::make_unique<ManualUpdates>();
        // The gui gets a plain pointer while the fixture keeps ownership, so TearDown has to clear
        // it before the controller is destroyed.
        gui->m_manualUpdates = controller.get();
        editor = controller->getManualUpdatesObjectEditorModel();
        ASSERT_NE(editor, nullptr);
        gui->setManualUpdateGeometryClient(editor);
        // The cast gives null when the layer under that number has another type, and the assertion
        // below turns that into a setup failure.
        editLayer = dynamic_cast<platform::GeometryEditLayerStandIn*>(scene("main")->layer(11));
        boundaryLayer = dynamic_cast<platform::CellBoundaryLayerStandIn*>(scene("main")->layer(10));
        ASSERT_TRUE(editLayer != nullptr && boundaryLayer != nullptr);
    }
    void TearDown() override
    {
        // The gui can be null when the base SetUp failed. Otherwise it drops both pointers before
        // the controller is destroyed, and the window is taken down last, so nothing in the gui
        // points at a destroyed controller in between.
        if (gui) {
            gui->setManualUpdateGeometryClient(nullptr);
            gui->m_manualUpdates = nullptr;
        }
        controller.reset();
        ecs_test::ChartWindowFixture::TearDown();
    }
    std::shared_ptr<platform::ManualUpdateManagerStandIn> manager() { return sdk->sdkManager()->manualUpdateManager(); }
    // What the chart shows, as opposed to points(), which is what the editor stores.
    std::vector<QGeoCoordinate> layerPoints() const
    {
        std::vector<QGeoCoordinate> out;
        editLayer->getPoints(out);
        return out;
    }
    // A loaded object of the given type with the given points, as if drawn.
    void drawn(int type, std::vector<QGeoCoordinate> points, double radius = 0.0)
    {
        // The whole geometry is replaced, so nothing drawn earlier carries over and a radius not
        // passed goes back to 0. This also bypasses setGeometryPoints(), so its filtering of chart
        // points does not apply.
        MU::GeometryObject g;
        g.type = type;
        g.points = std::move(points);
        g.radius = radius;
        editor->setGeometryObject(g);
    }
    const std::vector<QGeoCoordinate>& points() const { return editor->masterObject().geometry.points; }
    std::vector<MU::MasterObject> manualUpdates()
    {
        std::vector<MU::MasterObject> out;
        manager()->getManualUpdates(out);
        return out;
    }
    std::vector<MU::MasterObject> userObjects()
    {
        std::vector<MU::MasterObject> out;
        manager()->getUserChartObjects(out);
        return out;
    }

    std::unique_ptr<ManualUpdates> controller;
    ManualUpdatesObjectEditorModel* editor = nullptr;
    platform::GeometryEditLayerStandIn* editLayer = nullptr;
    platform::CellBoundaryLayerStandIn* boundaryLayer = nullptr;
    // The cell covers 50 to 52 north and 0 to 2 east. The points a, b and c all lie inside it, so
    // tests using them are unaffected by clamping to the cell border.
    std::shared_ptr<IChartCell> cell = boxCell("GB500001", 50.0, 0.0, 52.0, 2.0);
    const QGeoCoordinate a{51.0, 0.5}, b{51.5, 1.0}, c{50.5, 1.5};
};

TEST_F(ObjectEditorTest, ANewObjectStartsEditingOnTheChartWithItsCellFramed)
{
    // The cell is chosen before the template is loaded, so it is already known when editing starts
    // and its frame is expected on the boundary layer.
    editor->setSelectedDataset(cell);
    QSignalSpy loaded(editor, &ManualUpdatesObjectEditorModel::objectLoaded);
    editor->loadObjectTemplate("Mariners Objects", "Area");
    ASSERT_EQ(loaded.count(), 1);
    EXPECT_TRUE(loaded.at(0).at(0).toBool());
    // Geometry types and edit modes are numbered separately: an area is type 4 but is edited in
    // mode 3, while a circle is edited in mode 4.
    EXPECT_EQ(editor->getCurrGeometryType(), 4);
    EXPECT_EQ(editLayer->getEditMode(), 3);
    EXPECT_EQ(window->getCurrentStateType(), 11);
    EXPECT_TRUE(boundaryLayer->isCellShown(cell));
    EXPECT_TRUE(editor->visibility());
    EXPECT_TRUE(editor->widgetActive());

    // Cancelling takes down the frame and leaves the editing state, yet the loaded object stays in
    // the editor.
    editor->btnCancelClicked();
    EXPECT_FALSE(boundaryLayer->isCellShown(cell));
    EXPECT_NE(window->getCurrentStateType(), 11);
    EXPECT_EQ(editor->masterObject().className, L"Area") << "cancelling keeps the object";
}

TEST_F(ObjectEditorTest, ClicksOnTheChartReachTheEditorThroughTheEditingState)
{
    editor->loadObjectTemplate("Mariners Objects", "Line");
    ASSERT_EQ(window->getCurrentStateType(), 11);
    QTest::mouseClick(window, Qt::LeftButton, {}, QPoint(200, 200));
    QTest::mouseClick(window, Qt::LeftButton, {}, QPoint(300, 250));
    ASSERT_EQ(points().size(), 2u);
    // The result of geoAt() carries longitude in x and latitude in y, so the two are swapped when
    // the QGeoCoordinate is built. The comparison allows one metre.
    const QPointF second = geoAt(*scene("main"), QPointF(300, 250));
    EXPECT_LT(points()[1].distanceTo(QGeoCoordinate(second.y(), second.x())), 1.0);
    EXPECT_EQ(layerPoints().size(), 2u);
    // With the page hidden the chart's points no longer count.
    editor->setWidgetActive(false);
    // The editing state is switched on again by hand, so it is the hidden page, not a different
    // window state, that keeps the third click from being stored.
    window->activateState(11);
    QTest::mouseClick(window, Qt::LeftButton, {}, QPoint(400, 300));
    EXPECT_EQ(points().size(), 2u);
}

TEST_F(ObjectEditorTest, AClassWithoutTemplateFailsTheLoad)
{
    // The signal is sent for a failed load too, with false as its first argument, so a listener
    // has to read the argument and not just the arrival.
    QSignalSpy loaded(editor, &ManualUpdatesObjectEditorModel::objectLoaded);
    editor->loadObjectTemplate("Mariners Objects", "NoSuchClass");
    ASSERT_EQ(loaded.count(), 1);
    EXPECT_FALSE(loaded.at(0).at(0).toBool());
    EXPECT_FALSE(editor->widgetActive());
    EXPECT_TRUE(logger->contains("failed to get object template"));
}

TEST_F(ObjectEditorTest, PointsFromTheChartCountOnlyWhileThePageIsShown)
{
    editor->loadObjectTemplate("Mariners Objects", "Line");
    QSignalSpy changed(editor, &ManualUpdatesObjectEditorModel::pointsChanged);
    editor->setGeometryPoints({a, b});
    EXPECT_EQ(points(), (std::vector<QGeoCoordinate>{a, b}));
    editor->setWidgetActive(false);
    editor->setGeometryPoints({a, b, c});
    EXPECT_EQ(points().size(), 2u);
    // The ignored call emits nothing, so the single signal belongs to the first set of points.
    EXPECT_EQ(changed.count(), 1);
}

TEST_F(ObjectEditorTest, TheSamePointsInAnotherOrderReEmitTheStoredOrder)
{
    editor->loadObjectTemplate("Mariners Objects", "Line");
    editor->setGeometryPoints({a, b, c});
    QSignalSpy changed(editor, &ManualUpdatesObjectEditorModel::pointsChanged);
    // The list holds the same three points rotated, so the editor keeps its own order a, b, c and
    // sends that order back in the signal. A listener showing the other order is thereby
    // corrected.
    editor->setGeometryPoints({c, a, b});
    EXPECT_EQ(points(), (std::vector<QGeoCoordinate>{a, b, c}));
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.at(0).at(0).toStringList(), editor->getGeoPoints());
    EXPECT_EQ(editor->getGeoPoints().at(0),
              velmora::ecs::ecsUtils::latToStr(a.latitude()) + " " + velmora::ecs::ecsUtils::lonToStr(a.longitude()));
}

TEST_F(ObjectEditorTest, OnePointMovedOrRaisedAmongTheSameCountIsTaken)
{
    editor->loadObjectTemplate("Mariners Objects", "Line");
    editor->setGeometryPoints({a, b, c});
    // The count stays at three and two points are unchanged, so a comparison by count or by first
    // point would miss this move of roughly 111 metres.
    const QGeoCoordinate moved(c.latitude() + 0.001, c.longitude());
    editor->setGeometryPoints({a, b, moved});
    EXPECT_EQ(points(), (std::vector<QGeoCoordinate>{a, b, moved}));
    // Same latitude and longitude as b, which has no altitude, so the altitude alone has to count
    // as a change.
    const QGeoCoordinate raised(b.latitude(), b.longitude(), 12.0);
    editor->setGeometryPoints({a, raised, moved});
    ASSERT_EQ(points().size(), 3u);
    EXPECT_DOUBLE_EQ(points()[1].altitude(), 12.0);
}

TEST_F(ObjectEditorTest, AnAreaLosesItsClosingPointAboveTwoPoints)
{
    editor->loadObjectTemplate("Mariners Objects", "Area");
    // The last point repeats the first, so four points are stored as three. The pair {a, a} below
    // also ends where it began but is kept, because the closing point is dropped only above two
    // points.
    editor->setGeometryPoints({a, b, c, a});
    EXPECT_EQ(points(), (std::vector<QGeoCoordinate>{a, b, c}));
    editor->setGeometryPoints({a, a});
    EXPECT_EQ(points(), (std::vector<QGeoCoordinate>{a, a}));
}

TEST_F(ObjectEditorTest, TheCircleRadiusAndRimAgreeWithGeodSolve)
{
    editor->loadObjectTemplate("Mariners Objects", "Circle");
    const QGeoCoordinate centre(51.2, 1.1), rim(51.25, 1.2);
    QSignalSpy radius(editor, &ManualUpdatesObjectEditorModel::radiusChanged);
    // For a circle the second point is a place on the rim: it is turned into the radius and just
    // the centre is stored.
    editor->setGeometryPoints({centre, rim});
    ASSERT_EQ(points(), (std::vector<QGeoCoordinate>{centre}));
    // The inverse problem takes two positions and prints both azimuths and then the distance in
    // metres, hence index 2. The editor keeps the radius in nautical miles, so the distance is
    // divided by 1852.
    const std::vector<double> inverse = solve("GeodSolve", {"-i", "-p", "9"}, "51.2 1.1 51.25 1.2");
    ASSERT_EQ(inverse.size(), 3u);
    const double expectedNm = inverse[2] / 1852.0;
    EXPECT_NEAR(editor->getCircleRadius(), expectedNm, 1e-6);
    ASSERT_EQ(radius.count(), 1);

    // Started again with its one point, the rim handle lies due north at the radius.
    editor->setWidgetActive(false);
    // Hiding and showing the page restarts editing. The rim point was never stored, so the second
    // point on the layer has to be computed from the centre and the radius.
    editor->setWidgetActive(true);
    const std::vector<QGeoCoordinate> shown = layerPoints();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(editLayer->getEditMode(), 4);
    // The direct problem takes latitude, longitude, azimuth and metres. Azimuth 0 is due north,
    // and the first two numbers printed are the expected rim position.
    const std::vector<double> direct = solve("GeodSolve", {"-p", "9"},
                                             QString("51.2 1.1 0 %1").arg(editor->getCircleRadius() * 1852.0, 0, 'f', 9));
    ASSERT_EQ(direct.size(), 3u);
    // The gap between the shown and the expected rim point is measured as a distance, so the limit
    // below means one millimetre rather than a fraction of a degree.
    std::vector<double> apart = solve("GeodSolve", {"-i", "-p", "9"},
                                      QString("%1 %2 %3 %4").arg(shown[1].latitude(), 0, 'f', 12).arg(shown[1].longitude(), 0, 'f', 12)
                                          .arg(direct[0], 0, 'f', 12).arg(direct[1], 0, 'f', 12));
    ASSERT_EQ(apart.size(), 3u);
    EXPECT_LT(apart[2], 0.001);

    const QGeoCoordinate otherCentre(51.3, 1.0);
    // A centre that arrives without a rim point sets the radius back to 0 instead of keeping the
    // old one.
    editor->setGeometryPoints({otherCentre});
    EXPECT_EQ(points(), (std::vector<QGeoCoordinate>{otherCentre}));
    EXPECT_EQ(editor->getCircleRadius(), 0.0);
}

TEST_F(ObjectEditorTest, AddCoordsByGeometryType)
{
    const QGeoCoordinate added(50.9, 0.9);
    struct Case {
        int type;
        std::vector<QGeoCoordinate> before;
        std::vector<QGeoCoordinate> after;
        int emitted;
    };
    // Each row gives the type, the points before and after adding the same coordinate twice, and
    // the expected signals. Types 0, 1, 18 and 100 ignore the call once they hold a point, and an
    // empty type 1 takes just one of the two. Types 3 and 4 put both in front, while type 7 keeps
    // its point but still signals.
    const std::vector<Case> cases{
        {0, {a}, {a}, 0},
        {1, {a}, {a}, 0},
        {18, {a}, {a}, 0},
        {100, {a}, {a}, 0},
        {1, {}, {added}, 1},
        {3, {a, b}, {added, added, a, b}, 1},
        {4, {a, b, c}, {added, added, a, b, c}, 1},
        {7, {a}, {a}, 1},
    };
    editor->loadObjectTemplate("Mariners Objects", "Line");
    for (const Case& test : cases) {
        // The geometry is replaced before the spy exists, so signals from loading the case are not
        // counted as signals from addCoords().
        drawn(test.type, test.before);
        QSignalSpy changed(editor, &ManualUpdatesObjectEditorModel::pointsChanged);
        editor->addCoords({added, added});
        EXPECT_EQ(points(), test.after) << "type " << test.type;
        EXPECT_EQ(changed.count(), test.emitted) << "type " << test.type;
    }
}

TEST_F(ObjectEditorTest, PointListOperations)
{
    editor->loadObjectTemplate("Mariners Objects", "Line");
    drawn(3, {a, b, c});
    // A target outside the list is ignored, whereas a move from 0 to 2 takes the first point to
    // the end: a, b, c becomes b, c, a.
    editor->moveCoords(0, -1);
    EXPECT_EQ(points(), (std::vector<QGeoCoordinate>{a, b, c}));
    editor->moveCoords(0, 2);
    EXPECT_EQ(points(), (std::vector<QGeoCoordinate>{b, c, a}));
    // Index 3 is one past the last of three points and is ignored. Deleting index 0 then removes b
    // and leaves c, a.
    editor->deletePoint(3);
    editor->deletePoint(0);
    EXPECT_EQ(points(), (std::vector<QGeoCoordinate>{c, a}));
    editor->addEmptyCoord();
    EXPECT_EQ(points().front(), QGeoCoordinate(0, 0));

    QGeoCoordinate deep(51.0, 1.0, -12.5);
    // The depth is the altitude of a point, kept with its sign, so -12.5 comes back as -12.5.
    drawn(100, {deep});
    EXPECT_EQ(editor->getDepth(), -12.5);
    editor->updateDepth(20.0);
    EXPECT_EQ(editor->getDepth(), 20.0);
    editor->updatePointCoords(0, 51.1, 1.1);
    EXPECT_EQ(points().front(), QGeoCoordinate(51.1, 1.1));
    EXPECT_TRUE(std::isnan(points().front().altitude())) << "the new coordinate has no depth";

    MU::GeometryObject g;
    g.type = 100;
    g.points = {QGeoCoordinate(51, 1, 7.0), QGeoCoordinate(51, 1.1, 9.0)};
    // The index says which point supplies the depth. Index 5 is beyond the two points, so the
    // first one is used and gives 7, while index 1 gives 9. With no points at all the depth is 0.
    g.depthPointIndex = 5;
    editor->setGeometryObject(g);
    EXPECT_EQ(editor->getDepth(), 7.0);
    g.depthPointIndex = 1;
    editor->setGeometryObject(g);
    EXPECT_EQ(editor->getDepth(), 9.0);
    drawn(100, {});
    EXPECT_EQ(editor->getDepth(), 0.0);
}

TEST_F(ObjectEditorTest, AnotherGeometryTypeKeepsThePointsWhileTheChartShowsItEmpty)
{
    editor->loadObjectTemplate("Wrecks and obstructions", "OBSTRN");
    drawn(1, {a});
    editor->checkoutGeometryType(4);
    EXPECT_EQ(editor->getCurrGeometryType(), 4);
    EXPECT_EQ(points(), (std::vector<QGeoCoordinate>{a}));
    // The layer starts empty in the mode of the new type, while the old point survives in the
    // editor alone.
    EXPECT_TRUE(layerPoints().empty());
    EXPECT_EQ(editLayer->getEditMode(), 3);
}

TEST_F(ObjectEditorTest, PointsOutsideTheCellAreShownOnItsBorderButStoredAsEntered)
{
    editor->loadObjectTemplate("Mariners Objects", "Line");
    const QGeoCoordinate outside(53.0, 3.0), below(49.0, -1.0);
    drawn(3, {a});
    editor->addCoords({outside, below});
    EXPECT_EQ(layerPoints(), (std::vector<QGeoCoordinate>{outside, below, a})) << "no cell, no clamping";
    editor->setSelectedDataset(cell);
    // Deleting index 2 removes a and redraws the layer, this time with a cell to clamp to. The
    // point 53, 3 is shown at 52, 2 and the point 49, -1 at 50, 0, while the stored values stay as
    // entered.
    editor->deletePoint(2);
    EXPECT_EQ(points(), (std::vector<QGeoCoordinate>{outside, below}));
    EXPECT_EQ(layerPoints(), (std::vector<QGeoCoordinate>{QGeoCoordinate(52.0, 2.0), QGeoCoordinate(50.0, 0.0)}));
}

TEST_F(ObjectEditorTest, EveryOperationLogsItsTextWhenTheChartCannotBeRedrawn)
{
    editor->loadObjectTemplate("Mariners Objects", "Line");
    drawn(3, {a, b});
    // From here the gui lookup returns null while the settings still work. The swap comes after
    // the load, so the object and its points are already in place when redrawing starts to fail.
    velmora::ecs::SceneServices::replace([] { return nullptr; }, [this] { return settings.get(); });
    struct Case {
        const char* name;
        std::function<void()> call;
        const char* text;
    };
    // The cases run in order on one object, so reordering them changes the final check. Point 0
    // becomes 51, 1 and then gets depth 3, b is deleted, the move from 0 to 0 changes nothing but
    // still redraws, and c goes in front.
    const std::vector<Case> cases{
        {"checkoutGeometryType", [&] { editor->checkoutGeometryType(3); }, "failed to set editable geometry type"},
        {"updatePointCoords", [&] { editor->updatePointCoords(0, 51, 1); }, "failed to set update geo point"},
        {"updateRadius", [&] { editor->updateRadius(2.5); }, "failed to updateGeometry"},
        {"updateDepth", [&] { editor->updateDepth(3.0); }, "failed to updateGeometry"},
        {"deletePoint", [&] { editor->deletePoint(1); }, "failed to set editable geometry type"},
        {"moveCoords", [&] { editor->moveCoords(0, 0); }, "failed to set update geo point"},
        {"addCoords", [&] { editor->addCoords({c}); }, "failed to set update geo point"},
    };
    for (const Case& test : cases) {
        logger->clear();
        test.call();
        EXPECT_EQ(logger->count(std::string(test.name) + "() " + test.text), 1) << test.name;
        EXPECT_EQ(logger->count("gui nullptr"), 1) << test.name;
    }
    // The edits stay in the stored geometry even though each redraw failed.
    EXPECT_EQ(points(), (std::vector<QGeoCoordinate>{c, QGeoCoordinate(51, 1, 3.0)}));
    EXPECT_EQ(editor->getCircleRadius(), 2.5);
}

TEST_F(ObjectEditorTest, SavesAreRoutedByTheCellAndTheStoredDataset)
{
    // A selected cell: a manual update of that cell.
    editor->setSelectedDataset(cell);
    editor->loadObjectTemplate("Buoys", "BOYLAT");
    editor->setGeometryPoints({a});
    ASSERT_TRUE(editor->btnSaveClicked());
    EXPECT_FALSE(editor->widgetActive());
    std::vector<MU::MasterObject> stored = manualUpdates();
    ASSERT_EQ(stored.size(), 1u);
    QString cellName;
    ASSERT_TRUE(stored[0].cell != nullptr && stored[0].cell->getName(cellName));
    EXPECT_EQ(cellName, "GB500001");
    // A stored object has a nonzero feature id, which is what later separates updating it from
    // creating a new one.
    EXPECT_NE(stored[0].featureId, 0);

    // No cell: an object of the user chart.
    editor->clear();
    // The preceding clear() also dropped the selected cell, which is why this save goes to the
    // user chart.
    editor->loadObjectTemplate("Mariners Objects", "Note");
    editor->setGeometryPoints({b});
    ASSERT_TRUE(editor->btnSaveClicked());
    std::vector<MU::MasterObject> user = userObjects();
    ASSERT_EQ(user.size(), 1u);

    // Stored objects are updated where they live.
    MU::MasterObject storedUser = user[0];
    storedUser.geometry.points = {c};
    editor->setEditingObject(storedUser);
    ASSERT_TRUE(editor->btnSaveClicked());
    EXPECT_EQ(userObjects().at(0).geometry.points, (std::vector<QGeoCoordinate>{c}));
    // The count of manual updates is unchanged, so the edited user object was not saved there as
    // well.
    EXPECT_EQ(manualUpdates().size(), 1u);

    MU::MasterObject storedUpdate = manualUpdates().at(0);
    storedUpdate.geometry.points = {c};
    // No cell has been selected since clear(), yet the save goes back to the manual updates,
    // because a stored object is routed by its own dataset.
    editor->setEditingObject(storedUpdate);
    ASSERT_TRUE(editor->btnSaveClicked());
    EXPECT_EQ(manualUpdates().size(), 1u);
    EXPECT_EQ(manualUpdates().at(0).geometry.points, (std::vector<QGeoCoordinate>{c}));
    EXPECT_EQ(userObjects().size(), 1u);

    // Never stored (feature id 0): created, here without a cell as a user-chart object.
    MU::MasterObject fresh = storedUpdate;
    // The copy keeps everything else from the stored update, so the zero id alone makes this save
    // a creation.
    fresh.featureId = 0;
    editor->setSelectedDataset({});
    editor->setEditingObject(fresh);
    ASSERT_TRUE(editor->btnSaveClicked());
    // One manual update and one user object existed before, so a creation brings the sum to three,
    // while an update would have left it at two.
    EXPECT_EQ(manualUpdates().size() + userObjects().size(), 3u);
}

TEST_F(ObjectEditorTest, ARefusedSaveKeepsTheObjectAndThePageEditing)
{
    editor->setSelectedDataset(cell);
    editor->loadObjectTemplate("Buoys", "BOYLAT");
    editor->setGeometryPoints({a});
    // Just the next creation is refused, so the second save further down succeeds with the same
    // object.
    manager()->failNext("createManualUpdate");
    EXPECT_FALSE(editor->btnSaveClicked());
    EXPECT_TRUE(logger->contains("failed to save object"));
    EXPECT_TRUE(editor->widgetActive());
    EXPECT_TRUE(manualUpdates().empty());
    // Points from the chart are ignored while the page is hidden, so accepting b shows that the
    // refused save left editing running.
    editor->setGeometryPoints({b});
    EXPECT_EQ(points(), (std::vector<QGeoCoordinate>{b})) << "chart points still count";
    EXPECT_TRUE(editor->btnSaveClicked());
    EXPECT_EQ(manualUpdates().size(), 1u);
}

TEST_F(ObjectEditorTest, WhatTheEditorsCannotShowIsSavedWithTheObject)
{
    editor->setSelectedDataset(cell);
    editor->loadObjectTemplate("Buoys", "BOYLAT");
    editor->setGeometryPoints({a});
    ASSERT_TRUE(editor->btnSaveClicked());
    MU::MasterObject stored = manualUpdates().at(0);
    MU::AttributeObject unknown;
    // No editor field corresponds to this code, so the attribute can survive the save only if the
    // editor carries it along unseen.
    unknown.code = 9999;
    unknown.name = L"Engine's own";
    unknown.valueKind = 1;
    unknown.value = QStringLiteral("kept");
    stored.attributes.push_back(unknown);
    MU::SlaveObject foreign;
    foreign.className = L"FOGSIG";
    foreign.code = 58;
    stored.slaves.push_back(foreign);
    MU::SlaveObject light;
    light.className = L"LIGHTS";
    light.code = 75;
    stored.slaves.push_back(light);

    editor->setEditingObject(stored);
    editor->btnSlavesClicked();
    auto* slaves = editor->getSlavesEditorModel();
    EXPECT_EQ(slaves->listCreatedSlaves().size(), 1) << "only the slave of an offered class is shown";
    for (const auto& single : editor->objectTemplate().singleSlaveTemplates) {
        EXPECT_TRUE(single.singleInstance);
    }
    // Row 0 of the shown list is LIGHTS, although FOGSIG comes before it in the stored slaves.
    // Treating the row as an index into the stored list would delete the wrong slave.
    slaves->deleteSlave(0);
    // The slave page hands its list back to the object here, so this has to come before the object
    // itself is saved.
    editor->btnSaveSlavesClicked();
    ASSERT_TRUE(editor->btnSaveClicked());

    const MU::MasterObject saved = manualUpdates().at(0);
    bool hasUnknown = false;
    // The attribute is looked for by code and value, since the object also holds others and its
    // position is not part of the rule.
    for (const auto& attribute : saved.attributes) {
        hasUnknown = hasUnknown || (attribute.code == 9999 && attribute.value.toString() == "kept");
    }
    EXPECT_TRUE(hasUnknown);
    ASSERT_EQ(saved.slaves.size(), 1u);
    EXPECT_EQ(saved.slaves[0].className, L"FOGSIG");
}

// Adds the cell table to the editor fixture and records the geographic limits of the window, so
// that tests can build cells lying exactly under it.
class CellTableTest : public ObjectEditorTest {
protected:
    void SetUp() override
    {
        ObjectEditorTest::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        table = controller->getManualUpdatesDatasetTableModel();
        ASSERT_NE(table, nullptr);
        // The tester watches the model through its changes and reports broken model rules as
        // warnings, so it does not fail a test by itself.
        tester = std::make_unique<QAbstractItemModelTester>(table, QAbstractItemModelTester::FailureReportingMode::Warning);
        QPointF topLeft = geoAt(*scene("main"), QPointF(0, 0));
        // Pixel rows count downwards, so the corner at 800, 600 supplies the south and east limits
        // and the one at 0, 0 the north and west.
        QPointF bottomRight = geoAt(*scene("main"), QPointF(800, 600));
        south = bottomRight.y();
        north = topLeft.y();
        west = topLeft.x();
        east = bottomRight.x();
    }
    void source(std::vector<std::shared_ptr<IChartCell>> cells)
    {
        // The list is captured by value, so the source can still be called after this function has
        // returned.
        manager()->setCellSource([cells] { return cells; });
    }
    QStringList names() const
    {
        QStringList out;
        for (int row = 0; row < table->rowCount(); ++row) {
            out << table->data(table->index(row, 0), ManualUpdatesDatasetTableModel::DatasetRole).toString();
        }
        return out;
    }
    std::shared_ptr<IChartCell> windowCell(const QString& name, QVariant scale = 22000)
    {
        return boxCell(name, south, west, north, east, scale);
    }

    ManualUpdatesDatasetTableModel* table = nullptr;
    std::unique_ptr<QAbstractItemModelTester> tester;
    double south = 0, north = 0, west = 0, east = 0;
};

TEST_F(CellTableTest, ListsTheCellsUnderTheWindowWithoutThePreinstalledOnes)
{
    // Preinstalled names are matched whole and by case: "OVERVIEW", "Chart1" and
    // "mariner_objects.db3" drop out, while "overview" and "OVERVIEW_5" stay. FAR is left out
    // because its box is not under the window, and GB500001 is listed although it has no scale.
    source({windowCell("OVERVIEW"), windowCell("overview"), windowCell("OVERVIEW_5"), windowCell("Chart1"),
            windowCell("mariner_objects.db3"), windowCell("GB500001", QVariant()), boxCell("FAR", -10, 100, -9, 101)});
    table->refreshTable();
    EXPECT_EQ(names(), (QStringList{"overview", "OVERVIEW_5", "GB500001"}));
    EXPECT_EQ(table->columnCount(), 3);
    EXPECT_EQ(table->data(table->index(0, 0), ManualUpdatesDatasetTableModel::CompileScaleRole).toString(), "1: 22000");
    EXPECT_FALSE(table->data(table->index(2, 0), ManualUpdatesDatasetTableModel::CompileScaleRole).isValid());
    // The numbers are Qt::UserRole + 1 and + 2, and a view that binds by role name depends on
    // these exact spellings.
    EXPECT_EQ(table->roleNames().value(257), "DatasetRole");
    EXPECT_EQ(table->roleNames().value(258), "CompileScaleRole");
}

TEST_F(CellTableTest, SelectingOutsideTheRowsChangesNothingAndARefreshForgetsTheChosenCell)
{
    source({windowCell("GB500001")});
    table->refreshTable();
    table->selectDataset(0);
    ASSERT_NE(editor->selectedDataset(), nullptr);
    const auto chosen = editor->selectedDataset();
    table->selectDataset(-1);
    // The row count is one past the last row, so this and -1 test both ends of the valid range.
    table->selectDataset(table->rowCount());
    EXPECT_EQ(editor->selectedDataset(), chosen);
    // The same cell is listed again afterwards, yet the choice is dropped and has to be made anew.
    table->refreshTable();
    EXPECT_EQ(editor->selectedDataset(), nullptr);
    EXPECT_EQ(table->rowCount(), 1);
}

TEST_F(CellTableTest, WithoutTheGuiRootOrAnEngineSceneTheRowsStay)
{
    source({windowCell("GB500001")});
    table->refreshTable();
    velmora::ecs::SceneServices::replace([] { return nullptr; }, [this] { return settings.get(); });
    // With an empty source a refresh that went ahead would clear the table, so the one remaining
    // row shows that it stopped early.
    source({});
    table->refreshTable();
    EXPECT_TRUE(logger->contains("refreshTable() Gui  nullptr"));
    EXPECT_EQ(table->rowCount(), 1);

    // A scene item without its engine scene.
    class SceneWithoutEngine : public IScene {
    public:
        void setOpenGLContext(QOpenGLContext*) override {}
        // The null engine scene is the condition under test; the other overrides exist because the
        // interface requires them.
        ISDKScene* getSDKScene() override { return nullptr; }
        void beforeRendering() override {}
        void afterRendering() override {}
        void setMouseEventHandler(std::function<void(IScene*, QMouseEvent*)>) override {}
        void setWheelEventHandler(std::function<void(IScene*, QWheelEvent*)>) override {}
        void setTouchEventHandler(std::function<void(IScene*, QTouchEvent*)>) override {}
        void setHoverEventHandler(std::function<void(IScene*, QHoverEvent*)>) override {}
    } bare;
    QGeoCoordinate topRight, bottomLeft;
    EXPECT_FALSE(table->createRectangleGeometry(&bare, topRight, bottomLeft));
    EXPECT_TRUE(logger->contains("createRectangleGeometry() sdk scene is nullptr"));
}

TEST_F(CellTableTest, LocatingACellCentresTheChartOnItsRhumbLineMidpoint)
{
    source({boxCell("GB500001", 50.0, 0.0, 52.0, 2.0)});
    // The cell must be under the window to be listed: centre there first.
    ASSERT_TRUE(scene("main")->setSceneCenter(QGeoCoordinate(51.0, 1.0)));
    table->refreshTable();
    ASSERT_EQ(table->rowCount(), 1);
    double scaleBefore = 0;
    ASSERT_TRUE(scene("main")->getScale(scaleBefore));
    // The chart is moved far from the cell first, so the final centre can come only from locating
    // it and not from where the view already was.
    ASSERT_TRUE(scene("main")->setSceneCenter(QGeoCoordinate(40.0, -5.0)));
    table->locateSceneToCell(0);
    QGeoCoordinate centre;
    ASSERT_TRUE(scene("main")->getSceneCenter(centre));
    // The inverse run gives the constant bearing and the length from the south-west to the
    // north-east corner. The direct run then follows that bearing for half the length. The
    // midpoint lies about 0.01 degrees west of the plain average longitude 1.0, so averaging the
    // corners would miss the tolerance.
    const std::vector<double> inverse = solve("RhumbSolve", {"-i", "-p", "9"}, "50 0 52 2");
    ASSERT_GE(inverse.size(), 2u);
    const std::vector<double> direct =
        solve("RhumbSolve", {"-p", "9"}, QString("50 0 %1 %2").arg(inverse[0], 0, 'f', 12).arg(inverse[1] / 2.0, 0, 'f', 9));
    ASSERT_GE(direct.size(), 2u);
    EXPECT_NEAR(centre.latitude(), direct[0], 1e-9);
    EXPECT_NEAR(centre.longitude(), direct[1], 1e-9);
    double scaleAfter = 0;
    ASSERT_TRUE(scene("main")->getScale(scaleAfter));
    // Locating moves the centre and leaves the scale alone, even when the cell does not fit the
    // window.
    EXPECT_EQ(scaleAfter, scaleBefore);
}

} // namespace
