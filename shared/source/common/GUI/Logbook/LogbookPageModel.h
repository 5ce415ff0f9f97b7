#pragma once

#include <QFuture>
#include <QtConcurrent/QtConcurrentRun>

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

#include "GUI/Logbook/LogbookBaseModel.h"
#include "logbook/ILogBook.h"
#include "logger/Log.h"

namespace velmora::ecs::gui {

// A logbook page whose table is one list of records of one kind: the rows the views read, the
// rows a refresh job fills, the refresh job itself and the show toggle. The page adds its roles,
// its texts and what it draws.
template <typename Record>
class LogbookPageModel : public LogbookBaseModel {
public:
    LogbookPageModel(int columns, QObject* parent) : LogbookBaseModel(parent), m_columnCount(columns) {}
    ~LogbookPageModel() override { m_releaseTask.waitForFinished(); }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override
    {
        return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
    }
    int columnCount(const QModelIndex& parent = QModelIndex()) const override
    {
        return parent.isValid() ? 0 : m_columnCount;
    }

protected:
    // Reads the page's records of the span into `rows`; false when the logbook refused.
    using Select = std::function<bool(ILogBook& logbook, const Span& span, std::vector<Record>& rows)>;

    // The row an index of this table names, or null.
    const Record* rowAt(const QModelIndex& index) const
    {
        if (!index.isValid() || index.parent().isValid() || index.row() < 0 ||
            static_cast<size_t>(index.row()) >= m_rows.size()) {
            return nullptr;
        }
        return &m_rows[static_cast<size_t>(index.row())];
    }

    // The body of a refresh job. A refused select still replaces the rows (with what it gave);
    // `failedLine` null: the refusal is not logged.
    void refreshRows(const char* threadName, const char* closedLine, const char* failedLine, const Select& select)
    {
        nameThread(threadName);
        emit busyChanged(true);
        const Span span = this->span();
        if (std::shared_ptr<ILogBook> logbook = openLogbook(closedLine)) {
            std::vector<Record> rows;
            if (!select(*logbook, span, rows) && failedLine != nullptr) {
                ECS_LOG(ERROR) << failedLine;
            }
            std::lock_guard<std::mutex> lock(m_pageMutex);
            m_fresh = std::move(rows);
        }
        emit busyChanged(false);
    }

    void adoptJobResults() override { adoptFreshRows(); }
    // Takes over the rows the refresh job filled; false when there were none.
    bool adoptFreshRows()
    {
        if (!m_fresh) {
            return false;
        }
        m_rows.swap(*m_fresh);
        m_replaced.swap(*m_fresh);
        m_fresh.reset();
        return true;
    }

    // Frees the replaced rows on a pool thread: a day of records takes the GUI thread
    // milliseconds to free, inside the reset that swaps the day in. The page waits for the job
    // before it goes, as the job runs this module's code.
    void releaseReplacedResults() override
    {
        if (m_replaced.empty()) {
            return;
        }
        // The previous rows went long ago: swaps come a refresh apart.
        m_releaseTask.waitForFinished();
        // Held by pointer: the job's functor is copied on its way to the pool.
        auto* retired = new std::vector<Record>();
        retired->swap(m_replaced);
        m_releaseTask = QtConcurrent::run([retired] { delete retired; });
    }

    // Follows the page's "show on chart" switch: a change starts `show` on the show thread.
    void toggleObjects(bool visible, std::function<void()> show)
    {
        if (visible == m_objectsVisible) {
            return;
        }
        m_objectsVisible = visible;
        startShowJob(std::move(show));
    }

    // GUI thread only; written inside the model reset, under the page mutex.
    std::vector<Record> m_rows;
    // The refresh job's result, under the page mutex until the reset takes it over.
    std::optional<std::vector<Record>> m_fresh;
    // GUI thread only: the rows the last reset replaced, until it lets them go.
    std::vector<Record> m_replaced;

private:
    const int m_columnCount;
    QFuture<void> m_releaseTask;
};

} // namespace velmora::ecs::gui
