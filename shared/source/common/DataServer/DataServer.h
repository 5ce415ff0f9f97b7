#pragma once

#include <QObject>

#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "DataServer/DataServerClock.h"

class QDBusInterface;
class QDBusServiceWatcher;
class QEvent;
class QTimerEvent;

namespace velmora::sensors {
class ISensorManager;
struct SensorWriteStatus;
} // namespace velmora::sensors

namespace velmora::ecs {

// The channel field of ABM and BBM, in the order the AIS message page offers them.
enum AISChannel : int { NoPreference = 0, ChannelA = 1, ChannelB = 2, ChannelsAB = 3 };

// Feeds the other bridge equipment through the sensor manager: screenshots and the charts in
// use to the voyage data recorder, the navigator's activity to the watch alarm, static and
// voyage data and text messages to the AIS, and the alert sentences to the alert management.
class DataServer : public QObject {
    Q_OBJECT
public:
    explicit DataServer(QObject* parent = nullptr);
    ~DataServer() override;

    bool eventFilter(QObject* watched, QEvent* event) override;

    // Event 12, on the dispatcher's thread.
    void sendDataToBam(const std::string& sentence) const;
    // VSD then SSD to every enabled AIS sensor; true also when there is none.
    bool sendDataToAis() const;
    bool sendAisTextMessage(const std::string& sensorId, AISChannel channel, bool broadcast, bool safetyRelated,
                            bool acknowledgementRequired, unsigned int destinationMmsi, const std::string& text,
                            unsigned long& messageNumber, unsigned char& sequenceId) const;
    // Event 18, on the dispatcher's thread.
    void setSensorsWriteStatus(const sensors::SensorWriteStatus& status);
    // Deletes every file still waiting for its status; may run more than once.
    void cleanup();

    // One tick of the 1000 ms timer: the VDR cycle when due, then the AIS output.
    void tick();
    // Replaces both clocks and stops the 1000 ms timer: the caller ticks by its own clock.
    void setClock(std::shared_ptr<DataServerClock> clock);
    // The files handed over whose status has not come back.
    std::map<uint64_t, std::string> pendingFileList() const;
    // The GPIO service is on the system bus.
    bool gpioAvailable() const { return m_gpioAvailable; }

    // This console's talker in every sentence sent; changed by the system information page.
    std::string talker = "EC";

signals:
    void talkerChanged();

protected:
    void timerEvent(QTimerEvent* event) override;

private slots:
    void onGpioServiceRegistered();
    void onGpioServiceUnregistered();

private:
    struct PendingFile {
        std::string path;
        std::chrono::steady_clock::time_point handedOver;
    };

    bool sheduleVDR();
    bool readVdrSettings();
    bool shootScreen(QString& path, std::string& mimeType) const;
    QString makeVdrOutPath() const;
    std::string makeChartsUsedInfo();
    void sendVdrFile(const std::shared_ptr<sensors::ISensorManager>& sensorManager, const std::string& sensorId,
                     const std::string& filePath, const std::string& mimeType, bool withActiveLine);
    void processVdr();
    void processVdrAlert(bool success) const;
    void terminateVdrAlert() const;
    void expirePendingFiles();
    void registerOperatorAction();

    std::shared_ptr<DataServerClock> m_clock;
    int timerId = 0;
    int imageFormat = 0;
    std::string vdrSfi = "VR0001";
    std::string deviceName = "ECDIS.1";
    std::string location = "E1";
    bool isActive = true;
    std::chrono::system_clock::time_point lastScreenshotTime;
    std::map<uint64_t, PendingFile> pendingFiles;
    mutable std::mutex pendingFilesMutex;
    std::string lastChartsUsedText;
    std::chrono::steady_clock::time_point lastChartsUsedTime;
    int64_t chartsUsedRepeatPeriod = 600;

    std::chrono::steady_clock::time_point lastOperatorAction;
    int64_t operatorActionPeriod = 15;
    std::string eveTag = "ECDIS";
    std::string eveDescription = "OPERATOR ACTION";
    std::chrono::steady_clock::time_point lastAisOutput;
    QDBusServiceWatcher* gpioWatcher = nullptr;
    QDBusInterface* gpioInterface = nullptr;
    bool m_gpioAvailable = false;
};

} // namespace velmora::ecs
