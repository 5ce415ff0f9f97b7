#pragma once

#include <QByteArray>

#include "logbook/LogRecords.h"

namespace platform {

// The body of a logbook record (every member after the head) as one exact binary value:
// doubles keep NaN and the no-value marker, strings keep every byte, 64-bit numbers keep
// every bit. The head lives in the table's own columns.
class LogRecordCodec {
public:
    static QByteArray encode(const LogRecordTrack& record);
    static QByteArray encode(const LogRecordAlarm& record);
    static QByteArray encode(const LogRecordOperationalMark& record);
    static QByteArray encode(const LogRecordSettings& record);
    static QByteArray encode(const LogRecordEnc& record);
    static QByteArray encode(const LogRecordEncInstall& record);
    static QByteArray encode(const LogRecordManualObservation& record);
    static QByteArray encode(const LogRecordRawSensorData& record);

    // False for a body that is truncated, too long or of another format; the record's body
    // members are then unspecified.
    static bool decode(const QByteArray& body, LogRecordTrack& record);
    static bool decode(const QByteArray& body, LogRecordAlarm& record);
    static bool decode(const QByteArray& body, LogRecordOperationalMark& record);
    static bool decode(const QByteArray& body, LogRecordSettings& record);
    static bool decode(const QByteArray& body, LogRecordEnc& record);
    static bool decode(const QByteArray& body, LogRecordEncInstall& record);
    static bool decode(const QByteArray& body, LogRecordManualObservation& record);
    static bool decode(const QByteArray& body, LogRecordRawSensorData& record);
};

} // namespace platform
