#include "SampleData/SampleTownSprites.h"

#include "SampleData/SampleCampSprites.h"

namespace {

// How far ahead of his ground point a man reaches the one he acts on: the row's hot point, where
// the approach stops, clear of the other's body.
constexpr float kReach = 40.0f;
// A fight animation drawn as the figure standing, its moment at the second frame: the shot from
// the saddle (the shot while lying is drawn lying).
constexpr uint16_t kStandingPose = 17;

} // namespace

const SampleHumanLook& SampleTownSprites::Townsman()
{
    // A straw hat, a white shirt and brown trousers.
    static const SampleHumanLook look{
        "town_townsman",     Rgb565(210, 190, 120), Rgb565(214, 170, 130), Rgb565(230, 226, 210),
        Rgb565(110, 80, 50), Rgb565(60, 40, 24),    Rgb565(60, 40, 24)};
    return look;
}

const SampleHumanLook& SampleTownSprites::Townswoman()
{
    // Dark hair, a green blouse and a long grey skirt.
    static const SampleHumanLook look{
        "town_townswoman",     Rgb565(50, 30, 20), Rgb565(226, 184, 150), Rgb565(60, 130, 90),
        Rgb565(130, 126, 120), Rgb565(40, 36, 32), Rgb565(160, 40, 60)};
    return look;
}

const SampleHumanLook& SampleTownSprites::Villain()
{
    // A black hat and a wine-red coat over black, a silver belt.
    static const SampleHumanLook look{
        "town_villain",     Rgb565(16, 16, 16), Rgb565(200, 160, 124), Rgb565(130, 20, 40),
        Rgb565(30, 28, 30), Rgb565(10, 10, 10), Rgb565(210, 210, 220)};
    return look;
}

const SampleHumanLook& SampleTownSprites::Binder()
{
    static const SampleHumanLook look{
        "town_binder",      Rgb565(120, 120, 110), Rgb565(190, 140, 100), Rgb565(170, 120, 60),
        Rgb565(70, 60, 90), Rgb565(50, 36, 26),    Rgb565(120, 90, 40)};
    return look;
}

const SampleHumanLook& SampleTownSprites::Gambler()
{
    static const SampleHumanLook look{
        "town_gambler",     Rgb565(110, 40, 120), Rgb565(236, 196, 170), Rgb565(200, 60, 150),
        Rgb565(60, 30, 70), Rgb565(30, 20, 30),   Rgb565(230, 200, 60)};
    return look;
}

const SampleHumanLook& SampleTownSprites::Tracker()
{
    static const SampleHumanLook look{
        "town_tracker",     Rgb565(60, 90, 40), Rgb565(170, 120, 80), Rgb565(120, 140, 70),
        Rgb565(90, 70, 40), Rgb565(50, 40, 20), Rgb565(200, 120, 40)};
    return look;
}

const std::vector<const SampleHumanLook*>& SampleTownSprites::People()
{
    static const std::vector<const SampleHumanLook*> people = {
        &Townsman(), &Townswoman(), &Villain(), &Binder(), &Gambler(), &Tracker()};
    return people;
}

std::vector<uint16_t> SampleTownSprites::AbilityAnimations(const SampleHumanLook& look)
{
    if (&look == &Binder()) return {60, 61, 62, 63, 64, 65, 66};
    if (&look == &Gambler()) return {70, 72};
    if (&look == &Tracker()) return {95, 96};
    return {};
}

std::vector<uint16_t> SampleTownSprites::PoseAnimations(const SampleHumanLook& look)
{
    if (&look == &Gambler()) return {73, 74, 75, 76, 77};
    if (&look == &Tracker()) return {94, 97, 98, 99, 100, 127};
    return {};
}

SpriteFile SampleTownSprites::Build(const SampleHumanLook& look)
{
    SpriteFile file = SampleCampSprites::BuildPerson(look, !AbilityAnimations(look).empty());
    SpriteFileProfile& profile = file.profiles.front();
    const uint16_t pose = kStandingPose;
    std::vector<SpriteFileRow> poses, walks;
    for (SpriteFileRow& row : profile.rows) {
        if (row.animation == pose) poses.push_back(row);
        if (row.animation == SampleHumanSprites::kWalk) walks.push_back(row);
    }
    for (const uint16_t animation : AbilityAnimations(look)) {
        for (size_t direction = 0; direction < poses.size(); ++direction) {
            SpriteFileRow row = poses[direction];
            row.animation = animation;
            SampleCampSprites::ReachAhead(row, direction, kReach);
            profile.rows.push_back(std::move(row));
        }
        ++profile.firstFactor;
    }
    if (&look == &Gambler()) {
        // Slower, each frame held twice as long over the same step (the planted foot stays
        // put), and unheard.
        for (SpriteFileRow row : walks) {
            row.animation = kSoftWalk;
            for (SpriteFileFrame& frame : row.frames) {
                frame.duration = static_cast<uint16_t>(frame.duration * 2);
                frame.eventId = 0;
            }
            profile.rows.push_back(std::move(row));
        }
        ++profile.firstFactor;
    }
    for (const uint16_t animation : PoseAnimations(look)) {
        for (const SpriteFileRow& pose : poses) {
            SpriteFileRow row = pose;
            row.animation = animation;
            // Without the shot's sound the fight pose carries.
            for (SpriteFileFrame& frame : row.frames) frame.eventId = 0;
            profile.rows.push_back(std::move(row));
        }
        ++profile.firstFactor;
    }
    if (&look == &Tracker())
        SampleCampSprites::AddRowsLike(profile, kKnockedOutAlone, SampleCampSprites::kKnockedOut);
    return file;
}
