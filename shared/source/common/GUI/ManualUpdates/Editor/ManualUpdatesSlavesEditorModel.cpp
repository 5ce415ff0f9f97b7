/*
 * Keeps a working copy of one master's slaves while they are edited, pairing each slave with the
 * template it was made from. Loading or adding a slave looks its template up among the available
 * ones and uses it up if the class is single-instance; deleting the slave puts it back from the
 * full list. The attribute values of the selected slave live in the attribute model until
 * switchToSlave or btnSaveClicked copies them back. A caller therefore has to run btnSaveClicked
 * before getSlavesInfo, or the last edits are not in the result.
 */
#include "GUI/ManualUpdates/Editor/ManualUpdatesSlavesEditorModel.h"

#include <algorithm>
#include <new>

#include "GUI/ManualUpdates/Editor/ManualUpdatesAttributesModel.h"
#include "logger/Log.h"

namespace velmora::ecs::gui {

ManualUpdatesSlavesEditorModel::ManualUpdatesSlavesEditorModel(QObject* parent)
    : QObject(parent)
    , m_slaveAttributesModel(new (std::nothrow) ManualUpdatesAttributesModel(this))
{
    if (m_slaveAttributesModel == nullptr) {
        ECS_LOG(ERROR) << "Failed create ManualUpdatesAttributesModel";
    }
}

void ManualUpdatesSlavesEditorModel::setSlavesInfo(const std::vector<MU::SlaveTemplateObject>& templates,
                                                   const std::vector<MU::SlaveObject>& slaves)
{
    m_allTemplates = templates;
    // Starts from the full list, because createSlaveObject takes single-instance templates out of
    // it as it goes.
    m_availableTemplates = templates;
    m_slaves.clear();
    for (const MU::SlaveObject& slave : slaves) {
        createSlaveObject(slave);
    }
    emit listAvailableSlavesChanged();
    emit listCreatedSlavesChanged();
}

std::vector<MU::SlaveObject> ManualUpdatesSlavesEditorModel::getSlavesInfo() const
{
    std::vector<MU::SlaveObject> slaves;
    slaves.reserve(m_slaves.size());
    for (const Slave& slave : m_slaves) {
        slaves.push_back(slave.object);
    }
    return slaves;
}

// A second slave of a single-instance class finds no template left here and is dropped like one of
// an unknown class.
void ManualUpdatesSlavesEditorModel::createSlaveObject(const MU::SlaveObject& slave)
{
    const auto it = std::find_if(m_availableTemplates.begin(), m_availableTemplates.end(),
                                 [&](const MU::SlaveTemplateObject& t) { return t.code == int64_t(slave.code); });
    if (it == m_availableTemplates.end()) {
        return;
    }
    m_slaves.push_back({*it, slave});
    // The template is already copied into the slave, so the erase, which invalidates the iterator,
    // has to come last.
    if (it->singleInstance) {
        m_availableTemplates.erase(it);
    }
}

void ManualUpdatesSlavesEditorModel::createDefaultSlaveObject(const std::wstring& className)
{
    const auto it = std::find_if(m_availableTemplates.begin(), m_availableTemplates.end(),
                                 [&](const MU::SlaveTemplateObject& t) { return t.className == className; });
    if (it == m_availableTemplates.end()) {
        return;
    }
    m_slaves.push_back({*it, MU::SlaveObject::createDefaultSlave(*it)});
    if (it->singleInstance) {
        m_availableTemplates.erase(it);
    }
}

QStringList ManualUpdatesSlavesEditorModel::listCreatedSlaves() const
{
    QStringList names;
    for (const Slave& slave : m_slaves) {
        names << QString::fromStdWString(slave.object.className);
    }
    return names;
}

QStringList ManualUpdatesSlavesEditorModel::listAvailableSlaves() const
{
    QStringList names;
    for (const MU::SlaveTemplateObject& t : m_availableTemplates) {
        names << QString::fromStdWString(t.className);
    }
    return names;
}

bool ManualUpdatesSlavesEditorModel::hasCurrentSlave() const
{
    return m_currentSlave >= 0 && m_currentSlave < static_cast<int>(m_slaves.size());
}

void ManualUpdatesSlavesEditorModel::storeCurrentSlave()
{
    if (hasCurrentSlave() && m_slaveAttributesModel != nullptr) {
        m_slaves[size_t(m_currentSlave)].object.attributes = m_slaveAttributesModel->getAttributeValues();
    }
}

void ManualUpdatesSlavesEditorModel::switchToSlave(int ind)
{
    if (ind < 0 || ind >= static_cast<int>(m_slaves.size())) {
        return;
    }
    // Edits are stored before the index moves: going from slave 0 to slave 2 writes the shown
    // values into slave 0, then loads slave 2. Choosing the same slave again stores first too, so
    // its edits survive the reload.
    storeCurrentSlave();
    m_currentSlave = ind;
    const Slave& slave = m_slaves[size_t(ind)];
    std::vector<MU::AttributeDescription> descriptions = slave.slaveTemplate.additionalAttributes;
    descriptions.insert(descriptions.end(), slave.slaveTemplate.defaultAttributes.begin(),
                        slave.slaveTemplate.defaultAttributes.end());
    const std::vector<MU::AttributeObject> values = slave.object.attributes;
    if (m_slaveAttributesModel != nullptr) {
        m_slaveAttributesModel->setAttributesInfo(descriptions, values);
    }
}

// Names without an available template are skipped, so asking twice for a single-instance class in
// one list creates it once.
void ManualUpdatesSlavesEditorModel::createSlaves(const QStringList& slaveNames)
{
    for (const QString& name : slaveNames) {
        createDefaultSlaveObject(name.toStdWString());
    }
    emit listAvailableSlavesChanged();
    emit listCreatedSlavesChanged();
}

void ManualUpdatesSlavesEditorModel::deleteSlave(int ind)
{
    if (ind < 0 || ind >= static_cast<int>(m_slaves.size())) {
        return;
    }
    const uint32_t code = m_slaves[size_t(ind)].object.code;
    const auto it = std::find_if(m_allTemplates.begin(), m_allTemplates.end(),
                                 [&](const MU::SlaveTemplateObject& t) { return t.code == int64_t(code); });
    if (it == m_allTemplates.end()) {
        return;
    }
    // Other templates never left the available list, so adding one back would show it twice.
    if (it->singleInstance) {
        m_availableTemplates.push_back(*it);
    }
    emit listAvailableSlavesChanged();
    m_slaves.erase(m_slaves.begin() + ind);
    emit listCreatedSlavesChanged();
    // Later slaves move down by one after the erase, so the old index could name another slave.
    m_currentSlave = -1;
    if (m_slaveAttributesModel != nullptr) {
        m_slaveAttributesModel->setAttributesInfo({}, {});
    }
}

void ManualUpdatesSlavesEditorModel::btnSaveClicked()
{
    storeCurrentSlave();
    // With nothing selected, the next switchToSlave loads its slave without storing the old values
    // again.
    m_currentSlave = -1;
}

void ManualUpdatesSlavesEditorModel::clearModel()
{
    m_allTemplates.clear();
    m_availableTemplates.clear();
    m_slaves.clear();
    m_currentSlave = -1;
    if (m_slaveAttributesModel != nullptr) {
        m_slaveAttributesModel->setAttributesInfo({}, {});
    }
}

} // namespace velmora::ecs::gui
