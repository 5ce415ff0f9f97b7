#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QRegularExpression>
#include <QGeoCoordinate>
#include <QFile>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQmlPropertyMap>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <QtQuickTest/quicktest.h>

#include "GUI/GuiBase.h"
#include "GUI/Other/TableViewManager.h"
#include "GUI/Senc/sencwidgetmodel.h"
#include "GUI/Senc/treemodel.h"
#include "layers/CellBoundaryLayerStandIn.h"
#include "sdk/ISDKScene.h"
#include "sdk/IScene.h"
#include "QmlWarnings.h"
#include "QuickPageHelpers.h"
#include "managers/SencManagerStandIn.h"
#include "StartedApplication.h"
#include "TestUtils.h"
#include "app/App.h"

using velmora::ecs::App;
using velmora::ecs::gui::GuiBase;
using velmora::ecs::gui::SencWidgetModel;

namespace {

ecs_test::StartedApplication* g_sencWidgetPagesApp = nullptr;
QQmlPropertyMap* g_masterSlave = nullptr;

GuiBase* gui()
{
    return App::GetInstance()->GetGui();
}

QQuickWindow* window()
{
    return gui()->getQuickWindow(0);
}

SencWidgetModel* centre()
{
    QQmlEngine* engine = gui()->engine();
    return engine != nullptr ? qobject_cast<SencWidgetModel*>(engine->rootContext()->contextProperty("SencModel").value<QObject*>())
                             : nullptr;
}

// Items made by repeaters and views are found through the item tree, not the object tree.
using ecs_test::collectQuickItems;

QQuickItem* item(const QString& name)
{
    QList<QQuickItem*> found;
    collectQuickItems(window()->contentItem(), name, found);
    return found.isEmpty() ? nullptr : found.first();
}

// A missing item is not shown: a wait for it must not pass at once.
bool shown(const QQuickItem* it)
{
    if (it == nullptr) {
        return false;
    }
    for (; it != nullptr; it = it->parentItem()) {
        if (!it->isVisible()) {
            return false;
        }
    }
    return true;
}

void click(const QString& name)
{
    ASSERT_TRUE(ecs_test::clickWhenClickable(window(), [&] { return item(name); })) << name.toStdString();
}

// The two lines of every listed hit.
QStringList rows()
{
    QList<QQuickItem*> found;
    collectQuickItems(window()->contentItem(), "sencHitRow", found);
    QStringList out;
    for (QQuickItem* row : found) {
        const QString second = row->property("secondLine").toString();
        out << row->property("firstLine").toString() + (second.isEmpty() ? QString() : "|" + second);
    }
    out.sort();
    return out;
}

int mode()
{
    QQuickItem* root = item("sencWidgetRoot");
    return root != nullptr ? root->property("mode").toInt() : -1;
}

void screenshot(const char* name)
{
    const QString directory = qEnvironmentVariable("ECS_SCREENSHOT_DIR");
    if (directory.isEmpty()) {
        return;
    }
    int frames = 0;
    auto connection = QObject::connect(window(), &QQuickWindow::frameSwapped, [&] { ++frames; });
    window()->update();
    ecs_test::waitUntil([&] { return frames >= 1; }, 2000);
    QObject::disconnect(connection);
    QDir().mkpath(directory);
    EXPECT_TRUE(window()->grabWindow().save(directory + "/" + name + ".png")) << name;
}

void writeFile(const QString& path, const QByteArray& content)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content);
}

void copyTree(const QString& from, const QString& to)
{
    QDirIterator files(from, QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString file = files.next();
        const QString target = to + file.mid(from.size());
        QDir().mkpath(QFileInfo(target).path());
        QFile::copy(file, target);
    }
}

// The visible item under `root` of that object name, or the text item showing `text`.
QQuickItem* textItem(QQuickItem* root, const QString& text)
{
    if (root == nullptr) {
        return nullptr;
    }
    if (root->isVisible() && root->inherits("QQuickText") && root->property("text").toString() == text) {
        return root;
    }
    for (QQuickItem* child : root->childItems()) {
        if (QQuickItem* found = textItem(child, text)) {
            return found;
        }
    }
    return nullptr;
}

// The item of that name in the same tree row as `rowItem`.
QQuickItem* inRow(const QString& name, QQuickItem* rowItem)
{
    QList<QQuickItem*> found;
    collectQuickItems(window()->contentItem(), name, found);
    const qreal y = rowItem->mapToScene(QPointF(0, rowItem->height() / 2)).y();
    for (QQuickItem* it : found) {
        const QPointF top = it->mapToScene(QPointF(0, 0));
        if (shown(it) && y >= top.y() && y <= top.y() + it->height()) {
            return it;
        }
    }
    return nullptr;
}

void clickItem(QQuickItem* it)
{
    ASSERT_NE(it, nullptr);
    QTest::mouseClick(window(), Qt::LeftButton, Qt::NoModifier,
                      it->mapToScene(QPointF(it->width() / 2, it->height() / 2)).toPoint());
    QCoreApplication::processEvents();
}

class SencWidgetPagesTest : public ::testing::Test {
public:
    static void SetUpTestSuite()
    {
        ecs_test::QmlWarnings::install();
        g_sencWidgetPagesApp = new ecs_test::StartedApplication;
        // A stick holding an exchange set, a permit file and a file that only looks like a
        // certificate; the set's catalogue is all the search needs to recognise it.
        const QString stick = g_sencWidgetPagesApp->systemRoot() + "/media/STICK";
        writeFile(stick + "/ENC_ROOT/CATALOG.031", "not read by a search");
        writeFile(stick + "/PERMIT.TXT", ":DATE 20250101 00:00\n");
        writeFile(stick + "/IHO.CRT", "no certificate");
        // The demonstration medium: a set of two cells that installs, its permits and an IHO
        // certificate.
        copyTree(":/platform/sdk/sample/SAMPLE", g_sencWidgetPagesApp->systemRoot() + "/media/SAMPLE");
        g_sencWidgetPagesApp->start();
        // This console holds the master role.
        g_masterSlave = new QQmlPropertyMap;
        g_masterSlave->insert("isMaster", true);
        gui()->engine()->rootContext()->setContextProperty("MasterSlaveHandler", g_masterSlave);
    }
    static void TearDownTestSuite()
    {
        delete g_sencWidgetPagesApp;
        g_sencWidgetPagesApp = nullptr;
        delete g_masterSlave;
        g_masterSlave = nullptr;
        ecs_test::QmlWarnings::remove();
    }
    void SetUp() override
    {
        ASSERT_NE(window(), nullptr);
        ASSERT_NE(centre(), nullptr);
        ecs_test::QmlWarnings::take();
    }
    void TearDown() override
    {
        const QStringList warnings = ecs_test::QmlWarnings::take();
        EXPECT_TRUE(warnings.isEmpty()) << warnings.join("\n").toStdString();
    }

    static QString stick() { return QDir(g_sencWidgetPagesApp->systemRoot() + "/media/STICK").absolutePath(); }

    static void openCollection()
    {
        QObject* basement = item("basement");
        ASSERT_NE(basement, nullptr);
        if (basement->property("currentName").toString() != "SencWidget") {
            QMetaObject::invokeMethod(basement, "showBasementWidget", Q_ARG(QVariant, QVariant("SencWidget")),
                                      Q_ARG(QVariant, QVariant(true)));
        }
        ASSERT_TRUE(ecs_test::waitUntil([] { return shown(item("sencWidgetRoot")); }));
        item("sencWidgetRoot")->setProperty("mode", 0);
        // Each test reads only the texts it caused.
        QMetaObject::invokeMethod(item("sencInfoLine"), "hide");
        ASSERT_TRUE(ecs_test::waitUntil([] { return mode() == 0 && shown(item("sencCollectionBar")); }));
    }
    // Opens an installation page from the collection and waits for its own search to end.
    static void openPage(const QString& button, int expectedMode)
    {
        openCollection();
        click(button);
        ASSERT_TRUE(ecs_test::waitUntil([&] { return mode() == expectedMode; }));
        ASSERT_TRUE(ecs_test::waitUntil([] { return !centre()->isSearching() && item("sencSearchButton") != nullptr; }));
        QCoreApplication::processEvents();
    }
};

TEST_F(SencWidgetPagesTest, CollectionShowsItsTitleAndTheInstallButtons)
{
    openCollection();
    EXPECT_EQ(item("sencWidgetTitle")->property("text").toString(), "Charts collection");
    EXPECT_TRUE(item("sencInstallChartMode")->isEnabled());
}

// A backup console installs nothing: the install buttons follow the master role.
TEST_F(SencWidgetPagesTest, InstallButtonsFollowTheMasterRole)
{
    openCollection();
    g_masterSlave->insert("isMaster", false);
    QCoreApplication::processEvents();
    for (const char* name : {"sencInstallChartMode", "sencInstallPermitMode", "sencInstallCertMode"}) {
        EXPECT_FALSE(item(name)->isEnabled()) << name;
    }
    EXPECT_TRUE(item("sencLogbookMode")->isEnabled());
    g_masterSlave->insert("isMaster", true);
    QCoreApplication::processEvents();
    for (const char* name : {"sencInstallChartMode", "sencInstallPermitMode", "sencInstallCertMode"}) {
        EXPECT_TRUE(item(name)->isEnabled()) << name;
    }
}

TEST_F(SencWidgetPagesTest, ChartPageListsTheExchangeSetWithItsKindAndEncryption)
{
    openPage("sencInstallChartMode", 1);
    EXPECT_EQ(item("sencWidgetTitle")->property("text").toString(), "Install ENC");
    const QString hit = stick() + "/ENC_ROOT|Type:ENC Encryption:Unencrypted";
    ASSERT_TRUE(ecs_test::waitUntil([&] { return rows().contains(hit); })) << rows().join("\n").toStdString();
    EXPECT_EQ(item("sencSearchButton")->property("text").toString(), "Find Charts");
    // Nothing is selected when the page opens, so nothing can be installed yet.
    EXPECT_FALSE(item("sencInstallButton")->isEnabled());
    screenshot("senc_install_enc");

    // A new search lists the same set again, once.
    click("sencSearchButton");
    ASSERT_TRUE(ecs_test::waitUntil([] { return !centre()->isSearching(); }));
    ASSERT_TRUE(ecs_test::waitUntil([&] { return rows().contains(hit); }));
    EXPECT_EQ(rows().count(hit), 1);

    // Selecting the row and Install opens the dataset-name dialog.
    QList<QQuickItem*> found;
    collectQuickItems(window()->contentItem(), "sencHitRow", found);
    for (QQuickItem* row : found) {
        if (row->property("firstLine").toString() == stick() + "/ENC_ROOT") {
            QTest::mouseClick(window(), Qt::LeftButton, Qt::NoModifier, row->mapToScene(QPointF(20, 5)).toPoint());
        }
    }
    click("sencInstallButton");
    ASSERT_TRUE(ecs_test::waitUntil([] { return shown(item("datasetNameDialog")); }));
    screenshot("senc_dataset_name_dialog");
    click("datasetNameCancel");
    EXPECT_FALSE(shown(item("datasetNameDialog")));

    click("sencBackButton");
    EXPECT_TRUE(ecs_test::waitUntil([] { return mode() == 0; }));
}

TEST_F(SencWidgetPagesTest, PermitAndCertificatePagesListTheirFiles)
{
    openPage("sencInstallPermitMode", 2);
    ASSERT_TRUE(ecs_test::waitUntil([] { return rows().contains(stick() + "/PERMIT.TXT"); }))
        << rows().join("\n").toStdString();
    EXPECT_EQ(item("sencSearchButton")->property("text").toString(), "Find permits");

    // A file that is no certificate has no description: its row shows the path only.
    openPage("sencInstallCertMode", 3);
    ASSERT_TRUE(ecs_test::waitUntil([] { return rows().contains(stick() + "/IHO.CRT"); }))
        << rows().join("\n").toStdString();
    EXPECT_EQ(item("sencSearchButton")->property("text").toString(), "Find certificates");
    // The sample medium's certificate is described on its second line.
    const QString sample = QDir(g_sencWidgetPagesApp->systemRoot() + "/media/SAMPLE/IHO.CRT").absolutePath();
    const QRegularExpression described("^IHO SA: " + QRegularExpression::escape(sample) +
                                       "\\|begin:[0-9.]+, end:[0-9.]+, IHO, Not installed, Valid$");
    ASSERT_TRUE(ecs_test::waitUntil([&] { return !rows().filter(described).isEmpty(); })) << rows().join("\n").toStdString();
    screenshot("senc_install_certificate");
}

TEST_F(SencWidgetPagesTest, InformationLineShowsTheCentresTexts)
{
    openCollection();
    emit centre()->showInfo("The installation was successful.");
    ASSERT_TRUE(ecs_test::waitUntil([] { return shown(item("sencInfoLine")); }));
    EXPECT_EQ(item("infoLineText")->property("text").toString(), "The installation was successful.");
    emit centre()->reportReceived(false);
    EXPECT_EQ(item("infoLineText")->property("text").toString(), "The report could not be compiled.");
}

// The search button cancels a running search: "Cancel" while it runs, "Canceling..." once
// clicked, and back to "Find Charts" when the search has ended.
TEST_F(SencWidgetPagesTest, SearchButtonCancelsTheRunningSearch)
{
    platform::SencManagerStandIn& engine = *g_sencWidgetPagesApp->sdk->sdkManager()->sencManager();
    openCollection();
    engine.holdMediaInfo();
    click("sencInstallChartMode");
    ASSERT_TRUE(engine.waitForMediaInfoHeld(5000));
    ASSERT_TRUE(ecs_test::waitUntil([] { return item("sencSearchButton") != nullptr && centre()->isSearching(); }));
    ASSERT_TRUE(ecs_test::waitUntil([] { return item("sencSearchButton")->property("text").toString() == "Cancel"; }));
    EXPECT_TRUE(shown(item("sencBusy")));
    click("sencSearchButton");
    EXPECT_EQ(item("sencSearchButton")->property("text").toString(), "Canceling...");
    engine.releaseMediaInfo();
    ASSERT_TRUE(ecs_test::waitUntil([] { return !centre()->isSearching(); }));
    ASSERT_TRUE(ecs_test::waitUntil([] { return item("sencSearchButton")->property("text").toString() == "Find Charts"; }));
    EXPECT_FALSE(shown(item("sencBusy")));
    click("sencBackButton");
}

// The dataset-name dialog keeps refused names to itself; an accepted name starts the
// installation, whose outcome reaches the information line.
TEST_F(SencWidgetPagesTest, DatasetNameDialogStartsTheInstallationWithAnAcceptedName)
{
    openPage("sencInstallChartMode", 1);
    const QString set = stick() + "/ENC_ROOT";
    ASSERT_TRUE(ecs_test::waitUntil([&] { return rows().contains(set + "|Type:ENC Encryption:Unencrypted"); }));
    QList<QQuickItem*> found;
    collectQuickItems(window()->contentItem(), "sencHitRow", found);
    for (QQuickItem* row : found) {
        if (row->property("firstLine").toString() == set) {
            QTest::mouseClick(window(), Qt::LeftButton, Qt::NoModifier, row->mapToScene(QPointF(20, 5)).toPoint());
        }
    }
    click("sencInstallButton");
    ASSERT_TRUE(ecs_test::waitUntil([] { return shown(item("datasetNameDialog")); }));
    QQuickItem* box = item("datasetNameBox");
    ASSERT_NE(box, nullptr);

    bool installStarted = false;
    QObject::connect(centre(), &SencWidgetModel::isInstallingChanged, box, [&installStarted] { installStarted = true; });
    for (const QString& refused : {QString(), QString("a/b"), QString(41, QChar('x')), QString("name with blank")}) {
        box->setProperty("editText", refused);
        click("datasetNameApply");
        EXPECT_TRUE(shown(item("datasetNameDialog"))) << refused.toStdString();
    }
    QCoreApplication::processEvents();
    EXPECT_FALSE(installStarted);

    // The catalogue is not ISO 8211: the engine refuses the set and says why.
    box->setProperty("editText", QString::fromUtf8("Гавань_2-ё"));
    EXPECT_TRUE(box->property("acceptableInput").toBool());
    click("datasetNameApply");
    EXPECT_FALSE(shown(item("datasetNameDialog")));
    ASSERT_TRUE(ecs_test::waitUntil([&] { return installStarted && !centre()->isInstalling(); }));
    // The summary follows the failure notice on the information line.
    EXPECT_TRUE(ecs_test::waitUntil([] {
        return shown(item("sencInfoLine")) && item("infoLineText")->property("text").toString() ==
                                                  "The installation passed with errors (see installation log).";
    })) << item("infoLineText")->property("text").toString().toStdString();
    screenshot("senc_install_refused");
    click("sencBackButton");
}

// A navigator on the master console installs the sample medium's set under a name of their own,
// finds it in the charts collection and on the chart, and deletes it again.
TEST_F(SencWidgetPagesTest, SampleSetIsInstalledFoundFramedAndDeleted)
{
    openCollection();
    // Drawn taller, as a navigator would drag it, so that every row is in view.
    QMetaObject::invokeMethod(item("basement"), "maximize");
    QQuickItem* tree = item("chartCollectionTree");
    ASSERT_NE(tree, nullptr);
    auto* model = qobject_cast<SencTreeModel*>(gui()->engine()->rootContext()->contextProperty("SencTreeModel").value<QObject*>());
    ASSERT_NE(model, nullptr);
    ASSERT_TRUE(ecs_test::waitUntil([&] { return textItem(tree, "VL_SOUND") != nullptr; }));
    EXPECT_TRUE(item("encsPage")->property("today").toString().size() >= 8);

    openPage("sencInstallChartMode", 1);
    const QString set = QDir(g_sencWidgetPagesApp->systemRoot() + "/media/SAMPLE/ENC_ROOT").absolutePath();
    ASSERT_TRUE(ecs_test::waitUntil([&] { return rows().contains(set + "|Type:ENC Encryption:Unencrypted"); }))
        << rows().join("\n").toStdString();
    QList<QQuickItem*> found;
    collectQuickItems(window()->contentItem(), "sencHitRow", found);
    for (QQuickItem* row : found) {
        if (row->property("firstLine").toString() == set) {
            QTest::mouseClick(window(), Qt::LeftButton, Qt::NoModifier, row->mapToScene(QPointF(20, 5)).toPoint());
        }
    }
    click("sencInstallButton");
    ASSERT_TRUE(ecs_test::waitUntil([] { return shown(item("datasetNameDialog")); }));
    item("datasetNameBox")->setProperty("editText", QString("Harbour_2"));
    click("datasetNameApply");
    ASSERT_TRUE(ecs_test::waitUntil([] {
        return !centre()->isInstalling() && shown(item("sencInfoLine")) &&
               item("infoLineText")->property("text").toString() == "The installation was successful.";
    })) << item("infoLineText")->property("text").toString().toStdString();
    click("sencBackButton");
    ASSERT_TRUE(ecs_test::waitUntil([] { return mode() == 0; }));

    // The collection reloads when it is shown again; the new dataset is a row of its own.
    tree = item("chartCollectionTree");
    ASSERT_TRUE(ecs_test::waitUntil([&] { return textItem(tree, "Harbour_2") != nullptr; }));
    QModelIndex harbour;
    for (int i = 0; i < model->rowCount(); ++i) {
        if (model->getNameByIndex(model->index(i, 0)) == "Harbour_2") {
            harbour = model->index(i, 0);
        }
    }
    ASSERT_TRUE(harbour.isValid());
    EXPECT_EQ(model->rowCount(harbour), 2);
    QMetaObject::invokeMethod(tree, "expand", Q_ARG(QVariant, QVariant::fromValue(harbour)));
    ASSERT_TRUE(ecs_test::waitUntil([&] { return textItem(tree, "VL500001") != nullptr; }));

    // Its frames on the chart, from the frame icon of its row.
    QQuickItem* nameCell = textItem(tree, "Harbour_2");
    clickItem(inRow("coverIcon", nameCell));
    EXPECT_EQ(model->data(harbour, 267).toInt(), 0);
    auto* layer = dynamic_cast<platform::CellBoundaryLayerStandIn*>(
        gui()->getScene("main", 0)->getSDKScene()->getSceneLayer(10));
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->shownCount(), 2u);
    // A row whose frames are all drawn switches them off; one partly drawn switches them on.
    clickItem(inRow("coverIcon", textItem(tree, "Harbour_2")));
    EXPECT_EQ(model->data(harbour, 267).toInt(), 1);
    EXPECT_EQ(layer->shownCount(), 0u);
    clickItem(inRow("coverIcon", textItem(tree, "VL500002")));
    EXPECT_EQ(model->data(harbour, 267).toInt(), 2);
    clickItem(inRow("coverIcon", textItem(tree, "Harbour_2")));
    EXPECT_EQ(model->data(harbour, 267).toInt(), 0);
    EXPECT_EQ(layer->shownCount(), 2u);
    // The same for the display of the cells.
    clickItem(inRow("showIcon", textItem(tree, "VL500002")));
    EXPECT_EQ(model->data(harbour, 268).toInt(), 2);
    clickItem(inRow("showIcon", textItem(tree, "Harbour_2")));
    EXPECT_EQ(model->data(harbour, 268).toInt(), 0);
    // The location icon of a cell row centres the chart on it.
    clickItem(inRow("locationIcon", textItem(tree, "VL500001")));
    QGeoCoordinate centre;
    ASSERT_TRUE(gui()->getScene("main", 0)->getSDKScene()->getSceneCenter(centre));
    EXPECT_NEAR(centre.latitude(), 59.9, 0.01);
    EXPECT_NEAR(centre.longitude(), 10.68, 0.01);
    clickItem(textItem(tree, "Harbour_2"));
    screenshot("senc_charts_collection");

    // Deleted through the dialog; the summary reaches the information line.
    click("sencDeleteButton");
    ASSERT_TRUE(ecs_test::waitUntil([] { return shown(item("deleteDatasetDialog")); }));
    EXPECT_EQ(item("deleteDatasetTitle")->property("text").toString(), "Delete dataset: Harbour_2?");
    EXPECT_FALSE(tree->isEnabled());
    screenshot("senc_delete_dialog");
    click("deleteDatasetApply");
    ASSERT_TRUE(ecs_test::waitUntil([] {
        return shown(item("sencInfoLine")) && item("infoLineText")->property("text").toString() == "Charts successfully deleted";
    })) << item("infoLineText")->property("text").toString().toStdString();
    EXPECT_TRUE(ecs_test::waitUntil([&] { return textItem(tree, "Harbour_2") == nullptr; }));
    EXPECT_FALSE(item("sencDeleteButton")->isEnabled());
}

// Pre-installed datasets cannot be deleted, and a backup console deletes nothing.
TEST_F(SencWidgetPagesTest, DeleteFollowsTheDatasetAndTheMasterRole)
{
    openCollection();
    QMetaObject::invokeMethod(item("basement"), "maximize");
    QQuickItem* tree = item("chartCollectionTree");
    ASSERT_TRUE(ecs_test::waitUntil([&] { return textItem(tree, "OVERVIEW") != nullptr; }));
    clickItem(textItem(tree, "OVERVIEW"));
    EXPECT_FALSE(item("sencDeleteButton")->isEnabled());
    clickItem(textItem(tree, "VL_SOUND"));
    EXPECT_TRUE(item("sencDeleteButton")->isEnabled());
    g_masterSlave->insert("isMaster", false);
    QCoreApplication::processEvents();
    EXPECT_FALSE(item("sencDeleteButton")->isEnabled());
    g_masterSlave->insert("isMaster", true);
    QCoreApplication::processEvents();
}

// The column widths are kept under "ChartCollectionTree"; a stored list of another length is
// not applied.
TEST_F(SencWidgetPagesTest, CollectionColumnWidthsAreKept)
{
    auto* widths = gui()->m_tableViewManager;
    ASSERT_NE(widths, nullptr);
    auto column = [](int index) {
        QVariant col;
        QMetaObject::invokeMethod(item("chartCollectionTree"), "getColumn", Q_RETURN_ARG(QVariant, col),
                                  Q_ARG(QVariant, index));
        return col.value<QObject*>();
    };
    auto columnWidth = [&column](int index) {
        QObject* col = column(index);
        return col != nullptr ? col->property("width").toInt() : -1;
    };
    auto reopen = [] {
        item("sencWidgetRoot")->setProperty("mode", 1);
        ASSERT_TRUE(ecs_test::waitUntil([] { return item("chartCollectionTree") == nullptr; }));
        openCollection();
        ASSERT_TRUE(ecs_test::waitUntil([] { return item("chartCollectionTree") != nullptr; }));
    };
    openCollection();
    const int defaultName = columnWidth(3);
    ASSERT_GT(defaultName, 0);
    widths->setColumnsWidth("ChartCollectionTree", {60, 30, 30, 222, 80});
    reopen();
    // The page applies what it finds once its columns exist.
    ASSERT_TRUE(ecs_test::waitUntil([] { return !item("encsPage")->property("restoring").toBool(); }));
    EXPECT_EQ(columnWidth(3), defaultName);

    QVector<int> stored;
    for (int i = 0; i < 13; ++i) {
        stored << 40 + i;
    }
    widths->setColumnsWidth("ChartCollectionTree", stored);
    reopen();
    ASSERT_TRUE(ecs_test::waitUntil([] { return !item("encsPage")->property("restoring").toBool(); }));
    EXPECT_EQ(columnWidth(3), 43);
    EXPECT_EQ(columnWidth(12), 52);
    // A width changed on the page is stored with all the others.
    QObject* name = column(3);
    ASSERT_NE(name, nullptr);
    name->setProperty("width", 180);
    const QVector<int> after = widths->getColumnsWidth("ChartCollectionTree");
    ASSERT_EQ(after.size(), 13);
    EXPECT_EQ(after[3], 180);
    EXPECT_EQ(after[12], 52);
}

} // namespace
