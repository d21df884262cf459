// The sample campaign's sounds, all made by code: a crackling hearth under the chimney and the
// pond's lapping (placed sources), the clock's ticking, the shots of a rifle, a pistol and a
// shotgun, the dynamite's blast, a flask breaking, a chime, a splash, steps on every ground
// material, a door opening, closing, rattling locked and a lock being picked, a track for each
// music pool, the menu's clicks, and the voices of the six posse members, the soldiers and the
// townsfolk (expression tables over the expressions resource file's names). A mission's level
// asks for them through one call; the people's sprites carry the shots and steps on the frames
// that make them, the thrown items' the blast, the breaking glass, the glow's chime and the
// splash on the first frame of theirs.
#pragma once

#include "LevelWriter/HunkFile.h"
#include "LevelWriter/LevelBytes.h"
#include "LevelWriter/SoundSourcesHunkWriter.h"
#include "SpriteBuilder/SpriteFileWriter.h"

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

// What a mission's sound part asks for: the members whose voices it needs (their character
// indexes), the soldiers' and the townsfolk's voice sets, and the sources placed in its level.
struct SampleMissionSound {
    std::vector<uint16_t> posse;
    std::vector<uint16_t> soldierVoices;
    std::vector<uint16_t> civilianVoices;
    std::vector<SoundSourceRecord> sources;
};

class SampleSounds {
public:
    // Placed-sound ids and effect ids of the sample levels.
    static constexpr uint32_t kHearthSound = 1;
    static constexpr uint32_t kPondSound = 2;
    // The sound of the clock every level has at its first source slot.
    static constexpr uint32_t kClockSound = 113;
    static constexpr uint16_t kShotFx = 1;
    static constexpr uint16_t kClickFx = 2;
    static constexpr uint16_t kRifleFx = 3;
    static constexpr uint16_t kPistolFx = 4;
    static constexpr uint16_t kShotgunFx = 5;
    // A step: the variant is the ground material under the foot.
    static constexpr uint16_t kStepFx = 6;
    static constexpr uint16_t kDoorOpenFx = 7;
    static constexpr uint16_t kDoorCloseFx = 8;
    static constexpr uint16_t kDoorLockedFx = 9;
    static constexpr uint16_t kLockPickFx = 10;
    // What a thrown item's landing sounds like: the dynamite's blast, the flask breaking, the
    // lumina dose flaring into its glow, and anything falling into water.
    static constexpr uint16_t kBlastFx = 11;
    static constexpr uint16_t kGlassFx = 12;
    static constexpr uint16_t kGlowFx = 13;
    static constexpr uint16_t kSplashFx = 14;
    // The crack of a shot mark where a bullet struck.
    static constexpr uint16_t kShotMarkFx = 1476;
    // Ground materials: 0 plain ground, 1 and 2 wood, 3 fresh grass, 4 dry grass, 5 water,
    // 6 bush.
    static constexpr uint16_t kMaterials = 7;
    // Menu sound groups of the widgets (menu buttons and toggles, sliders, list boxes, input
    // fields); variant 0 is the press, 1 the hover.
    static constexpr uint32_t kMenuGroups[4] = {2, 11, 20, 42};
    // The expressions resource file's list of voice file names.
    static constexpr uint32_t kVoiceNames = 1;
    // Expressions in a member's table (the common remarks and his own lines) and in the
    // soldiers' and townsfolk's (every phrase they say).
    static constexpr uint16_t kMemberLines = 20;
    static constexpr uint16_t kTownsmanPhrases = 60;
    static constexpr uint16_t kSoldierPhrases = 60;
    // The first member's table; the posse has six, numbered by character index.
    static constexpr uint16_t kMemberTable = 0;
    static constexpr uint16_t kPosseTables = 6;
    // The voice set every soldier and every townsman speaks with.
    static constexpr uint16_t kSoldierVoice = 1;
    static constexpr uint16_t kCivilianVoice = 1;
    // The hearth's ground point (under the chimney) and its hearing radii.
    static constexpr int16_t kHearthX = 1356, kHearthY = 640;
    static constexpr uint16_t kHearthInner = 100, kHearthOuter = 700;
    // The music files of the quiet, alert and fight pools, under the music folder.
    static constexpr const char* kTracks[3] = {"quiet.wav", "alert.wav", "fight.wav"};
    static constexpr uint32_t kMusicRate = 11025;
    static constexpr uint32_t kEffectRate = 11025;

    // Paths under the data folder's parent and their writers.
    static std::vector<std::pair<std::string, std::function<bool(const std::string&)>>> Files();

    // The missions' sound parts.
    static SampleMissionSound Ridge();
    static SampleMissionSound Camp();
    static SampleMissionSound Town();
    // Appends the mission's sound hunk (FXBK), music pools (MSIC) and placed sources ("SND ").
    static HunkFile& AddHunks(HunkFile& level, const SampleMissionSound& mission);
    static LevelBytes LevelSounds(const SampleMissionSound& mission);
    static LevelBytes Music();
    // The hearth and the pond of the ridge's ground.
    static std::vector<SoundSourceRecord> RidgeSources();

    // Which firearm a person's shooting frames sound like.
    enum class Firearm {
        None,
        Rifle,
        Pistol,
        Shotgun
    };
    // Marks the frames that make a sound: each foot landing of the walks and runs, the moment
    // of each shot, the picking of a lock and the lock giving.
    static void AddFrameSounds(SpriteFile& file, Firearm firearm);
    // The firearm of a person's sprite by its name: the members' and the soldiers' own weapons
    // (Brannock's and Olmedo's rifles, Parson's shotgun, the riflemen's); None for the rest.
    static Firearm FirearmOf(const std::string& spriteName);

    // The movies' music: `seconds` of the intro's theme, the outro's, or that of the camp's or
    // the town's movie, at `rate`.
    static std::vector<float> IntroMusic(uint32_t rate, float seconds);
    static std::vector<float> OutroMusic(uint32_t rate, float seconds);
    static std::vector<float> CampMusic(uint32_t rate, float seconds);
    static std::vector<float> TownMusic(uint32_t rate, float seconds);

    // The voice clips: their names as the expressions resource lists them, in order.
    static std::vector<std::string> VoiceNames();

private:
    static std::vector<std::pair<std::string, std::function<bool(const std::string&)>>>
    MusicFiles();
    // The expressions resource file, the clips and the expression tables.
    static std::vector<std::pair<std::string, std::function<bool(const std::string&)>>>
    VoiceFiles();
};
