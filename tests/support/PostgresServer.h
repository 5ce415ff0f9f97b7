#pragma once

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QUuid>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <pwd.h>
#include <sys/socket.h>
#include <unistd.h>

// A PostgreSQL 15 server of the test's own, in a temporary directory, on a free loopback
// port: initdb and pg_ctl from where Debian puts them. When the tests run as root, as CI
// does, the directory belongs to the postgres user and every server command runs as that
// user, since the server refuses to run as root. Password authentication over TCP, the
// password given to the client only through PGPASSWORD.
class PostgresServer {
public:
    static constexpr const char* kBinDir = "/usr/lib/postgresql/15/bin";
    static constexpr const char* kUser = "ecs";
    static constexpr const char* kPassword = "routes-test-password";

    ~PostgresServer() { stop(); }

    // Whether the postgresql-15 package is installed; without it the tests are skipped.
    static bool packageInstalled()
    {
        QProcess query;
        query.start(QStringLiteral("dpkg-query"), {QStringLiteral("-W"), QStringLiteral("-f=${Status}"),
                                                    QStringLiteral("postgresql-15")});
        if (!query.waitForFinished(30000)) {
            return false;
        }
        return query.exitCode() == 0 && query.readAllStandardOutput().contains("install ok installed");
    }

    bool start(QString& error)
    {
        if (!m_dir.isValid()) {
            error = QStringLiteral("no temporary directory");
            return false;
        }
        for (const char* program : {"initdb", "pg_ctl"}) {
            if (!QFile::exists(bin(program))) {
                error = QStringLiteral("%1 is missing although postgresql-15 is installed").arg(bin(program));
                return false;
            }
        }
        const QString passwordFile = m_dir.filePath(QStringLiteral("pwfile"));
        {
            QFile file(passwordFile);
            if (!file.open(QIODevice::WriteOnly) || file.write(kPassword) < 0) {
                error = QStringLiteral("cannot write %1").arg(passwordFile);
                return false;
            }
        }
        QFile::setPermissions(passwordFile, QFile::ReadOwner | QFile::WriteOwner);
        if (geteuid() == 0) {
            const passwd* postgres = getpwnam("postgres");
            if (postgres == nullptr) {
                error = QStringLiteral("running as root, but there is no postgres user to run the server as");
                return false;
            }
            for (const QString& path : {m_dir.path(), passwordFile}) {
                if (chown(QFile::encodeName(path).constData(), postgres->pw_uid, postgres->pw_gid) != 0) {
                    error = QStringLiteral("cannot give %1 to the postgres user").arg(path);
                    return false;
                }
            }
        }
        m_port = freePort();
        if (m_port <= 0) {
            error = QStringLiteral("no free loopback port");
            return false;
        }
        QString output;
        if (!run(QStringLiteral("initdb"),
                 {QStringLiteral("-D"), dataDir(), QStringLiteral("-U"), QString::fromLatin1(kUser),
                  QStringLiteral("--pwfile=") + passwordFile, QStringLiteral("--auth-local=trust"),
                  QStringLiteral("--auth-host=scram-sha-256"), QStringLiteral("-E"), QStringLiteral("UTF8"),
                  QStringLiteral("--no-locale"), QStringLiteral("--no-instructions")},
                 output)) {
            error = QStringLiteral("initdb failed: ") + output;
            return false;
        }
        // Connections are logged, so that a test can see how a client authenticated.
        const QString options = QStringLiteral("-c listen_addresses=127.0.0.1 -p %1 -c unix_socket_directories=%2 "
                                               "-c log_connections=on")
                                    .arg(m_port)
                                    .arg(m_dir.path());
        if (!run(QStringLiteral("pg_ctl"),
                 {QStringLiteral("-D"), dataDir(), QStringLiteral("-w"), QStringLiteral("-t"), QStringLiteral("60"),
                  QStringLiteral("-l"), m_dir.filePath(QStringLiteral("server.log")), QStringLiteral("-o"), options,
                  QStringLiteral("start")},
                 output)) {
            QFile log(m_dir.filePath(QStringLiteral("server.log")));
            log.open(QIODevice::ReadOnly);
            error = QStringLiteral("pg_ctl start failed: ") + output + QString::fromLocal8Bit(log.readAll());
            return false;
        }
        m_running = true;
        qputenv("PGPASSWORD", kPassword);
        return true;
    }

    void stop()
    {
        if (!m_running) {
            return;
        }
        m_running = false;
        QString output;
        run(QStringLiteral("pg_ctl"),
            {QStringLiteral("-D"), dataDir(), QStringLiteral("-m"), QStringLiteral("fast"), QStringLiteral("-w"),
             QStringLiteral("stop")},
            output);
    }

    int port() const { return m_port; }
    // What the server logged so far.
    QString serverLog() const
    {
        QFile log(m_dir.filePath(QStringLiteral("server.log")));
        return log.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(log.readAll()) : QString();
    }

    QString url(const QString& database) const
    {
        return QStringLiteral("postgresql://%1@127.0.0.1:%2/%3").arg(QString::fromLatin1(kUser)).arg(m_port).arg(database);
    }

    // A new empty database on the server.
    bool createDatabase(const QString& name, QString& error)
    {
        const QString connection = QStringLiteral("postgres-admin-") + QUuid::createUuid().toString(QUuid::Id128);
        bool ok = false;
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), connection);
            db.setHostName(QStringLiteral("127.0.0.1"));
            db.setPort(m_port);
            db.setUserName(QString::fromLatin1(kUser));
            db.setDatabaseName(QStringLiteral("postgres"));
            if (!db.open()) {
                error = db.lastError().text();
            } else {
                QSqlQuery query(db);
                ok = query.exec(QStringLiteral("CREATE DATABASE \"%1\"").arg(name));
                if (!ok) {
                    error = query.lastError().text();
                }
            }
        }
        QSqlDatabase::removeDatabase(connection);
        return ok;
    }

private:
    QString bin(const char* program) const { return QString::fromLatin1(kBinDir) + QLatin1Char('/') + QLatin1String(program); }
    QString dataDir() const { return m_dir.filePath(QStringLiteral("data")); }

    bool run(const QString& program, const QStringList& arguments, QString& output)
    {
        QProcess process;
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.setWorkingDirectory(m_dir.path());
        if (geteuid() == 0) {
            process.start(QStringLiteral("runuser"),
                          QStringList{QStringLiteral("-u"), QStringLiteral("postgres"), QStringLiteral("--"),
                                      bin(program.toLatin1().constData())} +
                              arguments);
        } else {
            process.start(bin(program.toLatin1().constData()), arguments);
        }
        const bool finished = process.waitForFinished(120000);
        output = QString::fromLocal8Bit(process.readAll());
        if (!finished) {
            process.kill();
            process.waitForFinished();
            output += QStringLiteral(" (timed out)");
            return false;
        }
        return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    }

    static int freePort()
    {
        const int fd = socket(AF_INET, SOCK_STREAM, 0);
        if (fd < 0) {
            return -1;
        }
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = 0;
        socklen_t length = sizeof address;
        int port = -1;
        if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
            getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
            port = ntohs(address.sin_port);
        }
        close(fd);
        return port;
    }

    QTemporaryDir m_dir;
    int m_port = 0;
    bool m_running = false;
};
