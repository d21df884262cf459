// The camp mission's people and horse as sprite files drawn by code: the soldiers, the prisoner
// and the three posse members in the sample's jointed figure, each with the animations of a
// fight, a throw, a body down or carried and a ladder added to the figure's own (the moment of each, the
// shot or the release, at its loop frame), and a horse seen from above in 16 directions standing, walking, galloping,
// throwing its rider and rearing.
#pragma once

#include "SampleData/SampleCanvas.h"
#include "SampleData/SampleHumanSprites.h"
#include "SpriteBuilder/SpriteFileWriter.h"

#include <cstdint>
#include <vector>

// One of the horse's animations: its frames, the game ticks each shows and the ground each step
// covers.
struct SampleHorseAnimation {
    uint16_t id;
    uint16_t frames;
    uint16_t duration;
    uint16_t step;
};

class SampleCampSprites {
public:
    static const SampleHumanLook& Soldier();
    static const SampleHumanLook& Prisoner();
    // The posse: the knife thrower, the one who carries, the one who shoots.
    static const SampleHumanLook& KnifeThrower();
    static const SampleHumanLook& Carrier();
    static const SampleHumanLook& Shooter();
    // Every person of the mission, in the order the files are written.
    static const std::vector<const SampleHumanLook*>& People();

    // The fight animations a person's code plays besides the figure's own: hands up and down,
    // the weapon stance, shooting standing and mounted, reloading, hit, knocked down, dying, the
    // mounted gun and the big gun, the throw.
    static const std::vector<uint16_t>& FightAnimations();
    // Raising the hands (its last frame held while they stay up) and lowering them: drawn with
    // the hands going up above the hat and back down to the standing figure.
    static constexpr uint16_t kHandsUp = 22;
    static constexpr uint16_t kHandsDown = 23;
    // The knife's and the carried body's poses, the ladder's steps on and off, the lock picked
    // and the turn on the spot, each drawn as the figure standing.
    static const std::vector<uint16_t>& ActionAnimations();
    // The animations that cover ground: the sidelong step, carrying a body, climbing a ladder;
    // drawn as the walk (carrying, with the hands up holding the body).
    static const std::vector<uint16_t>& MovingAnimations();
    // Drawn as a body off its feet (SampleHumanSprites::BodyFrame): knocked back (its last frame
    // the senseless body) and dying, each falling frame by frame; tied up on the ground; laid
    // down by a carrier alive or dead; carried by Brannock or as Olmedo's first or second body.
    static const std::vector<uint16_t>& BodyAnimations();
    static SampleHumanBody BodyOf(uint16_t animation);
    // On a horse: getting on, sitting, riding at a walk and a gallop, getting off, thrown off,
    // stepping off a horse without a saddle. Drawn as the figure crouched and raised onto the
    // horse's back (rising to it and sinking from it frame by frame); the walk and the gallop
    // have as many frames as the horse's, whose frame they show. Getting off and stepping off
    // end where a rider gets on, beside the horse.
    static const std::vector<uint16_t>& RidingAnimations();
    static constexpr uint16_t kMounting = 15;
    static constexpr uint16_t kRiding = 16;
    static constexpr uint16_t kRidingWalk = 18;
    static constexpr uint16_t kRidingGallop = 19;
    static constexpr uint16_t kDismounting = 20;
    static constexpr uint16_t kThrownOff = 21;
    static constexpr uint16_t kSteppingOff = 114;
    // How far a rider's picture is raised above the horse's ground point.
    static constexpr int kSeatHeight = 20;
    // Every animation a person has besides the figure's own, each once.
    static std::vector<uint16_t> AddedAnimations();
    // The throws a look's own stock plays besides those: the shooter's flask, thrown and let
    // drift along the level. Drawn as the figure standing, as the actions above.
    static std::vector<uint16_t> ThrowAnimations(const SampleHumanLook& look);
    static constexpr uint16_t kKnockedDown = 32;
    // The ground each frame of the knock-down covers.
    static constexpr uint16_t kKnockedDownStep = 4;
    static constexpr uint16_t kDying = 33;
    // Knocked out where one stands: the dying fall's pictures, down onto the face, its last frame
    // held while the senseless body lies there.
    static constexpr uint16_t kKnockedOut = 30;
    // Getting up off the ground (played backwards, going down again with the hands lowered): the
    // figure's own getting up.
    static constexpr uint16_t kGettingUp = 34;
    // Played while lying, and so drawn as the figure lying: the hit, a fall of unknown cause and
    // reaching down for something; and a member's shot and reload (a soldier shoots and reloads
    // standing in the same rows).
    static const std::vector<uint16_t>& LyingAnimations();
    static const std::vector<uint16_t>& MemberLyingAnimations();
    // The rest of what a person's code may play: the blow, the strike around, stepping aside, the
    // pick up, the villains' and townsfolk's gestures, the jump onto a horse and standing as
    // ordered, drawn as the figure standing; going low, staying low and getting up from it, and
    // taking, holding and leaving an aim, drawn as the figure crouched.
    static const std::vector<uint16_t>& MorePoseAnimations();
    static const std::vector<uint16_t>& CrouchedAnimations();
    // The camp member whose own animations a look has: the first mission's Brannock and Parson
    // have the knife thrower's and the shooter's; any other look its own.
    static const SampleHumanLook& OwnStockOf(const SampleHumanLook& look);
    // A camp member's own animations besides the throws: poses drawn as the figure standing (or
    // crouched, where he kneels to fire), and his walk carrying a gun (the walk).
    static std::vector<uint16_t> OwnPoseAnimations(const SampleHumanLook& look);
    static std::vector<uint16_t> OwnCrouchedAnimations(const SampleHumanLook& look);
    static std::vector<uint16_t> OwnWalks(const SampleHumanLook& look);
    // Adds rows of `animation` in every direction, copies of the rows of `from`.
    static void AddRowsLike(SpriteFileProfile& profile, uint16_t animation, uint16_t from);
    static constexpr uint16_t kTiedUp = 139;
    static constexpr uint16_t kSidelongStep = 133;
    static constexpr uint16_t kCarryBody = 42;
    // Lifting a body: its rows reach kLiftReach ahead, where the walk up to the body stops,
    // clear of the body's own footprint.
    static constexpr uint16_t kLiftBody = 41;
    static constexpr float kLiftReach = 28.0f;
    static SpriteFile BuildPerson(const SampleHumanLook& look);
    // The same for a member of the posse or another person.
    static SpriteFile BuildPerson(const SampleHumanLook& look, bool member);
    // Moves the row's hot point `reach` ahead of the figure facing `direction` (0 up the screen,
    // then clockwise in sixteenths): how far the figure reaches the one it acts on.
    static void ReachAhead(SpriteFileRow& row, size_t direction, float reach);

    // Brannock's throwing knife: lying (and held) and in flight, a blade and a grip seen from
    // above, turned to each of the 16 directions.
    static constexpr const char* kKnifeName = "camp_knife_blade";
    static constexpr uint16_t kKnifeFrameSize = 32;
    static constexpr uint16_t kKnifeLying = 123;
    static constexpr uint16_t kKnifeThrown = 124;
    static SampleCanvas KnifeFrame(uint16_t direction);
    static SpriteFile BuildKnife();

    // The members' stock items and the horse's saddle, each a small picture of its own: its file
    // and profile name by the item's object subtype (null for none of them), and its file. A
    // thrown item's has the rows of its flight and landing (SampleThrownSprites); the saddle's
    // has the knife's rows (lying and in flight, one frame each way) and its rows off the horse
    // and on it as well (below).
    static const char* StockName(uint32_t subtype);
    static SampleCanvas StockFrame(uint32_t subtype);
    static SpriteFile BuildStockItem(uint32_t subtype);
    // The subtypes drawn: flask, dynamite, cards, saddle, peanuts, lumina, stone.
    static const std::vector<uint32_t>& StockSubtypes();

    static constexpr const char* kHorseName = "horse";
    static constexpr uint16_t kHorseFrameWidth = 96;
    static constexpr uint16_t kHorseFrameHeight = 96;
    static constexpr int16_t kHorseHotX = 48;
    static constexpr int16_t kHorseHotY = 60;
    static const std::vector<SampleHorseAnimation>& HorseAnimations();
    // Where a rider gets on, in the frame, facing the given way: beside the horse's left flank,
    // clear of the body that keeps walkers off, so that one walking up to it can get there.
    static constexpr float kMountingReach = 30.0f;
    static void MountingPoint(uint16_t direction, int32_t& x, int32_t& y);
    static SampleCanvas HorseFrame(const SampleHorseAnimation& animation, uint16_t direction,
                                   uint16_t frame);
    static SpriteFile BuildHorse();
    // How far the horse's body reaches to each side of its spine.
    static constexpr float kHorseBodyHalfWidth = 9.0f;

    // The saddle follows its horse, showing for each of the horse's animations its own (standing
    // 0, walking 18, galloping 19, throwing the rider and rearing as the horse) at the horse's
    // frame; off the horse it lies on the ground in the poses of SaddleOffHorseAnimations.
    static uint16_t SaddleAnimationOf(uint16_t horseAnimation);
    static const std::vector<uint16_t>& SaddleOffHorseAnimations();
    // The saddle on the middle of the horse's back as the horse is drawn in that animation,
    // direction and frame, in the knife's frame: the seat along the spine, the leathers across
    // it; `offsetX`, `offsetY` take the frame's offset that puts it there from the horse's
    // ground point.
    static SampleCanvas SaddleFrame(const SampleHorseAnimation& animation, uint16_t direction,
                                    uint16_t frame, int32_t& offsetX, int32_t& offsetY);
    // Adds those rows, off the horse and on it, to the saddle's stock file.
    static void AddSaddleRows(SpriteFile& file);
};
