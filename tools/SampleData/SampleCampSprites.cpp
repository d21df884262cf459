#include "SampleData/SampleCampSprites.h"

#include "SampleData/SampleSounds.h"
#include "SampleData/SampleThrownSprites.h"
#include "SpriteBuilder/SpritePictureEncoder.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>

namespace {

constexpr uint16_t kKey = SpritePictureEncoder::kColourKey;
// The figure's pose pictures for a fight animation: three frames, the moment at the second.
constexpr uint16_t kPoseFrames = 3;
constexpr uint16_t kPoseDuration = 3;
// The saddle's object subtype.
constexpr uint32_t kSaddle = 11;

// The line of the horse's body in its frame: from the rump to the withers, whose end rises
// as the horse rears.
struct HorseBodyLine {
    float backX, backY, frontX, frontY;
};

HorseBodyLine BodyLineOf(const SampleHorseAnimation& animation, uint16_t direction, uint16_t frame)
{
    using S = SampleCampSprites;
    // 0 faces up the screen, then clockwise; the ground is seen at a slant, so depth halves.
    const float angle = static_cast<float>(direction) * std::numbers::pi_v<float> / 8.0f;
    const float fx = std::sin(angle);
    const float fy = -std::cos(angle) * 0.5f;
    const float x = S::kHorseHotX;
    const float bodyY = S::kHorseHotY - 18.0f;
    const float lift = animation.id == 131 || animation.id == 130 ? 6.0f * (frame + 1) : 0.0f;
    return {x - fx * 20.0f, bodyY - fy * 20.0f, x + fx * 20.0f, bodyY + fy * 20.0f - lift};
}

// The rows of one of the figure's animations, in direction order.
std::vector<SpriteFileRow> RowsOf(const SpriteFileProfile& profile, uint16_t animation)
{
    std::vector<SpriteFileRow> rows;
    for (const SpriteFileRow& row : profile.rows)
        if (row.animation == animation) rows.push_back(row);
    return rows;
}

// Replaces the frames of every row of `animation` with those of `from` in the same direction:
// the same pictures, frame count, durations and loop frame.
void TakeFramesOf(SpriteFileProfile& profile, uint16_t animation, uint16_t from)
{
    const std::vector<SpriteFileRow> source = RowsOf(profile, from);
    size_t direction = 0;
    for (SpriteFileRow& row : profile.rows) {
        if (row.animation != animation || direction >= source.size()) continue;
        row.frames = source[direction].frames;
        row.loopFrame = source[direction].loopFrame;
        ++direction;
    }
}

// The rows of a body off its feet, in the frames, durations and loop frame of the pose rows: the
// falls go down frame by frame, the others hold one picture.
void AddBodyRows(SpriteFile& file, SpriteFileProfile& profile, const SampleHumanLook& look,
                 uint16_t animation, const std::vector<SpriteFileRow>& standing)
{
    const SampleHumanBody body = SampleCampSprites::BodyOf(animation);
    const bool falls =
        body == SampleHumanBody::kFallingBack || body == SampleHumanBody::kFallingForward;
    for (size_t direction = 0; direction < standing.size(); ++direction) {
        SpriteFileRow row = standing[direction];
        row.animation = animation;
        row.loopFrame = 1;
        row.frames.clear();
        for (uint16_t f = 0; f < kPoseFrames; ++f) {
            if (f == 0 || falls) {
                const float progress = static_cast<float>(f + 1) / kPoseFrames;
                file.pictures.push_back(SampleHumanSprites::BodyFrame(
                                            look, body, static_cast<uint16_t>(direction), progress)
                                            .ToSpritePicture());
            }
            SpriteFileFrame frame;
            frame.picture = static_cast<uint16_t>(file.pictures.size() - 1);
            frame.duration = kPoseDuration;
            frame.step = 0;
            row.frames.push_back(frame);
        }
        profile.rows.push_back(std::move(row));
    }
}

// The hands raised (the rows of `kHandsUp`, over their frames to the last, which the game holds
// while they stay up) and lowered again (`kHandsDown`, the same pictures the other way back
// down to the standing figure's).
void DrawHandsRows(SpriteFile& file, SpriteFileProfile& profile, const SampleHumanLook& look,
                   const std::vector<SpriteFileRow>& standing)
{
    using S = SampleCampSprites;
    std::vector<std::vector<uint16_t>> raising(standing.size());
    for (size_t direction = 0; direction < standing.size(); ++direction)
        for (uint16_t f = 0; f < kPoseFrames; ++f) {
            const float raised = static_cast<float>(f + 1) / kPoseFrames;
            file.pictures.push_back(
                SampleHumanSprites::HandsUpFrame(look, static_cast<uint16_t>(direction), raised)
                    .ToSpritePicture());
            raising[direction].push_back(static_cast<uint16_t>(file.pictures.size() - 1));
        }
    size_t up = 0, down = 0;
    for (SpriteFileRow& row : profile.rows) {
        if (row.animation == S::kHandsUp && up < raising.size()) {
            for (uint16_t f = 0; f < row.frames.size(); ++f)
                row.frames[f].picture = raising[up][std::min<size_t>(f, kPoseFrames - 1)];
            ++up;
        } else if (row.animation == S::kHandsDown && down < raising.size()) {
            for (uint16_t f = 0; f < row.frames.size(); ++f)
                row.frames[f].picture = f + 1u < row.frames.size()
                                            ? raising[down][row.frames.size() - 2 - f]
                                            : standing[down].frames.front().picture;
            ++down;
        }
    }
}

// A pose's row of an animation: the pose's pictures over its three frames, the moment at the
// second, the hot point `reach` ahead of the figure.
SpriteFileRow PoseRow(const SpriteFileRow& pose, uint16_t animation, size_t direction, float reach)
{
    SpriteFileRow row = pose;
    row.animation = animation;
    if (reach != 0.0f) SampleCampSprites::ReachAhead(row, direction, reach);
    row.loopFrame = 1;
    row.frames.clear();
    for (uint16_t f = 0; f < kPoseFrames; ++f) {
        SpriteFileFrame frame = pose.frames[f % pose.frames.size()];
        frame.duration = kPoseDuration;
        frame.step = 0;
        row.frames.push_back(frame);
    }
    return row;
}

// The figure's picture raised by a height, what falls off the top cut away.
SampleCanvas Raised(const SampleCanvas& picture, int height)
{
    SampleCanvas c(picture.Width(), picture.Height(), kKey);
    for (int y = 0; y + height < picture.Height(); ++y)
        for (int x = 0; x < picture.Width(); ++x) c.Plot(x, y, picture.At(x, y + height));
    return c;
}

// The rows of a rider (SampleCampSprites::RidingAnimations): per direction the figure crouched
// and raised a quarter, half, three quarters and all the way to the seat, shared by the rows.
void AddRidingRows(SpriteFile& file, SpriteFileProfile& profile, const SampleHumanLook& look)
{
    using S = SampleCampSprites;
    constexpr uint16_t kRise = 4;
    const auto framesOf = [](uint16_t horseAnimation) {
        for (const SampleHorseAnimation& animation : S::HorseAnimations())
            if (animation.id == horseAnimation) return animation;
        return SampleHorseAnimation{horseAnimation, 1, 1, 0};
    };
    SampleHumanAnimation crouch{};
    for (const SampleHumanAnimation& animation : SampleHumanSprites::Animations())
        if (animation.id == SampleHumanSprites::kCrouch) crouch = animation;
    std::vector<std::vector<SpriteFileRow>> rows(S::RidingAnimations().size());
    for (uint16_t direction = 0; direction < SampleHumanSprites::kDirections; ++direction) {
        const SampleCanvas crouched = SampleHumanSprites::Frame(look, crouch, direction, 0);
        const uint16_t first = static_cast<uint16_t>(file.pictures.size());
        for (uint16_t step = 1; step <= kRise; ++step)
            file.pictures.push_back(
                Raised(crouched, S::kSeatHeight * step / kRise).ToSpritePicture());
        const uint16_t seated = static_cast<uint16_t>(first + kRise - 1);
        // Getting off lands where getting on starts: beside the horse facing the same way.
        int32_t sideX = 0, sideY = 0;
        S::MountingPoint(direction, sideX, sideY);
        for (size_t i = 0; i < S::RidingAnimations().size(); ++i) {
            const uint16_t animation = S::RidingAnimations()[i];
            SpriteFileRow row;
            row.animation = animation;
            row.pointX = SampleHumanSprites::kHotX;
            row.pointY = SampleHumanSprites::kHotY;
            const auto add = [&row](uint16_t picture, uint16_t duration) {
                SpriteFileFrame frame;
                frame.picture = picture;
                frame.duration = duration;
                frame.step = 0;
                row.frames.push_back(frame);
            };
            switch (animation) {
            case S::kMounting:
                for (uint16_t f = 0; f < kRise; ++f) add(static_cast<uint16_t>(first + f), 3);
                break;
            case S::kDismounting:
            case S::kSteppingOff:
                for (uint16_t f = kRise; f-- > 0;) add(static_cast<uint16_t>(first + f), 3);
                row.pointX += sideX - S::kHorseHotX;
                row.pointY += sideY - S::kHorseHotY;
                break;
            case S::kThrownOff: {
                const SampleHorseAnimation thrown = framesOf(130);
                for (uint16_t f = 0; f < thrown.frames; ++f)
                    add(static_cast<uint16_t>(first + (kRise - 1) * (thrown.frames - 1 - f) /
                                                          std::max(1, thrown.frames - 1)),
                        thrown.duration);
                break;
            }
            case S::kRidingWalk:
            case S::kRidingGallop: {
                const SampleHorseAnimation gait = framesOf(animation == S::kRidingWalk ? 3 : 5);
                for (uint16_t f = 0; f < gait.frames; ++f) add(seated, gait.duration);
                break;
            }
            default: add(seated, 12); break;
            }
            rows[i].push_back(std::move(row));
        }
    }
    for (std::vector<SpriteFileRow>& one : rows)
        for (SpriteFileRow& row : one) profile.rows.push_back(std::move(row));
}

} // namespace

const SampleHumanLook& SampleCampSprites::Soldier()
{
    // A blue cap and coat, light trousers with a yellow stripe.
    static const SampleHumanLook look{
        "camp_soldier",        Rgb565(30, 40, 90), Rgb565(220, 176, 136), Rgb565(44, 60, 120),
        Rgb565(150, 150, 170), Rgb565(24, 20, 20), Rgb565(220, 190, 40)};
    return look;
}

const SampleHumanLook& SampleCampSprites::Prisoner()
{
    // Bareheaded in a torn grey shirt: the hat is his hair.
    static const SampleHumanLook look{
        "camp_prisoner",    Rgb565(90, 60, 30), Rgb565(210, 160, 120), Rgb565(150, 146, 136),
        Rgb565(90, 80, 60), Rgb565(70, 50, 30), Rgb565(90, 80, 60)};
    return look;
}

const SampleHumanLook& SampleCampSprites::KnifeThrower()
{
    static const SampleHumanLook look{
        "camp_knife",       Rgb565(150, 104, 56), Rgb565(226, 180, 140), Rgb565(40, 88, 168),
        Rgb565(96, 70, 44), Rgb565(52, 34, 24),   Rgb565(200, 170, 60)};
    return look;
}

const SampleHumanLook& SampleCampSprites::Carrier()
{
    static const SampleHumanLook look{
        "camp_carrier",     Rgb565(180, 40, 30), Rgb565(150, 100, 70), Rgb565(230, 200, 120),
        Rgb565(60, 90, 60), Rgb565(40, 30, 20),  Rgb565(180, 40, 30)};
    return look;
}

const SampleHumanLook& SampleCampSprites::Shooter()
{
    static const SampleHumanLook look{
        "camp_shooter",     Rgb565(20, 20, 20), Rgb565(226, 186, 150), Rgb565(120, 30, 40),
        Rgb565(40, 40, 48), Rgb565(20, 16, 14), Rgb565(200, 200, 210)};
    return look;
}

const std::vector<const SampleHumanLook*>& SampleCampSprites::People()
{
    static const std::vector<const SampleHumanLook*> people = {
        &Soldier(), &Prisoner(), &KnifeThrower(), &Carrier(), &Shooter()};
    return people;
}

const std::vector<uint16_t>& SampleCampSprites::FightAnimations()
{
    static const std::vector<uint16_t> animations = {8,  17,  22,  23,  25,  26,  27, 28,
                                                     29, 30,  31,  32,  33,  34,  67, 68,
                                                     69, 124, 136, 137, 138, 153, 154};
    return animations;
}

const std::vector<uint16_t>& SampleCampSprites::ActionAnimations()
{
    // The dagger: the throw, drawing and sheathing it, reaching down; a body: lifting it, laying
    // it down; the ladder: stepping on and off; a lock: picked until the door gives; a soldier's
    // or a townsman's turn on the spot.
    static const std::vector<uint16_t> animations = {41, 43, 44, 46, 181, 182, 183, 57, 13};
    return animations;
}

const std::vector<uint16_t>& SampleCampSprites::MovingAnimations()
{
    // The sidelong step, carrying a body, climbing up and down.
    static const std::vector<uint16_t> animations = {kSidelongStep, kCarryBody, 45, 48};
    return animations;
}

const std::vector<uint16_t>& SampleCampSprites::BodyAnimations()
{
    // Knocked back, dying, tied up; laid down alive and dead; held by Brannock, Olmedo's first
    // and second body.
    static const std::vector<uint16_t> animations = {kKnockedDown, kDying, kTiedUp, 2,
                                                     14,           108,    109,     110};
    return animations;
}

SampleHumanBody SampleCampSprites::BodyOf(uint16_t animation)
{
    switch (animation) {
    case kKnockedDown: return SampleHumanBody::kFallingBack;
    case kDying: return SampleHumanBody::kFallingForward;
    case kTiedUp: return SampleHumanBody::kOnBack;
    case 2:
    case 14: return SampleHumanBody::kFaceDown;
    default: return SampleHumanBody::kCarried;
    }
}

const std::vector<uint16_t>& SampleCampSprites::RidingAnimations()
{
    static const std::vector<uint16_t> animations = {
        kMounting, kRiding, kRidingWalk, kRidingGallop, kDismounting, kThrownOff, kSteppingOff};
    return animations;
}

std::vector<uint16_t> SampleCampSprites::AddedAnimations()
{
    std::vector<uint16_t> all = FightAnimations();
    for (const auto* list :
         {&ActionAnimations(), &MovingAnimations(), &BodyAnimations(), &RidingAnimations()})
        for (const uint16_t animation : *list)
            if (std::find(all.begin(), all.end(), animation) == all.end()) all.push_back(animation);
    return all;
}

const std::vector<uint16_t>& SampleCampSprites::LyingAnimations()
{
    static const std::vector<uint16_t> animations = {26, 31, 183};
    return animations;
}

const std::vector<uint16_t>& SampleCampSprites::MemberLyingAnimations()
{
    static const std::vector<uint16_t> animations = {8, 137};
    return animations;
}

const std::vector<uint16_t>& SampleCampSprites::MorePoseAnimations()
{
    static const std::vector<uint16_t> animations = {36, 82, 87, 103, 104, 106, 107, 118, 119, 184};
    return animations;
}

const std::vector<uint16_t>& SampleCampSprites::CrouchedAnimations()
{
    static const std::vector<uint16_t> animations = {83, 84, 85, 141, 142, 143, 144, 145, 146};
    return animations;
}

const SampleHumanLook& SampleCampSprites::OwnStockOf(const SampleHumanLook& look)
{
    if (&look == &SampleHumanSprites::Member()) return KnifeThrower();
    if (&look == &SampleHumanSprites::SecondMember()) return Shooter();
    return look;
}

std::vector<uint16_t> SampleCampSprites::OwnPoseAnimations(const SampleHumanLook& person)
{
    const SampleHumanLook& look = OwnStockOf(person);
    // The knife thrower's stab (and of one senseless), blow with a warning, setting down and
    // picking up, cutting a girth; the shooter's putting down and picking up his own object,
    // healing himself and another, bringing one round; the carrier's setting down a bottle,
    // taking a mounted gun, calling out.
    if (&look == &KnifeThrower()) return {35, 111, 112, 38, 39, 147};
    if (&look == &Shooter()) return {51, 52, 53, 111, 80};
    if (&look == &Carrier()) return {86, 88, 99, 160};
    return {};
}

std::vector<uint16_t> SampleCampSprites::OwnCrouchedAnimations(const SampleHumanLook& person)
{
    const SampleHumanLook& look = OwnStockOf(person);
    // The shooter's second gun raised, fired and lowered, kneeling.
    if (&look == &Shooter()) return {54, 55, 56};
    return {};
}

std::vector<uint16_t> SampleCampSprites::OwnWalks(const SampleHumanLook& person)
{
    const SampleHumanLook& look = OwnStockOf(person);
    // The carrier walking with a mounted gun.
    if (&look == &Carrier()) return {89};
    return {};
}

void SampleCampSprites::AddRowsLike(SpriteFileProfile& profile, uint16_t animation, uint16_t from)
{
    for (SpriteFileRow row : RowsOf(profile, from)) {
        row.animation = animation;
        profile.rows.push_back(std::move(row));
    }
    ++profile.firstFactor;
}

std::vector<uint16_t> SampleCampSprites::ThrowAnimations(const SampleHumanLook& person)
{
    const SampleHumanLook& look = OwnStockOf(person);
    if (&look == &Shooter()) return {49, 50};
    return {};
}

SpriteFile SampleCampSprites::BuildPerson(const SampleHumanLook& look)
{
    return BuildPerson(look,
                       &look == &KnifeThrower() || &look == &Carrier() || &look == &Shooter());
}

SpriteFile SampleCampSprites::BuildPerson(const SampleHumanLook& look, bool member)
{
    SpriteFile file = SampleHumanSprites::Build(look);
    SpriteFileProfile& profile = file.profiles.front();
    const std::vector<SpriteFileRow> standing = RowsOf(profile, SampleHumanSprites::kStand);
    const std::vector<SpriteFileRow> walking = RowsOf(profile, SampleHumanSprites::kWalk);
    const auto has = [](const std::vector<uint16_t>& list, uint16_t animation) {
        return std::find(list.begin(), list.end(), animation) != list.end();
    };
    std::vector<uint16_t> added = AddedAnimations();
    for (const uint16_t animation : ThrowAnimations(look)) added.push_back(animation);
    for (const uint16_t animation : added) {
        if (has(RidingAnimations(), animation)) continue;
        if (has(MovingAnimations(), animation)) {
            // Drawn as the walk, covering ground as it does; carrying a body, with the hands up
            // at the shoulders holding it.
            for (size_t direction = 0; direction < walking.size(); ++direction) {
                SpriteFileRow row = walking[direction];
                row.animation = animation;
                if (animation == kCarryBody)
                    for (uint16_t f = 0; f < row.frames.size(); ++f) {
                        file.pictures.push_back(SampleHumanSprites::CarryingFrame(
                                                    look, static_cast<uint16_t>(direction), f)
                                                    .ToSpritePicture());
                        row.frames[f].picture = static_cast<uint16_t>(file.pictures.size() - 1);
                    }
                profile.rows.push_back(std::move(row));
            }
            ++profile.firstFactor;
            continue;
        }
        if (has(BodyAnimations(), animation)) {
            AddBodyRows(file, profile, look, animation, standing);
            ++profile.firstFactor;
            continue;
        }
        for (size_t direction = 0; direction < standing.size(); ++direction)
            profile.rows.push_back(PoseRow(standing[direction], animation, direction,
                                           animation == kLiftBody ? kLiftReach : 0.0f));
        ++profile.firstFactor;
    }
    DrawHandsRows(file, profile, look, standing);
    AddRidingRows(file, profile, look);
    profile.firstFactor += static_cast<int32_t>(RidingAnimations().size());
    // The knock-down: a blow pushes the body back step by step until it lies where it was thrown
    // (out of a building's doorway, by Olmedo), so its frames carry a step; without one the fall
    // would never get there and the body would never lie down.
    for (SpriteFileRow& row : profile.rows)
        if (row.animation == kKnockedDown)
            for (SpriteFileFrame& frame : row.frames) frame.step = kKnockedDownStep;
    // A body that stood in one of the fight poses while the game had it down would stand there,
    // senseless, shot at or reaching for something on the ground.
    TakeFramesOf(profile, kKnockedOut, kDying);
    TakeFramesOf(profile, kGettingUp, SampleHumanSprites::kGetUp);
    const std::vector<SpriteFileRow> lying = RowsOf(profile, SampleHumanSprites::kLying);
    std::vector<uint16_t> lyingAnimations = LyingAnimations();
    if (member)
        for (const uint16_t animation : MemberLyingAnimations())
            lyingAnimations.push_back(animation);
    for (const uint16_t animation : lyingAnimations) {
        size_t direction = 0;
        for (SpriteFileRow& row : profile.rows)
            if (row.animation == animation && direction < lying.size()) {
                for (SpriteFileFrame& frame : row.frames)
                    frame.picture = lying[direction].frames.front().picture;
                ++direction;
            }
    }
    // What the game may ask besides, in the figure's own pictures: standing or crouched poses
    // (a member's own reaching the one he acts on, as a lift does), and walks.
    const std::vector<SpriteFileRow> crouching = RowsOf(profile, SampleHumanSprites::kCrouch);
    const auto addPoses = [&profile](const std::vector<uint16_t>& animations,
                                     const std::vector<SpriteFileRow>& from, float reach) {
        for (const uint16_t animation : animations) {
            for (size_t direction = 0; direction < from.size(); ++direction)
                profile.rows.push_back(PoseRow(from[direction], animation, direction, reach));
            ++profile.firstFactor;
        }
    };
    addPoses(MorePoseAnimations(), standing, 0.0f);
    addPoses(OwnPoseAnimations(look), standing, kLiftReach);
    addPoses(CrouchedAnimations(), crouching, 0.0f);
    addPoses(OwnCrouchedAnimations(look), crouching, 0.0f);
    for (const uint16_t animation : OwnWalks(look))
        AddRowsLike(profile, animation, SampleHumanSprites::kWalk);
    SampleSounds::AddFrameSounds(file, SampleSounds::FirearmOf(look.name));
    return file;
}

void SampleCampSprites::ReachAhead(SpriteFileRow& row, size_t direction, float reach)
{
    const float angle = static_cast<float>(direction) * std::numbers::pi_v<float> / 8.0f;
    row.pointX += static_cast<int32_t>(std::lround(std::sin(angle) * reach));
    row.pointY -= static_cast<int32_t>(std::lround(std::cos(angle) * reach));
}

SampleCanvas SampleCampSprites::KnifeFrame(uint16_t direction)
{
    SampleCanvas c(kKnifeFrameSize, kKnifeFrameSize, kKey);
    const float angle = static_cast<float>(direction) * std::numbers::pi_v<float> / 8.0f;
    const float fx = std::sin(angle);
    const float fy = -std::cos(angle) * 0.5f;
    const float mid = kKnifeFrameSize / 2.0f;
    // The grip behind the middle, the blade ahead of it.
    c.Band(mid - fx * 8.0f, mid - fy * 8.0f, mid, mid, 2.0f, Rgb565(90, 56, 30));
    c.Band(mid, mid, mid + fx * 11.0f, mid + fy * 11.0f, 1.5f, Rgb565(210, 214, 222));
    return c;
}

SpriteFile SampleCampSprites::BuildKnife()
{
    SpriteFile file;
    file.frameWidth = kKnifeFrameSize;
    file.frameHeight = kKnifeFrameSize;
    SpriteFileProfile profile;
    profile.name = kKnifeName;
    profile.hotX = kKnifeFrameSize / 2;
    profile.hotY = kKnifeFrameSize / 2;
    profile.firstFactor = 2;
    profile.secondFactor = SampleHumanSprites::kDirections;
    for (uint16_t direction = 0; direction < SampleHumanSprites::kDirections; ++direction)
        file.pictures.push_back(KnifeFrame(direction).ToSpritePicture());
    for (const uint16_t animation : {kKnifeLying, kKnifeThrown})
        for (uint16_t direction = 0; direction < SampleHumanSprites::kDirections; ++direction) {
            SpriteFileRow row;
            row.animation = animation;
            row.pointX = profile.hotX;
            row.pointY = profile.hotY;
            SpriteFileFrame entry;
            entry.picture = direction;
            entry.duration = 4;
            row.frames.push_back(entry);
            profile.rows.push_back(std::move(row));
        }
    file.profiles.push_back(std::move(profile));
    return file;
}

const std::vector<uint32_t>& SampleCampSprites::StockSubtypes()
{
    static const std::vector<uint32_t> subtypes = {9, 6, 4, 11, 13, 14, 15};
    return subtypes;
}

const char* SampleCampSprites::StockName(uint32_t subtype)
{
    switch (subtype) {
    case 4: return "stock_cards";
    case 6: return "stock_dynamite";
    case 9: return "stock_flask";
    case 11: return "horse_saddle";
    case 13: return "stock_peanut";
    case 14: return "stock_lumina";
    case 15: return "stock_stone";
    default: return nullptr;
    }
}

SampleCanvas SampleCampSprites::StockFrame(uint32_t subtype)
{
    SampleCanvas c(kKnifeFrameSize, kKnifeFrameSize, kKey);
    const int mid = kKnifeFrameSize / 2;
    switch (subtype) {
    case 4: // Two cards fanned, white with a red pip.
        c.FillRect(mid - 6, mid - 5, 7, 10, Rgb565(236, 232, 220));
        c.FillRect(mid - 1, mid - 4, 7, 10, Rgb565(244, 240, 228));
        c.FillRect(mid + 1, mid - 1, 2, 2, Rgb565(190, 30, 30));
        break;
    case 6: // A red stick with its fuse.
        c.Band(mid - 6.0f, mid + 3.0f, mid + 6.0f, mid - 3.0f, 2.5f, Rgb565(180, 40, 30));
        c.Band(mid + 6.0f, mid - 3.0f, mid + 9.0f, mid - 7.0f, 0.6f, Rgb565(220, 210, 160));
        break;
    case 9: // A round green bottle with a cork.
        c.FillEllipse(mid - 5, mid - 3, 10, 9, Rgb565(60, 130, 70));
        c.FillRect(mid - 1, mid - 7, 3, 5, Rgb565(60, 130, 70));
        c.FillRect(mid - 1, mid - 9, 3, 2, Rgb565(150, 110, 60));
        break;
    case 11: // A brown saddle with its stirrups.
        c.FillEllipse(mid - 9, mid - 4, 18, 8, Rgb565(110, 60, 28));
        c.FillEllipse(mid - 4, mid - 6, 8, 4, Rgb565(140, 84, 40));
        c.Band(mid - 6.0f, mid + 3.0f, mid - 6.0f, mid + 8.0f, 0.8f, Rgb565(60, 36, 20));
        c.Band(mid + 6.0f, mid + 3.0f, mid + 6.0f, mid + 8.0f, 0.8f, Rgb565(60, 36, 20));
        break;
    case 13: // A pale peanut shell.
        c.FillEllipse(mid - 4, mid - 2, 5, 4, Rgb565(206, 170, 110));
        c.FillEllipse(mid, mid - 2, 5, 4, Rgb565(196, 160, 100));
        break;
    case 14: // A small glowing blue vial.
        c.FillEllipse(mid - 4, mid - 4, 8, 8, Rgb565(120, 200, 250));
        c.FillEllipse(mid - 2, mid - 2, 4, 4, Rgb565(220, 245, 255));
        break;
    case 15: // A grey stone.
        c.FillEllipse(mid - 4, mid - 3, 9, 7, Rgb565(128, 124, 116));
        c.FillEllipse(mid - 2, mid - 2, 3, 2, Rgb565(170, 166, 158));
        break;
    default: break;
    }
    return c;
}

SpriteFile SampleCampSprites::BuildStockItem(uint32_t subtype)
{
    // What is thrown has the rows of its flight and its landing.
    if (!SampleThrownSprites::Animations(subtype).empty())
        return SampleThrownSprites::Build(subtype, StockName(subtype), StockFrame(subtype));
    SpriteFile file = BuildKnife();
    SpriteFileProfile& profile = file.profiles.front();
    profile.name = StockName(subtype) != nullptr ? StockName(subtype) : kKnifeName;
    // One picture seen alike from every side.
    file.pictures.assign(1, StockFrame(subtype).ToSpritePicture());
    for (SpriteFileRow& row : profile.rows)
        for (SpriteFileFrame& frame : row.frames) frame.picture = 0;
    if (subtype == kSaddle) AddSaddleRows(file);
    return file;
}

uint16_t SampleCampSprites::SaddleAnimationOf(uint16_t horseAnimation)
{
    switch (horseAnimation) {
    case 3: return 18;
    case 5: return 19;
    default: return horseAnimation;
    }
}

const std::vector<uint16_t>& SampleCampSprites::SaddleOffHorseAnimations()
{
    // Put down, set down in place, thrown off with the rider.
    static const std::vector<uint16_t> animations = {1, 7, 21};
    return animations;
}

SampleCanvas SampleCampSprites::SaddleFrame(const SampleHorseAnimation& animation,
                                            uint16_t direction, uint16_t frame, int32_t& offsetX,
                                            int32_t& offsetY)
{
    const HorseBodyLine body = BodyLineOf(animation, direction, frame);
    const float middleX = (body.backX + body.frontX) / 2.0f;
    const float middleY = (body.backY + body.frontY) / 2.0f;
    // Whole pixels of the offset from the horse's hot point, the rest drawn in the picture.
    offsetX = static_cast<int32_t>(std::floor(middleX)) - kHorseHotX;
    offsetY = static_cast<int32_t>(std::floor(middleY)) - kHorseHotY;
    const float cx = kKnifeFrameSize / 2.0f + (middleX - std::floor(middleX));
    const float cy = kKnifeFrameSize / 2.0f + (middleY - std::floor(middleY));
    // Along the spine and across it.
    const float ax = body.frontX - body.backX;
    const float ay = body.frontY - body.backY;
    const float length = std::max(std::sqrt(ax * ax + ay * ay), 1.0f);
    const float ux = ax / length, uy = ay / length;
    const float nx = -uy, ny = ux;
    SampleCanvas c(kKnifeFrameSize, kKnifeFrameSize, kKey);
    // The girth and stirrup leathers down both flanks, the seat over them, its hollow lighter;
    // all of it within the body's half width of the spine.
    constexpr float kAcross = kHorseBodyHalfWidth - 1.5f - 1.2f;
    c.Band(cx - nx * kAcross, cy - ny * kAcross, cx + nx * kAcross, cy + ny * kAcross, 1.2f,
           Rgb565(34, 24, 16));
    c.Band(cx - ux * 5.0f, cy - uy * 5.0f, cx + ux * 5.0f, cy + uy * 5.0f, 4.0f,
           Rgb565(64, 34, 18));
    c.Band(cx - ux * 2.0f, cy - uy * 2.0f, cx + ux * 2.0f, cy + uy * 2.0f, 2.0f,
           Rgb565(180, 124, 66));
    return c;
}

void SampleCampSprites::AddSaddleRows(SpriteFile& file)
{
    SpriteFileProfile& profile = file.profiles.front();
    // Off the horse it lies on the ground as its stock picture does.
    const std::vector<SpriteFileRow> lying = RowsOf(profile, kKnifeLying);
    for (const uint16_t animation : SaddleOffHorseAnimations()) {
        for (SpriteFileRow row : lying) {
            row.animation = animation;
            profile.rows.push_back(std::move(row));
        }
        ++profile.firstFactor;
    }
    // On the horse, frame by frame as the horse is drawn: on the middle of its back.
    for (const SampleHorseAnimation& animation : HorseAnimations()) {
        for (uint16_t direction = 0; direction < SampleHumanSprites::kDirections; ++direction) {
            SpriteFileRow row;
            row.animation = SaddleAnimationOf(animation.id);
            row.pointX = profile.hotX;
            row.pointY = profile.hotY;
            for (uint16_t f = 0; f < animation.frames; ++f) {
                int32_t offsetX = 0, offsetY = 0;
                file.pictures.push_back(
                    SaddleFrame(animation, direction, f, offsetX, offsetY).ToSpritePicture());
                SpriteFileFrame entry;
                entry.picture = static_cast<uint16_t>(file.pictures.size() - 1);
                entry.duration = animation.duration;
                entry.offsetX = static_cast<int16_t>(offsetX);
                entry.offsetY = static_cast<int16_t>(offsetY);
                row.frames.push_back(entry);
            }
            profile.rows.push_back(std::move(row));
        }
        ++profile.firstFactor;
    }
}

const std::vector<SampleHorseAnimation>& SampleCampSprites::HorseAnimations()
{
    // Standing, walking, galloping, throwing the rider, rearing.
    static const std::vector<SampleHorseAnimation> animations = {
        {0, 1, 4, 0}, {3, 4, 3, 3}, {5, 4, 2, 8}, {130, 3, 4, 0}, {131, 3, 4, 0}};
    return animations;
}

void SampleCampSprites::MountingPoint(uint16_t direction, int32_t& x, int32_t& y)
{
    // The facing on the slanted ground, as the horse is drawn; its left is a quarter turn back.
    const float angle = static_cast<float>(direction) * std::numbers::pi_v<float> / 8.0f;
    const float fx = std::sin(angle);
    const float fy = -std::cos(angle) * 0.57357645f;
    const float length = std::sqrt(fx * fx + fy * fy);
    x = kHorseHotX + static_cast<int32_t>(std::lround(fy / length * kMountingReach));
    y = kHorseHotY + static_cast<int32_t>(std::lround(-fx / length * kMountingReach));
}

SampleCanvas SampleCampSprites::HorseFrame(const SampleHorseAnimation& animation,
                                           uint16_t direction, uint16_t frame)
{
    SampleCanvas c(kHorseFrameWidth, kHorseFrameHeight, kKey);
    const uint16_t coat = Rgb565(120, 72, 36);
    const uint16_t dark = Rgb565(60, 36, 20);
    // 0 faces up the screen, then clockwise; the ground is seen at a slant, so depth halves.
    const float angle = static_cast<float>(direction) * std::numbers::pi_v<float> / 8.0f;
    const float fx = std::sin(angle);
    const float fy = -std::cos(angle) * 0.5f;
    const float x = kHorseHotX;
    const float y = kHorseHotY;
    // The legs swing in pairs as it walks or gallops; rearing lifts the fore end.
    const bool moving = animation.id == 3 || animation.id == 5;
    const float swing = moving ? (frame % 2 == 0 ? 6.0f : -6.0f) : 0.0f;
    const float lift = animation.id == 131 || animation.id == 130 ? 6.0f * (frame + 1) : 0.0f;
    for (const float along : {-14.0f, 14.0f}) {
        const float lx = x + fx * along;
        const float ly = y + fy * along;
        const float s = along > 0 ? swing : -swing;
        c.Band(lx - 4.0f, ly - 14.0f, lx - 4.0f + fx * s, ly + fy * s, 2.0f, dark);
        c.Band(lx + 4.0f, ly - 14.0f, lx + 4.0f - fx * s, ly - fy * s, 2.0f, dark);
    }
    const float bodyY = y - 18.0f;
    const HorseBodyLine body = BodyLineOf(animation, direction, frame);
    c.Band(body.backX, body.backY, body.frontX, body.frontY, kHorseBodyHalfWidth, coat);
    // Neck and head ahead of the body, the tail behind.
    const float neckX = x + fx * 24.0f;
    const float neckY = bodyY + fy * 24.0f - 8.0f - lift;
    c.Band(x + fx * 16.0f, bodyY + fy * 16.0f - lift, neckX, neckY, 4.0f, coat);
    c.FillEllipse(static_cast<int>(neckX + fx * 6.0f) - 5, static_cast<int>(neckY + fy * 6.0f) - 4,
                  10, 8, dark);
    c.Band(x - fx * 20.0f, bodyY - fy * 20.0f, x - fx * 28.0f, bodyY - fy * 28.0f + 8.0f, 2.0f,
           dark);
    return c;
}

SpriteFile SampleCampSprites::BuildHorse()
{
    SpriteFile file;
    file.frameWidth = kHorseFrameWidth;
    file.frameHeight = kHorseFrameHeight;
    SpriteFileProfile profile;
    profile.name = kHorseName;
    profile.hotX = kHorseHotX;
    profile.hotY = kHorseHotY;
    profile.firstFactor = static_cast<int32_t>(HorseAnimations().size());
    profile.secondFactor = SampleHumanSprites::kDirections;
    for (const SampleHorseAnimation& animation : HorseAnimations())
        for (uint16_t direction = 0; direction < SampleHumanSprites::kDirections; ++direction) {
            SpriteFileRow row;
            row.animation = animation.id;
            MountingPoint(direction, row.pointX, row.pointY);
            for (uint16_t f = 0; f < animation.frames; ++f) {
                SpriteFileFrame entry;
                entry.picture = static_cast<uint16_t>(file.pictures.size());
                entry.duration = animation.duration;
                entry.step = animation.step;
                row.frames.push_back(entry);
                file.pictures.push_back(HorseFrame(animation, direction, f).ToSpritePicture());
            }
            profile.rows.push_back(std::move(row));
        }
    file.profiles.push_back(std::move(profile));
    return file;
}
