/*
 * Holds the built-in bindings, turns bindings into display text, and converts them to and from
 * JSON. Stored text goes through serialize::from_json, which parses it and converts every element
 * with the item-level from_json, whose fields are read by numberMember; writing takes the reverse
 * path through the two to_json functions. Bad data makes the item-level reader throw, and the
 * serialize functions catch that and report it as false plus a message. A failed read leaves the
 * caller's config as it was.
 */
#include "GUI/Shortcuts/ShortcutsConfigItem.h"

#include <QCoreApplication>
#include <QKeySequence>

#include <nlohmann/json.hpp>

#include <map>
#include <ostream>
#include <stdexcept>

namespace velmora::ecs::gui {

namespace {

// These bits lie above Qt's key codes, so they can be OR-ed with a key into one combined value, as
// toString does.
constexpr uint32_t kShift = 0x02000000;
constexpr uint32_t kControl = 0x04000000;
constexpr uint32_t kAlt = 0x08000000;
constexpr uint32_t kMeta = 0x10000000;

// Qt has no portable name for the two Super keys.
const std::map<int, QString>& superKeyNames()
{
    // Built on the first call rather than at program start, then shared by later calls.
    static const std::map<int, QString> names{{0x01000053, QStringLiteral("Win L")},
                                              {0x01000054, QStringLiteral("Win R")}};
    return names;
}

void appendPart(QString& text, const QString& part)
{
    // The separator goes only between parts, so the first part gets no leading plus.
    if (!text.isEmpty()) {
        text += QLatin1Char('+');
    }
    text += part;
}

// A number or a boolean as a 32-bit value; fractions truncated toward zero.
template <class T>
T numberMember(const nlohmann::json& json, const char* name)
{
    // at throws when the member is missing, which makes each field required.
    const nlohmann::json& value = json.at(name);
    if (value.is_boolean()) {
        return value.get<bool>() ? 1 : 0;
    }
    if (value.is_number_float()) {
        // A value beyond 64 bits names no key or flag, and converting it would be undefined.
        const double number = value.get<double>();
        // Written as a negated test so that NaN, for which both comparisons are false, is rejected
        // too.
        if (!(number > -9223372036854775808.0 && number < 9223372036854775808.0)) {
            throw std::runtime_error(std::string("\"") + name + "\" is out of range");
        }
        // Going through int64_t drops the fraction, 2.9 to 2 and -2.9 to -2, and gives negative
        // values a defined route to an unsigned T.
        return static_cast<T>(static_cast<int64_t>(number));
    }
    if (value.is_number()) {
        // As uint32_t, a larger integer keeps its low 32 bits: 4294967297 becomes 1.
        return static_cast<T>(value.get<int64_t>());
    }
    throw std::runtime_error(std::string("\"") + name + "\" must be a number, but is " +
                                                      value.type_name());
}

// Rows of four values: key, modifiers, handler id, mouse buttons.
constexpr uint32_t kDefaults[33][4] = {
    {0x01000030, 0, 1, 0},          {0x01000031, 0, 2, 0},          {0x01000033, 0, 50, 0},
    {0x01000034, 0, 70, 0},         {0x01000035, 0, 5, 0},          {0x01000036, kShift, 35, 0},
    {0x01000037, 0, 30, 0},         {0x41, kControl, 51, 0},        {0x41, kControl | kShift, 52, 0},
    {0x4A, kControl, 53, 0},        {0x01000030, kAlt, 36, 0},      {0x01000031, kAlt, 37, 0},
    {0x01000032, kAlt, 38, 0},      {0x51, kAlt, 101, 0},           {0x2B, 0, 32, 0},
    {0x2D, 0, 33, 0},               {0x01000053, 0, 3, 0},          {0x48, kAlt, 31, 0},
    {0x47, kAlt, 102, 0},           {0x47, kControl, 103, 0},       {0x4B, kAlt, 104, 0},
    {0x4B, kControl, 105, 0},       {0x54, kAlt, 106, 0},           {0x54, kControl, 107, 0},
    {0x59, kAlt, 39, 0},            {0x4A, kAlt, 4, 0},             {0x0100003A, kShift, 100, 0},
    {0x2B, kControl, 108, 0},       {0x2D, kControl, 109, 0},       {0x47, kControl | kAlt, 71, 0},
    {0x46, kAlt, 34, 0},            {0x50, kControl | kAlt, 72, 0}, {0x53, kControl | kAlt, 54, 0},
};

} // namespace

// The two Super keys are spelled out by hand and other keys go through QKeySequence. Key
// 0x01000053 with kControl | kAlt gives "Ctrl+Alt+Win L".
QString ShortcutsConfigItem::toString(int key, unsigned int modifiers)
{
    const auto& names = superKeyNames();
    const auto super = names.find(key);
    if (super != names.end()) {
        QString text;
        if ((modifiers & kMeta) != 0) {
            text = QStringLiteral("Meta");
        }
        if ((modifiers & kControl) != 0) {
            appendPart(text, QStringLiteral("Ctrl"));
        }
        if ((modifiers & kAlt) != 0) {
            appendPart(text, QStringLiteral("Alt"));
        }
        if ((modifiers & kShift) != 0) {
            appendPart(text, QStringLiteral("Shift"));
        }
        appendPart(text, super->second);
        return text;
    }
    // Key 0x41 with kControl combines to 0x04000041, which Qt writes as "Ctrl+A".
    return QKeySequence(static_cast<int>(static_cast<unsigned>(key) | modifiers)).toString(QKeySequence::PortableText);
}

QString ShortcutsConfigItem::mouseButtonsToString(int buttons)
{
    // Each named value is a single bit. A combination such as 3 has no name and falls to the
    // default, giving "Button #3".
    switch (buttons) {
    case 0:
        return QString();
    case 1:
        return QCoreApplication::translate("QObject", "Left Button");
    case 2:
        return QCoreApplication::translate("QObject", "Right Button");
    case 4:
        return QCoreApplication::translate("QObject", "Middle Button");
    case 8:
        return QCoreApplication::translate("QObject", "Back Button");
    case 16:
        return QCoreApplication::translate("QObject", "Forward Button");
    case 32:
        return QCoreApplication::translate("QObject", "Task Button");
    default:
        return QCoreApplication::translate("QObject", "Button #%1").arg(buttons);
    }
}

ShortcutsConfig defaultShortcutsConfig()
{
    ShortcutsConfig config;
    config.reserve(std::size(kDefaults));
    for (const auto& row : kDefaults) {
        // The table is unsigned, and brace initialization rejects implicit narrowing to signed
        // fields, hence the casts.
        config.push_back({static_cast<int32_t>(row[0]), row[1], static_cast<int32_t>(row[2]), row[3]});
    }
    return config;
}

// The JSON library finds this function and its from_json partner by name and argument type, so
// both signatures must stay as they are.
void to_json(nlohmann::json& json, const ShortcutsConfigItem& item)
{
    json = nlohmann::json{{"handler_id", item.handler_id},
                          {"key", item.key},
                          {"modifiers", item.modifiers},
                          {"mouse_buttons", item.mouse_buttons}};
}

void from_json(const nlohmann::json& json, ShortcutsConfigItem& item)
{
    if (!json.is_object()) {
        throw std::runtime_error(std::string("an item must be an object, but is ") +
                                                          json.type_name());
    }
    // Filled separately so that a member that throws leaves the caller's item unchanged.
    ShortcutsConfigItem read;
    read.key = numberMember<int32_t>(json, "key");
    read.modifiers = numberMember<uint32_t>(json, "modifiers");
    read.handler_id = numberMember<int32_t>(json, "handler_id");
    read.mouse_buttons = numberMember<uint32_t>(json, "mouse_buttons");
    item = read;
}

namespace serialize {

bool to_json(const ShortcutsConfig& config, std::ostream& out, std::string& error)
{
    try {
        nlohmann::json items = nlohmann::json::array();
        for (const ShortcutsConfigItem& item : config) {
            items.push_back(item);
        }
        // Wraps the array in an object under "items", the member the reader looks for.
        const nlohmann::json document{{"items", std::move(items)}};
        out << document.dump(4) << "\n";
        // Pushes buffered output out now, so that a write failure can show up in the check below.
        out.flush();
        return !out.bad();
    } catch (const std::exception& exception) {
        error = exception.what();
        return false;
    }
}

bool from_json(const std::string& text, ShortcutsConfig& config, std::string& error)
{
    try {
        const nlohmann::json document = nlohmann::json::parse(text);
        // null, {} and [] give false with an empty error, which a caller can tell from malformed
        // text, where error holds a message. {"items": []} passes this test and succeeds with
        // nothing added.
        if (document.is_null() || document.empty()) {
            error.clear();
            return false;
        }
        const nlohmann::json& items = document.at("items");
        if (!items.is_array()) {
            throw std::runtime_error(std::string("\"items\" must be an array, but is ") +
                                                              items.type_name());
        }
        ShortcutsConfig read;
        read.reserve(items.size());
        for (const nlohmann::json& element : items) {
            read.push_back(element.get<ShortcutsConfigItem>());
        }
        // Appends rather than replaces, and only after every element has converted, so one bad
        // item means none are added.
        config.insert(config.end(), read.begin(), read.end());
        return true;
    } catch (const std::exception& exception) {
        error = exception.what();
        return false;
    }
}

} // namespace serialize

} // namespace velmora::ecs::gui
