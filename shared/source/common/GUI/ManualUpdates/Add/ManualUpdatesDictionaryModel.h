#pragma once

#include <QObject>
#include <QVariantMap>

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "utils/PoolTasks.h"

class ISdkManager;

namespace velmora::ecs::gui {

// The chart engine's dictionary of themes and object classes, fetched on the global pool and
// handed to the dictionary page as a map. In manual-update mode the theme of the mariner's own
// objects is left out. The map is shared with the loads under its own mutex; the latest
// request decides what it holds, whichever load ends last. Loads end before the model goes.
class ManualUpdatesDictionaryModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool isMU READ isMU WRITE setIsMU NOTIFY isMUChanged)
public:
    static const std::wstring kMOstring; // "Mariners Objects"

    explicit ManualUpdatesDictionaryModel(QObject* parent = nullptr);
    ~ManualUpdatesDictionaryModel() override;

    bool isMU() const { return m_isMU; }
    // The load itself, on the calling thread; false when the engine gave no dictionary.
    bool loadMUDictionary();

public slots:
    void setIsMU(bool isMU);
    void asyncLoadDictionary(bool isMU);
    QVariantMap getDictionary();
    void clear();

signals:
    void dictionaryLoaded();
    void isMUChanged(bool isMU);

private:
    bool load(const std::shared_ptr<ISdkManager>& sdk, uint64_t generation);

    std::mutex m_lock;
    std::atomic<bool> m_isMU{false};
    QVariantMap m_dictionary;
    // Which request the map answers; a load of an older request leaves it alone.
    std::atomic<uint64_t> m_requests{0};
    uint64_t m_storedGeneration = 0;
    utils::PoolTasks m_tasks;
};

} // namespace velmora::ecs::gui
