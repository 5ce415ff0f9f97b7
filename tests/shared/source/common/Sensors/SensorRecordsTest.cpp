/*
 * Checks the JSON text that sensor records produce, and the type codes and validity they report.
 * One table of records with expected texts feeds two tests: one compares each text exactly, the
 * other passes the same texts through Python's json module and expects them back unchanged. The
 * expected texts hold their keys in alphabetical order. Strings that are not valid UTF-8 are
 * covered apart, since serialize() then returns an error message in place of JSON.
 */
#include <gtest/gtest.h>

#include <QProcess>
#include <QTemporaryDir>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "sensors/SensorRecords.h"

using namespace velmora::sensors;

namespace {

// The value is stored as given, with no range applied: CodesAndValidity passes 361.0 and still
// expects a valid record. Mode 'M' appears in the text as its character code, 77.
CompassHeading manualHeading(double value)
{
    CompassHeading r;
    r.heading = value;
    r.isMagnetic = false;
    r.modeIndicator = 'M';
    return r;
}

// Each manual speed carries course 361.0. The valid flag has to be set here, because a default
// record is expected to report itself as not valid.
SpeedTroughWater manualSpeed(double value)
{
    SpeedTroughWater r;
    r.speed = value;
    r.course = 361.0;
    r.valid = true;
    return r;
}

struct TextCase {
    const char* name;
    std::string text;
    std::string expected;
};

std::vector<TextCase> textCases()
{
    GnssDatumData altitude;
    // 0.1f is not exactly 0.1: widened to double it prints as 0.10000000149011612, so the text
    // shows the stored single-precision value.
    altitude.altitudeOffset = 0.1f;
    GnssDatumData subdivision;
    // 200 does not fit a signed char and becomes 200 - 256 = -56, the number in the expected text.
    subdivision.subdivision = static_cast<signed char>(200);
    CompassHeading noHeading;
    noHeading.heading = std::numeric_limits<double>::quiet_NaN();
    CompassHeading utf8;
    utf8.heading = 10.0;
    utf8.sentence = "$HEHDT,10.0,T*\xC3\xA9";
    return {
        {"manual heading", manualHeading(123.4).serialize(),
         R"({"deltaHeading":0.0,"heading":123.4,"isMagnetic":false,"modeIndicator":77,"sentence":""})"},
        {"manual speed", manualSpeed(10.5).serialize(),
         R"({"course":361.0,"deltaSpeed":0.0,"sentence":"","speed":10.5,"valid":true})"},
        {"no datum", GnssDatumData().serialize(),
         R"({"altitudeOffset":0.0,"latitudeOffset":0.0,"localDatum":2147483647,"longitudeOffset":0.0,)"
         R"("referenceDatum":2147483647,"sentence":"","subdivision":0})"},
        {"single-precision altitude", altitude.serialize(),
         R"({"altitudeOffset":0.10000000149011612,"latitudeOffset":0.0,"localDatum":2147483647,)"
         R"("longitudeOffset":0.0,"referenceDatum":2147483647,"sentence":"","subdivision":0})"},
        {"subdivision above 127", subdivision.serialize(),
         R"({"altitudeOffset":0.0,"latitudeOffset":0.0,"localDatum":2147483647,"longitudeOffset":0.0,)"
         R"("referenceDatum":2147483647,"sentence":"","subdivision":-56})"},
        {"NaN heading", noHeading.serialize(),
         R"({"deltaHeading":0.0,"heading":null,"isMagnetic":false,"modeIndicator":0,"sentence":""})"},
        {"UTF-8 kept unescaped", utf8.serialize(),
         "{\"deltaHeading\":0.0,\"heading\":10.0,\"isMagnetic\":false,\"modeIndicator\":0,"
         "\"sentence\":\"$HEHDT,10.0,T*\xC3\xA9\"}"},
    };
}

TEST(SensorRecordsTest, TextsAreExact)
{
    for (const auto& c : textCases()) {
        EXPECT_EQ(c.text, c.expected) << c.name;
    }
}

TEST(SensorRecordsTest, InvalidUtf8GivesTheLibrarysMessage)
{
    CompassHeading r;
    r.sentence = "$HEHDT,\xFF\xFE";
    std::string message;
    try {
        // Taking the message from the library at run time keeps the test free of its exact
        // wording. Strict handling makes dump throw on 0xFF, a byte that cannot occur in UTF-8.
        nlohmann::json(r).dump(-1, ' ', false, nlohmann::json::error_handler_t::strict);
    } catch (const nlohmann::json::type_error& e) {
        message = e.what();
    }
    ASSERT_FALSE(message.empty());
    EXPECT_EQ(r.serialize(), message);
    EXPECT_NE(r.serialize().find("invalid UTF-8 byte"), std::string::npos) << r.serialize();

    SpeedTroughWater s;
    // 0xC3 opens a two-byte sequence and the string ends there, so the error is an incomplete
    // string and not an invalid byte.
    s.sentence = "\xC3";
    EXPECT_NE(s.serialize().find("incomplete UTF-8 string"), std::string::npos) << s.serialize();
}

TEST(SensorRecordsTest, CodesAndValidity)
{
    struct Row {
        // Held by reference so that the virtual calls reach the record's own class; the records
        // must outlive the rows.
        const SensorData& record;
        int type;
        int dataType;
        bool valid;
    };
    CompassHeading v;
    v.modeIndicator = 'V';
    CompassHeading m = manualHeading(361.0);
    CompassHeading a;
    a.modeIndicator = 'A';
    CompassHeading zero;
    SpeedTroughWater notValid;
    SpeedTroughWater manual = manualSpeed(3.0);
    GnssDatumData empty;
    GnssLatLon latLon;
    GnssCogSog cogSog;
    RateOfTurn rot;
    const Row rows[] = {
        {v, 1, 7, false},      {m, 1, 7, true},          {a, 1, 7, true},       {zero, 1, 7, true},
        {notValid, 6, 20, false}, {manual, 6, 20, true}, {empty, 0, 2, true},   {latLon, 0, 0, latLon.isValid()},
        {cogSog, 0, 3, cogSog.isValid()}, {rot, 1, 21, rot.isValid()},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(row.record.type(), row.type) << row.record.serialize();
        EXPECT_EQ(row.record.dataType(), row.dataType) << row.record.serialize();
        EXPECT_EQ(row.record.isValid(), row.valid) << row.record.serialize();
    }
    EXPECT_TRUE(empty.isNoDatum());
}

// An outside reader: Python's json module reads each text and writes it back in the order it
// read the keys, with the values it read. The same text back means the same keys, the same
// order and the same values.
TEST(SensorRecordsTest, PythonReadsTheTextsBack)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath("texts.jsonl");
    {
        // The enclosing block closes the file, which flushes it before Python opens it.
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        for (const auto& c : textCases()) {
            file.write(QByteArray::fromStdString(c.text) + '\n');
        }
    }
    const char* script = R"(
import collections, json, sys
for line in open(sys.argv[1], encoding='utf-8'):
    value = json.loads(line, object_pairs_hook=collections.OrderedDict)
    text = json.dumps(value, separators=(',', ':'), ensure_ascii=False, allow_nan=False)
    sys.stdout.buffer.write(text.encode('utf-8') + b'\n')
)";
    QProcess python;
    python.start(QStringLiteral(PYTHON3_EXECUTABLE), {"-c", script, path});
    ASSERT_TRUE(python.waitForFinished(30000));
    ASSERT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
    // The output ends with a newline, so split gives one empty element after the last text; the
    // size check therefore asks for at least as many lines as cases.
    const QList<QByteArray> lines = python.readAllStandardOutput().split('\n');
    const auto cases = textCases();
    ASSERT_GE(lines.size(), static_cast<int>(cases.size()));
    for (size_t i = 0; i < cases.size(); ++i) {
        EXPECT_EQ(lines[static_cast<int>(i)].toStdString(), cases[i].text) << cases[i].name;
    }
}

} // namespace
