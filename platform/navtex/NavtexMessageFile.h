#pragma once

#include <QByteArray>
#include <QString>

#include "navtex/INavtex.h"

namespace platform {

// One stored NAVTEX message as the stand-in keeps it on disk: a line of its own with the
// frequency, the UTC time of reception and the valid and unread flags, then the message as
// received, framed "ZCZC B1B2B3B4" ... "NNNN":
//
//     navtex frequency=2 time=2026-12-19T05:40:00Z valid=1 unread=1
//     ZCZC LA21
//     ...
//     NNNN
//
// The code is the identifier of the ZCZC line and the body the lines between the frame's two
// lines.
class NavtexMessageFile {
public:
    // False with the reason when the text is no such message.
    static bool parse(const QByteArray& bytes, velmora::NavtexMessage& message, QString& error);
    static QByteArray format(const velmora::NavtexMessage& message);
    // The identifier rules of a received message: B1 a station letter A-X, B2 a subject letter
    // A-Z, B3B4 a serial 00-99.
    static bool isValidCode(const std::string& code);
};

} // namespace platform
