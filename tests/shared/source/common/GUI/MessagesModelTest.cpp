#include <gtest/gtest.h>

#include <QSignalSpy>

#include "GUI/Other/MessagesModel.h"

using velmora::ecs::gui::MessagesModel;

namespace {

QStringList shownTexts(const QSignalSpy& spy)
{
    QStringList texts;
    for (const auto& arguments : spy) {
        texts << arguments.at(0).toString();
    }
    return texts;
}

// Ticks are driven by hand: each call is one second of the model's timer.
void tick(MessagesModel& model, int seconds)
{
    for (int i = 0; i < seconds; ++i) {
        model.checkMessageTimeout();
    }
}

TEST(MessagesModelTest, OlderMessageExpiresUnderNewerOneWhichKeepsCounting)
{
    MessagesModel model;
    QSignalSpy shown(&model, &MessagesModel::showMessage);
    QSignalSpy elapsed(&model, &MessagesModel::messageTimeChanged);

    model.addMessage("A", 15);
    tick(model, 10);
    model.addMessage("B", 15);
    EXPECT_EQ(shownTexts(shown), (QStringList{"A", "B"}));

    tick(model, 5); // A is 15 ticks old now
    ASSERT_EQ(model.timedMessages().size(), 1u);
    EXPECT_EQ(shown.last().at(0).toString(), "B");
    EXPECT_EQ(elapsed.last().at(0).toInt(), 5);

    tick(model, 10); // B's fifteenth tick
    EXPECT_TRUE(model.timedMessages().empty());
    EXPECT_EQ(shown.last().at(0).toString(), QString());
    EXPECT_FALSE(model.isTicking());
}

TEST(MessagesModelTest, NewestExpiringShowsOlderWithItsOwnAge)
{
    MessagesModel model;
    QSignalSpy shown(&model, &MessagesModel::showMessage);
    QSignalSpy elapsed(&model, &MessagesModel::messageTimeChanged);

    model.addMessage("old", 60);
    tick(model, 3);
    model.addMessage("short", 2);
    tick(model, 2);
    EXPECT_EQ(shown.last().at(0).toString(), "old");
    EXPECT_EQ(elapsed.last().at(0).toInt(), 5);
}

TEST(MessagesModelTest, LastExpiryStopsTimerAndRestartsCountFromZero)
{
    MessagesModel model;
    model.addMessage("one", 1);
    EXPECT_TRUE(model.isTicking());
    tick(model, 1);
    EXPECT_FALSE(model.isTicking());

    QSignalSpy elapsed(&model, &MessagesModel::messageTimeChanged);
    model.addMessage("two", 5);
    tick(model, 1);
    ASSERT_EQ(model.timedMessages().size(), 1u);
    EXPECT_EQ(model.timedMessages().front().createdTick, 0u);
    EXPECT_EQ(elapsed.last().at(0).toInt(), 1);
}

TEST(MessagesModelTest, ZeroLifeGoesAtFirstTickAndDefaultLifeIsFifteen)
{
    MessagesModel model;
    model.addMessage("zero", 0);
    tick(model, 1);
    EXPECT_TRUE(model.timedMessages().empty());

    model.addMessage("default");
    ASSERT_EQ(model.timedMessages().size(), 1u);
    EXPECT_EQ(model.timedMessages().front().lifeSeconds, 15);
}

TEST(MessagesModelTest, RemoveNewestOnEmptyListHidesWithoutFailing)
{
    MessagesModel model;
    QSignalSpy shown(&model, &MessagesModel::showMessage);
    model.removeNewestMessage();
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown.last().at(0).toString(), QString());

    model.addMessage("a", 30);
    model.addMessage("b", 30);
    model.removeNewestMessage();
    EXPECT_EQ(shown.last().at(0).toString(), "a");
}

TEST(MessagesModelTest, PermanentMessagesFollowKeyOrderAndSignalOnlyOnChange)
{
    MessagesModel model;
    QSignalSpy changed(&model, &MessagesModel::permanentMessagesListChanged);

    model.addPermanentMessage("b", "second");
    model.addPermanentMessage("a", "first");
    EXPECT_EQ(model.permanentMessagesList(), (QStringList{"first", "second"}));
    EXPECT_EQ(changed.size(), 2);

    model.addPermanentMessage("b", "changed");
    EXPECT_EQ(model.permanentMessagesList(), (QStringList{"first", "changed"}));
    EXPECT_EQ(changed.size(), 3);

    model.removePermanentMessage("missing");
    model.setPermanentMessagesList({"first", "changed"});
    EXPECT_EQ(changed.size(), 3);

    model.removePermanentMessage("a");
    EXPECT_EQ(model.permanentMessagesList(), (QStringList{"changed"}));
}

} // namespace
