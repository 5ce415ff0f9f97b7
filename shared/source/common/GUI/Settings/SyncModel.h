#pragma once

#include <QObject>

#include "sync/ISynchronizationPlugin.h"

namespace velmora::ecs::gui {

// Synchronisation of this backup console with the master: whether the master offers a kind of
// data, the request to the synchronisation plug-in, and its progress. The flags belong to the
// GUI thread; progress reports that arrive on the dispatcher's thread are handed over to it.
class SyncModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool syncInProgress READ syncInProgress WRITE setSyncInProgress NOTIFY syncInProgressChanged)
    Q_PROPERTY(bool syncSuccess READ syncSuccess NOTIFY syncSuccessChanged)

public:
    explicit SyncModel(QObject* parent = nullptr);

    bool syncInProgress() const { return m_syncInProgress; }
    bool syncSuccess() const { return m_syncSuccess; }

    // From any thread.
    void onSyncStatusChanged(const sync::SyncProcessStatusStruct& status);

public slots:
    void setSyncInProgress(bool syncInProgress);
    bool synchronize(int syncType);
    bool masterSyncAvailable(int what);
    bool masterSyncAvailable(sync::SyncType what) { return masterSyncAvailable(static_cast<int>(what)); }

signals:
    void syncInProgressChanged(bool syncInProgress);
    void syncSuccessChanged(bool syncSuccess);

private:
    void applyStatus(int32_t status);

    bool m_syncInProgress = false;
    bool m_syncSuccess = false;
};

} // namespace velmora::ecs::gui
