// A scratch preferences folder for the profile tests: the manager emptied, the profile path on a
// folder that keeps its case (as the real preferences folder does), an edition and a game clock
// of the test's choosing, all restored afterwards.
#pragma once

#include "Common/GameClock.h"
#include "Common/GameSettings.h"
#include "Platform/Shell.h"
#include "Profile/MWPlayerProfileManager.h"
#include "support/WorkingFolder.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

class ProfileFolder : public WorkingFolder {
protected:
    // The file layer keeps the case of paths in the preferences folder, recognised by this name.
    static constexpr const char* kPrefs = "Quarryton/Prefs/";

    void SetUp() override
    {
        WorkingFolder::SetUp();
        savedPath = GameSettings::Current().profilePath;
        savedEdition = Edition;
        std::filesystem::create_directories(kPrefs);
        GameSettings::Current().profilePath = kPrefs;
        Edition = 2;
        Empty();
        gNow = 0;
        SetGameClock(&kClock);
    }

    void TearDown() override
    {
        SetGameClock(nullptr);
        Empty();
        Edition = savedEdition;
        GameSettings::Current().profilePath = savedPath;
        WorkingFolder::TearDown();
    }

    static MWPlayerProfileManager& Manager() { return MWPlayerProfileManager::Instance(); }

    static void Empty()
    {
        Manager().DeleteAllProfiles();
        Manager().nextProfileNumber = 0;
    }

    static std::string Pref(const std::string& name) { return std::string(kPrefs) + name; }

    static std::vector<uint8_t> FileBytes(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }

    static void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes)
    {
        const std::filesystem::path p(path);
        if (p.has_parent_path()) std::filesystem::create_directories(p.parent_path());
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()),
                   static_cast<std::streamsize>(bytes.size()));
    }

    // The names in the preferences folder.
    static std::set<std::string> PrefFiles()
    {
        std::set<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(kPrefs))
            names.insert(entry.path().filename().string());
        return names;
    }

    static inline uint32_t gNow = 0;
    static uint32_t Now() { return gNow; }
    static void Sleep(uint32_t) {}
    static constexpr GameClock kClock{&Now, &Sleep};

    std::string savedPath;
    int32_t savedEdition = 0;
};
