/*
 * Tests the model that holds the slaves of an object under edit, without any page. Templates say
 * which classes may be added, and a separate attributes model holds a working copy of the current
 * slave's values. Edits stay in that copy until the user switches slave or saves, and a delete or
 * a clear throws them away. Most checks therefore compare the two sides: what the attributes model
 * shows and what getSlavesInfo() returns.
 */
#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QSignalSpy>

#include "GUI/ManualUpdates/Editor/ManualUpdatesAttributesModel.h"
#include "GUI/ManualUpdates/Editor/ManualUpdatesSlavesEditorModel.h"

namespace {

using velmora::ecs::gui::ManualUpdatesAttributesModel;
using velmora::ecs::gui::ManualUpdatesSlavesEditorModel;

// A text attribute that is neither listed nor mandatory, so a single plain value is enough for it.
MU::AttributeDescription slaveAttribute(const std::wstring& name, QVariant defaultValue)
{
    MU::AttributeDescription d;
    d.name = name;
    d.valueKind = 1;
    d.defaultValue = defaultValue;
    return d;
}

// A new slave of this template starts with "Colour" as "red"; "Information" is only offered for
// adding.
MU::SlaveTemplateObject slaveTemplate(int64_t code, const std::wstring& name, bool single)
{
    MU::SlaveTemplateObject t;
    t.code = code;
    t.className = name;
    t.singleInstance = single;
    t.defaultAttributes = {slaveAttribute(L"Colour", "red")};
    t.additionalAttributes = {slaveAttribute(L"Information", "")};
    return t;
}

// A slave as it would come from storage. Its colour differs from the template's "red" in most
// tests, which shows whether a value was kept or replaced by the default.
MU::SlaveObject slave(uint32_t code, const std::wstring& name, const QString& colour)
{
    MU::SlaveObject s;
    s.code = code;
    s.className = name;
    MU::AttributeObject a;
    a.name = L"Colour";
    a.valueKind = 1;
    a.value = colour;
    s.attributes = {a};
    return s;
}

// A buoy's slave classes: one topmark at most, any number of lights.
struct Editor {
    // The tester watches the attributes model through every test and aborts on a breach of Qt's
    // item model rules, such as rows that change without being announced.
    Editor() : tester(editor.getSlaveAttributesModel(), QAbstractItemModelTester::FailureReportingMode::Fatal) {}
    void load(const std::vector<MU::SlaveObject>& slaves)
    {
        // Lights come before topmarks, and this order is the one expected from
        // listAvailableSlaves().
        editor.setSlavesInfo({slaveTemplate(75, L"LIGHTS", false), slaveTemplate(144, L"TOPMAR", true)}, slaves);
    }
    ManualUpdatesAttributesModel* attributes() { return editor.getSlaveAttributesModel(); }

    // Must stay above the tester, whose construction already needs the editor's attributes model.
    ManualUpdatesSlavesEditorModel editor;
    QAbstractItemModelTester tester;
};

TEST(ManualUpdatesSlavesEditorModel, SingleInstanceClassesAreOfferedWhileNoneExists)
{
    Editor e;
    e.load({});
    EXPECT_EQ(e.editor.listAvailableSlaves(), (QStringList{"LIGHTS", "TOPMAR"}));
    // The limit is applied name by name within one call: the first "TOPMAR" is made, the last one
    // is dropped, and both lights are made, so four names give three slaves.
    e.editor.createSlaves({"TOPMAR", "LIGHTS", "LIGHTS", "TOPMAR"});
    EXPECT_EQ(e.editor.listCreatedSlaves(), (QStringList{"TOPMAR", "LIGHTS", "LIGHTS"}));
    EXPECT_EQ(e.editor.listAvailableSlaves(), QStringList{"LIGHTS"});
    const std::vector<MU::SlaveObject> created = e.editor.getSlavesInfo();
    ASSERT_EQ(created.size(), 3u);
    EXPECT_EQ(created[0].code, 144u);
    // Only the default attribute is filled in; "Information" waits until it is asked for.
    ASSERT_EQ(created[0].attributes.size(), 1u);
    EXPECT_EQ(created[0].attributes[0].value, QVariant("red"));

    e.editor.deleteSlave(0);
    EXPECT_EQ(e.editor.listCreatedSlaves(), (QStringList{"LIGHTS", "LIGHTS"}));
    EXPECT_EQ(e.editor.listAvailableSlaves(), (QStringList{"LIGHTS", "TOPMAR"}));
    e.editor.deleteSlave(0);
    EXPECT_EQ(e.editor.listAvailableSlaves(), (QStringList{"LIGHTS", "TOPMAR"}));
    // Indexes past the end or below zero are ignored.
    e.editor.deleteSlave(5);
    e.editor.deleteSlave(-1);
    EXPECT_EQ(e.editor.listCreatedSlaves(), QStringList{"LIGHTS"});
}

TEST(ManualUpdatesSlavesEditorModel, StoredSlavesNeedAnOfferedTemplate)
{
    Editor e;
    QSignalSpy available(&e.editor, &ManualUpdatesSlavesEditorModel::listAvailableSlavesChanged);
    QSignalSpy created(&e.editor, &ManualUpdatesSlavesEditorModel::listCreatedSlavesChanged);
    // Two of the four survive. The second topmark breaks the single-instance limit, so the first
    // is kept, and code 99 has no template.
    e.load({slave(144, L"TOPMAR", "first"), slave(144, L"TOPMAR", "second"), slave(99, L"FOGSIG", "none"),
            slave(75, L"LIGHTS", "white")});
    EXPECT_EQ(e.editor.listCreatedSlaves(), (QStringList{"TOPMAR", "LIGHTS"}));
    const std::vector<MU::SlaveObject> kept = e.editor.getSlavesInfo();
    ASSERT_EQ(kept.size(), 2u);
    EXPECT_EQ(kept[0].attributes[0].value, QVariant("first"));
    // One announcement for the whole load, not one for each slave.
    EXPECT_EQ(available.count(), 1);
    EXPECT_EQ(created.count(), 1);

    // Names not offered add nothing, and both lists are still announced.
    e.editor.createSlaves({"TOPMAR", "NOSUCH"});
    EXPECT_EQ(e.editor.getSlavesInfo().size(), 2u);
    EXPECT_EQ(available.count(), 2);
    EXPECT_EQ(created.count(), 2);
}

TEST(ManualUpdatesSlavesEditorModel, SwitchingStoresTheSlaveLeftThenLoadsTheNext)
{
    Editor e;
    e.load({slave(144, L"TOPMAR", "black"), slave(75, L"LIGHTS", "white")});
    EXPECT_EQ(e.editor.currentSlave(), -1);
    e.editor.switchToSlave(0);
    ASSERT_EQ(e.attributes()->rowCount(), 1);
    // Additional attributes first, then the defaults.
    EXPECT_EQ(e.attributes()->availableAttributes(), QStringList{"Information"});
    // The 0 is the position of the value within the attribute.
    e.attributes()->setNewValue("Colour", 0, "yellow");
    e.attributes()->addNewAttributes({"Information"});

    // Unsaved edits are not the editor's yet.
    EXPECT_EQ(e.editor.getSlavesInfo()[0].attributes[0].value, QVariant("black"));
    e.editor.switchToSlave(1);
    EXPECT_EQ(e.editor.currentSlave(), 1);
    std::vector<MU::SlaveObject> slaves = e.editor.getSlavesInfo();
    // The switch has stored both edits of the slave left behind: the new colour and the added
    // "Information".
    ASSERT_EQ(slaves[0].attributes.size(), 2u);
    EXPECT_EQ(slaves[0].attributes[0].value, QVariant("yellow"));
    EXPECT_EQ(e.attributes()->getAttributeValues()[0].value, QVariant("white"));

    // Switching to the current slave stores and reloads it.
    e.attributes()->setNewValue("Colour", 0, "green");
    e.editor.switchToSlave(1);
    EXPECT_EQ(e.editor.getSlavesInfo()[1].attributes[0].value, QVariant("green"));
    EXPECT_EQ(e.attributes()->getAttributeValues()[0].value, QVariant("green"));
    // With two slaves the index 2 is just past the end, so the current slave stays as it was.
    e.editor.switchToSlave(2);
    EXPECT_EQ(e.editor.currentSlave(), 1);

    e.attributes()->setNewValue("Colour", 0, "red");
    e.editor.btnSaveClicked();
    // Saving also ends the selection, so a second save has no slave to write to.
    EXPECT_EQ(e.editor.currentSlave(), -1);
    EXPECT_EQ(e.editor.getSlavesInfo()[1].attributes[0].value, QVariant("red"));
    // With no slave current, saving stores nothing.
    e.attributes()->setNewValue("Colour", 0, "blue");
    e.editor.btnSaveClicked();
    EXPECT_EQ(e.editor.getSlavesInfo()[1].attributes[0].value, QVariant("red"));
}

TEST(ManualUpdatesSlavesEditorModel, AfterADeleteNoSlaveIsCurrent)
{
    Editor e;
    e.load({slave(75, L"LIGHTS", "white"), slave(75, L"LIGHTS", "red")});
    e.editor.switchToSlave(1);
    e.attributes()->setNewValue("Colour", 0, "green");
    // The deleted slave is not the current one, yet the selection goes too. The remaining slave
    // moves from index 1 to 0, so a kept index would point at nothing.
    e.editor.deleteSlave(0);
    EXPECT_EQ(e.editor.currentSlave(), -1);
    EXPECT_EQ(e.attributes()->rowCount(), 0);
    e.editor.btnSaveClicked();
    ASSERT_EQ(e.editor.getSlavesInfo().size(), 1u);
    // The unsaved "green" is lost, and saving the emptied table does not touch the slave that is
    // left.
    EXPECT_EQ(e.editor.getSlavesInfo()[0].attributes[0].value, QVariant("red"));
}

TEST(ManualUpdatesSlavesEditorModel, ClearingEmptiesEverythingSilently)
{
    Editor e;
    e.load({slave(75, L"LIGHTS", "white")});
    e.editor.switchToSlave(0);
    // The spies are attached after the load, whose own signals would otherwise be counted.
    QSignalSpy available(&e.editor, &ManualUpdatesSlavesEditorModel::listAvailableSlavesChanged);
    QSignalSpy created(&e.editor, &ManualUpdatesSlavesEditorModel::listCreatedSlavesChanged);
    e.editor.clearModel();
    EXPECT_TRUE(e.editor.listCreatedSlaves().isEmpty());
    // The templates are cleared as well as the slaves, so nothing can be offered until the next
    // load.
    EXPECT_TRUE(e.editor.listAvailableSlaves().isEmpty());
    EXPECT_EQ(e.editor.currentSlave(), -1);
    EXPECT_EQ(e.attributes()->rowCount(), 0);
    EXPECT_TRUE(available.isEmpty());
    EXPECT_TRUE(created.isEmpty());
}

} // namespace
