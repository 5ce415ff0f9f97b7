/*
 * Turns a logbook record into a byte array and back, using one member list per record type for
 * both directions. A Writer or a Reader is passed to the visit function as the visitor, and the
 * type of each member selects the overload that stores or loads it. The body starts with a version
 * byte and then holds bare values, with no member names and no record type, so the caller must
 * decode with the type that was encoded. Decoding succeeds only if the version matches and the
 * values use up the body exactly.
 */
#include "logbook/LogRecordCodec.h"

#include <QDataStream>
#include <QIODevice>

#include <cstring>

namespace platform {

namespace {

// First byte of each body. The Reader accepts this value alone, so raising it makes bodies stored
// under the earlier number undecodable.
constexpr quint8 kFormatVersion = 1;

// Each record's members, in declaration order, for both directions.
template <class Visitor, class Record>
void visitTrack(Visitor& v, Record& r)
{
    // The comma operator runs these calls strictly left to right, so this order is the byte
    // layout. Swapping two members of the same type would still decode without an error, but with
    // their values exchanged.
    v(r.lat), v(r.lon), v(r.navMode), v(r.hdop), v(r.cog), v(r.sog), v(r.stw), v(r.hdg);
    v(r.bladeRotation), v(r.bladeRotationReserved), v(r.bladeReversal), v(r.bladeReversalReserved);
    v(r.rot), v(r.depth), v(r.rms);
}

template <class Visitor, class Record>
void visitAlarm(Visitor& v, Record& r)
{
    v(r.lat), v(r.lon), v(r.reserved1), v(r.alertId), v(r.category), v(r.priority), v(r.state);
    v(r.reserved2), v(r.reserved3), v(r.description);
}

template <class Visitor, class Record>
void visitOperationalMark(Visitor& v, Record& r)
{
    v(r.lat), v(r.lon), v(r.modeIndicator), v(r.hdop), v(r.cog), v(r.sog), v(r.hdt), v(r.rotation);
    v(r.wingRot), v(r.circulation), v(r.depth), v(r.number), v(r.name), v(r.description), v(r.screenshotPath);
}

template <class Visitor, class Record>
void visitSettings(Visitor& v, Record& r)
{
    v(r.currentDraught), v(r.designedWaterlineDraught), v(r.underKeelAllowance), v(r.waterLevelCorrection);
    v(r.safetyContour), v(r.safetyDepth), v(r.prohibitedAreasDistance), v(r.hazardDetectionDistance);
    v(r.hazardDetectionTime), v(r.targetActivationDistance), v(r.excludedDisplayGroups), v(r.addedDisplayGroups);
    v(r.scale), v(r.orientation), v(r.trueMotion), v(r.activatedRoute), v(r.palette), v(r.sound);
    v(r.radarImage), v(r.ais), v(r.conditionalTime), v(r.riverMode), v(r.scamin), v(r.ccrpToBow);
    v(r.ccrpToStern), v(r.ccrpToPort), v(r.ccrpToStarboard), v(r.gps1Along), v(r.gps1Across);
    v(r.gps2Along), v(r.gps2Across), v(r.radar1Along), v(r.radar1Across), v(r.radar2Along);
    v(r.radar2Across), v(r.transducerAlong), v(r.transducerAcross), v(r.transducerOffsetCwl);
    v(r.verticalDimensionCwl), v(r.rmsInputMode), v(r.catzocInputMode), v(r.catzocValue);
}

template <class Visitor, class Record>
void visitEnc(Visitor& v, Record& r)
{
    v(r.lat), v(r.lon), v(r.chartName), v(r.issueDate), v(r.updateNumber), v(r.updateDate), v(r.edition);
}

template <class Visitor, class Record>
void visitEncInstall(Visitor& v, Record& r)
{
    v(r.action), v(r.text);
}

// Visits one element of a manual observation's lines. It runs inside the enclosing record's
// stream, so a line has no version byte of its own.
template <class Visitor, class Line>
void visitPositionLine(Visitor& v, Line& l)
{
    v(l.sensor), v(l.time), v(l.mode), v(l.bearing), v(l.distance), v(l.objectInfo), v(l.objectName);
    v(l.lat), v(l.lon);
}

// The lines member takes the vector overload, which stores a count and then calls
// visitPositionLine for each element.
template <class Visitor, class Record>
void visitManualObservation(Visitor& v, Record& r)
{
    v(r.lat), v(r.lon), v(r.modeIndicator), v(r.hdop), v(r.cog), v(r.sog), v(r.hdg), v(r.stw), v(r.enc);
    v(r.lines), v(r.observedLat), v(r.observedLon), v(r.discrepancyDistance), v(r.discrepancyBearing);
    v(r.applyStatus);
}

template <class Visitor, class Record>
void visitRawSensorData(Visitor& v, Record& r)
{
    v(r.sensorId), v(r.sensorName), v(r.sensorPriority), v(r.sensorActive), v(r.dataType), v(r.content);
}

// Appends values to the byte array given at construction, which must outlive the Writer. Each
// overload here needs a Reader counterpart that consumes the same number of bytes.
class Writer {
public:
    explicit Writer(QByteArray* out)
        : m_stream(out, QIODevice::WriteOnly)
    {
        // Version, byte order and precision are pinned to the same values in the Reader, because
        // QDataStream does not store them in the data. A difference on either side would misread
        // the numbers.
        m_stream.setVersion(QDataStream::Qt_5_15);
        m_stream.setByteOrder(QDataStream::LittleEndian);
        m_stream.setFloatingPointPrecision(QDataStream::DoublePrecision);
        m_stream << kFormatVersion;
    }

    void operator()(double value) { m_stream << value; }
    // Widened to 8 bytes like a double. Each float value is exact as a double, so narrowing it
    // again in the Reader loses nothing.
    void operator()(float value) { m_stream << static_cast<double>(value); }
    void operator()(bool value) { m_stream << value; }
    void operator()(char value) { m_stream << static_cast<qint8>(value); }
    void operator()(int16_t value) { m_stream << static_cast<qint16>(value); }
    void operator()(uint16_t value) { m_stream << static_cast<quint16>(value); }
    void operator()(int32_t value) { m_stream << static_cast<qint32>(value); }
    void operator()(uint32_t value) { m_stream << static_cast<quint32>(value); }
    // The cast picks the stream's own 64-bit overload, since int64_t may be long where qint64 is
    // long long.
    void operator()(int64_t value) { m_stream << static_cast<qint64>(value); }
    void operator()(uint64_t value) { m_stream << static_cast<quint64>(value); }
    // A 4-byte length, then the raw bytes without a terminator: "AB" becomes 02 00 00 00 41 42,
    // and an empty string is just four zero bytes.
    void operator()(const std::string& value)
    {
        m_stream << static_cast<quint32>(value.size());
        m_stream.writeRawData(value.data(), static_cast<int>(value.size()));
    }
    // No length is written, as N is part of the type and the Reader knows it too.
    template <size_t N>
    void operator()(const std::array<uint8_t, N>& value)
    {
        m_stream.writeRawData(reinterpret_cast<const char*>(value.data()), static_cast<int>(N));
    }
    // A presence byte comes first and the value follows only if there is one: an empty optional
    // double takes 1 byte, a filled one 9.
    template <class T>
    void operator()(const std::optional<T>& value)
    {
        (*this)(value.has_value());
        if (value) {
            (*this)(*value);
        }
    }
    void operator()(const std::vector<std::string>& values)
    {
        m_stream << static_cast<quint32>(values.size());
        for (const auto& value : values) {
            (*this)(value);
        }
    }
    void operator()(const std::vector<PositionLine>& lines)
    {
        m_stream << static_cast<quint32>(lines.size());
        for (const auto& line : lines) {
            visitPositionLine(*this, line);
        }
    }

private:
    QDataStream m_stream;
};

// Mirrors the Writer. Errors are not reported call by call: they are remembered in m_ok and the
// stream status, and finished() gives the verdict once the visit is over.
class Reader {
public:
    explicit Reader(const QByteArray& in)
        : m_stream(in)
        , m_size(in.size())
    {
        m_stream.setVersion(QDataStream::Qt_5_15);
        m_stream.setByteOrder(QDataStream::LittleEndian);
        m_stream.setFloatingPointPrecision(QDataStream::DoublePrecision);
        quint8 version = 0;
        m_stream >> version;
        // A wrong version does not stop the visit. The members are still read, but m_ok stays
        // false, so finished() rejects the result whatever they hold.
        m_ok = version == kFormatVersion;
    }

    // Whole body read, nothing left over.
    bool finished() const { return m_ok && m_stream.status() == QDataStream::Ok && m_stream.atEnd(); }

    void operator()(double& value) { m_stream >> value; }
    void operator()(float& value)
    {
        double wide = 0.0;
        m_stream >> wide;
        value = static_cast<float>(wide);
    }
    void operator()(bool& value) { m_stream >> value; }
    void operator()(char& value) { value = static_cast<char>(read<qint8>()); }
    void operator()(int16_t& value) { value = read<qint16>(); }
    void operator()(uint16_t& value) { value = read<quint16>(); }
    void operator()(int32_t& value) { value = read<qint32>(); }
    void operator()(uint32_t& value) { value = read<quint32>(); }
    void operator()(int64_t& value) { value = read<qint64>(); }
    void operator()(uint64_t& value) { value = read<quint64>(); }
    void operator()(std::string& value)
    {
        const quint32 size = readCount();
        // Sized before the read so that the bytes land directly in the string. A short read marks
        // the body as damaged.
        value.assign(size, '\0');
        if (size > 0 && m_stream.readRawData(value.data(), static_cast<int>(size)) != static_cast<int>(size)) {
            fail();
        }
    }
    template <size_t N>
    void operator()(std::array<uint8_t, N>& value)
    {
        if (m_stream.readRawData(reinterpret_cast<char*>(value.data()), static_cast<int>(N)) != static_cast<int>(N)) {
            fail();
        }
    }
    template <class T>
    void operator()(std::optional<T>& value)
    {
        bool present = false;
        (*this)(present);
        if (present) {
            T inner{};
            (*this)(inner);
            value = std::move(inner);
        } else {
            // Clears a value the caller's record held before, so a reused record does not keep it.
            value.reset();
        }
    }
    void operator()(std::vector<std::string>& values)
    {
        const quint32 count = readCount();
        values.clear();
        // Testing m_ok ends the loop at the first element that calls fail(), instead of appending
        // up to count broken entries.
        for (quint32 i = 0; i < count && m_ok; ++i) {
            std::string value;
            (*this)(value);
            values.push_back(std::move(value));
        }
    }
    void operator()(std::vector<PositionLine>& lines)
    {
        const quint32 count = readCount();
        lines.clear();
        for (quint32 i = 0; i < count && m_ok; ++i) {
            PositionLine line;
            visitPositionLine(*this, line);
            lines.push_back(std::move(line));
        }
    }

private:
    // Loads into a temporary of the Qt type, because the stream's operator>> needs a reference to
    // exactly that type; the caller then converts it to the member's type.
    template <class T>
    T read()
    {
        T value{};
        m_stream >> value;
        return value;
    }

    // A count larger than the bytes left can only come from a damaged body.
    quint32 readCount()
    {
        const quint32 count = read<quint32>();
        // Checked before anything is allocated or looped over. The limit is the size of the whole
        // body: in a 50-byte body a count of 60 is refused, while 50 passes here and the reads
        // that follow detect the shortage.
        if (m_stream.status() != QDataStream::Ok || count > static_cast<quint32>(m_size)) {
            fail();
            // Zero lets the caller carry on with an empty string or list.
            return 0;
        }
        return count;
    }

    // Sets both flags: m_ok stops the list loops, and the stream status makes later counts fail as
    // well. QDataStream keeps the first error it was given, so a status set earlier is not
    // replaced.
    void fail()
    {
        m_ok = false;
        m_stream.setStatus(QDataStream::ReadCorruptData);
    }

    QDataStream m_stream;
    const int m_size;
    bool m_ok = true;
};

// Record is deduced from a const reference, so the visit function hands the Writer const members.
template <class Record, class Visit>
QByteArray encodeWith(const Record& record, Visit visit)
{
    QByteArray body;
    Writer writer(&body);
    visit(writer, record);
    return body;
}

// Fills the record member by member as it reads. When this returns false the record may be partly
// overwritten, so its contents should not be used.
template <class Record, class Visit>
bool decodeWith(const QByteArray& body, Record& record, Visit visit)
{
    Reader reader(body);
    visit(reader, record);
    return reader.finished();
}

} // namespace

// Defines the encode and decode pair for one record type. The visitor is a function template and
// cannot be passed as an argument by name, so each lambda calls it with concrete types, Writer
// with a const record and Reader with a mutable one.
#define ECS_LOGBOOK_CODEC(RecordType, visitor)                                                                 \
    QByteArray LogRecordCodec::encode(const RecordType& record)                                               \
    {                                                                                                          \
        return encodeWith(record, [](Writer& w, const RecordType& r) { visitor(w, r); });                      \
    }                                                                                                          \
    bool LogRecordCodec::decode(const QByteArray& body, RecordType& record)                                   \
    {                                                                                                          \
        return decodeWith(body, record, [](Reader& rd, RecordType& r) { visitor(rd, r); });                    \
    }

// A new record type needs its visit function above and a line here; a member type without a Writer
// and Reader overload may fail to compile or convert to another one.
ECS_LOGBOOK_CODEC(LogRecordTrack, visitTrack)
ECS_LOGBOOK_CODEC(LogRecordAlarm, visitAlarm)
ECS_LOGBOOK_CODEC(LogRecordOperationalMark, visitOperationalMark)
ECS_LOGBOOK_CODEC(LogRecordSettings, visitSettings)
ECS_LOGBOOK_CODEC(LogRecordEnc, visitEnc)
ECS_LOGBOOK_CODEC(LogRecordEncInstall, visitEncInstall)
ECS_LOGBOOK_CODEC(LogRecordManualObservation, visitManualObservation)
ECS_LOGBOOK_CODEC(LogRecordRawSensorData, visitRawSensorData)

#undef ECS_LOGBOOK_CODEC

} // namespace platform
