#pragma once

#include <QString>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "../SceneAttachments.h"
#include "../SdkCallLog.h"
#include "../scene/ScenePictureSource.h"
#include "UserChartFile.h"
#include "sdk/IManualUpdateManager.h"

struct sqlite3;

namespace platform {

class ManualUpdateCatalogue;
class SdkScene;

// The store of manual updates and user-chart objects: SQLite in the directory a host gives
// (in memory without one), shown on the scenes it was given, with the classes of the
// stand-in's catalogue. One mutex guards it; nothing is called out while it is held.
class ManualUpdateManagerStandIn : public IManualUpdateManager,
                                   public ScenePictureSource,
                                   public std::enable_shared_from_this<ManualUpdateManagerStandIn> {
public:
    static const QString kUserChartDataset; // "mariner_objects"
    static const QString kStoreFileName;    // "manual-updates.db3"

    explicit ManualUpdateManagerStandIn(std::shared_ptr<SdkCallLog> log);
    ~ManualUpdateManagerStandIn() override;

    void attachScenes(const std::vector<ISDKScene*>& scenes) override;
    bool pickObjects(IScene* item, const QGeoCoordinate& c1, const QGeoCoordinate& c2,
                     std::vector<MU::MasterObject>& out) override;
    bool getCellsInArea(const QGeoCoordinate& topRight, const QGeoCoordinate& bottomLeft,
                        std::vector<std::shared_ptr<IChartCell>>& out) override;
    bool getDictionary(std::map<std::wstring, std::vector<std::wstring>>& themesToClasses) override;
    bool getObjectTemplate(const std::wstring& theme, const std::wstring& className,
                           MU::MasterTemplateObject& out) override;
    bool getObjectTemplateFor(int64_t classCode, MU::MasterTemplateObject& out) override;
    bool createManualUpdate(const MU::MasterObject& object) override;
    bool updateManualUpdate(const MU::MasterObject& object) override;
    bool deleteManualUpdate(const MU::MasterObject& object) override;
    bool purgeManualUpdate(const MU::MasterObject& object) override;
    bool getManualUpdates(std::vector<MU::MasterObject>& out) override;
    bool setObjectVisibility(const MU::MasterObject& object, bool visible) override;
    bool createUserChartObject(const MU::MasterObject& object) override;
    bool updateUserChartObject(const MU::MasterObject& object) override;
    bool deleteUserChartObject(const MU::MasterObject& object) override;
    bool getUserChartObjects(std::vector<MU::MasterObject>& out) override;
    bool importUserChart(const std::wstring& db3Path) override;
    bool exportUserChart(const std::wstring& targetPath) override;
    void setUserObjectsVisible(bool visible) override;

    void pictureForScene(const ISDKScene* scene, GeoPicture& out) const override;

    // Where the store keeps its file; reopened from it when it exists. A file that is not a
    // sound store is kept as "<name>.bad" and a new one begins. False when none can be opened.
    bool setStoreDirectory(const QString& directory);
    // The installed cells that manual updates may refer to (the chart engine's datasets).
    void setCellSource(std::function<std::vector<std::shared_ptr<IChartCell>>()> source);

    // Test control.
    const SceneAttachments& attachments() const { return m_attachments; }
    bool userObjectsVisible() const { return m_userObjectsVisible; }
    // Stores these objects as they are (user-chart objects by their cell's dataset), each with
    // a feature id of its own when it has none.
    void seedObjects(const std::vector<MU::MasterObject>& objects);
    // Operation names as in the interface ("createManualUpdate", "importUserChart", ...).
    void failNext(const std::string& operation);
    void failAlways(const std::string& operation);
    // Milliseconds since the epoch for operationTime; the system clock when not set.
    void setClock(std::function<uint64_t()> clock);
    // What getDictionary answers in place of the catalogue's; nullopt gives the catalogue back.
    void setDictionary(std::optional<std::map<std::wstring, std::vector<std::wstring>>> dictionary);
    // While held, each getDictionary call waits inside until it is released; calls are
    // numbered from 0 in the order they arrive after the hold began.
    void holdDictionary();
    void releaseDictionaryCall(int arrival);
    void releaseDictionary();
    bool waitForDictionaryWaiting(int calls, int timeoutMs);
    // Every stored object, described field by field in feature-id order.
    QByteArray snapshot() const;
    QString storePath() const;

private:
    struct Entry {
        StoredManualUpdate stored;
        std::shared_ptr<IChartCell> cell;
    };

    bool consumeFailure(const std::string& operation);
    // Records a failure in the call log and as a warning.
    void report(const std::string& line) const;
    uint64_t now() const;
    bool create(const MU::MasterObject& object, bool userChart, const char* operation);
    bool update(const MU::MasterObject& object, bool userChart, const char* operation);
    bool list(std::vector<MU::MasterObject>& out, bool userChart, const char* operation);
    // Removes a manual update (userChart false) or a user-chart object for good.
    bool erase(const MU::MasterObject& object, bool userChart, const char* operation);
    // Writes the entries and erases the uids in one transaction; false leaves the file as it was.
    bool persistLocked(const std::vector<const Entry*>& written, const std::vector<QString>& erased,
                       std::string& error);
    int32_t nextFeatureIdLocked();
    bool openStoreLocked(const QString& path, std::string& error);
    void redrawScenes() const;
    std::shared_ptr<IChartCell> cellNamed(const QString& name) const;

    const std::shared_ptr<SdkCallLog> m_log;
    SceneAttachments m_attachments;
    std::atomic<bool> m_userObjectsVisible{true};
    const std::shared_ptr<const ManualUpdateCatalogue> m_catalogue;
    const std::shared_ptr<IChartCell> m_userChartCell;

    mutable std::mutex m_mutex;
    sqlite3* m_db = nullptr;
    QString m_storePath;
    std::map<int32_t, Entry> m_objects; // by feature id
    int32_t m_lastFeatureId = 0;
    std::multiset<std::string> m_failNext;
    std::set<std::string> m_failAlways;
    std::function<uint64_t()> m_clock;
    std::function<std::vector<std::shared_ptr<IChartCell>>()> m_cellSource;
    std::vector<std::weak_ptr<SdkScene>> m_drawingScenes;
    std::optional<std::map<std::wstring, std::vector<std::wstring>>> m_dictionary;

    std::mutex m_holdMutex;
    std::condition_variable m_holdChanged;
    bool m_holdDictionary = false;
    int m_dictionaryArrivals = 0;
    int m_dictionaryWaiting = 0;
    std::set<int> m_releasedCalls;
};

} // namespace platform
