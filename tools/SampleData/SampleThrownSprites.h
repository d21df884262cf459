// The members' thrown stock items as sprite files drawn by code: each lies on the ground, flies
// with its shadow beside it (the game draws the shadow on the floor below from the frame after
// the item's), and shows what its landing does: the dynamite spins as it rises and falls and goes
// off in a flash and a spreading cloud of smoke, the flask breaks into glass and a cloud of
// vapour, the lumina dose flares into a glow, the peanut lies opened, and whatever lands in water
// splashes. One picture a frame, seen alike from every side.
#pragma once

#include "SampleData/SampleCanvas.h"
#include "SpriteBuilder/SpriteFileWriter.h"

#include <cstdint>
#include <vector>

class SampleThrownSprites {
public:
    static constexpr uint16_t kRising = 120;
    static constexpr uint16_t kFalling = 121;
    static constexpr uint16_t kEffect = 122;
    static constexpr uint16_t kLying = 123;
    static constexpr uint16_t kThrown = 124;
    static constexpr uint16_t kOpened = 126;
    static constexpr uint16_t kDrifting = 128;
    static constexpr uint16_t kDropping = 129;
    static constexpr uint16_t kSplash = 140;

    // The items' object subtypes.
    static constexpr uint32_t kCards = 4;
    static constexpr uint32_t kDynamite = 6;
    static constexpr uint32_t kFlask = 9;
    static constexpr uint32_t kPeanuts = 13;
    static constexpr uint32_t kLumina = 14;
    static constexpr uint32_t kStone = 15;

    // The item's picture and a frame around it of the knife's size; the effects' pictures are
    // larger, their ground point put on the item's.
    static constexpr uint16_t kItemSize = 32;
    static constexpr uint16_t kEffectSize = 64;
    static constexpr int kEffectGroundX = 32;
    static constexpr int kEffectGroundY = 46;
    // The dynamite turns through this many positions as it flies.
    static constexpr uint16_t kSpinPositions = 8;

    // Every animation the item of that subtype plays, lying first; empty for another subtype.
    static std::vector<uint16_t> Animations(uint32_t subtype);
    // The item's file, profile `name`, its lying picture `item`: the rows of Animations, 16 a
    // piece in direction order.
    static SpriteFile Build(uint32_t subtype, const char* name, const SampleCanvas& item);

    // The pictures, each frame of `frames`.
    static SampleCanvas Shadow();
    static SampleCanvas SpinningStick(uint16_t position);
    static SampleCanvas Blast(int frame, int frames);
    static SampleCanvas BrokenFlask(int frame, int frames);
    static SampleCanvas Glow(int frame, int frames);
    static SampleCanvas Splash(int frame, int frames);
    static SampleCanvas OpenedPeanut();
    static constexpr int kBlastFrames = 10;
    static constexpr int kFlaskFrames = 8;
    static constexpr int kGlowFrames = 10;
    static constexpr int kSplashFrames = 6;
};
