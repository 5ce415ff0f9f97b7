#include "navtex/NavtexCoordinateParser.h"

#include <QRegularExpression>
#include <QString>

namespace platform {

namespace {

// One half of a position: degrees, then minutes with an optional fraction, then the
// hemisphere. Either packed (DDMM / DDDMM) or with a separator after the degrees: a hyphen, a
// blank or a degree sign; a minute sign may follow the minutes.
QString halfPattern(int packedDegreeDigits, int maxDegreeDigits, const char* hemispheres)
{
    const QString minutes = QStringLiteral("\\d{1,2}(?:[.,]\\d+)?");
    return QStringLiteral("(?:(\\d{%1})(\\d{2}(?:[.,]\\d+)?)|(\\d{1,%2})(?:\\s*[-\\x{00B0}º]\\s*|\\s+)(%3))"
                          "\\s*['\\x{2032}]?\\s*([%4])")
        .arg(packedDegreeDigits)
        .arg(maxDegreeDigits)
        .arg(minutes, QLatin1String(hemispheres));
}

const QRegularExpression& pairExpression()
{
    static const QRegularExpression expression(
        QStringLiteral("(?<![\\w.,\\-])") + halfPattern(2, 2, "NS") + QStringLiteral("\\s+") + halfPattern(3, 3, "EW") +
            QStringLiteral("(?!\\w)"),
        QRegularExpression::UseUnicodePropertiesOption);
    return expression;
}

double number(const QString& text)
{
    QString plain = text;
    plain.replace(QLatin1Char(','), QLatin1Char('.'));
    return plain.toDouble();
}

// Degrees and minutes of one half; false when out of range.
bool angle(const QRegularExpressionMatch& match, int first, double maxDegrees, double& out)
{
    const bool packed = !match.captured(first).isEmpty();
    const double degrees = number(match.captured(packed ? first : first + 2));
    const double minutes = number(match.captured(packed ? first + 1 : first + 3));
    if (minutes >= 60.0 || degrees > maxDegrees) {
        return false;
    }
    out = degrees + minutes / 60.0;
    if (out > maxDegrees) {
        return false;
    }
    const QString hemisphere = match.captured(first + 4);
    if (hemisphere == QLatin1String("S") || hemisphere == QLatin1String("W")) {
        out = -out;
    }
    return true;
}

} // namespace

std::vector<QGeoCoordinate> NavtexCoordinateParser::parse(const std::string& text)
{
    std::vector<QGeoCoordinate> positions;
    const QString decoded = QString::fromUtf8(text.data(), static_cast<int>(text.size()));
    for (auto it = pairExpression().globalMatch(decoded); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        double latitude = 0.0;
        double longitude = 0.0;
        if (angle(match, 1, 90.0, latitude) && angle(match, 6, 180.0, longitude)) {
            positions.emplace_back(latitude, longitude);
        }
    }
    return positions;
}

} // namespace platform
