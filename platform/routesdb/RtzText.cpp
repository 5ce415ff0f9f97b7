/*
 * Converts numbers, booleans, times and durations between C++ values and the text of XML
 * attributes, and tells which characters XML can carry. The functions keep no state but their
 * compiled patterns. Each public parser trims its input, and each conversion that can fail returns
 * false and leaves its output argument as it was, so a caller may preset a default. Decimals go
 * through to_chars and from_chars, so neither the locale nor rounding changes a value on its way
 * out and back.
 */
#include "RtzText.h"

#include <QDateTime>
#include <QRegularExpression>

#include <charconv>
#include <cmath>

namespace platform {

QString RtzText::decimal(double value)
{
    if (std::isnan(value)) {
        return QStringLiteral("NaN");
    }
    if (std::isinf(value)) {
        return value > 0 ? QStringLiteral("INF") : QStringLiteral("-INF");
    }
    // The largest double has 309 digits before the point and the smallest need over 300 places
    // after it, so 400 characters hold every fixed form.
    char buffer[400];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
    if (result.ec != std::errc()) {
        return QString::number(value, 'f', 12);
    }
    return QString::fromLatin1(buffer, static_cast<int>(result.ptr - buffer));
}

namespace {

// The plain form the writer gives every number, "-"? digits ("." digits)?, read straight from
// the characters; false for any other text, which the locale's reading takes. Both round
// correctly, so both give the same double.
bool parsePlainDecimal(const QStringRef& text, double& value)
{
    constexpr int kMost = 40;
    const int size = text.size();
    if (size == 0 || size > kMost) {
        return false;
    }
    char ascii[kMost];
    const QChar* chars = text.unicode();
    int at = 0;
    if (chars[0] == QLatin1Char('-')) {
        ascii[at++] = '-';
    }
    const int digitsFrom = at;
    bool point = false;
    int pointAt = -1;
    for (; at < size; ++at) {
        const ushort c = chars[at].unicode();
        if (c >= '0' && c <= '9') {
            ascii[at] = static_cast<char>(c);
        } else if (c == '.' && !point) {
            point = true;
            pointAt = at;
            ascii[at] = '.';
        } else {
            return false;
        }
    }
    if (at == digitsFrom || pointAt == digitsFrom || pointAt == size - 1) {
        return false;
    }
    double parsed = 0;
    const auto result = std::from_chars(ascii, ascii + size, parsed, std::chars_format::fixed);
    if (result.ec != std::errc() || result.ptr != ascii + size) {
        return false;
    }
    value = parsed;
    return true;
}

} // namespace

bool RtzText::parseDecimal(const QStringRef& text, double& value)
{
    const QStringRef t = text.trimmed();
    if (parsePlainDecimal(t, value)) {
        return true;
    }
    if (t == QLatin1String("NaN")) {
        value = std::nan("");
        return true;
    }
    if (t == QLatin1String("INF")) {
        value = HUGE_VAL;
        return true;
    }
    if (t == QLatin1String("-INF")) {
        value = -HUGE_VAL;
        return true;
    }
    bool ok = false;
    const double parsed = t.toDouble(&ok);
    if (!ok || !std::isfinite(parsed)) {
        return false;
    }
    value = parsed;
    return true;
}

bool RtzText::parseInteger(const QStringRef& text, int64_t& value)
{
    bool ok = false;
    const qlonglong parsed = text.trimmed().toLongLong(&ok);
    if (!ok) {
        return false;
    }
    value = parsed;
    return true;
}

bool RtzText::parseBool(const QStringRef& text, bool& value)
{
    const QStringRef t = text.trimmed();
    if (t == QLatin1String("true") || t == QLatin1String("1")) {
        value = true;
        return true;
    }
    if (t == QLatin1String("false") || t == QLatin1String("0")) {
        value = false;
        return true;
    }
    return false;
}

bool RtzText::dateTime(int64_t secs, QString& text)
{
    const QDateTime time = QDateTime::fromSecsSinceEpoch(secs, Qt::UTC);
    if (!time.isValid() || time.date().year() < 1 || time.date().year() > 9999) {
        return false;
    }
    text = time.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")) + QLatin1Char('Z');
    return true;
}

bool RtzText::parseDateTime(const QString& text, int64_t& secs)
{
    static const QRegularExpression form(
        QStringLiteral("^\\d{4}-\\d{2}-\\d{2}T\\d{2}:\\d{2}:\\d{2}(\\.\\d+)?(Z|[+-]\\d{2}:\\d{2})?$"));
    const QString t = text.trimmed();
    // The pattern comes first because Qt's ISO reading also takes shorter forms, such as a date
    // alone; isValid then refuses what fits the pattern but no calendar.
    if (!form.match(t).hasMatch()) {
        return false;
    }
    QDateTime time = QDateTime::fromString(t, Qt::ISODateWithMs);
    if (!time.isValid()) {
        return false;
    }
    if (time.timeSpec() == Qt::LocalTime) {
        // Without a zone Qt assumes local time. setTimeSpec keeps the clock fields and changes
        // only their meaning, so 12:00:00 becomes 12:00:00 UTC whatever the machine's zone; toUTC
        // would shift it.
        time.setTimeSpec(Qt::UTC);
    }
    secs = time.toSecsSinceEpoch();
    return true;
}

// Hours are the largest unit, so 93784 seconds give PT26H3M4S. Zero parts are left out, except
// that 0 gives PT0S because a duration needs at least one part.
QString RtzText::duration(int64_t secs)
{
    QString text = secs < 0 ? QStringLiteral("-PT") : QStringLiteral("PT");
    // Negating in unsigned arithmetic also works for the smallest int64_t, whose positive has no
    // signed form.
    uint64_t rest = secs < 0 ? 0 - static_cast<uint64_t>(secs) : static_cast<uint64_t>(secs);
    const uint64_t hours = rest / 3600;
    rest %= 3600;
    const uint64_t minutes = rest / 60;
    const uint64_t seconds = rest % 60;
    if (hours != 0) {
        text += QString::number(hours) + QLatin1Char('H');
    }
    if (minutes != 0) {
        text += QString::number(minutes) + QLatin1Char('M');
    }
    if (seconds != 0 || (hours == 0 && minutes == 0)) {
        text += QString::number(seconds) + QLatin1Char('S');
    }
    return text;
}

bool RtzText::parseDuration(const QString& text, int64_t& secs)
{
    static const QRegularExpression form(QStringLiteral(
        "^(-)?P(?:(\\d+)Y)?(?:(\\d+)M)?(?:(\\d+)D)?(?:T(?:(\\d+)H)?(?:(\\d+)M)?(?:(\\d+)(?:\\.\\d+)?S)?)?$"));
    const QString t = text.trimmed();
    const QRegularExpressionMatch match = form.match(t);
    // Every part of the pattern is optional, so a bare P and a T with nothing after it have to be
    // refused here.
    if (!match.hasMatch() || t.endsWith(QLatin1Char('P')) || t.endsWith(QLatin1Char('T'))) {
        return false;
    }
    // Years count as 365 days and months as 30. A part that is absent captures an empty text,
    // which reads as 0: -P1DT2H sums to 86400 + 7200 and gives -93600. Fractions of a second are
    // dropped.
    const double factors[] = {365.0 * 86400, 30.0 * 86400, 86400, 3600, 60, 1};
    double total = 0;
    for (int i = 0; i < 6; ++i) {
        total += match.captured(i + 2).toDouble() * factors[i];
    }
    // The limit lies below 2^53, so the whole-number sum is exact in a double and fits int64_t.
    if (total > 9.0e15) {
        return false;
    }
    secs = static_cast<int64_t>(total) * (match.captured(1).isEmpty() ? 1 : -1);
    return true;
}

bool RtzText::timeOfDay(int64_t secs, QString& text)
{
    if (secs < 0 || secs >= 86400) {
        return false;
    }
    text = QStringLiteral("%1:%2:%3")
               .arg(secs / 3600, 2, 10, QLatin1Char('0'))
               .arg(secs / 60 % 60, 2, 10, QLatin1Char('0'))
               .arg(secs % 60, 2, 10, QLatin1Char('0'));
    return true;
}

bool RtzText::parseTimeOfDay(const QString& text, int64_t& secs)
{
    // A fraction and a zone are accepted but have no effect on the result.
    static const QRegularExpression form(
        QStringLiteral("^(\\d{2}):(\\d{2}):(\\d{2})(?:\\.\\d+)?(?:Z|[+-]\\d{2}:\\d{2})?$"));
    const QRegularExpressionMatch match = form.match(text.trimmed());
    if (!match.hasMatch()) {
        return false;
    }
    const int hours = match.captured(1).toInt();
    const int minutes = match.captured(2).toInt();
    const int seconds = match.captured(3).toInt();
    if (hours > 23 || minutes > 59 || seconds > 59) {
        return false;
    }
    secs = hours * 3600 + minutes * 60 + seconds;
    return true;
}

bool RtzText::isXmlChar(uint code)
{
    return code == 0x9 || code == 0xA || code == 0xD || (code >= 0x20 && code <= 0xD7FF) ||
           (code >= 0xE000 && code <= 0xFFFD) || (code >= 0x10000 && code <= 0x10FFFF);
}

bool RtzText::isXmlText(const QString& text)
{
    const QVector<uint> codes = text.toUcs4();
    for (uint code : codes) {
        if (!isXmlChar(code)) {
            return false;
        }
    }
    // A lone surrogate becomes U+FFFD in the conversion; check it stood in the text.
    return QString::fromUcs4(codes.constData(), codes.size()) == text;
}

// A lone surrogate arrives here as U+FFFD, which is allowed and therefore kept, so the result
// passes isXmlText.
QString RtzText::xmlText(const QString& text)
{
    QVector<uint> kept;
    for (uint code : text.toUcs4()) {
        if (isXmlChar(code)) {
            kept.append(code);
        }
    }
    return QString::fromUcs4(kept.constData(), kept.size());
}

} // namespace platform
