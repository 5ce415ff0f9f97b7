#pragma once

#include <QString>

#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "markers/IMarkers.h"

namespace platform {

// The markers database on a small scale: every marker in one JSON file, rewritten whole on
// each change, read back by a new stand-in over the same file. One mutex around the list and
// the file; nothing calls out while it is held.
//
// Must be owned by a std::shared_ptr: getMarkersDatabase hands out this same object.
class MarkersStandIn : public IMarkers,
                       public IMarkersDatabase,
                       public std::enable_shared_from_this<MarkersStandIn> {
public:
    static constexpr const char* kFileName = "markers.json";

    enum class Operation { GetAll, Insert, Delete, Update };

    // The file lives at `directory`/markers.json; the directory is made when first written.
    explicit MarkersStandIn(const QString& directory);

    InterfaceInfo interfaceInfo() const override;
    void acceptInterfaceManager(std::shared_ptr<interface_manager::IInterfaceManager> manager) override;
    void interfaceIsRegistered(std::string interfaceId) override;
    void allInterfacesIsRegistered() override;
    std::shared_ptr<IMarkersDatabase> getMarkersDatabase() override;

    bool getAllMarkers(std::vector<Marker>& out) override;
    bool insertMarker(const Marker& marker) override;
    bool deleteMarker(int index) override;
    bool updateMarker(const Marker& marker) override;

    // Test control: the next call of that operation answers false and changes nothing.
    void failNext(Operation operation);
    // Test control: replaces what is stored (and the file) by these markers.
    bool seed(const std::vector<Marker>& markers);
    // How many calls each operation has had, refused ones included.
    int calls(Operation operation) const;
    QString filePath() const { return m_path; }

private:
    bool takeFailure(Operation operation);
    void load();
    bool save(const std::vector<Marker>& markers);

    const QString m_path;
    mutable std::mutex m_mutex;
    std::vector<Marker> m_markers;
    std::optional<Operation> m_failNext;
    int m_calls[4] = {0, 0, 0, 0};
};

} // namespace platform
