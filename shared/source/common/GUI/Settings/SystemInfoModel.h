#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

namespace velmora::ecs::gui {

// The system information page: the application's name and version, the chart engine's
// presentation library, this console's SFI (talker of the data server + four-digit number held
// by the sensor manager, also written to the node file and announced to the other consoles),
// the removable media for the export dialogs and the loudspeaker volume.
class SystemInfoModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString applicationName READ applicationName WRITE setApplicationName NOTIFY applicationNameChanged)
    Q_PROPERTY(QString sfiTalker READ sfiTalker NOTIFY sfiTalkerChanged)

public:
    static constexpr int kProgramTimeoutMs = 30000;

    explicit SystemInfoModel(QObject* parent = nullptr);

    QString applicationName() const { return m_applicationName; }
    QString sfiTalker() const;

    // Writes talker + number to the node file, whole or not at all.
    void updateSfi();
    void initialize();

    // The number field's rule: three digits, then one of 0 to 8. Only such a number is applied,
    // so that the keystrokes on the way to it reach neither the sensor manager nor the other
    // consoles.
    static bool isCompleteSfiNumber(const QString& number);

    // How long one run of the volume program may take; tests shorten it.
    void setProgramTimeout(int milliseconds) { m_programTimeoutMs = milliseconds; }

public slots:
    void setApplicationName(QString applicationName);
    void setSfiTalker(QString sfiTalker);
    QString getSfiNumber();
    void setSfiNumber(QString sfi);
    QString getPresLib();
    QStringList getMedia();
    int getVolumeLevel();
    void setVolumeLevel(int volumeLevel);

signals:
    void applicationNameChanged(QString applicationName);
    void sfiTalkerChanged(QString sfiTalker);
    void sfiChanged();

private:
    void onTalkerChanged();
    // Runs the volume program with `arguments`; its standard output, empty when it did not
    // start or end within the limit.
    QByteArray runVolumeProgram(const QStringList& arguments, bool& finished);

    QString m_applicationName;
    int m_programTimeoutMs = kProgramTimeoutMs;
    bool m_talkerConnected = false;
};

} // namespace velmora::ecs::gui
