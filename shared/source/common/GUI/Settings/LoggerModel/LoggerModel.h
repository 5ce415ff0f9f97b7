#pragma once

#include <QFuture>
#include <QObject>
#include <QString>

#include <memory>

namespace velmora::ecs::gui {

class GuiLogger;

// The system-log page: where and from which severity on the console's logger writes, the live
// trace of the accepted lines, and the export of the console's journal to a removable medium
// as a compressed tar archive.
class LoggerModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool isBusy READ isBusy NOTIFY isBusyChanged)
    Q_PROPERTY(bool isWatching READ isWatching NOTIFY isWatchingChanged)

public:
    static constexpr int kProgramTimeoutMs = 30000;

    explicit LoggerModel(QObject* parent = nullptr);
    ~LoggerModel() override;

    bool isBusy() const { return m_isBusy; }
    bool isWatching() const;

    // How long the journal dump may take to start and to end; tests shorten it.
    void setProgramTimeout(int milliseconds) { m_programTimeoutMs = milliseconds; }

    Q_INVOKABLE QString getLoggerType() const;
    Q_INVOKABLE void setLoggerType(QString type);
    Q_INVOKABLE int getLoggerSeverity() const;
    Q_INVOKABLE void setLoggerSeverity(int severity);
    Q_INVOKABLE void log(int severity, QString msg);
    Q_INVOKABLE void watchSystemlog();
    Q_INVOKABLE void stopWatchingSystemlog();
    Q_INVOKABLE void exportSystemLog(QString media);

signals:
    void isBusyChanged();
    void isWatchingChanged();
    void newLogRecord(QString rec);

private:
    // The export task, on the global pool: its outcome text for the page.
    QString runExport(const QString& media, int timeoutMs);
    void setBusy(bool busy);

    std::shared_ptr<GuiLogger> m_guiLogger;
    bool m_isBusy = false;
    int m_programTimeoutMs = kProgramTimeoutMs;
    QFuture<void> m_export;
};

} // namespace velmora::ecs::gui
