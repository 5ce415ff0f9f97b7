#pragma once

#include <QMap>
#include <QVariant>
#include <QVariantMap>

#include <any>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "dispatcher/DispatcherStandIn.h"
#include "radar/IRadarPlugin.h"

namespace platform {

// The radar module on a small scale. The module reaches it directly only for the ARPA
// tracker's acquire and cancel; everything else goes through the event dispatcher: it takes
// events 48 (one setting, in either payload form), 50 (add a radar), 51 (remove one), 71 and 72
// (start and stop a recording) from the dispatcher's listener table and answers with 57, 56, 73
// and 75, announces every radar's settings with
// 47 at start, and publishes monitoring values (55) on each tick. Everything it publishes is
// queued on the dispatcher and delivered on its thread, never inside the call that caused it.
class RadarStandIn : public IRadarPlugin, public std::enable_shared_from_this<RadarStandIn> {
public:
    using Settings = QMap<int, QVariantMap>;

    struct TrackerCall {
        bool acquire; // false: cancel
        int radarId;
        ClickedPosInfo where;
    };
    // One event the module sent to the radar module.
    struct ReceivedEvent {
        int id;
        int radarId; // the radar of 48 and 51, the handler type of 50
        int key;     // 48 only
        QVariant value;
    };

    // Without a dispatcher nothing is published; the fixture's radars are loaded.
    explicit RadarStandIn(std::shared_ptr<DispatcherStandIn> dispatcher = {});
    ~RadarStandIn() override;

    InterfaceInfo interfaceInfo() const override;
    void acceptInterfaceManager(std::shared_ptr<interface_manager::IInterfaceManager>) override {}
    void interfaceIsRegistered(std::string) override {}
    void allInterfacesIsRegistered() override {}

    bool acquireTrackerTarget(int radarId, const ClickedPosInfo& where) override;
    bool cancelTrackerTarget(int radarId, const ClickedPosInfo& where) override;

    using Clock = std::function<std::chrono::system_clock::time_point()>;

    // Where recordings go (the data directory's "RadarRecords"); without one a start is
    // answered with nothing.
    void setRecordsDirectory(const std::filesystem::path& directory);
    // The clock that names recordings and makes them grow; the system clock by default.
    void setClock(Clock clock);
    // Appends one block to the running recording for every whole second of the clock since
    // the last block; tick() does it too.
    void advanceRecording();
    std::filesystem::path recordingFile() const;
    static constexpr std::uintmax_t kRecordBlockBytes = 64 * 1024;

    // Where the radar module keeps, across restarts, which radar is current and whether its
    // overlay is on; read at once when the file exists, written whole on each change.
    void setStateFile(const std::filesystem::path& file);

    // Takes 48, 50, 51, 71 and 72 from the dispatcher's listener table.
    void listen();
    // Event 47 with every radar's settings.
    void publishAll();
    // One round of monitoring values (event 55) for every radar: range, control channel, detected
    // spots, the two diagnostic reports and the oscillograms. The clock is the caller's.
    void tick();
    // Ticks on a thread of its own every `period` until stopped (or destroyed).
    void startTicking(std::chrono::microseconds period);
    void stopTicking();

    // What the tracker does with a click, beside recording it (the host hands the clicks to the
    // chart engine's ARPA targets); called outside the stand-in's lock.
    using Tracker = std::function<void(bool acquire, const ClickedPosInfo& where)>;
    void setTracker(Tracker tracker);

    // Test control.
    Settings radars() const;
    void setRadars(const Settings& radars);
    // Publishes one monitoring value now.
    void emitInfo(int radarId, int key, const QVariant& value);
    std::vector<ReceivedEvent> events() const;
    std::vector<TrackerCall> trackerCalls() const;
    void clearTrackerCalls();
    // The handler of an event the module sent; the listener calls it on the dispatcher's thread.
    void onModuleEvent(int id, const std::any& payload);

    static Settings fixture();

private:
    void publish(int id, std::any payload);
    void applySetting(int radarId, int key, const QVariant& value, std::vector<std::pair<int, QVariant>>& answers);
    void run(std::chrono::microseconds period);
    void startRecording(int radarId, bool compression);
    void stopRecording();
    void appendBlocks(std::uintmax_t count);
    // The kept part of the settings of all radars, under the caller's lock.
    QByteArray keptState() const;
    void saveState(const QByteArray& state) const;

    std::weak_ptr<DispatcherStandIn> m_dispatcher;
    mutable std::mutex m_mutex;
    Settings m_radars;
    std::vector<ReceivedEvent> m_events;
    std::vector<TrackerCall> m_trackerCalls;
    Tracker m_tracker;
    unsigned m_ticks = 0;
    std::filesystem::path m_recordsDir;
    std::filesystem::path m_stateFile;
    Clock m_clock;
    std::filesystem::path m_recording;
    bool m_recordingCompressed = false;
    std::chrono::system_clock::time_point m_lastBlock;

    std::mutex m_tickMutex;
    std::condition_variable m_tickWake;
    bool m_tickStop = false;
    std::thread m_tickThread;
};

} // namespace platform
