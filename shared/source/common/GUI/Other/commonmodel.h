#pragma once

#include <QObject>
#include <QString>

#include <memory>

namespace velmora::ecs::utils {
class TimeSource;
class Timer;
} // namespace velmora::ecs::utils

namespace velmora::ecs::settings {
class EcsSettings;
} // namespace velmora::ecs::settings

namespace velmora::ecs::gui {

// The clock texts, the date format every page prints with, the exit request to the host and
// the pixels of one nautical mile on a chart scene. GUI thread only.
class CommonModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString date READ date NOTIFY dateChanged)
    Q_PROPERTY(QString time READ time NOTIFY timeChanged)

public:
    static constexpr int kTickMs = 1000;

    explicit CommonModel(QObject* parent = nullptr);
    // The clock reads `time`; the source must outlive the model.
    CommonModel(utils::TimeSource& time, QObject* parent);
    ~CommonModel() override;

    Q_INVOKABLE QString getDateFormat() const;
    // The date pattern of a value of the date-format setting.
    static QString dateFormatFor(int setting);
    QString date() const { return m_date; }
    QString time() const { return m_time; }

    // Reads the stored date format and follows its changes.
    void initialize();
    void initialize(settings::EcsSettings* settings);

public slots:
    void exitApp(int exitCode);
    double getOneNmInPixels(const QString& sceneName);

signals:
    void dateChanged();
    void timeChanged();

private:
    void tick();
    void setDate(const QString& date);
    void setTime(const QString& time);

    utils::TimeSource& m_timeSource;
    std::unique_ptr<utils::Timer> m_timer;
    int m_dateFormat = 0;
    QString m_date;
    QString m_time;
};

} // namespace velmora::ecs::gui
