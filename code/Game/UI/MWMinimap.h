// Placeholder for the minimap of the running game: its expanded state and the companion
// element it follows. The user-interface subsystem replaces it.
// Replaced by: the minimap widget that draws the level around the companion it follows.
// Stands since 2026-12-14, when the world object and its level load landed.
#pragma once

class MWElement;
class VCFile;

class MWMinimap {
public:
    MWMinimap();
    ~MWMinimap();
    MWMinimap(const MWMinimap&) = delete;
    MWMinimap& operator=(const MWMinimap&) = delete;

    // The minimap of the running game; null when none exists.
    static MWMinimap* Instance();

    void SetExpanded(bool expanded, bool atOnce);

    bool expanded = false;
    MWElement* companion = nullptr;

    // The minimap's part of a save.
    bool Serialize(VCFile& file);
};
