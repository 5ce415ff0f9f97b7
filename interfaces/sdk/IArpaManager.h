#pragma once

#include <QVariant>

#include <cstdint>
#include <string>
#include <vector>

#include "sdk/ITarget.h"

class ISDKScene;

class IArpaManager {
public:
    virtual ~IArpaManager() = default;
    virtual void attachScenes(const std::vector<ISDKScene*>& scenes) = 0;
    virtual void processSentences(const std::string& sourceSensorId, const std::vector<std::string>& sentences) = 0;
    // arpaProperty is an ARPAProperties code.
    virtual void setProperty(int arpaProperty, const QVariant& value) = 0;
    virtual bool getTargetById(uint64_t id, ITargetSP& out) = 0;
    virtual bool getTargets(std::vector<ITargetSP>& out) = 0;
    virtual void setTargetSelected(uint64_t id, bool selected) = 0;
    virtual void showTargetInfo(uint64_t id) = 0;
};
