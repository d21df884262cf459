#include "SampleData/SampleHumanSprites.h"

#include "SampleData/SampleSounds.h"
#include "SpriteBuilder/SpritePictureEncoder.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace {

using S = SampleHumanSprites;

constexpr uint16_t kKey = SpritePictureEncoder::kColourKey;
constexpr float kPi = 3.14159265f;
// Ground offsets along the screen's depth are seen at the level's slant: a body lying towards
// the viewer is short on the screen, not a figure standing on its head.
constexpr float kGroundSlant = 0.6f;
constexpr uint16_t kOutline = Rgb565(28, 22, 18);

// A point of the figure: forward along the facing, to its right, and up from the ground, in
// pixels from the ground point.
struct BodyPoint {
    float f = 0.0f, r = 0.0f, z = 0.0f;
};

struct Pose {
    BodyPoint hip[2], knee[2], foot[2], shoulder[2], elbow[2], hand[2];
    BodyPoint pelvis, neck, head;
};

// The figure's frame of one animation frame before it is laid down.
struct Stance {
    float hipZ = 24.0f;
    float lean = 0.0f;
    float footF[2] = {0.0f, 0.0f};
    float footZ[2] = {0.0f, 0.0f};
    float kneeBend = 1.0f;
    float handF[2] = {0.0f, 0.0f};
    float handZ[2] = {13.0f, 13.0f};
};

// The swing of a limb over a cycle: from +reach to -reach at a steady pace while it carries
// the weight (the first half), then forward again in the air. The steady half is what keeps a
// planted foot still on the ground as the body moves on by the frame's step.
float Swing(float phase, float reach)
{
    phase -= std::floor(phase);
    return phase < 0.5f ? reach * (1.0f - 4.0f * phase) : reach * (-1.0f + 4.0f * (phase - 0.5f));
}

float Lift(float phase, float height)
{
    phase -= std::floor(phase);
    return phase < 0.5f ? 0.0f : height * std::sin((phase - 0.5f) * 2.0f * kPi);
}

Pose Build(const Stance& s)
{
    Pose p;
    const float torso = 15.0f;
    const float leanF = std::sin(s.lean) * torso;
    const float leanZ = std::cos(s.lean) * torso;
    p.pelvis = {0.0f, 0.0f, s.hipZ};
    p.neck = {leanF, 0.0f, s.hipZ + leanZ};
    p.head = {leanF * 1.3f, 0.0f, s.hipZ + leanZ + 6.0f};
    for (int side = 0; side < 2; ++side) {
        const float r = side == 0 ? -1.0f : 1.0f;
        p.hip[side] = {0.0f, 3.5f * r, s.hipZ};
        p.foot[side] = {s.footF[side], 3.0f * r, s.footZ[side]};
        p.knee[side] = {(s.footF[side]) * 0.5f + s.kneeBend, 3.2f * r,
                        (s.hipZ + s.footZ[side]) * 0.5f};
        p.shoulder[side] = {leanF * 0.9f, 6.5f * r, s.hipZ + leanZ * 0.9f};
        p.hand[side] = {s.handF[side] + leanF * 0.5f, 7.5f * r, s.handZ[side] + s.hipZ - 24.0f};
        p.elbow[side] = {(p.shoulder[side].f + p.hand[side].f) * 0.5f - 0.5f, 7.5f * r,
                         (p.shoulder[side].z + p.hand[side].z) * 0.5f};
    }
    return p;
}

// The figure tipped forward by `angle` about its feet (a half turn of a right angle lies it
// face down; a negative angle tips it back onto its back) and slid so that the body's middle
// stays over the ground point.
BodyPoint Tip(const BodyPoint& b, float angle)
{
    const float c = std::cos(angle), s = std::sin(angle);
    return {b.f * c + b.z * s - 26.0f * s, b.r, -b.f * s + b.z * c + 3.0f * std::fabs(s)};
}

Pose Tipped(const Pose& pose, float angle)
{
    Pose p = pose;
    for (BodyPoint* b : {&p.pelvis, &p.neck, &p.head}) *b = Tip(*b, angle);
    for (int side = 0; side < 2; ++side)
        for (BodyPoint* b : {&p.hip[side], &p.knee[side], &p.foot[side], &p.shoulder[side],
                             &p.elbow[side], &p.hand[side]})
            *b = Tip(*b, angle);
    return p;
}

Stance Standing(float breath)
{
    Stance s;
    s.handF[0] = breath;
    s.handF[1] = -breath;
    return s;
}

Stance Crouching()
{
    Stance s;
    s.hipZ = 14.0f;
    s.lean = 0.35f;
    s.footF[0] = -3.0f;
    s.footF[1] = 3.0f;
    s.kneeBend = 7.0f;
    s.handF[0] = s.handF[1] = 6.0f;
    s.handZ[0] = s.handZ[1] = 16.0f;
    return s;
}

// A gait: the feet swing half a cycle apart and the arms against them.
Stance Gait(const SampleHumanAnimation& a, uint16_t frame, float lean, float lift, float arms)
{
    const float reach = static_cast<float>(a.step) * a.frames / 4.0f;
    const float phase = static_cast<float>(frame) / a.frames;
    Stance s;
    s.lean = lean;
    s.hipZ = 24.0f - (lean > 0.0f ? 1.5f : 0.0f);
    for (int side = 0; side < 2; ++side) {
        const float at = phase + 0.5f * side;
        s.footF[side] = Swing(at, reach);
        s.footZ[side] = Lift(at, lift);
        s.handF[side] = -Swing(at, reach) * arms;
        s.handZ[side] = 13.0f + (lean > 0.0f ? 4.0f : 0.0f);
    }
    s.kneeBend = 2.0f;
    return s;
}

// Lying face down on the elbows and knees; the crawl moves one arm and the other side's leg
// together, the limb on the ground still while the body passes over it.
Pose Lying(const SampleHumanAnimation* crawl, uint16_t frame)
{
    Stance s = Standing(0.0f);
    s.handZ[0] = s.handZ[1] = 44.0f;
    Pose p = Tipped(Build(s), kPi / 2.0f);
    if (crawl == nullptr) return p;
    const float reach = static_cast<float>(crawl->step) * crawl->frames / 4.0f;
    const float phase = static_cast<float>(frame) / crawl->frames;
    for (int side = 0; side < 2; ++side) {
        const float armSwing = Swing(phase + 0.5f * side, reach);
        const float legSwing = Swing(phase + 0.5f * (1 - side), reach);
        p.hand[side].f += armSwing;
        p.hand[side].z += Lift(phase + 0.5f * side, 1.5f);
        p.elbow[side].f += armSwing * 0.5f;
        p.foot[side].f += legSwing * 0.5f;
        p.knee[side].f += legSwing;
        p.knee[side].r *= 1.6f;
    }
    return p;
}

// Every point of a pose moved by `map`.
template <typename Map>
Pose Mapped(Pose p, Map map)
{
    for (BodyPoint* b : {&p.pelvis, &p.neck, &p.head}) *b = map(*b);
    for (int side = 0; side < 2; ++side)
        for (BodyPoint* b : {&p.hip[side], &p.knee[side], &p.foot[side], &p.shoulder[side],
                             &p.elbow[side], &p.hand[side]})
            *b = map(*b);
    return p;
}

// A body going limp as it comes down (`amount` 0 to 1): the arms flung out to the sides, the
// legs apart, and the whole turned a little off the way it fell, so that a body lying towards or
// away from the viewer does not read as a figure standing.
Pose Sprawled(const Pose& pose, float amount)
{
    Pose p = pose;
    for (int side = 0; side < 2; ++side) {
        const float r = side == 0 ? -1.0f : 1.0f;
        p.hand[side].r += 7.0f * r * amount;
        p.elbow[side].r += 4.0f * r * amount;
        p.foot[side].r += 2.5f * r * amount;
        p.knee[side].r += 1.5f * r * amount;
    }
    const float turn = 0.45f * amount;
    const float c = std::cos(turn), sn = std::sin(turn);
    return Mapped(p, [c, sn](BodyPoint b) {
        return BodyPoint{b.f * c - b.r * sn, b.f * sn + b.r * c, b.z};
    });
}

// A body that is down or going down, drawn facing `direction`: `progress` 0 stands, 1 lies.
Pose BodyPose(SampleHumanBody body, float progress, uint16_t direction)
{
    progress = std::clamp(progress, 0.0f, 1.0f);
    switch (body) {
    case SampleHumanBody::kFallingForward:
    case SampleHumanBody::kFaceDown: {
        if (body == SampleHumanBody::kFaceDown) progress = 1.0f;
        // The knees give first, then the body pitches onto its face, arms ahead.
        Stance s = Standing(0.0f);
        if (progress < 1.0f) {
            s = Crouching();
            s.hipZ = 24.0f - 10.0f * std::min(1.0f, progress * 2.0f);
        }
        s.handF[0] = s.handF[1] = 2.0f;
        s.handZ[0] = s.handZ[1] = 13.0f + 22.0f * progress;
        return Sprawled(Tipped(Build(s), progress * kPi / 2.0f), progress);
    }
    case SampleHumanBody::kFallingBack: {
        // Thrown back stiff, arms flung up, and lying on the back, the head behind.
        Stance s = Standing(0.0f);
        s.handF[0] = s.handF[1] = -4.0f * progress;
        s.handZ[0] = s.handZ[1] = 13.0f + 22.0f * progress;
        return Sprawled(Tipped(Build(s), -progress * kPi / 2.0f), progress);
    }
    case SampleHumanBody::kOnBack: {
        // Lying on the back with the head ahead: the fall back seen from the other side.
        const Pose back = BodyPose(SampleHumanBody::kFallingBack, 1.0f, direction);
        return Mapped(back, [](BodyPoint b) { return BodyPoint{-b.f, -b.r, b.z}; });
    }
    case SampleHumanBody::kCarried:
    default: {
        // Face down over the carrier's shoulders, the hips on them, head and legs hanging down
        // on either side. It lies across the picture whichever way he faces, so that he still
        // shows under it and his head above it.
        Stance s = Standing(0.0f);
        s.handZ[0] = s.handZ[1] = 20.0f;
        const Pose lying = Tipped(Build(s), kPi / 2.0f);
        const float hips = lying.pelvis.f;
        const float a = static_cast<float>(direction % S::kDirections) * kPi / 8.0f;
        const float sa = std::sin(a), ca = std::cos(a);
        return Mapped(lying, [hips, sa, ca](BodyPoint b) {
            const float along = b.f - hips, across = -2.0f - b.r * 0.6f;
            return BodyPoint{along * sa + across * ca, along * ca - across * sa,
                             b.z + 33.0f - 0.45f * std::fabs(along)};
        });
    }
    }
}

// Walking with a body across the shoulders: the walk's stride, bent a little under the load,
// both hands up at the shoulders holding it.
Pose CarryingPose(uint16_t frame)
{
    for (const SampleHumanAnimation& walk : S::Animations()) {
        if (walk.id != S::kWalk) continue;
        Stance s = Gait(walk, frame, 0.1f, 3.0f, 0.0f);
        s.handF[0] = s.handF[1] = 1.0f;
        s.handZ[0] = s.handZ[1] = 37.0f;
        return Build(s);
    }
    return Build(Standing(0.0f));
}

// Giving in: the arms swing up and out from the sides, the hands held up beside the hat and
// above it, so that from any side they show clear of the head (and inside the frame).
Pose HandsUpPose(float raised)
{
    raised = std::clamp(raised, 0.0f, 1.0f);
    Stance s = Standing(0.0f);
    s.handZ[0] = s.handZ[1] = 13.0f + 43.0f * raised;
    Pose p = Build(s);
    for (int side = 0; side < 2; ++side) {
        const float r = side == 0 ? -1.0f : 1.0f;
        p.hand[side].r = (7.5f + 0.5f * raised) * r;
        p.elbow[side].r = (7.5f + 3.5f * std::sin(raised * kPi)) * r;
    }
    return p;
}

Pose PoseOf(const SampleHumanAnimation& a, uint16_t frame)
{
    switch (a.id) {
    case S::kCrouch: return Build(Crouching());
    case S::kWalk: return Build(Gait(a, frame, 0.05f, 3.0f, 0.6f));
    case S::kRun: return Build(Gait(a, frame, 0.3f, 5.0f, 0.8f));
    case S::kLieDown:
    case S::kGetUp: {
        // Kneels as it goes down (or comes up): the hips drop before the body tips.
        const float down =
            a.id == S::kLieDown ? (frame + 1.0f) / a.frames : (a.frames - 1.0f - frame) / a.frames;
        if (down >= 1.0f) return Lying(nullptr, 0);
        Stance s = Crouching();
        s.hipZ = 24.0f - 10.0f * std::min(1.0f, down * 2.0f);
        return Tipped(Build(s), down * kPi / 2.0f);
    }
    case S::kLying: return Lying(nullptr, 0);
    case S::kCrawl: return Lying(&a, frame);
    default: return Build(Standing(frame % 2 == 0 ? 0.0f : 0.6f));
    }
}

struct Screen {
    float x, y, depth;
};

class Projector {
public:
    explicit Projector(uint16_t direction)
    {
        const float a = static_cast<float>(direction % S::kDirections) * kPi / 8.0f;
        fx = std::sin(a);
        fy = -std::cos(a) * kGroundSlant;
        rx = std::cos(a);
        ry = std::sin(a) * kGroundSlant;
    }
    Screen operator()(const BodyPoint& b) const
    {
        const float gx = b.f * fx + b.r * rx, gy = b.f * fy + b.r * ry;
        return {S::kHotX + gx, S::kHotY + gy - b.z, gy};
    }
    // Facing away from the viewer (up the screen).
    bool Away() const { return fy < -0.2f; }

    float fx, fy, rx, ry;
};

struct Part {
    Screen a, b;
    float half;
    uint16_t colour;
    bool round;
    // A round part's height over its width.
    float squash = 1.0f;
};

void Draw(SampleCanvas& c, const Part& p, float grow, uint16_t colour)
{
    if (p.round) {
        const float w = p.half + grow, h = p.half * p.squash + grow;
        c.FillEllipse(static_cast<int>(std::lround(p.a.x - w)),
                      static_cast<int>(std::lround(p.a.y - h)),
                      static_cast<int>(std::lround(2.0f * w)),
                      static_cast<int>(std::lround(2.0f * h)), colour);
    } else
        c.Band(p.a.x, p.a.y, p.b.x, p.b.y, p.half + grow, colour);
}

// The figure in a pose, drawn facing `direction`.
SampleCanvas Paint(const SampleHumanLook& look, const Pose& pose, uint16_t direction);

} // namespace

SampleHumanContacts SampleHumanSprites::Contacts(const SampleHumanAnimation& animation,
                                                 uint16_t frame)
{
    const Pose pose = PoseOf(animation, frame);
    SampleHumanContacts contacts;
    if (animation.id == kCrawl) {
        const Pose still = Lying(nullptr, 0);
        for (int side = 0; side < 2; ++side) {
            contacts.forward[side] = pose.hand[side].f;
            contacts.lift[side] = pose.hand[side].z - still.hand[side].z;
        }
    } else {
        for (int side = 0; side < 2; ++side) {
            contacts.forward[side] = pose.foot[side].f;
            contacts.lift[side] = pose.foot[side].z;
        }
    }
    return contacts;
}

const SampleHumanLook& SampleHumanSprites::Member()
{
    // A tan hat, a blue shirt, brown trousers and a brass buckle.
    static const SampleHumanLook look{
        "posse_member",     Rgb565(150, 104, 56), Rgb565(226, 180, 140), Rgb565(40, 88, 168),
        Rgb565(96, 70, 44), Rgb565(52, 34, 24),   Rgb565(200, 170, 60)};
    return look;
}

const SampleHumanLook& SampleHumanSprites::SecondMember()
{
    static const SampleHumanLook look{
        "posse_member2",    Rgb565(70, 52, 40), Rgb565(206, 160, 120), Rgb565(176, 48, 40),
        Rgb565(84, 76, 60), Rgb565(52, 34, 24), Rgb565(200, 170, 60)};
    return look;
}

const SampleHumanLook& SampleHumanSprites::Townsman()
{
    // A black hat, a white shirt, grey trousers and a red sash.
    static const SampleHumanLook look{
        "townsman",         Rgb565(36, 36, 40), Rgb565(214, 168, 128), Rgb565(226, 222, 206),
        Rgb565(70, 70, 84), Rgb565(30, 26, 24), Rgb565(150, 30, 36)};
    return look;
}

const std::vector<SampleHumanAnimation>& SampleHumanSprites::Animations()
{
    // Walking covers 2 pixels a tick, running 3.5; the crawl two thirds of one.
    static const std::vector<SampleHumanAnimation> animations = {
        {kStand, 2, 12, 0},  {kCrouch, 1, 8, 0}, {kWalk, 8, 2, 4},  {kRun, 6, 2, 7},
        {kLieDown, 4, 3, 0}, {kLying, 1, 8, 0},  {kCrawl, 4, 3, 2}, {kGetUp, 4, 3, 0},
    };
    return animations;
}

SampleCanvas SampleHumanSprites::Frame(const SampleHumanLook& look,
                                       const SampleHumanAnimation& animation, uint16_t direction,
                                       uint16_t frame)
{
    return Paint(look, PoseOf(animation, frame), direction);
}

SampleCanvas SampleHumanSprites::CarryingFrame(const SampleHumanLook& look, uint16_t direction,
                                               uint16_t frame)
{
    return Paint(look, CarryingPose(frame), direction);
}

SampleCanvas SampleHumanSprites::HandsUpFrame(const SampleHumanLook& look, uint16_t direction,
                                              float raised)
{
    return Paint(look, HandsUpPose(raised), direction);
}

SampleCanvas SampleHumanSprites::BodyFrame(const SampleHumanLook& look, SampleHumanBody body,
                                           uint16_t direction, float progress)
{
    return Paint(look, BodyPose(body, progress, direction), direction);
}

namespace {

SampleCanvas Paint(const SampleHumanLook& look, const Pose& pose, uint16_t direction)
{
    using S = SampleHumanSprites;
    const Projector at(direction);
    std::vector<Part> parts;
    const auto band = [&](const BodyPoint& a, const BodyPoint& b, float half, uint16_t colour) {
        parts.push_back({at(a), at(b), half, colour, false});
    };
    for (int side = 0; side < 2; ++side) {
        band(pose.hip[side], pose.knee[side], 2.2f, look.trousers);
        band(pose.knee[side], pose.foot[side], 2.0f, look.trousers);
        BodyPoint toe = pose.foot[side];
        toe.f += 2.5f;
        band(pose.foot[side], toe, 1.8f, look.boots);
        band(pose.shoulder[side], pose.elbow[side], 1.8f, look.shirt);
        band(pose.elbow[side], pose.hand[side], 1.6f, look.shirt);
        parts.push_back({at(pose.hand[side]), at(pose.hand[side]), 1.4f, look.skin, true});
    }
    const BodyPoint& neck = pose.neck;
    Part torso{at(pose.pelvis), at(neck), 5.0f, look.shirt, false};
    // The belt across the hips, a little above them.
    BodyPoint beltLeft = pose.hip[0], beltRight = pose.hip[1];
    for (BodyPoint* b : {&beltLeft, &beltRight}) {
        b->f += (neck.f - pose.pelvis.f) * 0.12f;
        b->z += (neck.z - pose.pelvis.z) * 0.12f;
        b->r *= 1.3f;
    }
    Part waist{at(beltLeft), at(beltRight), 1.2f, look.belt, false};
    // Limbs on the far side lie behind the body; the body's own depth is its middle's.
    const float bodyDepth = torso.a.depth;
    std::stable_sort(parts.begin(), parts.end(), [](const Part& a, const Part& b) {
        return a.a.depth + a.b.depth < b.a.depth + b.b.depth;
    });
    std::vector<Part> ordered;
    bool bodyPlaced = false;
    const auto placeBody = [&] {
        ordered.push_back(torso);
        ordered.push_back(waist);
        bodyPlaced = true;
    };
    for (const Part& part : parts) {
        const float depth = (part.a.depth + part.b.depth) * 0.5f;
        if (!bodyPlaced && depth > bodyDepth) placeBody();
        ordered.push_back(part);
    }
    if (!bodyPlaced) placeBody();
    const Screen head = at(pose.head);
    ordered.push_back({head, head, 4.2f, at.Away() ? look.hat : look.skin, true});
    // The hat: a brim and a crown above the head, tipped with it.
    BodyPoint top = pose.head;
    const BodyPoint dir{pose.head.f - pose.neck.f, 0.0f, pose.head.z - pose.neck.z};
    const float length = std::max(0.001f, std::sqrt(dir.f * dir.f + dir.z * dir.z));
    top.f += dir.f / length * 3.0f;
    top.z += dir.z / length * 3.0f;
    BodyPoint crown = top;
    crown.f += dir.f / length * 3.0f;
    crown.z += dir.z / length * 3.0f;
    const Screen brim = at(top);
    const Screen peak = at(crown);
    ordered.push_back({brim, brim, 6.0f, look.hat, true, 0.4f});
    ordered.push_back({peak, peak, 3.4f, look.hat, true, 0.8f});

    SampleCanvas c(S::kFrameWidth, S::kFrameHeight, kKey);
    // A dark edge round the whole figure first, so that it stands out on any ground.
    for (const Part& part : ordered) Draw(c, part, 1.0f, kOutline);
    for (const Part& part : ordered) Draw(c, part, 0.0f, part.colour);
    return c;
}

} // namespace

SpriteFile SampleHumanSprites::Build(const SampleHumanLook& look)
{
    SpriteFile file;
    file.frameWidth = kFrameWidth;
    file.frameHeight = kFrameHeight;
    SpriteFileProfile profile;
    profile.name = look.name;
    profile.hotX = kHotX;
    profile.hotY = kHotY;
    profile.firstFactor = static_cast<int32_t>(Animations().size());
    profile.secondFactor = kDirections;
    for (const SampleHumanAnimation& animation : Animations())
        for (uint16_t direction = 0; direction < kDirections; ++direction) {
            SpriteFileRow row;
            row.animation = animation.id;
            // The row's point is the ground point: nothing is held away from the body.
            row.pointX = kHotX;
            row.pointY = kHotY;
            for (uint16_t f = 0; f < animation.frames; ++f) {
                const SampleCanvas picture = Frame(look, animation, direction, f);
                SpriteFilePicture coded;
                coded.width = kFrameWidth;
                coded.height = kFrameHeight;
                coded.data =
                    SpritePictureEncoder::Encode(kFrameWidth, kFrameHeight, picture.Pixels());
                SpriteFileFrame entry;
                entry.picture = static_cast<uint16_t>(file.pictures.size());
                entry.duration = animation.duration;
                entry.step = animation.step;
                row.frames.push_back(entry);
                file.pictures.push_back(std::move(coded));
            }
            profile.rows.push_back(std::move(row));
        }
    file.profiles.push_back(std::move(profile));
    SampleSounds::AddFrameSounds(file, SampleSounds::FirearmOf(look.name));
    return file;
}
