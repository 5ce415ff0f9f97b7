#pragma once

#include <QAbstractTableModel>
#include <QString>
#include <QUrl>

#include <memory>
#include <utility>
#include <vector>

#include "sdk/ObjectInfoRecords.h"

class IChartCell;

namespace velmora::ecs::gui {

// The details page of the chart-object inspector: either the attributes of one picked feature,
// with heights and depths in the navigator's units, or five facts about a chart cell. A double
// click on a file-backed attribute switches the page to the text, picture or tidal-stream view.
//
// The attribute list belongs to the inspector tree's stored pick; the tree detaches it here
// before it releases the pick.
class ObjInfoTableModel : public QAbstractTableModel {
    Q_OBJECT
    Q_PROPERTY(int mode READ mode WRITE setMode NOTIFY modeChanged)
    Q_PROPERTY(QString textFile READ textFile WRITE setTextFile NOTIFY textFileChanged)
    Q_PROPERTY(QUrl picSource READ picSource WRITE setPicSource NOTIFY picSourceChanged)
    Q_PROPERTY(QString panelValues READ panelValues WRITE setPanelValues NOTIFY panelValuesChanged)
public:
    enum Roles { NameRole = Qt::UserRole + 1, ValueRole };

    // Files named by chart data larger than this are not read.
    static constexpr qint64 kMaxFileSize = 4 * 1024 * 1024;

    explicit ObjInfoTableModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

    void setAtt(const std::vector<ObjectInspectorFeatureAttribute>* attributes);
    void setCell(const std::shared_ptr<IChartCell>& cell);
    void defineAndTranslateUnits(const ObjectInspectorFeatureAttribute& attribute, QString& value,
                                 QString& unit) const;

    int mode() const { return m_mode; }
    QString textFile() const { return m_textFile; }
    QUrl picSource() const { return m_picSource; }
    QString panelValues() const { return m_panelValues; }

public slots:
    void showAtt(int row);
    void setCurrentCode(const QString& code);
    void setMode(int mode);
    void setTextFile(const QString& text);
    void setPicSource(const QUrl& source);
    void setPanelValues(const QString& values);

signals:
    void modeChanged();
    void textFileChanged();
    void picSourceChanged();
    void panelValuesChanged();

private:
    // Opens a text file named by chart data and shows it; false (nothing changed) when it is not
    // a readable regular file of at most kMaxFileSize.
    bool openTextFile(const QString& path);
    QString unitSuffix(int code) const;

    const std::vector<ObjectInspectorFeatureAttribute>* m_attributes = nullptr;
    std::vector<std::pair<QString, QString>> m_cellRows;
    int m_mode = 0;
    QString m_textFile;
    QUrl m_picSource;
    QString m_panelValues;
    QString m_currentCode;
    QString m_textFilePath;
};

} // namespace velmora::ecs::gui
