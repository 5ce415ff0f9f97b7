#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QStringList>

#include <memory>

#include "GUI/Settings/SettingsModel.h"
#include "GUI/Settings/SettingsNode.h"
#include "SettingsTestEnvironment.h"
#include "app/App.h"

using velmora::ecs::App;
using velmora::ecs::gui::SettingsModel;
using velmora::ecs::gui::SettingsNode;

namespace {

QStringList childTitles(const SettingsNode* node)
{
    QStringList titles;
    for (uint i = 0; i < node->getChildrenCount(); ++i) {
        titles << node->getChild(i)->name();
    }
    return titles;
}

const SettingsNode* childTitled(const SettingsNode* node, const QString& title)
{
    for (uint i = 0; i < node->getChildrenCount(); ++i) {
        if (node->getChild(i)->name() == title) {
            return node->getChild(i);
        }
    }
    return nullptr;
}

// A menu built for the edition the test sets; the edition goes back to the module's own at
// the end.
class SettingsModelTest : public ::testing::Test {
protected:
    ~SettingsModelTest() override { App::GetInstance()->setApplicationType(App::Tarne_Plover); }

    std::unique_ptr<SettingsModel> built(App::ApplicationType edition)
    {
        App::GetInstance()->setApplicationType(edition);
        auto model = std::make_unique<SettingsModel>();
        EXPECT_TRUE(model->initialize());
        return model;
    }

    ecs_test::SettingsTestEnvironment env;
};

TEST_F(SettingsModelTest, RootTilesFollowTheEdition)
{
    const QStringList common{"Charts", "Targets", "Grounding Check", "Alerts"};
    const QStringList tail{"Tools", "Echo", "Ownship", "System"};
    struct Case {
        App::ApplicationType edition;
        QStringList between;
    };
    const Case cases[] = {
        {App::Tarne_Lark, {}},
        {App::Tarne_Plover, {"NAVTEX"}},
        {App::Tarne_Heron, {"AIS\nmessages", "NAVTEX"}},
        {App::Tarne_Egret, {"AIS\nmessages", "NAVTEX"}},
    };
    for (const Case& c : cases) {
        auto model = built(c.edition);
        EXPECT_EQ(childTitles(model->getRootNode()), common + c.between + tail) << c.edition;
        EXPECT_EQ(model->getCurrentNode(), model->getRootNode());
        EXPECT_FALSE(model->btnBackIsVisible());
    }
}

TEST_F(SettingsModelTest, NodesCarryTheirPagesIconsAndParents)
{
    auto model = built(App::Tarne_Plover);
    const SettingsNode* root = model->getRootNode();
    EXPECT_EQ(root->identifier(), "root");
    EXPECT_EQ(root->name(), "Settings");
    EXPECT_EQ(root->source(), "qrc:/common/qml/Settings/SettingsMenu.qml");
    EXPECT_EQ(root->iconSource(), "");
    EXPECT_EQ(root->parent(), model.get());

    const SettingsNode* charts = root->getChild(0);
    EXPECT_EQ(charts->identifier(), "charts");
    EXPECT_EQ(charts->source(), "qrc:/common/qml/Settings/SettingsMenu.qml");
    EXPECT_EQ(charts->iconSource(), "qrc:/common/icons/settings/ENC.svg");
    EXPECT_EQ(charts->parent(), root);
    EXPECT_EQ(childTitles(charts), (QStringList{"Portrayal", "Navigational", "Chart\nobjects", "Certificates/Permits"}));
    EXPECT_EQ(charts->getChild(0)->source(), "qrc:/common/qml/Settings/ZephraSettingsPages/Portrayal.qml");
    // Past the count there is no child.
    EXPECT_EQ(charts->getChild(4), nullptr);

    const SettingsNode* ais = model->findSettingsNode("AisFilter");
    ASSERT_NE(ais, nullptr);
    EXPECT_EQ(ais->name(), "Filtration and activation");
    EXPECT_EQ(qobject_cast<SettingsNode*>(ais->parent())->name(), "AIS");
    EXPECT_EQ(childTitled(root, "NAVTEX")->iconSource(), "qrc:/common/icons/settings/navtex_icon.svg");

    // The model owns the tree through the Qt parents.
    QPointer<const SettingsNode> leaf(ais);
    model.reset();
    EXPECT_TRUE(leaf.isNull());
}

TEST_F(SettingsModelTest, NetworkChildrenFollowTheEdition)
{
    auto plover = built(App::Tarne_Plover);
    const SettingsNode* system = childTitled(plover->getRootNode(), "System");
    ASSERT_NE(system, nullptr);
    EXPECT_EQ(childTitles(childTitled(system, "Network")),
              (QStringList{"Connection permissions", "Network connections", "Network devices", "Wi-Fi"}));

    auto lark = built(App::Tarne_Lark);
    system = childTitled(lark->getRootNode(), "System");
    EXPECT_EQ(childTitles(childTitled(system, "Network")),
              (QStringList{"Network connections", "Network devices", "Wi-Fi"}));

    auto heron = built(App::Tarne_Heron);
    system = childTitled(heron->getRootNode(), "System");
    EXPECT_EQ(childTitles(childTitled(system, "Network")),
              (QStringList{"Connection permissions", "Network connections", "Network devices"}));
    EXPECT_NE(childTitled(system, "Work\nstations"), nullptr);
    EXPECT_NE(childTitled(system, "Media devices"), nullptr);
}

TEST_F(SettingsModelTest, GcFilterThenTwoStepsBack)
{
    auto model = built(App::Tarne_Plover);
    QSignalSpy current(model.get(), &SettingsModel::currentNodeChanged);
    QSignalSpy back(model.get(), &SettingsModel::btnBackIsVisibleChanged);

    model->changeNode(QStringLiteral("GcFilter"));
    EXPECT_EQ(model->getCurrentNode()->name(), "Alert filter");
    EXPECT_EQ(current.count(), 1);
    EXPECT_EQ(back.count(), 1);
    EXPECT_TRUE(model->btnBackIsVisible());

    model->goBack();
    EXPECT_EQ(model->getCurrentNode()->name(), "Grounding Check");
    EXPECT_EQ(current.count(), 2);
    EXPECT_EQ(back.count(), 1);

    model->goBack();
    EXPECT_EQ(model->getCurrentNode(), model->getRootNode());
    EXPECT_EQ(current.count(), 3);
    EXPECT_EQ(back.count(), 2);
    EXPECT_FALSE(model->btnBackIsVisible());

    // At the root there is nowhere to go.
    model->goBack();
    model->goStart();
    EXPECT_EQ(current.count(), 3);
    EXPECT_EQ(back.count(), 2);
}

TEST_F(SettingsModelTest, GoStartFromADeepLeaf)
{
    auto model = built(App::Tarne_Plover);
    model->changeNode(QStringLiteral("Wi-Fi"));
    EXPECT_EQ(model->getCurrentNode()->name(), "Wi-Fi");
    QSignalSpy current(model.get(), &SettingsModel::currentNodeChanged);
    model->goStart();
    EXPECT_EQ(model->getCurrentNode(), model->getRootNode());
    EXPECT_EQ(current.count(), 1);
    EXPECT_FALSE(model->btnBackIsVisible());
}

TEST_F(SettingsModelTest, ChangingToTheCurrentNodeSignalsAgainButNotTheBackButton)
{
    auto model = built(App::Tarne_Plover);
    model->changeNode(QStringLiteral("Echo"));
    QSignalSpy current(model.get(), &SettingsModel::currentNodeChanged);
    QSignalSpy back(model.get(), &SettingsModel::btnBackIsVisibleChanged);
    model->changeNode(model->getCurrentNode());
    EXPECT_EQ(current.count(), 1);
    EXPECT_EQ(back.count(), 0);
    model->changeNode(static_cast<SettingsNode*>(nullptr));
    EXPECT_EQ(current.count(), 1);
}

TEST_F(SettingsModelTest, EmptyIdentifierFindsChartObjectsFirst)
{
    auto model = built(App::Tarne_Plover);
    model->changeNode(QString());
    EXPECT_EQ(model->getCurrentNode()->name(), "Chart\nobjects");
}

TEST_F(SettingsModelTest, IdentifiersOutsideTheEditionChangeNothing)
{
    struct Case {
        App::ApplicationType edition;
        const char* identifier;
        const char* expected; // null: not in the edition's menu
    };
    const Case cases[] = {
        {App::Tarne_Lark, "Odometer", nullptr},       {App::Tarne_Lark, "AisSend", nullptr},
        {App::Tarne_Plover, "AisSend", nullptr},      {App::Tarne_Plover, "Master", nullptr},
        {App::Tarne_Heron, "Wi-Fi", nullptr},         {App::Tarne_Plover, "Odometer", "Trip distance"},
        {App::Tarne_Heron, "AisSend", "Send message"}, {App::Tarne_Egret, "Master", "Work\nstations"},
        // Exact and case-sensitive.
        {App::Tarne_Plover, "gcfilter", nullptr},     {App::Tarne_Plover, "GcFilter ", nullptr},
    };
    for (const Case& c : cases) {
        auto model = built(c.edition);
        QSignalSpy current(model.get(), &SettingsModel::currentNodeChanged);
        model->changeNode(QString::fromLatin1(c.identifier));
        if (c.expected == nullptr) {
            EXPECT_EQ(model->getCurrentNode(), model->getRootNode()) << c.identifier;
            EXPECT_EQ(current.count(), 0) << c.identifier;
        } else {
            EXPECT_EQ(model->getCurrentNode()->name(), QString::fromUtf8(c.expected)) << c.identifier;
        }
    }
}

TEST_F(SettingsModelTest, DirectIdentifiersOfThePagesAllOpenInThePlover)
{
    auto model = built(App::Tarne_Plover);
    const char* const identifiers[] = {"AisFilter",        "GcFilter", "TargetsPortrayal", "ChartsPortrayal",
                                       "DR",               "Dimensions", "Echo",           "Odometer",
                                       "Wi-Fi"};
    for (const char* identifier : identifiers) {
        model->goStart();
        model->changeNode(QString::fromLatin1(identifier));
        EXPECT_EQ(model->getCurrentNode()->identifier(), identifier);
        EXPECT_TRUE(model->btnBackIsVisible()) << identifier;
    }
}

TEST_F(SettingsModelTest, NothingHappensBeforeInitialize)
{
    SettingsModel model;
    QSignalSpy current(&model, &SettingsModel::currentNodeChanged);
    QSignalSpy back(&model, &SettingsModel::btnBackIsVisibleChanged);
    model.changeNode(QStringLiteral("GcFilter"));
    model.goBack();
    model.goStart();
    EXPECT_EQ(model.getCurrentNode(), nullptr);
    EXPECT_EQ(model.getRootNode(), nullptr);
    EXPECT_EQ(current.count(), 0);
    EXPECT_EQ(back.count(), 0);
    EXPECT_FALSE(model.btnBackIsVisible());
}

TEST_F(SettingsModelTest, PagesCanSetTheBackButtonAndPassInfoTexts)
{
    auto model = built(App::Tarne_Plover);
    QSignalSpy back(model.get(), &SettingsModel::btnBackIsVisibleChanged);
    QSignalSpy info(model.get(), &SettingsModel::showInfo);
    model->setBtnBackIsVisible(true);
    model->setBtnBackIsVisible(true);
    EXPECT_EQ(back.count(), 1);
    emit model->showInfo(QStringLiteral("Password changed"));
    ASSERT_EQ(info.count(), 1);
    EXPECT_EQ(info.at(0).at(0).toString(), "Password changed");
}

} // namespace
