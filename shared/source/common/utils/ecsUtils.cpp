#include "utils/ecsUtils.h"

#include "utils/SystemPaths.h"

#include <QCoreApplication>
#include <QDirIterator>
#include <QStorageInfo>

#include <cmath>
#include <cstdint>
#include <limits>

namespace velmora::ecs::ecsUtils {

namespace {

QString tr(const char* text)
{
    return QCoreApplication::translate("QObject", text);
}

// Floors to a multiple of 0.00001 degree so that a value just below a minute boundary never
// shows as 60.000 minutes. A value within a millionth of a step below a multiple counts as that
// multiple: a typed 42.000' comes back from degrees (and from a file or the database) one or
// two binary steps short, and must read back as typed, not as 41.999'.
double floorToStep(double value)
{
    constexpr double kTolerance = 1e-6; // of one step; far above the rounding, far below a step
    const double scaled = value * 100000.0;
    if (std::fabs(scaled) < 4503599627370496.0) { // 2^52: beyond it every double is an integer
        const double floored = std::floor(scaled + kTolerance);
        if (floored == 0.0 && std::signbit(value)) {
            return -0.0;
        }
        return floored / 100000.0;
    }
    return value;
}

bool equalsRelative(double a, double b)
{
    return std::fabs(a - b) * 1000000000000.0 <= std::min(std::fabs(a), std::fabs(b));
}

QString coordinateToStr(double value, double limit, int degreeDigits, const char* positive, const char* negative,
                        const char* positiveMark, const char* negativeMark, const char* atLimit)
{
    const double floored = floorToStep(value);
    if (std::isnan(floored) || std::isinf(floored) || std::fabs(floored) > limit) {
        return tr("N/D");
    }
    const bool nonNegative = !(floored < 0.0);
    const double magnitude = std::fabs(floored);
    if (equalsRelative(magnitude, limit)) {
        return QString::fromUtf8(atLimit) + tr(nonNegative ? positive : negative);
    }
    const int degrees = static_cast<int>(magnitude);
    const double minutes = (magnitude - degrees) * 60.0;
    QString text;
    if (degreeDigits == 3 && degrees < 100) {
        text += QLatin1Char('0');
    }
    if (degrees < 10) {
        text += QLatin1Char('0');
    }
    text += QString::number(degrees) + QString::fromUtf8("\u00B0");
    const QString minutesText = QString::number(minutes, 'f', 3);
    if (minutes < 10.0 && minutesText != QLatin1String("10.000")) {
        text += QLatin1Char('0');
    }
    text += minutesText;
    text += tr(nonNegative ? positiveMark : negativeMark);
    return text;
}

bool isAsciiDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// Reads `count` ASCII digits at `from`; false when any of them is not one.
bool readDigits(const QString& text, int from, int count, int& value)
{
    value = 0;
    for (int i = from; i < from + count; ++i) {
        if (!isAsciiDigit(text.at(i))) {
            return false;
        }
        value = value * 10 + (text.at(i).unicode() - '0');
    }
    return true;
}

// Exactly the form coordinateToStr writes: `degreeDigits` digits, the degree sign, two minute
// digits below 60, a point, three decimals and one of the two marks. No sign, blank, exponent
// or anything after the mark; whatever else is refused.
bool strToCoordinate(const QString& text, int degreeDigits, double cap, const char* positiveMark,
                     const char* negativeMark, double& result)
{
    constexpr int kMinutesLength = 6; // mm.mmm
    const int marksFrom = degreeDigits + 1 + kMinutesLength;
    if (text.size() <= marksFrom) {
        return false;
    }
    int degrees = 0;
    int wholeMinutes = 0;
    int thousandths = 0;
    if (!readDigits(text, 0, degreeDigits, degrees) || text.at(degreeDigits) != QChar(0x00B0) ||
        !readDigits(text, degreeDigits + 1, 2, wholeMinutes) || text.at(degreeDigits + 3) != QLatin1Char('.') ||
        !readDigits(text, degreeDigits + 4, 3, thousandths) || wholeMinutes > 59) {
        return false;
    }
    const QStringRef mark = text.midRef(marksFrom);
    const bool negative = mark == tr(negativeMark);
    if (!negative && mark != tr(positiveMark)) {
        return false;
    }
    double value = degrees + (wholeMinutes + thousandths / 1000.0) / 60.0;
    // Degrees the form can hold beyond the pole or the antimeridian read as the limit.
    if (value >= cap) {
        value = cap;
    }
    result = negative ? -value : value;
    return true;
}

bool containsFile(const QString& root, const QString& name)
{
    QDirIterator it(root, QStringList{name}, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        if (it.fileName() == name) {
            return true;
        }
    }
    return false;
}

} // namespace

QString latToStr(double latitude)
{
    return coordinateToStr(latitude, 90.0, 2, "N", "S", "'N", "'S", "89\u00B059.999'");
}

QString lonToStr(double longitude)
{
    return coordinateToStr(longitude, 180.0, 3, "E", "W", "'E", "'W", "179\u00B059.999'");
}

double strToLat(const QString& text)
{
    double value = 0.0;
    return strToLat(text, value) ? value : 0.0;
}

double strToLon(const QString& text)
{
    double value = 0.0;
    return strToLon(text, value) ? value : 0.0;
}

bool strToLat(const QString& text, double& value)
{
    return strToCoordinate(text, 2, 90.0, "'N", "'S", value);
}

bool strToLon(const QString& text, double& value)
{
    return strToCoordinate(text, 3, 180.0, "'E", "'W", value);
}

double convertNmToKm(double nm) { return nm * kKilometersPerNauticalMile; }
double convertKmToNm(double km) { return km / kKilometersPerNauticalMile; }
double convertKnToKmH(double knots) { return knots * kKilometersPerNauticalMile; }
double convertNmToM(double nm) { return nm * kMetersPerNauticalMile; }
double convertMetersToNm(double meters) { return meters / kMetersPerNauticalMile; }
double convertKabToMeters(double cables) { return cables * kMetersPerCable; }
double convertMetersToKab(double meters) { return meters / kMetersPerCable; }
double convertMetersToFt(double meters) { return meters * 3.28084; }
double convertFeetsToMeters(double feet) { return feet * 0.3048; }
double convertFathomToFeets(double fathoms) { return fathoms * 6.0; }
double convertFathomToMeters(double fathoms) { return convertFeetsToMeters(convertFathomToFeets(fathoms)); }
double convertCentimetersToMeters(double centimeters) { return centimeters / 100.0; }
double convertCentimetersToFeets(double centimeters) { return convertMetersToFt(convertCentimetersToMeters(centimeters)); }
double convertKmToMeters(double km) { return km * 1000.0; }
double convertKmToFeets(double km) { return convertMetersToFt(convertKmToMeters(km)); }

double normalizeAngle(double angle)
{
    if (angle >= 360.0) {
        angle -= 360.0;
    }
    if (angle < 0.0) {
        angle += 360.0;
    }
    return angle;
}

double normalizeAngle180(double angle)
{
    if (angle > 180.0) {
        angle -= 360.0;
    }
    if (angle < -180.0) {
        angle += 360.0;
    }
    return angle;
}

int degreesToGeoInt(double degrees)
{
    const double value = std::trunc(degrees * 3600000.0);
    if (!(value >= static_cast<double>(std::numeric_limits<int32_t>::min())) ||
        !(value <= static_cast<double>(std::numeric_limits<int32_t>::max()))) {
        // Outside the unit's range (only beyond ±596 degrees) or not a number: no valid integer.
        return 0;
    }
    return static_cast<int>(value);
}

double geoIntToDegrees(int value)
{
    return value / 3600000.0;
}

QStringList getAvaliableFlashes()
{
    QStringList roots;
    for (const QStorageInfo& volume : QStorageInfo::mountedVolumes()) {
        roots << volume.rootPath();
    }
    return getAvaliableFlashes(roots);
}

QStringList getAvaliableFlashes(const QStringList& mountedRoots)
{
    const QString prefix = systemRoot();
    QStringList result;
    for (const QString& root : mountedRoots) {
        if (!prefix.isEmpty() && !root.startsWith(prefix + QLatin1Char('/'))) {
            continue;
        }
        const QStringList parts = root.mid(prefix.size()).split(QLatin1Char('/'), Qt::SkipEmptyParts);
        if (parts.isEmpty() || parts.first() != QLatin1String("media")) {
            continue;
        }
        const bool marked = containsFile(root, QStringLiteral("VEZED_AD.CRD")) &&
                            containsFile(root, QStringLiteral("QUELLARY_IO.CRD"));
        if (!marked) {
            result << root;
        }
    }
    return result;
}

bool isAvailableFlash(const QString& root)
{
    QStringList roots;
    for (const QStorageInfo& volume : QStorageInfo::mountedVolumes()) {
        roots << volume.rootPath();
    }
    return isAvailableFlash(root, roots);
}

bool isAvailableFlash(const QString& root, const QStringList& mountedRoots)
{
    if (root.isEmpty()) {
        return false;
    }
    const QString wanted = QDir::cleanPath(root);
    for (const QString& mounted : mountedRoots) {
        // The medium itself must be mounted there: a directory below another volume is not it.
        if (QDir::cleanPath(mounted) == wanted) {
            return !getAvaliableFlashes(QStringList{mounted}).isEmpty();
        }
    }
    return false;
}

} // namespace velmora::ecs::ecsUtils
