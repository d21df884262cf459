// The front-end and in-game menus. Created by the launcher; while it exists the shell
// reaches it through Current().
// Placeholder: only the menu-open flag that the shell reads when the window regains the focus.
#pragma once

class MWMenu {
public:
    MWMenu();
    ~MWMenu();
    MWMenu(const MWMenu&) = delete;
    MWMenu& operator=(const MWMenu&) = delete;

    static MWMenu* Current();

    // Set while a menu is shown over the game.
    bool menuOpen = false;
};
