// Each input is read as a PERMIT.TXT. A permit the reader takes as good names a cell of eight
// capitals or digits and a data server, and holds to the last millisecond of a UTC day; the
// editions it gives belong to good permits; and the chart store keeps the good permits through
// a save and a reload unchanged.
#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "managers/ChartStore.h"
#include "managers/PermitFile.h"

namespace {

QTemporaryDir* g_directory = nullptr;

void require(bool condition, const char* what)
{
    if (!condition) {
        std::fprintf(stderr, "permit file: %s\n", what);
        std::abort();
    }
}

bool isCellName(const std::wstring& cell)
{
    if (cell.size() != 8) {
        return false;
    }
    for (const wchar_t c : cell) {
        if (!((c >= L'A' && c <= L'Z') || (c >= L'0' && c <= L'9'))) {
            return false;
        }
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    static int argc = 1;
    static char name[] = "permit_file_fuzzer";
    static char* argv[] = {name, nullptr};
    new QCoreApplication(argc, argv);
    const QString base = QDir(QStringLiteral("/dev/shm")).exists() ? QStringLiteral("/dev/shm") : QDir::tempPath();
    g_directory = new QTemporaryDir(base + QStringLiteral("/ecs-permit-fuzz-XXXXXX"));
    require(g_directory->isValid(), "no temporary directory");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray input(reinterpret_cast<const char*>(data), static_cast<int>(size));
    std::vector<std::pair<Permit, InstallationResult>> permits;
    std::map<std::wstring, uint32_t> editions;
    if (!platform::PermitFile::parse(input, permits, &editions)) {
        require(permits.empty() && editions.empty(), "a refused file gives permits");
        return 0;
    }
    constexpr int64_t kDayMs = 86400000;
    std::vector<Permit> good;
    for (const auto& [permit, result] : permits) {
        require(result == 34 || result == platform::PermitFile::kInvalidPermit, "a result of neither kind");
        if (result != 34) {
            continue;
        }
        require(isCellName(permit.cell), "a good permit for no cell name");
        require(!permit.source.empty(), "a good permit without a data server");
        require(((permit.expiry + 1) % kDayMs + kDayMs) % kDayMs == 0, "a permit that ends within a day");
        good.push_back(permit);
    }
    for (const auto& [cell, edition] : editions) {
        bool named = false;
        for (const Permit& permit : good) {
            named = named || permit.cell == cell;
        }
        require(named, "an edition for a cell without a good permit");
    }
    if (good.empty()) {
        return 0;
    }
    const QString storePath = g_directory->filePath(QStringLiteral("store"));
    platform::ChartStore store;
    std::string error;
    std::string notice;
    require(store.open(storePath, error, notice), "the store does not open");
    platform::ChartStore::State state;
    state.permits = good;
    require(store.commit(state, error), "the store does not keep the permits");
    platform::ChartStore reloaded;
    require(reloaded.open(storePath, error, notice) && notice.empty(), "the store does not reload");
    require(reloaded.state().permits == good, "the permits change in the store");
    return 0;
}
