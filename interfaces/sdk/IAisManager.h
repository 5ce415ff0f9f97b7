#pragma once

#include <QVariant>

#include <cstdint>
#include <string>
#include <vector>

#include "sdk/ITarget.h"

class ISDKScene;

class IAisManager {
public:
    virtual ~IAisManager() = default;
    virtual void attachScenes(const std::vector<ISDKScene*>& scenes) = 0;
    virtual void processSentences(const std::vector<std::string>& sentences) = 0;
    // aisProperty is an AisProperties code.
    virtual void setProperty(int aisProperty, const QVariant& value) = 0;
    virtual bool getTargetById(uint64_t id, ITargetSP& out) = 0;
    virtual bool getTargets(std::vector<ITargetSP>& out, const ITargetsFilter* filter = nullptr) = 0;
    virtual void setTargetSelected(uint64_t id, bool selected) = 0;
    virtual void showTargetInfo(uint64_t id) = 0;
    virtual void setTargetActive(uint64_t id, bool active) = 0;
    virtual bool getOwnShipTarget(ITargetSP& out) = 0;
    virtual bool deactivateAllTargets() = 0;
    virtual bool isAtonMmsi(uint64_t mmsi, bool& isAton) = 0;
};
