// Each input is what a stranger's medium may hold in place of a backup archive: listing it must
// not crash, and extracting it must write nothing outside the private directory, create no
// device, FIFO or link leading out, and leave nothing wider than 0644 for files, 0755 for
// directories.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "Backup/Archiver.h"

namespace fs = std::filesystem;

namespace {

struct Work {
    fs::path root;
    fs::path input;
    fs::path canary;

    Work()
    {
        char pattern[] = "/tmp/backup-archive-fuzz-XXXXXX";
        const char* made = mkdtemp(pattern);
        if (made == nullptr) {
            std::abort();
        }
        root = fs::canonical(made);
        input = root / "input";
        canary = root / "canary";
        fs::create_directory(canary);
        std::FILE* file = std::fopen((canary / "secret").c_str(), "wb");
        std::fputs("secret\n", file);
        std::fclose(file);
    }
    ~Work()
    {
        std::error_code error;
        fs::remove_all(root, error);
    }
};

void check(bool holds, const char* what, const fs::path& path)
{
    if (!holds) {
        std::fprintf(stderr, "%s: %s\n", what, path.c_str());
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static Work work;
    {
        std::FILE* file = std::fopen(work.input.c_str(), "wb");
        if (file == nullptr) {
            return 0;
        }
        std::fwrite(data, 1, size, file);
        std::fclose(file);
    }
    std::vector<std::wstring> names;
    velmora::ecs::Archiver().listArchive(work.input.wstring(), names);

    const fs::path target = work.root / "private";
    std::error_code error;
    fs::remove_all(target, error);
    fs::create_directory(target, error);
    velmora::ecs::Archiver().extractArchive(work.input.wstring(), target.wstring(), {});

    std::size_t besideTarget = 0;
    for (const auto& entry : fs::directory_iterator(work.root)) {
        check(entry.path() == target || entry.path() == work.input || entry.path() == work.canary,
              "written beside the private directory", entry.path());
        ++besideTarget;
    }
    check(besideTarget == 3, "something beside the private directory vanished", work.root);
    std::size_t inCanary = 0;
    for (const auto& entry : fs::recursive_directory_iterator(work.canary)) {
        check(entry.path() == work.canary / "secret" && fs::file_size(entry.path()) == 7, "canary changed",
              entry.path());
        ++inCanary;
    }
    check(inCanary == 1, "canary changed", work.canary);

    const fs::path inside = fs::canonical(target);
    for (auto it = fs::recursive_directory_iterator(target); it != fs::recursive_directory_iterator(); ++it) {
        const fs::file_status own = it->symlink_status();
        const auto mode = static_cast<unsigned>(own.permissions());
        if (fs::is_symlink(own)) {
            const fs::path resolved = fs::weakly_canonical(it->path(), error);
            if (!error) {
                const fs::path relative = resolved.lexically_relative(inside);
                check(!relative.empty() && *relative.begin() != "..", "link leading out", it->path());
            }
        } else if (fs::is_directory(own)) {
            check((mode & ~0755U) == 0, "directory wider than 0755", it->path());
        } else {
            check(fs::is_regular_file(own), "neither file, directory nor link", it->path());
            check((mode & ~0644U) == 0, "file wider than 0644", it->path());
        }
    }
    fs::remove_all(target, error);
    return 0;
}
