#pragma once

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QString>
#include <QStringList>

// The volumes that tests/support/with-test-media.sh mounts in the test's own mount namespace,
// standing in for USB sticks: exports write only onto a medium mounted now.
namespace ecs_test {

// The media directory of the script's volumes; empty when the test runs without the script.
inline QString testMediaDirectory()
{
    return qEnvironmentVariable("ECS_TEST_MEDIA");
}

inline bool haveTestMedia()
{
    return !testMediaDirectory().isEmpty();
}

// The roomy volume.
inline QString testStick()
{
    return haveTestMedia() ? testMediaDirectory() + "/stick" : QString();
}

// The system root whose media directory holds the volumes. A started application moves the
// system root into its own directory; a media test puts it back.
inline void useTestMediaSystemRoot()
{
    if (haveTestMedia()) {
        qputenv("ECS_SYSTEM_ROOT", QFileInfo(testMediaDirectory()).path().toUtf8());
    }
}

// The test media's system root for one scope, the one before it afterwards.
class TestMediaSystemRoot {
public:
    TestMediaSystemRoot() : m_before(qgetenv("ECS_SYSTEM_ROOT")) { useTestMediaSystemRoot(); }
    ~TestMediaSystemRoot() { qputenv("ECS_SYSTEM_ROOT", m_before); }
    TestMediaSystemRoot(const TestMediaSystemRoot&) = delete;
    TestMediaSystemRoot& operator=(const TestMediaSystemRoot&) = delete;

private:
    QByteArray m_before;
};

// Everything on the roomy volume removed, the volume itself kept.
inline void emptyTestStick()
{
    const QString stick = testStick();
    if (stick.isEmpty()) {
        return;
    }
    QDir dir(stick);
    for (const QString& name : dir.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System)) {
        const QString path = dir.filePath(name);
        if (QFileInfo(path).isDir() && !QFileInfo(path).isSymLink()) {
            QDir(path).removeRecursively();
        } else {
            QFile::remove(path);
        }
    }
}

inline bool runMountTool(const QString& program, const QStringList& arguments)
{
    QProcess tool;
    tool.setProcessChannelMode(QProcess::MergedChannels);
    tool.start(program, arguments);
    return tool.waitForFinished(30000) && tool.exitStatus() == QProcess::NormalExit && tool.exitCode() == 0;
}

// A stick of the test's own, plugged in beside the script's volumes and pulled out when the
// test says so: what a navigator does between choosing a medium and pressing "Export".
class PluggedStick {
public:
    explicit PluggedStick(const QString& name = QStringLiteral("pulled"), int megabytes = 16)
        : m_path(testMediaDirectory() + "/" + name)
    {
        if (!haveTestMedia() || !QDir().mkpath(m_path)) {
            return;
        }
        m_mounted = runMountTool(
            "mount", {"-t", "tmpfs", "-o", QStringLiteral("size=%1m,mode=0777").arg(megabytes), name, m_path});
    }
    ~PluggedStick()
    {
        pull();
        QDir().rmdir(m_path);
    }
    PluggedStick(const PluggedStick&) = delete;
    PluggedStick& operator=(const PluggedStick&) = delete;

    QString path() const { return m_path; }
    bool mounted() const { return m_mounted; }
    // Unmounts the volume; its bare mount directory stays on the disk below, empty.
    bool pull()
    {
        if (m_mounted && runMountTool("umount", {m_path})) {
            m_mounted = false;
        }
        return !m_mounted;
    }
    // Whatever lies in the bare mount directory once the stick is gone.
    QStringList leftBehind() const
    {
        return QDir(m_path).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
    }

private:
    QString m_path;
    bool m_mounted = false;
};

} // namespace ecs_test
