#include "navtex/NavtexMessageFile.h"

#include <QDateTime>
#include <QStringList>

namespace platform {

namespace {
constexpr const char* kHeaderWord = "navtex";
constexpr const char* kFrameStart = "ZCZC ";
constexpr const char* kFrameEnd = "NNNN";

bool flag(const QString& value, bool& out)
{
    if (value == QLatin1String("1")) {
        out = true;
        return true;
    }
    if (value == QLatin1String("0")) {
        out = false;
        return true;
    }
    return false;
}
} // namespace

bool NavtexMessageFile::isValidCode(const std::string& code)
{
    return code.size() == 4 && code[0] >= 'A' && code[0] <= 'X' && code[1] >= 'A' && code[1] <= 'Z' &&
           code[2] >= '0' && code[2] <= '9' && code[3] >= '0' && code[3] <= '9';
}

bool NavtexMessageFile::parse(const QByteArray& bytes, velmora::NavtexMessage& message, QString& error)
{
    QString text = QString::fromUtf8(bytes);
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    QStringList lines = text.split(QLatin1Char('\n'));
    while (!lines.isEmpty() && lines.last().trimmed().isEmpty()) {
        lines.removeLast();
    }
    if (lines.size() < 3) {
        error = QStringLiteral("too short for a header line and a framed message");
        return false;
    }
    const QStringList words = lines.first().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (words.isEmpty() || words.first() != QLatin1String(kHeaderWord)) {
        error = QStringLiteral("the first line is no header line");
        return false;
    }
    velmora::NavtexMessage parsed;
    bool haveFrequency = false;
    bool haveTime = false;
    bool haveValid = false;
    bool haveUnread = false;
    for (int i = 1; i < words.size(); ++i) {
        const int split = words.at(i).indexOf(QLatin1Char('='));
        const QString key = words.at(i).left(split);
        const QString value = split < 0 ? QString() : words.at(i).mid(split + 1);
        if (key == QLatin1String("frequency")) {
            bool ok = false;
            parsed.frequency = value.toInt(&ok);
            haveFrequency = ok && parsed.frequency >= 0 && parsed.frequency <= 3;
        } else if (key == QLatin1String("time")) {
            const QDateTime time = QDateTime::fromString(value, Qt::ISODate);
            haveTime = time.isValid() && value.endsWith(QLatin1Char('Z'));
            parsed.time = time.toSecsSinceEpoch();
        } else if (key == QLatin1String("valid")) {
            haveValid = flag(value, parsed.valid);
        } else if (key == QLatin1String("unread")) {
            haveUnread = flag(value, parsed.unread);
        }
    }
    if (!haveFrequency || !haveTime || !haveValid || !haveUnread) {
        error = QStringLiteral("the header line needs frequency 0-3, a UTC time and the valid and unread flags");
        return false;
    }
    const QString start = lines.at(1).trimmed();
    if (!start.startsWith(QLatin1String(kFrameStart))) {
        error = QStringLiteral("the message does not start with ZCZC");
        return false;
    }
    parsed.code = start.mid(int(qstrlen(kFrameStart))).trimmed().toStdString();
    if (!isValidCode(parsed.code)) {
        error = QStringLiteral("the identifier is not B1B2B3B4: ") + QString::fromStdString(parsed.code);
        return false;
    }
    if (lines.last().trimmed() != QLatin1String(kFrameEnd)) {
        error = QStringLiteral("the message does not end with NNNN");
        return false;
    }
    parsed.body = lines.mid(2, lines.size() - 3).join(QLatin1Char('\n')).toStdString();
    message = std::move(parsed);
    return true;
}

QByteArray NavtexMessageFile::format(const velmora::NavtexMessage& message)
{
    QByteArray out = QByteArray(kHeaderWord) + " frequency=" + QByteArray::number(message.frequency) +
                     " time=" + QDateTime::fromSecsSinceEpoch(message.time, Qt::UTC).toString(Qt::ISODate).toUtf8() +
                     " valid=" + (message.valid ? "1" : "0") + " unread=" + (message.unread ? "1" : "0") + "\n";
    out += QByteArray(kFrameStart) + QByteArray::fromStdString(message.code) + "\n";
    if (!message.body.empty()) {
        out += QByteArray::fromStdString(message.body) + "\n";
    }
    out += QByteArray(kFrameEnd) + "\n";
    return out;
}

} // namespace platform
