#pragma once

#include <QByteArray>

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "sdk/ChartDataRecords.h"

namespace platform {

// A PERMIT.TXT file: the header lines ":DATE", ":VERSION" and ":ENC", then one cell permit a
// line until ":ECS". Syntax only; the check value is not decrypted.
class PermitFile {
public:
    // The code of a line that is not a cell permit ("Cell permit format is incorrect").
    static constexpr InstallationResult kInvalidPermit = 11;

    // False when the header is incomplete or its :DATE is no real date and time; otherwise
    // one pair a permit line, in file order, a good line with 34 and its permit, a malformed
    // one with kInvalidPermit.
    // `editions`, when given, receives the edition each good permit line names, by cell.
    static bool parse(const QByteArray& content, std::vector<std::pair<Permit, InstallationResult>>& out,
                      std::map<std::wstring, uint32_t>* editions = nullptr);
};

} // namespace platform
