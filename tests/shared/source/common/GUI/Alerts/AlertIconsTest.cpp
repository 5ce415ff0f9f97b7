#include <QFile>
#include <QQmlComponent>
#include <QQmlEngine>

#include <gtest/gtest.h>

#include <memory>

namespace {

// The alert pages' script, loaded as the pages load it.
class AlertIconsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        QQmlComponent component(&engine);
        component.setData(R"(
            import QtQml 2.15
            import "qrc:/common/js/AlertIcons.js" as AlertIcons
            QtObject {
                function elapsed(raisedMs, nowMs) { return AlertIcons.elapsedText(raisedMs, nowMs) }
                function table(data, palette, on) { return AlertIcons.tableIcon(data, palette, on) }
                function panel(priority, state, palette, on) { return AlertIcons.panelIcon(priority, state, palette, on) }
            })",
                          QUrl("qrc:/test/AlertIconsProbe.qml"));
        script.reset(component.create());
        ASSERT_NE(script, nullptr) << component.errorString().toStdString();
    }

    QString elapsed(double raisedMs, double nowMs)
    {
        QVariant result;
        EXPECT_TRUE(QMetaObject::invokeMethod(script.get(), "elapsed", Q_RETURN_ARG(QVariant, result),
                                              Q_ARG(QVariant, raisedMs), Q_ARG(QVariant, nowMs)));
        return result.toString();
    }
    QString table(const QString& data, int palette, bool on)
    {
        QVariant result;
        EXPECT_TRUE(QMetaObject::invokeMethod(script.get(), "table", Q_RETURN_ARG(QVariant, result),
                                              Q_ARG(QVariant, data), Q_ARG(QVariant, palette), Q_ARG(QVariant, on)));
        return result.toString();
    }
    QString panel(int priority, int state, int palette, bool on)
    {
        QVariant result;
        EXPECT_TRUE(QMetaObject::invokeMethod(script.get(), "panel", Q_RETURN_ARG(QVariant, result),
                                              Q_ARG(QVariant, priority), Q_ARG(QVariant, state),
                                              Q_ARG(QVariant, palette), Q_ARG(QVariant, on)));
        return result.toString();
    }

    QQmlEngine engine;
    std::unique_ptr<QObject> script;
};

TEST_F(AlertIconsTest, ElapsedTimeShowsHoursAndMinutesOnlyWhenNeeded)
{
    const struct {
        double seconds;
        const char* text;
    } cases[] = {
        {0, " + 00"},        {5, " + 05"},           {59, " + 59"},          {60, " + 01:00"},
        {65, " + 01:05"},    {600, " + 10:00"},      {3599, " + 59:59"},     {3600, " + 01:00:00"},
        {3605, " + 01:00:05"}, {3665, " + 01:01:05"}, {360000, " + 100:00:00"},
        // A raise time ahead of the clock reads as just raised.
        {-30, " + 00"},
    };
    const double raised = 1700000000000.;
    for (const auto& c : cases) {
        EXPECT_EQ(elapsed(raised, raised + c.seconds * 1000 + 999), c.text) << c.seconds;
    }
}

TEST_F(AlertIconsTest, RowImagesFollowPriorityStateAcknowledgementAndPhase)
{
    const struct {
        const char* data;
        bool on;
        const char* file;
    } cases[] = {
        {"000", true, "caution_normal.png"},
        {"050", false, "caution.png"},
        {"030", true, "caution.png"},
        {"100", true, "warning_normal.png"},
        {"150", true, "warning_unackn_on.png"},
        {"150", false, "warning_unackn_off.png"},
        {"110", false, "warning_transf_off.png"},
        {"130", false, "warning_rectif_off.png"},
        {"140", true, "warning_sil_on.png"},
        // Acknowledged warnings and alarms always show "on".
        {"121", false, "warning_ackn_on.png"},
        {"221", false, "alarm_ackn_on.png"},
        {"200", false, "alarm_normal.png"},
        {"250", false, "alarm_unackn_off.png"},
        {"350", true, "emergency_on.png"},
        {"321", false, "emergency_off.png"},
        {"450", true, ""},
        {"15", true, ""},
        {"160", true, ""},
    };
    for (const auto& c : cases) {
        const QString expected = QString(c.file).isEmpty() ? QString()
                                                           : QString("qrc:/common/images/AlertsList/day/") + c.file;
        EXPECT_EQ(table(c.data, 0, c.on), expected) << c.data << " " << c.on;
    }
    EXPECT_EQ(table("150", 1, true), "qrc:/common/images/AlertsList/dusk/warning_unackn_on.png");
    EXPECT_EQ(table("150", 2, true), "qrc:/common/images/AlertsList/night/warning_unackn_on.png");
    EXPECT_EQ(table("150", -1, true), "qrc:/common/images/AlertsList/day/warning_unackn_on.png");
}

TEST_F(AlertIconsTest, PanelImagesBlinkForEveryWarningAndShowCautionsPlain)
{
    EXPECT_EQ(panel(0, 0, 0, false), "qrc:/common/images/AlertsList/day/caution.png");
    EXPECT_EQ(panel(0, 5, 2, true), "qrc:/common/images/AlertsList/night/caution.png");
    EXPECT_EQ(panel(1, 2, 0, false), "qrc:/common/images/AlertsList/day/warning_ackn_off.png");
    EXPECT_EQ(panel(2, 4, 1, true), "qrc:/common/images/AlertsList/dusk/alarm_sil_on.png");
    EXPECT_EQ(panel(3, 5, 0, false), "qrc:/common/images/AlertsList/day/emergency_off.png");
}

// Every image a page can ask for is in the resources, in each palette, with the four extra
// images of each folder.
TEST_F(AlertIconsTest, EveryImageThePagesCanNameExists)
{
    int checked = 0;
    for (int palette = 0; palette <= 2; ++palette) {
        for (int priority = 0; priority <= 3; ++priority) {
            for (int state = 0; state <= 5; ++state) {
                for (int acknowledged = 0; acknowledged <= 1; ++acknowledged) {
                    for (bool on : {false, true}) {
                        const QString data = QString("%1%2%3").arg(priority).arg(state).arg(acknowledged);
                        for (const QString& url : {table(data, palette, on), panel(priority, state, palette, on)}) {
                            ASSERT_TRUE(url.startsWith("qrc:")) << data.toStdString();
                            EXPECT_TRUE(QFile::exists(url.mid(3))) << url.toStdString();
                            ++checked;
                        }
                    }
                }
            }
        }
        const char* folder = palette == 0 ? "day" : (palette == 1 ? "dusk" : "night");
        for (const char* extra : {"warning_ackn_impossible_on.png", "warning_ackn_impossible_off.png", "sort_up.png",
                                  "sort_down.png"}) {
            EXPECT_TRUE(QFile::exists(QString(":/common/images/AlertsList/%1/%2").arg(folder, extra))) << extra;
        }
    }
    EXPECT_EQ(checked, 3 * 4 * 6 * 2 * 2 * 2);
}

} // namespace
