#pragma once

#include <QList>
#include <QObject>

#include <string>

namespace MU {
struct MasterObject;
struct SlaveObject;
} // namespace MU

namespace velmora::ecs::gui {

// One row of the manual-update history: a chart cell, a stored object of that cell or one of
// the object's slaves. Objects are not owned: they live in the history model's loaded list,
// which stays put for as long as the nodes made from it.
class ManualUpdatesHistoryTreeNode : public QObject {
    Q_OBJECT
public:
    explicit ManualUpdatesHistoryTreeNode(QObject* parent = nullptr);
    ~ManualUpdatesHistoryTreeNode() override;

    Q_INVOKABLE ManualUpdatesHistoryTreeNode* parentNode() const { return m_parentNode; }
    Q_INVOKABLE int pos() const;
    Q_INVOKABLE int count() const { return m_children.size(); }

    void setParentNode(ManualUpdatesHistoryTreeNode* parent) { m_parentNode = parent; }
    ManualUpdatesHistoryTreeNode* childNode(int pos) const;
    // A position past the last child is refused; a negative one appends.
    bool insertNode(ManualUpdatesHistoryTreeNode* node, int pos);
    bool removeNode(int pos);
    void clear();

    void setCellName(const std::wstring& name) { m_cellName = name; }
    const std::wstring& cellName() const { return m_cellName; }
    void setMasterObject(MU::MasterObject* object) { m_masterObject = object; }
    MU::MasterObject* masterObject() const { return m_masterObject; }
    void setSlaveObject(MU::SlaveObject* object) { m_slaveObject = object; }
    MU::SlaveObject* slaveObject() const { return m_slaveObject; }

private:
    QList<ManualUpdatesHistoryTreeNode*> m_children;
    ManualUpdatesHistoryTreeNode* m_parentNode = nullptr;
    std::wstring m_cellName;
    MU::MasterObject* m_masterObject = nullptr;
    MU::SlaveObject* m_slaveObject = nullptr;
};

} // namespace velmora::ecs::gui
