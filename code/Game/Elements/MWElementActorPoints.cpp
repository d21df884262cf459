// Points on an actor's body: where it is looked at, aimed at and marked. Heights by posture,
// doubled in the double-size mode; a lying body's ends lie one direction step apart.
#include "Elements/MWElementActor.h"

#include "Elements/MWSprite.h"
#include "World/MWEngine.h"

namespace {

// The ground step of each direction, from the body's centre to its head when lying.
constexpr float kDirectionStepX[16] = {0.0f, 6.1f,  11.3f,  14.8f,  16.0f,  14.8f,  11.3f,  6.1f,
                                       0.0f, -6.1f, -11.3f, -14.8f, -16.0f, -14.8f, -11.3f, -6.1f};
// Entries eight apart are exact opposites, and y is flattened to 9.18 against 16 in x. Direction 0
// points along negative y and direction 4 along positive x.
constexpr float kDirectionStepY[16] = {-9.18f, -8.49f, -6.48f, -3.5f, 0.0f, 3.5f,  6.48f,  8.49f,
                                       9.18f,  8.49f,  6.48f,  3.5f,  0.0f, -3.5f, -6.48f, -8.49f};
constexpr int32_t kLastPosture = 14;

// Without an engine the normal size is used.
bool DoubleSize()
{
    const MWEngine* engine = MWEngine::Instance();
    return engine != nullptr && engine->level25Flag != 0;
}

bool IsLying(int32_t posture) { return posture == 2 || posture == 14; }
bool IsLow(int32_t posture)
{
    return posture == 3 || posture == 5 || posture == 7 || posture == 10;
}

} // namespace

// Gives unscaled heights; MakePoint does the doubling. The default case serves the body point.
float MWElementActor::PointHeight(BodyPoint which, int32_t posture) const
{
    switch (which) {
    case BodyPoint::Chest:
        if (posture == 1 || posture == 6) return 30.0f;
        if (IsLying(posture)) return 2.0f;
        if (IsLow(posture)) return 8.0f;
        return 16.0f;
    case BodyPoint::Foot:
        if (posture == 1) return 16.0f;
        if (posture == 6) return 20.0f;
        return 2.0f;
    case BodyPoint::Aim:
        if (posture == 1) return 46.0f;
        if (posture == 2) return 2.0f;
        if (posture == 13) return 20.0f;
        return 32.0f;
    default:
        if (posture == 1) return 46.0f;
        if (IsLying(posture)) return 2.0f;
        return 32.0f;
    }
}

void MWElementActor::MakePoint(MWVector3D& out, BodyPoint which, int32_t posture) const
{
    out = sprite->worldPoint;
    // A posture outside 0 to 14 yields the plain world position, with no height added.
    if (posture < 0 || posture > kLastPosture) return;
    const bool twice = DoubleSize();
    const float scale = twice ? 2.0f : 1.0f;
    out.z += PointHeight(which, posture) * scale;
    // Only the body and foot points move along a lying body; the chest and aim points stay above
    // its centre.
    if (!IsLying(posture) || (which != BodyPoint::Body && which != BodyPoint::Foot)) return;
    // A body lying upright for lack of room takes half the length.
    float stepScale = twice ? 2.0f : (IsUpright() ? 0.5f : 1.0f);
    // The feet lie opposite the head. Lying in direction 4 at normal size, the body point is 16
    // units to positive x and the foot point 16 to negative x, both 2 above the ground; a
    // double-size body moves them 32.
    if (which == BodyPoint::Foot) stepScale = -stepScale;
    const uint16_t d = sprite->direction & 15;
    out.x += kDirectionStepX[d] * stepScale;
    out.y += kDirectionStepY[d] * stepScale;
}

void MWElementActor::GetChestPoint(MWVector3D& out) const
{
    MakePoint(out, BodyPoint::Chest, sprite->posture);
}

// Passing a posture other than kCurrentPosture gives the point the actor would have in it, without
// changing the sprite.
void MWElementActor::GetBodyPoint(MWVector3D& out, int32_t posture) const
{
    MakePoint(out, BodyPoint::Body, posture == kCurrentPosture ? sprite->posture : posture);
}

void MWElementActor::GetFootPoint(MWVector3D& out) const
{
    MakePoint(out, BodyPoint::Foot, sprite->posture);
}

void MWElementActor::GetAimPoint(MWVector3D& out) const
{
    MakePoint(out, BodyPoint::Aim, sprite->posture);
}

void MWElementActor::GetAimPointFor(MWVector3D& out, int32_t posture) const
{
    MakePoint(out, BodyPoint::Aim, posture);
}

void MWElementActor::GetHeadPoint(MWVector3D& out) const
{
    const int32_t posture = sprite->posture;
    const int32_t code = GetActionCode();
    if (posture < 0 || posture > kLastPosture) {
        out = sprite->worldPoint;
        return;
    }
    const bool twice = DoubleSize();
    // Action codes 32 and 243 use the hot point in every posture but 6, which has its own case
    // below.
    if (IsLying(posture) || (posture != 6 && (code == 32 || code == 243))) {
        // The ground point under the current frame's hot point, at the position's height.
        VCGeoPoint2D hot;
        sprite->GetAttachPoint(hot);
        const float z = sprite->worldPoint.z;
        // Adding z to the hot point's y makes up for the height: a hot y of 100 at z 20 becomes y
        // 120, z 20.
        out = MWVector3D(hot.x, hot.y + z, z);
        return;
    }
    if (posture == 6) {
        // The action code turns the head away from the body's direction: 108 by half a turn, 109
        // and 110 by a quarter either way. The mask wraps negative results too, so direction 2
        // with code 108 gives -6, which becomes 10.
        int32_t facing = sprite->direction;
        if (code == 108)
            facing -= 8;
        else if (code == 109)
            facing += 4;
        else if (code == 110)
            facing -= 4;
        const uint16_t d = static_cast<uint16_t>(facing & 15);
        // The head sits half a direction step out from the centre, or a whole one at double size.
        const float part = twice ? 1.0f : 0.5f;
        out = sprite->worldPoint;
        out.x += kDirectionStepX[d] * part;
        out.y += kDirectionStepY[d] * part;
        out.z += twice ? 64.0f : 32.0f;
        return;
    }
    // The remaining postures have no head point of their own and share the body point.
    GetBodyPoint(out);
}
