#include <gtest/gtest.h>

#include <QCoreApplication>

#include <atomic>
#include <chrono>
#include <cmath>
#include <thread>

#include "SensorRoad.h"
#include "Settings/CommonData.h"
#include "Settings/Settings.h"

using namespace velmora::sensors;
using velmora::ecs::App;

namespace {

constexpr int kEvents = 10000;
constexpr int kEventsPerSecond = 10000;

SensorDataEvent datum(int dataType, std::shared_ptr<SensorData> data)
{
    SensorDataEvent e;
    e.dataType = dataType;
    e.data = std::move(data);
    e.sensorId = "GPS1";
    return e;
}

// One event of a voyage's stream: mostly positions, with the other own-ship data between them.
std::pair<int, std::any> streamEvent(int i)
{
    switch (i % 10) {
    case 1: {
        auto r = std::make_shared<CompassHeading>();
        r->heading = (i % 360);
        r->isMagnetic = (i % 20) == 1;
        r->modeIndicator = (i % 30) == 1 ? 'V' : 'A';
        r->deltaHeading = 0.1 * (i % 7);
        return {14, datum(7, r)};
    }
    case 3: {
        auto r = std::make_shared<GnssCogSog>();
        r->sog = 10.0f;
        r->cog = static_cast<float>(i % 360);
        r->modeIndicator = 'D';
        return {14, datum(3, r)};
    }
    case 5: {
        auto r = std::make_shared<GnssHdop>();
        r->hdop = (i % 50) == 5 ? 4.5f : 1.0f;
        return {14, datum(4, r)};
    }
    case 6: {
        auto r = std::make_shared<GnssDeviation>();
        r->rms = 0.5f * (i % 5);
        return {14, datum(5, r)};
    }
    case 7: {
        if ((i % 100) == 7) {
            auto r = std::make_shared<GnssDatumData>();
            r->localDatum = (i % 200) == 7 ? 1 : 0;
            return {14, datum(2, r)};
        }
        return {66, SensorStatusEvent{7, (i % 20) == 17}};
    }
    case 9:
        if ((i % 500) == 9) {
            SwitchSensor s;
            s.dataType = 0;
            return {13, s};
        }
        [[fallthrough]];
    default: {
        auto r = std::make_shared<GnssLatLon>();
        r->lat = 52.0 + i * 1e-6;
        r->lon = 5.0 + i * 1e-6;
        r->offsetX = static_cast<float>(i % 4);
        r->offsetY = 1.0f;
        r->modeIndicator = 'A';
        return {14, datum(0, r)};
    }
    }
}

// The dispatcher's thread feeds the sensor path at a voyage's rate while the GUI thread reads
// the own ship and receives its queued signals, and the master/slave handler's side resets.
// The subject is the absence of data races (run under ThreadSanitizer) and a consistent end.
TEST(SensorRoadConcurrencyTest, DispatcherFeedsWhileTheGuiReads)
{
    ecs_test::SensorRoad road;
    road.app.start([] { return App::GetInstance()->GetOwnShip() != nullptr; });
    auto* ownShip = road.ownShip();
    auto* sensors = road.sensors();
    ASSERT_NE(ownShip, nullptr);
    ASSERT_NE(sensors, nullptr);

    std::atomic<bool> done{false};
    std::thread producer([&] {
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < kEvents; ++i) {
            const auto slot = start + std::chrono::microseconds(1000000LL * i / kEventsPerSecond);
            while (std::chrono::steady_clock::now() < slot) {
                std::this_thread::yield();
            }
            auto [id, payload] = streamEvent(i);
            road.app.dispatcher->inject(id, std::move(payload));
        }
        done = true;
    });
    std::thread bridge([&] {
        while (!done) {
            sensors->setNoDataFromMaster();
            (void)sensors->getDataFromMasetrAvaliable();
            std::this_thread::yield();
        }
    });

    double sink = 0;
    int reads = 0;
    // At least one round even when the producer ends before a starved GUI thread gets here.
    while (!done || reads == 0) {
        const QGeoCoordinate p = ownShip->position();
        sink += p.isValid() ? p.latitude() : 0.0;
        sink += ownShip->hdg() + ownShip->cog() + ownShip->sog() + ownShip->rms() + ownShip->hdop();
        sink += ownShip->offsetX() + ownShip->offsetY() + ownShip->deltaHeading() + ownShip->deltaLat();
        sink += static_cast<double>(ownShip->gnssModeIndicator()) + ownShip->getCompassModeIndicator()
            + ownShip->getIsHdgMagnetic();
        sink += ownShip->datumName().size();
        if (auto d = ownShip->getDatumData()) {
            sink += d->localDatum;
        }
        double width = 0;
        ownShip->getManeurZoneWidth(0, width);
        sensors->filterData(false, 0);
        (void)sensors->isMaster();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        ++reads;
    }
    producer.join();
    bridge.join();
    ASSERT_TRUE(road.app.dispatcher->flush(60000));
    QCoreApplication::processEvents();
    EXPECT_GT(reads, 0);
    (void)sink;

    // The last datum of the stream was a position, and the GUI followed it.
    auto [id, payload] = streamEvent(kEvents - 1);
    ASSERT_EQ(id, 14);
    const auto last = std::any_cast<SensorDataEvent>(payload);
    ASSERT_EQ(last.dataType, 0);
    ASSERT_TRUE(ecs_test::waitUntil([&] {
        const QVariant lat = App::GetInstance()->GetSettings()->commonData()->getCommonData(
            velmora::ecs::settings::CommonData::VESSEL_LAST_LAT);
        return ownShip->position().isValid() && std::abs(lat.toDouble() - ownShip->position().latitude()) < 1e-9;
    }));
    // Within the antenna offset of the last fix.
    EXPECT_NEAR(ownShip->position().latitude(), 52.0 + (kEvents - 1) * 1e-6, 1e-4);
}

} // namespace
