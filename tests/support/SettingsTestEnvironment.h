#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>
#include <QTemporaryDir>

#include <memory>

#include "logger/LoggerStandIn.h"
#include "logger/Log.h"

#include <ostream>

// Readable failure messages for Qt texts.
inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace ecs_test {

// A private configuration directory and a logger that captures every line.
class SettingsTestEnvironment {
public:
    SettingsTestEnvironment() : m_logger(std::make_shared<platform::LoggerStandIn>())
    {
        velmora::logger::LOG::setLogger(m_logger);
    }
    ~SettingsTestEnvironment() { velmora::logger::LOG::setLogger({}); }

    // The directory as the settings root passes it: ending with a separator.
    QString directory() const { return m_dir.path() + QLatin1Char('/'); }
    QString path(const QString& name) const { return directory() + name; }
    platform::LoggerStandIn& log() { return *m_logger; }

    void write(const QString& name, const QByteArray& contents) const
    {
        QFile file(path(name));
        file.open(QIODevice::WriteOnly | QIODevice::Truncate);
        file.write(contents);
    }
    QByteArray read(const QString& name) const { return readPath(path(name)); }
    QJsonObject readObject(const QString& name) const { return QJsonDocument::fromJson(read(name)).object(); }

    static QByteArray readPath(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

private:
    QTemporaryDir m_dir;
    std::shared_ptr<platform::LoggerStandIn> m_logger;
};

} // namespace ecs_test
