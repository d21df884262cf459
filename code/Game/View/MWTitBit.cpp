/*
 * Keeps a list of short-lived icons and numbers over the level, ages them by tick and draws them
 * between the elements. Add fills in an Icon, gives it sort keys and appends it; UpdateAll then
 * ages the list and erases what has ended. In each frame PrepareDrawOrder must run first, because
 * it sorts the list and resets the cursor from which successive DrawUpTo calls continue. Sprite
 * icons share one m_sprite: Pose selects the profile and frame there, and Blit renders that
 * selection into the work surfaces. Numbers skip this path and go through the font renderer.
 */
#include "View/MWTitBit.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "Common/MWGraphicConfig.h"
#include "Common/MWProfileView.h"
#include "Common/MWSaveRecord.h"
#include "Elements/MWElement.h"
#include "Elements/MWElementActor.h"
#include "Elements/MWElementActorHuman.h"
#include "Elements/MWFrameHolder.h"
#include "Platform/Shell.h"
#include "Platform/ShellRandom.h"
#include "Posse/MWElementActorPC.h"
#include "Sound/MWSound.h"
#include "VCLIBNG/Draw/VCDrawManager.h"
#include "VCLIBNG/File/VCFile.h"
#include "VCLIBNG/Font/VCFont.h"
#include "VCLIBNG/Text/VCFontRenderer.h"
#include "World/MWEngine.h"

namespace {

const char* const kTooltipFont = "Data\\Interface\\Fonts\\tooltips.fnt";
// Set by the constructor and cleared by the destructor of the same object, so GetInstance gives
// the instance built last while it lives.
MWTitBit* gTitBits = nullptr;

// The interface resource of each profile.
constexpr uint32_t kProfileResources[MWTitBit::kProfileCount] = {97,  106, 105, 104, 103, 102,
                                                                 109, 219, 220, 222, 260};
// These profile constants index kProfileResources and the rows loaded from it. Profiles 1 to 5
// have no constant because Pose computes them from the strength of the stun.
constexpr uint16_t kShotProfile = 0;
constexpr uint16_t kActionProfile = 6;
constexpr uint16_t kCartProfile = 7;
constexpr uint16_t kHorseProfile = 8;
constexpr uint16_t kSpriteProfile = 9;
constexpr uint16_t kFocusProfile = 10;
// A shot mark added with subtype 0 shows frames 0 to 5 and is erased on its sixth tick, when the
// subtype reaches 6.
constexpr uint16_t kShotLifetime = 6;
constexpr uint16_t kNumberLastCounter = 25;
// The smallest step that puts an icon just before or just behind its element in depth order. The
// raised copy's step is ten times smaller, so it stays next to its original.
constexpr float kNear = 0.01f;
// Numbers get about 1000 added to both depth and layer, so they sort behind ordinary icons in the
// list and are drawn late. A number over a sprite of depth 300 on display layer 2 gets depth
// 1300.1 and layer 1002.
constexpr float kTextDepth = 1000.1f;
constexpr float kTextLayer = 1000.0f;
constexpr float kRaisedDepth = 0.001f;
constexpr float kShotLift = 0.1f;
// Action icons stand this many pixels above their target's sprite (more over a rider).
constexpr float kIconHeight = 40.0f;
constexpr float kRiderIconHeight = 55.0f;
constexpr float kStarsHeight = 10.0f;
constexpr uint16_t kHalfPercent = 50;
constexpr uint32_t kAlphaFlags = 0x101;
constexpr uint32_t kPuffFlags = 0x401;
constexpr uint32_t kCartPuffFlags = 0x1401;

// Relies on the three puff kinds having consecutive values, 4 to 6; a new kind put between them
// would count as a puff.
bool IsPuff(uint32_t kind) { return kind >= MWTitBit::kCartPuff && kind <= MWTitBit::kSpritePuff; }

bool IsMaskedIcon(uint16_t subtype)
{
    return subtype >= MWTitBit::kFirstMaskedIcon && subtype <= MWTitBit::kLastMaskedIcon;
}

// Puffs are allowed when there is no active profile. The option is asked only when a puff is
// added, so turning it off lets the puffs already in the list play to their end.
bool PuffsAllowed()
{
    const MWProfileView* profile = GetActiveProfileView();
    return profile == nullptr || profile->GetGraphicConfig().optionByte3 != 0;
}

const MWSprite* SpriteOf(const MWElement* element)
{
    return element != nullptr ? element->sprite : nullptr;
}

} // namespace

// The instance is published before the font is loaded, so it is reachable even when the font
// fails. The font is kept only after a successful load, which makes a null m_font mean that there
// is none. The renderer holds a raw pointer to the font, so m_font must outlive it.
MWTitBit::MWTitBit()
{
    gTitBits = this;
    auto loaded = std::make_unique<VCFont>();
    // A missing font leaves the texts undrawn; the mission goes on.
    if (!loaded->Load(kTooltipFont)) return;
    m_font = std::move(loaded);
    if (VCDrawManager::gInstance != nullptr)
        m_renderer = std::make_unique<VCFontRenderer>(m_font.get(), 0);
}

MWTitBit::~MWTitBit()
{
    m_sprite.DeleteSurface(m_surfaceA);
    m_sprite.DeleteSurface(m_surfaceB);
    // The test keeps an older instance from clearing the pointer of a newer one that has replaced
    // it.
    if (gTitBits == this) gTitBits = nullptr;
    // The renderer's surfaces go before its font.
    m_renderer.reset();
}

MWTitBit* MWTitBit::GetInstance() { return gTitBits; }

uint16_t MWTitBit::GetLineHeight()
{
    return m_font != nullptr ? static_cast<uint16_t>(m_font->GetColorSheet().GetHeight()) : 0;
}

// May be called again for another level: the old work surfaces are deleted before new ones take
// their ids. The load counter goes up even when there is no resource manager and nothing is
// loaded.
bool MWTitBit::LoadResources(VCResourceManager* resources)
{
    ++resourceLoads;
    if (resources == nullptr) return false;
    for (uint16_t profile = 0; profile < kProfileCount; ++profile)
        m_sprite.LoadRow(*resources, profile, kProfileResources[profile]);
    m_sprite.DeleteSurface(m_surfaceA);
    m_sprite.DeleteSurface(m_surfaceB);
    m_surfaceA = m_sprite.CreateSurface();
    m_surfaceB = m_sprite.CreateSurface();
    m_sprite.CentreHotPoint();
    m_tint = MWOverlaySprite::LevelTint();
    return true;
}

// ---------------------------------------------------------------------------------------------
// Adding and removing.

bool MWTitBit::Add(const MWVector3D& point, uint16_t layer, uint32_t kind, MWElement* element,
                   uint16_t subtype, MWElement* key, bool raise, int32_t sortLayer)
{
    // A puff that is switched off is reported as success, so false keeps its single meaning of a
    // number 0.
    if (IsPuff(kind) && !PuffsAllowed()) return true;
    if (kind == kNumber && subtype == 0) return false;
    Icon icon;
    icon.kind = kind;
    icon.subtype = subtype;
    icon.element = element;
    icon.key = key;
    icon.point = point;
    const MWSprite* sprite = SpriteOf(element);
    // The layer of the element's sprite wins over the argument, which counts only for icons
    // without a sprite.
    icon.layer = sprite != nullptr ? sprite->layer : (layer == 0xFFFF ? 0 : layer);
    // Action icons 28 and 29 join the icons their key already has. Other icons with a key first
    // remove the older ones of that key, except numbers and puffs, which may pile up. Stars also
    // clear each icon standing over the same element, whatever its kind or key.
    if (!(kind == kActionIcon && (subtype == 28 || subtype == 29))) {
        if (key != nullptr && kind != kNumber && !IsPuff(kind)) RemoveFor(key);
        if (kind == kStunStars && element != nullptr) RemoveForElement(element);
    }
    // The lift moves the mark up on the map by a tenth of a unit. It does not change the draw
    // order, since the sort depth is taken from y alone.
    if (kind == kShotMark) icon.point.z += kShotLift;
    // Loose stars start anywhere in their animation, so that several do not twinkle as one; the
    // drawing takes the frame modulo the animation's length.
    if (kind == kStunStars && element == nullptr)
        icon.frame = static_cast<uint16_t>(ShellRand() & 0x7FFF);
    SetSortKeys(icon, sortLayer);
    icons.push_back(icon);
    // The copy shares kind, element and key with its original, so both are removed together by key
    // or element. It is made after SetSortKeys because its depth builds on the original's.
    if (raise) {
        Icon raised = icon;
        raised.subtype = kRaisedIcon;
        raised.sortDepth += kRaisedDepth;
        icons.push_back(raised);
    }
    if (kind == kShotMark)
        if (MWEngine* engine = MWEngine::Instance(); engine != nullptr && engine->sound != nullptr)
            engine->sound->PlayFx(kShotFx, VCGeoPoint2D(point.x, point.y - point.z), 0);
    return true;
}

// Gives a new or loaded icon its place in the draw order. With a sprite, stars, focus marks,
// action icons and numbers follow the sprite's depth and display layer; otherwise the icon's own y
// and the given layer count. Puffs and shot marks use their own point even when they have an
// element. For sprite-bound stars, action icons and focus marks these keys last only until the
// next PrepareDrawOrder.
void MWTitBit::SetSortKeys(Icon& icon, int32_t sortLayer)
{
    const MWSprite* sprite = SpriteOf(icon.element);
    const auto loose = [&] {
        icon.sortDepth = icon.point.y + kNear;
        icon.sortLayer = static_cast<float>(sortLayer);
    };
    switch (icon.kind) {
    case kShotMark:
    case kCartPuff:
    case kHorsePuff:
    case kSpritePuff: loose(); return;
    case kStunStars:
    case kFocusMark:
    case kActionIcon:
        if (sprite == nullptr) {
            loose();
            return;
        }
        icon.sortDepth = icon.kind == kActionIcon && IsMaskedIcon(icon.subtype)
                             ? sprite->depth - kNear
                             : sprite->depth + kNear;
        icon.sortLayer = static_cast<float>(sprite->displayLayer);
        return;
    case kNumber:
        if (sprite != nullptr) {
            icon.sortDepth = sprite->depth + kTextDepth;
            icon.sortLayer = static_cast<float>(sprite->displayLayer) + kTextLayer;
        } else {
            icon.sortDepth = icon.point.y + kTextDepth;
            icon.sortLayer = static_cast<float>(sortLayer) + kTextLayer;
        }
        return;
    default: return;
    }
}

// Erases by pointer comparison, so a null key would match every icon that has no key; Add tests
// for null before calling.
bool MWTitBit::RemoveFor(const MWElement* key)
{
    return std::erase_if(icons, [key](const Icon& icon) { return icon.key == key; }) != 0;
}

// As with the key, a null element would match every loose icon, so the caller has to rule it out.
bool MWTitBit::RemoveForElement(const MWElement* element)
{
    return std::erase_if(icons, [element](const Icon& icon) { return icon.element == element; }) !=
           0;
}

bool MWTitBit::RemoveFocusMarks()
{
    return std::erase_if(icons, [](const Icon& icon) { return icon.kind == kFocusMark; }) != 0;
}

// Must be called before the element is destroyed: icons hold plain pointers, which ageing, sorting
// and drawing follow. The cursor is clamped because the list may now be shorter than its position.
void MWTitBit::ForgetElement(const MWElement* element)
{
    if (element == nullptr) return;
    std::erase_if(icons, [element](const Icon& icon) {
        return icon.element == element || icon.key == element;
    });
    m_drawCursor = std::min(m_drawCursor, icons.size());
}

// ---------------------------------------------------------------------------------------------
// Ageing.

void MWTitBit::UpdateAll()
{
    ++ageCount;
    // Runs from the back so that erasing an icon shifts only those already aged, and none is
    // skipped or aged twice.
    for (size_t i = icons.size(); i-- > 0;)
        if (!Age(icons[i])) icons.erase(icons.begin() + static_cast<std::ptrdiff_t>(i));
    m_drawCursor = std::min(m_drawCursor, icons.size());
}

// Ageing uses different fields by kind: shot marks count the subtype up, loose stars count it
// down, numbers and puffs use the counter. Stars over an element and focus marks have no timer and
// last as long as their condition holds. Action icons fall to the default and stay until something
// removes them.
bool MWTitBit::Age(Icon& icon)
{
    switch (icon.kind) {
    case kShotMark: return ++icon.subtype < kShotLifetime;
    case kStunStars: {
        if (icon.element == nullptr) {
            // The subtype is the number of ticks left. The test for 0 comes first because
            // decrementing an unsigned 0 would wrap to 65535 and keep the stars alive.
            if (icon.subtype == 0) return false;
            return --icon.subtype != 0;
        }
        // Stars over an element that is not a human end at the first tick. A stunned human is
        // expected to have a sprite, since its posture is read without a null test.
        const auto* human = dynamic_cast<const MWElementActorHuman*>(icon.element);
        return human != nullptr && human->stunned != 0 &&
               human->sprite->posture != MWPositionInterface::kPostureDead;
    }
    case kNumber:
        // The counter runs up to 25 and the number is erased on the tick after that. DrawNumber
        // multiplies the same counter by the rise per tick.
        if (icon.counter >= kNumberLastCounter) return false;
        ++icon.counter;
        return true;
    case kCartPuff: return AgePuff(icon, kCartProfile, 0.0f, false);
    case kHorsePuff: return AgePuff(icon, kHorseProfile, 1.0f, false);
    case kSpritePuff: return AgePuff(icon, kSpriteProfile, 1.0f, true);
    case kFocusMark: {
        const MWEngine* engine = MWEngine::Instance();
        return engine != nullptr && engine->followFlag != 0 &&
               engine->trackedElement == icon.element;
    }
    default: return true;
    }
}

// Moves a puff on by one tick and ends it once its counter reaches the profile's frame count, so a
// profile without frames ends at once. The height grows on every tick, also on those where the
// frame stays. For carts the rise argument is ignored in favour of a random one.
bool MWTitBit::AgePuff(Icon& icon, uint16_t profile, float rise, bool everyTick)
{
    // Three ticks in four a cart's or horse's puff moves on a frame; a moving sprite's every tick.
    if (everyTick || ShellRand() % 4 != 0) ++icon.counter;
    if (icon.counter >= GetFrameCount(profile)) return false;
    // A cart's puff rises by 2 to 5.
    icon.point.z += profile == kCartProfile ? 2.0f + static_cast<float>(ShellRand() % 4) : rise;
    return true;
}

// ---------------------------------------------------------------------------------------------
// Drawing.

void MWTitBit::PrepareDrawOrder()
{
    ++prepareCount;
    m_drawCursor = 0;
    for (Icon& icon : icons) {
        const MWSprite* sprite = SpriteOf(icon.element);
        if (sprite == nullptr) continue;
        switch (icon.kind) {
        case kStunStars: icon.sortDepth = sprite->depth + kNear; break;
        case kActionIcon:
            icon.sortDepth =
                IsMaskedIcon(icon.subtype) ? sprite->depth + kNear : sprite->depth - kNear;
            break;
        case kFocusMark: icon.sortDepth = sprite->depth - kNear; break;
        default: continue;
        }
        icon.sortLayer = static_cast<float>(sprite->displayLayer);
    }
    std::stable_sort(icons.begin(), icons.end(), [](const Icon& a, const Icon& b) {
        if (a.sortLayer != b.sortLayer) return a.sortLayer < b.sortLayer;
        return a.sortDepth < b.sortDepth;
    });
}

// Meant to be called with rising layer and depth while the elements are drawn, each call going on
// where the last one stopped. The first icon above either limit ends the call and waits for a
// later one. The cursor moves on before drawing, so an icon that turns out hidden is not tried
// again in this frame.
void MWTitBit::DrawUpTo(VCSurfaceId target, float zoom, const VCGeoBoundingBox2D& visibleBox,
                        float depth, int32_t layer)
{
    ++drawUpToCount;
    while (m_drawCursor < icons.size()) {
        Icon& icon = icons[m_drawCursor];
        if (icon.sortLayer > static_cast<float>(layer) || icon.sortDepth > depth) return;
        ++m_drawCursor;
        Draw(icon, target, zoom, visibleBox);
    }
}

// Only stars and action icons can be hidden. Both need an active element if they have one; stars
// over an element also need a human in a visible action. An action icon without a key, or with no
// engine running, is shown.
bool MWTitBit::IsShown(const Icon& icon) const
{
    if (icon.kind != kStunStars && icon.kind != kActionIcon) return true;
    if (icon.element != nullptr && icon.element->active == 0) return false;
    if (icon.kind == kStunStars) {
        if (icon.element == nullptr) return true;
        const auto* human = dynamic_cast<const MWElementActorHuman*>(icon.element);
        return human != nullptr && human->IsInVisibleAction();
    }
    // An action icon shows while its character is selected.
    MWEngine* engine = MWEngine::Instance();
    if (icon.key == nullptr || engine == nullptr) return true;
    for (uint32_t i = 0; i < engine->selection.GetCount(); ++i)
        if (*engine->selection.GetAt(static_cast<int32_t>(i)) == icon.key) return true;
    return false;
}

// The order matters: Pose selects the frame in m_sprite, and only then do the width and height
// belong to this icon. The anchor is the middle of the bottom edge, but for a sprite puff the
// centre. A frame of 20 by 30 at (100, 200) gets its corner at (90, 170), or at (90, 185) for a
// sprite puff. Icons outside the view stop before any rendering.
void MWTitBit::Draw(Icon& icon, VCSurfaceId target, float zoom,
                    const VCGeoBoundingBox2D& visibleBox)
{
    if (!IsShown(icon)) return;
    if (icon.kind == kNumber) {
        DrawNumber(icon, target, visibleBox, zoom);
        return;
    }
    MWVector3D anchor;
    if (!Pose(icon, anchor)) return;
    MWSprite& sprite = m_sprite.sprite;
    sprite.layer = icon.layer;
    const float width = sprite.GetFrameWidth();
    const float height = sprite.GetFrameHeight();
    const VCGeoPoint2D corner(anchor.x - width / 2.0f,
                              anchor.y - (icon.kind == kSpritePuff ? height / 2.0f : height));
    sprite.SetTopLeft(corner);
    if (!m_sprite.MeetsView(visibleBox)) return;
    Blit(icon, target, zoom, visibleBox);
}

// Also advances the animation of stars and focus marks, so these run by frames drawn and not by
// ticks. They stand still while IsShown hides them, but run on when merely out of view.
bool MWTitBit::Pose(Icon& icon, MWVector3D& anchor)
{
    // Level points become map points: y lifted by the height.
    anchor = MWVector3D(icon.point.x, icon.point.y - icon.point.z, 0.0f);
    uint16_t profile = kShotProfile;
    uint16_t frame = 0;
    const auto* actor = dynamic_cast<const MWElementActor*>(icon.element);
    const MWSprite* sprite = SpriteOf(icon.element);
    switch (icon.kind) {
    case kShotMark: frame = icon.subtype; break;
    case kStunStars: {
        const auto* human = dynamic_cast<const MWElementActorHuman*>(icon.element);
        if (human != nullptr) {
            MWVector3D head;
            human->GetHeadPoint(head);
            anchor = MWVector3D(head.x, head.y - head.z - kStarsHeight, 0.0f);
            // The stars' profile grows with the stun in steps of 50 and stops at 5: a level of 120
            // gives 2 + 1 = 3, and 200 or more gives 5.
            profile = static_cast<uint16_t>(std::min(human->stunLevel / 50, 4) + 1);
        } else {
            // Loose stars use the ticks left in the same way, in steps of 4: 9 left gives profile
            // 3, 16 or more gives 5. They therefore thin out as they run down.
            profile = static_cast<uint16_t>(((icon.subtype & ~3) < 17 ? icon.subtype / 4 : 4) + 1);
        }
        const uint16_t count = GetFrameCount(profile);
        // The modulo brings the random start of loose stars into range: 32767 with 8 frames
        // becomes 32768 % 8 = 0. It also covers a change to a profile with fewer frames. A count
        // of 0 is kept out of the division.
        icon.frame = count != 0 ? static_cast<uint16_t>((icon.frame + 1u) % count) : 0;
        icon.counter = icon.frame;
        icon.profile = profile;
        frame = icon.frame;
        break;
    }
    case kActionIcon:
        profile = kActionProfile;
        frame = icon.subtype;
        // With a sprite the icon follows its current position and the stored point is unused.
        if (sprite != nullptr) {
            const bool rides = sprite->posture == MWPositionInterface::kPostureMounted;
            const VCGeoPoint2D at = sprite->GetPosition();
            anchor = MWVector3D(at.x, at.y - (rides ? kRiderIconHeight : kIconHeight), 0.0f);
        }
        break;
    case kCartPuff: profile = kCartProfile, frame = icon.counter; break;
    case kHorsePuff: profile = kHorseProfile, frame = icon.counter; break;
    case kSpritePuff: profile = kSpriteProfile, frame = icon.counter; break;
    case kFocusMark: {
        profile = kFocusProfile;
        if (actor != nullptr) {
            MWVector3D foot;
            actor->GetFootPoint(foot);
            // Rounding down keeps the mark on whole map units while the actor moves by fractions.
            anchor = MWVector3D(std::floor(foot.x), std::floor(foot.y - foot.z), 0.0f);
        } else if (sprite != nullptr) {
            anchor = MWVector3D(sprite->GetPosition().x, sprite->GetPosition().y, 0.0f);
        }
        const uint16_t count = GetFrameCount(profile);
        icon.frame = count != 0 ? static_cast<uint16_t>((icon.frame + 1u) % count) : 0;
        frame = icon.frame;
        break;
    }
    default: return false;
    }
    return m_sprite.Show(profile, frame);
}

// Renders the posed frame into A, then picks the blit by kind. Render also yields the clipped
// source and destination boxes, and when it fails nothing is drawn.
void MWTitBit::Blit(const Icon& icon, VCSurfaceId target, float zoom,
                    const VCGeoBoundingBox2D& visibleBox)
{
    VCGeoBoundingBox2D source;
    VCGeoBoundingBox2D destination;
    if (!m_sprite.Render(m_surfaceA, visibleBox, zoom, source, destination)) return;
    VCDrawManager& manager = *m_sprite.drawManager;
    switch (icon.kind) {
    case kShotMark:
        BlitThroughItself(target, visibleBox, zoom, source, destination, kAlphaFlags);
        return;
    case kStunStars:
    case kFocusMark:
        manager.BlitBlended(m_surfaceA, &source, target, &destination, m_tint, kHalfPercent, 1);
        return;
    case kActionIcon:
        // A masked icon needs two pictures. The icon itself is already in A, so m_sprite can be
        // switched to the mask animation and rendered into B without losing it.
        if (IsMaskedIcon(icon.subtype)) {
            VCGeoBoundingBox2D maskSource;
            VCGeoBoundingBox2D maskDestination;
            if (!m_sprite.Show(kActionProfile, kIconMaskAnimation) ||
                !m_sprite.Render(m_surfaceB, visibleBox, zoom, maskSource, maskDestination))
                return;
            manager.BlitWithAlphaSurface(m_surfaceB, &source, target, &destination, m_surfaceA,
                                         kPuffFlags);
        } else {
            // Plain action icons take their blend percentage from the frame holder, where stars
            // and focus marks use a fixed 50; without a holder it is 0.
            const MWFrameHolder* holder = MWFrameHolder::gInstance;
            manager.BlitBlended(m_surfaceA, &source, target, &destination, m_tint,
                                holder != nullptr ? holder->cacheSetting : 0, 1);
        }
        return;
    default:
        BlitThroughItself(target, visibleBox, zoom, source, destination,
                          icon.kind == kCartPuff ? kCartPuffFlags : kPuffFlags);
        return;
    }
}

// Expects A to hold the current frame already and m_sprite to be still on it, since B is rendered
// from the same selection.
void MWTitBit::BlitThroughItself(VCSurfaceId target, const VCGeoBoundingBox2D& visibleBox,
                                 float zoom, const VCGeoBoundingBox2D& source,
                                 const VCGeoBoundingBox2D& destination, uint32_t flags)
{
    // A surface cannot be locked as its own alpha: the same frame goes into B as the mask.
    VCGeoBoundingBox2D maskSource;
    VCGeoBoundingBox2D maskDestination;
    if (!m_sprite.Render(m_surfaceB, visibleBox, zoom, maskSource, maskDestination)) return;
    m_sprite.drawManager->BlitWithAlphaSurface(m_surfaceA, &source, target, &destination,
                                               m_surfaceB, flags);
}

void MWTitBit::DrawNumber(const Icon& icon, VCSurfaceId target,
                          const VCGeoBoundingBox2D& visibleBox, float zoom)
{
    if (m_renderer == nullptr) return;
    // A 16-bit subtype has at most five digits, so the buffer cannot overflow.
    char digits[16];
    std::snprintf(digits, sizeof(digits), "%d", static_cast<int>(icon.subtype));
    const std::u16string text(digits, digits + std::char_traits<char>::length(digits));
    VCGeoPoint2D at((icon.point.x - visibleBox.min.x) * zoom,
                    (icon.point.y - visibleBox.min.y) * zoom);
    const MWSprite* sprite = SpriteOf(icon.element);
    if (sprite != nullptr && icon.element->active != 0) {
        // Over an active element, the rise is in map units and scales with the zoom, while the
        // offset in point.x and point.y is in screen pixels and does not. With the sprite at (300,
        // 200), the view from (100, 50), zoom 2, counter 5, rise 2, no offset and a text 12 wide,
        // the lift is 10 and the text starts at (400 - 6, 280).
        const float lift = static_cast<float>(icon.counter) * icon.point.z;
        const VCGeoPoint2D ground = sprite->GetPosition();
        at = VCGeoPoint2D((ground.x - visibleBox.min.x) * zoom + icon.point.x -
                              static_cast<float>(m_renderer->MeasureText(text)) / 2.0f,
                          (ground.y - lift - visibleBox.min.y) * zoom + icon.point.y);
    }
    m_renderer->DrawText(text, target, at);
}

// ---------------------------------------------------------------------------------------------
// Save.

bool MWTitBit::SerializeIcon(VCFile& file, Icon& icon)
{
    MWSaveRecord record(file, __FILE__);
    record.Field(icon.kind).Field(icon.frame).Field(icon.counter).Field(icon.profile);
    record.Field(icon.subtype);
    const uint32_t version = file.version;
    // Versions 256 to 262 lack sort layer, depth and layer; 263 to 273 lack only the sort layer.
    // Versions below 256 and from 274 on have all of them.
    const bool hasSortLayer = version < kFirstVersion || version > kLastVersionWithoutSortLayer;
    const bool hasDepth = version < kFirstVersion || version > kLastVersionWithoutDepth;
    if (hasSortLayer) record.Field(icon.sortLayer);
    if (hasDepth) record.Field(icon.sortDepth).Field(icon.layer);
    if (!record.Ok()) return false;
    // A kind or profile that would index past the tables fails the block.
    if (icon.kind > kFocusMark || icon.profile >= kProfileCount) {
        ReportMessage(0, __FILE__, __LINE__, MWSaveRecord::kShifted);
        return false;
    }
    if (!SerializeElementRef(file, icon.element) || !SerializeElementRef(file, icon.key))
        return false;
    record.Field(icon.point.x).Field(icon.point.y).Field(icon.point.z);
    if (!record.Ok()) return false;
    // Missing keys are rebuilt only here because SetSortKeys needs the element and point read
    // above. It sets both keys, so a sort layer that was in the file is put back afterwards, and
    // icons without a sprite get base layer 0.
    if (file.IsReading() && (!hasSortLayer || !hasDepth)) {
        const float sortLayer = icon.sortLayer;
        SetSortKeys(icon, 0);
        if (hasSortLayer) icon.sortLayer = sortLayer;
    }
    return true;
}

// When reading, the current icons are dropped first and the cursor goes back to 0. A failure while
// reading an icon leaves the list empty, so no half-read icon is ever aged or drawn.
bool MWTitBit::Serialize(VCFile& file)
{
    MWSaveRecord record(file, __FILE__);
    uint32_t count = static_cast<uint32_t>(icons.size());
    record.Field(count);
    if (!record.Ok()) return false;
    if (file.IsReading()) {
        icons.clear();
        m_drawCursor = 0;
        // The smallest icon (the oldest layout) is 32 bytes: a count beyond the bytes left is
        // no block.
        constexpr uint32_t kSmallestIcon = 32;
        // Checked before the resize so that a damaged count cannot ask for a huge allocation. With
        // 100 bytes left, a count of 3 passes and 4 is refused.
        if (count > file.GetBytesLeft() / kSmallestIcon) {
            ReportMessage(0, __FILE__, __LINE__, MWSaveRecord::kShifted);
            return false;
        }
        icons.resize(count);
    }
    for (Icon& icon : icons)
        if (!SerializeIcon(file, icon)) {
            if (file.IsReading()) icons.clear();
            return false;
        }
    if (!record.EndWithMarker()) {
        icons.clear();
        return false;
    }
    return true;
}
