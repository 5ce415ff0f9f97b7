/*
 * Turns a Route into RTZ text in one pass over its waypoints, after checking, for an export, that
 * the format can hold it. checkExportable and write share the radius, XTD and speed tests at the
 * top, so both agree on what fits. A Store skips the check: a value that fails its test is left
 * out of the standard attribute, or replaced there, and goes unchanged into the extension. The
 * waypoint loop also collects the stays and decides hasSchedule, since the schedules element
 * follows the waypoints.
 */
#include "RtzWriter.h"

#include <QUrl>
#include <QXmlStreamWriter>

#include <algorithm>
#include <cmath>
#include <vector>

#include "RtzText.h"

namespace platform {

namespace {

constexpr double kXtdLimitNm = 10.0; // exclusive in every version

// Serves only the error text; radiusFits holds the same numbers and decides whether the limit
// itself fits, so the two have to change together.
double radiusLimit(RtzVersion version)
{
    return version == RtzVersion::V1_0 ? 10.0 : 5.0;
}

// The bound depends on the version: 7 NM fits 1.0 but not 1.1 or 1.2, while exactly 10 NM fits
// none and exactly 5 NM fits all.
bool radiusFits(double radius, RtzVersion version)
{
    if (!std::isfinite(radius) || radius < 0) {
        return false;
    }
    return version == RtzVersion::V1_0 ? radius < 10.0 : radius <= 5.0;
}

bool xtdFits(double xtd)
{
    return std::isfinite(xtd) && xtd >= 0 && xtd < kXtdLimitNm;
}

bool speedFits(double speed)
{
    return std::isfinite(speed) && speed >= 0;
}

bool sameDouble(double a, double b)
{
    return (std::isnan(a) && std::isnan(b)) || a == b;
}


QString waypointLabel(const Waypoint& waypoint, size_t index)
{
    return QStringLiteral("waypoint %1 \"%2\"").arg(index).arg(RtzText::fromWide(waypoint.name));
}

// A text attribute; what XML cannot carry goes percent-encoded into the extension.
void writeText(QXmlStreamWriter& xml, const QString& key, const QString& text)
{
    xml.writeAttribute(key, RtzText::xmlText(text));
}

// Adds a second attribute only when writeText had to drop or replace characters, so the full text
// is still on record: a name of A followed by U+0001 is written as A under name and as A%01 under
// nameEncoded.
void writeEncodedIfNeeded(QXmlStreamWriter& xml, const QString& key, const QString& text)
{
    if (!RtzText::isXmlText(text)) {
        xml.writeAttribute(key + QStringLiteral("Encoded"), QString::fromLatin1(QUrl::toPercentEncoding(text)));
    }
}

QString boolText(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

// Leaves the inner element's start tag open, so the caller can go on adding attributes until it
// starts a child element. Two elements are opened here, and endOwnExtension closes both.
void startOwnExtension(QXmlStreamWriter& xml)
{
    xml.writeStartElement(QStringLiteral("extensions"));
    xml.writeStartElement(QStringLiteral("extension"));
    xml.writeAttribute(QStringLiteral("manufacturer"), QStringLiteral("velmora"));
    xml.writeAttribute(QStringLiteral("name"), QStringLiteral("route"));
    xml.writeAttribute(QStringLiteral("version"), QStringLiteral("1"));
}

void endOwnExtension(QXmlStreamWriter& xml)
{
    xml.writeEndElement();
    xml.writeEndElement();
}

} // namespace

// Stops at the first value that fails and touches error only then. Stay times, the departure time
// and odd leg geometries are not refused, since write has a place in the extension for them.
bool RtzWriter::checkExportable(const Route& route, RtzVersion version, QString& error)
{
    const QString versionText = rtzVersionText(version);
    if (route.waypoints.size() < 2) {
        error = QStringLiteral("the route has %1 waypoints, fewer than the 2 that RTZ needs").arg(route.waypoints.size());
        return false;
    }
    // Returns true for a bad value, after setting error, so the || chains below stop at the first
    // one and error names that one.
    const auto notFinite = [&](const QString& where, const char* what, double value) {
        if (std::isfinite(value)) {
            return false;
        }
        error = QStringLiteral("%1: %2 is %3, not a number RTZ can hold").arg(where, QString::fromLatin1(what), RtzText::decimal(value));
        return true;
    };
    if (notFinite(QStringLiteral("check settings"), "skp", route.checkSettings.skp)) {
        return false;
    }
    for (size_t k = 0; k < route.waypoints.size(); ++k) {
        const Waypoint& waypoint = route.waypoints[k];
        const QString where = waypointLabel(waypoint, k);
        const double lat = waypoint.position.latitude();
        const double lon = waypoint.position.longitude();
        // Runs before the range tests because NaN compares false with both limits: a NaN latitude
        // would pass the -90..90 test below.
        if (notFinite(where, "latitude", lat) || notFinite(where, "longitude", lon) ||
            notFinite(where, "radius", waypoint.turnRadius) || notFinite(where, "XTD to port", waypoint.xtdPort) ||
            notFinite(where, "XTD to starboard", waypoint.xtdStbd) ||
            notFinite(where, "planned speed", waypoint.plannedSpeed) || notFinite(where, "auxValue1", waypoint.auxValue1) ||
            notFinite(where, "auxValue2", waypoint.auxValue2) || notFinite(where, "auxValue3", waypoint.auxValue3)) {
            return false;
        }
        if (lat < -90.0 || lat > 90.0) {
            error = QStringLiteral("%1: latitude %2 outside the limits -90..90").arg(where, RtzText::decimal(lat));
            return false;
        }
        if (lon < -180.0 || lon > 180.0) {
            error = QStringLiteral("%1: longitude %2 outside the limits -180..180").arg(where, RtzText::decimal(lon));
            return false;
        }
        if (!radiusFits(waypoint.turnRadius, version)) {
            error = QStringLiteral("%1: radius %2 NM outside the limits of RTZ %3, 0 to %4 NM %5")
                        .arg(where, RtzText::decimal(waypoint.turnRadius), versionText,
                             RtzText::decimal(radiusLimit(version)),
                             version == RtzVersion::V1_0 ? QStringLiteral("exclusive") : QStringLiteral("inclusive"));
            return false;
        }
        for (const auto& [what, xtd] : {std::pair<const char*, double>{"XTD to port", waypoint.xtdPort},
                                        std::pair<const char*, double>{"XTD to starboard", waypoint.xtdStbd}}) {
            if (!xtdFits(xtd)) {
                error = QStringLiteral("%1: %2 %3 NM outside the limits of RTZ, 0 to %4 NM exclusive")
                            .arg(where, QString::fromLatin1(what), RtzText::decimal(xtd), RtzText::decimal(kXtdLimitNm));
                return false;
            }
        }
        if (!speedFits(waypoint.plannedSpeed)) {
            error = QStringLiteral("%1: planned speed %2 kn below the limit of 0 kn")
                        .arg(where, RtzText::decimal(waypoint.plannedSpeed));
            return false;
        }
        // Event marks go only into the extension, so they need finite numbers but no range.
        for (size_t m = 0; m < waypoint.eventMarks.size(); ++m) {
            const RouteEventMark& mark = waypoint.eventMarks[m];
            const QString markWhere = QStringLiteral("%1, event mark %2").arg(where).arg(m);
            if (notFinite(markWhere, "latitude", mark.position.latitude()) ||
                notFinite(markWhere, "longitude", mark.position.longitude()) ||
                notFinite(markWhere, "alarm distance", mark.distAlarm)) {
                return false;
            }
        }
    }
    return true;
}

// A Store skips the check and so also takes a route with no waypoints, which gives an empty
// waypoints element. out is assigned once, near the end, so it keeps its content on either
// failure.
bool RtzWriter::write(const Route& route, RtzVersion version, Purpose purpose, QByteArray& out, QString& error)
{
    if (purpose == Purpose::Export && !checkExportable(route, version, error)) {
        return false;
    }
    // Written as UTF-16 and encoded once: far cheaper than encoding every piece on its way.
    QString document;
    document.reserve(512 + 400 * static_cast<int>(route.waypoints.size()));
    // The declaration names the encoding of the bytes, which the string writer cannot know.
    document = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>");
    QXmlStreamWriter xml(&document);
    xml.setAutoFormatting(true);
    xml.setAutoFormattingIndent(2);
    // Has to come before the start element: the writer then puts the declaration on the route
    // element, and the elements written without a prefix belong to that version's namespace.
    xml.writeDefaultNamespace(rtzNamespace(version));
    xml.writeStartElement(QStringLiteral("route"));
    xml.writeAttribute(QStringLiteral("version"), rtzVersionText(version));

    const QString name = RtzText::fromWide(route.name);
    const QString author = RtzText::fromWide(route.author);
    xml.writeStartElement(QStringLiteral("routeInfo"));
    writeText(xml, QStringLiteral("routeName"), name);
    if (!author.isEmpty()) {
        writeText(xml, QStringLiteral("routeAuthor"), author);
    }
    xml.writeEndElement();

    const size_t count = route.waypoints.size();
    // A negative version is written as revision 0; the extension's routeVersion keeps the signed
    // number.
    const QString revision = QString::number(std::max<int32_t>(route.version, 0));
    QString etdText;
    // 0 stands for no departure time. A set one goes to waypoint 0's schedule entry, which needs a
    // waypoint and a year that dateTime can write; otherwise the extension takes the seconds
    // further down.
    const bool etdInSchedule = route.etd != 0 && count > 0 && RtzText::dateTime(route.etd, etdText);
    std::vector<QString> stays(count);
    bool hasSchedule = etdInSchedule;

    xml.writeStartElement(QStringLiteral("waypoints"));
    for (size_t k = 0; k < count; ++k) {
        const Waypoint& waypoint = route.waypoints[k];
        // The last waypoint has no leg after it: with three waypoints, the legs under 1 and 2 hold
        // the leaving values of 0 and 1, and those of 2 go into the extension.
        const bool last = k + 1 == count;
        xml.writeStartElement(QStringLiteral("waypoint"));
        // The position in the list is the RTZ id, and the schedule entries refer to it. The
        // route's own id goes into the extension only where it differs.
        xml.writeAttribute(QStringLiteral("id"), QString::number(k));
        xml.writeAttribute(QStringLiteral("revision"), revision);
        const QString waypointName = RtzText::fromWide(waypoint.name);
        if (!waypointName.isEmpty()) {
            writeText(xml, QStringLiteral("name"), waypointName);
        }
        const bool radiusWritten = radiusFits(waypoint.turnRadius, version);
        if (radiusWritten) {
            xml.writeAttribute(QStringLiteral("radius"), RtzText::decimal(waypoint.turnRadius));
        }

        const double lat = waypoint.position.latitude();
        const double lon = waypoint.position.longitude();
        // Latitude and longitude count as one: if either is off the globe or not finite, 0 is
        // written for both, so the position element still has two valid numbers.
        const bool positionFits = std::isfinite(lat) && std::isfinite(lon) && lat >= -90.0 && lat <= 90.0 &&
                                  lon >= -180.0 && lon <= 180.0;
        const double writtenLat = positionFits ? lat : 0.0;
        // 180 and -180 are the same meridian, and the second is the form written. The extension
        // then repeats the position, because -180 differs from the route's 180.
        const double writtenLon = positionFits ? (lon == 180.0 ? -180.0 : lon) : 0.0;
        xml.writeEmptyElement(QStringLiteral("position"));
        xml.writeAttribute(QStringLiteral("lat"), RtzText::decimal(writtenLat));
        xml.writeAttribute(QStringLiteral("lon"), RtzText::decimal(writtenLon));

        if (k > 0) {
            // The leg arriving here is the one that leaves the waypoint before.
            const Waypoint& leaving = route.waypoints[k - 1];
            xml.writeEmptyElement(QStringLiteral("leg"));
            // A value that does not fit gets no attribute here; the extension of waypoint k - 1
            // has already taken it.
            if (xtdFits(leaving.xtdStbd)) {
                xml.writeAttribute(QStringLiteral("starboardXTD"), RtzText::decimal(leaving.xtdStbd));
            }
            if (xtdFits(leaving.xtdPort)) {
                xml.writeAttribute(QStringLiteral("portsideXTD"), RtzText::decimal(leaving.xtdPort));
            }
            // Everything but 0 is written as a great circle. A value such as 3 also stands as a
            // number in the extension, so it is not lost.
            xml.writeAttribute(QStringLiteral("geometryType"),
                               leaving.legGeometry == 0 ? QStringLiteral("Loxodrome") : QStringLiteral("Orthodrome"));
            if (speedFits(leaving.plannedSpeed)) {
                xml.writeAttribute(QStringLiteral("speedMax"), RtzText::decimal(leaving.plannedSpeed));
            }
        }

        bool stayInSchedule = false;
        if (waypoint.stayTime != 0) {
            QString stay;
            // RTZ 1.0 has a time of day here, which ends below 24 hours: a stay of 90000 seconds
            // does not fit and goes into the extension, while 1.1 and 1.2 write PT25H.
            if (version == RtzVersion::V1_0) {
                stayInSchedule = RtzText::timeOfDay(waypoint.stayTime, stay);
            } else {
                stay = RtzText::duration(waypoint.stayTime);
                stayInSchedule = true;
            }
            if (stayInSchedule) {
                stays[k] = stay;
                hasSchedule = true;
            }
        }

        startOwnExtension(xml);
        if (waypoint.id != k) {
            xml.writeAttribute(QStringLiteral("id"), QString::number(waypoint.id));
        }
        writeEncodedIfNeeded(xml, QStringLiteral("name"), waypointName);
        // Both are written if one differs, so the extension's pair can replace the standard pair
        // as a whole.
        if (!sameDouble(writtenLat, lat) || !sameDouble(writtenLon, lon)) {
            xml.writeAttribute(QStringLiteral("lat"), RtzText::decimal(lat));
            xml.writeAttribute(QStringLiteral("lon"), RtzText::decimal(lon));
        }
        if (!radiusWritten) {
            xml.writeAttribute(QStringLiteral("radius"), RtzText::decimal(waypoint.turnRadius));
        }
        xml.writeAttribute(QStringLiteral("auxValue1"), RtzText::decimal(waypoint.auxValue1));
        xml.writeAttribute(QStringLiteral("auxValue2"), RtzText::decimal(waypoint.auxValue2));
        xml.writeAttribute(QStringLiteral("auxValue3"), RtzText::decimal(waypoint.auxValue3));
        xml.writeAttribute(QStringLiteral("isStreamUp"), boolText(waypoint.isStreamUp));
        if (waypoint.stayTime != 0 && !stayInSchedule) {
            xml.writeAttribute(QStringLiteral("stay"), QString::number(waypoint.stayTime));
        }
        // The leaving-leg values that no RTZ leg carries: the last waypoint's, and those
        // outside the format's ranges.
        if (last || !xtdFits(waypoint.xtdPort)) {
            xml.writeAttribute(QStringLiteral("xtdPort"), RtzText::decimal(waypoint.xtdPort));
        }
        if (last || !xtdFits(waypoint.xtdStbd)) {
            xml.writeAttribute(QStringLiteral("xtdStbd"), RtzText::decimal(waypoint.xtdStbd));
        }
        // 0 and 1 can be told from the leg's geometryType; without this, any other number would
        // look the same as 1.
        if (last || (waypoint.legGeometry != 0 && waypoint.legGeometry != 1)) {
            xml.writeAttribute(QStringLiteral("legGeometry"), QString::number(waypoint.legGeometry));
        }
        if (last || !speedFits(waypoint.plannedSpeed)) {
            xml.writeAttribute(QStringLiteral("plannedSpeed"), RtzText::decimal(waypoint.plannedSpeed));
        }
        // Child elements come last: once the first one starts, the extension's start tag is closed
        // and takes no further attributes.
        for (const RouteEventMark& mark : waypoint.eventMarks) {
            const QString description = RtzText::fromWide(mark.description);
            xml.writeEmptyElement(QStringLiteral("eventMark"));
            xml.writeAttribute(QStringLiteral("id"), QString::number(mark.id));
            xml.writeAttribute(QStringLiteral("lat"), RtzText::decimal(mark.position.latitude()));
            xml.writeAttribute(QStringLiteral("lon"), RtzText::decimal(mark.position.longitude()));
            writeText(xml, QStringLiteral("description"), description);
            writeEncodedIfNeeded(xml, QStringLiteral("description"), description);
            xml.writeAttribute(QStringLiteral("distAlarm"), RtzText::decimal(mark.distAlarm));
            xml.writeAttribute(QStringLiteral("timeAlarm"), QString::number(mark.timeAlarm));
        }
        endOwnExtension(xml);
        xml.writeEndElement(); // waypoint
    }
    xml.writeEndElement(); // waypoints

    if (hasSchedule) {
        // The 1.0 name has no c after the s. It is the element's name in that version, so it must
        // stay as it is.
        const QString element = version == RtzVersion::V1_0 ? QStringLiteral("sheduleElement")
                                                            : QStringLiteral("scheduleElement");
        xml.writeStartElement(QStringLiteral("schedules"));
        xml.writeStartElement(QStringLiteral("schedule"));
        xml.writeAttribute(QStringLiteral("id"), QStringLiteral("1"));
        xml.writeAttribute(QStringLiteral("name"), QStringLiteral("Planned"));
        xml.writeStartElement(QStringLiteral("manual"));
        for (size_t k = 0; k < count; ++k) {
            const bool withEtd = k == 0 && etdInSchedule;
            // Waypoint 0 can carry both the departure and a stay in one entry. With a departure
            // time and a stay at waypoint 3, the entries are 0 and 3.
            if (!withEtd && stays[k].isEmpty()) {
                continue;
            }
            xml.writeEmptyElement(element);
            xml.writeAttribute(QStringLiteral("waypointId"), QString::number(k));
            if (withEtd) {
                xml.writeAttribute(QStringLiteral("etd"), etdText);
            }
            if (!stays[k].isEmpty()) {
                xml.writeAttribute(QStringLiteral("stay"), stays[k]);
            }
        }
        xml.writeEndElement(); // manual
        xml.writeEndElement(); // schedule
        xml.writeEndElement(); // schedules
    }

    startOwnExtension(xml);
    const QString uid = RtzText::fromWide(route.uid);
    writeText(xml, QStringLiteral("uid"), uid);
    writeEncodedIfNeeded(xml, QStringLiteral("uid"), uid);
    // The plain name and author already stand in routeInfo, so only their encoded copies belong
    // here.
    writeEncodedIfNeeded(xml, QStringLiteral("name"), name);
    writeEncodedIfNeeded(xml, QStringLiteral("author"), author);
    xml.writeAttribute(QStringLiteral("routeVersion"), QString::number(route.version));
    xml.writeAttribute(QStringLiteral("timeCreated"), QString::number(route.timeCreated));
    xml.writeAttribute(QStringLiteral("timeChanged"), QString::number(route.timeChanged));
    xml.writeAttribute(QStringLiteral("checkStatus"), QString::number(route.checkStatus));
    // Written in seconds, and only when the schedule does not hold it, so the departure time
    // stands in one place.
    if (route.etd != 0 && !etdInSchedule) {
        xml.writeAttribute(QStringLiteral("etd"), QString::number(route.etd));
    }
    const RouteCheckSettingsParams& settings = route.checkSettings;
    xml.writeStartElement(QStringLiteral("checkSettings"));
    xml.writeAttribute(QStringLiteral("catzoc"), QString::number(settings.catzoc));
    xml.writeAttribute(QStringLiteral("minimumDistance"), QString::number(settings.minimumDistance));
    xml.writeAttribute(QStringLiteral("skp"), RtzText::decimal(settings.skp));
    xml.writeAttribute(QStringLiteral("isNeedBuoyCheck"), boolText(settings.isNeedBuoyCheck));
    std::vector<std::pair<int, bool>> filters;
    for (auto it = settings.filters.cbegin(); it != settings.filters.cend(); ++it) {
        filters.emplace_back(static_cast<int>(it.key()), it.value());
    }
    // Sorted by kind, so the same settings give the same text whatever order the container yields.
    std::sort(filters.begin(), filters.end());
    for (const auto& [kind, on] : filters) {
        xml.writeEmptyElement(QStringLiteral("filter"));
        xml.writeAttribute(QStringLiteral("kind"), QString::number(kind));
        xml.writeAttribute(QStringLiteral("on"), boolText(on));
    }
    xml.writeEndElement(); // checkSettings
    endOwnExtension(xml);

    xml.writeEndElement(); // route
    xml.writeEndDocument();
    if (xml.hasError()) {
        error = QStringLiteral("the route text could not be written");
        return false;
    }
    out = document.toUtf8();
    return true;
}

} // namespace platform
