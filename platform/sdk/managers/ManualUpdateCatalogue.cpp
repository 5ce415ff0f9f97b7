/*
 * Turns a JSON description of object classes into a lookup table. fromJson works in three passes,
 * attributes, then slave classes, then themes with their master classes, because each later pass
 * resolves names against what the earlier ones collected. Definitions are copied into the
 * templates that use them, so a finished catalogue needs no links back to the JSON. standard reads
 * the built-in resource once and shares the result, and the two template queries search the
 * entries in file order.
 */
#include "ManualUpdateCatalogue.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <map>

// Resources of a static library are registered by name, outside any namespace.
static void initManualUpdateCatalogueResources() { Q_INIT_RESOURCE(sdk_fixture); }

namespace platform {

namespace {

std::wstring wide(const QString& text) { return text.toStdWString(); }

// Replaces attribute keys by full copies of their descriptions, in the order of the keys. One
// unknown key fails the read, and fromJson then returns no catalogue at all.
bool readDescriptions(const QJsonArray& keys, const std::map<QString, MU::AttributeDescription>& attributes,
                      std::vector<MU::AttributeDescription>& out, QString& error)
{
    for (const QJsonValue& key : keys) {
        const auto it = attributes.find(key.toString());
        if (it == attributes.end()) {
            error = QString("unknown attribute \"%1\"").arg(key.toString());
            return false;
        }
        out.push_back(it->second);
    }
    return true;
}

bool readTemplate(const QJsonObject& json, const std::map<QString, MU::AttributeDescription>& attributes,
                  MU::FeatureTemplateBase& out, QString& error)
{
    out.className = wide(json.value("class").toString());
    // Read as a double because QJsonValue::toInt yields only an int; whole numbers up to 2^53 come
    // through exactly. A missing or non-numeric code becomes 0 and is refused below.
    out.code = static_cast<int64_t>(json.value("code").toDouble());
    if (out.className.empty() || out.code <= 0) {
        error = "a class without name or code";
        return false;
    }
    return readDescriptions(json.value("defaults").toArray(), attributes, out.defaultAttributes, error)
        && readDescriptions(json.value("additional").toArray(), attributes, out.additionalAttributes, error);
}

} // namespace

std::shared_ptr<const ManualUpdateCatalogue> ManualUpdateCatalogue::fromJson(const QByteArray& json, QString& error)
{
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(json, &parseError);
    if (!document.isObject()) {
        error = parseError.errorString();
        return nullptr;
    }
    const QJsonObject root = document.object();

    std::map<QString, MU::AttributeDescription> attributes;
    const QJsonObject attributeList = root.value("attributes").toObject();
    for (auto it = attributeList.begin(); it != attributeList.end(); ++it) {
        const QJsonObject a = it.value().toObject();
        MU::AttributeDescription d;
        d.code = a.value("code").toInt();
        d.name = wide(a.value("name").toString());
        d.valueKind = a.value("kind").toInt();
        d.listed = a.value("listed").toBool();
        d.readOnly = a.value("readOnly").toBool();
        d.mandatory = a.value("mandatory").toBool();
        for (const QJsonValue& v : a.value("values").toArray()) {
            const QJsonArray pair = v.toArray();
            // Each entry is a pair of text and number: ["red", 3] becomes ("red", 3).
            d.enumValues.emplace_back(wide(pair.at(0).toString()), pair.at(1).toInt());
        }
        // Without the key, defaultValue stays as its type constructs it.
        if (a.contains("default")) {
            d.defaultValue = a.value("default").toVariant();
        }
        attributes[it.key()] = d;
    }

    std::map<QString, MU::SlaveTemplateObject> slaves;
    for (const QJsonValue& v : root.value("slaves").toArray()) {
        MU::SlaveTemplateObject slave;
        if (!readTemplate(v.toObject(), attributes, slave, error)) {
            return nullptr;
        }
        slaves[QString::fromStdWString(slave.className)] = slave;
    }
    auto slaveList = [&](const QJsonArray& names, bool single, std::vector<MU::SlaveTemplateObject>& out) {
        for (const QJsonValue& name : names) {
            const auto it = slaves.find(name.toString());
            if (it == slaves.end()) {
                error = QString("unknown slave class \"%1\"").arg(name.toString());
                return false;
            }
            out.push_back(it->second);
            // The flag is set on the copy in out, not in slaves, so one slave class can be single
            // under one master and repeatable under another.
            out.back().singleInstance = single;
        }
        return true;
    };

    auto catalogue = std::make_shared<ManualUpdateCatalogue>();
    for (const QJsonValue& t : root.value("themes").toArray()) {
        const QJsonObject theme = t.toObject();
        const std::wstring themeName = wide(theme.value("theme").toString());
        // Indexing creates the theme even when its class list is empty, and a theme name met twice
        // goes on filling the same list.
        std::vector<std::wstring>& classes = catalogue->m_dictionary[themeName];
        for (const QJsonValue& c : theme.value("classes").toArray()) {
            const QJsonObject json = c.toObject();
            Entry entry;
            entry.theme = themeName;
            MU::MasterTemplateObject& m = entry.masterTemplate;
            if (!readTemplate(json, attributes, m, error)
                || !slaveList(json.value("singleSlaves").toArray(), true, m.singleSlaveTemplates)
                || !slaveList(json.value("slaveTemplates").toArray(), false, m.slaveTemplates)) {
                return nullptr;
            }
            m.engineText = wide(json.value("engineText").toString());
            for (const QJsonValue& g : json.value("geometry").toArray()) {
                m.geometryTypes.push_back(g.toInt());
            }
            classes.push_back(m.className);
            catalogue->m_entries.push_back(std::move(entry));
        }
    }
    return catalogue;
}

std::shared_ptr<const ManualUpdateCatalogue> ManualUpdateCatalogue::standard()
{
    // A function-local static is initialised once even when threads race here, so the file is read
    // a single time.
    static const std::shared_ptr<const ManualUpdateCatalogue> catalogue = [] {
        // Must run before the file is opened: resources linked from a static library are not found
        // under ":/" until they are registered.
        initManualUpdateCatalogueResources();
        QFile file(":/platform/sdk/manual_updates.json");
        QString error;
        std::shared_ptr<const ManualUpdateCatalogue> read;
        if (file.open(QIODevice::ReadOnly)) {
            read = fromJson(file.readAll(), error);
        }
        if (!read) {
            qWarning("chart engine stand-in: the manual-update catalogue does not load: %s", qPrintable(error));
            // An empty catalogue takes the place of one that fails to load, so callers get a
            // non-null pointer and lookups just find nothing.
            read = std::make_shared<const ManualUpdateCatalogue>();
        }
        return read;
    }();
    return catalogue;
}

bool ManualUpdateCatalogue::templateOf(const std::wstring& theme, const std::wstring& className,
                                       MU::MasterTemplateObject& out) const
{
    for (const Entry& entry : m_entries) {
        if (entry.theme == theme && entry.masterTemplate.className == className) {
            out = entry.masterTemplate;
            return true;
        }
    }
    return false;
}

// A code shared by several classes gives the one that comes first in the file. out is untouched
// when nothing matches.
bool ManualUpdateCatalogue::templateFor(int64_t code, MU::MasterTemplateObject& out) const
{
    for (const Entry& entry : m_entries) {
        if (entry.masterTemplate.code == code) {
            out = entry.masterTemplate;
            return true;
        }
    }
    return false;
}

} // namespace platform
