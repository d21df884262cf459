// What the world and the posse read of the player's profile: its settings and where its saves
// lie. The profile keeper above them implements it; they include nothing of it.
#pragma once

#include <string>

class MWGraphicConfig;
class MWKeyConfig;
class MWSoundConfig;

class MWProfileView {
public:
    virtual ~MWProfileView() = default;

    virtual const MWGraphicConfig& GetGraphicConfig() const = 0;
    virtual const MWSoundConfig& GetSoundConfig() const = 0;
    // The key bindings the game uses.
    virtual const MWKeyConfig& GetActiveKeys() const = 0;
    // The start of every file of the profile, its saves among them.
    virtual std::string GetFilePrefix() const = 0;
};

// The active profile, or null after a warning; defined by the profile keeper, which stands in a
// default profile for worlds made without the launcher.
const MWProfileView* GetActiveProfileView();
