#include <gtest/gtest.h>

#include <QDir>
#include <QQmlContext>
#include <QQuickItem>
#include <QQuickWindow>

#include <map>
#include <memory>

#include "Clients/ITargetsClient.h"
#include "GUI/GuiBase.h"
#include "GUI/Radar/RadarSensorSettingsModel.h"
#include "QmlWarnings.h"
#include "StartedApplication.h"
#include "TestUtils.h"
#include "sdk/ITarget.h"

using velmora::ecs::App;
using Model = velmora::ecs::gui::RadarSensorSettingsModel;

namespace {

class FakeArpaTarget : public ITarget {
public:
    bool isEqual(std::shared_ptr<ITarget> other) const override { return other.get() == this; }
    int getType() const override { return 1; }
    bool getId(uint64_t& id) const override
    {
        id = 3;
        return true;
    }
    bool getPosition(QGeoCoordinate& p) const override
    {
        p = QGeoCoordinate(59.5, 10.75);
        return true;
    }
    bool getAttributeValue(int code, QVariant& value) const override
    {
        const auto it = attributes.find(code);
        if (it == attributes.end()) {
            return false;
        }
        value = it->second;
        return true;
    }
    bool resetPastTrack() override { return true; }
    QString getSourceName() const override { return "RADAR"; }
    std::map<int, QVariant> attributes;
};

// The targets controller as the ARPA page and the radar target model see it.
class FakeTargets : public QObject, public velmora::ecs::ITargetsClient {
    Q_OBJECT
public:
    std::shared_ptr<ITarget> getSelectedTarget() const override { return target; }
    Q_INVOKABLE int isTargetSelected() const { return target ? target->getType() : -1; }
    void select(std::shared_ptr<ITarget> t)
    {
        target = std::move(t);
        emit targetSelected(target ? target->getType() : -1, 3);
    }
    std::shared_ptr<ITarget> target;

signals:
    void targetSelected(int type, int foid);
};

class RadarPagesTest : public ::testing::Test {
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
        ecs_test::QmlWarnings::install();
        ecs_test::QmlWarnings::take();
    }
    void TearDown() override
    {
        EXPECT_EQ(ecs_test::QmlWarnings::take(), QStringList());
        ecs_test::QmlWarnings::remove();
    }
    // Grabs the window into the directory named by ECS_SCREENSHOT_DIR, when set.
    static void screenshot(const QString& name)
    {
        const QString dir = qEnvironmentVariable("ECS_SCREENSHOT_DIR");
        if (dir.isEmpty()) {
            return;
        }
        QDir().mkpath(dir);
        QCoreApplication::processEvents();
        EXPECT_TRUE(window()->grabWindow().save(dir + "/" + name + ".png")) << name.toStdString();
    }
    static QQuickWindow* window() { return App::GetInstance()->GetGui()->getQuickWindow(0); }
    // By the visual tree as well: items a Repeater makes are no QObject children of the window.
    static QQuickItem* findItem(QQuickItem* root, const QString& name)
    {
        if (root == nullptr) {
            return nullptr;
        }
        if (root->objectName() == name) {
            return root;
        }
        for (QQuickItem* item : root->childItems()) {
            if (QQuickItem* found = findItem(item, name)) {
                return found;
            }
        }
        return nullptr;
    }
    template <class T = QObject>
    static T* child(const char* name)
    {
        if (T* found = window()->findChild<T*>(QString::fromLatin1(name))) {
            return found;
        }
        return qobject_cast<T*>(findItem(window()->contentItem(), QString::fromLatin1(name)));
    }
    static QString textOf(const char* name)
    {
        QObject* object = child(name);
        return object != nullptr ? object->property("text").toString() : QString("<missing>");
    }
    static void showOverviewPage(int index)
    {
        QObject* panel = child("rightLayout");
        ASSERT_NE(panel, nullptr);
        QMetaObject::invokeMethod(panel, "moveTo", Q_ARG(QVariant, 0));
        QMetaObject::invokeMethod(panel, "moveTo", Q_ARG(QVariant, index));
    }
    static Model* model() { return App::GetInstance()->GetGui()->m_radarSensorSettingsModel; }

    static ecs_test::StartedApplication* app;
};

ecs_test::StartedApplication* RadarPagesTest::app = nullptr;

TEST_F(RadarPagesTest, ArpaPageShowsTheSelectedArpaTarget)
{
    FakeTargets targets;
    QQmlContext* context = App::GetInstance()->GetRootContext();
    context->setContextProperty("Targets", &targets);
    App::GetInstance()->setTargetsClient(&targets);

    // Enabled by the radar's tracker even without an ARPA sensor.
    showOverviewPage(4);
    ASSERT_TRUE(ecs_test::waitUntil([] { return child("radarTargetNone") != nullptr; }));
    EXPECT_TRUE(child("radarTargetNone")->property("visible").toBool());

    auto target = std::make_shared<FakeArpaTarget>();
    target->attributes = {{52043, "Buoy tender"}, {52070, 12}, {52047, 0.5},  {52002, 5.0},  {52006, 12.5},
                          {52044, 45.5},          {52045, 270.0}, {52046, 1.25}, {52083, 3},   {52071, true},
                          {52072, 2},             {52048, -0.25}};
    targets.select(target);
    ASSERT_TRUE(ecs_test::waitUntil([] { return textOf("radarTarget_name") == "Buoy tender"; }));
    EXPECT_FALSE(child("radarTargetNone")->property("visible").toBool());
    EXPECT_EQ(textOf("radarTarget_number"), "12");
    EXPECT_EQ(textOf("radarTarget_cog"), "005.0°");
    EXPECT_EQ(textOf("radarTarget_brgTrue"), "045.5°");
    EXPECT_EQ(textOf("radarTarget_brgRel"), "270.0°");
    EXPECT_EQ(textOf("radarTarget_cpa"), "0.50 NM");
    EXPECT_EQ(textOf("radarTarget_tcpa"), "-0 min 15 sec");
    EXPECT_EQ(textOf("radarTarget_source"), "RADAR");
    EXPECT_EQ(textOf("radarTarget_status"), "Tracking");
    screenshot("radar_arpa_page");

    // A target that answers little.
    target->attributes = {{52083, 1}};
    ASSERT_TRUE(ecs_test::waitUntil([] { return textOf("radarTarget_status") == "Lost"; }, 3000));
    EXPECT_EQ(textOf("radarTarget_name"), "No data");
    EXPECT_EQ(textOf("radarTarget_cog"), "N/D");
    EXPECT_EQ(textOf("radarTarget_tcpa"), "N/D");

    targets.select(nullptr);
    EXPECT_TRUE(child("radarTargetNone")->property("visible").toBool());
    App::GetInstance()->setTargetsClient(nullptr);
    context->setContextProperty("Targets", static_cast<QObject*>(nullptr));
    showOverviewPage(0);
}

} // namespace

#include "RadarPagesTest.moc"
