#include <gtest/gtest.h>

#include <QMouseEvent>
#include <QOpenGLFramebufferObject>
#include <QQuickFramebufferObject>
#include <QFile>
#include <QSignalSpy>
#include <QtQml>

#include "GUI/StateMachine/IState.h"
#include "GUI/StateMachine/StateMachine.h"
#include "GUI/StateMachine/states/ViewingState.h"
#include "support/ChartWindowFixture.h"

using velmora::ecs::gui::StateMachine;
using velmora::ecs::gui::StateType;

namespace {

// A framebuffer item of some other library: no chart scene.
class OtherFramebufferItem : public QQuickFramebufferObject {
    Q_OBJECT
public:
    Renderer* createRenderer() const override { return nullptr; }
};

class StateMachineTest : public ecs_test::ChartWindowFixture {
protected:
    static void SetUpTestSuite() { qmlRegisterType<OtherFramebufferItem>("StateMachineTestTypes", 1, 0, "OtherFbo"); }
    QString extraQml() const override { return QStringLiteral("OtherFbo { width: 0; height: 0; visible: false }"); }
    QString extraImports() const override { return QStringLiteral("import StateMachineTestTypes 1.0"); }
};

TEST_F(StateMachineTest, SwitchingFollowsTheTable)
{
    StateMachine* machine = window->stateMachine();
    ASSERT_NE(machine, nullptr);
    QSignalSpy changed(machine, &StateMachine::stateChanged);
    // The viewing state's deactivation closes the selection menu: a sign of any call.
    QSignalSpy deactivations(window, &velmora::ecs::gui::VLMWindow::closeObjectSelectionMenu);

    enum Op { Activate, Deactivate };
    struct Step {
        Op op;
        int type;
        bool result;
        int current;
        int signalled; // -1: no stateChanged
        int deactivated;
    };
    const Step steps[] = {
        // Just initialised: no previous state, so handing back keeps the viewing state quietly.
        {Deactivate, 0, true, 1, -1, 0},
        {Activate, 5, true, 5, 5, 1},
        {Deactivate, 0, true, 1, 1, 1},
        // The swap: handing back again returns to the zoom tool.
        {Deactivate, 0, true, 5, 5, 1},
        {Activate, 5, true, 5, -1, 0},
        {Activate, 0, false, 5, -1, 0},
        {Activate, 15, false, 5, -1, 0},
    };
    ASSERT_EQ(machine->getCurrentStateType(), 1);
    int notFound = 0;
    for (const Step& step : steps) {
        const std::string where = (step.op == Activate ? "activate " : "deactivate ") + std::to_string(step.type);
        changed.clear();
        deactivations.clear();
        const bool result = step.op == Activate ? machine->activateState(static_cast<StateType>(step.type))
                                                : machine->deactivateState();
        EXPECT_EQ(result, step.result) << where;
        EXPECT_EQ(machine->getCurrentStateType(), step.current) << where;
        if (step.signalled < 0) {
            EXPECT_EQ(changed.count(), 0) << where;
        } else {
            ASSERT_EQ(changed.count(), 1) << where;
            EXPECT_EQ(changed.at(0).at(0).value<StateType>(), step.signalled) << where;
        }
        EXPECT_EQ(deactivations.count(), step.deactivated) << where;
        if (!step.result) {
            ++notFound;
        }
        EXPECT_EQ(logger->count("State not found"), notFound) << where;
    }
}

TEST_F(StateMachineTest, OnlyChartScenesGetTheEventHandlers)
{
    // The other framebuffer item is left alone, and both chart scenes route their input.
    bool otherPresent = false;
    for (QQuickItem* child : window->contentItem()->childItems()) {
        otherPresent = otherPresent || qobject_cast<OtherFramebufferItem*>(child) != nullptr;
    }
    ASSERT_TRUE(otherPresent);
    QSignalSpy closed(window, &velmora::ecs::gui::VLMWindow::closeRadialMenu);
    for (platform::SceneFBO* scene : {mainItem, overviewItem}) {
        const QPointF inside = scene->mapToScene(QPointF(20, 20));
        QTest::mouseMove(window, inside.toPoint());
        QTest::mouseClick(window, Qt::LeftButton, {}, inside.toPoint());
    }
    EXPECT_GE(closed.count(), 2);
}

TEST_F(StateMachineTest, WithoutStatesEventsAreDroppedAndWithoutWindowNothingStarts)
{
    StateMachine alone;
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(10, 10), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    alone.onMouseEvent(mainItem, &press);
    EXPECT_EQ(alone.getCurrentStateType(), 0);
    EXPECT_FALSE(alone.initialize());
    EXPECT_EQ(logger->count("window is nullptr"), 1);
    EXPECT_TRUE(alone.states().isEmpty());
    const int unknownBefore = logger->count("Unknown state");
    EXPECT_EQ(alone.createState(static_cast<StateType>(15)), nullptr);
    EXPECT_EQ(logger->count("Unknown state"), unknownBefore + 1);
}

} // namespace

TEST_F(StateMachineTest, EveryStateHasItsCursorInEachPalette)
{
    const QList<velmora::ecs::gui::IState*> states = window->stateMachine()->states();
    ASSERT_FALSE(states.isEmpty());
    for (auto* state : states) {
        auto* viewing = qobject_cast<velmora::ecs::gui::ViewingState*>(state);
        ASSERT_NE(viewing, nullptr);
        for (int palette = 0; palette < 3; ++palette) {
            const QString path = viewing->cursorPath(palette);
            EXPECT_TRUE(QFile::exists(path.startsWith("qrc:") ? path.mid(3) : path))
                << "state " << static_cast<int>(state->getStateType()) << ": " << path.toStdString();
        }
    }
}

#include "StateMachineTest.moc"
