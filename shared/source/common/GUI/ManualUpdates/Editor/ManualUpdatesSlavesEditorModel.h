#pragma once

#include <QObject>
#include <QStringList>

#include <string>
#include <vector>

#include "sdk/ManualUpdateRecords.h"

namespace velmora::ecs::gui {

class ManualUpdatesAttributesModel;

// The slave objects of the master object being edited: the slaves, the slave classes that may
// still be added (a single-instance class only while none of it exists), and the attributes of
// one slave at a time through its own attribute model. GUI thread only.
class ManualUpdatesSlavesEditorModel : public QObject {
    Q_OBJECT
public:
    struct Slave {
        MU::SlaveTemplateObject slaveTemplate;
        MU::SlaveObject object;
    };

    explicit ManualUpdatesSlavesEditorModel(QObject* parent = nullptr);

    // Templates of the master's class and the master's slaves; a slave without an offered
    // template of its class is left out.
    void setSlavesInfo(const std::vector<MU::SlaveTemplateObject>& templates, const std::vector<MU::SlaveObject>& slaves);
    std::vector<MU::SlaveObject> getSlavesInfo() const;
    ManualUpdatesAttributesModel* getSlaveAttributesModel() const { return m_slaveAttributesModel; }
    int currentSlave() const { return m_currentSlave; }

public slots:
    QStringList listCreatedSlaves() const;
    QStringList listAvailableSlaves() const;
    void switchToSlave(int ind);
    void createSlaves(const QStringList& slaveNames);
    void deleteSlave(int ind);
    void clearModel();
    void btnSaveClicked();

signals:
    void listAvailableSlavesChanged();
    void listCreatedSlavesChanged();

private:
    void createDefaultSlaveObject(const std::wstring& className);
    void createSlaveObject(const MU::SlaveObject& slave);
    bool hasCurrentSlave() const;
    void storeCurrentSlave();

    ManualUpdatesAttributesModel* m_slaveAttributesModel = nullptr;
    std::vector<MU::SlaveTemplateObject> m_allTemplates;
    std::vector<MU::SlaveTemplateObject> m_availableTemplates;
    std::vector<Slave> m_slaves;
    int m_currentSlave = -1;
};

} // namespace velmora::ecs::gui
