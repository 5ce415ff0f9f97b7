#include "GUI/ManualUpdates/UserChartImportSearcher.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>

#include <exception>

#include "logger/Log.h"
#include "utils/SystemPaths.h"

namespace velmora::ecs::gui {

UserChartImportSearcher::UserChartImportSearcher(QObject* parent) : QObject(parent) {}

void UserChartImportSearcher::stopSearch()
{
    m_running.store(false);
}

void UserChartImportSearcher::search()
{
    try {
        const QStringList roots{systemPath(QStringLiteral("/media"))};
        for (const QString& root : roots) {
            if (!m_running.load()) {
                break;
            }
            walk(root);
        }
    } catch (const std::exception& e) {
        ECS_LOG(ERROR) << e.what();
    }
    emit searchFinished();
}

void UserChartImportSearcher::walk(const QString& root)
{
    // The default filter leaves hidden entries out, so hidden directories are not entered;
    // symbolic links to directories are not followed, so a loop of links cannot hold the walk.
    QDirIterator it(root, QDirIterator::Subdirectories);
    while (m_running.load() && it.hasNext()) {
        const QString path = it.next();
        const QFileInfo info = it.fileInfo();
        if (info.isDir()) {
            continue;
        }
        if (info.fileName().contains(QLatin1String(".db3"), Qt::CaseInsensitive)) {
            emit resultFound(info.absoluteFilePath());
        }
    }
}

} // namespace velmora::ecs::gui
