/*
 * Checks how a shortcut binding becomes text and how a list of bindings goes to JSON and back. The
 * tests need no running application: they call the static text functions and the serialize
 * functions directly. The written helper turns a list into its JSON text, which one test compares
 * character by character and another feeds back through from_json and through an outside JSON
 * parser. Records are spelled as four numbers in the order key, modifiers, handler id, mouse
 * buttons.
 */
#include <gtest/gtest.h>

#include <QKeySequence>
#include <QProcess>
#include <QTemporaryDir>

#include <fstream>
#include <sstream>

#include "GUI/Shortcuts/ShortcutsConfigItem.h"

using velmora::ecs::gui::ShortcutsConfig;
using velmora::ecs::gui::ShortcutsConfigItem;
using velmora::ecs::gui::defaultShortcutsConfig;
namespace serialize = velmora::ecs::gui::serialize;

namespace {

// The key column of the factory set, in its order.
const char* const kDefaultKeyTexts[33] = {
    "F1",      "F2",     "F4",     "F5",     "F6",     "Shift+F7", "F8",        "Ctrl+A",     "Ctrl+Shift+A",
    "Ctrl+J",  "Alt+F1", "Alt+F2", "Alt+F3", "Alt+Q",  "+",        "-",         "Win L",      "Alt+H",
    "Alt+G",   "Ctrl+G", "Alt+K",  "Ctrl+K", "Alt+T",  "Ctrl+T",   "Alt+Y",     "Alt+J",      "Shift+F11",
    "Ctrl++",  "Ctrl+-", "Ctrl+Alt+G", "Alt+F", "Ctrl+Alt+P", "Ctrl+Alt+S"};

// A failed write is recorded with its reason and the text so far is still returned, because a
// fatal assertion cannot be used in a function that returns a value.
std::string written(const ShortcutsConfig& config)
{
    std::ostringstream out;
    std::string error;
    EXPECT_TRUE(serialize::to_json(config, out, error)) << error;
    return out.str();
}

} // namespace

TEST(ShortcutsConfigItemTest, TheFactorySetShowsItsKeyColumn)
{
    const ShortcutsConfig defaults = defaultShortcutsConfig();
    // Fatal, since the loop below indexes the 33 texts by the position of the item.
    ASSERT_EQ(defaults.size(), 33u);
    for (size_t i = 0; i < defaults.size(); ++i) {
        const ShortcutsConfigItem& item = defaults[i];
        EXPECT_EQ(ShortcutsConfigItem::toString(item.key, item.modifiers).toStdString(), kDefaultKeyTexts[i]) << i;
        EXPECT_EQ(item.mouse_buttons, 0u) << i;
        // The left Super key is left out because its text here is "Win L", not Qt's own. For the
        // rest, key and modifiers share one integer without overlapping bits, so their OR is what
        // QKeySequence expects.
        if (item.key != Qt::Key_Super_L) {
            EXPECT_EQ(ShortcutsConfigItem::toString(item.key, item.modifiers),
                      QKeySequence(static_cast<int>(item.key | item.modifiers)).toString(QKeySequence::PortableText))
                << i;
        }
    }
}

TEST(ShortcutsConfigItemTest, SuperKeysAndEmptyBindingsHaveTheirOwnTexts)
{
    // The flags are a mask without order, so the text has to fix one: Meta, Ctrl, Alt, Shift, then
    // the key.
    EXPECT_EQ(ShortcutsConfigItem::toString(Qt::Key_Super_L, Qt::MetaModifier | Qt::ControlModifier).toStdString(),
              "Meta+Ctrl+Win L");
    EXPECT_EQ(ShortcutsConfigItem::toString(Qt::Key_Super_R, Qt::ControlModifier).toStdString(), "Ctrl+Win R");
    EXPECT_EQ(ShortcutsConfigItem::toString(Qt::Key_Super_R, Qt::ShiftModifier | Qt::AltModifier).toStdString(),
              "Alt+Shift+Win R");
    EXPECT_EQ(ShortcutsConfigItem::toString(0, 0).toStdString(), "");
}

TEST(ShortcutsConfigItemTest, MouseButtonTexts)
{
    // The single bits from 1 to 32 have names. A higher bit, or a mix such as 3 (left 1 plus right
    // 2), falls back to the number of the whole mask.
    const std::pair<int, const char*> cases[] = {
        {0, ""},
        {1, "Left Button"},
        {2, "Right Button"},
        {4, "Middle Button"},
        {8, "Back Button"},
        {16, "Forward Button"},
        {32, "Task Button"},
        {64, "Button #64"},
        {3, "Button #3"},
    };
    for (const auto& [buttons, text] : cases) {
        EXPECT_EQ(ShortcutsConfigItem::mouseButtonsToString(buttons).toStdString(), text) << buttons;
    }
}

TEST(ShortcutsConfigItemTest, OneRecordIsWrittenInTheFileShape)
{
    // 0x01000030 is Qt::Key_F1, written as decimal 16777264. The members come in alphabetical
    // order, not in the order of the record.
    EXPECT_EQ(written({{0x01000030, 0, 1, 0}}), "{\n"
                                                "    \"items\": [\n"
                                                "        {\n"
                                                "            \"handler_id\": 1,\n"
                                                "            \"key\": 16777264,\n"
                                                "            \"modifiers\": 0,\n"
                                                "            \"mouse_buttons\": 0\n"
                                                "        }\n"
                                                "    ]\n"
                                                "}\n");
    EXPECT_EQ(written({}), "{\n    \"items\": []\n}\n");
}

TEST(ShortcutsConfigItemTest, TheFactorySetReadsBackWholeAndIsPlainJson)
{
    const std::string text = written(defaultShortcutsConfig());
    // The target must start empty, because from_json appends to what the list already holds.
    ShortcutsConfig read;
    std::string error;
    ASSERT_TRUE(serialize::from_json(text, read, error)) << error;
    EXPECT_EQ(read, defaultShortcutsConfig());

    QTemporaryDir dir;
    const std::string path = dir.path().toStdString() + "/shortcuts.json";
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before the other process opens it.
    std::ofstream(path) << text;
    QProcess tool;
    tool.start("python3", {"-m", "json.tool", QString::fromStdString(path)});
    // This is also false when python3 cannot be started, so the test needs it on the search path.
    ASSERT_TRUE(tool.waitForFinished(60000));
    EXPECT_EQ(tool.exitCode(), 0) << tool.readAllStandardError().toStdString();
}

TEST(ShortcutsConfigItemTest, ReadingRules)
{
    struct Case {
        const char* name;
        std::string text;
        bool read;
        ShortcutsConfig records;
        // Looked at only when the read is expected to fail: null, {} and [] must leave the error
        // text empty, the other failures must leave one.
        bool emptyReason;
    };
    // Values are converted loosely but not without limit: 5.9 reads as 5, true as 1, false as 0,
    // and the extra member x is ignored. A string or a number beyond 64 bits fails the whole text.
    const Case cases[] = {
        {"empty items", R"({"items": []})", true, {}, false},
        {"null", "null", false, {}, true},
        {"empty object", "{}", false, {}, true},
        {"empty array", "[]", false, {}, true},
        {"syntax error", R"({"items": [)", false, {}, false},
        {"no items", R"({"other": 1})", false, {}, false},
        {"items not an array", R"({"items": 5})", false, {}, false},
        {"missing mouse_buttons fails the file",
         R"({"items": [{"key": 1, "modifiers": 0, "handler_id": 1, "mouse_buttons": 0},
                        {"key": 2, "modifiers": 0, "handler_id": 2}]})",
         false, {}, false},
        {"fraction and boolean", R"({"items": [{"key": 5.9, "modifiers": 0, "handler_id": true, "mouse_buttons": false, "x": "y"}]})",
         true, {{5, 0, 1, 0}}, false},
        {"string value", R"({"items": [{"key": "A", "modifiers": 0, "handler_id": 1, "mouse_buttons": 0}]})", false,
         {}, false},
        {"element not an object", R"({"items": [1]})", false, {}, false},
        {"a number beyond 64 bits",
         R"({"items": [{"key": 167778888888888888272, "modifiers": 0, "handler_id": 1, "mouse_buttons": 0}]})", false,
         {}, false},
        {"a fraction beyond 64 bits", R"({"items": [{"key": -1e300, "modifiers": 0, "handler_id": 1, "mouse_buttons": 0}]})",
         false, {}, false},
        {"unknown and repeated ids pass",
         R"({"items": [{"key": 1, "modifiers": 2, "handler_id": 6, "mouse_buttons": 4},
                        {"key": 1, "modifiers": 2, "handler_id": 6, "mouse_buttons": 4}]})",
         true, {{1, 2, 6, 4}, {1, 2, 6, 4}}, false},
    };
    for (const Case& c : cases) {
        // The record of nines shows both halves of the contract: a good text is appended after it,
        // a bad one leaves it alone. In the missing mouse_buttons case even the valid first record
        // must not be added.
        ShortcutsConfig config{{9, 9, 9, 9}};
        std::string error = "unchanged";
        EXPECT_EQ(serialize::from_json(c.text, config, error), c.read) << c.name;
        if (c.read) {
            ShortcutsConfig expected{{9, 9, 9, 9}};
            expected.insert(expected.end(), c.records.begin(), c.records.end());
            EXPECT_EQ(config, expected) << c.name;
        } else {
            EXPECT_EQ(config, (ShortcutsConfig{{9, 9, 9, 9}})) << c.name;
            EXPECT_EQ(error.empty(), c.emptyReason) << c.name << ": " << error;
        }
    }
}

TEST(ShortcutsConfigItemTest, AStreamThatFailsIsAFailedWrite)
{
    std::ofstream closed;
    std::string error;
    // Setting the bit by hand makes every insertion fail whatever the state of the disk, so the
    // result depends on to_json looking at its stream.
    closed.setstate(std::ios::badbit);
    EXPECT_FALSE(serialize::to_json(defaultShortcutsConfig(), closed, error));
}
