#pragma once

#include <chrono>
#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include <QString>

#include "sensors/ISensorManager.h"

namespace velmora::ecs::gui {

class SensorsListModel;

// Receives the traces of the sensor being edited on the sensor manager's threads and hands them,
// as printable text, to the model's monitors. The manager may hold it after the model is gone,
// so the model detaches it first; a call already running finishes before the detach returns.
class SensorCallback : public sensors::ISensorTraceCallback {
public:
    explicit SensorCallback(SensorsListModel* model);

    void sortedTrace(
        const std::map<std::string, std::pair<std::chrono::system_clock::time_point, std::string>>& latest) override;
    void formatedTrace(const std::string& line) override;
    void rawTrace(const std::vector<char>& bytes) override;

    // No later call reaches the model.
    void detach();

    // Bytes 0x20 to 0x7E as themselves, every other byte as "\x" and two uppercase hex digits.
    static QString printable(const char* bytes, size_t size);

private:
    std::mutex m_mutex;
    SensorsListModel* m_model;
};

} // namespace velmora::ecs::gui
