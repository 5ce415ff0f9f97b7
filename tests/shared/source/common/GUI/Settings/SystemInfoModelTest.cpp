#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QQmlApplicationEngine>
#include <QQmlContext>
#include <QSignalSpy>

#include <memory>

#include "DataServer/DataServer.h"
#include "GUI/Settings/SystemInfoModel.h"
#include "SensorManagerStandIn.h"
#include "SensorRoad.h"
#include "StartedApplication.h"

using velmora::ecs::App;
using velmora::ecs::gui::SystemInfoModel;

namespace {

// The started application with the sensor-manager stand-in, which holds this console's SFI,
// and a recording role handler; the volume program of the tests under the system root.
class SystemInfoModelTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        started = new ecs_test::StartedApplication;
        // The condition is the data server's existence because SetUp writes the talker straight
        // into it.
        started->start([] { return App::GetInstance()->GetDataServer() != nullptr; });
        sensorManager = std::make_shared<platform::SensorManagerStandIn>(
            started->dispatcher, started->logger, started->root.path().toStdString() + "/sm");
        App::GetInstance()->setSensorManager(sensorManager);
        const QString bin = started->systemRoot() + "/usr/local/sbin";
        QDir().mkpath(bin);
        QFile::copy(QStringLiteral(ECS_FAKEBIN_DIR "/paudio-volume"), bin + "/paudio-volume");
        volumeProgram = bin + "/paudio-volume";
    }
    static void TearDownTestSuite()
    {
        App::GetInstance()->setMasterSlaveClient(nullptr);
        App::GetInstance()->setSensorManager({});
        sensorManager.reset();
        delete started;
        started = nullptr;
    }
    void SetUp() override
    {
        App::GetInstance()->setMasterSlaveClient(&roleHandler);
        App::GetInstance()->GetDataServer()->talker = "EC";
        sensorManager->setOwnSfi("EC0001");
        QFile::remove(volumeProgram + ".calls");
        QFile::remove(volumeProgram + ".level");
        QFile::remove(volumeProgram + ".hang");
    }
    // The role handler is a member of the fixture and dies with the test, while the application
    // lives on, so its pointer must not stay registered.
    void TearDown() override { App::GetInstance()->setMasterSlaveClient(nullptr); }

    // The model the GUI root made and published.
    static SystemInfoModel* model()
    {
        QObject* published =
            App::GetInstance()->GetGui()->engine()->rootContext()->contextProperty("SystemInfoModel").value<QObject*>();
        // Gives null when nothing is published under the name or the object has another type; the
        // first test asserts against that.
        return qobject_cast<SystemInfoModel*>(published);
    }
    static QByteArray sfiFile()
    {
        QFile file(started->systemRoot() + "/opt/velmora/zephra/share/modules/node450/sfi");
        // The marker keeps an absent file apart from an empty one in a failed comparison.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }

    static inline ecs_test::StartedApplication* started = nullptr;
    static inline std::shared_ptr<platform::SensorManagerStandIn> sensorManager;
    static inline QString volumeProgram;
    // A new handler for each test, so nodeInfoSent counts from zero without a reset.
    ecs_test::ScriptedMasterSlaveClient roleHandler{true};
};

// Has to run before the tests that set a number or talker, because they rewrite the file and
// nothing puts the bare talker back.
TEST_F(SystemInfoModelTest, PublishedAndInitialisedWithNameVersionAndFile)
{
    ASSERT_NE(model(), nullptr);
    EXPECT_EQ(model()->applicationName(),
              QCoreApplication::applicationName() + " " + QCoreApplication::applicationVersion());
    // Written at start, before the suite gave the application a sensor manager: the talker
    // alone.
    EXPECT_EQ(sfiFile(), QByteArray("EC"));
}

TEST_F(SystemInfoModelTest, CompleteNumberReachesSensorManagerFileAndOtherConsoles)
{
    QSignalSpy changed(model(), &SystemInfoModel::sfiChanged);
    // Only the digits are passed; the talker "EC" is put in front, which gives "EC0002", and
    // getSfiNumber() takes it off again.
    model()->setSfiNumber("0002");
    EXPECT_EQ(sensorManager->getOwnSfi(), "EC0002");
    EXPECT_EQ(model()->getSfiNumber(), "0002");
    EXPECT_EQ(roleHandler.nodeInfoSent, 1);
    EXPECT_EQ(changed.count(), 1);
    // Exactly the six bytes, no line end.
    EXPECT_EQ(sfiFile(), QByteArray("EC0002"));
}

TEST_F(SystemInfoModelTest, PartialOrOutOfRangeNumbersChangeNothing)
{
    model()->setSfiNumber("0003");
    // The valid number above was itself announced once, so the count restarts before the refused
    // ones.
    roleHandler.nodeInfoSent = 0;
    QSignalSpy changed(model(), &SystemInfoModel::sfiChanged);
    // Four digits are not enough, as "0009" is refused too. "-003" and " 003" have the right
    // length and would pass a plain integer conversion, so each character has to be a digit.
    for (const char* typed : {"", "0", "00", "000", "0009", "00030", "a003", "-003", " 003"}) {
        SCOPED_TRACE(typed);
        model()->setSfiNumber(QString::fromLatin1(typed));
        EXPECT_EQ(sensorManager->getOwnSfi(), "EC0003");
        EXPECT_EQ(sfiFile(), QByteArray("EC0003"));
    }
    EXPECT_EQ(roleHandler.nodeInfoSent, 0);
    EXPECT_EQ(changed.count(), 0);
}

TEST_F(SystemInfoModelTest, NumberIsIgnoredWithoutRoleHandler)
{
    App::GetInstance()->setMasterSlaveClient(nullptr);
    model()->setSfiNumber("0004");
    EXPECT_EQ(sensorManager->getOwnSfi(), "EC0001");
}

TEST_F(SystemInfoModelTest, TalkerChangeResendsIdentityAndRewritesFile)
{
    QSignalSpy talker(model(), &SystemInfoModel::sfiTalkerChanged);
    // The number 0001 from SetUp is kept and only its prefix changes, from EC0001 to II0001.
    model()->setSfiTalker("II");
    EXPECT_EQ(App::GetInstance()->GetDataServer()->talker, "II");
    EXPECT_EQ(sensorManager->getOwnSfi(), "II0001");
    EXPECT_EQ(roleHandler.nodeInfoSent, 1);
    ASSERT_EQ(talker.count(), 1);
    EXPECT_EQ(talker.at(0).at(0).toString(), "II");
    EXPECT_EQ(sfiFile(), QByteArray("II0001"));
    model()->setSfiTalker("EC");
}

TEST_F(SystemInfoModelTest, ShortSensorManagerSfiIsReturnedWhole)
{
    // One character is shorter than a two-letter talker, so there is no prefix to cut off.
    sensorManager->setOwnSfi("7");
    EXPECT_EQ(model()->getSfiNumber(), "7");
}

TEST_F(SystemInfoModelTest, FileIsReplacedWholeNotWrittenThrough)
{
    // A link in the file's place is moved aside, never written through.
    const QString directory = started->systemRoot() + "/opt/velmora/zephra/share/modules/node450";
    const QString target = started->root.path() + "/elsewhere";
    // QFile::link() fails when the name is taken, so the present file has to go first.
    QFile::remove(directory + "/sfi");
    QFile(target).open(QIODevice::WriteOnly);
    ASSERT_TRUE(QFile::link(target, directory + "/sfi"));
    model()->updateSfi();
    EXPECT_EQ(sfiFile(), QByteArray("EC0001"));
    // Reading through a link would give the same bytes, so the content alone proves nothing: the
    // name must now be a plain file and the old target must still be empty.
    EXPECT_EQ(QFileInfo(directory + "/sfi").isSymLink(), false);
    QFile elsewhere(target);
    ASSERT_TRUE(elsewhere.open(QIODevice::ReadOnly));
    EXPECT_EQ(elsewhere.readAll(), QByteArray());
}

TEST_F(SystemInfoModelTest, PresentationLibraryComesFromChartEngine)
{
    EXPECT_EQ(model()->getPresLib().toStdString(),
              App::GetInstance()->getSDKManager()->getPresentationLibraryInfo());
    // Keeps the comparison above from passing on two empty texts.
    EXPECT_FALSE(model()->getPresLib().isEmpty());
}

TEST_F(SystemInfoModelTest, VolumeIsReadAndSetThroughProgram)
{
    QFile level(volumeProgram + ".level");
    ASSERT_TRUE(level.open(QIODevice::WriteOnly));
    level.write("55\n");
    // Closing flushes the text, which a separate process is about to read.
    level.close();
    EXPECT_EQ(model()->getVolumeLevel(), 55);

    model()->setVolumeLevel(40);
    QFile calls(volumeProgram + ".calls");
    ASSERT_TRUE(calls.open(QIODevice::ReadOnly));
    // One line for each run, holding its arguments: the read passed none and left an empty line,
    // the set passed 40. Checked before the next read, which would add a line.
    EXPECT_EQ(calls.readAll(), QByteArray("\n40\n"));
    EXPECT_EQ(model()->getVolumeLevel(), 40);
}

TEST_F(SystemInfoModelTest, MissingOrHangingProgramGivesZeroWithinLimit)
{
    // Shortens the wait from kProgramTimeoutMs, so that a program that never ends costs the test
    // 300 ms a run.
    model()->setProgramTimeout(300);
    QFile(volumeProgram + ".hang").open(QIODevice::WriteOnly);
    EXPECT_EQ(model()->getVolumeLevel(), 0);
    // Setting has no result to check; the call only has to return although the program hangs.
    model()->setVolumeLevel(20);

    // With the program gone the start itself fails, a different path from the timeout, with the
    // same result of 0.
    QFile::rename(volumeProgram, volumeProgram + ".away");
    EXPECT_EQ(model()->getVolumeLevel(), 0);
    QFile::rename(volumeProgram + ".away", volumeProgram);
    // The model and the program belong to the whole suite, so both are put back for later tests.
    model()->setProgramTimeout(SystemInfoModel::kProgramTimeoutMs);
}

// Without a data server the talker is "EI" and the number alone cannot be changed by talker.
TEST(SystemInfoModelAlone, TalkerWithoutDataServerIsEI)
{
    // Made directly, as no fixture starts an application here; with no sensor manager to ask, the
    // number is empty.
    SystemInfoModel model;
    EXPECT_EQ(model.sfiTalker(), "EI");
    EXPECT_EQ(model.getSfiNumber(), "");
}

} // namespace
