#include "GUI/Other/TableViewManager.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>
#include <limits>

#include "Settings/Settings.h"
#include "app/App.h"
#include "logger/Log.h"
#include "utils/DeferredFileWriter.h"
#include "utils/WholeFile.h"

namespace velmora::ecs::gui {

const QString TableViewManager::kTableViewSettingsFolder = QStringLiteral("TableViewConfig");

namespace {

const QString kWidthsKey = QStringLiteral("columnWidths");
const QString kVersionKey = QStringLiteral("version");
const QString kVersion = QStringLiteral("1.0");
const QString kSuffix = QStringLiteral(".json");

// A whole number within the int range, else 0.
int widthOf(double value)
{
    if (!std::isfinite(value) || value != std::trunc(value) || value < std::numeric_limits<int>::min() ||
        value > std::numeric_limits<int>::max()) {
        return 0;
    }
    return static_cast<int>(value);
}

} // namespace

TableViewManager::TableViewManager(QObject* parent)
    : QObject(parent), m_writer(std::make_unique<utils::DeferredFileWriter>("TableWidths"))
{
}

TableViewManager::~TableViewManager() { flush(); }

void TableViewManager::flush() { m_writer->flush(); }

bool TableViewManager::isValidTableId(const QString& tableId)
{
    if (tableId == QLatin1String(".") || tableId == QLatin1String("..") || tableId.startsWith(QLatin1Char('.'))) {
        return false;
    }
    for (const QChar c : tableId) {
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c.category() == QChar::Other_Control) {
            return false;
        }
    }
    return true;
}

QString TableViewManager::folderPath()
{
    App* app = App::GetInstance();
    settings::Settings* root = app != nullptr ? app->GetSettings() : nullptr;
    if (root == nullptr) {
        return {};
    }
    // The widths are the user's: without a user directory there is no place for them (and
    // never the process's working directory).
    const QString userDirectory = root->getCurrentUserDir();
    if (userDirectory.isEmpty()) {
        return {};
    }
    return userDirectory + kTableViewSettingsFolder + QDir::separator();
}

QVector<int> TableViewManager::getColumnsWidth(const QString& tableId) const
{
    if (!isValidTableId(tableId)) {
        ECS_LOG(ERROR) << "refused table identifier: " << tableId.toStdString();
        return {};
    }
    const QString folder = folderPath();
    if (folder.isEmpty()) {
        return {};
    }
    const QString path = folder + tableId + kSuffix;
    QByteArray contents;
    // A write still on its way is what the file is going to hold.
    const bool pending = m_writer->pendingContents(path, contents);
    if (!pending && !QDir(folder).exists()) {
        return {};
    }
    QString readError;
    // Never through a link, never blocked on a FIFO: the next save writes a file there.
    if (!pending && utils::WholeFile::read(path, contents, readError) != utils::WholeFile::ReadResult::Read) {
        ECS_LOG(ERROR) << "Не удалось открыть файл для чтения:" << path.toStdString();
        return {};
    }
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(contents, &error);
    if (document.isNull()) {
        ECS_LOG(ERROR) << "Неверный JSON формат в файле:" << path.toStdString();
        return {};
    }
    const QJsonValue widthsValue = document.object().value(kWidthsKey);
    if (!widthsValue.isArray()) {
        ECS_LOG(ERROR) << "Файл не содержит данных о ширине столбцов";
        return {};
    }
    QVector<int> widths;
    for (const QJsonValue& value : widthsValue.toArray()) {
        if (value.isDouble()) {
            widths.append(widthOf(value.toDouble()));
        }
    }
    return widths;
}

void TableViewManager::setColumnsWidth(const QString& tableId, const QVector<int>& widths) const
{
    if (!isValidTableId(tableId)) {
        ECS_LOG(ERROR) << "refused table identifier: " << tableId.toStdString();
        return;
    }
    const QString folder = folderPath();
    if (folder.isEmpty()) {
        return;
    }
    if (!QDir(folder).exists()) {
        QDir().mkdir(folder);
    }
    const QString path = folder + tableId + kSuffix;
    QJsonArray array;
    for (int width : widths) {
        array.append(width);
    }
    QJsonObject object;
    object.insert(kWidthsKey, array);
    object.insert(kVersionKey, kVersion);
    const QByteArray contents = QJsonDocument(object).toJson(QJsonDocument::Indented);

    // Written whole: a crash must not leave half a file. The disk's work (sync and rename)
    // happens on the writer's thread; a failure is logged there.
    m_writer->write(path, contents);
}

} // namespace velmora::ecs::gui
