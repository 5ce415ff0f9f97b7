#include "PermitFile.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QRegularExpression>
#include <QString>
#include <QTime>

namespace platform {

namespace {

bool isHex16(const QString& text)
{
    static const QRegularExpression hex(QStringLiteral("^[0-9A-Fa-f]{16}$"));
    return hex.match(text).hasMatch();
}

} // namespace

bool PermitFile::parse(const QByteArray& content, std::vector<std::pair<Permit, InstallationResult>>& out,
                       std::map<std::wstring, uint32_t>* editions)
{
    std::map<std::wstring, uint32_t> named;
    out.clear();
    const QList<QByteArray> lines = content.split('\n');
    bool date = false;
    bool version = false;
    bool enc = false;
    static const QRegularExpression dateLine(QStringLiteral("^:DATE (\\d{8}) (\\d{2}:\\d{2})$"));
    static const QRegularExpression versionLine(QStringLiteral("^:VERSION \\d+$"));
    static const QRegularExpression cellName(QStringLiteral("^[A-Z0-9]{8}$"));
    std::vector<std::pair<Permit, InstallationResult>> permits;
    for (const QByteArray& raw : lines) {
        const QString line = QString::fromUtf8(raw).trimmed();
        if (line.isEmpty()) {
            continue;
        }
        if (!enc) {
            const QRegularExpressionMatch dated = dateLine.match(line);
            if (dated.hasMatch()) {
                // The date and time the file was made; a header that names none that exists
                // is no header.
                date = QDate::fromString(dated.captured(1), QStringLiteral("yyyyMMdd")).isValid() &&
                       QTime::fromString(dated.captured(2), QStringLiteral("hh:mm")).isValid();
            } else if (versionLine.match(line).hasMatch()) {
                version = true;
            } else if (line == QLatin1String(":ENC")) {
                enc = date && version;
                if (!enc) {
                    return false;
                }
            }
            continue;
        }
        if (line.startsWith(QLatin1String(":ECS"))) {
            break;
        }
        Permit permit;
        permit.cell = line.left(8).toStdWString();
        const QStringList fields = line.split(',');
        const QString head = fields.first();
        const QDate expiry = QDate::fromString(head.mid(8, 8), QStringLiteral("yyyyMMdd"));
        const bool good = fields.size() >= 5 && head.size() == 64 && cellName.match(head.left(8)).hasMatch() &&
                          expiry.isValid() && isHex16(head.mid(16, 16)) && isHex16(head.mid(32, 16)) &&
                          isHex16(head.mid(48, 16)) && !fields.at(3).trimmed().isEmpty();
        if (!good) {
            permits.emplace_back(permit, kInvalidPermit);
            continue;
        }
        permit.source = fields.at(3).trimmed().toStdWString();
        // A permit holds to the end of its day, in UTC.
        permit.expiry = QDateTime(expiry.addDays(1), QTime(0, 0), Qt::UTC).toMSecsSinceEpoch() - 1;
        bool editionOk = false;
        const uint edition = fields.at(2).trimmed().toUInt(&editionOk);
        if (editionOk) {
            named[permit.cell] = edition;
        }
        permits.emplace_back(permit, 34);
    }
    if (!enc) {
        return false;
    }
    out = std::move(permits);
    if (editions != nullptr) {
        *editions = std::move(named);
    }
    return true;
}

} // namespace platform
