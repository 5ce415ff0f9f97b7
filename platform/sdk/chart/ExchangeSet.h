#pragma once

#include <QString>

#include <cstdint>
#include <string>
#include <vector>

#include "Iso8211Reader.h"
#include "sdk/ChartDataRecords.h"

namespace platform {

// An S-57 exchange set on a medium: the cell files its CATALOG.031 lists, each found below the
// set's root, checked against the catalogue's CRC and, when not encrypted, described by its
// DSID and DSPM fields.
class ExchangeSet {
public:
    struct CellFile {
        QString name;      // "GB5X01SW"
        QString fileName;  // "GB5X01SW.000"
        QString path;      // absolute path of the file
        uint32_t fileUpdate = 0; // from the extension: 0 a base cell, 1 and up its updates
        double south = 0.0, west = 0.0, north = 0.0, east = 0.0;
        bool encrypted = false;
        // From DSID and DSPM; absent for encrypted cells.
        uint32_t edition = 999;
        uint32_t update = 0;
        int64_t issueDateMs = 0;
        int64_t updateDateMs = 0;
        double compilationScale = 0.0;
        QString comment; // DSID COMT
        // An update file's feature records: FRID's update instruction, OBJNAM, and the position
        // of the feature's isolated node when the file carries it.
        std::vector<UpdateRecordInfo> records;
    };

    // A file larger than this is no cell of ours.
    static constexpr qint64 kMaxCellBytes = 64ll << 20;
    static constexpr qint64 kMaxCatalogueBytes = 16ll << 20;

    // Reads the set whose CATALOG.031 lies in `root`. False with one clear line naming the file
    // and the fault ("CATALOG.031: record 3: CATD field missing").
    static bool read(const QString& root, std::vector<CellFile>& cells, std::string& error);

    // The first bytes of an encrypted cell are no ISO 8211 leader.
    static bool looksEncrypted(const QString& root);

    // Refuses an entry that is absolute or climbs out of the set; gives the path below `root`.
    static bool resolve(const QString& root, const QString& entry, QString& path);

    // The feature records of one unencrypted update file, read as above.
    static std::vector<UpdateRecordInfo> updateRecords(const std::vector<Iso8211Reader::Record>& records,
                                                       uint32_t update, int64_t issueDateMs);

    // A YYYYMMDD date as local midnight in milliseconds; 0 when it is none.
    static int64_t dateMs(const QByteArray& yyyymmdd);
};

} // namespace platform
