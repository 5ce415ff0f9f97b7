#pragma once

#include <string>
#include <vector>

// Descriptor of a module as the host framework knows it.
struct InterfaceInfo {
    std::string id;
    std::string uuid;
    std::string name;
    std::string version;
    std::string description;
    std::vector<std::string> tags;
};
