#include "GUI/Settings/Licenses.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace velmora::ecs::gui {

Licenses::Licenses(QObject* parent) : QObject(parent) {}

QString Licenses::titleOfKey(const QString& key)
{
    if (key == QString::fromUtf8("Лицензия Тарне Ларк")) {
        return tr("Tarne Lark license");
    }
    if (key == QString::fromUtf8("Лицензия конечного пользователя")) {
        return tr("End user license agrement");
    }
    if (key == QString::fromUtf8("Информация о производителе-поставщике")) {
        return tr("ECS manufacturer information");
    }
    if (key == QString::fromUtf8("Лицензия Qt")) {
        return tr("License Qt");
    }
    if (key == QString::fromUtf8("Лицензия BOOST")) {
        return tr("License BOOST");
    }
    if (key == QString::fromUtf8("Лицензия BSD-3-Clause")) {
        return tr("License BSD-3-Clause");
    }
    if (key == QString::fromUtf8("Лицензия шрифта Lato")) {
        return tr("License Lato font");
    }
    return {};
}

bool Licenses::loadLicenses(const QString& path)
{
    if (path.isEmpty()) {
        return false;
    }
    QDir dir(path);
    if (!dir.exists()) {
        return false;
    }
    const QFileInfoList files =
        dir.entryInfoList(QDir::Files | QDir::NoSymLinks | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase);
    for (const QFileInfo& file : files) {
        const QString title = titleOfKey(file.fileName().mid(2));
        if (!title.isEmpty()) {
            m_licenses.emplace_back(title, file.absoluteFilePath());
        }
    }
    emit licensesLoaded();
    return true;
}

QStringList Licenses::getLicensesNames() const
{
    QStringList names;
    for (const auto& license : m_licenses) {
        names << license.first;
    }
    return names;
}

bool Licenses::readText(const QString& path, QString& text)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return false;
    }
    QByteArray bytes = file.readAll();
    const int nul = bytes.indexOf('\0');
    if (nul >= 0) {
        bytes.truncate(nul);
    }
    text = QString::fromUtf8(bytes);
    return true;
}

QString Licenses::getLicense(const QString& lic_name) const
{
    for (const auto& license : m_licenses) {
        if (license.first == lic_name) {
            QString text;
            readText(license.second, text);
            return text;
        }
    }
    return {};
}

QString Licenses::getFirstLicenseText() const
{
    QString text;
    if (m_licenses.empty() || !readText(m_licenses.front().second, text)) {
        return tr("An error occurred while loading license");
    }
    return text;
}

} // namespace velmora::ecs::gui
