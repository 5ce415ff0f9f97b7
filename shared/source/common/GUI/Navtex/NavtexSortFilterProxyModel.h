#pragma once

#include <QSortFilterProxyModel>
#include <QString>

namespace velmora::ecs::gui {

// The NAVTEX message list as the user sees it: rows whose station, frequency and subject texts
// contain the chosen texts ("All" passes everything, as does the empty text before a choice),
// sorted by the model's sort role.
class NavtexSortFilterProxyModel : public QSortFilterProxyModel {
    Q_OBJECT
public:
    explicit NavtexSortFilterProxyModel(QObject* parent = nullptr);

    Q_INVOKABLE void setTransmitter(const QString& text);
    Q_INVOKABLE void setFrequency(const QString& text);
    Q_INVOKABLE void setSubject(const QString& text);

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;
    bool lessThan(const QModelIndex& left, const QModelIndex& right) const override;

private:
    bool passes(const QString& filter, int sourceRow, const QModelIndex& sourceParent, int role) const;

    QString m_transmitter;
    QString m_frequency;
    QString m_subject;
};

} // namespace velmora::ecs::gui
