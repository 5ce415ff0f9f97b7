/*
 * Turns target counts and capacity settings into two alerts for each kind of target, a caution and
 * a warning. One Processor serves one kind: it keeps the count, the settings key of its limit, the
 * texts and the alert keys. A round needs a fixed order: resetCounts first, then the caller counts
 * into each processor's m_count, then process compares the counts with the limits. Of the pair,
 * process raises at most one alert and rectifies the other.
 */
#include "Vessel/TargetCapacityAlerts.h"

#include <QCoreApplication>

#include "bam/IAlertsManager.h"

namespace velmora::ecs::vessel {

namespace {

using TS = settings::TargetsSettings;

// The three kinds share these two ids; the suffix made from the settings key keeps their alert
// keys apart.
constexpr int kAlertId100 = 3042;
constexpr int kAlertId95 = 3043;
const std::wstring kShortText = L"Targets limit";

std::wstring translated(const char* text)
{
    // The context must stay the one given to QT_TRANSLATE_NOOP below, or the lookup finds no
    // translation and yields the source text.
    return QCoreApplication::translate("Targets", text).toStdWString();
}

} // namespace

Targets::TargetCapacityAlerts::Processor::Processor(TS::E_TargetsSettings key, const char* text100,
                                                    const char* text95)
    : m_key(key)
    , m_text100(QString::fromLatin1(text100).toStdWString())
    , m_text100Translated(translated(text100))
    , m_text95(QString::fromLatin1(text95).toStdWString())
    , m_text95Translated(translated(text95))
{
}

void Targets::TargetCapacityAlerts::Processor::process(const std::shared_ptr<bam::IAlertsManager>& alerts,
                                                       const TS* settings)
{
    if (alerts == nullptr || settings == nullptr) {
        return;
    }
    const int limit = settings->getSetting(m_key).toInt();
    // Keys are created on the first round that has a manager and settings, then reused so that
    // raising and rectifying address the same alert.
    if (m_key100 == nullptr || m_key95 == nullptr) {
        const std::string suffix = std::to_string(static_cast<int>(m_key));
        m_key100 = alerts->createAlertKey("", "ais100_" + suffix, kAlertId100);
        m_key95 = alerts->createAlertKey("", "ais95_" + suffix, kAlertId95);
    }
    // A negative capacity cannot be reached; taken as unsigned it would stand for a huge
    // number in one comparison and for undefined behaviour in the other.
    if (limit < 0) {
        alerts->rectifyAlert(m_key100);
        alerts->rectifyAlert(m_key95);
        return;
    }
    // Reaching the limit is enough, so a limit of 0 raises the warning even with no targets, as 0
    // >= 0.
    if (m_count >= static_cast<uint64_t>(limit)) {
        alerts->raiseAlert(m_key100, bam::Warning, bam::CategoryA, kShortText, m_text100, m_text100Translated);
        alerts->rectifyAlert(m_key95);
        return;
    }
    alerts->rectifyAlert(m_key100);
    // The cast drops the fraction: a limit of 50 gives 47.5 and so 47, and counts of 47 to 49
    // raise the caution.
    const auto threshold = static_cast<uint64_t>(static_cast<double>(limit) * 0.95);
    if (m_count >= threshold) {
        alerts->raiseAlert(m_key95, bam::Caution, bam::CategoryA, kShortText, m_text95, m_text95Translated);
    } else {
        alerts->rectifyAlert(m_key95);
    }
}

Targets::TargetCapacityAlerts::TargetCapacityAlerts()
{
    m_processors[AisTargets] = std::make_shared<Processor>(
        TS::AIS_MAX_CAPACITY_AIS, QT_TRANSLATE_NOOP("Targets", "AIS targets capacity has been exceeded - 100%"),
        QT_TRANSLATE_NOOP("Targets", "AIS targets capacity is about to be exceeded - 95%"));
    m_processors[SyntheticTargets] = std::make_shared<Processor>(
        TS::AIS_MAX_CAPACITY_AIS_SYNTH,
        QT_TRANSLATE_NOOP("Targets", "AIS synth targets capacity has been exceeded - 100%"),
        QT_TRANSLATE_NOOP("Targets", "AIS synth targets capacity is about to be exceeded - 95%"));
    m_processors[AsmObjects] = std::make_shared<Processor>(
        TS::AIS_MAX_CAPACITY_ASM, QT_TRANSLATE_NOOP("Targets", "AIS ASM capacity has been exceeded - 100%"),
        QT_TRANSLATE_NOOP("Targets", "AIS ASM capacity is about to be exceeded - 95%"));
}

Targets::TargetCapacityAlerts::Processor* Targets::TargetCapacityAlerts::processor(TargetType type) const
{
    const auto it = m_processors.find(type);
    return it == m_processors.end() ? nullptr : it->second.get();
}

void Targets::TargetCapacityAlerts::resetCounts()
{
    for (auto& entry : m_processors) {
        entry.second->m_count = 0;
    }
}

void Targets::TargetCapacityAlerts::process(const std::shared_ptr<bam::IAlertsManager>& alerts,
                                            const TS* settings)
{
    for (auto& entry : m_processors) {
        entry.second->process(alerts, settings);
    }
}

} // namespace velmora::ecs::vessel
