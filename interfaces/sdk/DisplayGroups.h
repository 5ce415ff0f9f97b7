#pragma once

#include <string>
#include <vector>

// One display group of a scene (a viewing group or a text group), copied with its subtree.
struct DisplayGroup {
    std::wstring key;  // "viewing_group.31030", "texts.11", ...
    std::wstring text; // display text
    bool visible = false;
    std::vector<DisplayGroup> children;
};

// One tree of display groups; root.children are its top-level groups.
struct DisplayGroupsTree {
    std::wstring key; // also the tree's name in a display preset
    std::wstring text;
    DisplayGroup root;
};
