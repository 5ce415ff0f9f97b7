/*
 * Turns a stream of sensor events into logbook records and hands them to the logbook in batches.
 * onSensorDatum folds an event into the latest own-ship state, queues at most one track record a
 * second and one record per non-empty sentence, and wakes the writer thread. runWriter and flush
 * both go through writeBatch, which empties the queues under m_mutex, writes with the mutex
 * released and then updates the counters. m_writing keeps the two from writing at once, and
 * m_written tells when a batch has ended.
 */
#include "logbook/LogbookRecorder.h"

#include <QDateTime>
#include <QTimeZone>

#include <pthread.h>

#include <cmath>

#include "logbook/LogbookStandIn.h"
#include "sensors/SensorRecords.h"

namespace platform {

namespace sd = velmora::sensors;

namespace {

// Records hold speeds in m/s; the sensors give knots.
constexpr double kKnotsPerMetreSecond = 1.944;

// NaN and infinity become an absent value, so a record never carries them as a reading.
std::optional<double> finite(double value)
{
    return std::isfinite(value) ? std::optional<double>(value) : std::nullopt;
}

// Daylight saving is left out, so a zone gives the same value in summer and winter. Qt answers in
// seconds: a zone at UTC+5:30 gives 19800 / 60 = 330.
int32_t standardOffsetMinutes(int64_t utcMs)
{
    const QDateTime at = QDateTime::fromMSecsSinceEpoch(utcMs);
    return QTimeZone::systemTimeZone().standardTimeOffset(at) / 60;
}

} // namespace

// The thread starts in the body, once the members are initialised, because runWriter uses the
// mutex and the queues at once.
LogbookRecorder::LogbookRecorder(std::weak_ptr<LogbookStandIn> logbook) : m_logbook(std::move(logbook))
{
    m_writer = std::thread([this] { runWriter(); });
}

LogbookRecorder::~LogbookRecorder()
{
    {
        // Set under the mutex, so the writer cannot miss the stop between testing m_stop and going
        // to sleep.
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stop = true;
    }
    m_wake.notify_all();
    m_writer.join();
}

void LogbookRecorder::runWriter()
{
    pthread_setname_np(pthread_self(), "LogbookWriter");
    std::unique_lock<std::mutex> lock(m_mutex);
    while (true) {
        if (m_writing) {
            // A flush writes on its caller's thread: one batch at a time.
            m_written.wait(lock, [this] { return !m_writing; });
            continue;
        }
        const bool waiting = !m_waitingTracks.empty() || !m_waitingSentences.empty();
        // Tested before the size and delay rules, so on shutdown the remaining records go out at
        // once, however few they are.
        if (m_stop) {
            if (waiting) {
                writeBatch(lock);
            }
            return;
        }
        if (!waiting) {
            // No predicate is needed: the loop tests everything again after a wake-up, a spurious
            // one included.
            m_wake.wait(lock);
            continue;
        }
        const size_t count = m_waitingTracks.size() + m_waitingSentences.size();
        // With 3 records waiting, the first for 40 ms, the thread sleeps the other 60 ms; with 500
        // waiting it writes straight away.
        if (count < kBatchRecords && std::chrono::steady_clock::now() < m_firstWaiting + kBatchDelay) {
            m_wake.wait_until(lock, m_firstWaiting + kBatchDelay);
            continue;
        }
        writeBatch(lock);
    }
}

// Entered and left with the lock held, but released in between, so callers must not rely on state
// they read before the call. Events that arrive meanwhile fill the emptied queues and form the
// next batch.
void LogbookRecorder::writeBatch(std::unique_lock<std::mutex>& lock)
{
    std::vector<LogRecordTrack> tracks;
    std::vector<LogRecordRawSensorData> sentences;
    tracks.swap(m_waitingTracks);
    sentences.swap(m_waitingSentences);
    // Set before the unlock, so whoever takes the mutex next sees that a batch is under way.
    m_writing = true;
    lock.unlock();
    uint64_t tracksWritten = 0;
    uint64_t sentencesWritten = 0;
    // When the logbook is gone the batch is dropped and the counters stay as they are.
    if (auto logbook = m_logbook.lock()) {
        const auto seedAll = [&] {
            // In time order as the records came: each kind is in order, and a second's track
            // record comes before the sentences that followed it.
            for (const LogRecordTrack& record : tracks) {
                tracksWritten += logbook->seed(record) != 0 ? 1 : 0;
            }
            for (const LogRecordRawSensorData& record : sentences) {
                sentencesWritten += logbook->seed(record) != 0 ? 1 : 0;
            }
        };
        // The counts are still zero when the transaction never began, so running seedAll then
        // repeats nothing. Once records have been inserted it is not run again, which would insert
        // and count them twice.
        if (!logbook->seedInOneTransaction(seedAll) && tracksWritten + sentencesWritten == 0) {
            // Without a transaction each record is still written alone.
            seedAll();
        }
    }
    lock.lock();
    m_trackRecords += tracksWritten;
    m_sentenceRecords += sentencesWritten;
    m_writing = false;
    m_written.notify_all();
}

// Waits for a running batch first, so on return the records queued before the call have been
// through writeBatch.
void LogbookRecorder::flush()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    m_written.wait(lock, [this] { return !m_writing; });
    if (!m_waitingTracks.empty() || !m_waitingSentences.empty()) {
        writeBatch(lock);
    }
}

int32_t LogbookRecorder::offsetMinutesLocked(int64_t utcMs)
{
    // Times from 7200000 to 10799999 ms all fall in hour 2 and share one zone lookup, which would
    // otherwise run for every queued record.
    const int64_t hour = utcMs / 3600000;
    if (!m_offsetHour || *m_offsetHour != hour) {
        m_offsetHour = hour;
        m_offsetMinutes = standardOffsetMinutes(utcMs);
    }
    return m_offsetMinutes;
}

// A datum changes just the fields of its own kind and the others keep their last value, so a track
// record may join readings of different ages. An object whose class does not match its dataType
// changes nothing.
void LogbookRecorder::applyLocked(const sd::SensorData& data)
{
    switch (data.dataType()) {
    case sd::datatype::GnssLatLon:
        if (const auto* position = dynamic_cast<const sd::GnssLatLon*>(&data)) {
            if (position->isValid() && std::isfinite(position->lat) && std::isfinite(position->lon)) {
                m_ownShip.lat = position->lat;
                m_ownShip.lon = position->lon;
            } else {
                // A lost fix is recorded as such, not as the last good position.
                m_ownShip.lat.reset();
                m_ownShip.lon.reset();
            }
            // Taken over even when the fix is invalid; an indicator of 0 is stored as absent.
            m_ownShip.navMode = position->modeIndicator != 0 ? std::optional<int32_t>(position->modeIndicator)
                                                             : std::nullopt;
        }
        break;
    case sd::datatype::GnssCogSog:
        if (const auto* motion = dynamic_cast<const sd::GnssCogSog*>(&data)) {
            m_ownShip.cog = motion->valid ? finite(motion->cog) : std::nullopt;
            // 19.44 knots become 19.44 / 1.944 = 10 m/s.
            m_ownShip.sog = motion->valid ? finite(motion->sog / kKnotsPerMetreSecond) : std::nullopt;
        }
        break;
    case sd::datatype::GnssHdop:
        if (const auto* hdop = dynamic_cast<const sd::GnssHdop*>(&data)) {
            m_ownShip.hdop = finite(hdop->hdop);
        }
        break;
    case sd::datatype::CompassHeading:
        if (const auto* heading = dynamic_cast<const sd::CompassHeading*>(&data)) {
            // 360.2 is kept as it comes, while 360.5 or more counts as no heading.
            m_ownShip.hdg = heading->isValid() && heading->heading < 360.5 ? finite(heading->heading) : std::nullopt;
        }
        break;
    case sd::datatype::Stw:
        if (const auto* stw = dynamic_cast<const sd::SpeedTroughWater*>(&data)) {
            m_ownShip.stw = finite(stw->speed / kKnotsPerMetreSecond);
        }
        break;
    case sd::datatype::Rot:
        if (const auto* rot = dynamic_cast<const sd::RateOfTurn*>(&data)) {
            m_ownShip.rot = finite(rot->rot);
        }
        break;
    case sd::datatype::EchoDepth:
        if (const auto* depth = dynamic_cast<const sd::EchoDepth*>(&data)) {
            m_ownShip.depth = finite(depth->kind == 1 ? depth->dptDepth : depth->dbtMetres);
        }
        break;
    default:
        break;
    }
}

void LogbookRecorder::onSensorDatum(const sd::SensorDataEvent& event)
{
    auto logbook = m_logbook.lock();
    if (!logbook || !event.data) {
        return;
    }
    const int64_t nowMs = event.timestamp;
    std::lock_guard<std::mutex> lock(m_mutex);
    // Applied before the track record is made, so the datum that opens a new second is already in
    // it.
    applyLocked(*event.data);
    const bool wasEmpty = m_waitingTracks.empty() && m_waitingSentences.empty();
    const int64_t second = nowMs / 1000;
    // Events at 5200 and 5900 ms are both in second 5 and give one track record with time 5000. If
    // the time steps back, no track record is made until it passes the highest second seen.
    if (!m_lastTrackSecond || second > *m_lastTrackSecond) {
        m_lastTrackSecond = second;
        LogRecordTrack record;
        record.time = static_cast<uint64_t>(second * 1000);
        record.timeZoneOffset = offsetMinutesLocked(nowMs);
        record.lat = m_ownShip.lat;
        record.lon = m_ownShip.lon;
        record.navMode = m_ownShip.navMode;
        record.hdop = m_ownShip.hdop;
        record.cog = m_ownShip.cog;
        record.sog = m_ownShip.sog;
        record.stw = m_ownShip.stw;
        record.hdg = m_ownShip.hdg;
        record.rot = m_ownShip.rot;
        record.depth = m_ownShip.depth;
        m_waitingTracks.push_back(std::move(record));
    }
    if (!event.data->sentence.empty()) {
        LogRecordRawSensorData raw;
        raw.time = static_cast<uint64_t>(nowMs);
        raw.timeZoneOffset = offsetMinutesLocked(nowMs);
        raw.sensorId = event.sensorId;
        raw.sensorName = event.sensorId;
        raw.sensorActive = !event.fromMaster;
        raw.dataType = event.dataType;
        raw.content = event.data->sentence;
        m_waitingSentences.push_back(std::move(raw));
    }
    const size_t waiting = m_waitingTracks.size() + m_waitingSentences.size();
    // Only the first waiting record starts the delay; if later ones moved it, a steady flow would
    // put off the write until the batch was full. The writer is then left asleep until the batch
    // size is reached.
    if (wasEmpty && waiting > 0) {
        m_firstWaiting = std::chrono::steady_clock::now();
        m_wake.notify_all();
    } else if (waiting >= kBatchRecords) {
        m_wake.notify_all();
    }
}

uint64_t LogbookRecorder::trackRecords() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_trackRecords;
}

uint64_t LogbookRecorder::sentenceRecords() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_sentenceRecords;
}

} // namespace platform
