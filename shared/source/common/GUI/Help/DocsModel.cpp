#include "GUI/Help/DocsModel.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

#include "utils/SystemPaths.h"

namespace velmora::ecs::gui {

namespace {

// The manual's display name from its meta.json, or empty when the folder is no manual.
QString manualName(const QDir& folder)
{
    QFile meta(folder.filePath(QStringLiteral("meta.json")));
    if (!meta.open(QIODevice::ReadOnly | QIODevice::Text)) {
        return {};
    }
    const QByteArray bytes = meta.readAll();
    meta.close();
    const QJsonDocument document = QJsonDocument::fromJson(bytes);
    if (document.isNull() || !document.isObject()) {
        return {};
    }
    const QJsonObject object = document.object();
    if (!object.contains(QStringLiteral("name"))) {
        return {};
    }
    return object.value(QStringLiteral("name")).toString();
}

} // namespace

DocsModel::DocsModel(QObject* parent) : QObject(parent) {}

QStringList DocsModel::getManuals() const
{
    const QDir help(systemPath(QStringLiteral("/opt/velmora/zephra/share/help")));
    if (!help.exists()) {
        return {};
    }
    QStringList manuals;
    const QFileInfoList folders = help.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase);
    for (const QFileInfo& info : folders) {
        const QDir folder(info.absoluteFilePath());
        const QString name = manualName(folder);
        if (name.isEmpty()) {
            continue;
        }
        const QFileInfo index(folder.filePath(QStringLiteral("index.html")));
        if (!index.exists()) {
            continue;
        }
        manuals << name + QLatin1Char(';') + index.absoluteFilePath();
    }
    return manuals;
}

} // namespace velmora::ecs::gui
