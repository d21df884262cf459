// The front-end and in-game menus. Created by the launcher; while it exists the shell
// reaches it through Current().
// Placeholder: only the menu-open flag that the shell reads when the window regains the focus.
#pragma once

#include <cstdint>
#include <string>

class VCFile;

class MWMenu {
public:
    MWMenu();
    ~MWMenu();
    MWMenu(const MWMenu&) = delete;
    MWMenu& operator=(const MWMenu&) = delete;

    static MWMenu* Current();

    // Set while a menu is shown over the game.
    bool menuOpen = false;

    // The save request (kNamedSave: the player typed a name in the save menu) and that name,
    // which becomes the save's title.
    static constexpr uint8_t kNamedSave = 2;
    uint8_t saveRequest = 0;
    std::u16string saveName;
    // The menu's part of a save.
    bool Serialize(VCFile& file);
};
