// The certificate expiry watcher's check of 100 certificates, the permit lines of 1,000
// permits, and the viewing-group tree filled with trees of 700 groups and translated from the
// full translation file.
#include <benchmark/benchmark.h>

#include <QDateTime>

#include <string>
#include <vector>

#include "GUI/Senc/SACertsModel.h"
#include "GUI/Settings/DisplayGroupsTreeModel.h"
#include "NavData/CertificatesWatcher.h"
#include "SdkWrapperStandIn.h"
#include "app/App.h"
#include "dispatcher/DispatcherStandIn.h"
#include "managers/SencManagerStandIn.h"

#include <atomic>
#include <memory>

namespace {

using velmora::ecs::App;
using velmora::ecs::CertificatesWatcher;
using velmora::ecs::gui::DisplayGroupsTreeModel;

constexpr int64_t kDay = 86400000;

void BM_CheckAllCertificates(benchmark::State& state)
{
    // 100 certificates from expired to 45 days left, read from the engine stand-in as at an
    // event 41; the pass is one unforced check of them all.
    auto dispatcher = std::make_shared<platform::DispatcherStandIn>();
    auto sdk = std::make_shared<platform::SdkWrapperStandIn>(dispatcher);
    App::GetInstance()->setSdkManager(sdk->getSdkManager());
    const int64_t now = QDateTime::currentMSecsSinceEpoch();
    std::vector<SACertificate> certificates(100);
    for (size_t i = 0; i < certificates.size(); ++i) {
        certificates[i].name = L"SA" + std::to_wstring(i);
        certificates[i].engineBytes1 = QByteArray::number(static_cast<int>(i));
        certificates[i].end = now + static_cast<int64_t>(i) * kDay / 2 - 5 * kDay;
    }
    sdk->sdkManager()->sencManager()->putCertificates(certificates);
    {
        CertificatesWatcher watcher;
        std::atomic<int> notices{0};
        QObject::connect(
            &watcher, &CertificatesWatcher::notification, &watcher,
            [&notices](const SACertificate&, CertificatesWatcher::CertificateStatus) { ++notices; },
            Qt::DirectConnection);
        watcher.updateCertificates();
        for (auto _ : state) {
            watcher.checkAllCertificates(false);
        }
        watcher.stop();
        state.counters["notices"] = notices.load();
    }
    App::GetInstance()->setSdkManager({});
}
BENCHMARK(BM_CheckAllCertificates)->Unit(benchmark::kMicrosecond);

void BM_SetPermitesInstalled(benchmark::State& state)
{
    std::vector<Permit> a(1000);
    std::vector<Permit> b(1000);
    const int64_t now = QDateTime::currentMSecsSinceEpoch();
    for (size_t i = 0; i < a.size(); ++i) {
        a[i] = Permit{L"NO" + std::to_wstring(100000 + i), L"NO", now + (static_cast<int64_t>(i) - 100) * kDay};
        b[i] = a[i];
        b[i].source = L"XY";
    }
    SACertsModel model;
    bool flip = false;
    for (auto _ : state) {
        // Alternating lists, so that every call rebuilds the lines.
        model.setPermitesInstalled(flip ? a : b);
        flip = !flip;
    }
}
BENCHMARK(BM_SetPermitesInstalled)->Unit(benchmark::kMillisecond);

DisplayGroup groupTree(int& next, int depth)
{
    DisplayGroup group;
    group.key = L"viewing_group." + std::to_wstring(next++);
    group.text = L"Group " + group.key;
    group.visible = true;
    if (depth > 0) {
        for (int i = 0; i < 6 && next < 700; ++i) {
            group.children.push_back(groupTree(next, depth - 1));
        }
    }
    return group;
}

void BM_SetDisplayGroupsTrees(benchmark::State& state)
{
    // Three trees holding 700 groups between them, keys among those the file lists.
    int next = 0;
    std::vector<DisplayGroupsTree> trees(3);
    for (auto& tree : trees) {
        tree.key = L"T";
        while (next < 700 * (&tree - &trees[0] + 1) / 3) {
            tree.root.children.push_back(groupTree(next, 3));
        }
    }
    DisplayGroupsTreeModel model;
    for (auto _ : state) {
        model.setDisplayGroupsTrees(trees);
        benchmark::DoNotOptimize(model.trees().size());
    }
}
BENCHMARK(BM_SetDisplayGroupsTrees)->Unit(benchmark::kMillisecond);

} // namespace
