/*
 * Turns the raw bytes of sensor traces into printable text and passes them to a model. All three
 * trace methods follow one path: they build the text first, then take the mutex, check that the
 * model is still attached and call it. Exceptions are caught and logged, so none derived from
 * std::exception travels back into the caller's thread.
 */
#include "GUI/Settings/SensorCallback.h"

#include <QDateTime>
#include <QStringList>

#include "GUI/Settings/SensorsListModel.h"
#include "logger/Log.h"

namespace velmora::ecs::gui {

SensorCallback::SensorCallback(SensorsListModel* model) : m_model(model) {}

QString SensorCallback::printable(const char* bytes, size_t size)
{
    static const char kHex[] = "0123456789ABCDEF";
    QString text;
    text.reserve(static_cast<int>(size));
    for (size_t i = 0; i < size; ++i) {
        // Where char is signed, byte 0xFF would be -1 and give a negative index into kHex, so it
        // is made unsigned first.
        const auto byte = static_cast<unsigned char>(bytes[i]);
        if (byte >= 0x20 && byte <= 0x7E) {
            text.append(QChar::fromLatin1(static_cast<char>(byte)));
        } else {
            text.append(QLatin1String("\\x"));
            // The high half comes first: byte 0x0D gives 0 and 13, so the text is "\x0D".
            text.append(QChar::fromLatin1(kHex[byte >> 4]));
            text.append(QChar::fromLatin1(kHex[byte & 0x0F]));
        }
    }
    return text;
}

void SensorCallback::sortedTrace(
    const std::map<std::string, std::pair<std::chrono::system_clock::time_point, std::string>>& latest)
{
    try {
        QStringList lines;
        for (const auto& entry : latest) {
            const qint64 seconds =
                std::chrono::duration_cast<std::chrono::seconds>(entry.second.first.time_since_epoch()).count();
            const QString time = QDateTime::fromSecsSinceEpoch(seconds, Qt::LocalTime).toString(QStringLiteral("hh:mm:ss"));
            lines << time + QLatin1Char(' ') + printable(entry.second.second.data(), entry.second.second.size());
        }
        // The lock is held across the model call, which is what makes detach() wait for it. The
        // formatting above stays outside the lock.
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_model != nullptr) {
            m_model->setToSortMonitor(lines);
        }
    } catch (const std::exception& e) {
        ECS_LOG(ERROR) << e.what();
    }
}

void SensorCallback::formatedTrace(const std::string& line)
{
    try {
        const QString text = printable(line.data(), line.size());
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_model != nullptr) {
            m_model->appendToFormatedMonitor(text);
        }
    } catch (const std::exception& e) {
        ECS_LOG(ERROR) << e.what();
    }
}

void SensorCallback::rawTrace(const std::vector<char>& bytes)
{
    try {
        const QString text = printable(bytes.data(), bytes.size());
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_model != nullptr) {
            m_model->appendToRawMonitor(text);
        }
    } catch (const std::exception& e) {
        ECS_LOG(ERROR) << e.what();
    }
}

void SensorCallback::detach()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_model = nullptr;
}

} // namespace velmora::ecs::gui
