/*
 * Runs a media search and a chart installation at the same time while the test thread keeps
 * reading the dataset tree. A large archive feeds the search, whose first hit cancels it, and a
 * small generated chart set feeds the installation. Flags set from the model's signals tell when
 * both have ended, after which the new dataset must appear in the model.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include "AppModules.h"
#include "GUI/Senc/sencwidgetmodel.h"
#include "GUI/Senc/treemodel.h"
#include "TestUtils.h"
#include "logger/Log.h"
#include "logger/LoggerStandIn.h"
#include "sdk/IChartDataSet.h"

using velmora::ecs::gui::SencWidgetModel;

namespace {

// Each step runs only if the one before it succeeded, so the exit code is read after the process
// has ended. The limits are 30 seconds to start and 120 to finish.
bool run(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    return process.waitForStarted(30000) && process.waitForFinished(120000) && process.exitCode() == 0;
}

// A search, an installation and the GUI thread's reads of the tree at once; the search is
// cancelled while it walks the entries of a large archive.
TEST(SencConcurrencyTest, SearchInstallationAndTreeReadsRunTogether)
{
    QTemporaryDir root;
    auto logger = std::make_shared<platform::LoggerStandIn>();
    velmora::logger::LOG::setLogger(logger);
    // Set before the modules and the model are built, so that the temporary root is already in
    // place whenever they look it up.
    qputenv("ECS_SYSTEM_ROOT", root.path().toUtf8());
    ecs_test::AppModules modules;
    const QString media = root.path() + "/media/STICK";
    QDir().mkpath(media);
    // Every entry of the archive is a hit; the walk is cancelled at the first one.
    ASSERT_TRUE(run("python3", {"-c",
                                "import tarfile, io, sys\n"
                                "with tarfile.open(sys.argv[1], 'w') as t:\n"
                                "    for e in range(5000):\n"
                                "        i = tarfile.TarInfo('data/senc/%d' % e); i.size = 0\n"
                                "        t.addfile(i, io.BytesIO(b''))\n",
                                media + "/BIG.TAR"}));
    const QString specFile = root.path() + "/spec.json";
    QFile spec(specFile);
    ASSERT_TRUE(spec.open(QIODevice::WriteOnly));
    spec.write(R"({"cells": [{"name": "VL700001", "edition": 1, "bbox": [59.8, 10.5, 59.9, 10.6]}]})");
    spec.close();
    const QString set = root.path() + "/set/ENC_ROOT";
    ASSERT_TRUE(run("python3", {ECS_FIXTURE_SCRIPT, "set", set, specFile}));

    SencWidgetModel model;
    SencTreeModel* tree = model.GetSencTreeModel();
    ASSERT_NE(tree, nullptr);
    model.loadDatasets();
    int hits = 0;
    bool searchEnded = false;
    bool installEnded = false;
    // With the model as context object the handler runs in the model's thread, which is also the
    // test's, so the plain counter needs no lock.
    QObject::connect(&model, &SencWidgetModel::fileFounded, &model, [&](int, const QString&) {
        if (++hits == 1) {
            model.cancelSearch();
        }
    });
    // The signal also comes when the search starts, so the flag is raised only once the state
    // reads false, and then stays raised.
    QObject::connect(&model, &SencWidgetModel::isSearchingChanged, &model,
                     [&] { searchEnded = searchEnded || !model.isSearching(); });
    QObject::connect(&model, &SencWidgetModel::isInstallingChanged, &model,
                     [&] { installEnded = installEnded || !model.isInstalling(); });

    model.btnScanEncsClicked();
    // Must be accepted while the search is still in progress.
    ASSERT_TRUE(model.installCharts(set, "Harbour_2"));
    int reads = 0;
    ASSERT_TRUE(ecs_test::waitUntil([&] {
        for (int row = 0; row < tree->rowCount(); ++row) {
            const QModelIndex index = tree->index(row, 0);
            // The values are dropped: what counts is reading all 13 roles while the other work
            // goes on.
            for (int role = 257; role <= 269; ++role) {
                tree->data(index, role);
            }
            ++reads;
        }
        return searchEnded && installEnded;
    }, 60000));
    EXPECT_GT(hits, 0);
    // Fewer hits than the 5000 entries show that the cancellation cut the walk short.
    EXPECT_LT(hits, 5000);
    EXPECT_FALSE(model.isSearching());
    EXPECT_GT(reads, 0);
    // The installed dataset reached the tree's list on the GUI thread.
    ASSERT_TRUE(ecs_test::waitUntil([&] {
        for (const auto& dataset : model.datasets()) {
            QString name;
            if (dataset->getName(name) && name == "Harbour_2") {
                return true;
            }
        }
        return false;
    }));
    // The environment and the logger belong to the whole process, so later tests must not find
    // them changed.
    qunsetenv("ECS_SYSTEM_ROOT");
    velmora::logger::LOG::setLogger({});
}

} // namespace
