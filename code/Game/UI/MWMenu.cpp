/*
 * Keeps the current menu object, the mission's objectives with their save-game form, and the
 * background and colour helpers the pages draw with. Objectives go into one list that is marked by
 * id, written out as fixed-size records and rebuilt from them on reading. The background loaders
 * create a surface of the size ScreenSize gives and blit the picture into the box from
 * BackgroundBox. Tinting runs in place, taking each pixel through saturation and value and back
 * through HsvToRgb.
 */
#include "UI/MWMenu.h"

#include "Platform/Shell.h"
#include "Profile/MWCampaign.h"
#include "Profile/MWPlayerProfile.h"
#include "Profile/MWPlayerProfileManager.h"
#include "VCLIBNG/Draw/VCDrawManager.h"
#include "VCLIBNG/File/VCFile.h"
#include "VCLIBNG/Picture/VCPictureSixteen.h"
#include "VCLIBNG/Resource/VCResourceManager.h"

#include <algorithm>
#include <cmath>

namespace {

// Not owned: the constructor sets it and the destructor clears it, so it is null before the first
// menu exists.
MWMenu* gCurrent = nullptr;

constexpr const char* kMenuSource = "..\\code\\Game\\MWMenu";
constexpr const char* kSerializeFailed = "Serialize failed reason is %s";
// Bytes of one objective record in the save: done flag, 3 padding bytes, id.
constexpr uint32_t kObjectiveRecordBytes = 8;
// Surface flags of a screen background, and the lock for rewriting a surface's pixels.
constexpr uint32_t kBackgroundSurfaceFlags = 0x10;
constexpr uint32_t kTintLockFlags = 0xC0000;

// The screen the pages lay themselves out on: the active profile's resolution, or the default
// screen while no profile is active.
void ScreenSize(uint16_t& width, uint16_t& height)
{
    // These stay in force when no profile is active and when either side of its resolution is
    // below 1 or not a number, so the backgrounds never get a zero size from here.
    width = 1024;
    height = 768;
    if (const MWPlayerProfile* profile = MWPlayerProfileManager::GetActiveProfile()) {
        const VCGeoVector2D resolution = profile->graphicConfig.resolution;
        if (resolution.x >= 1.0f && resolution.y >= 1.0f) {
            // The conversion drops any fraction.
            width = static_cast<uint16_t>(resolution.x);
            height = static_cast<uint16_t>(resolution.y);
        }
    }
}

void Assign(float& red, float& green, float& blue, float r, float g, float b)
{
    red = r;
    green = g;
    blue = b;
}

// The picture (w x h) stretched to the screen's width at its own height, centred vertically.
VCGeoBoundingBox2D BackgroundBox(uint16_t width, uint16_t height, uint16_t h)
{
    // Signed arithmetic matters here: a picture taller than the screen gets a negative top. On a
    // 768-high screen a 600-high picture spans 84 to 684, a 900-high one -66 to 834.
    const int32_t top = (static_cast<int32_t>(height) - h) / 2;
    const int32_t bottom = height / 2 + h / 2;
    return VCGeoBoundingBox2D(VCGeoPoint2D(0.0f, static_cast<float>(top)),
                              VCGeoPoint2D(static_cast<float>(width), static_cast<float>(bottom)));
}

} // namespace

MWMenu::MWMenu(VCThreadedInput* threadedInput)
    : input(threadedInput), drawManager(VCDrawManager::gInstance),
      resources(VCResourceManager::gInstance), campaign(MWCampaign::Instance())
{
    // The menu constructed last wins.
    gCurrent = this;
}

MWMenu::~MWMenu()
{
    // Destroying an older menu must not unregister a newer one. When the current one goes, the
    // pointer becomes null and does not return to an earlier menu.
    if (gCurrent == this) gCurrent = nullptr;
}

MWMenu* MWMenu::Current() { return gCurrent; }

void MWMenu::AddObjective(int32_t objectiveId)
{
    // Ids are not checked for duplicates; a repeated id gets its own entry, and the list order is
    // also the order in the save.
    objectives.AddTail(ObjectiveEntry{0, objectiveId});
}

void MWMenu::CompleteObjective(int32_t objectiveId)
{
    const uint32_t count = objectives.GetCount();
    for (uint32_t i = 0; i < count; ++i) {
        ObjectiveEntry* entry = objectives.GetAt(static_cast<int32_t>(i));
        // No early exit, because the same id may be listed more than once.
        if (entry != nullptr && entry->id == objectiveId) entry->done = 1;
    }
}

bool MWMenu::Serialize(VCFile& file)
{
    // Reports the given reason, or the file's own error text when the reason is null, and returns
    // false so that callers can return its result directly.
    const auto failed = [&file](const char* reason) {
        ReportMessage(0, kMenuSource, __LINE__, kSerializeFailed,
                      reason != nullptr ? reason : file.GetErrorText().c_str());
        return false;
    };
    if (!file.IsReading()) {
        const uint32_t total = objectives.GetCount();
        // The count is stored in 16 bits; a larger one would be cut off and no longer match the
        // records behind it. Checked before anything is written.
        if (total > 0xFFFF) return failed("too many objectives for the save");
        uint16_t count = static_cast<uint16_t>(total);
        if (file.Serialize(&count, 2) != VCFileNoError) return failed(nullptr);
        for (uint32_t i = 0; i < total; ++i) {
            const ObjectiveEntry* entry = objectives.GetAt(static_cast<int32_t>(i));
            uint8_t record[kObjectiveRecordBytes] = {entry->done, 0, 0, 0};
            const uint32_t id = static_cast<uint32_t>(entry->id);
            // Lowest byte first, whatever the machine's byte order: id 300 (0x12C) becomes 2C 01
            // 00 00. The unsigned copy keeps the shifts well defined for negative ids.
            for (int b = 0; b < 4; ++b) record[4 + b] = static_cast<uint8_t>(id >> (8 * b));
            if (file.Serialize(record, kObjectiveRecordBytes) != VCFileNoError)
                return failed(nullptr);
        }
        return true;
    }
    // Cleared before the first read, so a failure leaves the list empty or holding just the
    // records read until then, never the previous mission's entries.
    objectives.RemoveAll();
    uint16_t count = 0;
    if (file.Serialize(&count, 2) != VCFileNoError) return failed(nullptr);
    if (count == 0) return true;
    // A count the rest of the file cannot hold is refused before anything is read.
    if (static_cast<uint64_t>(count) * kObjectiveRecordBytes > file.GetBytesLeft())
        return failed("the objective count runs past the end of the data");
    for (uint16_t i = 0; i < count; ++i) {
        uint8_t record[kObjectiveRecordBytes] = {};
        if (file.Serialize(record, kObjectiveRecordBytes) != VCFileNoError) return failed(nullptr);
        uint32_t id = 0;
        for (int b = 0; b < 4; ++b) id |= static_cast<uint32_t>(record[4 + b]) << (8 * b);
        // The done byte is taken over as stored, without reducing it to 0 or 1.
        objectives.AddTail(ObjectiveEntry{record[0], static_cast<int32_t>(id)});
    }
    return true;
}

void MWMenu::HsvToRgb(float hue, float saturation, float value, float& red, float& green,
                      float& blue)
{
    // A grey has no hue, so the sector arithmetic is skipped.
    if (saturation == 0.0f) {
        red = green = blue = value;
        return;
    }
    const float h = hue / 60.0f;
    const float sector = std::floor(h);
    const float x = h - sector;
    // Within a sector one channel stays at value and one at p, the lowest level, while the third
    // falls along q or rises along t. Hue 90 with saturation and value 1 gives sector 1 and x 0.5,
    // so q is 0.5 and the result is (0.5, 1, 0).
    const float p = value * (1.0f - saturation);
    const float q = value * (1.0f - saturation * x);
    const float t = value * (1.0f - saturation * (1.0f - x));
    // Hues outside [0, 360) take the nearest sector, without converting an unusable float.
    const int sectorIndex = !(sector > 0.0f) ? 0 : sector >= 5.0f ? 5 : static_cast<int>(sector);
    switch (sectorIndex) {
    case 0: Assign(red, green, blue, value, t, p); break;
    case 1: Assign(red, green, blue, q, value, p); break;
    case 2: Assign(red, green, blue, p, value, t); break;
    case 3: Assign(red, green, blue, p, q, value); break;
    case 4: Assign(red, green, blue, t, p, value); break;
    default: Assign(red, green, blue, value, p, q); break;
    }
}

bool MWMenu::TintScreen(VCSurfaceId surface, uint16_t hue, float factor)
{
    // The member was copied at construction and may be null if the global was set later, hence the
    // second look.
    VCDrawManager* draw = drawManager != nullptr ? drawManager : VCDrawManager::gInstance;
    if (draw == nullptr) return false;
    VCViewport view;
    if (!draw->LockViewport(surface, view, kTintLockFlags)) return false;
    // The lock succeeded, so it has to be released even though there is nothing to write.
    if (view.pixels == nullptr) {
        draw->ReleaseViewport(view);
        return false;
    }
    const float hueDegrees = static_cast<float>(hue % 360);
    auto* row = reinterpret_cast<uint8_t*>(view.pixels);
    // The pitch is added to a byte pointer, since a row may be longer than its visible pixels.
    for (uint16_t y = 0; y < view.height; ++y, row += view.pitch) {
        auto* pixel = reinterpret_cast<uint16_t*>(row);
        for (uint16_t x = 0; x < view.width; ++x) {
            const uint16_t p = pixel[x];
            // Unpacks 5 bits of red, 6 of green and 5 of blue. White at factor 0.5 gives about
            // 0.969, 0.492 and 0.484, so even a grey gains saturation, here 0.5, and can take on
            // the hue.
            float r = static_cast<float>(p >> 11) / 32.0f * (2.0f * factor);
            float g = static_cast<float>((p >> 5) & 63) / 64.0f * factor;
            float b = static_cast<float>(p & 31) / 32.0f * factor;
            const float v = std::max(r, std::max(g, b));
            // Black has value 0 and would divide by zero.
            const float s = v != 0.0f ? (v - std::min(r, std::min(g, b))) / v : 0.0f;
            // Saturation and value go in by value, so r, g and b can serve as the outputs. The
            // white pixel above at hue 120 becomes about (0.484, 0.969, 0.484), stored as 15, 62,
            // 15.
            HsvToRgb(hueDegrees, s, v, r, g, b);
            const uint32_t red = static_cast<uint32_t>(static_cast<int32_t>(r * 32.0f));
            const uint32_t green = static_cast<uint32_t>(static_cast<int32_t>(g * 64.0f));
            const uint32_t blue = static_cast<uint32_t>(static_cast<int32_t>(b * 32.0f));
            pixel[x] = static_cast<uint16_t>((red << 11) | ((green & 63) << 5) | (blue & 31));
        }
    }
    draw->ReleaseViewport(view);
    return true;
}

VCSurfaceId MWMenu::LoadBackgroundPicture(const std::string& fileName)
{
    VCDrawManager* draw = drawManager != nullptr ? drawManager : VCDrawManager::gInstance;
    if (draw == nullptr) return 0;
    VCPictureSixteen picture;
    // A failed load is reported but does not end the call; without a usable picture the caller
    // still gets the background surface.
    if (!picture.Load(fileName))
        ReportMessage(1, kMenuSource, __LINE__,
                      "Unable to load the background picture '%s' for the menu.", fileName.c_str());
    uint16_t width = 0;
    uint16_t height = 0;
    ScreenSize(width, height);
    const uint16_t w = picture.GetWidth();
    const uint16_t h = picture.GetHeight();
    VCSurfaceId pictureSurface = 0;
    if (w != 0 && h != 0) {
        pictureSurface = draw->CreateSurface(w, h, 0);
        // Zeroing the id after the delete keeps the steps below from blitting or deleting it
        // again.
        if (pictureSurface != 0 && !picture.CopyToSurface(*draw, pictureSurface)) {
            draw->DeleteSurface(pictureSurface);
            pictureSurface = 0;
        }
    }
    const VCSurfaceId background = draw->CreateSurface(width, height, kBackgroundSurfaceFlags);
    if (pictureSurface != 0) {
        const VCGeoBoundingBox2D source(VCGeoPoint2D(0.0f, 0.0f),
                                        VCGeoPoint2D(static_cast<float>(w), static_cast<float>(h)));
        const VCGeoBoundingBox2D target = BackgroundBox(width, height, h);
        if (background != 0) draw->Blit(pictureSurface, &source, background, &target, 0);
        // Just a staging copy, deleted even when the background could not be created.
        draw->DeleteSurface(pictureSurface);
    }
    return background;
}

VCSurfaceId MWMenu::LoadBackgroundResource(uint32_t resourceId)
{
    VCDrawManager* draw = drawManager != nullptr ? drawManager : VCDrawManager::gInstance;
    VCResourceManager* store = resources != nullptr ? resources : VCResourceManager::gInstance;
    if (draw == nullptr) return 0;
    uint16_t width = 0;
    uint16_t height = 0;
    ScreenSize(width, height);
    const VCSurfaceId background = draw->CreateSurface(width, height, kBackgroundSurfaceFlags);
    VCSurfaceId picture = 0;
    if (store == nullptr || !store->GetSurface(resourceId, 0, picture) || picture == 0) {
        ReportMessage(1, kMenuSource, __LINE__,
                      "Unable to read a background surface from the resource file (id = %d)",
                      static_cast<int>(resourceId));
        // A failed lookup may have left something in the id; zero makes the blit below skip it.
        picture = 0;
    }
    if (picture != 0 && background != 0) {
        const uint16_t w = draw->GetSurfaceWidth(picture);
        const uint16_t h = draw->GetSurfaceHeight(picture);
        const VCGeoBoundingBox2D source(VCGeoPoint2D(0.0f, 0.0f),
                                        VCGeoPoint2D(static_cast<float>(w), static_cast<float>(h)));
        const VCGeoBoundingBox2D target = BackgroundBox(width, height, h);
        draw->Blit(picture, &source, background, &target, 0);
    }
    // The picture belongs to the resource manager, so it is unloaded there and not deleted through
    // the draw manager. This has to follow the blit, which still reads it.
    if (store != nullptr) store->UnloadPictures(resourceId);
    return background;
}

void MWMenu::CentreBoxOn(VCGeoBoundingBox2D& box, const VCGeoPoint2D& point)
{
    // Both halves are taken before the corners are overwritten. The box keeps its size and its old
    // position has no effect: 400 x 200 centred on (512, 359) runs from (312, 259) to (712, 459).
    const float halfWidth = (box.max.x - box.min.x) / 2.0f;
    const float halfHeight = (box.max.y - box.min.y) / 2.0f;
    box.min = VCGeoPoint2D(point.x - halfWidth, point.y - halfHeight);
    box.max = VCGeoPoint2D(point.x + halfWidth, point.y + halfHeight);
}
