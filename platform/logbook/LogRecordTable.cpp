/*
 * Turns typed logbook records into a grid of named columns and QVariant rows that a writer can
 * render without knowing the record classes. LogRecordTable::build picks the class from the type
 * number and calls fill, which runs head and the matching body overload over a blank record to
 * collect the column names, then over the given records to collect values. Names and values come
 * from the same calls, so a body has to add the same fields in the same order whatever the record
 * holds; a field added under a condition would shift values against their columns.
 */
#include "logbook/LogRecordTable.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>

namespace platform {

namespace {

// Collects one row; the first row built also names the columns.
class RowBuilder {
public:
    // Takes the column list when names are wanted, or null when the values alone are. The list is
    // not owned and has to outlive the builder.
    explicit RowBuilder(QStringList* columns) : m_columns(columns) {}

    // An absent value still has to be added, as a null QVariant, because a value finds its column
    // by position alone.
    void add(const char* column, const QVariant& value)
    {
        if (m_columns != nullptr) {
            m_columns->append(QString::fromLatin1(column));
        }
        m_values.append(value);
    }
    void number(const char* column, double v) { add(column, v); }
    // The cast gives the QVariant the LongLong kind that the database writer switches on. With
    // double and int64_t overloads side by side, a plain int or bool argument would be ambiguous,
    // so callers cast to int64_t first.
    void number(const char* column, int64_t v) { add(column, static_cast<qlonglong>(v)); }
    // Keeps the full unsigned range: a value above the int64_t maximum stays positive instead of
    // wrapping.
    void unsignedNumber(const char* column, uint64_t v) { add(column, static_cast<qulonglong>(v)); }
    void text(const char* column, const std::string& v) { add(column, QString::fromStdString(v)); }
    void character(const char* column, char v)
    {
        // A zero character becomes a null string rather than a text holding one NUL character.
        add(column, v == 0 ? QString() : QString(QChar::fromLatin1(v)));
    }
    // The branch is chosen at compile time from the member's type, and the order matters: char and
    // bool are integral too, so they are caught before the last branch, where 'A' would come out
    // as 65.
    template <class T>
    void optional(const char* column, const std::optional<T>& v)
    {
        if (!v) {
            add(column, QVariant());
        } else if constexpr (std::is_same_v<T, std::string>) {
            text(column, *v);
        } else if constexpr (std::is_same_v<T, char>) {
            character(column, *v);
        } else if constexpr (std::is_same_v<T, bool>) {
            number(column, static_cast<int64_t>(*v ? 1 : 0));
        } else if constexpr (std::is_floating_point_v<T>) {
            number(column, static_cast<double>(*v));
        } else if constexpr (std::is_same_v<T, std::vector<std::string>>) {
            // A list shares one field: the items a and b become a;b.
            QStringList items;
            for (const auto& item : *v) {
                items.append(QString::fromStdString(item));
            }
            add(column, items.join(QLatin1Char(';')));
        } else {
            number(column, static_cast<int64_t>(*v));
        }
    }

    // Moves the values out, so it has to be the last call on a builder.
    QVariantList take() { return std::move(m_values); }

private:
    QStringList* m_columns;
    QVariantList m_values;
};

// The no-value marker of observations is shown as an absent value, as the pages do.
QVariant observed(double v)
{
    // NaN compares unequal to everything, so it passes through as a double and the CSV writer
    // shows it as NaN.
    return v == kLogRecordNoValue ? QVariant() : QVariant(v);
}

// Takes the base class, so one function serves all record types. fill calls it before body, which
// puts these four columns first.
void head(RowBuilder& b, const LogRecordBase& r)
{
    b.unsignedNumber("id", r.id);
    b.unsignedNumber("time", r.time);
    b.number("time_zone_offset", static_cast<int64_t>(r.timeZoneOffset));
    b.number("type", static_cast<int64_t>(r.type));
}

// Here and below, the overload is picked by the class that fill is instantiated with. optional()
// adds a null for a missing reading, so a second without a fix still gives a row of full width.
void body(RowBuilder& b, const LogRecordTrack& r)
{
    b.optional("lat", r.lat);
    b.optional("lon", r.lon);
    b.optional("nav_mode", r.navMode);
    b.optional("hdop", r.hdop);
    b.optional("cog", r.cog);
    b.optional("sog", r.sog);
    b.optional("stw", r.stw);
    b.optional("hdg", r.hdg);
    b.optional("blade_rotation", r.bladeRotation);
    b.optional("blade_reversal", r.bladeReversal);
    b.optional("rot", r.rot);
    b.optional("depth", r.depth);
    b.optional("rms", r.rms);
}

// These members are plain values rather than optionals, so lat and lon go out exactly as the
// record stores them.
void body(RowBuilder& b, const LogRecordAlarm& r)
{
    b.number("lat", r.lat);
    b.number("lon", r.lon);
    b.number("alert_id", static_cast<int64_t>(r.alertId));
    b.character("category", r.category);
    b.character("priority", r.priority);
    b.character("state", r.state);
    b.text("description", r.description);
}

void body(RowBuilder& b, const LogRecordOperationalMark& r)
{
    b.number("lat", r.lat);
    b.number("lon", r.lon);
    b.character("mode_indicator", r.modeIndicator);
    b.number("hdop", r.hdop);
    b.number("cog", r.cog);
    b.number("sog", r.sog);
    b.optional("hdt", r.hdt);
    b.optional("rotation", r.rotation);
    b.optional("wing_rot", r.wingRot);
    b.optional("circulation", r.circulation);
    b.optional("depth", r.depth);
    b.number("number", static_cast<int64_t>(r.number));
    b.optional("name", r.name);
    b.optional("description", r.description);
    b.optional("screenshot_path", r.screenshotPath);
}

// Serves both settings types, since LogRecordSettingsAll binds to this parameter. A member added
// here reaches the CSV and the database without further changes, as both take their columns from
// the table.
void body(RowBuilder& b, const LogRecordSettings& r)
{
    b.optional("current_draught", r.currentDraught);
    b.optional("designed_waterline_draught", r.designedWaterlineDraught);
    b.optional("under_keel_allowance", r.underKeelAllowance);
    b.optional("water_level_correction", r.waterLevelCorrection);
    b.optional("safety_contour", r.safetyContour);
    b.optional("safety_depth", r.safetyDepth);
    b.optional("prohibited_areas_distance", r.prohibitedAreasDistance);
    b.optional("hazard_detection_distance", r.hazardDetectionDistance);
    b.optional("hazard_detection_time", r.hazardDetectionTime);
    b.optional("target_activation_distance", r.targetActivationDistance);
    b.optional("excluded_display_groups", r.excludedDisplayGroups);
    b.optional("added_display_groups", r.addedDisplayGroups);
    b.optional("scale", r.scale);
    b.optional("orientation", r.orientation);
    b.optional("true_motion", r.trueMotion);
    b.optional("activated_route", r.activatedRoute);
    b.optional("palette", r.palette);
    b.optional("sound", r.sound);
    b.optional("radar_image", r.radarImage);
    b.optional("ais", r.ais);
    b.optional("conditional_time", r.conditionalTime);
    b.optional("river_mode", r.riverMode);
    b.optional("scamin", r.scamin);
    b.optional("ccrp_to_bow", r.ccrpToBow);
    b.optional("ccrp_to_stern", r.ccrpToStern);
    b.optional("ccrp_to_port", r.ccrpToPort);
    b.optional("ccrp_to_starboard", r.ccrpToStarboard);
    b.optional("gps1_along", r.gps1Along);
    b.optional("gps1_across", r.gps1Across);
    b.optional("gps2_along", r.gps2Along);
    b.optional("gps2_across", r.gps2Across);
    b.optional("radar1_along", r.radar1Along);
    b.optional("radar1_across", r.radar1Across);
    b.optional("radar2_along", r.radar2Along);
    b.optional("radar2_across", r.radar2Across);
    b.optional("transducer_along", r.transducerAlong);
    b.optional("transducer_across", r.transducerAcross);
    b.optional("transducer_offset_cwl", r.transducerOffsetCwl);
    b.optional("vertical_dimension_cwl", r.verticalDimensionCwl);
    b.optional("rms_input_mode", r.rmsInputMode);
    b.optional("catzoc_input_mode", r.catzocInputMode);
    b.optional("catzoc_value", r.catzocValue);
}

// The dates go out as the integers the record holds, without formatting.
void body(RowBuilder& b, const LogRecordEnc& r)
{
    b.number("lat", r.lat);
    b.number("lon", r.lon);
    b.text("chart_name", r.chartName);
    b.number("issue_date", static_cast<int64_t>(r.issueDate));
    b.number("update_number", static_cast<int64_t>(r.updateNumber));
    b.number("update_date", static_cast<int64_t>(r.updateDate));
    b.number("edition", static_cast<int64_t>(r.edition));
}

void body(RowBuilder& b, const LogRecordEncInstall& r)
{
    b.number("action", static_cast<int64_t>(r.action));
    b.text("text", r.text);
}

void body(RowBuilder& b, const LogRecordManualObservation& r)
{
    b.number("lat", r.lat);
    b.number("lon", r.lon);
    b.optional("mode_indicator", r.modeIndicator);
    b.optional("hdop", r.hdop);
    b.optional("cog", r.cog);
    b.optional("sog", r.sog);
    b.optional("hdg", r.hdg);
    b.optional("stw", r.stw);
    b.text("enc", r.enc);
    // The lines of position have a structure of their own: one JSON array in one field.
    QJsonArray lines;
    // The array keeps the order of the lines, and a record without lines gives the text [].
    for (const PositionLine& line : r.lines) {
        QJsonObject o;
        o.insert(QStringLiteral("sensor"), QString::fromStdString(line.sensor));
        o.insert(QStringLiteral("time"), static_cast<qint64>(line.time));
        o.insert(QStringLiteral("mode"), QString(QChar(line.mode)));
        // A bearing or distance that holds the marker becomes JSON null, so the key stays and each
        // line has the same nine keys.
        o.insert(QStringLiteral("bearing"), QJsonValue::fromVariant(observed(line.bearing)));
        o.insert(QStringLiteral("distance"), QJsonValue::fromVariant(observed(line.distance)));
        o.insert(QStringLiteral("object_info"), QString::fromStdString(line.objectInfo));
        o.insert(QStringLiteral("object_name"), QString::fromStdString(line.objectName));
        o.insert(QStringLiteral("lat"), line.lat);
        o.insert(QStringLiteral("lon"), line.lon);
        lines.append(o);
    }
    // Compact output has no line breaks, but the quotes and commas of a non-empty array make
    // csvField quote the whole field.
    b.add("lines", QString::fromUtf8(QJsonDocument(lines).toJson(QJsonDocument::Compact)));
    // These four are plain doubles that use the marker for a missing result, so they go through
    // observed() and not optional().
    b.add("observed_lat", observed(r.observedLat));
    b.add("observed_lon", observed(r.observedLon));
    b.add("discrepancy_distance", observed(r.discrepancyDistance));
    b.add("discrepancy_bearing", observed(r.discrepancyBearing));
    // Written as 1 or 0, the same form optional() gives a bool.
    b.number("apply_status", static_cast<int64_t>(r.applyStatus ? 1 : 0));
}

void body(RowBuilder& b, const LogRecordRawSensorData& r)
{
    b.text("sensor_id", r.sensorId);
    b.text("sensor_name", r.sensorName);
    b.unsignedNumber("sensor_priority", r.sensorPriority);
    b.number("sensor_active", static_cast<int64_t>(r.sensorActive ? 1 : 0));
    b.number("data_type", static_cast<int64_t>(r.dataType));
    b.text("content", r.content);
}

// Record needs a default constructor for the blank and a body overload that accepts it.
template <class Record>
void fill(LogRecordTable& table, const std::vector<std::shared_ptr<LogRecordBase>>& records)
{
    {
        // The names come from a record that is never exported, so a selection with no records
        // still yields the full set of columns. The values this builder collects are dropped with
        // it.
        const Record blank;
        RowBuilder names(&table.columns);
        head(names, blank);
        body(names, blank);
    }
    // An upper bound, since entries of another class are skipped below.
    table.rows.reserve(records.size());
    for (const auto& base : records) {
        // The cast yields null for an empty pointer as well as for a record of another class. Such
        // entries are passed over, so a row's index need not match the record's index in the
        // input.
        const auto* record = dynamic_cast<const Record*>(base.get());
        if (record == nullptr) {
            continue;
        }
        RowBuilder row(nullptr);
        // Same order as for the names above; swapping the two calls in one place would mislabel
        // the values.
        head(row, *record);
        body(row, *record);
        table.rows.push_back(row.take());
    }
}

} // namespace

// The name becomes the table name in the database and the start of the CSV file name, so a change
// here changes what readers of an export have to look for.
QString LogRecordTable::nameOf(int32_t type)
{
    switch (type) {
    case LogRecordType::Track:
        return QStringLiteral("track");
    case LogRecordType::Alarm:
        return QStringLiteral("alerts");
    case LogRecordType::OperationalMark:
        return QStringLiteral("events");
    case LogRecordType::SettingsActual:
    case LogRecordType::SettingsChanged:
        return QStringLiteral("settings");
    case LogRecordType::Enc:
        return QStringLiteral("enc");
    case LogRecordType::EncInstall:
        return QStringLiteral("enc_install");
    case LogRecordType::ManualObservation:
        return QStringLiteral("observations");
    case LogRecordType::RawSensorData:
        return QStringLiteral("sentences");
    default:
        return QString();
    }
}

// A type without a case gives a table with an empty name, no columns and no rows, and the caller
// gets no other sign of it.
LogRecordTable LogRecordTable::build(int32_t type, const std::vector<std::shared_ptr<LogRecordBase>>& records)
{
    LogRecordTable table;
    table.name = nameOf(type);
    switch (type) {
    case LogRecordType::Track:
        fill<LogRecordTrack>(table, records);
        break;
    case LogRecordType::Alarm:
        fill<LogRecordAlarm>(table, records);
        break;
    case LogRecordType::OperationalMark:
        fill<LogRecordOperationalMark>(table, records);
        break;
    case LogRecordType::SettingsActual:
    case LogRecordType::SettingsChanged:
        fill<LogRecordSettingsAll>(table, records);
        break;
    case LogRecordType::Enc:
        fill<LogRecordEnc>(table, records);
        break;
    case LogRecordType::EncInstall:
        fill<LogRecordEncInstall>(table, records);
        break;
    case LogRecordType::ManualObservation:
        fill<LogRecordManualObservation>(table, records);
        break;
    case LogRecordType::RawSensorData:
        fill<LogRecordRawSensorData>(table, records);
        break;
    default:
        break;
    }
    return table;
}

} // namespace platform
