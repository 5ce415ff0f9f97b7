/*
 * Loads the manual-update QML pages into a real window, drives them with simulated clicks and
 * keys, and checks what reaches the C++ models behind them. The fixture's show() builds an engine,
 * hands it the models as context properties and waits for the window; a test then finds items by
 * name, acts on them and reads the model back. The object editor is replaced by a recorder that
 * keeps the calls the pages make. QML warnings are collected from SetUp to TearDown, so a page
 * that behaves well but warns still fails its test.
 */
#include <gtest/gtest.h>

#include <QQmlApplicationEngine>
#include <QQmlContext>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <QVariantList>

#include <memory>

#include "AppModules.h"
#include "GUI/ManualUpdates/Add/ManualUpdatesDictionaryModel.h"
#include "GUI/ManualUpdates/Editor/ManualUpdatesAttributesModel.h"
#include "GUI/ManualUpdates/Editor/ManualUpdatesSlavesEditorModel.h"
#include "QmlWarnings.h"
#include "QuickPageHelpers.h"
#include "TestUtils.h"

namespace {

using velmora::ecs::gui::ManualUpdatesAttributesModel;
using velmora::ecs::gui::ManualUpdatesDictionaryModel;
using velmora::ecs::gui::ManualUpdatesSlavesEditorModel;
using ecs_test::findQuickItem;

// The object editor as the pages call it.
class RecordingObjectEditor : public QObject {
    Q_OBJECT
public:
    // Theme and class are joined into one string, so a test can compare the whole sequence of
    // requests with a single list.
    Q_INVOKABLE void loadObjectTemplate(const QString& theme, const QString& className)
    {
        loaded << theme + "/" + className;
    }
    // Every call is kept in order, so a test can look at the first activation apart from later
    // ones.
    Q_INVOKABLE void setWidgetActive(bool active) { activity << active; }
    Q_INVOKABLE void btnSaveSlavesClicked() { ++savedSlaves; }
    QStringList loaded;
    QList<bool> activity;
    int savedSlaves = 0;
};

// Builds the template side of an attribute. The kinds used here get different editors: 1 text, 2
// drop-down, 3 and 5 number, 4 date, 6 periodic date. A listed attribute holds a QVariantList with
// one editor for each value, an unlisted one a single value.
MU::AttributeDescription description(const std::wstring& name, int kind, bool listed, QVariant value, bool mandatory = false)
{
    MU::AttributeDescription d;
    d.name = name;
    d.valueKind = kind;
    d.listed = listed;
    d.defaultValue = value;
    d.mandatory = mandatory;
    // The stored value is the number and the text is only shown, so 3 appears as "red" and 4 as
    // "green".
    if (kind == 2) {
        d.enumValues = {{L"red", 3}, {L"green", 4}};
    }
    return d;
}

// The name ties a value to its description, so it is copied from there instead of being typed a
// second time.
MU::AttributeObject value(const MU::AttributeDescription& d, QVariant v)
{
    MU::AttributeObject a;
    a.name = d.name;
    a.value = v;
    return a;
}

// One window per test, holding the page under test; the models come in as context names.
class ManualUpdatesPagesTest : public ::testing::Test {
protected:
    void SetUp() override { ecs_test::QmlWarnings::install(); }
    void TearDown() override
    {
        // The engine goes first, while warnings are still collected, so those raised as the page
        // is torn down count too. The window belongs to the engine, so its pointer is dead from
        // here on.
        engine.reset();
        const QStringList warnings = ecs_test::QmlWarnings::take();
        ecs_test::QmlWarnings::remove();
        EXPECT_TRUE(warnings.isEmpty()) << warnings.join("\n").toStdString();
    }

    // Wraps the page's QML in a window of fixed size and loads it. The models stay owned by the
    // caller; the engine only gets pointers to them.
    void show(const QByteArray& content, const QMap<QString, QObject*>& models)
    {
        engine = std::make_unique<QQmlApplicationEngine>();
        // The names must be known before the load, because the page's bindings look them up while
        // it is being created.
        for (auto it = models.begin(); it != models.end(); ++it) {
            engine->rootContext()->setContextProperty(it.key(), it.value());
        }
        engine->loadData("import QtQuick 2.15\nimport QtQuick.Controls 2.15\n"
                         "import \"qrc:/common/qml/ManualUpdates/ManualUpdates\"\n"
                         "ApplicationWindow { visible: true; width: 1280; height: 800; color: \"#1b2733\"\n"
                         + content + "\n}");
        // A QML error leaves no root object behind, so a page that does not compile stops here
        // instead of at a missing item later.
        ASSERT_FALSE(engine->rootObjects().isEmpty());
        window = qobject_cast<QQuickWindow*>(engine->rootObjects().first());
        ASSERT_NE(window, nullptr);
        // Clicks and key presses need a window that is really on screen.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    }
    QQuickItem* item(const QString& name) const { return findQuickItem(window->contentItem(), name); }
    // Items of popups live on the window's overlay, beside the content.
    QQuickItem* anyItem(const QString& name) const
    {
        // The page content has precedence; the overlay is searched only when the content holds no
        // item of that name.
        QQuickItem* found = item(name);
        if (found == nullptr) {
            auto* overlay = window->property("overlay").value<QQuickItem*>();
            found = findQuickItem(overlay, name);
        }
        return found;
    }
    // Waits up to ten seconds for the item to appear and then to come to rest. The lookup is
    // repeated on each poll, since delegates and popups may be created only after the wait has
    // begun.
    QQuickItem* shown(const QString& name) const
    {
        EXPECT_TRUE(ecs_test::waitUntil([&] { return ecs_test::shownOnPage(anyItem(name)); }, 10000)) << name.toStdString();
        QQuickItem* it = anyItem(name);
        ecs_test::settleItem(it);
        return it;
    }
    // Takes a lookup rather than an item, so an item that is recreated during the wait is found
    // again.
    void click(const QString& name)
    {
        ASSERT_TRUE(ecs_test::clickWhenClickable(window, [&] { return anyItem(name); }, Qt::NoModifier, 10000))
            << name.toStdString();
    }
    // Key events are sent to the window, which passes them to the item with focus, so focus is
    // forced first. With times at 0 the item gets the focus but no key.
    void key(QQuickItem* it, Qt::Key k, int times = 1)
    {
        it->forceActiveFocus();
        for (int i = 0; i < times; ++i) {
            QTest::keyClick(window, k);
        }
        QCoreApplication::processEvents();
    }

    // Owns the window as its root object; the pointer below is only borrowed from it.
    std::unique_ptr<QQmlApplicationEngine> engine;
    QQuickWindow* window = nullptr;
};

TEST_F(ManualUpdatesPagesTest, TheDictionaryPageListsTheCatalogueThemes)
{
    // Declared before the model, so the modules are still alive when the model is destroyed.
    ecs_test::AppModules modules;
    ManualUpdatesDictionaryModel dictionary;
    RecordingObjectEditor editor;
    show("ManUpdDictionaryPage { anchors.fill: parent }",
         {{"ManualUpdatesDictionaryModel", &dictionary}, {"ManualUpdatesObjectEditorModel", &editor}});
    for (const char* theme : {"Buoys", "Depths", "Lights", "Mariners Objects", "Wrecks and obstructions"}) {
        shown(QString("theme_") + theme);
    }
    // The way back belongs to the cell table's use of the page, which comes at the end of this
    // test.
    EXPECT_FALSE(ecs_test::shownOnPage(item("dictionaryPage.back")));
    click("theme_Wrecks and obstructions");
    QQuickItem* wrecks = shown("class_Wrecks and obstructions_WRECKS");
    QQuickItem* obstructions = shown("class_Wrecks and obstructions_OBSTRN");
    ASSERT_NE(wrecks, nullptr);
    ASSERT_NE(obstructions, nullptr);
    // Both class buttons of a theme share one width, whatever the length of their texts.
    EXPECT_EQ(wrecks->width(), obstructions->width());
    click("theme_Mariners Objects");
    shown("class_Mariners Objects_Circle");
    ecs_test::saveScreenshot(window, "manual_updates_dictionary_page");
    click("class_Mariners Objects_Circle");
    // An exact comparison: opening the two themes has loaded nothing, and the click on the class
    // has loaded once.
    EXPECT_EQ(editor.loaded, QStringList{"Mariners Objects/Circle"});

    // The cell table's request: manual-update mode, without the mariner's own theme.
    dictionary.asyncLoadDictionary(true);
    shown("dictionaryPage.back");
    // The load is asynchronous, so the old list may still stand for a while. The theme has to
    // vanish as an item, not just be hidden, and the next line checks that the others came back.
    ASSERT_TRUE(ecs_test::waitUntil([&] { return item("theme_Mariners Objects") == nullptr; }, 10000));
    shown("theme_Buoys");
}

TEST_F(ManualUpdatesPagesTest, AttributeEditorsOfEveryKind)
{
    ManualUpdatesAttributesModel model;
    // One attribute for each editor, with edge values among them: "Colour" is listed and has two
    // values, "Category" is mandatory and holds 4 against a default of 3, and "End" is a date of
    // only seven digits.
    const auto name = description(L"Name", 1, false, "");
    const auto colour = description(L"Colour", 2, true, QVariantList{});
    const auto category = description(L"Category", 2, false, 3, true);
    const auto depth = description(L"Depth", 3, false, 0);
    const auto start = description(L"Start", 4, false, "");
    const auto end = description(L"End", 4, false, "");
    const auto period = description(L"Period", 6, false, "");
    model.setAttributesInfo({name, colour, category, depth, start, end, period},
                            {value(name, "Tarnvik"), value(colour, QVariantList{3, 4}), value(category, 4),
                             value(depth, 12), value(start, "20260228"), value(end, "2026228"), value(period, "--07")});
    show("ManUpdAttributesTable { anchors.fill: parent; attributesModel: TestAttributes }", {{"TestAttributes", &model}});

    // The text editor stops at 50 characters.
    QQuickItem* text = shown("Name.text");
    text->forceActiveFocus();
    // Selecting everything lets the first key replace "Tarnvik"; otherwise its seven letters would
    // use up part of the 50 and the expected text would differ.
    QMetaObject::invokeMethod(text, "selectAll");
    for (int i = 0; i < 60; ++i) {
        QTest::keyClick(window, 'n');
    }
    QCoreApplication::processEvents();
    EXPECT_EQ(model.getAttributeValues()[0].value.toString(), QString(50, QChar('n')));

    // A listed drop-down offers "Delete" first, which takes that value away.
    QQuickItem* combo = shown("Colour.combo_0");
    EXPECT_EQ(combo->property("displayText").toString(), "red");
    // Three entries: "Delete", "red" and "green".
    EXPECT_EQ(combo->property("count").toInt(), 3);
    QString firstText;
    QMetaObject::invokeMethod(combo, "textAt", Q_RETURN_ARG(QString, firstText), Q_ARG(int, 0));
    EXPECT_EQ(firstText, "Delete");
    QQuickItem* second = shown("Colour.combo_1");
    EXPECT_EQ(second->property("displayText").toString(), "green");
    // One step up from "green" in the second drop-down turns the stored list {3, 4} into {3}.
    key(second, Qt::Key_Up);
    ASSERT_TRUE(ecs_test::waitUntil([&] { return model.getAttributeValues()[1].value.toList() == QVariantList{3}; }))
        << model.getAttributeValues()[1].value.toList().size();
    // An unlisted one offers the enumerated values only.
    QQuickItem* mandatory = shown("Category.combo_0");
    // Without "Delete" just the two enumerated values remain, and the shown one comes from the
    // stored 4, not from the default 3.
    EXPECT_EQ(mandatory->property("count").toInt(), 2);
    EXPECT_EQ(mandatory->property("displayText").toString(), "green");

    // A mandatory attribute, and the periodic date, have no remove button.
    EXPECT_TRUE(ecs_test::shownOnPage(item("Name.remove")));
    EXPECT_TRUE(ecs_test::shownOnPage(item("Depth.remove")));
    EXPECT_TRUE(ecs_test::shownOnPage(item("Start.remove")));
    EXPECT_FALSE(ecs_test::shownOnPage(item("Category.remove")));
    // The periodic date has no such item at all, while the mandatory attribute above is only
    // required not to show one.
    EXPECT_EQ(item("Period.remove"), nullptr);
    click("Depth.remove");
    ASSERT_TRUE(ecs_test::waitUntil([&] { return model.rowCount() == 6; }));
    // A removed attribute becomes available for adding again. Seven rows have become six, and
    // "Depth" is so far the only one taken out.
    EXPECT_EQ(model.availableAttributes(), QStringList{"Depth"});
    click("Name.remove");
    ASSERT_TRUE(ecs_test::waitUntil([&] { return model.rowCount() == 5; }));

    // The date editor shows eight-digit dates with dots and anything else as nothing.
    EXPECT_EQ(shown("Start.date_0")->property("text").toString(), "2026.02.28");
    EXPECT_EQ(shown("End.date_0")->property("text").toString(), "");
    EXPECT_EQ(shown("Period.perdate_0")->property("text").toString(), "--07");
}

TEST_F(ManualUpdatesPagesTest, TheNumberEditorStaysWithinItsRange)
{
    ManualUpdatesAttributesModel model;
    const auto depth = description(L"Depth", 3, false, 0);
    const auto height = description(L"Height", 5, true, QVariantList{});
    // "Depth" starts one below its upper limit, and the second "Height" value starts at the lower
    // one, so a few keys reach both ends.
    model.setAttributesInfo({depth, height}, {value(depth, 99999999), value(height, QVariantList{1, 0})});
    show("ManUpdAttributesTable { anchors.fill: parent; attributesModel: TestAttributes }", {{"TestAttributes", &model}});
    QQuickItem* spin = shown("Depth.number_0");
    EXPECT_EQ(spin->property("from").toInt(), 0);
    EXPECT_EQ(spin->property("to").toInt(), 100000000);
    // The first press goes from 99999999 to 100000000; the other two must change nothing.
    key(spin, Qt::Key_Up, 3);
    ASSERT_TRUE(ecs_test::waitUntil([&] { return model.getAttributeValues()[0].value.toInt() == 100000000; }));
    EXPECT_EQ(spin->property("value").toInt(), 100000000);
    QQuickItem* second = shown("Height.number_1");
    key(second, Qt::Key_Down, 2);
    // Gives a late write the chance to arrive before the checks that nothing has changed.
    QCoreApplication::processEvents();
    EXPECT_EQ(second->property("value").toInt(), 0);
    EXPECT_EQ(model.getAttributeValues()[1].value.toList(), (QVariantList{1, 0}));
    // The list may hold equal numbers: raising the 0 gives {1, 1}, and both entries stay.
    key(second, Qt::Key_Up);
    ASSERT_TRUE(ecs_test::waitUntil([&] { return model.getAttributeValues()[1].value.toList() == QVariantList{1, 1}; }));
}

TEST_F(ManualUpdatesPagesTest, ThePeriodicDatePickerGivesTheThreeForms)
{
    ManualUpdatesAttributesModel model;
    const auto period = description(L"Period", 6, false, "");
    model.setAttributesInfo({period}, {value(period, "")});
    show("ManUpdAttributesTable { anchors.fill: parent; attributesModel: TestAttributes }", {{"TestAttributes", &model}});
    // Reads the model afresh at each call, so it can be polled while the picker's result is on its
    // way.
    auto stored = [&] { return model.getAttributeValues()[0].value.toString(); };
    auto spin = [&](const char* part) { return shown(QString("Period.picker.") + part); };

    // A 0 marks a part that the form does not use; the loop then expects its spin box to be
    // disabled. The mask is the text that "Apply" must store.
    struct Case {
        const char* form;
        int year, month, day;
        QString mask;
    };
    // The forms without a year put two dashes in its place: 3 March gives "--0303" and July alone
    // gives "--07".
    const std::vector<Case> cases = {
        {"full", 2026, 2, 28, "20260228"},
        {"dayOfYear", 0, 3, 3, "--0303"},
        {"monthOfYear", 0, 7, 0, "--07"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.form);
        click("Period.perdate_0");
        click(QString("Period.picker.") + c.form);
        EXPECT_EQ(spin("year")->isEnabled(), c.year != 0);
        EXPECT_EQ(spin("day")->isEnabled(), c.day != 0);
        // The year is set first, since a later change of it would put the day back to 1. It is set
        // as a property, which spares stepping through the years by key.
        if (c.year != 0) {
            spin("year")->setProperty("value", c.year);
        }
        // The month begins at 1 in each round, so July takes six presses. It must come before the
        // day, because changing it resets the day and sets its upper limit.
        key(spin("month"), Qt::Key_Up, c.month - 1);
        if (c.day != 0) {
            key(spin("day"), Qt::Key_Up, c.day - 1);
        }
        click("Period.picker.apply");
        ASSERT_TRUE(ecs_test::waitUntil([&] { return stored() == c.mask; })) << stored().toStdString();
    }

    // The day ends with the month; a change of month or year starts it again at 1.
    click("Period.perdate_0");
    spin("year")->setProperty("value", 2024);
    key(spin("month"), Qt::Key_Up);
    // One press has moved January to February, and 2024 is a leap year, so the day may go up to
    // 29. The forty presses that follow stop there.
    EXPECT_EQ(spin("day")->property("to").toInt(), 29);
    key(spin("day"), Qt::Key_Up, 40);
    EXPECT_EQ(spin("day")->property("value").toInt(), 29);
    spin("year")->setProperty("value", 2026);
    EXPECT_EQ(spin("day")->property("to").toInt(), 28);
    EXPECT_EQ(spin("day")->property("value").toInt(), 1);
    // The day stands at 5 before the month changes to March, so the 1 expected below can only come
    // from the reset.
    key(spin("day"), Qt::Key_Up, 4);
    key(spin("month"), Qt::Key_Up);
    EXPECT_EQ(spin("day")->property("value").toInt(), 1);
    EXPECT_EQ(spin("day")->property("to").toInt(), 31);
    click("Period.picker.cancel");
    ASSERT_TRUE(ecs_test::waitUntil([&] { return !ecs_test::shownOnPage(anyItem("Period.picker.apply")); }));
    // Cancelling leaves what the last round of the loop stored.
    EXPECT_EQ(stored(), "--07");
}

TEST_F(ManualUpdatesPagesTest, TheSlavesPageWithTwoSlaves)
{
    ManualUpdatesSlavesEditorModel slaves;
    RecordingObjectEditor editor;
    MU::SlaveTemplateObject topmark;
    topmark.code = 144;
    topmark.className = L"TOPMAR";
    topmark.singleInstance = true;
    topmark.defaultAttributes = {description(L"Topmark shape", 2, false, 3)};
    topmark.additionalAttributes = {description(L"Information", 1, false, "")};
    MU::SlaveTemplateObject light;
    light.code = 75;
    light.className = L"LIGHTS";
    light.defaultAttributes = {description(L"Colour", 2, true, QVariantList{3}), description(L"Signal period", 5, false, 4)};
    light.additionalAttributes = {description(L"Nominal range", 3, false, 3)};
    // The page starts with a topmark already made. As that class allows a single instance, only
    // the light is left to add.
    slaves.setSlavesInfo({light, topmark}, {MU::SlaveObject::createDefaultSlave(topmark)});
    show("ManUpdSlavesPage { anchors.fill: parent }",
         {{"ManualUpdatesSlavesEditorModel", &slaves},
          {"ManualUpdatesSlaveAttributesModel", slaves.getSlaveAttributesModel()},
          {"ManualUpdatesObjectEditorModel", &editor}});
    // The page reports itself active when it is shown. value(0) gives false on an empty list, so a
    // missing call fails the check instead of reading out of range.
    EXPECT_EQ(editor.activity.value(0), true);
    // Attributes are added to the current slave, and none is current yet.
    EXPECT_FALSE(shown("attributesTable.add")->isEnabled());

    // "Select slaves" offers what may still be added; "Add" adds the chosen ones.
    click("slavesPage.add");
    EXPECT_EQ(anyItem("selectSlaves.choice_TOPMAR"), nullptr);
    click("selectSlaves.choice_LIGHTS");
    click("selectSlaves.add");
    ASSERT_TRUE(ecs_test::waitUntil([&] { return slaves.listCreatedSlaves() == QStringList({"TOPMAR", "LIGHTS"}); }));
    // Labels count from 1 while item names and model indexes count from 0, so the light at index 1
    // reads "2. LIGHTS".
    EXPECT_EQ(shown("slave_1")->property("text").toString(), "2. LIGHTS");

    click("slave_1");
    EXPECT_EQ(slaves.currentSlave(), 1);
    EXPECT_TRUE(shown("attributesTable.add")->isEnabled());
    shown("Colour.combo_0");
    shown("Signal period.number_0");
    ecs_test::saveScreenshot(window, "manual_updates_slaves_page");

    click("attributesTable.add");
    click("selectAttributes.choice_Nominal range");
    click("selectAttributes.add");
    shown("Nominal range.number_0");
    click("slavesPage.save");
    EXPECT_EQ(editor.savedSlaves, 1);
    ASSERT_EQ(slaves.getSlavesInfo().size(), 2u);
    // Two default attributes and the added one. The recorder only counts the save, so the third
    // shows that the page's button also stored the edited table in the slaves model.
    EXPECT_EQ(slaves.getSlavesInfo()[1].attributes.size(), 3u);

    click("slave_0.delete");
    ASSERT_TRUE(ecs_test::waitUntil([&] { return slaves.listCreatedSlaves() == QStringList{"LIGHTS"}; }));
    // With the topmark gone its class is on offer again, and the list follows the order of the
    // templates, not that of deletion.
    EXPECT_EQ(slaves.listAvailableSlaves(), (QStringList{"LIGHTS", "TOPMAR"}));
    // A deletion leaves no slave current, even though the light was selected and still exists.
    EXPECT_FALSE(shown("attributesTable.add")->isEnabled());
}

} // namespace

#include "ManualUpdatesPagesTest.moc"
