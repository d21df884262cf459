// The rows the load and save pages list: a row's text holds its columns (title, then date),
// its value the save it stands for and its flags the indent. Built from the active profile's
// save registry each time a page opens.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class MWCustomSaveGame;
class MWDynamicSaveGame;
class MWPlayerProfile;
class MWSaveGame;

class MWSaveListRows {
public:
    // A save under its mission's start.
    static constexpr uint32_t kIndented = 0x1000;

    template <typename T>
    struct Row {
        std::u16string text;
        T* save = nullptr;
        uint32_t flags = 0;
    };

    // Each mission reached (up to the last one once the campaign is finished) with its start,
    // then its quick save and its own saves from the newest, indented.
    static std::vector<Row<MWSaveGame>> ForLoading(MWPlayerProfile& profile);
    // The own saves of the profile's current mission, newest first.
    static std::vector<Row<MWCustomSaveGame>> ForSaving(MWPlayerProfile& profile);

    // The title and the date, in two columns.
    static std::u16string Text(const MWDynamicSaveGame& save);
};
