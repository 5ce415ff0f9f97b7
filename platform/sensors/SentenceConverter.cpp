/*
 * Turns one already split NMEA 0183 line into typed sensor records, or reports why it could not.
 * The three-letter formatter is packed into an integer that drives two switches: one names the
 * sensor family a line belongs to, the other reads its fields. Each conversion case first tests
 * the field count where it needs one, then reads values through helpers that share one trouble
 * accumulator, and appends to the output only after its checks have passed. A failing line
 * therefore leaves the caller's list as it was, while one good line may yield several records. No
 * state is kept between lines.
 */
#include "sensors/SentenceConverter.h"

#include "sensors/SensorDataPool.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <optional>

namespace platform {

namespace sd = velmora::sensors;
namespace dt = velmora::sensors::datatype;

namespace {

// Packs three characters into one integer, first character highest, so "GGA" becomes 0x474741.
// Being constexpr, it can serve as a case label. It reads exactly three characters and checks no
// length, which is why codeOf tests the size before calling it.
constexpr uint32_t code(const char* f)
{
    return (static_cast<uint32_t>(f[0]) << 16) | (static_cast<uint32_t>(f[1]) << 8) | static_cast<uint32_t>(f[2]);
}

uint32_t codeOf(const NmeaLine& line)
{
    // The result 0 equals none of the case labels, so a line with any other formatter or talker
    // length ends in the default branch of both switches.
    if (line.formatter.size() != 3 || line.talker.size() != 2) {
        return 0;
    }
    return code(line.formatter.c_str());
}

// What was wrong with the fields of a sentence read so far: one that does not read as a value,
// or a value beyond what the field can hold. Setting it to true marks a field unreadable.
struct FieldTrouble {
    // Both flags only ever go from false to true while a line is being read, so one trouble
    // tracker can be handed to every field in turn and asked once at the end.
    bool unreadable = false;
    bool outOfRange = false;
    explicit operator bool() const { return unreadable || outOfRange; }
    // Assignment here is an OR: assigning false does not clear an earlier fault. Range faults are
    // not set this way but by writing outOfRange directly.
    FieldTrouble& operator=(bool value)
    {
        unreadable = unreadable || value;
        return *this;
    }
    // Meaningful only when the bool conversion gives true, since with neither flag set it would
    // still answer OutOfRange. An unreadable field outranks one that is out of range when a line
    // has both.
    LineFault fault() const { return unreadable ? LineFault::BadValue : LineFault::OutOfRange; }
};

// A number field: nullopt when empty or malformed (`bad` set for malformed).
std::optional<double> number(std::string_view field, FieldTrouble& bad)
{
    // An empty field leaves the trouble flags alone, because many fields are optional. The caller
    // decides whether the absence matters.
    if (field.empty()) {
        return std::nullopt;
    }
    double value = 0;
    const char* begin = field.data();
    const char* end = field.data() + field.size();
    // std::from_chars accepts a leading minus but not a plus, so "+12.5" would be refused without
    // this skip.
    if (*begin == '+') {
        ++begin;
    }
    const auto result = std::from_chars(begin, end, value);
    // No field of a sentence needs more than this; beyond it a value is noise, and casting it
    // to the records' float and int fields would not be defined.
    constexpr double kLargest = 1e9;
    // Stopping short of the end catches trailing text such as "12.3x". The finite test is needed
    // because from_chars also reads "inf" and "nan" as numbers.
    if (result.ec != std::errc() || result.ptr != end || !std::isfinite(value)) {
        bad = true;
        return std::nullopt;
    }
    if (std::fabs(value) > kLargest) {
        bad.outOfRange = true;
        return std::nullopt;
    }
    return value;
}

// Gives 0 for an empty field and for one longer than a single character, so callers can use 0 as
// "no letter". Going through unsigned char keeps bytes above 127 from becoming negative.
int letter(std::string_view field)
{
    return field.size() == 1 ? static_cast<unsigned char>(field[0]) : 0;
}

// ddmm.mmmm with its hemisphere letter, in degrees.
std::optional<double> angle(std::string_view value, std::string_view hemisphere, int maxDegrees, FieldTrouble& bad)
{
    const auto raw = number(value, bad);
    // A missing number or hemisphere is not marked as trouble here. The caller sees nullopt and
    // reports the line as having empty fields, unless number has already flagged a malformed
    // value.
    if (!raw || hemisphere.empty()) {
        return std::nullopt;
    }
    // The degrees are everything above the last two whole digits. For 4807.038, floor(48.07038)
    // gives 48 degrees, 7.038 minutes remain, and the result is 48 + 7.038 / 60 = 48.1173.
    const double degrees = std::floor(*raw / 100.0);
    const double minutes = *raw - degrees * 100.0;
    const char h = hemisphere.size() == 1 ? hemisphere[0] : 0;
    // The degree limit also selects the axis: 90 means latitude with N or S, and any other limit
    // means longitude with E or W. A latitude marked E is thus unreadable rather than silently
    // accepted.
    const bool negative = maxDegrees == 90 ? h == 'S' : h == 'W';
    const bool positive = maxDegrees == 90 ? h == 'N' : h == 'E';
    double result = degrees + minutes / 60.0;
    if (!negative && !positive) {
        bad = true;
        return std::nullopt;
    }
    // The sign must come from the hemisphere, so a negative number is refused. The minutes test
    // stops values such as 4875.0, which would otherwise pass as 48 degrees and 75 minutes.
    if (*raw < 0 || minutes >= 60.0 || result > maxDegrees) {
        bad.outOfRange = true;
        return std::nullopt;
    }
    return negative ? -result : result;
}

// Takes a record from the pool and copies onto it what every record shares: checksum state, raw
// text, talker, formatter and receive time. The measured values are left for the calling case to
// fill in before it appends the record.
template <class Record>
std::shared_ptr<Record> make(const NmeaLine& line, int64_t receivedMs)
{
    auto record = SensorDataPool::local().takeRecord<Record>();
    record->crcPresent = line.crcPresent;
    record->crcValid = line.crcValid;
    record->sentence = line.text;
    record->talker = line.talker;
    record->formatter = line.formatter;
    record->receivedMs = receivedMs;
    return record;
}

// Translates the numeric GGA quality into the same kind of mode letter that GLL and RMC carry, so
// position records can be read alike whichever sentence they came from. Unlisted numbers, negative
// ones included, count as 'N', no fix.
int ggaQualityMode(int quality)
{
    switch (quality) {
    case 0: return 'N';
    case 1: return 'A';
    case 2: return 'D';
    case 3: return 'P';
    case 4: return 'R';
    case 5: return 'F';
    case 6: return 'E';
    case 7: return 'M';
    case 8: return 'S';
    default: return 'N';
    }
}

int localDatumCode(std::string_view code)
{
    // An absent datum gets its own value, distinct from 4, which stands for a datum that was given
    // but is not in the list. DTM uses this function for both its local and its reference datum.
    if (code.empty()) {
        return INT_MAX;
    }
    if (code == "W84") return 0;
    if (code == "W72") return 1;
    if (code == "S85") return 2;
    if (code == "P90") return 3;
    if (code == "S42") return 5;
    // Any other datum (user defined "999", an IHO datum code) is not WGS-84: report it as user.
    return 4;
}

// Looks only at the number of fields, not at what they hold. Some cases also read optional fields
// beyond the count they demand, for example GLL asks for 6 and then reads index 6, so they depend
// on field() accepting an index past the end.
LineFault missing(const NmeaLine& line, size_t needed)
{
    return line.fieldCount() < needed ? LineFault::MissingFields : LineFault::None;
}

} // namespace

// Expects month in 1 to 12 and a day the caller has already checked. The time of day is simply
// added, so a value of a full day or more moves into the following date.
int64_t SentenceConverter::utcMs(int year, int month, int day, int64_t msOfDay)
{
    // Days from the civil date (proleptic Gregorian), after H. Hinnant's algorithm.
    year -= month <= 2 ? 1 : 0;
    // Integer division rounds toward zero, so negative years are shifted by 399 to make the
    // 400-year era round down instead.
    const int era = (year >= 0 ? year : year - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(year - era * 400);
    // Months are counted from March, which puts the leap day at the end of the counted year. The
    // formula gives the days before the month: April is month 1, and (153 + 2) / 5 = 31, the
    // length of March.
    const unsigned doy = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + static_cast<unsigned>(day) - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // 146097 is the number of days in 400 years, and 719468 moves day zero to 1 January 1970. That
    // date has era 4, year 369 of the era and day 306 of the year, so 584388 + 135080 - 719468 =
    // 0.
    const int64_t days = static_cast<int64_t>(era) * 146097 + static_cast<int64_t>(doe) - 719468;
    return days * 86400000LL + msOfDay;
}

// Reads hhmmss with an optional decimal fraction into milliseconds since midnight, or -1 for
// anything else. Empty input also gives -1, so callers test the field for emptiness themselves to
// tell an absent time from a malformed one.
int64_t SentenceConverter::parseTimeOfDay(std::string_view field)
{
    if (field.size() < 6) {
        return -1;
    }
    int parts[3] = {0, 0, 0};
    for (int i = 0; i < 3; ++i) {
        const char a = field[i * 2];
        const char b = field[i * 2 + 1];
        if (a < '0' || a > '9' || b < '0' || b > '9') {
            return -1;
        }
        parts[i] = (a - '0') * 10 + (b - '0');
    }
    // Second 60 is let through for leap seconds. 235960 therefore gives 86400000, which utcMs
    // turns into midnight of the next day.
    if (parts[0] > 23 || parts[1] > 59 || parts[2] > 60) {
        return -1;
    }
    int64_t fractionMs = 0;
    if (field.size() > 6) {
        if (field[6] != '.') {
            return -1;
        }
        // The scale runs 100, 10, 1 and then 0, so digits after the third must still be digits but
        // add nothing. For 123519.25 the fraction is 200 + 50, and the result is 45319250.
        int64_t scale = 100;
        for (size_t i = 7; i < field.size(); ++i) {
            if (field[i] < '0' || field[i] > '9') {
                return -1;
            }
            fractionMs += (field[i] - '0') * scale;
            scale /= 10;
        }
    }
    return (parts[0] * 3600LL + parts[1] * 60LL + parts[2]) * 1000LL + fractionMs;
}

// Names the sensor family without looking at the fields, giving -1 when there is none. Its
// formatter list matches the one in convert; a formatter added to only one of them would be routed
// but not converted, or the reverse.
int SentenceConverter::sensorTypeOf(const NmeaLine& line)
{
    switch (codeOf(line)) {
    case code("GGA"): case code("GLL"): case code("RMC"): case code("VTG"): case code("GSA"):
    case code("GST"): case code("ZDA"): case code("DTM"):
        return sd::Position;
    case code("HDT"): case code("THS"): case code("HDG"): case code("HDM"): case code("ROT"):
        return sd::Heading;
    case code("DPT"): case code("DBT"): case code("MTW"):
        return sd::Echo;
    case code("VHW"): case code("VBW"):
        return sd::SpeedLog;
    // AIS sentences are encapsulated and begin with '!' instead of '$'. convert applies the same
    // test and answers Unhandled.
    case code("VDM"): case code("VDO"):
        return line.start == '!' ? sd::AIS : -1;
    case code("TTM"): case code("TTD"): case code("TLB"): case code("TLL"):
        return sd::ARPA;
    case code("MWV"): case code("MWD"):
        return sd::Weather;
    default:
        return -1;
    }
}

// Appends to out without clearing it, so records from earlier lines stay. Every return other than
// None happens before the first append of its case, so callers never receive part of a failed
// line.
LineFault SentenceConverter::convert(const NmeaLine& line, int64_t receivedMs, Records& out)
{
    FieldTrouble bad;
    const auto f = [&line](size_t i) { return line.field(i); };
    // Trouble is asked about before completeness, so a malformed mandatory field is reported as a
    // bad value, not as an empty one. It captures the tracker by reference and must be called
    // after all fields of the case have been read.
    auto result = [&bad](bool haveAll) {
        if (bad) {
            return bad.fault();
        }
        return haveAll ? LineFault::None : LineFault::EmptyFields;
    };

    switch (codeOf(line)) {
    case code("GGA"): {
        if (auto m = missing(line, 8); m != LineFault::None) {
            return m;
        }
        const auto lat = angle(f(1), f(2), 90, bad);
        const auto lon = angle(f(3), f(4), 180, bad);
        const auto quality = number(f(5), bad);
        const auto hdop = number(f(7), bad);
        // HDOP is left out of the completeness test, so an empty one is acceptable. A malformed
        // one still rejects the whole line, because it was read through the same tracker.
        if (const LineFault fault = result(lat && lon && quality); fault != LineFault::None) {
            return fault;
        }
        auto position = make<sd::GnssLatLon>(line, receivedMs);
        position->lat = *lat;
        position->lon = *lon;
        position->modeIndicator = ggaQualityMode(static_cast<int>(*quality));
        position->modeChar = position->modeIndicator;
        out.push_back(position);
        // An empty or negative HDOP costs only the second record; the position has already been
        // delivered.
        if (hdop && *hdop >= 0) {
            auto dop = make<sd::GnssHdop>(line, receivedMs);
            dop->hdop = static_cast<float>(*hdop);
            out.push_back(dop);
        }
        return LineFault::None;
    }
    case code("GLL"): {
        if (auto m = missing(line, 6); m != LineFault::None) {
            return m;
        }
        const auto lat = angle(f(0), f(1), 90, bad);
        const auto lon = angle(f(2), f(3), 180, bad);
        if (const LineFault fault = result(lat && lon && !f(5).empty()); fault != LineFault::None) {
            return fault;
        }
        auto position = make<sd::GnssLatLon>(line, receivedMs);
        position->lat = *lat;
        position->lon = *lon;
        const int status = letter(f(5));
        const int mode = letter(f(6));
        // A status other than 'A' overrides whatever the mode field says. With a good status, a
        // sentence lacking the mode letter is taken as autonomous, 'A'.
        position->modeIndicator = status != 'A' ? 'V' : (mode != 0 ? mode : 'A');
        position->modeChar = position->modeIndicator;
        out.push_back(position);
        return LineFault::None;
    }
    case code("RMC"): {
        if (auto m = missing(line, 9); m != LineFault::None) {
            return m;
        }
        const auto lat = angle(f(2), f(3), 90, bad);
        const auto lon = angle(f(4), f(5), 180, bad);
        const auto sog = number(f(6), bad);
        const auto cog = number(f(7), bad);
        const int64_t timeOfDay = parseTimeOfDay(f(0));
        const std::string_view date = f(8);
        // parseTimeOfDay does not use the trouble tracker, so a malformed time has to be marked
        // here. An empty time is allowed and only prevents the date record further down.
        if (!f(0).empty() && timeOfDay < 0) {
            bad = true;
        }
        if (const LineFault fault = result(lat && lon && !f(1).empty()); fault != LineFault::None) {
            return fault;
        }
        const int status = letter(f(1));
        const int modeField = letter(f(11));
        const int mode = status != 'A' ? 'V' : (modeField != 0 ? modeField : 'A');
        auto position = make<sd::GnssLatLon>(line, receivedMs);
        position->lat = *lat;
        position->lon = *lon;
        position->modeIndicator = mode;
        position->modeChar = mode;
        position->navStatus = letter(f(12));
        out.push_back(position);

        auto motion = make<sd::GnssCogSog>(line, receivedMs);
        // Missing speed or course becomes NaN, so it cannot be mistaken for a real zero. The valid
        // flag needs both values and a status of 'A'.
        motion->sog = sog ? static_cast<float>(*sog) : std::numeric_limits<float>::quiet_NaN();
        motion->cog = cog ? static_cast<float>(*cog) : std::numeric_limits<float>::quiet_NaN();
        motion->modeIndicator = mode;
        motion->modeChar = mode;
        motion->valid = status == 'A' && sog.has_value() && cog.has_value();
        out.push_back(motion);

        // The date record is an extra: an absent or unusable date just leaves it out, while
        // position and motion are still delivered.
        if (timeOfDay >= 0 && date.size() == 6) {
            int digits[6];
            bool ok = true;
            for (int i = 0; i < 6; ++i) {
                ok = ok && date[i] >= '0' && date[i] <= '9';
                // This may compute nonsense for a character that is not a digit, but ok is then
                // false and the values are dropped by the test below.
                digits[i] = date[i] - '0';
            }
            const int day = digits[0] * 10 + digits[1];
            const int month = digits[2] * 10 + digits[3];
            const int yy = digits[4] * 10 + digits[5];
            if (ok && day >= 1 && day <= 31 && month >= 1 && month <= 12) {
                auto time = make<sd::GnssDatetime>(line, receivedMs);
                // Two-digit years below 80 belong to the 2000s and the rest to the 1900s: 79
                // becomes 2079 and 80 becomes 1980. The date 230394 is thus 23 March 1994.
                time->utcMs = utcMs(yy < 80 ? 2000 + yy : 1900 + yy, month, day, timeOfDay);
                out.push_back(time);
            }
        }
        return LineFault::None;
    }
    case code("VTG"): {
        if (auto m = missing(line, 7); m != LineFault::None) {
            return m;
        }
        const auto cog = number(f(0), bad);
        const auto sog = number(f(4), bad);
        // Speed over ground in knots is the one value VTG must have. Course may be empty, in which
        // case it becomes NaN and the record is marked not valid.
        if (const LineFault fault = result(sog.has_value()); fault != LineFault::None) {
            return fault;
        }
        auto motion = make<sd::GnssCogSog>(line, receivedMs);
        const int modeField = letter(f(8));
        motion->sog = static_cast<float>(*sog);
        motion->cog = cog ? static_cast<float>(*cog) : std::numeric_limits<float>::quiet_NaN();
        motion->modeIndicator = modeField != 0 ? modeField : 'A';
        motion->modeChar = motion->modeIndicator;
        motion->valid = cog.has_value() && motion->modeIndicator != 'N' && motion->modeIndicator != 'V';
        out.push_back(motion);
        return LineFault::None;
    }
    case code("GSA"): {
        if (auto m = missing(line, 16); m != LineFault::None) {
            return m;
        }
        // HDOP is at index 15, after two mode fields, twelve satellite slots and PDOP, hence the
        // demand for 16 fields.
        const auto hdop = number(f(15), bad);
        if (const LineFault fault = result(hdop.has_value()); fault != LineFault::None) {
            return fault;
        }
        auto dop = make<sd::GnssHdop>(line, receivedMs);
        dop->hdop = static_cast<float>(*hdop);
        out.push_back(dop);
        return LineFault::None;
    }
    case code("GST"): {
        if (auto m = missing(line, 2); m != LineFault::None) {
            return m;
        }
        const auto rms = number(f(1), bad);
        if (const LineFault fault = result(rms.has_value()); fault != LineFault::None) {
            return fault;
        }
        auto deviation = make<sd::GnssDeviation>(line, receivedMs);
        deviation->rms = static_cast<float>(*rms);
        out.push_back(deviation);
        return LineFault::None;
    }
    case code("ZDA"): {
        if (auto m = missing(line, 4); m != LineFault::None) {
            return m;
        }
        const int64_t timeOfDay = parseTimeOfDay(f(0));
        const auto day = number(f(1), bad);
        const auto month = number(f(2), bad);
        const auto year = number(f(3), bad);
        const auto zoneHours = number(f(4), bad);
        const auto zoneMinutes = number(f(5), bad);
        if (!f(0).empty() && timeOfDay < 0) {
            bad = true;
        }
        // The ranges are tested on the doubles, before they are cast to int for utcMs. Empty
        // fields skip these tests; for day, month and year the completeness check that follows
        // catches them.
        if (day && (*day < 1 || *day > 31)) bad.outOfRange = true;
        if (month && (*month < 1 || *month > 12)) bad.outOfRange = true;
        if (year && (*year < 1970 || *year > 9999)) bad.outOfRange = true;
        if (zoneHours && std::fabs(*zoneHours) > 13) bad.outOfRange = true;
        if (zoneMinutes && std::fabs(*zoneMinutes) > 59) bad.outOfRange = true;
        if (const LineFault fault = result(timeOfDay >= 0 && day && month && year); fault != LineFault::None) {
            return fault;
        }
        auto time = make<sd::GnssDatetime>(line, receivedMs);
        // The sentence already gives UTC, so the zone is stored beside the time and not applied to
        // it.
        time->utcMs = utcMs(static_cast<int>(*year), static_cast<int>(*month), static_cast<int>(*day), timeOfDay);
        time->zoneHours = zoneHours ? static_cast<int>(*zoneHours) : 0;
        time->zoneMinutes = zoneMinutes ? static_cast<int>(*zoneMinutes) : 0;
        out.push_back(time);
        return LineFault::None;
    }
    case code("DTM"): {
        if (auto m = missing(line, 8); m != LineFault::None) {
            return m;
        }
        auto datum = make<sd::GnssDatumData>(line, receivedMs);
        datum->localDatum = localDatumCode(f(0));
        datum->subdivision = f(1).empty() ? 0 : static_cast<signed char>(f(1)[0]);
        const auto latOffset = number(f(2), bad);
        const auto lonOffset = number(f(4), bad);
        const auto altOffset = number(f(6), bad);
        // No DTM field has to be filled, so only trouble is checked and an empty offset becomes
        // zero. The record was made before this point, but it is not appended yet and is simply
        // released on a fault.
        if (bad) {
            return bad.fault();
        }
        // The offset's sign comes from its direction letter: S and W negate it, while any other
        // letter or none keeps it as read.
        datum->latitudeOffset = latOffset ? (letter(f(3)) == 'S' ? -*latOffset : *latOffset) : 0.0;
        datum->longitudeOffset = lonOffset ? (letter(f(5)) == 'W' ? -*lonOffset : *lonOffset) : 0.0;
        datum->altitudeOffset = altOffset ? static_cast<float>(*altOffset) : 0.0f;
        datum->referenceDatum = localDatumCode(f(7));
        out.push_back(datum);
        return LineFault::None;
    }
    case code("HDT"):
    case code("THS"):
    case code("HDG"):
    case code("HDM"): {
        if (auto m = missing(line, 1); m != LineFault::None) {
            return m;
        }
        const auto heading = number(f(0), bad);
        // Both 0 and 360 are accepted as north, and the value is stored without folding one into
        // the other.
        if (heading && (*heading < 0 || *heading > 360)) {
            bad.outOfRange = true;
        }
        if (const LineFault fault = result(heading.has_value()); fault != LineFault::None) {
            return fault;
        }
        auto record = make<sd::CompassHeading>(line, receivedMs);
        record->heading = *heading;
        const uint32_t c = codeOf(line);
        record->isMagnetic = c == code("HDG") || c == code("HDM");
        // Of these four sentences only THS carries a mode letter. The others, and a THS without
        // one, are recorded as 'A'.
        record->modeIndicator = c == code("THS") && letter(f(1)) != 0 ? letter(f(1)) : 'A';
        record->modeChar = record->modeIndicator;
        out.push_back(record);
        return LineFault::None;
    }
    case code("ROT"): {
        if (auto m = missing(line, 2); m != LineFault::None) {
            return m;
        }
        const auto rot = number(f(0), bad);
        if (const LineFault fault = result(rot.has_value()); fault != LineFault::None) {
            return fault;
        }
        auto record = make<sd::RateOfTurn>(line, receivedMs);
        record->rot = *rot;
        // A rate the instrument does not mark 'A' is still delivered, only with valid false.
        // Consumers have to look at the flag.
        record->valid = letter(f(1)) == 'A';
        out.push_back(record);
        return LineFault::None;
    }
    case code("DPT"): {
        if (auto m = missing(line, 2); m != LineFault::None) {
            return m;
        }
        const auto depth = number(f(0), bad);
        const auto offset = number(f(1), bad);
        const auto range = number(f(2), bad);
        if (const LineFault fault = result(depth.has_value()); fault != LineFault::None) {
            return fault;
        }
        auto record = make<sd::EchoDepth>(line, receivedMs);
        // The kind tells which group of fields is filled: 1 for the dpt fields, 2 for the dbt
        // fields set by the DBT case.
        record->kind = 1;
        record->dptDepth = *depth;
        record->dptOffset = offset.value_or(0.0);
        record->dptMaxRange = range.value_or(0.0);
        out.push_back(record);
        return LineFault::None;
    }
    case code("DBT"): {
        if (auto m = missing(line, 6); m != LineFault::None) {
            return m;
        }
        const auto feet = number(f(0), bad);
        const auto metres = number(f(2), bad);
        const auto fathoms = number(f(4), bad);
        if (const LineFault fault = result(metres || feet || fathoms); fault != LineFault::None) {
            return fault;
        }
        auto record = make<sd::EchoDepth>(line, receivedMs);
        record->kind = 2;
        // Metres are preferred, then feet, then fathoms; the check above guarantees that fathoms
        // exist when the other two do not. With only 10 fathoms given, this yields 18.288 metres,
        // from which 60 feet follow.
        record->dbtMetres = metres ? *metres : (feet ? *feet * 0.3048 : *fathoms * 1.8288);
        record->dbtFeet = feet ? *feet : record->dbtMetres / 0.3048;
        record->dbtFathoms = fathoms ? *fathoms : record->dbtMetres / 1.8288;
        out.push_back(record);
        return LineFault::None;
    }
    case code("MTW"): {
        if (auto m = missing(line, 1); m != LineFault::None) {
            return m;
        }
        const auto celsius = number(f(0), bad);
        if (const LineFault fault = result(celsius.has_value()); fault != LineFault::None) {
            return fault;
        }
        auto record = make<sd::EchoWaterTemperature>(line, receivedMs);
        record->celsius = *celsius;
        out.push_back(record);
        return LineFault::None;
    }
    case code("VHW"): {
        if (auto m = missing(line, 6); m != LineFault::None) {
            return m;
        }
        const auto headingTrue = number(f(0), bad);
        const auto knots = number(f(4), bad);
        const auto kmh = number(f(6), bad);
        if (const LineFault fault = result(knots || kmh); fault != LineFault::None) {
            return fault;
        }
        auto record = make<sd::SpeedTroughWater>(line, receivedMs);
        // Speed is kept in knots, so the km/h field is used only when knots are empty: 18.52 km/h
        // becomes 10.
        record->speed = knots ? *knots : *kmh / 1.852;
        // 361 lies outside the compass range and marks a missing true heading.
        record->course = headingTrue ? *headingTrue : 361.0;
        record->valid = true;
        out.push_back(record);
        return LineFault::None;
    }
    case code("VBW"): {
        if (auto m = missing(line, 3); m != LineFault::None) {
            return m;
        }
        // Only the longitudinal speed through the water and its status are used. An empty status
        // rejects the line, while a status other than 'A' delivers the record with valid false.
        const auto longitudinal = number(f(0), bad);
        if (const LineFault fault = result(longitudinal && !f(2).empty()); fault != LineFault::None) {
            return fault;
        }
        auto record = make<sd::SpeedTroughWater>(line, receivedMs);
        record->speed = *longitudinal;
        record->valid = letter(f(2)) == 'A';
        out.push_back(record);
        return LineFault::None;
    }
    case code("VDM"):
    case code("VDO"): {
        if (line.start != '!') {
            return LineFault::Unhandled;
        }
        if (auto m = missing(line, 6); m != LineFault::None) {
            return m;
        }
        // Index 4 holds the encoded AIS payload. It must be present but is not decoded here; the
        // record carries the raw sentence text onward.
        if (f(4).empty()) {
            return LineFault::EmptyFields;
        }
        if (codeOf(line) == code("VDM")) {
            out.push_back(make<sd::AisTargetSentence>(line, receivedMs));
        } else {
            out.push_back(make<sd::AisOwnShipSentence>(line, receivedMs));
        }
        return LineFault::None;
    }
    // The four radar target sentences are passed on as raw text without any field checks, so
    // whoever reads these records must validate the fields.
    case code("TTM"): out.push_back(make<sd::ARPASentenceTTM>(line, receivedMs)); return LineFault::None;
    case code("TTD"): out.push_back(make<sd::ARPASentenceTTD>(line, receivedMs)); return LineFault::None;
    case code("TLB"): out.push_back(make<sd::ARPASentenceTLB>(line, receivedMs)); return LineFault::None;
    case code("TLL"): out.push_back(make<sd::ARPASentenceTLL>(line, receivedMs)); return LineFault::None;
    case code("MWV"): {
        if (auto m = missing(line, 4); m != LineFault::None) {
            return m;
        }
        const auto windAngle = number(f(0), bad);
        const auto speed = number(f(2), bad);
        const int reference = letter(f(1));
        const int unit = letter(f(3));
        // An unknown unit is a bad value, whereas an empty one falls through to the completeness
        // check and is reported as an empty field.
        if (!f(3).empty() && unit != 'K' && unit != 'M' && unit != 'N') {
            bad = true;
        }
        if (line.fieldCount() > 4 && letter(f(4)) == 'V') {
            bad = true; // the instrument marks the reading invalid
        }
        if (const LineFault fault = result(windAngle && speed && reference != 0 && unit != 0);
            fault != LineFault::None) {
            return fault;
        }
        auto record = make<sd::AnemometerData>(line, receivedMs);
        record->angle = static_cast<float>(*windAngle);
        record->speed = static_cast<float>(*speed);
        // R is the wind felt aboard; T the theoretical wind, the true wind off the bow.
        record->windType = reference == 'R' ? 2 : 3;
        // Unit codes are 0 for metres per second, 1 for km/h and 2 for knots. The last branch can
        // only mean 'N', because other units were refused above.
        record->speedUnit = unit == 'M' ? 0 : unit == 'K' ? 1 : 2;
        out.push_back(record);
        return LineFault::None;
    }
    case code("MWD"): {
        // Direction the wind comes from, true (and magnetic), then its speed in knots (and m/s).
        if (auto m = missing(line, 6); m != LineFault::None) {
            return m;
        }
        const auto direction = number(f(0), bad);
        const auto knots = number(f(4), bad);
        // Empty unit letters are tolerated here and at index 5, but a different letter means the
        // number is not a true direction or not in knots, so the line is refused.
        if (!f(1).empty() && letter(f(1)) != 'T') {
            bad = true;
        }
        if (!f(5).empty() && letter(f(5)) != 'N') {
            bad = true;
        }
        if (const LineFault fault = result(direction && knots); fault != LineFault::None) {
            return fault;
        }
        auto record = make<sd::AnemometerData>(line, receivedMs);
        record->angle = static_cast<float>(*direction);
        record->speed = static_cast<float>(*knots);
        // Wind type 0 sets this compass-based direction apart from the bow-relative angles of MWV,
        // which use 2 and 3. The speed unit is fixed at 2 because only the knots field is read.
        record->windType = 0;
        record->speedUnit = 2;
        out.push_back(record);
        return LineFault::None;
    }
    default:
        return LineFault::Unhandled;
    }
}

} // namespace platform
