#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QQmlContext>
#include <QSignalSpy>

#include <cmath>
#include <limits>
#include <map>
#include <vector>

#include "GUI/GuiBase.h"
#include "GUI/Settings/TargetsTableModel.h"
#include "GUI/Settings/TargetsTableProxyModel.h"
#include "RecordingUswRadioStationClient.h"
#include "SensorRoad.h"
#include "Vessel/TargetId.h"
#include "Vessel/Targets.h"
#include "managers/AisManagerStandIn.h"
#include "managers/ArpaManagerStandIn.h"
#include "sdk/Codes.h"

using velmora::ecs::App;
using velmora::ecs::gui::TargetsTableModel;
using velmora::ecs::gui::TargetsTableProxyModel;
using velmora::ecs::vessel::TargetId;
namespace codes = ::sdk_codes;
using Model = TargetsTableModel;

namespace {

// Stands for a TCPA that is not known, as opposed to a negative one, which means the closest
// approach has passed.
constexpr double kTargetsTableModelNaN = std::numeric_limits<double>::quiet_NaN();

class TargetsTableModelTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        road = new ecs_test::SensorRoad;
        road->app.start([] { return App::GetInstance()->GetTargets() != nullptr; });
        App::GetInstance()->setUswRadioStationHandlerClient(&usw);
    }
    // The client pointer is withdrawn while the application still exists; the client itself is
    // static and outlives it.
    static void TearDownTestSuite()
    {
        App::GetInstance()->setUswRadioStationHandlerClient(nullptr);
        delete road;
        road = nullptr;
    }
    void SetUp() override
    {
        // The selection lives in the shared Targets object, so one left by an earlier test would
        // show up in the new model.
        App::GetInstance()->GetTargets()->selectTarget(nullptr);
        model = std::make_unique<TargetsTableModel>();
        model->initialize(nullptr);
        // In Fatal mode a breach of the item-model contract aborts at the moment it happens, with
        // the faulty call still on the stack. The proxy gets its own tester because it announces
        // its own row changes.
        modelTester = std::make_unique<QAbstractItemModelTester>(model.get(),
                                                                 QAbstractItemModelTester::FailureReportingMode::Fatal);
        proxyTester = std::make_unique<QAbstractItemModelTester>(model->proxy(),
                                                                 QAbstractItemModelTester::FailureReportingMode::Fatal);
    }
    // The testers go before the model and proxy they observe, and the model before the targets, so
    // that emptying the managers is not seen by a half-dismantled table. The managers belong to
    // the suite and would otherwise carry targets into the next test.
    void TearDown() override
    {
        proxyTester.reset();
        modelTester.reset();
        model.reset();
        std::vector<std::shared_ptr<ITarget>> all;
        // AIS ids are asked for rather than counted through, because some carry flag bits and
        // cannot be listed as a small range.
        ais()->getTargets(all);
        for (const auto& target : all) {
            uint64_t id = 0;
            if (target->getId(id)) {
                ais()->removeTarget(id);
            }
        }
        // ARPA targets are removed by number, so tests must keep their ARPA ids between 1 and 9 or
        // the target stays for the next test.
        for (uint64_t id = 1; id < 10; ++id) {
            arpa()->removeTarget(id);
        }
        std::lock_guard<std::mutex> lock(usw.mutex);
        usw.stations.clear();
    }

    static std::shared_ptr<platform::AisManagerStandIn> ais() { return road->app.sdk->sdkManager()->aisManager(); }
    static std::shared_ptr<platform::ArpaManagerStandIn> arpa() { return road->app.sdk->sdkManager()->arpaManager(); }
    // Adding an id a second time updates that vessel, which the refresh test uses to rename one.
    static void addVessel(uint64_t id, std::map<int, QVariant> attributes = {})
    {
        // The MMSI is the low 32 bits of the id, so flag bits above them drop out: kSyntheticBit |
        // 244000002 gives 244000002. emplace() leaves an MMSI alone that the test passed itself.
        attributes.emplace(codes::TargetMmsi, static_cast<uint>(id & 0xffffffffu));
        ais()->addTarget(2, id, attributes, QGeoCoordinate(54.05, 10.05));
    }
    static void addStation(uint64_t mmsi)
    {
        // The station list is touched only under the client's mutex, here and in TearDown.
        std::lock_guard<std::mutex> lock(usw.mutex);
        usw.stations.push_back(std::make_shared<ecs_test::FakeStation>(mmsi));
    }
    // The proxy's column of one role, top to bottom.
    QVariantList column(int role) const
    {
        QVariantList values;
        TargetsTableProxyModel* proxy = model->proxy();
        for (int row = 0; row < proxy->rowCount(); ++row) {
            values << proxy->index(row, 0).data(role);
        }
        return values;
    }
    // The same column in the model's own order, before the proxy sorts it; comparing the two tells
    // a wrong row from a wrong sort.
    QVariantList modelColumn(int role) const
    {
        QVariantList values;
        for (int row = 0; row < model->rowCount(); ++row) {
            values << model->index(row, 0).data(role);
        }
        return values;
    }

    static ecs_test::SensorRoad* road;
    static ecs_test::RecordingUswRadioStationClient usw;
    std::unique_ptr<TargetsTableModel> model;
    std::unique_ptr<QAbstractItemModelTester> modelTester;
    std::unique_ptr<QAbstractItemModelTester> proxyTester;
};

ecs_test::SensorRoad* TargetsTableModelTest::road = nullptr;
ecs_test::RecordingUswRadioStationClient TargetsTableModelTest::usw;

TEST_F(TargetsTableModelTest, IsPublishedWithItsProxy)
{
    QQmlContext* context = App::GetInstance()->GetRootContext();
    auto* published = qobject_cast<TargetsTableModel*>(context->contextProperty("TargetsTableModel").value<QObject*>());
    ASSERT_NE(published, nullptr);
    EXPECT_EQ(context->contextProperty("TargetsTableProxyModel").value<QObject*>(), published->proxy());
    // Twelve columns make 11 the last column index, which the refresh test relies on for its
    // changed range.
    EXPECT_EQ(published->columnCount(), 12);
    EXPECT_EQ(published->roleNames().size(), 17);
    // Qt::UserRole is 256, so the model's own roles start above it and leave Qt's built-in roles
    // alone.
    EXPECT_EQ(published->roleNames().keys().first() >= 257, true);
}

TEST_F(TargetsTableModelTest, ListsAisWithoutAsmObjectsThenArpaThenRadioStations)
{
    addVessel(244000001, {{codes::TargetName, "ALPHA"}, {codes::TargetCallSign, "DABC"}});
    addVessel(TargetId::kSyntheticBit | 244000002, {{codes::TargetName, "SYNTH"}});
    addVessel(TargetId::kAsmBit | 3, {{codes::TargetName, "ASM"}});
    // The ASM bit excludes an object whatever other bits it has, while the synthetic bit alone
    // does not. Of the six objects added here four become rows.
    addVessel(TargetId::kAsmBit | TargetId::kSyntheticBit | 4, {{codes::TargetName, "ASM TOO"}});
    arpa()->addTarget(5, QGeoCoordinate(54.02, 10.02));
    addStation(273000009);
    ASSERT_TRUE(model->refresh());
    ASSERT_EQ(model->rowCount(), 4);
    EXPECT_EQ(modelColumn(Model::SourceRole),
              (QVariantList{"AIS", "AIS", "ARPA", "DSC"}));
    // A missing name is an invalid variant, not an empty text.
    EXPECT_EQ(modelColumn(Model::NameRole), (QVariantList{"ALPHA", "SYNTH", QVariant(), QVariant()}));
    EXPECT_EQ(modelColumn(Model::NumberRole), (QVariantList{"244000001", "244000002", "5", "273000009"}));
    EXPECT_EQ(modelColumn(Model::HasDetailedInfoRole), (QVariantList{true, true, true, false}));
    // A radio station has no call sign, even one it would give.
    EXPECT_EQ(modelColumn(Model::CallSignRole), (QVariantList{"DABC", QVariant(), QVariant(), QVariant()}));
    EXPECT_EQ(modelColumn(Model::IndexRole), (QVariantList{0, 1, 2, 3}));
    // Without its attribute the distance has no value, yet the numeric TCPA is still a number,
    // NaN, so that code sorting by it always gets a double.
    EXPECT_FALSE(model->index(0, 0).data(Model::DistRole).isValid());
    EXPECT_TRUE(std::isnan(model->index(0, 0).data(Model::TcpaDoubleRole).toDouble()));
    EXPECT_FALSE(model->index(0, 0).data(Model::HasUnreadMessageRole).toBool());
    // Cells answer only to the model's own roles, and an index past the last row gives no value.
    EXPECT_FALSE(model->index(0, 0).data(Qt::DisplayRole).isValid());
    EXPECT_FALSE(model->index(9, 0).data(Model::NameRole).isValid());
}

TEST_F(TargetsTableModelTest, CellsReadTheTargetsAttributes)
{
    addVessel(244000011, {{codes::TargetDistance, 1.5},
                          {codes::TargetTrueBearing, 45.0},
                          {codes::TargetAisCpa, 0.3},
                          {codes::TargetAisTcpa, 12.5},
                          {codes::TargetCog, 90.0},
                          {codes::TargetSog, 12.0},
                          {codes::TargetHeading, 88.0},
                          {codes::TargetUnreadMessage, true}});
    // A negative TCPA overrides a CPA that is present: the 0.3 given here is read as -1.
    addVessel(244000012, {{codes::TargetAisCpa, 0.3}, {codes::TargetAisTcpa, -3.0}, {codes::TargetDistance, "far"}});
    ASSERT_TRUE(model->refresh());
    const QModelIndex first = model->index(0, 0);
    EXPECT_EQ(first.data(Model::DistRole), QVariant(1.5));
    EXPECT_EQ(first.data(Model::BrgRole), QVariant(45.0));
    EXPECT_EQ(first.data(Model::CpaRole), QVariant(0.3));
    // The text and the number come from one attribute: 12.5 minutes is 12 minutes and 30 seconds.
    EXPECT_EQ(first.data(Model::TcpaRole), QVariant("12min 30sec"));
    EXPECT_EQ(first.data(Model::TcpaDoubleRole), QVariant(12.5));
    EXPECT_EQ(first.data(Model::CogRole), QVariant(90.0));
    EXPECT_EQ(first.data(Model::SogRole), QVariant(12.0));
    EXPECT_EQ(first.data(Model::HdgRole), QVariant(88.0));
    EXPECT_TRUE(first.data(Model::HasUnreadMessageRole).toBool());
    EXPECT_FALSE(first.data(Model::LatRole).toString().isEmpty());
    const QModelIndex receding = model->index(1, 0);
    EXPECT_EQ(receding.data(Model::CpaRole), QVariant(-1));
    EXPECT_EQ(receding.data(Model::TcpaRole), QVariant("---"));
    // Text where a number belongs is no value.
    EXPECT_FALSE(receding.data(Model::DistRole).isValid());
}

TEST(TargetsTableTcpaTextTest, MinutesAndRoundedSeconds)
{
    struct Case {
        double minutes;
        const char* text;
    };
    // Rounding is done on the total seconds, before they are split: 12.999 minutes are 779.94
    // seconds, rounded to 780, so the text is "13min 0sec" and never 60 seconds. Zero still counts
    // as ahead, while -0.01 is already past. One sixtieth must come out as a full second in spite
    // of floating-point error.
    const Case cases[] = {{12.5, "12min 30sec"}, {12.999, "13min 0sec"}, {0.0, "0min 0sec"},
                          {-0.01, "---"}, {kTargetsTableModelNaN, "N/D"}, {1.0 / 60.0, "0min 1sec"}};
    for (const Case& c : cases) {
        EXPECT_EQ(TargetsTableModel::tcpaText(c.minutes), QString::fromLatin1(c.text)) << c.minutes;
    }
}

TEST_F(TargetsTableModelTest, ARefreshAnnouncesRowsAroundTheChangeAndCellsAlone)
{
    QSignalSpy inserted(model.get(), &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(model.get(), &QAbstractItemModel::rowsRemoved);
    QSignalSpy changed(model.get(), &QAbstractItemModel::dataChanged);
    QSignalSpy reset(model.get(), &QAbstractItemModel::modelReset);
    // With no rows there is no valid top-left or bottom-right index to announce.
    model->refresh();
    EXPECT_EQ(changed.count(), 0) << "an empty table announces no changed range";

    addVessel(244000021);
    addVessel(244000022);
    model->refresh();
    ASSERT_EQ(inserted.count(), 1);
    // The signal's arguments are parent, first and last row, so both vessels arrive in one
    // insertion of rows 0 to 1.
    EXPECT_EQ(inserted.at(0).at(1).toInt(), 0);
    EXPECT_EQ(inserted.at(0).at(2).toInt(), 1);
    // A refresh that adds rows still announces the cells once.
    ASSERT_EQ(changed.count(), 1);

    // Same size, new values: only the cells.
    addVessel(244000022, {{codes::TargetName, "RENAMED"}});
    inserted.clear();
    changed.clear();
    model->refresh();
    EXPECT_EQ(inserted.count(), 0);
    EXPECT_EQ(removed.count(), 0);
    ASSERT_EQ(changed.count(), 1);
    // One range spans the whole table, from the first cell to the last column of the last row,
    // although only one name changed.
    EXPECT_EQ(changed.at(0).at(0).toModelIndex(), model->index(0, 0));
    EXPECT_EQ(changed.at(0).at(1).toModelIndex(), model->index(1, 11));
    EXPECT_TRUE(column(Model::NameRole).contains("RENAMED"));

    // The first vessel goes, but the row announced as removed is the last one, 1: the table is
    // shortened at its end and the remaining cells are filled anew, so row 0 now shows RENAMED.
    ais()->removeTarget(244000021);
    model->refresh();
    ASSERT_EQ(removed.count(), 1);
    EXPECT_EQ(removed.at(0).at(1).toInt(), 1);
    EXPECT_EQ(removed.at(0).at(2).toInt(), 1);
    // A reset would make views drop their selection and scroll position, so size changes have to
    // be announced as insertions and removals.
    EXPECT_EQ(reset.count(), 0);
    EXPECT_EQ(column(Model::NameRole), (QVariantList{"RENAMED"}));

    // The release empties the table with an announcement, and it stays empty.
    model->shutdown();
    EXPECT_EQ(removed.count(), 2);
    EXPECT_EQ(model->rowCount(), 0);
    EXPECT_EQ(model->proxy()->rowCount(), 0);
    // The renamed vessel is still in the AIS manager, so it is the shutdown, not a lack of
    // targets, that keeps the table empty.
    model->refresh();
    EXPECT_EQ(model->rowCount(), 0);
}

TEST_F(TargetsTableModelTest, TheTcpaColumnSortsRecedingFirstAndUnknownLastBothWays)
{
    const std::map<uint, double> tcpa{{244000031, 5.0}, {244000032, -2.0}, {244000033, kTargetsTableModelNaN},
                                      {244000034, 1.0}, {244000035, -7.0}};
    for (const auto& [mmsi, minutes] : tcpa) {
        std::map<int, QVariant> attributes{{codes::TargetAisCpa, 0.5}};
        // An unknown TCPA is made by leaving the attribute out, not by storing NaN in it.
        if (!std::isnan(minutes)) {
            attributes[codes::TargetAisTcpa] = minutes;
        }
        addVessel(mmsi, attributes);
    }
    model->refresh();
    TargetsTableProxyModel* proxy = model->proxy();
    QSignalSpy sortColumn(proxy, &TargetsTableProxyModel::sortColumnChanged);
    // Column 6 is the TCPA. Ascending, the minutes run -7, -2, 1, 5 and then the unknown one.
    proxy->setSortColumn(6);
    EXPECT_EQ(sortColumn.count(), 1);
    EXPECT_TRUE(proxy->isSortAsc());
    EXPECT_EQ(column(Model::NumberRole),
              (QVariantList{"244000035", "244000032", "244000034", "244000031", "244000033"}));
    proxy->setSortColumn(6);
    EXPECT_EQ(sortColumn.count(), 1) << "the same column again only reverses";
    EXPECT_FALSE(proxy->isSortAsc());
    // Reversing gives 5, 1, -2, -7, with the unknown one still at the end, so the sort cannot be a
    // plain mirror of the ascending order.
    EXPECT_EQ(column(Model::NumberRole),
              (QVariantList{"244000031", "244000034", "244000032", "244000035", "244000033"}));
    // CPA follows the TCPA's sign: the receding ones read -1 and sort first ascending.
    proxy->setSortColumn(5);
    EXPECT_EQ(column(Model::CpaRole).mid(0, 2), (QVariantList{-1, -1}));
}

TEST_F(TargetsTableModelTest, EmptyNamesSortLastInBothDirections)
{
    addVessel(244000041, {{codes::TargetName, "BRAVO"}});
    addVessel(244000042);
    addVessel(244000043, {{codes::TargetName, "ALPHA"}});
    // An empty name is treated like a missing one: both follow the named rows, and their order
    // between themselves is not fixed here.
    addVessel(244000044, {{codes::TargetName, ""}});
    addVessel(244000045, {{codes::TargetName, "CHARLIE"}});
    model->refresh();
    TargetsTableProxyModel* proxy = model->proxy();
    // Names are the sort column from the start, so choosing column 1 below is already the second
    // choice and reverses it.
    EXPECT_EQ(proxy->sortColumn(), 1);
    const QVariantList ascending = column(Model::NameRole);
    EXPECT_EQ(ascending.mid(0, 3), (QVariantList{"ALPHA", "BRAVO", "CHARLIE"}));
    for (const QVariant& name : ascending.mid(3)) {
        EXPECT_TRUE(name.toString().isEmpty());
    }
    proxy->setSortColumn(1);
    const QVariantList descending = column(Model::NameRole);
    EXPECT_EQ(descending.mid(0, 3), (QVariantList{"CHARLIE", "BRAVO", "ALPHA"}));
    for (const QVariant& name : descending.mid(3)) {
        EXPECT_TRUE(name.toString().isEmpty());
    }
}

TEST_F(TargetsTableModelTest, ARowSelectsItsTargetAndTheSelectedRowDeselects)
{
    addVessel(244000051, {{codes::TargetName, "BRAVO"}});
    addVessel(244000052, {{codes::TargetName, "ALPHA"}});
    // The station has no name and sorts last, which makes three rows, 0 to 2, and row 3 the first
    // one beyond them.
    addStation(273000053);
    model->refresh();
    QSignalSpy selectedRow(model.get(), &TargetsTableModel::selectedRowChanged);
    // Proxy row 0 is ALPHA, the second in the model.
    model->selectTargetFromTable(0);
    velmora::ecs::vessel::Targets* targets = App::GetInstance()->GetTargets();
    uint64_t id = 0;
    ASSERT_NE(targets->getSelectedTarget(), nullptr);
    ASSERT_TRUE(targets->getSelectedTarget()->getId(id));
    EXPECT_EQ(id, 244000052u);
    // The selected row is counted in the proxy: ALPHA is row 1 in the model but 0 on screen.
    EXPECT_EQ(model->selectedRow(), 0);
    EXPECT_EQ(selectedRow.count(), 1);

    model->selectTargetFromTable(0);
    EXPECT_EQ(targets->getSelectedTarget(), nullptr);
    // -1 means that no row is selected.
    EXPECT_EQ(model->selectedRow(), -1);
    // Beyond the rows nothing happens.
    model->selectTargetFromTable(3);
    EXPECT_EQ(targets->getSelectedTarget(), nullptr);
}

TEST_F(TargetsTableModelTest, TheTestersHoldWhileTheWorkerDeselectsFromItsThread)
{
    for (uint mmsi = 244000061; mmsi < 244000071; ++mmsi) {
        // The remainders repeat within ten vessels, so names and times both hold ties. The TCPA
        // runs from -2 to 2, for instance -1 for 244000061, which mixes receding and approaching
        // targets in the sorted column.
        addVessel(mmsi, {{codes::TargetName, QString::number(mmsi % 7)}, {codes::TargetAisTcpa, double(mmsi % 5) - 2}});
    }
    model->proxy()->setSortColumn(6);
    model->refresh();
    velmora::ecs::vessel::Targets* targets = App::GetInstance()->GetTargets();
    std::shared_ptr<ITarget> chosen;
    ASSERT_TRUE(ais()->getTargetById(244000065, chosen));
    targets->selectTarget(chosen);
    // The selection may reach the model later than the call, so it has to be in place before its
    // target is removed.
    ASSERT_TRUE(ecs_test::waitUntil([&] { return model->selectedRow() != -1; }));
    ais()->removeTarget(244000065);
    ais()->removeTarget(244000066);
    // No refresh() follows the removal: the worker's cycle has to bring the table from ten rows to
    // eight and clear the selection. Waiting for the cycle number as well as the row count makes
    // sure the worker has been through the removal.
    const uint64_t done = targets->processNow();
    ASSERT_TRUE(ecs_test::waitUntil([&] { return targets->cyclesDone() >= done && model->rowCount() == 8; }));
    EXPECT_EQ(model->selectedRow(), -1);
    EXPECT_EQ(model->proxy()->rowCount(), 8);
}

TEST_F(TargetsTableModelTest, DetailsNeedTheVesselDictionary)
{
    addVessel(244000081);
    model->refresh();
    QSignalSpy details(model.get(), &TargetsTableModel::targetDetailedInfoChanged);
    model->openTargetDetailedInfoPageByIndex(0);
    EXPECT_EQ(model->mode(), 1);
    ASSERT_EQ(details.count(), 1);
    // Back to 0 so that a wrong switch by the next call would show; index 4 lies beyond the only
    // row and must change nothing.
    model->setMode(0);
    model->openTargetDetailedInfoPageByIndex(4);
    EXPECT_EQ(model->mode(), 0);
    EXPECT_EQ(details.count(), 1);
}

} // namespace
