#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <vector>

#include "logbook/ExportRecords.h"
#include "logbook/LogRecordTable.h"

namespace platform {

// Writes one export into a directory on a medium: for the text format a UTF-8 CSV file per
// table (RFC 4180) and a header file of name,value rows, for the database format one SQLite
// file with a table per exported type and a header table. Every file is written whole,
// so a failed export leaves no half-written file behind. The names carry the export time;
// when one of them is taken the whole set moves on to the next free suffix.
class LogbookExporter {
public:
    enum Error { Ok = 0, BadDirectory = 1, NoPermission = 2, NoSpace = 3, SqlError = 4, FileSystemError = 5 };

    struct Table {
        ExportCriteria criterion;
        LogRecordTable records;
    };

    // The error code of the export; `written` gets the paths of the files made.
    static int write(const ExportHeader& header, const std::vector<Table>& tables,
                     const std::vector<ExportFormat>& formats, const QString& directory, const QDateTime& now,
                     QStringList* written = nullptr);

    // One CSV field as RFC 4180 wants it.
    static QByteArray csvField(const QString& text);
    // A value as text: absent is empty, doubles in their shortest exact form.
    static QString valueText(const QVariant& value);

private:
    static int prepareDirectory(const QString& directory);
    static int errorOf(int errnoValue);
    static int saveFile(const QString& path, const QByteArray& content);
    static QByteArray csvOf(const QStringList& columns, const std::vector<QVariantList>& rows);
    static int databaseOf(const ExportHeader& header, const std::vector<Table>& tables, QByteArray& out);
};

} // namespace platform
