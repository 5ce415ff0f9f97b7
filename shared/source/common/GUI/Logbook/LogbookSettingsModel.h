#pragma once

#include <QStringList>

#include <optional>
#include <vector>

#include "GUI/Logbook/LogbookBaseModel.h"
#include "logbook/LogRecords.h"

namespace velmora::ecs::gui {

// The settings journal: the settings records of the page's span as a transposed table, one
// row per recorded setting, one column per record, 20 records a page.
class LogbookSettingsModel : public LogbookBaseModel {
    Q_OBJECT
    Q_PROPERTY(int currPageNumb READ currPageNumb WRITE setCurrPageNumb NOTIFY currPageNumbChanged)
    Q_PROPERTY(int totalPages READ totalPages WRITE setTotalPages NOTIFY totalPagesChanged)

public:
    static constexpr int kRows = 43;
    static constexpr int kRecordsPerPage = 20;
    static constexpr int kCaptionRole = 256;

    explicit LogbookSettingsModel(QObject* parent = nullptr);
    ~LogbookSettingsModel() override;

    bool initialize() override { return true; }
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

    int currPageNumb() const { return m_currPage; }
    int totalPages() const { return m_totalPages; }

    static QString caption(int row);
    // The value text of one row of a record; a list of names for the display-group rows.
    static QVariant valueOf(const LogRecordSettings& record, int row);

public slots:
    QString getColumnTitle(int index) const;
    QString getTooltip(int index) const;
    void setCurrPageNumb(int currPageNumb);
    void setTotalPages(int totalPages);

signals:
    void resetTable();
    void currPageNumbChanged(int currPageNumb);
    void totalPagesChanged(int totalPages);

protected:
    void asyncRefresh() override;
    void resetView() override;

private:
    // GUI thread only.
    std::vector<LogRecordSettingsAll> m_all;
    std::vector<LogRecordSettingsAll> m_page;
    // The refresh job's result, under the page mutex until the GUI thread takes it over.
    std::optional<std::vector<LogRecordSettingsAll>> m_fresh;
    int m_currPage = 0;
    int m_totalPages = 0;
};

} // namespace velmora::ecs::gui
