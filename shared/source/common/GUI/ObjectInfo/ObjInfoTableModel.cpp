/*
 * Lists either the attributes of a chart feature or five facts about a chart cell as name and
 * value. A non-null m_attributes selects the feature, null the cell rows, and setAtt and setCell
 * switch between them inside a model reset. Feature values are converted to the user's units each
 * time they are read. showAtt opens what lies behind an attribute and sets the mode to 1 for a
 * text file, 2 for a picture and 3 for panel values. The path of the last opened text file is kept
 * so that a new encoding can read it again.
 */
#include "GUI/ObjectInfo/ObjInfoTableModel.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTextCodec>
#include <QTextStream>

#include "Settings/EcsSettings.h"
#include "app/App.h"
#include "logger/Log.h"
#include "sdk/IChartCell.h"
#include "utils/ecsUtils.h"

namespace velmora::ecs::gui {

namespace {

QString inspectedText(const std::wstring& text)
{
    // Chart texts are nearly always within the basic plane: copied straight across, the
    // codec only for the rare character beyond it.
    QString out(static_cast<int>(text.size()), Qt::Uninitialized);
    QChar* data = out.data();
    for (size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<uint32_t>(text[i]);
        // Catches the surrogate range D800 to DFFF and everything above FFFF; E000 to FFFF stays
        // on the fast path. U+1F600, for instance, needs two QChars and would not fit the
        // one-to-one buffer, so the whole text is converted again from its start.
        if (c >= 0xD800 && (c < 0xE000 || c > 0xFFFF)) {
            return QString::fromUcs4(reinterpret_cast<const uint*>(text.data()), static_cast<int>(text.size()));
        }
        data[i] = QChar(static_cast<ushort>(c));
    }
    return out;
}

// The number a value text starts with (leading blanks skipped, the rest ignored).
bool inspectedLeadingNumber(const QString& text, double& number)
{
    // Takes "12", "12.", ".5" and "-1.5e3"; from "3.5 m" it captures "3.5". A text that starts
    // with a letter does not match.
    static const QRegularExpression kNumber(QStringLiteral("^\\s*([+-]?(?:\\d+\\.?\\d*|\\.\\d+)(?:[eE][+-]?\\d+)?)"));
    const QRegularExpressionMatch match = kNumber.match(text);
    if (!match.hasMatch()) {
        return false;
    }
    // Stays false also for a number too large for a double, so the caller never converts an
    // infinity.
    bool ok = false;
    number = match.captured(1).toDouble(&ok);
    return ok;
}

// The fallback stands in only for an attribute that is absent or invalid, and that case is logged
// with the given text.
template <class T>
T readInspectedCellAttribute(const IChartCell& cell, int id, T fallback, const char* what)
{
    QVariant value;
    if (!cell.getAttribute(id, value) || !value.isValid()) {
        ECS_LOG(WARNING) << what;
        return fallback;
    }
    // A value of another type converts; one that does not gives the type's zero.
    return value.value<T>();
}

} // namespace

ObjInfoTableModel::ObjInfoTableModel(QObject* parent) : QAbstractTableModel(parent) {}

int ObjInfoTableModel::rowCount(const QModelIndex& parent) const
{
    if (parent.isValid()) {
        return 0;
    }
    // The 5 must match the number of rows setCell adds. Before a cell is set, data() answers these
    // rows with nothing.
    return m_attributes != nullptr ? static_cast<int>(m_attributes->size()) : 5;
}

int ObjInfoTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : 2;
}

QHash<int, QByteArray> ObjInfoTableModel::roleNames() const
{
    return {{NameRole, "NameRole"}, {ValueRole, "ValueRole"}};
}

QVariant ObjInfoTableModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() < 0) {
        return {};
    }
    const size_t row = static_cast<size_t>(index.row());
    if (m_attributes == nullptr) {
        if (row >= m_cellRows.size()) {
            return {};
        }
        if (role == NameRole) {
            return m_cellRows[row].first;
        }
        if (role == ValueRole) {
            return m_cellRows[row].second;
        }
        return {};
    }
    if (row >= m_attributes->size()) {
        return {};
    }
    const ObjectInspectorFeatureAttribute& attribute = (*m_attributes)[row];
    if (role == NameRole) {
        return inspectedText(attribute.name);
    }
    if (role != ValueRole) {
        return {};
    }
    QString value;
    QString unit;
    defineAndTranslateUnits(attribute, value, unit);
    bool isNumber = false;
    const double number = value.toDouble(&isNumber);
    if (isNumber && value.contains(QLatin1Char('.'))) {
        value = QString::number(number, 'f', 1);
    } else if (attribute.presentationKind == 6) {
        // A value of this kind goes to the panel through showAtt, so its cell stays empty unless
        // it is a decimal number.
        value.clear();
    }
    // A unit is not shown without a value.
    return value.isEmpty() ? QString() : value + unit;
}

// Keeps the pointer and not a copy: the caller must keep the vector alive and unchanged until the
// next setAtt or setCell. Null switches to the cell rows, which are then empty.
void ObjInfoTableModel::setAtt(const std::vector<ObjectInspectorFeatureAttribute>* attributes)
{
    beginResetModel();
    m_cellRows.clear();
    m_attributes = attributes;
    endResetModel();
}

// A null cell leaves the present content in place. The values are turned into texts here, so the
// cell is not needed afterwards.
void ObjInfoTableModel::setCell(const std::shared_ptr<IChartCell>& cell)
{
    if (!cell) {
        return;
    }
    beginResetModel();
    m_attributes = nullptr;
    m_cellRows.clear();

    const bool official = readInspectedCellAttribute<bool>(*cell, 55, false, "failed to get oficial status");
    const int update = readInspectedCellAttribute<int>(*cell, 7, 0, "failed to get update number");
    const int edition = readInspectedCellAttribute<int>(*cell, 6, 0, "failed to get edition number");
    const uint scale = readInspectedCellAttribute<uint>(*cell, 33, 0u, "failed to get compilation scale");
    const qulonglong permitMs = readInspectedCellAttribute<qulonglong>(*cell, 60, 0ull, "failed to get permit expired date");

    m_cellRows.emplace_back(tr("Edition number"), QString::number(edition));
    m_cellRows.emplace_back(tr("Update number"), QString::number(update));
    m_cellRows.emplace_back(tr("Compilation scale"), QString::number(scale));
    m_cellRows.emplace_back(tr("Official"), official ? tr("Yes") : tr("No"));
    // Zero, which is also the fallback of a failed read, shows as "N/D". Other values are
    // milliseconds cut to seconds, 86400500 to 86400, and shown as a date in local time.
    const QString permit =
        permitMs != 0
            ? QDateTime::fromSecsSinceEpoch(static_cast<qint64>(permitMs / 1000)).toString(QStringLiteral("dd.MM.yyyy"))
            : tr("N/D");
    m_cellRows.emplace_back(tr("Permit expired date"), permit);
    endResetModel();
}

// The leading blank belongs to the suffix, because data() joins value and unit directly; signs
// such as the degree and the percent have none. An unknown code gives an empty text.
QString ObjInfoTableModel::unitSuffix(int code) const
{
    switch (code) {
    case 1: return tr(" cbl");
    case 2: return tr(" sm");
    case 3: return tr(" 1/sec");
    case 4: return tr("°");
    case 5: return tr("°");
    case 6: return tr(" fm");
    case 7: return tr(" ft");
    case 8: return tr(" GHz");
    case 9: return tr(" gPa");
    case 10: return tr(" Hz");
    case 11: return tr(" h");
    case 12: return tr(" hh");
    case 13: return tr(" inch");
    case 14: return tr(" kHz");
    case 15: return tr(" km");
    case 16: return tr(" kPa");
    case 17: return tr(" kn");
    case 18: return tr(" MHz");
    case 19: return tr(" m");
    case 20: return tr(" min");
    case 21: return tr(" nm");
    case 22: return tr(" sec");
    case 23: return tr(" M");
    case 24: return tr(" m/sec");
    case 25: return tr(" km/h");
    case 26: return tr(" °C");
    case 27: return tr(" °F");
    case 28: return tr(" K");
    case 29: return tr(" decibar");
    case 30: return tr(" S/m");
    case 31: return tr(" kg");
    case 32: return tr(" t");
    case 33: return tr(" mg");
    case 34: return tr("'");
    case 35: return tr(" mm");
    case 36: return tr(" mm/h");
    case 37: return tr(" bit/sec");
    case 38: return tr(" sm/sec");
    case 39: return tr(" Pa");
    case 40: return tr(" h");
    case 41: return tr(" hh");
    case 42: return tr(" bft");
    case 43: return tr("%");
    case 44: return tr("‰");
    default: return {};
    }
}

// Measure kinds 2 and 3 are a height and a depth and follow the user's unit setting; other kinds
// keep their number and get the unit of their code. Without settings, or with a setting above 1,
// the value stays as delivered and unit is left as the caller passed it.
void ObjInfoTableModel::defineAndTranslateUnits(const ObjectInspectorFeatureAttribute& attribute, QString& value,
                                                QString& unit) const
{
    value = inspectedText(attribute.value);
    if (attribute.measureKind != 2 && attribute.measureKind != 3) {
        const QString suffix = unitSuffix(attribute.unitCode);
        if (!suffix.isEmpty()) {
            unit = suffix;
        }
        return;
    }
    App* app = App::GetInstance();
    settings::EcsSettings* ecs = app != nullptr ? app->ecsSettings() : nullptr;
    if (ecs == nullptr) {
        return;
    }
    using ES = settings::EcsSettings;
    const bool height = attribute.measureKind == 2;
    const uint units = ecs->getSetting(height ? ES::UNITS_HEIGHT : ES::UNITS_DEPTH).toUInt();
    if (units > 1) {
        return;
    }
    // Of the two settings left here, 0 means metres and 1 feet.
    const bool feet = units == 1;
    // Fathoms and feet of a depth have their unit written close to the number.
    const bool closeUnit = !height && (attribute.unitCode == 6 || attribute.unitCode == 7);
    // Null means that no conversion is needed: the text goes on unchanged, only the unit is added.
    double (*convert)(double) = nullptr;
    switch (attribute.unitCode) {
    case 7:
        convert = feet ? nullptr : &ecsUtils::convertFeetsToMeters;
        break;
    case 15:
        if (height) {
            convert = feet ? &ecsUtils::convertKmToFeets : &ecsUtils::convertKmToMeters;
        } else {
            convert = feet ? &ecsUtils::convertMetersToFt : nullptr;
        }
        break;
    case 2:
        if (height) {
            convert = feet ? &ecsUtils::convertCentimetersToFeets : &ecsUtils::convertCentimetersToMeters;
        } else {
            convert = feet ? &ecsUtils::convertMetersToFt : nullptr;
        }
        break;
    case 6:
        if (!height) {
            convert = feet ? &ecsUtils::convertFathomToFeets : &ecsUtils::convertFathomToMeters;
        } else {
            convert = feet ? &ecsUtils::convertMetersToFt : nullptr;
        }
        break;
    default:
        // A code without a case of its own is taken as metres, so only feet need a conversion.
        convert = feet ? &ecsUtils::convertMetersToFt : nullptr;
        break;
    }
    if (convert != nullptr) {
        double number = 0.0;
        if (!inspectedLeadingNumber(value, number)) {
            // Not a measure we can convert: shown as delivered, with no unit claimed for it.
            return;
        }
        // Six decimals guarantee a decimal point, which makes data() round to one place: a result
        // of 60 becomes "60.000000" and shows as "60.0".
        value = QString::number(convert(number), 'f', 6);
    }
    if (closeUnit) {
        unit = feet ? tr("ft") : tr("m");
    } else {
        unit = feet ? tr(" ft") : tr(" m");
    }
}

// False means that nothing was opened, and then mode, text and stored path are as before.
bool ObjInfoTableModel::openTextFile(const QString& path)
{
    if (path.isEmpty()) {
        return false;
    }
    const QFileInfo info(path);
    if (!info.exists()) {
        return false;
    }
    // Directories and devices are refused; reading a device might block or never end.
    if (!info.isFile()) {
        ECS_LOG(WARNING) << "refused to open " << path.toStdString() << ": not a regular file";
        return false;
    }
    // The limit counts bytes here and characters in the read below.
    if (info.size() > kMaxFileSize) {
        ECS_LOG(WARNING) << "refused to open " << path.toStdString() << ": " << info.size() << " bytes";
        return false;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        return false;
    }
    // Stored only once the file is open, so a failed attempt leaves the earlier path for
    // setCurrentCode.
    m_textFilePath = path;
    setMode(1);
    QTextStream stream(&file);
    if (m_currentCode != QLatin1String("Auto")) {
        // A name without a codec leaves the stream on its default one.
        if (QTextCodec* codec = QTextCodec::codecForName(m_currentCode.toLatin1())) {
            stream.setCodec(codec);
        }
        // A chosen encoding must win, so a byte-order mark may not change it.
        stream.setAutoDetectUnicode(false);
    } else {
        stream.setAutoDetectUnicode(true);
    }
    // Read with a bound too: the file may have grown since it was looked at.
    QString text = stream.read(kMaxFileSize);
    // The detected byte-order mark is no part of the text.
    if (text.startsWith(QChar(0xFEFF))) {
        text.remove(0, 1);
    }
    setTextFile(text);
    return true;
}

// Kinds without a case do nothing. For pictures and panel values the content is set before the
// mode, so a view that reacts to modeChanged finds it ready. For a text file openTextFile sets the
// mode, and only if the file opens.
void ObjInfoTableModel::showAtt(int row)
{
    if (m_attributes == nullptr || row < 0 || static_cast<size_t>(row) >= m_attributes->size()) {
        return;
    }
    const ObjectInspectorFeatureAttribute& attribute = (*m_attributes)[static_cast<size_t>(row)];
    switch (attribute.presentationKind) {
    case 1:
        openTextFile(inspectedText(attribute.filePath));
        break;
    case 2:
    case 3:
    case 4:
    case 5:
        // From the local path, so that "#", "?" and "%" stay part of the file name.
        setPicSource(QUrl::fromLocalFile(inspectedText(attribute.filePath)));
        setMode(2);
        break;
    case 6:
        setPanelValues(inspectedText(attribute.value));
        setMode(3);
        break;
    default:
        break;
    }
}

// Reads the file again, because the decoded text cannot simply be decoded anew. Before the first
// file the path is empty and openTextFile returns at once.
void ObjInfoTableModel::setCurrentCode(const QString& code)
{
    if (code == m_currentCode) {
        return;
    }
    m_currentCode = code;
    openTextFile(m_textFilePath);
}

void ObjInfoTableModel::setMode(int mode)
{
    if (mode == m_mode) {
        return;
    }
    m_mode = mode;
    emit modeChanged();
    // Mode 0 drops the text, so opening the same file later announces it again. The picture source
    // and the panel values are kept.
    if (m_mode == 0) {
        setTextFile(QString());
    }
}

// Like the setters below, silent when the value is unchanged, so bound views do not reload for
// nothing.
void ObjInfoTableModel::setTextFile(const QString& text)
{
    if (text == m_textFile) {
        return;
    }
    m_textFile = text;
    emit textFileChanged();
}

void ObjInfoTableModel::setPicSource(const QUrl& source)
{
    if (source == m_picSource) {
        return;
    }
    m_picSource = source;
    emit picSourceChanged();
}

void ObjInfoTableModel::setPanelValues(const QString& values)
{
    if (values == m_panelValues) {
        return;
    }
    m_panelValues = values;
    emit panelValuesChanged();
}

} // namespace velmora::ecs::gui
