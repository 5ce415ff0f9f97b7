/*
 * Writes logbook tables to a directory as CSV files, as an SQLite database or as both, in one set
 * under a common time stamp. write checks the directory, builds the contents in memory, finds a
 * suffix that leaves all file names free, and then saves file by file. csvOf and databaseOf render
 * the same LogRecordTable data, and headerRows gives both the same description of ship,
 * application and criteria. Failures come back as integer codes, with system errors mapped by
 * errorOf.
 */
#include "logbook/LogbookExporter.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <limits>

#include <cerrno>
#include <charconv>
#include <cmath>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include "common/SqliteStatement.h"
#include "utils/WholeFile.h"

namespace platform {

namespace {

// Ship and application come first, then a criterion row for each requested table, for example:
// settings type 4 from 1000 to 2000. A table asked for twice is listed twice here, although its
// data is written once.
std::vector<std::pair<QString, QString>> headerRows(const ExportHeader& header,
                                                    const std::vector<LogbookExporter::Table>& tables)
{
    std::vector<std::pair<QString, QString>> rows = {
        {QStringLiteral("ship name"), QString::fromStdString(header.shipName)},
        {QStringLiteral("IMO"), QString::number(header.imo)},
        {QStringLiteral("MMSI"), QString::number(header.mmsi)},
        {QStringLiteral("call sign"), QString::fromStdString(header.callSign)},
        {QStringLiteral("application name"), QString::fromStdString(header.applicationName)},
        {QStringLiteral("application version"), QString::fromStdString(header.applicationVersion)},
    };
    for (const auto& table : tables) {
        rows.emplace_back(QStringLiteral("criterion"), QStringLiteral("%1 type %2 from %3 to %4")
                                                           .arg(table.records.name)
                                                           .arg(table.criterion.type)
                                                           .arg(table.criterion.fromMs)
                                                           .arg(table.criterion.toMs));
    }
    return rows;
}

// Chooses the SQLite storage class from the kind of the QVariant, so integers, doubles and texts
// stay distinct. index counts from 1, as SQLite numbers its parameters.
bool bindValue(SqliteStatement& statement, int index, const QVariant& value, sqlite3* db)
{
    (void)db;
    // Tested first, because a null of a known kind would otherwise be bound as 0 or as an empty
    // text.
    if (value.isNull()) {
        return statement.bindNull(index);
    }
    switch (value.userType()) {
    case QMetaType::LongLong:
    case QMetaType::Int:
        return statement.bind(index, static_cast<int64_t>(value.toLongLong()));
    case QMetaType::ULongLong: {
        // SQLite keeps 64-bit signed integers; a larger value is kept as its text.
        const qulonglong v = value.toULongLong();
        // Up to 9223372036854775807 the number fits; casting a larger one would make it negative.
        if (v <= static_cast<qulonglong>(std::numeric_limits<int64_t>::max())) {
            return statement.bind(index, static_cast<int64_t>(v));
        }
        return statement.bindText(index, QString::number(v).toUtf8());
    }
    case QMetaType::Double:
        return statement.bindDouble(index, value.toDouble());
    default:
        return statement.bindText(index, value.toString().toUtf8());
    }
}

// Table and column names cannot be bound as parameters, so they go into the SQL text as quoted
// identifiers, with inner quotes doubled.
QString quotedName(const QString& name)
{
    QString quoted = name;
    quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

} // namespace

// A field with a comma, quote or line break is wrapped in quotes and its inner quotes are doubled:
// a"b becomes "a""b". Searching the UTF-8 bytes works because these ASCII bytes never occur inside
// a multi-byte character.
QByteArray LogbookExporter::csvField(const QString& text)
{
    QByteArray utf8 = text.toUtf8();
    if (utf8.contains(',') || utf8.contains('"') || utf8.contains('\n') || utf8.contains('\r')) {
        utf8.replace("\"", "\"\"");
        return '"' + utf8 + '"';
    }
    return utf8;
}

QString LogbookExporter::valueText(const QVariant& value)
{
    if (value.isNull()) {
        return QString();
    }
    if (value.userType() == QMetaType::Double) {
        const double v = value.toDouble();
        // Handled apart to give NaN one spelling, as to_chars would write it in lower case.
        if (std::isnan(v)) {
            return QStringLiteral("NaN");
        }
        char buffer[64];
        // Without a precision, to_chars writes the shortest text that reads back as the same
        // double, and it ignores the locale, so 0.1 stays 0.1 with a point. The buffer is larger
        // than any such text, so the error code needs no check.
        const auto result = std::to_chars(buffer, buffer + sizeof buffer, v);
        return QString::fromLatin1(buffer, static_cast<int>(result.ptr - buffer));
    }
    return value.toString();
}

// The column names form the first line, so a table without rows still gives a file with its
// heading. Rows are written at their own length and have to match the columns in number and order.
QByteArray LogbookExporter::csvOf(const QStringList& columns, const std::vector<QVariantList>& rows)
{
    QByteArray out;
    auto line = [&out](const QStringList& fields) {
        for (int i = 0; i < fields.size(); ++i) {
            if (i > 0) {
                out += ',';
            }
            out += csvField(fields.at(i));
        }
        out += "\r\n";
    };
    line(columns);
    for (const QVariantList& row : rows) {
        QStringList fields;
        fields.reserve(row.size());
        for (const QVariant& value : row) {
            fields.append(valueText(value));
        }
        line(fields);
    }
    return out;
}

// A read-only file system counts as missing permission and an exhausted quota as missing space. A
// value that is not listed, 0 included, becomes FileSystemError.
int LogbookExporter::errorOf(int errnoValue)
{
    switch (errnoValue) {
    case EACCES:
    case EPERM:
    case EROFS:
        return NoPermission;
    case ENOSPC:
    case EDQUOT:
        return NoSpace;
    default:
        return FileSystemError;
    }
}

// Creates at most one level: for /media/disk/export, /media/disk has to exist, and export is made
// if it is not there yet.
int LogbookExporter::prepareDirectory(const QString& directory)
{
    // The export directory lies one level below a medium's root, which must be there.
    if (directory.isEmpty() || QDir::isRelativePath(directory)) {
        return BadDirectory;
    }
    const QFileInfo info(directory);
    const QFileInfo parent(info.absolutePath());
    if (!parent.isDir()) {
        return BadDirectory;
    }
    const QByteArray native = QFile::encodeName(info.absoluteFilePath());
    if (::mkdir(native.constData(), 0755) != 0) {
        // Copied at once, because later calls may overwrite errno.
        const int error = errno;
        if (error != EEXIST) {
            return errorOf(error);
        }
        // EEXIST is also reported for a plain file of that name, which cannot hold the export.
        if (!QFileInfo(directory).isDir()) {
            return BadDirectory;
        }
    }
    struct statvfs volume {};
    // A failing statvfs settles nothing; the access test below then decides.
    if (::statvfs(native.constData(), &volume) == 0 && (volume.f_flag & ST_RDONLY) != 0) {
        return NoPermission;
    }
    if (::access(native.constData(), W_OK) != 0) {
        return errorOf(errno);
    }
    return Ok;
}

int LogbookExporter::saveFile(const QString& path, const QByteArray& content)
{
    QString error;
    int systemError = 0;
    // The message text goes no further; the caller gets a code derived from the system error
    // number.
    if (velmora::ecs::utils::WholeFile::write(path, content, error, nullptr, {}, &systemError) !=
        velmora::ecs::utils::WholeFile::WriteResult::Written) {
        return errorOf(systemError);
    }
    return Ok;
}

// Builds the database in memory and hands back its file image, so nothing is written to the medium
// here. out is assigned on success and left alone on failure.
int LogbookExporter::databaseOf(const ExportHeader& header, const std::vector<Table>& tables, QByteArray& out)
{
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(":memory:", &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
        // SQLite can hand out a handle even when opening fails, so it has to be closed here too;
        // closing a null handle does nothing.
        sqlite3_close(db);
        return SqlError;
    }
    auto fail = [db] {
        sqlite3_close(db);
        return SqlError;
    };
    if (!SqliteStatement::exec(db, "BEGIN; CREATE TABLE header (name TEXT NOT NULL, value TEXT NOT NULL);")) {
        return fail();
    }
    {
        SqliteStatement insert(db, "INSERT INTO header (name, value) VALUES (?1, ?2)");
        for (const auto& row : headerRows(header, tables)) {
            // The reset comes before the binds, since SQLite refuses new values for a statement
            // that has been run and not reset.
            if (!insert.reset() || !insert.bindText(1, row.first.toUtf8()) || !insert.bindText(2, row.second.toUtf8()) ||
                !insert.run()) {
                return fail();
            }
        }
    }
    for (const Table& table : tables) {
        const LogRecordTable& records = table.records;
        // A table asked for twice is written once.
        SqliteStatement exists(db, "SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?1");
        if (!exists.bindText(1, records.name.toUtf8())) {
            return fail();
        }
        if (exists.next()) {
            continue;
        }
        QStringList names;
        QStringList marks;
        for (int i = 0; i < records.columns.size(); ++i) {
            names.append(quotedName(records.columns.at(i)));
            // Numbered marks ?1, ?2 and so on match the i + 1 used when the row is bound.
            marks.append(QStringLiteral("?%1").arg(i + 1));
        }
        // The columns are declared without types, so SQLite converts nothing and a value keeps the
        // class it was bound with, including a large number kept as text.
        const QByteArray create =
            QStringLiteral("CREATE TABLE %1 (%2)").arg(quotedName(records.name), names.join(QLatin1Char(','))).toUtf8();
        if (!SqliteStatement::exec(db, create.constData())) {
            return fail();
        }
        const QByteArray sql = QStringLiteral("INSERT INTO %1 VALUES (%2)")
                                   .arg(quotedName(records.name), marks.join(QLatin1Char(',')))
                                   .toUtf8();
        SqliteStatement insert(db, sql.constData());
        for (const QVariantList& row : records.rows) {
            if (!insert.reset()) {
                return fail();
            }
            for (int i = 0; i < row.size(); ++i) {
                if (!bindValue(insert, i + 1, row.at(i), db)) {
                    return fail();
                }
            }
            if (!insert.run()) {
                return fail();
            }
        }
    }
    if (!SqliteStatement::exec(db, "COMMIT;")) {
        return fail();
    }
    sqlite3_int64 size = 0;
    // Runs after the commit, so the image holds the finished tables. The buffer belongs to
    // SQLite's allocator: QByteArray takes its own copy, and the original goes back through
    // sqlite3_free.
    unsigned char* bytes = sqlite3_serialize(db, "main", &size, 0);
    if (bytes == nullptr) {
        return fail();
    }
    out = QByteArray(reinterpret_cast<const char*>(bytes), static_cast<int>(size));
    sqlite3_free(bytes);
    sqlite3_close(db);
    return Ok;
}

// written may be null and is set on success alone. An empty list of formats saves no file and
// still returns Ok.
int LogbookExporter::write(const ExportHeader& header, const std::vector<Table>& tables,
                           const std::vector<ExportFormat>& formats, const QString& directory, const QDateTime& now,
                           QStringList* written)
{
    const int prepared = prepareDirectory(directory);
    if (prepared != Ok) {
        return prepared;
    }
    // The contents first, so that a database failure writes nothing at all.
    std::vector<std::pair<QString, QByteArray>> files; // base name, content
    const QString headerName = QStringLiteral("header");
    for (ExportFormat format : formats) {
        if (format == ExportFormat::Database) {
            QByteArray database;
            const int made = databaseOf(header, tables, database);
            if (made != Ok) {
                return made;
            }
            // The %1 stays in the collected name until the suffix for the whole set is known.
            files.emplace_back(QStringLiteral("logbook%1.sqlite"), database);
        } else if (format == ExportFormat::Text) {
            std::vector<QVariantList> headerLines;
            for (const auto& row : headerRows(header, tables)) {
                headerLines.push_back({row.first, row.second});
            }
            files.emplace_back(headerName + QStringLiteral("%1.csv"),
                               csvOf({QStringLiteral("name"), QStringLiteral("value")}, headerLines));
            for (const Table& table : tables) {
                const QString base = table.records.name + QStringLiteral("%1.csv");
                // Compares by file name, so the first table of a name is kept and a later one is
                // not rendered.
                const bool repeated = std::any_of(files.begin(), files.end(),
                                                  [&base](const auto& file) { return file.first == base; });
                if (!repeated) {
                    files.emplace_back(base, csvOf(table.records.columns, table.records.rows));
                }
            }
        }
    }
    // One stamp for the set: the export time, moved on while any of its names is taken.
    const QDir dir(directory);
    const QString stamp = QStringLiteral("_") + now.toString(QStringLiteral("yyyyMMdd_hhmmss"));
    QString suffix = stamp;
    // The first try is the stamp alone, the next ones add _2, _3 and so on. One taken name moves
    // the whole set, so its files share a suffix and existing exports are not overwritten.
    for (int n = 2;; ++n) {
        const bool taken = std::any_of(files.begin(), files.end(), [&](const auto& file) {
            return QFileInfo::exists(dir.filePath(file.first.arg(suffix)));
        });
        if (!taken) {
            break;
        }
        suffix = stamp + QStringLiteral("_%1").arg(n);
    }
    QStringList done;
    for (const auto& file : files) {
        const QString path = dir.filePath(file.first.arg(suffix));
        const int saved = saveFile(path, file.second);
        if (saved != Ok) {
            // A set that is not whole is of no use to the reader: the files of this export go.
            for (const QString& made : done) {
                // done holds the files saved before the failing one. Their names were free when
                // the suffix was chosen, so earlier exports are not touched.
                QFile::remove(made);
            }
            return saved;
        }
        done.append(path);
    }
    if (written != nullptr) {
        *written = done;
    }
    return Ok;
}

} // namespace platform
