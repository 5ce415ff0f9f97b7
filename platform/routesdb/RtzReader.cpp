/*
 * Turns RTZ text into a Route, or gives one reason why it cannot. RtzReader::read picks the
 * source, the scanner if it could take the text and otherwise QXmlStreamReader, and the same
 * Parser runs on either. Parser::run works in two stages: it streams the elements into holding
 * structures, then checkSchedules and assemble combine them, because legs, defaults and schedules
 * depend on each other and may come in any order. A refusal goes through fail, which keeps the
 * first reason and makes the reading loops end. The option ownText, for the database's own text,
 * leaves out the checks meant for files from outside.
 */
#include "RtzReader.h"

#include <QHash>
#include <QUrl>
#include <QXmlStreamReader>

#include <algorithm>
#include <cmath>
#include <optional>
#include <type_traits>
#include <unordered_set>
#include <vector>

#include "RtzText.h"
#include "RtzVersion.h"
#include "RtzXmlScanner.h"

namespace platform {

namespace {

const QString kManufacturer = QStringLiteral("velmora");
const QString kExtensionName = QStringLiteral("route");

// What a leg element gives. Each value is optional because an absent one falls back to the default
// leg, while a zero is a value in its own right. In the file a leg belongs to the waypoint where
// it ends; assemble moves it to the one it leaves.
struct Leg {
    std::optional<double> starboardXtd;
    std::optional<double> portsideXtd;
    std::optional<int32_t> geometry;
    std::optional<double> speedMax;
};

// The velmora extension of the route, kept as attributes until applyRouteExtension reads them,
// when the rest of the route is already in place.
template <typename Attributes>
struct OwnExtension {
    bool present = false;
    Attributes attributes;
    bool hasCheckSettings = false;
    Attributes checkSettings;
    std::vector<Attributes> filters;
};

// A value of the velmora extension of a waypoint that did not read. It is refused only when
// the route is assembled, as every other value of the extension, and named by the waypoint's
// number then: `id` is the waypoint id that the extension had given before the value, if any.
struct ExtensionFault {
    enum class Kind { NotNumber, NotInteger, NotBoolean, MarkIdNotInteger };
    Kind kind = Kind::NotNumber;
    QString name;
    QString text;
    std::optional<int64_t> id;
};

// The velmora extension of a waypoint, its values read once as they stream by. Its attributes
// are those of the last such element of the waypoint; the event marks are those of all.
struct WaypointExtension {
    bool present = false;
    std::optional<double> auxValue1;
    std::optional<double> auxValue2;
    std::optional<double> auxValue3;
    std::optional<bool> isStreamUp;
    std::optional<double> xtdPort;
    std::optional<double> xtdStbd;
    std::optional<double> plannedSpeed;
    std::optional<int64_t> legGeometry;
    std::optional<int64_t> stay;
    std::optional<double> radius;
    std::optional<double> lat;
    std::optional<double> lon;
    std::optional<int64_t> id; // the database's own text only
    std::optional<QString> nameEncoded;
    // The first bad attribute. A bad event mark is kept apart in markFault, as it is reported only
    // after the attributes have been applied.
    std::optional<ExtensionFault> fault;
    std::vector<RouteEventMark> eventMarks;
    std::optional<ExtensionFault> markFault;
};

// A waypoint as the file gives it. Its id serves to find duplicates and to match schedule entries;
// the id in the Route is the row index, unless the database's own text gives another.
struct FileWaypoint {
    int64_t id = 0;
    QString name;
    std::optional<double> radius;
    double lat = 0;
    double lon = 0;
    Leg leg;
    WaypointExtension extension;
};

struct ScheduleEntry {
    QString list; // for messages: the schedule's name and its part
    int64_t waypointId = 0;
    std::optional<int64_t> eta;
    std::optional<int64_t> etd;
    std::optional<int64_t> stay;
    std::optional<double> speed; // knots
};

// One manual or calculated part of a schedule, so a schedule with both yields two lists. They stay
// in file order, which matters because assemble uses the first manual one.
struct ScheduleList {
    QString title;
    bool manual = false;
    std::vector<ScheduleEntry> entries;
};

// Where in the file a value stands, put into words only for a refusal.
struct Where {
    const char* what = "";
    int index = 0;      // 1-based; 0 none
    int64_t id = -1;    // -1 none
    bool leg = false;

    // For example, index 3, id 7 and the leg flag give "waypoint 3 (id 7) leg".
    QString text() const
    {
        QString result = QString::fromLatin1(what);
        if (index > 0) {
            result += QLatin1Char(' ') + QString::number(index);
        }
        if (id >= 0) {
            result += QStringLiteral(" (id %1)").arg(id);
        }
        if (leg) {
            result += QStringLiteral(" leg");
        }
        return result;
    }
};

// Reads through QXmlStreamReader or RtzXmlScanner, which give the same elements and attributes.
template <typename Xml>
class Parser {
public:
    using Attributes = std::decay_t<decltype(std::declval<const Xml&>().attributes())>;
    using Attribute = std::decay_t<decltype(*std::declval<const Attributes&>().begin())>;

    // Keeps references to the reader and the options, so both must outlive the parser. Nothing is
    // reset between runs: one parser reads one document.
    Parser(Xml& xml, const RtzReader::Options& options) : m_xml(xml), m_options(options) {}

    bool run(Route& route, QString& error);

private:
    // The first reason stands, since later ones may merely follow from it. The error raised in the
    // reader makes its next read fail, so nested loops unwind without each passing a result up.
    void fail(const QString& reason)
    {
        if (m_error.isEmpty()) {
            m_error = reason;
            m_xml.raiseError(reason);
        }
    }
    // True for a refusal of ours and for malformed XML alike; in the second case m_error is still
    // empty.
    bool failed() const { return !m_error.isEmpty() || m_xml.hasError(); }
    // Compares with the namespace of the root, not with any RTZ namespace: inside a 1.0 route, an
    // element of the 1.2 namespace is foreign and is skipped.
    bool inRtz() const { return m_xml.namespaceUri() == m_namespace; }
    bool is(const char* localName) const { return m_xml.name() == QLatin1String(localName); }

    std::optional<double> decimal(const Attributes& attributes, QLatin1String key, const Where& where);
    void readRouteInfo();
    void readWaypoints();
    void readDefaultWaypoint();
    void readWaypoint();
    bool readWaypointAttributes(const Where& where, FileWaypoint& waypoint, Where& whereId);
    Leg readLeg(Where where);
    bool readLegAttributes(const Where& where, Leg& leg);
    bool atOwnExtension() const;
    void readExtensions(OwnExtension<Attributes>* own);
    void readOwnExtension(OwnExtension<Attributes>& own);
    void readWaypointExtensions(WaypointExtension& own);
    void readWaypointExtension(WaypointExtension& own);
    void readEventMark(WaypointExtension& own);
    void readSchedules();
    void readSchedule();
    void readScheduleList(const QString& title, bool manual);
    bool checkSchedules();
    bool assemble(Route& route);
    void applyWaypointExtension(WaypointExtension& extension, Waypoint& waypoint);
    void applyRouteExtension(Route& route);
    void checkFileValues(const Route& route);

    Xml& m_xml;
    const RtzReader::Options& m_options;
    QString m_namespace;
    RtzVersion m_version = RtzVersion::V1_2;
    QString m_error;
    bool m_hasRouteInfo = false;
    QString m_routeName;
    QString m_author;
    std::optional<double> m_defaultRadius;
    Leg m_defaultLeg;
    std::vector<FileWaypoint> m_waypoints;
    // The waypoint ids seen so far, to refuse a duplicate as soon as it is read.
    std::unordered_set<int64_t> m_ids;
    std::vector<ScheduleList> m_schedules;
    OwnExtension<Attributes> m_routeExtension;
};

QString quoted(const QString& text)
{
    return QLatin1Char('"') + text + QLatin1Char('"');
}

// The first attribute of that qualified name, as QXmlStreamAttributes::value finds it.
template <typename Attributes>
auto attributeNamed(const Attributes& attributes, QLatin1String qualifiedName) -> decltype(&*attributes.begin())
{
    // Iterates by reference, because the pointer returned leads into the caller's attributes. It
    // is good only while those live.
    for (const auto& attribute : attributes) {
        if (attribute.qualifiedName() == qualifiedName) {
            return &attribute;
        }
    }
    return nullptr;
}

// For the key "name" the attribute "nameEncoded" is looked up: "A%0AB" there gives A, a line break
// and B. An encoded form that is present wins even when it is empty.
template <typename Attributes>
QString ownText(const Attributes& attributes, const QString& key, const QString& plain)
{
    // Texts that XML cannot carry are kept percent-encoded beside their plain form.
    const QString encoded = key + QStringLiteral("Encoded");
    if (attributes.hasAttribute(encoded)) {
        return QUrl::fromPercentEncoding(attributes.value(encoded).toUtf8());
    }
    return plain;
}

template <typename Xml>
bool Parser<Xml>::run(Route& route, QString& error)
{
    // Passes over whatever precedes the root, such as the XML declaration and comments. A DOCTYPE
    // can only stand before the root, so it is met here, ahead of any element.
    while (!m_xml.atEnd()) {
        const QXmlStreamReader::TokenType token = m_xml.readNext();
        if (token == QXmlStreamReader::DTD) {
            fail(QStringLiteral("a document type declaration (DOCTYPE) is not accepted"));
            break;
        }
        if (token == QXmlStreamReader::StartElement) {
            break;
        }
    }
    if (!failed() && !m_xml.isStartElement()) {
        fail(QStringLiteral("no route element"));
    }
    if (!failed()) {
        static const QHash<QString, RtzVersion> versions{{rtzNamespace(RtzVersion::V1_0), RtzVersion::V1_0},
                                                         {rtzNamespace(RtzVersion::V1_1), RtzVersion::V1_1},
                                                         {rtzNamespace(RtzVersion::V1_2), RtzVersion::V1_2}};
        // Copied into a string of our own, since inRtz compares against it long after the reader
        // has moved on from the root.
        m_namespace = m_xml.namespaceUri().toString();
        if (!is("route") || !versions.contains(m_namespace)) {
            fail(QStringLiteral("the root element is not an RTZ 1.0, 1.1 or 1.2 route (element %1, namespace %2)")
                     .arg(quoted(m_xml.name().toString()), quoted(m_namespace)));
        } else {
            m_version = versions.value(m_namespace);
        }
    }
    // Each branch must leave the reader at the end tag of the element it took.
    // readNextStartElement returns false at an end tag, so a branch that stopped short inside its
    // element would end this loop or the next too early.
    while (!failed() && m_xml.readNextStartElement()) {
        if (!inRtz()) {
            m_xml.skipCurrentElement();
        } else if (is("routeInfo")) {
            readRouteInfo();
        } else if (is("waypoints")) {
            readWaypoints();
        } else if (is("schedules")) {
            readSchedules();
        } else if (is("extensions")) {
            readExtensions(&m_routeExtension);
        } else {
            m_xml.skipCurrentElement();
        }
    }
    // The rest of the document must be well-formed too.
    while (!failed() && !m_xml.atEnd()) {
        if (m_xml.readNext() == QXmlStreamReader::DTD) {
            fail(QStringLiteral("a document type declaration (DOCTYPE) is not accepted"));
        }
    }
    if (!failed() && !m_hasRouteInfo) {
        fail(QStringLiteral("no routeInfo element"));
    }
    // A refusal keeps its own wording; only malformed XML is reported with line and column.
    if (failed()) {
        error = !m_error.isEmpty() ? m_error
                                   : QStringLiteral("XML error at line %1, column %2: %3")
                                         .arg(m_xml.lineNumber())
                                         .arg(m_xml.columnNumber())
                                         .arg(m_xml.errorString());
        return false;
    }
    // All the elements have been read by now, so schedules may name waypoints that came later in
    // the file. Up to this point the caller's route is untouched; assemble resets it first, so
    // after a failure there it may be partly filled.
    if (!checkSchedules() || !assemble(route)) {
        error = m_error;
        return false;
    }
    return true;
}

// An absent attribute gives an empty result without an error, a bad one gives an empty result and
// a refusal. Callers that must tell the two apart look at failed(). NaN and infinity are refused
// here even if the text parsed, so range checks after it need not think of them.
template <typename Xml>
std::optional<double> Parser<Xml>::decimal(const Attributes& attributes, QLatin1String key, const Where& where)
{
    const Attribute* attribute = attributeNamed(attributes, key);
    if (attribute == nullptr) {
        return std::nullopt;
    }
    double value = 0;
    const QStringRef text = attribute->value();
    if (!RtzText::parseDecimal(text, value) || std::isnan(value) || std::isinf(value)) {
        fail(QStringLiteral("%1: %2 %3 is not a number").arg(where.text(), key, quoted(text.toString())));
        return std::nullopt;
    }
    return value;
}

template <typename Xml>
void Parser<Xml>::readRouteInfo()
{
    m_hasRouteInfo = true;
    const Attributes attributes = m_xml.attributes();
    // Only a missing attribute is refused here; an empty name is read like another.
    if (!attributes.hasAttribute(QStringLiteral("routeName"))) {
        fail(QStringLiteral("routeInfo has no routeName"));
        return;
    }
    m_routeName = attributes.value(QStringLiteral("routeName")).toString();
    m_author = attributes.value(QStringLiteral("routeAuthor")).toString();
    while (!failed() && m_xml.readNextStartElement()) {
        if (inRtz() && is("extensions")) {
            // The null pointer means that no velmora extension is collected: the route's own one
            // counts only directly under the root.
            readExtensions(nullptr);
        } else {
            m_xml.skipCurrentElement();
        }
    }
}

template <typename Xml>
void Parser<Xml>::readWaypoints()
{
    while (!failed() && m_xml.readNextStartElement()) {
        if (!inRtz()) {
            m_xml.skipCurrentElement();
        } else if (is("defaultWaypoint")) {
            readDefaultWaypoint();
        } else if (is("waypoint")) {
            readWaypoint();
        } else if (is("extensions")) {
            readExtensions(nullptr);
        } else {
            m_xml.skipCurrentElement();
        }
    }
}

template <typename Xml>
void Parser<Xml>::readDefaultWaypoint()
{
    const Where where{"defaultWaypoint"};
    // Kept apart rather than copied into the waypoints at once, so the defaults hold wherever
    // defaultWaypoint stands among them.
    m_defaultRadius = decimal(m_xml.attributes(), QLatin1String("radius"), where);
    while (!failed() && m_xml.readNextStartElement()) {
        if (inRtz() && is("leg")) {
            m_defaultLeg = readLeg(where);
        } else if (inRtz() && is("extensions")) {
            readExtensions(nullptr);
        } else {
            m_xml.skipCurrentElement();
        }
    }
}

// Reads and checks the attributes before any child element. Until the id is known, messages name
// the waypoint by its number through where; afterwards whereId carries the id too.
template <typename Xml>
bool Parser<Xml>::readWaypointAttributes(const Where& where, FileWaypoint& waypoint, Where& whereId)
{
    // The reader's attributes are shared with this copy: it goes before the reader moves on,
    // or the reader's next element copies them all.
    const Attributes attributes = m_xml.attributes();
    const Attribute* id = attributeNamed(attributes, QLatin1String("id"));
    if (id == nullptr) {
        fail(where.text() + QStringLiteral(" has no id"));
        return false;
    }
    const QStringRef idText = id->value();
    // Zero is a valid id. Gaps and any order are accepted as well, since the ids are only compared
    // with each other and with the schedules.
    if (!RtzText::parseInteger(idText, waypoint.id) || waypoint.id < 0) {
        fail(QStringLiteral("%1: id %2 is not a non-negative integer").arg(where.text(), quoted(idText.toString())));
        return false;
    }
    if (!m_ids.insert(waypoint.id).second) {
        fail(QStringLiteral("%1: duplicate waypoint id %2").arg(where.text()).arg(waypoint.id));
        return false;
    }
    whereId.id = waypoint.id;
    // The revision is checked and then dropped. RTZ 1.2 must have it; in 1.0 and 1.1 it may be
    // absent, but one that is given must still be a non-negative integer.
    if (const Attribute* revisionAttribute = attributeNamed(attributes, QLatin1String("revision"))) {
        const QStringRef text = revisionAttribute->value();
        int64_t revision = 0;
        if (!RtzText::parseInteger(text, revision)) {
            fail(QStringLiteral("%1: revision %2 is not an integer").arg(whereId.text(), quoted(text.toString())));
            return false;
        }
        if (revision < 0) {
            fail(QStringLiteral("%1: negative revision %2").arg(whereId.text()).arg(revision));
            return false;
        }
    } else if (m_version == RtzVersion::V1_2) {
        fail(whereId.text() + QStringLiteral(" has no revision, which RTZ 1.2 requires"));
        return false;
    }
    if (const Attribute* name = attributeNamed(attributes, QLatin1String("name"))) {
        waypoint.name = name->value().toString();
    }
    // Stays empty when absent, so that the default radius applies. A radius of 0 is kept and shuts
    // the default out.
    waypoint.radius = decimal(attributes, QLatin1String("radius"), whereId);
    if (waypoint.radius && *waypoint.radius < 0) {
        fail(QStringLiteral("%1: negative radius %2").arg(whereId.text(), RtzText::decimal(*waypoint.radius)));
    }
    return !failed();
}

template <typename Xml>
void Parser<Xml>::readWaypoint()
{
    FileWaypoint waypoint;
    // The waypoint is stored only at the end, so with two stored this one is number 3. A bad
    // waypoint ends the whole read, so the count cannot fall behind the file.
    const Where where{"waypoint", static_cast<int>(m_waypoints.size()) + 1};
    Where whereId = where;
    if (!readWaypointAttributes(where, waypoint, whereId)) {
        return;
    }
    bool hasPosition = false;
    while (!failed() && m_xml.readNextStartElement()) {
        if (!inRtz()) {
            m_xml.skipCurrentElement();
        } else if (is("position")) {
            std::optional<double> lat;
            std::optional<double> lon;
            {
                // The inner block ends this copy of the attributes before the reader moves on, for
                // the same reason as in readWaypointAttributes.
                const Attributes position = m_xml.attributes();
                lat = decimal(position, QLatin1String("lat"), whereId);
                lon = decimal(position, QLatin1String("lon"), whereId);
            }
            if (failed()) {
                return;
            }
            if (!lat || !lon) {
                fail(whereId.text() + QStringLiteral(": the position lacks lat or lon"));
                return;
            }
            // The limits themselves pass: 90 and -90 here, 180 and -180 below.
            if (*lat < -90.0 || *lat > 90.0) {
                fail(QStringLiteral("%1: latitude %2 outside -90..90").arg(whereId.text(), RtzText::decimal(*lat)));
                return;
            }
            if (*lon < -180.0 || *lon > 180.0) {
                fail(QStringLiteral("%1: longitude %2 outside -180..180").arg(whereId.text(), RtzText::decimal(*lon)));
                return;
            }
            waypoint.lat = *lat;
            waypoint.lon = *lon;
            hasPosition = true;
            // Moves to the position's end tag, past any children, so that the loop goes on with
            // the next child of the waypoint.
            m_xml.skipCurrentElement();
        } else if (is("leg")) {
            waypoint.leg = readLeg(whereId);
        } else if (is("extensions")) {
            readWaypointExtensions(waypoint.extension);
        } else {
            m_xml.skipCurrentElement();
        }
    }
    // Comes before the test of hasPosition: XML that breaks off inside a waypoint also leaves it
    // without a position, and the XML error is the true reason.
    if (failed()) {
        return;
    }
    if (!hasPosition) {
        fail(whereId.text() + QStringLiteral(" has no position"));
        return;
    }
    m_waypoints.push_back(std::move(waypoint));
}

// Takes the place by value, to mark its own copy as a leg without changing the caller's messages.
// The attributes are read in a function of their own, so their copy is gone before the loop below
// moves the reader.
template <typename Xml>
Leg Parser<Xml>::readLeg(Where where)
{
    Leg leg;
    where.leg = true;
    if (!readLegAttributes(where, leg)) {
        return leg;
    }
    while (!failed() && m_xml.readNextStartElement()) {
        m_xml.skipCurrentElement();
    }
    return leg;
}

template <typename Xml>
bool Parser<Xml>::readLegAttributes(const Where& where, Leg& leg)
{
    const Attributes attributes = m_xml.attributes();
    leg.starboardXtd = decimal(attributes, QLatin1String("starboardXTD"), where);
    leg.portsideXtd = decimal(attributes, QLatin1String("portsideXTD"), where);
    leg.speedMax = decimal(attributes, QLatin1String("speedMax"), where);
    // Absent values pass, and so does 0. If several are negative, fail keeps the message of the
    // first in this order.
    for (const auto& value : {leg.starboardXtd, leg.portsideXtd, leg.speedMax}) {
        if (value && *value < 0) {
            fail(QStringLiteral("%1: negative value %2").arg(where.text(), RtzText::decimal(*value)));
        }
    }
    // The spelling must match exactly, including case. An absent attribute leaves the geometry
    // empty, which later means the default leg's.
    if (const Attribute* geometryAttribute = attributeNamed(attributes, QLatin1String("geometryType"))) {
        const QStringRef geometry = geometryAttribute->value();
        if (geometry == QLatin1String("Loxodrome")) {
            leg.geometry = 0;
        } else if (geometry == QLatin1String("Orthodrome")) {
            leg.geometry = 1;
        } else {
            fail(QStringLiteral("%1: geometry type %2 is neither Loxodrome nor Orthodrome")
                     .arg(where.text(), quoted(geometry.toString())));
        }
    }
    return !failed();
}

// Goes by the local name and the two attributes, not by the namespace of the element itself; the
// extensions element around it has been matched as RTZ by then.
template <typename Xml>
bool Parser<Xml>::atOwnExtension() const
{
    if (!is("extension")) {
        return false;
    }
    const Attributes attributes = m_xml.attributes();
    return attributes.value(QLatin1String("manufacturer")) == kManufacturer &&
           attributes.value(QLatin1String("name")) == kExtensionName;
}

// Extensions of other makers are skipped whole. With a null pointer the velmora one is skipped
// too, so one loop serves all the places where its content is not wanted.
template <typename Xml>
void Parser<Xml>::readExtensions(OwnExtension<Attributes>* own)
{
    while (!failed() && m_xml.readNextStartElement()) {
        if (own != nullptr && atOwnExtension()) {
            readOwnExtension(*own);
        } else {
            m_xml.skipCurrentElement();
        }
    }
}

template <typename Xml>
void Parser<Xml>::readOwnExtension(OwnExtension<Attributes>& own)
{
    own.present = true;
    // A copy, needed after the reader has gone on: the values are parsed only in
    // applyRouteExtension.
    own.attributes = m_xml.attributes();
    while (!failed() && m_xml.readNextStartElement()) {
        if (is("eventMark")) {
            // The route's own event marks have no place in a route.
            m_xml.skipCurrentElement();
        } else if (is("checkSettings")) {
            // An empty checkSettings counts as well: applyRouteExtension then clears the filters,
            // while without the element the route keeps its default ones.
            own.hasCheckSettings = true;
            own.checkSettings = m_xml.attributes();
            while (!failed() && m_xml.readNextStartElement()) {
                if (is("filter")) {
                    // Taken before the skip below, because the reader's attributes are those of
                    // the current element only.
                    own.filters.push_back(m_xml.attributes());
                }
                m_xml.skipCurrentElement();
            }
        } else {
            m_xml.skipCurrentElement();
        }
    }
}

template <typename Xml>
void Parser<Xml>::readWaypointExtensions(WaypointExtension& own)
{
    while (!failed() && m_xml.readNextStartElement()) {
        if (atOwnExtension()) {
            readWaypointExtension(own);
        } else {
            m_xml.skipCurrentElement();
        }
    }
}

template <typename Xml>
void Parser<Xml>::readWaypointExtension(WaypointExtension& own)
{
    // Copies the name and the text into strings, since a fault outlives the attributes it was
    // found in.
    const auto faultOf = [](const Attribute& attribute, ExtensionFault::Kind kind) {
        ExtensionFault fault;
        fault.kind = kind;
        fault.name = attribute.name().toString();
        fault.text = attribute.value().toString();
        return fault;
    };
    {
        // Only the last velmora element of the waypoint gives its values.
        std::vector<RouteEventMark> marks = std::move(own.eventMarks);
        std::optional<ExtensionFault> markFault = std::move(own.markFault);
        own = WaypointExtension();
        own.present = true;
        own.eventMarks = std::move(marks);
        own.markFault = std::move(markFault);
    }
    {
        const Attributes attributes = m_xml.attributes();
        // Keeps the first fault, with the id read up to then, so the order of attributes shows in
        // the message. In the database's own text, id="4" before a bad lat names waypoint 5; with
        // the bad lat first, the row index names it.
        const auto note = [&own](ExtensionFault fault) {
            if (!own.fault) {
                fault.id = own.id;
                own.fault = std::move(fault);
            }
        };
        // A bad value leaves its target empty and is noted, not refused yet. NaN and infinity are
        // not looked for here: for files from outside checkFileValues does so later.
        const auto number = [&](const Attribute& attribute, std::optional<double>& into) {
            double value = 0;
            if (RtzText::parseDecimal(attribute.value(), value)) {
                into = value;
            } else {
                note(faultOf(attribute, ExtensionFault::Kind::NotNumber));
            }
        };
        const auto integer = [&](const Attribute& attribute, std::optional<int64_t>& into) {
            int64_t value = 0;
            if (RtzText::parseInteger(attribute.value(), value)) {
                into = value;
            } else {
                note(faultOf(attribute, ExtensionFault::Kind::NotInteger));
            }
        };
        // One walk over the attributes in file order instead of a search for each name; names not
        // listed here are ignored.
        for (const Attribute& attribute : attributes) {
            const QStringRef name = attribute.name();
            if (name == QLatin1String("auxValue1")) {
                number(attribute, own.auxValue1);
            } else if (name == QLatin1String("auxValue2")) {
                number(attribute, own.auxValue2);
            } else if (name == QLatin1String("auxValue3")) {
                number(attribute, own.auxValue3);
            } else if (name == QLatin1String("isStreamUp")) {
                bool value = false;
                if (RtzText::parseBool(attribute.value(), value)) {
                    own.isStreamUp = value;
                } else {
                    note(faultOf(attribute, ExtensionFault::Kind::NotBoolean));
                }
            } else if (name == QLatin1String("xtdPort")) {
                number(attribute, own.xtdPort);
            } else if (name == QLatin1String("xtdStbd")) {
                number(attribute, own.xtdStbd);
            } else if (name == QLatin1String("plannedSpeed")) {
                number(attribute, own.plannedSpeed);
            } else if (name == QLatin1String("legGeometry")) {
                integer(attribute, own.legGeometry);
            } else if (name == QLatin1String("stay")) {
                integer(attribute, own.stay);
            } else if (name == QLatin1String("radius")) {
                number(attribute, own.radius);
            } else if (name == QLatin1String("lat")) {
                number(attribute, own.lat);
            } else if (name == QLatin1String("lon")) {
                number(attribute, own.lon);
            } else if (name == QLatin1String("id") && m_options.ownText) {
                // Only the database's own text restores its ids. For a file from outside the
                // attribute is passed over, and the waypoint keeps the row index that assemble
                // gives it.
                integer(attribute, own.id);
            }
        }
        // Takes precedence over the plain name of the waypoint element when the route is
        // assembled.
        if (const Attribute* encoded = attributeNamed(attributes, QLatin1String("nameEncoded"))) {
            own.nameEncoded = QUrl::fromPercentEncoding(encoded->value().toUtf8());
        }
    }
    while (!failed() && m_xml.readNextStartElement()) {
        if (is("eventMark")) {
            // readEventMark looks at attributes only and does not move the reader, so the element
            // still has to be skipped here.
            readEventMark(own);
            m_xml.skipCurrentElement();
        } else if (is("checkSettings")) {
            // A waypoint's check settings have no place in a route: read through, unused.
            while (!failed() && m_xml.readNextStartElement()) {
                m_xml.skipCurrentElement();
            }
        } else {
            m_xml.skipCurrentElement();
        }
    }
}

template <typename Xml>
void Parser<Xml>::readEventMark(WaypointExtension& own)
{
    const Attributes attributes = m_xml.attributes();
    // Only the first bad value among all the marks of the waypoint is kept. The mark itself is
    // still stored, which does no harm: a fault refuses the whole route later.
    const auto note = [&own](const Attribute& attribute, ExtensionFault::Kind kind) {
        if (!own.markFault) {
            ExtensionFault fault;
            fault.kind = kind;
            fault.name = attribute.name().toString();
            fault.text = attribute.value().toString();
            own.markFault = std::move(fault);
        }
    };
    const auto number = [&](const Attribute& attribute, double& into) {
        if (!RtzText::parseDecimal(attribute.value(), into)) {
            note(attribute, ExtensionFault::Kind::NotNumber);
        }
    };
    RouteEventMark mark;
    // Starts from the default position, so a missing lat or lon leaves that half as the type sets
    // it. The two are put back together after the loop, as attributes may come in any order.
    double markLat = mark.position.latitude();
    double markLon = mark.position.longitude();
    // A view into the attributes, turned into text only if there is no encoded form; it must not
    // be used once attributes is gone.
    QStringRef description;
    for (const Attribute& attribute : attributes) {
        const QStringRef name = attribute.name();
        if (name == QLatin1String("lat")) {
            number(attribute, markLat);
        } else if (name == QLatin1String("lon")) {
            number(attribute, markLon);
        } else if (name == QLatin1String("description")) {
            description = attribute.value();
        } else if (name == QLatin1String("distAlarm")) {
            number(attribute, mark.distAlarm);
        } else if (name == QLatin1String("timeAlarm")) {
            int64_t value = 0;
            if (RtzText::parseInteger(attribute.value(), value)) {
                mark.timeAlarm = static_cast<int32_t>(value);
            } else {
                note(attribute, ExtensionFault::Kind::NotInteger);
            }
        } else if (name == QLatin1String("id")) {
            bool ok = false;
            // Mark ids are unsigned and may use all 64 bits, so they are not read through
            // parseInteger, whose result is signed.
            mark.id = attribute.value().toULongLong(&ok);
            if (!ok) {
                note(attribute, ExtensionFault::Kind::MarkIdNotInteger);
            }
        }
    }
    mark.position.setLatitude(markLat);
    mark.position.setLongitude(markLon);
    if (const Attribute* encoded = attributeNamed(attributes, QLatin1String("descriptionEncoded"))) {
        mark.description = QUrl::fromPercentEncoding(encoded->value().toUtf8()).toStdWString();
    } else {
        mark.description = description.toString().toStdWString();
    }
    own.eventMarks.push_back(std::move(mark));
}

template <typename Xml>
void Parser<Xml>::readSchedules()
{
    while (!failed() && m_xml.readNextStartElement()) {
        if (inRtz() && is("schedule")) {
            readSchedule();
        } else {
            m_xml.skipCurrentElement();
        }
    }
}

template <typename Xml>
void Parser<Xml>::readSchedule()
{
    const Attributes attributes = m_xml.attributes();
    // The wording for messages, the name in quotes or else the id: with the part added below it
    // becomes, for instance, schedule "Plan A" (manual), or schedule 1 (manual).
    const QString title = attributes.hasAttribute(QStringLiteral("name"))
                              ? QStringLiteral("schedule %1").arg(quoted(attributes.value(QStringLiteral("name")).toString()))
                              : QStringLiteral("schedule %1").arg(attributes.value(QStringLiteral("id")).toString());
    while (!failed() && m_xml.readNextStartElement()) {
        if (inRtz() && is("manual")) {
            readScheduleList(title + QStringLiteral(" (manual)"), true);
        } else if (inRtz() && is("calculated")) {
            readScheduleList(title + QStringLiteral(" (calculated)"), false);
        } else {
            m_xml.skipCurrentElement();
        }
    }
}

template <typename Xml>
void Parser<Xml>::readScheduleList(const QString& title, bool manual)
{
    ScheduleList list;
    list.title = title;
    list.manual = manual;
    while (!failed() && m_xml.readNextStartElement()) {
        // RTZ 1.0 spells the element without the c; either spelling is read in every version.
        if (!inRtz() ||
            (!is("scheduleElement") && !is("sheduleElement"))) {
            m_xml.skipCurrentElement();
            continue;
        }
        const Attributes attributes = m_xml.attributes();
        ScheduleEntry entry;
        const QString idText = attributes.value(QStringLiteral("waypointId")).toString();
        // Only the form of the id is checked here. Whether such a waypoint exists is left to
        // checkSchedules, because the waypoints may come after the schedules.
        if (!RtzText::parseInteger(idText, entry.waypointId)) {
            fail(QStringLiteral("%1: waypoint id %2 is not an integer").arg(title, quoted(idText)));
            return;
        }
        const QString where = QStringLiteral("%1, waypoint id %2").arg(title).arg(entry.waypointId);
        // The arrival and the departure are read alike, and either may be absent. A text that is
        // no date and time refuses the route instead of counting as absent.
        for (const char* key : {"eta", "etd"}) {
            const QString attribute = QString::fromLatin1(key);
            if (!attributes.hasAttribute(attribute)) {
                continue;
            }
            const QString text = attributes.value(attribute).toString();
            int64_t secs = 0;
            if (!RtzText::parseDateTime(text, secs)) {
                fail(QStringLiteral("%1: %2 %3 is not a date and time").arg(where, attribute, quoted(text)));
                return;
            }
            (attribute == QLatin1String("eta") ? entry.eta : entry.etd) = secs;
        }
        if (attributes.hasAttribute(QStringLiteral("stay"))) {
            const QString text = attributes.value(QStringLiteral("stay")).toString();
            int64_t secs = 0;
            // Two notations are accepted: a leading P or -P marks an XML duration such as PT1H30M,
            // anything else is read as a time of day such as 01:30:00.
            const bool ok = text.trimmed().startsWith(QLatin1Char('P')) || text.trimmed().startsWith(QStringLiteral("-P"))
                                ? RtzText::parseDuration(text, secs)
                                : RtzText::parseTimeOfDay(text, secs);
            if (!ok) {
                fail(QStringLiteral("%1: stay %2 is not a duration").arg(where, quoted(text)));
                return;
            }
            entry.stay = secs;
        }
        if (attributes.hasAttribute(QStringLiteral("speed"))) {
            const QStringRef text = attributes.value(QStringLiteral("speed"));
            double speed = 0;
            // A speed of 0 passes here; assemble then treats it as a planned speed, not as a
            // missing one.
            if (!RtzText::parseDecimal(text, speed) || std::isnan(speed) || std::isinf(speed) || speed < 0) {
                fail(QStringLiteral("%1: speed %2 is not a speed").arg(where, quoted(text.toString())));
                return;
            }
            entry.speed = speed;
        }
        list.entries.push_back(entry);
        m_xml.skipCurrentElement();
    }
    // A list without entries is stored too. If it is the first manual one, it still ends the
    // search in assemble, and a later manual list is not used in its place.
    m_schedules.push_back(std::move(list));
}

// Refuses a schedule that names an unknown waypoint or whose times run backwards along the route.
// Each list is judged alone, so a manual and a calculated plan may differ.
template <typename Xml>
bool Parser<Xml>::checkSchedules()
{
    // Maps the file's id to the position in the route, as ids need not rise along it. They are
    // unique by now, so no row hides another.
    QHash<int64_t, int> rows;
    for (int row = 0; row < static_cast<int>(m_waypoints.size()); ++row) {
        rows.insert(m_waypoints[row].id, row);
    }
    for (const ScheduleList& list : m_schedules) {
        std::vector<std::pair<int, const ScheduleEntry*>> ordered;
        for (const ScheduleEntry& entry : list.entries) {
            if (!rows.contains(entry.waypointId)) {
                fail(QStringLiteral("%1 names unknown waypoint id %2").arg(list.title).arg(entry.waypointId));
                return false;
            }
            ordered.emplace_back(rows.value(entry.waypointId), &entry);
        }
        // Entries may be listed in any order in the file; what counts is the order of the
        // waypoints. The stable sort keeps repeated entries for one waypoint in file order.
        std::stable_sort(ordered.begin(), ordered.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        std::optional<int64_t> latest;
        for (const auto& [row, entry] : ordered) {
            // The arrival comes before the departure, so both join one sequence that may stand
            // still but not go back. Missing times are passed over: a departure at 10:00 from
            // waypoint 1, nothing at waypoint 2 and an arrival at 09:00 at waypoint 3 is refused.
            for (const std::optional<int64_t>& time : {entry->eta, entry->etd}) {
                if (!time) {
                    continue;
                }
                if (latest && *time < *latest) {
                    QString before;
                    QString after;
                    RtzText::dateTime(*time, before);
                    RtzText::dateTime(*latest, after);
                    fail(QStringLiteral("%1: the times go back at waypoint id %2 (%3 after %4)")
                             .arg(list.title)
                             .arg(entry->waypointId)
                             .arg(before, after));
                    return false;
                }
                latest = *time;
            }
        }
    }
    return true;
}

// Builds the route in layers, the later overriding the earlier: the values of the elements and
// their defaults, then the schedule, then the velmora extension. The final check has to come last,
// since the extension can replace values that were checked on reading.
template <typename Xml>
bool Parser<Xml>::assemble(Route& route)
{
    route = Route();
    const int count = static_cast<int>(m_waypoints.size());
    // The database may hold a route with fewer than two points, or one that was renamed, so
    // neither rule applies to its own text.
    if (!m_options.ownText) {
        if (count < 2) {
            fail(QStringLiteral("the route has %1 waypoints, fewer than 2").arg(count));
            return false;
        }
        // Compares the plain name of routeInfo without regard to case, so "north" matches
        // "North.rtz". An empty base name turns the comparison off, as readRouteFile needs it.
        if (!m_options.fileBaseName.isEmpty() && m_routeName.compare(m_options.fileBaseName, Qt::CaseInsensitive) != 0) {
            fail(QStringLiteral("the route name %1 differs from the file name %2")
                     .arg(quoted(m_routeName), quoted(m_options.fileBaseName)));
            return false;
        }
    }
    const Attributes& routeAttributes = m_routeExtension.attributes;
    route.name = ownText(routeAttributes, QStringLiteral("name"), m_routeName).toStdWString();
    route.author = ownText(routeAttributes, QStringLiteral("author"), m_author).toStdWString();
    route.waypoints.resize(count);
    // Routes that plan their speeds in the manual schedule rather than on the legs: the first
    // manual schedule's speed at a waypoint stands for its leg's missing speedMax.
    QHash<int64_t, double> scheduledSpeeds;
    for (const ScheduleList& list : m_schedules) {
        if (!list.manual) {
            continue;
        }
        for (const ScheduleEntry& entry : list.entries) {
            // The first speed given for a waypoint wins over later entries for it.
            if (entry.speed && !scheduledSpeeds.contains(entry.waypointId)) {
                scheduledSpeeds.insert(entry.waypointId, *entry.speed);
            }
        }
        break;
    }
    for (int k = 0; k < count; ++k) {
        const FileWaypoint& source = m_waypoints[k];
        Waypoint& waypoint = route.waypoints[k];
        // A provisional id; the extension of the database's own text may replace it below.
        waypoint.id = static_cast<uint32_t>(k);
        waypoint.name = source.extension.nameEncoded.value_or(source.name).toStdWString();
        waypoint.position.setLatitude(source.lat);
        waypoint.position.setLongitude(source.lon);
        waypoint.turnRadius = source.radius.value_or(m_defaultRadius.value_or(0.0));
        // The leg that leaves waypoint k arrives at RTZ waypoint k + 1.
        const Leg* arriving = k + 1 < count ? &m_waypoints[k + 1].leg : nullptr;
        // Tries the leg arriving at the next waypoint, then the default leg, then the value the
        // field already has. The last waypoint has no next one and so starts at the default leg;
        // the leg of the file's first waypoint is not used at all.
        const auto pick = [&](std::optional<double> Leg::*field, double fallback) {
            if (arriving != nullptr && (arriving->*field)) {
                return *(arriving->*field);
            }
            return (m_defaultLeg.*field).value_or(fallback);
        };
        waypoint.xtdStbd = pick(&Leg::starboardXtd, waypoint.xtdStbd);
        waypoint.xtdPort = pick(&Leg::portsideXtd, waypoint.xtdPort);
        // The scheduled speed ranks below the leg's own speedMax but above the default leg's. With
        // no speedMax on the leg, 12 in the schedule and 15 on the default leg, the planned speed
        // is 12.
        if (arriving != nullptr && !arriving->speedMax && scheduledSpeeds.contains(m_waypoints[k + 1].id)) {
            waypoint.plannedSpeed = scheduledSpeeds.value(m_waypoints[k + 1].id);
        } else {
            waypoint.plannedSpeed = pick(&Leg::speedMax, waypoint.plannedSpeed);
        }
        // The same order of sources as in pick, written out because the geometry is an integer and
        // pick takes members of type double.
        if (arriving != nullptr && arriving->geometry) {
            waypoint.legGeometry = *arriving->geometry;
        } else {
            waypoint.legGeometry = m_defaultLeg.geometry.value_or(waypoint.legGeometry);
        }
    }
    // The departure and the stays come from the first manual schedule.
    for (const ScheduleList& list : m_schedules) {
        if (!list.manual) {
            continue;
        }
        for (const ScheduleEntry& entry : list.entries) {
            for (int k = 0; k < count; ++k) {
                if (m_waypoints[k].id != entry.waypointId) {
                    continue;
                }
                // Only the departure from the first waypoint is the route's; departures given
                // further on served the check of the order.
                if (k == 0 && entry.etd) {
                    route.etd = *entry.etd;
                }
                if (entry.stay) {
                    // Clamped so that a stay too long for 32 bits becomes the largest value
                    // instead of wrapping: 3000000000 gives 2147483647.
                    route.waypoints[k].stayTime = static_cast<int32_t>(std::clamp<int64_t>(*entry.stay, INT32_MIN, INT32_MAX));
                }
            }
        }
        break;
    }
    // Comes after the schedule, so a stay, speed or radius in the extension replaces the one found
    // above.
    for (int k = 0; k < count; ++k) {
        applyWaypointExtension(m_waypoints[k].extension, route.waypoints[k]);
        if (failed()) {
            return false;
        }
    }
    // The route's etd attribute, if present, replaces the departure taken from the schedule.
    applyRouteExtension(route);
    if (!failed() && !m_options.ownText) {
        checkFileValues(route);
    }
    return !failed();
}

template <typename Xml>
void Parser<Xml>::checkFileValues(const Route& route)
{
    // A file from outside may carry a velmora extension of its own making: what it gives back
    // must be what an export could have written.
    for (size_t k = 0; k < route.waypoints.size() && !failed(); ++k) {
        const Waypoint& w = route.waypoints[k];
        const auto where = [k] { return QStringLiteral("waypoint %1 (the velmora extension)").arg(k + 1); };
        const double lat = w.position.latitude();
        const double lon = w.position.longitude();
        // Checked a second time because the extension's lat and lon may have replaced the position
        // element's. The finite test is needed beside the range: every comparison with NaN is
        // false, so NaN would slip through the bounds.
        if (!std::isfinite(lat) || !std::isfinite(lon) || lat < -90.0 || lat > 90.0 || lon < -180.0 || lon > 180.0) {
            fail(QStringLiteral("%1: position %2, %3 off the globe").arg(where(), RtzText::decimal(lat), RtzText::decimal(lon)));
            return;
        }
        for (const double value : {w.turnRadius, w.plannedSpeed, w.xtdPort, w.xtdStbd}) {
            if (!std::isfinite(value) || value < 0) {
                fail(QStringLiteral("%1: leg value %2 is no non-negative number").arg(where(), RtzText::decimal(value)));
                return;
            }
        }
        // These may be negative, unlike the leg values above; they only have to be finite.
        for (const double value : {w.auxValue1, w.auxValue2, w.auxValue3}) {
            if (!std::isfinite(value)) {
                fail(QStringLiteral("%1: value %2 is not a number").arg(where(), RtzText::decimal(value)));
                return;
            }
        }
        // For marks only finite numbers are demanded, with no test against the bounds of latitude
        // and longitude.
        for (const RouteEventMark& mark : w.eventMarks) {
            if (!std::isfinite(mark.position.latitude()) || !std::isfinite(mark.position.longitude()) ||
                !std::isfinite(mark.distAlarm)) {
                fail(where() + QStringLiteral(": an event mark has a value that is not a number"));
                return;
            }
        }
    }
    if (!std::isfinite(route.checkSettings.skp)) {
        fail(QStringLiteral("the velmora extension of the route: skp is not a number"));
    }
}

template <typename Xml>
void Parser<Xml>::applyWaypointExtension(WaypointExtension& extension, Waypoint& waypoint)
{
    if (!extension.present) {
        return;
    }
    // Words a fault noted during the read. Ids count from 0 and messages from 1, hence the added
    // one.
    const auto refuse = [&](const ExtensionFault& fault, uint32_t id) {
        const QString where = QStringLiteral("the velmora extension of waypoint %1").arg(id + 1);
        switch (fault.kind) {
        case ExtensionFault::Kind::NotNumber:
            fail(QStringLiteral("%1: %2 %3 is not a number").arg(where, fault.name, quoted(fault.text)));
            break;
        case ExtensionFault::Kind::NotInteger:
            fail(QStringLiteral("%1: %2 %3 is not an integer").arg(where, fault.name, quoted(fault.text)));
            break;
        case ExtensionFault::Kind::NotBoolean:
            fail(where + QStringLiteral(": isStreamUp is not a boolean"));
            break;
        case ExtensionFault::Kind::MarkIdNotInteger:
            fail(where + QStringLiteral(": an event mark id is not an integer"));
            break;
        }
    };
    // Tested before any value is applied. The id noted with the fault is preferred, since
    // waypoint.id is still the row index here.
    if (extension.fault) {
        refuse(*extension.fault,
               extension.fault->id ? static_cast<uint32_t>(*extension.fault->id) : waypoint.id);
        return;
    }
    // An absent value leaves what the elements and the schedule gave. The cast turns the wide
    // types used for reading into the type of the field.
    const auto set = [](const auto& value, auto& into) {
        if (value) {
            into = static_cast<std::remove_reference_t<decltype(into)>>(*value);
        }
    };
    set(extension.auxValue1, waypoint.auxValue1);
    set(extension.auxValue2, waypoint.auxValue2);
    set(extension.auxValue3, waypoint.auxValue3);
    set(extension.isStreamUp, waypoint.isStreamUp);
    set(extension.xtdPort, waypoint.xtdPort);
    set(extension.xtdStbd, waypoint.xtdStbd);
    set(extension.plannedSpeed, waypoint.plannedSpeed);
    set(extension.legGeometry, waypoint.legGeometry);
    set(extension.stay, waypoint.stayTime);
    set(extension.radius, waypoint.turnRadius);
    set(extension.id, waypoint.id);
    if (extension.lat) {
        waypoint.position.setLatitude(*extension.lat);
    }
    if (extension.lon) {
        waypoint.position.setLongitude(*extension.lon);
    }
    // Tested after the id has been set, so the message uses the id from the database's own text
    // where there is one.
    if (extension.markFault) {
        refuse(*extension.markFault, waypoint.id);
        return;
    }
    // Moved, not copied: the extension is spent after this call.
    waypoint.eventMarks = std::move(extension.eventMarks);
}

template <typename Xml>
void Parser<Xml>::applyRouteExtension(Route& route)
{
    if (!m_routeExtension.present) {
        // A route from another system: its first version, its change time unknown.
        route.version = 1;
        route.timeChanged = 0;
        return;
    }
    const Attributes& attributes = m_routeExtension.attributes;
    const QString where = QStringLiteral("the velmora extension of the route");
    // An absent attribute keeps the field's value. After a bad one the calls that follow still
    // run, but fail keeps the first reason and assemble looks at the outcome once at the end.
    const auto integer = [&](const Attributes& from, const char* key, auto& into) {
        const QString attribute = QString::fromLatin1(key);
        if (!from.hasAttribute(attribute)) {
            return;
        }
        int64_t value = 0;
        if (!RtzText::parseInteger(from.value(attribute).toString(), value)) {
            fail(QStringLiteral("%1: %2 %3 is not an integer").arg(where, attribute, quoted(from.value(attribute).toString())));
            return;
        }
        into = static_cast<std::remove_reference_t<decltype(into)>>(value);
    };
    // Only a route with the extension gets a uid here; an import gives it a new one afterwards.
    route.uid = ownText(attributes, QStringLiteral("uid"), attributes.value(QStringLiteral("uid")).toString()).toStdWString();
    integer(attributes, "routeVersion", route.version);
    integer(attributes, "timeCreated", route.timeCreated);
    integer(attributes, "timeChanged", route.timeChanged);
    integer(attributes, "etd", route.etd);
    integer(attributes, "checkStatus", route.checkStatus);
    if (!m_routeExtension.hasCheckSettings) {
        return;
    }
    RouteCheckSettingsParams& settings = route.checkSettings;
    const Attributes& check = m_routeExtension.checkSettings;
    integer(check, "catzoc", settings.catzoc);
    integer(check, "minimumDistance", settings.minimumDistance);
    // The parse writes straight into the settings. An absent attribute ends the condition before
    // that, so the default stays.
    if (check.hasAttribute(QStringLiteral("skp")) &&
        !RtzText::parseDecimal(check.value(QStringLiteral("skp")).toString(), settings.skp)) {
        fail(where + QStringLiteral(": skp is not a number"));
    }
    if (check.hasAttribute(QStringLiteral("isNeedBuoyCheck")) &&
        !RtzText::parseBool(check.value(QStringLiteral("isNeedBuoyCheck")).toString(), settings.isNeedBuoyCheck)) {
        fail(where + QStringLiteral(": isNeedBuoyCheck is not a boolean"));
    }
    // The filters listed are the route's, exactly: the writer lists every one it holds.
    settings.filters.clear();
    for (const Attributes& filter : m_routeExtension.filters) {
        int64_t kind = 0;
        bool on = false;
        if (!RtzText::parseInteger(filter.value(QStringLiteral("kind")).toString(), kind) ||
            !RtzText::parseBool(filter.value(QStringLiteral("on")).toString(), on)) {
            fail(where + QStringLiteral(": a filter lacks its kind or its value"));
            return;
        }
        settings.filters.insert(static_cast<GroundCheckFilters>(kind), on);
    }
}

} // namespace

bool RtzReader::read(const QByteArray& text, const Options& options, Route& route, QString& error)
{
    // Checked here as well, because not all text arrives through the size check for plain files:
    // that of a package or of the database does not.
    if (text.size() > kMaxBytes) {
        error = QStringLiteral("the route text is %1 bytes, above the limit of %2").arg(text.size()).arg(kMaxBytes);
        return false;
    }
    {
        RtzXmlScanner scanner(text);
        // If the scanner did not take the text, nothing has been parsed yet and the full reader
        // below starts afresh. If it did, the result is final: a refusal is not tried again with
        // the other reader.
        if (scanner.scanned()) {
            Parser<RtzXmlScanner> parser(scanner, options);
            return parser.run(route, error);
        }
        // The scanner's copy of the text goes before the full reader makes its own.
    }
    QXmlStreamReader xml(text);
    Parser<QXmlStreamReader> parser(xml, options);
    return parser.run(route, error);
}

} // namespace platform
