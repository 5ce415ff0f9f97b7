#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cmath>
#include <iomanip>
#include <limits>

#include "utils/ecsUtils.h"

using namespace velmora::ecs::ecsUtils;

namespace {

const double kEcsUtilsNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

struct CoordinateText {
    bool latitude;
    double value;
    const char* text;
};

TEST(EcsUtils, CoordinateTexts)
{
    const CoordinateText cases[] = {
        {true, 0.0, "00°00.000'N"},
        {true, -0.0, "00°00.000'N"},
        {true, 5.5, "05°30.000'N"},
        {true, -0.000001, "00°00.001'S"},
        {true, 59.999999, "59°59.999'N"},
        {true, 90.0, "89°59.999'N"},
        {true, -90.0, "89°59.999'S"},
        {true, 90.1, "N/D"},
        {true, kEcsUtilsNaN, "N/D"},
        {true, kInf, "N/D"},
        {true, -kInf, "N/D"},
        {true, 12.5, "12°30.000'N"},
        {false, 5.5, "005°30.000'E"},
        {false, -5.5, "005°30.000'W"},
        {false, 123.25, "123°15.000'E"},
        {false, 180.0, "179°59.999'E"},
        {false, -180.0, "179°59.999'W"},
        {false, -180.00001, "N/D"},
        {false, 0.0, "000°00.000'E"},
    };
    for (const auto& c : cases) {
        const QString text = c.latitude ? latToStr(c.value) : lonToStr(c.value);
        EXPECT_EQ(text, QString::fromUtf8(c.text)) << (c.latitude ? "lat " : "lon ") << c.value;
    }
}

struct ParsedText {
    bool latitude;
    const char* text;
    double value;
};

TEST(EcsUtils, ParsesTheWrittenFormAndNothingElse)
{
    const ParsedText cases[] = {
        {true, "12°30.000'S", -12.5},
        {true, "12°30.000'N", 12.5},
        {true, "95°00.000'N", 90.0},
        {true, "12", 0.0},
        {true, "abc", 0.0},
        {true, "", 0.0},
        {true, "12 °30.000'N", 0.0},
        // A decimal comma or a group separator is not the written form: unreadable, never 90.
        {true, "05°30,000'N", 0.0},
        {true, "1,000°00.000'N", 0.0},
        {false, "005°30,000'E", 0.0},
        // Not numbers in the written form, and never a coordinate.
        {true, "nan°00.000'N", 0.0},
        {true, "12°nan'N", 0.0},
        {false, "inf°00.000'E", 0.0},
        {false, "005°30.000'W", -5.5},
        {false, "190°00.000'E", 180.0},
        {false, "179°59.999'E", 179.0 + 59.999 / 60.0},
        {true, "59°59.999'N", 59.0 + 59.999 / 60.0},
        {true, "00°00.000'S", 0.0},
        {true, "90°30.000'S", -90.0},
        {false, "999°59.999'W", -180.0},
        // Signs, exponents, other digit counts and anything after the mark are not the written
        // form: unreadable, never a value out of range.
        {true, "-200°00.000'S", 0.0},
        {true, "2°-80877S", 0.0},
        {true, "05°99.999'N", 0.0},
        {true, "05°60.000'N", 0.0},
        {true, "05°30.000ZZ", 0.0},
        {true, "+05°30.000'N", 0.0},
        {true, "1e1°0'N", 0.0},
        {true, "5°30.000'N", 0.0},
        {true, "005°30.000'N", 0.0},
        {true, "05°30.00'N", 0.0},
        {true, "05°30.0000'N", 0.0},
        {true, "05°3.000'N", 0.0},
        {true, "05°30.000N", 0.0},
        {true, "05°30.000'X", 0.0},
        {true, "05°30.000'E", 0.0},
        {true, "05°30.000'N ", 0.0},
        {true, "05°30.000'NN", 0.0},
        {true, "05°30.000'N\n", 0.0},
        {true, " 05°30.000'N", 0.0},
        {true, "05°+3.000'N", 0.0},
        {true, "05°-3.000'N", 0.0},
        {true, "０５°30.000'N", 0.0},
        {true, "N/D", 0.0},
        {false, "05°30.000'E", 0.0},
        {false, "-05°30.000'W", 0.0},
        {false, "0005°30.000'E", 0.0},
        {false, "005°30.000'N", 0.0},
        {false, "1e2°00.000'E", 0.0},
    };
    for (const auto& c : cases) {
        const QString text = QString::fromUtf8(c.text);
        const double value = c.latitude ? strToLat(text) : strToLon(text);
        EXPECT_NEAR(value, c.value, 1e-12) << c.text;
    }
}

// The checked reading tells an unreadable text from a real zero and leaves the value alone.
TEST(EcsUtils, CheckedReadingRefusesWithoutTouchingTheValue)
{
    double value = 7.0;
    EXPECT_FALSE(strToLat(QString::fromUtf8("12°61.000'N"), value));
    EXPECT_FALSE(strToLon(QStringLiteral("abc"), value));
    EXPECT_EQ(value, 7.0);
    EXPECT_TRUE(strToLat(QString::fromUtf8("00°00.000'S"), value));
    EXPECT_EQ(value, 0.0);
    EXPECT_TRUE(strToLon(QString::fromUtf8("010°30.000'W"), value));
    EXPECT_DOUBLE_EQ(value, -10.5);
}

// Every thousandth of a minute typed reads back as typed, also when the degrees that stand for
// it came back a binary step off (from the database, a file or a sum of degrees and minutes).
TEST(EcsUtils, ATypedThousandthReadsBackAsTyped)
{
    int mismatches = 0;
    for (const int degrees : {0, 1, 10, 59, 89}) {
        for (int thousandths = 0; thousandths < 60000; ++thousandths) {
            for (const bool south : {false, true}) {
                if (south && degrees == 0 && thousandths == 0) {
                    continue; // the equator reads north
                }
                const QString text = QString::asprintf("%02d\u00B0%02d.%03d'", degrees, thousandths / 1000,
                                                       thousandths % 1000) +
                                     (south ? "S" : "N");
                const double value = strToLat(text);
                for (const double near : {value, std::nextafter(value, 0.0), std::nextafter(value, south ? -91.0 : 91.0)}) {
                    if (latToStr(near) != text && ++mismatches <= 5) {
                        ADD_FAILURE() << text.toStdString() << " reads back as " << latToStr(near).toStdString()
                                      << " from " << std::setprecision(17) << near;
                    }
                }
            }
        }
    }
    EXPECT_EQ(mismatches, 0);
    // 010°42.000'E: one step below 10.7 once read 010°41.999'E.
    EXPECT_EQ(lonToStr(std::nextafter(10.7, 0.0)), QString::fromUtf8("010°42.000'E"));
    EXPECT_EQ(lonToStr(std::nextafter(-10.7, 0.0)), QString::fromUtf8("010°42.000'W"));
    EXPECT_EQ(lonToStr(std::nextafter(-10.7, -180.0)), QString::fromUtf8("010°42.000'W"));
    EXPECT_EQ(lonToStr(179.0 + 59.999 / 60.0), QString::fromUtf8("179°59.999'E"));
    // A real shortfall of a thousandth of a step still floors.
    EXPECT_EQ(lonToStr(10.7 - 0.00001 * 1e-3), QString::fromUtf8("010°41.999'E"));
}

TEST(EcsUtils, RoundTripKeepsAThousandthOfAMinute)
{
    for (double lat = -89.9; lat < 90.0; lat += 7.123) {
        EXPECT_NEAR(strToLat(latToStr(lat)), lat, 0.001 / 60.0 + 1e-9) << lat;
    }
    for (double lon = -179.9; lon < 180.0; lon += 13.77) {
        EXPECT_NEAR(strToLon(lonToStr(lon)), lon, 0.001 / 60.0 + 1e-9) << lon;
    }
}

struct Conversion {
    const char* name;
    double (*function)(double);
    double input;
    double expected;
};

TEST(EcsUtils, UnitConversions)
{
    const Conversion cases[] = {
        {"NmToKm", convertNmToKm, 1.0, 1.852},
        {"KmToNm", convertKmToNm, 1.852, 1.0},
        {"KnToKmH", convertKnToKmH, 10.0, 18.52},
        {"NmToM", convertNmToM, 1.0, 1852.0},
        {"MetersToNm", convertMetersToNm, 926.0, 0.5},
        {"KabToMeters", convertKabToMeters, 1.0, 185.2},
        {"MetersToKab", convertMetersToKab, 1852.0, 10.0},
        {"MetersToFt", convertMetersToFt, 1.0, 3.28084},
        {"FeetsToMeters", convertFeetsToMeters, 1.0, 0.3048},
        {"FathomToFeets", convertFathomToFeets, 1.0, 6.0},
        {"FathomToMeters", convertFathomToMeters, 1.0, 1.8288},
        {"CentimetersToMeters", convertCentimetersToMeters, 250.0, 2.5},
        {"CentimetersToFeets", convertCentimetersToFeets, 100.0, 3.28084},
        {"KmToMeters", convertKmToMeters, 1.5, 1500.0},
        {"KmToFeets", convertKmToFeets, 1.0, 3280.84},
    };
    for (const auto& c : cases) {
        EXPECT_NEAR(c.function(c.input), c.expected, 1e-9) << c.name;
    }
}

TEST(EcsUtils, NauticalMileConversionsAreExactInverses)
{
    // A value shown and stored back must not drift.
    for (double nm : {0.1, 0.27, 1.0, 3.3, 12.0, 250.75}) {
        EXPECT_DOUBLE_EQ(convertKmToNm(convertNmToKm(nm)), nm);
        EXPECT_DOUBLE_EQ(convertMetersToNm(convertNmToM(nm)), nm);
        EXPECT_DOUBLE_EQ(convertMetersToKab(convertKabToMeters(nm)), nm);
        EXPECT_DOUBLE_EQ(convertNmToM(nm) / 1000.0, convertNmToKm(nm));
    }
}

TEST(EcsUtils, AngleNormalisationTakesOneStepEachWay)
{
    const std::pair<double, double> full[] = {{360, 0}, {-10, 350}, {725, 365}, {0, 0}, {359.5, 359.5}, {-360, 0}};
    for (const auto& [input, expected] : full) {
        EXPECT_DOUBLE_EQ(normalizeAngle(input), expected) << input;
    }
    const std::pair<double, double> half[] = {{180, 180}, {-180, -180}, {190, -170}, {-190, 170}, {540, 180}};
    for (const auto& [input, expected] : half) {
        EXPECT_DOUBLE_EQ(normalizeAngle180(input), expected) << input;
    }
}

TEST(EcsUtils, GeographicIntegerUnit)
{
    EXPECT_EQ(degreesToGeoInt(-0.0000002), 0);
    EXPECT_EQ(degreesToGeoInt(1.0), 3600000);
    EXPECT_EQ(degreesToGeoInt(-180.0), -648000000);
    EXPECT_EQ(degreesToGeoInt(kEcsUtilsNaN), 0);
    EXPECT_DOUBLE_EQ(geoIntToDegrees(3600000), 1.0);
    EXPECT_DOUBLE_EQ(geoIntToDegrees(degreesToGeoInt(59.5)), 59.5);
}

TEST(EcsUtils, RemovableMediaUnderMediaLessMarkedOnes)
{
    QTemporaryDir system;
    ASSERT_TRUE(system.isValid());
    qputenv("ECS_SYSTEM_ROOT", system.path().toUtf8());
    const QString media = system.path() + "/media";
    auto touch = [](const QString& path) {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    };
    QDir().mkpath(media + "/usb0");
    touch(media + "/usb1/VEZED_AD.CRD");
    touch(media + "/usb2/a/VEZED_AD.CRD");
    touch(media + "/usb2/b/c/QUELLARY_IO.CRD");
    touch(media + "/usb3/vezed_ad.crd");
    touch(media + "/usb3/QUELLARY_IO.CRD");
    QDir().mkpath(system.path() + "/mnt/data");

    const QStringList roots{system.path(),        media + "/usb0",   media + "/usb1", media + "/usb2",
                            media + "/usb3",      system.path() + "/mnt/data", "/elsewhere/media/x"};
    const QStringList expected{media + "/usb0", media + "/usb1", media + "/usb3"};
    EXPECT_EQ(getAvaliableFlashes(roots), expected);
    qunsetenv("ECS_SYSTEM_ROOT");
}

// A medium chosen from the list is written to only while it is still mounted there.
TEST(EcsUtils, AChosenMediumIsAvailableOnlyWhileMountedAtItsRoot)
{
    QTemporaryDir system;
    ASSERT_TRUE(system.isValid());
    qputenv("ECS_SYSTEM_ROOT", system.path().toUtf8());
    const QString media = system.path() + "/media";
    QDir().mkpath(media + "/usb0");
    QDir().mkpath(media + "/usb1");
    QFile(media + "/usb1/VEZED_AD.CRD").open(QIODevice::WriteOnly);
    QFile(media + "/usb1/QUELLARY_IO.CRD").open(QIODevice::WriteOnly);
    const struct {
        QString root;
        QStringList mounted;
        bool available;
    } cases[] = {
        {media + "/usb0", {"/", media + "/usb0"}, true},
        {media + "/usb0/", {"/", media + "/usb0"}, true},
        {media + "/usb0", {"/"}, false},                        // pulled out: only the bare directory
        {media + "/usb0", {"/", system.path()}, false},         // a directory on another volume
        {media + "/usb0", {"/", media}, false},                 // below a volume mounted at /media
        {media + "/usb1", {"/", media + "/usb1"}, false},       // the console's own marked medium
        {system.path() + "/mnt/usb0", {system.path() + "/mnt/usb0"}, false},
        {QString(), {"/", media + "/usb0"}, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(isAvailableFlash(c.root, c.mounted), c.available) << c.root.toStdString() << " in "
                                                                    << c.mounted.join(",").toStdString();
    }
    qunsetenv("ECS_SYSTEM_ROOT");
}

} // namespace
