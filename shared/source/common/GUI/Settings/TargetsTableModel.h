#pragma once

#include <QAbstractTableModel>
#include <QStringList>

#include <atomic>
#include <memory>
#include <vector>

class ITarget;
class QQmlContext;

namespace velmora::ecs::gui {

class TargetsTableProxyModel;

// Every target the console knows, one row each: the AIS targets without ASM objects, then the
// ARPA targets, then the distress radio stations, each group in its source's order. The rows
// change only in refresh and shutdown, on the GUI thread.
class TargetsTableModel : public QAbstractTableModel {
    Q_OBJECT
    Q_PROPERTY(int mode READ mode WRITE setMode NOTIFY modeChanged)
    Q_PROPERTY(bool aisMessagesLogicEnabled READ aisMessagesLogicEnabled WRITE setAisMessagesLogicEnabled NOTIFY
                   aisMessagesLogicEnabledChanged)
    Q_PROPERTY(int selectedRow READ selectedRow WRITE setSelectedRow NOTIFY selectedRowChanged)
public:
    enum Roles {
        NameRole = Qt::UserRole + 1, // 257
        CallSignRole,
        DistRole,
        BrgRole,
        CpaRole,
        TcpaRole,
        TcpaDoubleRole,
        CogRole,
        SogRole,
        HdgRole,
        LatRole,
        LonRole,
        SourceRole,
        IndexRole,
        HasDetailedInfoRole,
        NumberRole,
        HasUnreadMessageRole // 273
    };
    Q_ENUM(Roles)

    static constexpr int kColumns = 12;

    explicit TargetsTableModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    void initialize(QQmlContext* context);
    virtual void shutdown();

    int mode() const { return m_mode; }
    bool aisMessagesLogicEnabled() const { return m_aisMessagesLogicEnabled; }
    int selectedRow() const { return m_selectedRow; }
    void setSelectedRow(int row);
    TargetsTableProxyModel* proxy() const { return m_proxy; }
    std::shared_ptr<ITarget> target(int row) const;

    Q_INVOKABLE void selectTargetFromTable(unsigned row);

    // The text of a TCPA in minutes, as the table shows it.
    static QString tcpaText(double minutes);

public slots:
    bool refresh();
    void centerOnTarget(int rowIndex);
    QStringList getTargetDetailedInfo(std::shared_ptr<ITarget> target);
    void setMode(int mode);
    void openTargetDetailedInfoPageByIndex(int index);
    void openSelectedTargetDetailedInfo();
    void setAisMessagesLogicEnabled(bool enabled);

signals:
    void modeChanged(int mode);
    void aisMessagesLogicEnabledChanged(bool aisMessagesLogicEnabled);
    void selectedRowChanged();
    void targetDetailedInfoChanged(QStringList info);

private:
    // Puts the new rows in place inside the matching insert or remove announcement.
    void replaceRows(std::vector<std::shared_ptr<ITarget>> rows);
    void updateSelectedRow();

    std::atomic<bool> m_running{true};
    TargetsTableProxyModel* m_proxy = nullptr;
    bool m_aisMessagesLogicEnabled = false;
    std::vector<std::shared_ptr<ITarget>> m_rows;
    int m_mode = 0;
    int m_selectedRow = -1;
};

} // namespace velmora::ecs::gui
