#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>
#include <vector>

#include "logbook/LogRecords.h"

namespace platform {

// The records of one exported table as named columns: the head first, then every member of
// the record in its declared order. An absent optional is a null value; doubles, integers and
// texts keep their kind, so the text and the database writers can each render them faithfully.
class LogRecordTable {
public:
    // The export name of a record type ("track", "alerts", ...); empty for a type without one.
    static QString nameOf(int32_t type);
    // The table of the records, which are all of `type` (settings records may be of type 4 or 5).
    static LogRecordTable build(int32_t type, const std::vector<std::shared_ptr<LogRecordBase>>& records);

    QString name;
    QStringList columns;
    std::vector<QVariantList> rows;
};

} // namespace platform
