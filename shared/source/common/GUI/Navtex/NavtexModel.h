#pragma once

#include <QAbstractTableModel>
#include <QChar>
#include <QFutureWatcher>
#include <QGeoCoordinate>
#include <QMap>
#include <QString>
#include <QStringList>

#include <memory>
#include <mutex>
#include <vector>

#include "navtex/INavtex.h"

namespace velmora::ecs::gui {

class NavtexSortFilterProxyModel;
class QmlNavtexMessage;

// The NAVTEX messages the NAVTEX module stores, one row each, through a sorting and filtering
// proxy that the pages show; the message being read; the reception filters per frequency; and
// the hand-over of a message's positions and text to the user-chart object being edited. The
// positions are found by the module on a pool job; its result comes back to the GUI thread,
// where the model and everything it hands on live.
class NavtexModel : public QAbstractTableModel {
    Q_OBJECT
    Q_PROPERTY(bool parsingActive READ parsingActive WRITE setParsingActive NOTIFY parsingActiveChanged)

public:
    enum Roles {
        IndexRole = Qt::UserRole + 1, // 257
        TransmitterRole,
        SubjectRole,
        NumberRole,
        FrequencyRole,
        DateTimeRole,
        StatusRole,
        UnreadRole, // 264
    };
    Q_ENUM(Roles)

    static constexpr int kColumns = 7;
    static const char* const kParseThreadName; // "NavtexM parse msg"

    explicit NavtexModel(QObject* parent = nullptr);
    // Waits for a parse still running.
    ~NavtexModel() override;

    bool initialize();

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    Q_INVOKABLE QHash<int, QByteArray> roleNames() const override;

    Q_INVOKABLE QStringList subjects() const;
    Q_INVOKABLE QStringList frequencies() const;
    // The filter of the frequency as two texts, the stations then the subjects; empty when it
    // cannot be read.
    Q_INVOKABLE QStringList getFilters(int freq) const;
    Q_INVOKABLE bool setFilters(int freq, const QString& t_filter, const QString& s_filter);
    // Every stored message, also those the filters hide.
    Q_INVOKABLE void deleteAll();
    Q_INVOKABLE void setEditedText(const QString& text);

    bool parsingActive() const { return m_parsingActive; }
    // Lowering the flag delivers the parse result: the positions to the object editor, or the
    // notice that there were none.
    void setParsingActive(bool active);

    // The subject text of a message code's subject letter.
    QString subjectText(QChar letter) const;

public slots:
    bool refreshHeaders();
    bool removeMessage(int row);
    bool loadMessage(int row);
    QObject* getReadMessage() const;
    QObject* getSortFilterProxyModel() const;
    void sortColumn(int column, const QString& role, Qt::SortOrder order);
    bool infoToUO();
    bool parseCoordsToUO();

signals:
    void messageLoaded();
    void parsingActiveChanged();
    void showInfo(QString info);

private:
    struct ParseJob;
    // The header's id behind a row of the proxy; false for a row it does not have.
    bool idOfRow(int row, uint32_t& id) const;
    static void asyncParseMessage(const std::shared_ptr<ParseJob>& job);
    void onParseFinished();

    NavtexSortFilterProxyModel* m_proxy = nullptr;
    std::vector<velmora::NavtexMessageHeader> m_headers;
    QmlNavtexMessage* m_readMessage = nullptr;
    QString m_editedText;
    mutable std::mutex m_mutex;
    bool m_parsingActive = false;
    QMap<int, QString> m_frequencies;
    QMap<QChar, QString> m_subjects;
    std::shared_ptr<ParseJob> m_parseJob;
    QFutureWatcher<void> m_parseWatcher;
};

} // namespace velmora::ecs::gui
