#pragma once

#include <QByteArray>
#include <QString>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "sdk/ManualUpdateRecords.h"

namespace platform {

// The object classes that manual updates and user-chart objects may take: themes with their
// classes, each class with its template (see fixture/README.md for the file). Immutable once read.
class ManualUpdateCatalogue {
public:
    static std::shared_ptr<const ManualUpdateCatalogue> fromJson(const QByteArray& json, QString& error);
    // The catalogue that ships with the stand-in.
    static std::shared_ptr<const ManualUpdateCatalogue> standard();

    const std::map<std::wstring, std::vector<std::wstring>>& dictionary() const { return m_dictionary; }
    bool templateOf(const std::wstring& theme, const std::wstring& className, MU::MasterTemplateObject& out) const;
    // The first class of that code, in theme order.
    bool templateFor(int64_t code, MU::MasterTemplateObject& out) const;

private:
    struct Entry {
        std::wstring theme;
        MU::MasterTemplateObject masterTemplate;
    };
    std::map<std::wstring, std::vector<std::wstring>> m_dictionary;
    std::vector<Entry> m_entries;
};

} // namespace platform
