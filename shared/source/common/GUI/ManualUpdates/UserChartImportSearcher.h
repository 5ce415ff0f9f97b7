#pragma once

#include <QObject>
#include <QString>

#include <atomic>

namespace velmora::ecs::gui {

// Walks the mounted media for user-chart exchange files on a thread of its own and hands each
// one over the moment it is found. Only the running flag is shared with the GUI thread.
class UserChartImportSearcher : public QObject {
    Q_OBJECT
public:
    explicit UserChartImportSearcher(QObject* parent = nullptr);

    bool isRunning() const { return m_running.load(); }

public slots:
    void search();
    // Called straight from the GUI thread while the walk keeps the search thread busy.
    void stopSearch();

signals:
    void resultFound(QString path);
    void searchFinished();

private:
    void walk(const QString& root);

    std::atomic<bool> m_running{true};
};

} // namespace velmora::ecs::gui
