#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QCoreApplication>
#include <QSignalSpy>

#include <thread>

#include "AisMessagesModel.h"
#include "TestUtils.h"

using velmora::sensors::AisTextMessage;
using velmora::sensors::AisTextMessageAck;

TEST(AisMessagesModelTest, MessagesFromAnotherThreadArriveQueuedAndInOrder)
{
    AisMessagesModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    std::thread dispatcher([&model] {
        for (int i = 0; i < 20; ++i) {
            AisTextMessage message;
            message.sourceMmsi = 211000000u + static_cast<uint32_t>(i);
            message.text = "MSG " + std::to_string(i);
            model.addNewMessage(message);
        }
    });
    dispatcher.join();
    EXPECT_EQ(model.rowCount(), 0); // nothing touched off the model's thread
    ASSERT_TRUE(ecs_test::waitUntil([&model] { return model.rowCount() == 20; }));
    for (int i = 0; i < 20; ++i) {
        EXPECT_EQ(model.data(model.index(i), AisMessagesModel::TextRole).toString(), QString("MSG %1").arg(i));
    }
    EXPECT_EQ(model.unreadCount(), 20);
    model.markRead(3);
    EXPECT_EQ(model.unreadCount(), 19);
}

TEST(AisMessagesModelTest, SentMessagesRecordTheNumbersAndTheirAcknowledgement)
{
    AisMessagesModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    EXPECT_FALSE(model.sendMessage("AIS1", 1, false, true, true, 316123456, "HELLO")); // no sender yet
    std::string sentText;
    model.setSender([&sentText](const std::string& sensor, int, bool, bool, bool, unsigned, const std::string& text,
                                unsigned long& number, unsigned char& sequence) {
        sentText = text;
        number = 42;
        sequence = 2;
        return sensor == "AIS1";
    });
    EXPECT_FALSE(model.sendMessage("AIS9", 1, false, true, true, 316123456, "REFUSED"));
    EXPECT_EQ(model.rowCount(), 0);
    ASSERT_TRUE(model.sendMessage("AIS1", 1, false, true, true, 316123456, "HELLO"));
    EXPECT_EQ(sentText, "HELLO");
    ASSERT_EQ(model.rowCount(), 1);
    EXPECT_EQ(model.data(model.index(0), AisMessagesModel::SequenceIdRole).toInt(), 2);
    EXPECT_EQ(model.data(model.index(0), AisMessagesModel::AckStateRole).toInt(), -1);

    AisTextMessageAck other;
    other.destinationMmsi = 316123456;
    other.sequenceId = 1;
    model.setMessageReceiveStatus(other);
    EXPECT_EQ(model.data(model.index(0), AisMessagesModel::AckStateRole).toInt(), -1);
    AisTextMessageAck ack;
    ack.destinationMmsi = 316123456;
    ack.sequenceId = 2;
    ack.ackType = 0;
    model.setMessageReceiveStatus(ack);
    EXPECT_EQ(model.data(model.index(0), AisMessagesModel::AckStateRole).toInt(), 0);
}
