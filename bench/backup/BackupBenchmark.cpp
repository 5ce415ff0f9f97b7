#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "Backup/Archiver.h"
#include "Backup/Backup.h"

using velmora::ecs::Archiver;
using velmora::ecs::Backup;

namespace {

// 200 MB in 20 000 files of 10 000 bytes, half random (as compressed cells are), half text-like,
// in 100 folders.
struct ChartTree {
    ChartTree()
    {
        QRandomGenerator random(101);
        QByteArray cell(10000, '\0');
        for (int folder = 0; folder < 100; ++folder) {
            const QString path = dir.filePath(QString("tree/ENC_ROOT/%1").arg(folder));
            QDir().mkpath(path);
            for (int file = 0; file < 200; ++file) {
                for (int i = 0; i < cell.size(); ++i) {
                    cell[i] = i < cell.size() / 2 ? static_cast<char>(random.bounded(256))
                                                  : static_cast<char>('A' + (i * 7 + file) % 26);
                }
                QFile out(QString("%1/CELL%2.000").arg(path).arg(file));
                out.open(QIODevice::WriteOnly);
                out.write(cell);
                bytes += cell.size();
            }
        }
    }
    QTemporaryDir dir;
    int64_t bytes = 0;
};

ChartTree& tree()
{
    static ChartTree instance;
    return instance;
}

void BM_ArchiveDirectoryGzip(benchmark::State& state)
{
    const QString archive = tree().dir.filePath("b.tar");
    for (auto _ : state) {
        if (Archiver().archiveDirectory(tree().dir.filePath("tree").toStdWString(), archive.toStdWString(), true, {}) != 0) {
            state.SkipWithError("archiving failed");
        }
    }
    state.SetBytesProcessed(state.iterations() * tree().bytes);
}
BENCHMARK(BM_ArchiveDirectoryGzip)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

void BM_ExtractArchive(benchmark::State& state)
{
    const QString archive = tree().dir.filePath("x.tar");
    Archiver().archiveDirectory(tree().dir.filePath("tree").toStdWString(), archive.toStdWString(), true, {});
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir out(tree().dir.filePath("out-XXXXXX"));
        state.ResumeTiming();
        if (Archiver().extractArchive(archive.toStdWString(), out.path().toStdWString(), {}) != 0) {
            state.SkipWithError("extraction failed");
        }
        state.PauseTiming();
        out.remove();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(state.iterations() * tree().bytes);
}
BENCHMARK(BM_ExtractArchive)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

// The search over a medium holding 100 000 files, ten of them backups.
void BM_SearchMedia(benchmark::State& state)
{
    QTemporaryDir root;
    qputenv("ECS_SYSTEM_ROOT", QFile::encodeName(root.path()));
    for (int folder = 0; folder < 100; ++folder) {
        const QString path = root.path() + QString("/media/usb0/%1").arg(folder);
        QDir().mkpath(path);
        for (int file = 0; file < 1000; ++file) {
            QFile out(path + (folder % 10 == 0 && file == 0 ? QString("/0830%1-07032024_1.tar").arg(folder / 10, 2, 10, QChar('0'))
                                                             : QString("/f%1.dat").arg(file)));
            out.open(QIODevice::WriteOnly);
        }
    }
    for (auto _ : state) {
        Backup backup;
        std::atomic<int> found{0};
        std::atomic<bool> done{false};
        QObject::connect(&backup, &Backup::backupFound, [&found](const QFileInfo&) { ++found; });
        QObject::connect(&backup, &Backup::searchStatusChanged, [&done](Backup::BackupStatus status) {
            if (status != Backup::Started) {
                done = true;
            }
        });
        backup.startSearchBackup();
        while (!done) {
            std::this_thread::yield();
        }
        if (found != 10) {
            state.SkipWithError("wrong number of backups found");
        }
    }
    qunsetenv("ECS_SYSTEM_ROOT");
}
BENCHMARK(BM_SearchMedia)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

} // namespace
