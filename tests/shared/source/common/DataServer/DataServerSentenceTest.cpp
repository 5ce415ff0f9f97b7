#include "DataServerFixture.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>

#include "AisMessagesModel.h"
#include "GUI/GuiBase.h"
#include "GUI/SceneControls/VLMWindow.h"
#include "ScriptedVoyageProcessorClient.h"
#include "SentenceChecker.h"
#include "Settings/VesselSettings.h"
#include "sdk/Codes.h"

using namespace velmora::sensors;
using ecs_test::checkSentences;
using ecs_test::sensor;
using velmora::ecs::AISChannel;
using velmora::ecs::settings::VesselSettings;

class DataServerSentenceTest : public ecs_test::DataServerFixture {
protected:
    std::vector<platform::SensorManagerStandIn::Write> sentences() const
    {
        std::vector<platform::SensorManagerStandIn::Write> out;
        for (const auto& write : newWrites()) {
            if (!write.isFile) {
                out.push_back(write);
                checkSentences(write.payload);
            }
        }
        return out;
    }
    static std::string formatter(const std::string& sentence) { return sentence.substr(3, 3); }
};

TEST_F(DataServerSentenceTest, AisDataGoesToEveryEnabledAisSensorVsdFirst)
{
    EXPECT_TRUE(server()->sendDataToAis());
    EXPECT_TRUE(sentences().empty());

    standIn->setSensors({sensor(SensorType::AIS, "AIS1"), sensor(SensorType::AIS, "AIS0", false),
                         sensor(SensorType::BNWAS, "BNWAS1"), sensor(SensorType::AIS, "AIS2")});
    VesselSettings* vessel = velmora::ecs::App::GetInstance()->GetSettings()->vesselSettings();
    vessel->setSetting(VesselSettings::VESSEL_DRAUGHT_CURRENT, 5.1);
    vessel->setSetting(VesselSettings::BARGE_DRAUGHT_CURRENT, 7.2);
    vessel->setSetting(VesselSettings::SHIP_NAME, QString::fromUtf8("M/V ,*$!^~ SKY\r\n$GPGGA"));
    vessel->setSetting(VesselSettings::CALL_SIGN, "LAXY7");
    ASSERT_TRUE(server()->sendDataToAis());
    const auto sent = sentences();
    ASSERT_EQ(sent.size(), 4u);
    const std::vector<std::pair<std::string, std::string>> order = {
        {"AIS1", "VSD"}, {"AIS1", "SSD"}, {"AIS2", "VSD"}, {"AIS2", "SSD"}};
    for (size_t i = 0; i < order.size(); ++i) {
        EXPECT_EQ(sent[i].sensorId, order[i].first);
        EXPECT_EQ(formatter(sent[i].payload), order[i].second);
    }
    const auto vsd = checkSentences(sent[0].payload)[0];
    EXPECT_EQ(vsd[0], "$ECVSD");
    EXPECT_EQ(vsd[2], "7.2");
    EXPECT_EQ(vsd[5], ""); // no voyage: no arrival
    EXPECT_EQ(vsd[6], "00");
    EXPECT_EQ(vsd[7], "00");
    const auto ssd = checkSentences(sent[1].payload)[0];
    EXPECT_EQ(ssd[1], "LAXY7");
    EXPECT_EQ(ssd[7], "1");
    EXPECT_EQ(ssd[8], "EC");
}

TEST_F(DataServerSentenceTest, VoyageGivesDestinationAndArrivalTime)
{
    standIn->setSensors({sensor(SensorType::AIS, "AIS1")});
    ecs_test::ScriptedVoyageProcessorClient voyage;
    voyage.route = std::make_shared<::Route>();
    ::Waypoint first;
    first.name = L"START";
    ::Waypoint last;
    last.name = L"KIEL";
    voyage.route->waypoints = {first, last};
    velmora::ecs::App::GetInstance()->setVoyageProcessorClient(&voyage);
    struct Case {
        const char* name;
        bool active;
        bool withWaypoints;
        QVariant arrival;
        std::string destination, eta, day, month;
    };
    // 1773201845 is 2026-03-11T04:04:05Z.
    const std::vector<Case> cases = {
        {"voyage with arrival", true, true, QVariant(qint64(1773201845)), "KIEL", "040405.00", "11", "03"},
        {"arrival 0", true, true, QVariant(qint64(0)), "KIEL", "", "00", "00"},
        {"arrival absent", true, true, QVariant(), "KIEL", "", "00", "00"},
        {"arrival not a number", true, true, QVariant(QStringLiteral("soon")), "KIEL", "", "00", "00"},
        {"route without waypoints", true, false, QVariant(qint64(1773201845)), "", "040405.00", "11", "03"},
        {"no active voyage", false, true, QVariant(qint64(1773201845)), "", "", "00", "00"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        voyage.active = c.active;
        voyage.route->waypoints = c.withWaypoints ? std::vector<::Waypoint>{first, last} : std::vector<::Waypoint>{};
        voyage.parameters->arrivalTime = c.arrival;
        writesBefore = standIn->writes().size();
        ASSERT_TRUE(server()->sendDataToAis());
        const auto sent = sentences();
        ASSERT_EQ(sent.size(), 2u);
        const auto vsd = checkSentences(sent[0].payload)[0];
        EXPECT_EQ(vsd[4], c.destination);
        EXPECT_EQ(vsd[5], c.eta);
        EXPECT_EQ(vsd[6], c.day);
        EXPECT_EQ(vsd[7], c.month);
    }
    velmora::ecs::App::GetInstance()->setVoyageProcessorClient(nullptr);
}

TEST_F(DataServerSentenceTest, AisStepOfTheTimerComesEveryFiveMinutes)
{
    standIn->setSensors({sensor(SensorType::AIS, "AIS1")});
    clock->advance(300000);
    server()->tick();
    EXPECT_TRUE(sentences().empty());
    clock->advance(1);
    server()->tick();
    EXPECT_EQ(sentences().size(), 2u);
    EXPECT_TRUE(logged("Ais data sent successful"));
    clock->advance(299000);
    server()->tick();
    EXPECT_EQ(sentences().size(), 2u);
}

TEST_F(DataServerSentenceTest, OperatorActionAtMostOnceInFifteenSecondsAndNotOnAClick)
{
    standIn->setSensors({sensor(SensorType::BNWAS, "BNWAS1"), sensor(SensorType::BNWAS, "BNWAS2")});
    velmora::ecs::gui::VLMWindow* window = velmora::ecs::App::GetInstance()->GetGui()->getWindow(0);
    ASSERT_NE(window, nullptr);
    const QPointF at(100, 100);
    QMouseEvent press(QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QMouseEvent move(QEvent::MouseMove, at, Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QKeyEvent keyRelease(QEvent::KeyRelease, Qt::Key_A, Qt::NoModifier);
    QKeyEvent keyPress(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier);

    clock->advance(16000);
    EXPECT_FALSE(server()->eventFilter(window, &press));
    EXPECT_FALSE(server()->eventFilter(window, &release));
    EXPECT_FALSE(server()->eventFilter(window, &keyRelease));
    EXPECT_TRUE(sentences().empty());

    // Through the window: the server is its event filter.
    QCoreApplication::sendEvent(window, &move);
    auto sent = sentences();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].sensorId, "BNWAS1");
    EXPECT_EQ(sent[1].sensorId, "BNWAS2");
    const auto eve = checkSentences(sent[0].payload)[0];
    EXPECT_EQ(eve[0], "$ECEVE");
    EXPECT_EQ(eve[1], "100024.00"); // 10:00:08 + 16 s
    EXPECT_EQ(eve[2], "ECDIS");
    EXPECT_EQ(eve[3], "OPERATOR ACTION");

    for (int i = 0; i < 15; ++i) {
        clock->advance(1000);
        server()->eventFilter(window, i % 2 == 0 ? static_cast<QEvent*>(&move) : &keyPress);
    }
    EXPECT_EQ(sentences().size(), 2u);
    clock->advance(1);
    server()->eventFilter(window, &keyPress);
    EXPECT_EQ(sentences().size(), 4u);
}

TEST_F(DataServerSentenceTest, RefusedEveAndBamRelayAreLogged)
{
    auto fake = std::make_shared<ecs_test::FakeSensorManager>(); // refuses every write
    fake->setConfigs({sensor(SensorType::BNWAS, "BNWAS1")});
    velmora::ecs::App::GetInstance()->setSensorManager(fake);
    clock->advance(16000);
    QKeyEvent key(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier);
    server()->eventFilter(nullptr, &key);
    EXPECT_TRUE(logged("Error written BNWAS"));
    EXPECT_TRUE(logged("written to BNWAS1 msg# 0"));
}

TEST_F(DataServerSentenceTest, BamSentencesAreRelayedUnchangedFromTheDispatcher)
{
    const std::string alert = "$BAALF,1,1,0,101010.00,A,W,A,,192,1,1,0,LOST TARGET*00\r\n";
    standIn->emitBamSentence(alert);
    settle();
    EXPECT_TRUE(sentences().empty()); // no BAM sensor

    standIn->setSensors({sensor(SensorType::BAM, "BAM1"), sensor(SensorType::BAM, "BAM2", false)});
    settle();
    standIn->emitBamSentence(alert);
    settle();
    const auto writes = newWrites();
    ASSERT_EQ(writes.size(), 1u);
    EXPECT_EQ(writes[0].sensorId, "BAM1");
    EXPECT_EQ(writes[0].payload, alert);
}

TEST_F(DataServerSentenceTest, TextMessagesChooseTheirSentenceAndMessageId)
{
    standIn->setSensors({sensor(SensorType::AIS, "AIS1")});
    struct Case {
        bool broadcast;
        bool safety;
        std::string formatter;
        std::string messageId;
    };
    const Case cases[] = {{true, true, "BBM", "14"}, {true, false, "BBM", "8"},
                          {false, true, "ABM", "12"}, {false, false, "ABM", "6"}};
    for (const Case& c : cases) {
        writesBefore = standIn->writes().size();
        unsigned long number = 0;
        unsigned char sequence = 99;
        ASSERT_TRUE(server()->sendAisTextMessage("AIS1", AISChannel::ChannelA, c.broadcast, c.safety, true, 316123456,
                                                 std::string(200, 'W'), number, sequence));
        EXPECT_NE(number, 0u);
        EXPECT_LE(sequence, 3);
        const auto sent = sentences();
        ASSERT_EQ(sent.size(), 1u);
        const auto fields = checkSentences(sent[0].payload);
        ASSERT_GT(fields.size(), 1u);
        EXPECT_EQ(fields[0][0], "!EC" + c.formatter);
        EXPECT_EQ(fields[0][3], std::to_string(sequence));
        EXPECT_EQ(fields[0][c.broadcast ? 5 : 6], c.messageId);
    }

    // A text the sentence cannot carry: false, the number kept, the sequence id set.
    unsigned long number = 77;
    unsigned char sequence = 99;
    EXPECT_FALSE(server()->sendAisTextMessage("AIS1", AISChannel::NoPreference, false, false, false, 316123456,
                                              "a ~ tilde", number, sequence));
    EXPECT_EQ(number, 77u);
    EXPECT_LE(sequence, 3);
}

TEST_F(DataServerSentenceTest, TalkerChangeReachesEverySentence)
{
    standIn->setSensors({sensor(SensorType::AIS, "AIS1"), sensor(SensorType::BNWAS, "BNWAS1")});
    server()->talker = "II";
    ASSERT_TRUE(server()->sendDataToAis());
    clock->advance(16000);
    QKeyEvent key(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier);
    server()->eventFilter(nullptr, &key);
    unsigned long number = 0;
    unsigned char sequence = 0;
    ASSERT_TRUE(server()->sendAisTextMessage("AIS1", AISChannel::ChannelsAB, true, false, false, 0, "HELLO", number,
                                             sequence));
    ASSERT_TRUE(server()->sendAisTextMessage("AIS1", AISChannel::ChannelsAB, false, false, false, 316123456, "HELLO",
                                             number, sequence));
    server()->talker = "EC";
    const auto sent = sentences();
    ASSERT_EQ(sent.size(), 5u);
    for (const auto& write : sent) {
        EXPECT_EQ(write.payload.substr(1, 2), "II") << write.payload;
    }
    EXPECT_EQ(checkSentences(sent[1].payload)[0][8], "II");
}

TEST_F(DataServerSentenceTest, ReferencePointDistancesAreRoundedUp)
{
    standIn->setSensors({sensor(SensorType::AIS, "AIS1")});
    auto engine = road->engineOwnShip();
    ASSERT_NE(engine, nullptr);
    engine->setAttribute(sdk_codes::VesselCcrpA, QVariant(12.3));
    engine->setAttribute(sdk_codes::VesselCcrpB, QVariant(40.0));
    engine->setAttribute(sdk_codes::VesselCcrpC, QVariant(0.2));
    engine->setAttribute(sdk_codes::VesselCcrpD, QVariant(4.9));
    ASSERT_TRUE(server()->sendDataToAis());
    const auto sent = sentences();
    ASSERT_EQ(sent.size(), 2u);
    const auto ssd = checkSentences(sent[1].payload)[0];
    EXPECT_EQ(std::vector<std::string>(ssd.begin() + 3, ssd.begin() + 7),
              (std::vector<std::string>{"13", "40", "1", "5"}));
}

TEST_F(DataServerSentenceTest, AisMessagesReachTheModelAndItsSendingReachesTheAis)
{
    AisMessagesModel* model = velmora::ecs::App::GetInstance()->GetGui()->m_aisMessagesModel;
    ASSERT_NE(model, nullptr);
    const int rows = model->rowCount();
    auto message = std::make_shared<AisTextMessage>();
    message->sourceMmsi = 211000001;
    message->destinationMmsi = 316123456;
    message->text = "GOOD WATCH";
    SensorDataEvent event;
    event.dataType = 27;
    event.data = message;
    event.sensorId = "AIS1";
    ASSERT_TRUE(road->feed(14, event));
    ASSERT_TRUE(ecs_test::waitUntil([&] { return model->rowCount() == rows + 1; }));
    EXPECT_EQ(model->data(model->index(rows), AisMessagesModel::TextRole).toString(), "GOOD WATCH");

    standIn->setSensors({sensor(SensorType::AIS, "AIS1")});
    ASSERT_TRUE(model->sendMessage("AIS1", 2, false, false, true, 211000001, "ROGER"));
    const auto sent = sentences();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(formatter(sent[0].payload), "ABM");
    const int sequence = model->data(model->index(rows + 1), AisMessagesModel::SequenceIdRole).toInt();

    auto ack = std::make_shared<AisTextMessageAck>();
    ack->destinationMmsi = 211000001;
    ack->sequenceId = static_cast<uint8_t>(sequence);
    ack->ackType = 0;
    event.dataType = 28;
    event.data = ack;
    ASSERT_TRUE(road->feed(14, event));
    ASSERT_TRUE(ecs_test::waitUntil(
        [&] { return model->data(model->index(rows + 1), AisMessagesModel::AckStateRole).toInt() == 0; }));
}

TEST_F(DataServerSentenceTest, GpioServiceIsFollowedOnTheSystemBus)
{
    ASSERT_TRUE(bus->running());
    EXPECT_FALSE(server()->gpioAvailable());
    QProcess* gpio = bus->startService("com.velmora.GPIO", "/", "com.velmora.GPIO.Manager");
    ASSERT_NE(gpio, nullptr);
    ASSERT_TRUE(ecs_test::waitUntil([] { return server()->gpioAvailable(); }));
    ecs_test::PrivateSystemBus::stop(gpio);
    ASSERT_TRUE(ecs_test::waitUntil([] { return !server()->gpioAvailable(); }));
}
