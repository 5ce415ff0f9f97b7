#pragma once

#include <any>
#include <array>
#include <chrono>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "dispatcher/DispatcherStandIn.h"
#include "event_dispatch/IEventDispatcher.h"
#include "logger/ILogger.h"
#include "nmea/NmeaRecords.h"
#include "sensors/ISensorManager.h"
#include "sensors/LineSource.h"
#include "sensors/InputDiagnostics.h"
#include "sensors/NmeaLine.h"
#include "common/PeerLink.h"
#include "sensors/SensorRecords.h"

namespace platform {

// The sensor-manager module on a small scale. Sensors are kept in
// "<configuration directory>/sensor_manager/sensors.json". Input lines from a replayed capture,
// a synthesised voyage or a test are parsed as NMEA 0183, turned into records, given to the
// sensor that takes their formatter, and published as events when that sensor is the chosen
// source of the data type. Every event leaves from the stand-in's own thread through the
// dispatcher, never inside the call that caused it.
//
// Source choice per (sensor type, data type): among the enabled sensors the lowest `priority`
// value wins; a better sensor takes over with its first datum, and a source that stays silent
// for its `timeout` is dropped (event 13 with an empty source) so that the next sensor that
// speaks becomes the source.
//
// Troubles: a source that times out is reported lost (event 23, kind 0) until it speaks again
// (event 24); a sentence with a failed checksum begins a checksum trouble (kind 1) that the
// next good one of the same sensor and formatter ends. Manual heading and speed: switched on,
// "MAN" becomes the source of the heading (7) or the speed through water (20) and the value is
// published as its datum, again at each change; switched off, the data type has no source
// until a sensor speaks. Dead reckoning: once the GNSS position source is lost, a position
// (data type 0) and a course and speed (3) are published every second from the manual
// position, else reckoned on from the last fix, by the heading and speed in use (the manual
// values where switched on, else the sensors' last while they have a source), as source "DR",
// or "EP" while a drift is on. The drift's time counts on the injected clock. The position,
// heading and speed corrections are added to what the sensors measure, and carried as the
// records' deltas.
class SensorManagerStandIn : public velmora::sensors::ISensorManager {
public:
    static constexpr const char* kInterfaceId = "aff4b074-7e92-11ec-a58d-0b53fe966ce3";
    // Monotonic milliseconds; injectable so that tests drive the time-outs.
    using Clock = std::function<int64_t()>;

    struct Write {
        uint64_t messageNumber = 0;
        std::string sensorId;
        std::string payload;
        bool isFile = false;
        std::map<velmora::sensors::WriteOption, std::any> options;
        // Where the file was copied when it was handed over; empty for sentences.
        std::string copy;
    };
    // What the recorder answers to every later file write: event 18 after delayMs, or nothing.
    enum class WriteOutcome { Success, Failure, Never };

    // Another station of the ship network, for the route exchange. A route file written to its
    // SFI lands in its delivery directory with a fresh block number (event 18 to this station
    // carries the number); the announcing RRT (a sentence write with a file reference) is
    // answered with 'P' and then the scripted answer, unless the peer stays silent.
    enum class PeerAnswer : char { Accepted = 'A', Rejected = 'V', NotAccepted = 'N', Silent = 0 };
    struct PeerFile {
        uint32_t block = 0;
        std::string path; // in the peer's delivery directory
        std::string mimeType;
    };

    SensorManagerStandIn(std::weak_ptr<velmora::event_dispatch::IEventDispatcher> dispatcher,
                         std::weak_ptr<velmora::logger::ILogger> logger, std::string configDirectory,
                         Clock clock = {});
    ~SensorManagerStandIn() override;
    SensorManagerStandIn(const SensorManagerStandIn&) = delete;
    SensorManagerStandIn& operator=(const SensorManagerStandIn&) = delete;

    // IBaseInterface
    InterfaceInfo interfaceInfo() const override;
    void acceptInterfaceManager(std::shared_ptr<interface_manager::IInterfaceManager>) override {}
    void interfaceIsRegistered(std::string) override {}
    void allInterfacesIsRegistered() override {}

    // ISensorManager
    void getSerialDevices(std::vector<std::string>& out) override;
    std::map<std::string, int> getSentences(velmora::sensors::SensorType type) override;
    void getAvailableSensorTypes(std::vector<velmora::sensors::SensorType>& out) override;
    bool updateSensorConfig(const velmora::sensors::SensorConfig& config) override;
    void getSensorConfigs(std::vector<velmora::sensors::SensorConfig>& out) override;
    bool addSensor(velmora::sensors::SensorType type, const std::string& defaultName) override;
    bool removeSensor(const std::string& sensorId) override;
    void startTrace(const std::string& sensorId, std::shared_ptr<velmora::sensors::ISensorTraceCallback> cb) override;
    void stopTrace(const std::string& sensorId, std::shared_ptr<velmora::sensors::ISensorTraceCallback> cb) override;
    std::map<int, int> getSfiCollisionDetection(velmora::sensors::SensorType type) override;
    std::map<velmora::sensors::TransmissionGroup, velmora::sensors::NetAddress> getTransmissionGroupAddresses() override;
    velmora::sensors::NetAddress getStandardIp(velmora::sensors::SensorType type) override;
    std::vector<std::string> getRegularTalkers() override;
    bool isPortEstablished(const std::string& portId) override;
    std::string getSensorData(int sensorType, int dataType) override;
    void setOwnSfi(const std::string& sfi) override;
    std::string getOwnSfi() override;
    void setActiveInterfaces(const std::vector<std::pair<std::string, std::string>>& hwAndIpv4) override;
    std::vector<std::pair<std::string, std::string>> getIpInterfaces() override;
    std::string getSensorName(const std::string& sensorId) override;
    uint64_t writeSentence(const std::string& sensorId, const std::string& sentence) override;
    uint64_t writeFile(const std::string& sensorId, const std::string& payload,
                       const std::map<velmora::sensors::WriteOption, std::any>& options) override;
    std::pair<bool, double> getManualHeading() override;
    std::pair<bool, double> getManualSpeed() override;
    void setManualHeading(const velmora::sensors::ManualHeading& value) override;
    void setManualSpeed(const velmora::sensors::ManualSpeed& value) override;
    velmora::sensors::ManualPosition getManualPosition() override;
    void setManualPosition(const velmora::sensors::ManualPosition& value) override;
    velmora::sensors::DriftData getDriftData() override;
    void setDriftData(const velmora::sensors::DriftData& value) override;
    int getDriftTimeLeft() override;
    bool isDeadReckoningActive() override;
    void getPositionCorrection(double& lat, double& lon) override;
    void setPositionCorrection(double lat, double lon) override;
    void getHeadingCorrection(double& deg) override;
    void setHeadingCorrection(double deg) override;
    void getSpeedCorrection(double& kn) override;
    void setSpeedCorrection(double kn) override;

    // Test control.
    // Refuses the next `count` calls of updateSensorConfig, or of removeSensor; -1 refuses every
    // one until called again, 0 none.
    void refuseUpdates(int count);
    void refuseRemovals(int count);
    void setSerialDevices(std::vector<std::string> devices);
    // Replaces the sensor list (stored like a change made on the sensor pages).
    void setSensors(std::vector<velmora::sensors::SensorConfig> sensors);
    // Publishes a datum as from that sensor; a configured sensor's datum goes through the source
    // choice, any other (and every datum from the master) is published as given.
    void inject(int dataType, std::shared_ptr<velmora::sensors::SensorData> record, const std::string& sensorId,
                bool fromMaster = false);
    // Plays a capture; false when the file cannot be read.
    bool replayFile(const std::string& path, double rateHz = 10.0, double speed = 1.0);
    // Any timed source of lines (a scenario, a replay made from text).
    void addSource(std::unique_ptr<LineSource> source);
    // Ends every replay and voyage; lines already handed over are still published.
    void stopSources();
    // Lines as if read from the sensors' ports, at once.
    void feedText(std::string text);
    void switchSource(int sensorType, int dataType, const std::string& sourceId);
    // The antenna offset (metres forward of and to starboard of the reference point) of every
    // position sensor, for this run only: a simulated voyage brings its own ship.
    void setAntennaOffset(double forward, double starboard);
    void setMasterAvailability(int dataType, bool available);
    // Reports a trouble of a sensor as it begins (event 23) or ends (event 24).
    void emitTrouble(const velmora::sensors::SensorTrouble& trouble, bool begins);
    std::vector<Write> writes() const;
    void setWriteOutcome(WriteOutcome outcome, int delayMs = 0);
    // Adds or replaces a scripted peer; its files go to "<configuration directory>/../peers/<sfi>".
    void addPeer(const std::string& sfi, PeerAnswer answer);
    std::vector<PeerFile> peerFiles(const std::string& sfi) const;
    // The sentences written to the peer, as written.
    std::vector<std::string> peerSentences(const std::string& sfi) const;
    // The peer sends a route file to this station: a copy lands in this station's delivery
    // directory and event 16 follows with a fresh block number, which is returned (0 when the
    // file cannot be read). The announcement is sent apart, with peerSendRrt.
    uint32_t peerSendFile(const std::string& peerSfi, const std::string& path, const std::string& mimeType);
    // The peer's RRT as this station's route sensor receives it (data type 22): serialised by
    // the NMEA library and parsed back; `reference` ("N" + hex block) marks an announcement.
    // False when the library refuses the record.
    bool peerSendRrt(const std::string& peerSfi, const vlmcommon::nmea::data::NmeaRRT& rrt,
                     const std::string& reference = {});
    std::string deliveryDirectory() const;
    // A peer in another process, whose stand-in listens on the local socket at the path: route
    // files and sentences written to its SFI go there; what it sends arrives through
    // listenForPeers. False when this station cannot listen.
    void linkPeer(const std::string& sfi, const std::string& socketPath);
    bool listenForPeers(const std::string& socketPath);

    // Event 17, a difference to the chosen source as the comparison reports it.
    void emitDiscrepancy(const velmora::sensors::SensorDataDifferenceEvent& event);
    // Event 19, the notice of a port's link state.
    void emitPortStatus(const std::string& notice);
    // Event 12, a ready alert sentence for the alert management.
    void emitBamSentence(const std::string& text);
    // Input lines refused or dropped, by reason (lineFaultName), plus "checksum failed" for the
    // sentences published with crcValid false.
    std::map<std::string, uint64_t> inputCounts() const;
    // Unhandled formatters seen, with their counts.
    std::map<std::string, uint64_t> droppedFormatters() const;
    // Waits until every event caused so far, and every line due by now, has been handed to the
    // dispatcher.
    bool waitIdle(int timeoutMs = 30000);
    std::string configPath() const { return m_configPath; }
    bool sourcesFinished() const;

private:
    // The dispatcher stand-in takes them as a batch; any other dispatcher one by one.
    using Outgoing = DispatcherStandIn::OutgoingEvent;
    // A flood of lines is handed on in batches of this many events. The delivery thread keeps
    // pace with the input and sleeps once its queue is empty: each batch wakes it once at most,
    // and a wake costs both threads a few microseconds in the kernel, more than a line's work.
    // A batch is a few hundred lines' parsing, below a millisecond; the end of a fed text, and
    // of each pass over the sources, hands on what it has at once.
    static constexpr size_t kHandOnBatch = 512;
    struct Source {
        std::unique_ptr<LineSource> lines;
        int64_t startedMs;
        // What became of its lines: data, refused with a reason the input report names, or
        // neither (no sensor takes them, comments, empty lines).
        uint64_t taken = 0;
        uint64_t refused = 0;
        uint64_t unused = 0;
        void tally(LineFault fault)
        {
            if (fault == LineFault::None) {
                ++taken;
            } else if (InputDiagnostics::reasonOf(fault)) {
                ++refused;
            } else {
                ++unused;
            }
        }
    };
    struct Choice {
        std::string sourceId;
        int64_t lastDataMs = 0;
    };

    void loadConfiguration();
    bool storeLocked(std::string& error) const;
    void run();
    // Called on the stand-in's thread.
    // `source` names where the line came from in the input diagnostics.
    // What kept the line from becoming data, or LineFault::None when it did. `epochMs` stamps
    // its data.
    LineFault processLine(std::string_view line, int64_t nowMs, int64_t epochMs, std::vector<Outgoing>& out,
                          const std::string& source);
    void publish(std::vector<Outgoing>& events);
    // Under m_mutex.
    const velmora::sensors::SensorConfig* sensorLocked(const std::string& id) const;
    const velmora::sensors::SensorConfig* receiverLocked(int sensorType, const std::string& talker,
                                                         const std::string& formatter) const;
    const velmora::sensors::SensorConfig* searchReceiverLocked(int sensorType, const std::string& talker,
                                                               const std::string& formatter) const;
    // Once a second: event 17 for every enabled position, heading and speed sensor that delivers
    // and is not the source of its data.
    void discrepanciesLocked(int64_t nowMs, std::vector<Outgoing>& out);
    void noteLatestLocked(int dataType, const velmora::sensors::SensorData& record, const std::string& sensorId,
                          int64_t nowMs);
    // `epochMs` stamps the datum's event.
    void offerLocked(int dataType, std::shared_ptr<velmora::sensors::SensorData> record,
                     const velmora::sensors::SensorConfig& sensor, int64_t nowMs, int64_t epochMs,
                     std::vector<Outgoing>& out);
    // Appends the time-out events, and the lines to log once the lock is released.
    void expireLocked(int64_t nowMs, std::vector<Outgoing>& out, std::vector<std::string>& notes);
    int64_t nextExpiryLocked() const;
    // While no GNSS position arrives: one dead-reckoned position and course a second.
    void deadReckonLocked(int64_t nowMs, std::vector<Outgoing>& out);
    bool deadReckoningLocked() const;
    // NaN when there is none.
    double headingInUseLocked() const;
    double speedInUseLocked() const;
    // Makes "MAN" the source of the data type, or no source, when the switch changed; true
    // when it was switched on.
    bool manualSourceLocked(int sensorType, int dataType, bool wasOn, bool on);
    void publishManualLocked(int dataType, std::shared_ptr<velmora::sensors::SensorData> record);
    void applyCorrectionsLocked(velmora::sensors::SensorData& record) const;
    void troubleLocked(const velmora::sensors::SensorTrouble& trouble, bool begins, std::vector<Outgoing>& out);
    void countLocked(LineFault fault, const std::string& source);
    void enqueue(int id, std::any payload);
    // Under m_mutex: a sentence written to a peer; its scripted answers are queued.
    void sentenceToPeerLocked(const std::string& sfi, const std::string& sentence, const std::string& reference);
    bool rrtToThisStationLocked(const std::string& peerSfi, const vlmcommon::nmea::data::NmeaRRT& rrt,
                                const std::string& reference);
    std::string routeSensorLocked() const;
    // Under m_mutex: whether a scripted refusal takes this change.
    bool refusedLocked(int& refusals, const char* operation);
    void log(int severity, const std::string& text) const;
    int64_t now() const { return m_clock(); }

    std::weak_ptr<velmora::event_dispatch::IEventDispatcher> m_dispatcher;
    std::weak_ptr<velmora::logger::ILogger> m_logger;
    const std::string m_configPath;
    const Clock m_clock;

    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_idle;
    std::vector<velmora::sensors::SensorConfig> m_sensors;
    // The receiver chosen for each kind of line (sensor type, talker and formatter packed in the
    // key), the index of its sensor or -1 for none; cleared whenever m_sensors changes.
    static constexpr size_t kKnownReceivers = 64;
    mutable std::vector<std::pair<uint64_t, int>> m_receivers;
    std::map<std::pair<int, int>, Choice> m_choices;
    std::deque<Outgoing> m_outbox;
    // Texts fed as read from the ports, split into lines on the stand-in's thread: a flood
    // costs no allocation per line.
    std::vector<std::string> m_pendingTexts;
    std::vector<Source> m_newSources;
    std::array<uint64_t, static_cast<size_t>(LineFault::Count)> m_counts{};
    uint64_t m_crcFailed = 0;
    InputDiagnostics m_diagnostics;
    std::map<std::string, uint64_t> m_droppedFormatters;
    std::vector<Write> m_writes;
    WriteOutcome m_writeOutcome = WriteOutcome::Success;
    int m_writeDelayMs = 0;
    // Write statuses by the time they are due.
    std::multimap<int64_t, velmora::sensors::SensorWriteStatus> m_dueStatuses;
    uint64_t m_nextMessageNumber = 1;
    struct Peer {
        PeerAnswer answer = PeerAnswer::Accepted;
        std::vector<PeerFile> files;
        std::vector<std::string> sentences;
        std::string linkPath; // another process's stand-in; empty for a scripted peer
    };
    // Under m_mutex: hands a message to a linked peer; false when it did not get there.
    bool sendToLinkedLocked(const Peer& peer, const std::string& message);
    void onLinkMessage(const std::string& message);
    std::map<std::string, Peer> m_peers;
    // Block numbers of the files that travel between stations.
    uint32_t m_nextBlock = 1;
    velmora::sensors::ManualHeading m_manualHeading;
    velmora::sensors::ManualSpeed m_manualSpeed;
    velmora::sensors::ManualPosition m_manualPosition;
    velmora::sensors::DriftData m_drift;
    int64_t m_driftStartMs = 0;
    // Dead reckoning runs while the position source is lost (until the next GNSS position) and
    // there is a heading and a speed to reckon with.
    bool m_positionLost = false;
    // The last heading and speed through water of the sensors chosen for them; NaN without.
    double m_sensorHeading = std::numeric_limits<double>::quiet_NaN();
    double m_sensorSpeed = std::numeric_limits<double>::quiet_NaN();
    int64_t m_nextDeadReckoningMs = 0;
    bool m_haveFix = false;
    double m_fixLat = 0.0;
    double m_fixLon = 0.0;
    // Troubles begun and not yet ended: (sensor id, kind, data type, sentence).
    std::set<std::tuple<std::string, int, int, std::string>> m_troubles;
    double m_positionCorrection[2] = {0.0, 0.0};
    double m_headingCorrection = 0.0;
    double m_speedCorrection = 0.0;
    std::string m_ownSfi = "EC0001";
    // What each sensor measured last, source or not, for the comparison with the source.
    struct Measured {
        double lat = 0.0, lon = 0.0;
        int64_t positionMs = std::numeric_limits<int64_t>::min() / 2;
        double heading = 0.0;
        int64_t headingMs = std::numeric_limits<int64_t>::min() / 2;
        double speed = 0.0;
        int64_t speedMs = std::numeric_limits<int64_t>::min() / 2;
    };
    std::map<std::string, Measured> m_measured;
    int64_t m_nextDiscrepancyMs = 0;
    std::vector<std::string> m_serialDevices{"/dev/ttyS0", "/dev/ttyS1", "/dev/ttyUSB0"};
    int m_updateRefusals = 0;
    int m_removalRefusals = 0;
    std::vector<std::pair<std::string, std::string>> m_interfaces;
    uint64_t m_wakeRequests = 0;
    uint64_t m_passesDone = 0;
    bool m_working = false;
    bool m_sourcesFinished = true;
    bool m_dropSources = false;
    bool m_stop = false;

    // Trace callbacks are called under this lock only, so that stopTrace can promise silence.
    mutable std::mutex m_traceMutex;
    std::multimap<std::string, std::shared_ptr<velmora::sensors::ISensorTraceCallback>> m_traces;
    struct SortedTrace {
        std::map<std::string, std::pair<std::chrono::system_clock::time_point, std::string>> latest;
        int64_t sentMs = std::numeric_limits<int64_t>::min() / 2;
    };
    std::map<std::string, SortedTrace> m_sortedTraces; // by sensor id, under m_traceMutex
    std::atomic<size_t> m_traceCount{0}; // lets the input skip the trace lock while nobody traces

    std::thread m_thread; // last but one: started when everything above exists
    std::unique_ptr<PeerLink> m_link; // stopped first: its messages use all the above
};

} // namespace platform
