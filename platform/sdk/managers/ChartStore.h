#pragma once

#include <QSet>
#include <QString>
#include <QStringList>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "../chart/ChartCellStandIn.h"
#include "sdk/ChartDataRecords.h"

namespace platform {

// What the chart engine has installed: datasets with their cells (metadata and the cell files
// copied into the store's directory), permits and certificates, indexed in one JSON file that
// is replaced whole on each change. Not locked: its owner holds the lock around every use.
class ChartStore {
public:
    struct Cell {
        std::shared_ptr<ChartCellStandIn> cell;
        bool encrypted = false;
        QStringList files; // below the store directory
    };
    struct Dataset {
        QString name;
        std::vector<Cell> cells;
    };
    struct State {
        std::vector<Dataset> datasets;
        // Datasets of the chart fixture the store took over (installed into or deleted).
        QSet<QString> adopted;
        std::vector<Permit> permits;
        std::vector<SACertificate> certificates;

        Dataset* dataset(const QString& name);
    };

    // Loads the index of `directory` when there is one; an empty store otherwise. An index that
    // cannot be read as one is renamed aside ("index.json.corrupt-<ms>") and `notice` tells so.
    bool open(const QString& directory, std::string& error, std::string& notice);
    const QString& directory() const { return m_directory; }
    // Replaces the index with `next`; on failure the store keeps its old state.
    bool commit(State next, std::string& error);
    const State& state() const { return m_state; }

    // A dataset or file name from the user or a medium may become a store path only when it
    // holds no separator, is not "." or "..", does not begin with a dot and has no control
    // character.
    static bool isSafeName(const QString& name);

private:
    QString m_directory;
    State m_state;
};

} // namespace platform
