/*
 * Fetches the theme dictionary from the chart engine, converts it to Qt types and keeps the newest
 * result for readers. asyncLoadDictionary sets the mode, numbers the request and runs load on a
 * pool thread; loadMUDictionary runs the same load on the caller's thread and emits no
 * dictionaryLoaded. Readers call getDictionary, which copies the map under the mutex.
 */
#include "GUI/ManualUpdates/Add/ManualUpdatesDictionaryModel.h"

#include <QStringList>

#include <map>
#include <vector>

#include "app/App.h"
#include "logger/Log.h"
#include "sdk/IManualUpdateManager.h"
#include "sdk/ISdkManager.h"

namespace velmora::ecs::gui {

const std::wstring ManualUpdatesDictionaryModel::kMOstring = L"Mariners Objects";

namespace {

std::shared_ptr<ISdkManager> chartEngine()
{
    App* app = App::GetInstance();
    return app != nullptr ? app->getSDKManager() : nullptr;
}

} // namespace

ManualUpdatesDictionaryModel::ManualUpdatesDictionaryModel(QObject* parent) : QObject(parent) {}

ManualUpdatesDictionaryModel::~ManualUpdatesDictionaryModel()
{
    // A load emits on this object when it ends.
    m_tasks.waitForAll();
}

void ManualUpdatesDictionaryModel::setIsMU(bool isMU)
{
    // Exchange reads the old value and writes the new one in one step, so two threads setting the
    // same mode cannot both announce the change.
    if (m_isMU.exchange(isMU) != isMU) {
        emit isMUChanged(isMU);
    }
}

void ManualUpdatesDictionaryModel::asyncLoadDictionary(bool isMU)
{
    setIsMU(isMU);
    // Numbered on the calling thread, before the job is queued, so the numbers follow the order of
    // the requests and not the order in which the pool runs them.
    const uint64_t generation = ++m_requests;
    // The engine is taken here: a pool job does not look up the application, which may be
    // going while the job runs.
    std::shared_ptr<ISdkManager> sdk = chartEngine();
    m_tasks.start([this, sdk = std::move(sdk), generation]() {
        if (!load(sdk, generation)) {
            ECS_LOG(ERROR) << "failed to load dictionary";
        }
        // Emitted after a failed load too, when the map still has its earlier content; the signal
        // comes from the pool thread.
        emit dictionaryLoaded();
    });
}

bool ManualUpdatesDictionaryModel::loadMUDictionary()
{
    return load(chartEngine(), ++m_requests);
}

bool ManualUpdatesDictionaryModel::load(const std::shared_ptr<ISdkManager>& sdk, uint64_t generation)
{
    if (!sdk) {
        ECS_LOG(ERROR) << "sdk manager is nullptr";
        return false;
    }
    const std::shared_ptr<IManualUpdateManager> manager = sdk->getManualUpdateManager();
    if (!manager) {
        ECS_LOG(ERROR) << "manual update manager is nullptr";
        return false;
    }
    std::map<std::wstring, std::vector<std::wstring>> engineDictionary;
    if (!manager->getDictionary(engineDictionary)) {
        return false;
    }
    // The mode as it is now, not as it was when the load was asked for.
    if (m_isMU) {
        engineDictionary.erase(kMOstring);
    }
    QVariantMap dictionary;
    for (const auto& [theme, classes] : engineDictionary) {
        QStringList names;
        for (const std::wstring& name : classes) {
            names << QString::fromStdWString(name);
        }
        dictionary.insert(QString::fromStdWString(theme), names);
    }
    std::lock_guard<std::mutex> lock(m_lock);
    // If request 2 finishes first, it stores 2; request 1 then fails the test 1 >= 2 and its map
    // is dropped, though load still returns true.
    if (generation >= m_storedGeneration) {
        m_dictionary = std::move(dictionary);
        m_storedGeneration = generation;
    }
    return true;
}

QVariantMap ManualUpdatesDictionaryModel::getDictionary()
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_dictionary;
}

void ManualUpdatesDictionaryModel::clear()
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_dictionary = QVariantMap();
}

} // namespace velmora::ecs::gui
