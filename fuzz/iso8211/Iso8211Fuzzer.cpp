// Each input is what a removable medium may hold in place of a catalogue, a cell or a permit
// file: the readers, the update-record reading included, must neither crash nor read past the bytes they were given.
#include <QByteArray>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "chart/ExchangeSet.h"
#include "chart/Iso8211Reader.h"
#include "managers/PermitFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // A deep copy: the readers may keep slices of what they were given.
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<int>(size));
    std::vector<platform::Iso8211Reader::Record> records;
    std::string error;
    if (platform::Iso8211Reader::read(bytes, records, error)) {
        for (const auto& record : records) {
            for (const auto& field : record.fields) {
                for (const auto& subfield : field.subfields) {
                    (void)subfield.second.toByteArray().size();
                }
            }
        }
        // Read as an update file: its feature records and their nodes.
        (void)platform::ExchangeSet::updateRecords(records, 1, 0).size();
    }
    platform::Iso8211Reader::hasDescriptiveLeader(bytes);
    std::vector<std::pair<Permit, InstallationResult>> permits;
    std::map<std::wstring, uint32_t> editions;
    platform::PermitFile::parse(bytes, permits, &editions);
    return 0;
}
