#pragma once

#include <QString>
#include <QStringRef>

#include <cstdint>
#include <string>

namespace platform {

// The text forms of the RTZ values: xsd:decimal (never an exponent), xsd:dateTime in UTC,
// xsd:duration (RTZ 1.1, 1.2) and xsd:time (RTZ 1.0 stays), and the text that XML 1.0 can
// carry at all.
class RtzText {
public:
    // The shortest fixed-point text that reads back to the same double; "NaN", "INF" and
    // "-INF" for the values that no decimal holds.
    static QString decimal(double value);
    static bool parseDecimal(const QStringRef& text, double& value);
    static bool parseInteger(const QStringRef& text, int64_t& value);
    static bool parseBool(const QStringRef& text, bool& value);
    static bool parseDecimal(const QString& text, double& value) { return parseDecimal(QStringRef(&text), value); }
    static bool parseInteger(const QString& text, int64_t& value) { return parseInteger(QStringRef(&text), value); }
    static bool parseBool(const QString& text, bool& value) { return parseBool(QStringRef(&text), value); }

    // "yyyy-MM-ddThh:mm:ssZ"; false for a time outside the years 1 to 9999.
    static bool dateTime(int64_t secs, QString& text);
    // An xsd:dateTime with or without a zone (none is read as UTC); false for a text that
    // names no real date and time, such as 30 February.
    static bool parseDateTime(const QString& text, int64_t& secs);

    static QString duration(int64_t secs);
    static bool parseDuration(const QString& text, int64_t& secs);
    // "hh:mm:ss" for 0 to 86399 seconds.
    static bool timeOfDay(int64_t secs, QString& text);
    static bool parseTimeOfDay(const QString& text, int64_t& secs);

    static QString fromWide(const std::wstring& text) { return QString::fromStdWString(text); }

    // Whether every character may stand in an XML 1.0 document.
    // A character that XML 1.0 allows in a document.
    static bool isXmlChar(uint code);
    static bool isXmlText(const QString& text);
    // The text without the characters that XML 1.0 cannot carry.
    static QString xmlText(const QString& text);
};

} // namespace platform
