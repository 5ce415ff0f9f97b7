#pragma once

#include <QMap>
#include <QString>
#include <QStringList>

#include <cstdint>

// One table of an HTML document, as its caller fills it for HTMLFormatter::addTable.
struct TableData {
    // Bold centred caption above the table; none when empty.
    QString title;
    // Data columns; the formatter counts with its low 32 bits as a signed number.
    uint64_t columnCount = 0;
    // Rows to write; 0 writes every row of `rows`.
    uint64_t rowCount = 0;
    // Column titles; the heading row is written only when there are some.
    QStringList headers;
    // When not empty, a bold leading column: entry n labels the n-th written row.
    QStringList rowLabels;
    // The rows by key, written in ascending key order, cells from the first column on.
    QMap<uint64_t, QStringList> rows;
};
