// Each input is put in place of a settings file and loaded as at start, through the reader all
// settings classes share, with the keys and built-in defaults of one of them: the reader must
// neither crash nor misbehave whatever the file holds.
#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QMetaEnum>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "Settings/ChartSettings.h"
#include "Settings/CommonData.h"
#include "Settings/DefaultSettingsResources.h"
#include "Settings/EchoSettings.h"
#include "Settings/EcsSettings.h"
#include "Settings/GroundingCheckSettings.h"
#include "Settings/SensorSettings.h"
#include "Settings/SettingsFile.h"
#include "Settings/TargetsSettings.h"
#include "Settings/VesselSettings.h"

namespace {

using namespace velmora::ecs::settings;

struct Kind {
    QString fileName;
    QString defaults;
    QMetaEnum keys;
    QByteArray firstKey;
};

// The settings classes register QML types and reach the application when they are made; the
// reader alone is made fresh for every input, so every load starts from nothing.
class FuzzedSettingsFile : public SettingsFile {
public:
    FuzzedSettingsFile(const QString& directory, const Kind& kind)
        : SettingsFile(directory, kind.fileName, QString(), kind.defaults, kind.keys, SettingsFileTexts(), nullptr)
    {
    }

protected:
    void notifySettingChanged(int, const QVariant&) override {}
};

QTemporaryDir* g_directory = nullptr;
std::vector<Kind>* g_kinds = nullptr;

template <typename Enum>
Kind kind(const char* fileName, const QString& defaults)
{
    const QMetaEnum keys = QMetaEnum::fromType<Enum>();
    return Kind{QString::fromLatin1(fileName), defaults, keys, QByteArray('"' + QByteArray(keys.key(0)) + '"')};
}

// The class whose first key the input names (so that each seed, and what is made of it, stays
// with its own class); otherwise one chosen by the input's bytes.
const Kind& kindFor(const QByteArray& contents)
{
    for (const Kind& k : *g_kinds) {
        if (contents.contains(k.firstKey)) {
            return k;
        }
    }
    unsigned sum = 0;
    for (const char c : contents) {
        sum += static_cast<unsigned char>(c);
    }
    return (*g_kinds)[sum % g_kinds->size()];
}

} // namespace

// Qt 5.15's JSON parser leaks the first value of a duplicated key when that value is an object
// or an array ({"a": {}, "a": {}}); the leak is Qt's own and its internal frames carry no names,
// so the library is named. A leak of the reader's own allocations has the reader's frame on top
// and is still reported.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libQt5Core.so.5\n";
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    static int argc = 1;
    static char name[] = "settings_file_fuzzer";
    static char* argv[] = {name, nullptr};
    new QCoreApplication(argc, argv);
    // Memory-backed when the machine has it: the reader writes the file back on most loads.
    const QString base = QDir(QStringLiteral("/dev/shm")).exists() ? QStringLiteral("/dev/shm") : QDir::tempPath();
    g_directory = new QTemporaryDir(base + QStringLiteral("/ecs-settings-fuzz-XXXXXX"));
    if (!g_directory->isValid()) {
        std::abort();
    }
    g_kinds = new std::vector<Kind>{
        kind<EcsSettings::E_EcsSettings>("ecs.json", kEcsSettingsDefaults),
        kind<ChartSettings::E_ChartSettings>("chart.json", kChartSettingsDefaults),
        kind<VesselSettings::E_VesselSettings>("vessel.json", kVesselSettingsDefaults),
        kind<GroundingCheckSettings::E_GroundingCheckSettings>("groundingCheck.json", kGroundingCheckSettingsDefaults),
        kind<TargetsSettings::E_TargetsSettings>("targets.json", kTargetsSettingsDefaults),
        kind<CommonData::E_CommonData>("common_data.json", kCommonDataDefaults),
        kind<EchoSettings::E_EchoSettings>("echo.json", kEchoSettingsDefaults),
        kind<SensorSettings::E_SensorSettings>("sensors.json", kSensorSettingsDefaults),
    };
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray contents(reinterpret_cast<const char*>(data), static_cast<int>(size));
    const Kind& k = kindFor(contents);
    const QString directory = g_directory->path() + QLatin1Char('/');
    QFile file(directory + k.fileName);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(contents) != contents.size()) {
        std::abort();
    }
    file.close();
    FuzzedSettingsFile settings(directory, k);
    if (!settings.loadSettings()) {
        // Only a file that can be neither read nor made from the defaults fails the load; this
        // one was just written.
        std::abort();
    }
    return 0;
}
