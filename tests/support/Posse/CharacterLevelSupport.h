// Test support for the player characters' level records: the person sprite they name and a
// record of our level writer standing at a ground point.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

#include "LevelWriter/CharacterRecord.h"
#include "LevelWriter/LevelBytes.h"
#include "SpriteBuilder/SpriteFileWriter.h"

namespace charactertest {

// The sprite file and profile the records name.
inline constexpr const char* kSpriteName = "pc";
inline constexpr uint16_t kFrameWidth = 32;
inline constexpr uint16_t kFrameHeight = 48;

// Writes data/characters/pc.mwf under the folder: profile "pc" with a standing (0) and a lying
// (2) animation of two frames each, in one direction.
inline bool WriteCharacterSprite(const std::string& folder = ".")
{
    SpriteFile file;
    file.frameWidth = kFrameWidth;
    file.frameHeight = kFrameHeight;
    file.pictures = {SolidSpritePicture(8, 12, 0x1234), SolidSpritePicture(12, 6, 0x4321)};
    SpriteFileRow standing;
    standing.frames = {{0, 1, 0, 0, 0, 0}, {0, 1, 0, 0, 0, 0}};
    SpriteFileRow lying = standing;
    lying.animation = 2;
    lying.frames = {{1, 1, 0, 0, 0, 0}, {1, 1, 0, 0, 0, 0}};
    SpriteFileProfile profile;
    profile.name = kSpriteName;
    profile.firstFactor = 2;
    profile.rows = {standing, lying};
    file.profiles = {profile};
    const std::string characters = folder + "/data/characters";
    std::filesystem::create_directories(characters);
    return WriteSpriteFile(file).WriteFile(characters + "/" + kSpriteName + ".mwf");
}

// A character's record at the ground point, with the start action and `skipped` bytes the game
// passes over.
inline CharacterRecord Character(uint16_t left, uint16_t top, uint16_t startAction = 0,
                                 uint16_t skipped = 0)
{
    CharacterRecord record;
    record.sprite.fileName = kSpriteName;
    record.sprite.profileName = kSpriteName;
    record.sprite.standingBox = {0, 0, 8, 12};
    record.sprite.lyingBox = {0, 0, 12, 6};
    record.sprite.left = left;
    record.sprite.top = top;
    record.skipped.assign(skipped, 0xA5);
    record.startAction = startAction;
    return record;
}

// An "ELEM" hunk's bytes with five of the six posse members (all but Fenwu) in a row, 60 units
// apart from (100, 100).
inline LevelBytes FivePosseMembers()
{
    LevelBytes elements;
    elements.U32(28).U16(5);
    uint16_t x = 100;
    for (uint16_t type : {CharacterRecord::kBrannockTypeCode, CharacterRecord::kParsonTypeCode,
                          CharacterRecord::kHollisTypeCode, CharacterRecord::kOpalTypeCode,
                          CharacterRecord::kOlmedoTypeCode}) {
        elements.U16(type).Append(Character(x, 100).Write());
        x = static_cast<uint16_t>(x + 60);
    }
    return elements;
}

} // namespace charactertest
