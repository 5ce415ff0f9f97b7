#include <gtest/gtest.h>

#include <QFile>
#include <QTest>

#include <map>

#include "Clients/IObservationClient.h"
#include "GUI/StateMachine/StateMachine.h"
#include "GUI/StateMachine/states/LOPState.h"
#include "sdk/IChartObject.h"
#include "support/ChartWindowFixture.h"

using velmora::ecs::gui::LOPState;
using velmora::ecs::gui::VLMWindow;

namespace {

class RecordingObservationClient : public velmora::ecs::IObservationClient {
public:
    void setObjectInfo(const QGeoCoordinate& position, const std::vector<std::shared_ptr<IChartObject>>& objects) override
    {
        positions.push_back(position);
        lists.push_back(objects);
    }
    std::vector<QGeoCoordinate> positions;
    std::vector<std::vector<std::shared_ptr<IChartObject>>> lists;
};

class LOPStateTest : public ecs_test::ChartWindowFixture {
protected:
    void SetUp() override
    {
        ecs_test::ChartWindowFixture::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        main = scene("main");
        gui->setObservationClient(&client);
        window->activateState(12);
        ASSERT_EQ(window->getCurrentStateType(), 12);
    }

    std::shared_ptr<platform::SdkScene> main;
    RecordingObservationClient client;
};

TEST_F(LOPStateTest, OnlyLandmarksAtTheClickAreHandedOnWithItsPosition)
{
    // The church of Tarnvik stands on land: the land area is under the click too.
    main->setSceneCenter(QGeoCoordinate(59.93, 10.785));
    QTest::mouseClick(window, Qt::LeftButton, {}, QPoint(400, 300));
    ASSERT_EQ(client.lists.size(), 1u);
    EXPECT_NEAR(client.positions[0].distanceTo(QGeoCoordinate(59.93, 10.785)), 0.0, 1.0);
    ASSERT_EQ(client.lists[0].size(), 1u);
    int code = 0;
    ASSERT_TRUE(client.lists[0][0]->getCode(code));
    EXPECT_EQ(code, 74);
}

TEST_F(LOPStateTest, WhereNoLandmarkLiesTheEmptyListIsStillHandedOver)
{
    main->setSceneCenter(QGeoCoordinate(59.88, 10.69));
    QTest::mouseClick(window, Qt::LeftButton, {}, QPoint(400, 300));
    ASSERT_EQ(client.lists.size(), 1u);
    EXPECT_TRUE(client.lists[0].empty());
}

TEST_F(LOPStateTest, AnOverviewClickHandsNothingOver)
{
    QTest::mouseClick(window, Qt::LeftButton, {}, QPoint(700, 500));
    EXPECT_TRUE(client.lists.empty());
    EXPECT_EQ(window->getCurrentStateType(), 12);
}

TEST_F(LOPStateTest, WithoutAnObservationModelTheClickIsLogged)
{
    gui->setObservationClient(nullptr);
    QTest::mouseClick(window, Qt::LeftButton, {}, QPoint(400, 300));
    EXPECT_TRUE(logger->contains("model nullptr"));
}

// The fields of one line of a CSV file whose quoted fields may hold commas.
QStringList csvFields(const QString& line)
{
    QStringList fields{QString()};
    bool quoted = false;
    for (const QChar c : line.trimmed()) {
        if (c == '"') {
            quoted = !quoted;
        } else if (c == ',' && !quoted) {
            fields.append(QString());
        } else {
            fields.last().append(c);
        }
    }
    return fields;
}

// The landmark codes against GDAL's S-57 object class list.
TEST(LOPLandmarkClasses, MatchTheS57ObjectClassList)
{
    QFile csv(QStringLiteral("/usr/share/gdal/s57objectclasses.csv"));
    if (!csv.open(QIODevice::ReadOnly)) {
        GTEST_SKIP() << "gdal-data is not installed";
    }
    std::map<QString, int> codes;
    while (!csv.atEnd()) {
        const QStringList fields = csvFields(QString::fromLatin1(csv.readLine()));
        if (fields.size() < 3) {
            continue;
        }
        bool ok = false;
        const int code = fields[0].toInt(&ok);
        if (ok) {
            codes[fields[2]] = code;
        }
    }
    const char* landmarks[] = {"BUISGL", "CTRPNT", "DAYMAR", "LNDMRK", "LIGHTS", "RADRFL", "RTPBCN", "RETRFL", "TOPMAR"};
    for (const char* acronym : landmarks) {
        ASSERT_EQ(codes.count(QString::fromLatin1(acronym)), 1u) << acronym;
        EXPECT_TRUE(LOPState::isLandmarkClass(codes[QString::fromLatin1(acronym)])) << acronym;
    }
    for (const char* other : {"LNDARE", "DEPARE", "SOUNDG", "BOYLAT", "WRECKS"}) {
        ASSERT_EQ(codes.count(QString::fromLatin1(other)), 1u) << other;
        EXPECT_FALSE(LOPState::isLandmarkClass(codes[QString::fromLatin1(other)])) << other;
    }
}

} // namespace
