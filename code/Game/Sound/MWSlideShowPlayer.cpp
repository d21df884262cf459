#include "Sound/MWSlideShowPlayer.h"

#include "Common/GameClock.h"
#include "Common/MWScreenWaits.h"
#include "Profile/MWCampaignPlayers.h"
#include "VCLIBNG/Draw/VCDrawManager.h"
#include "VCLIBNG/File/VCFile.h"
#include "VCLIBNG/Input/VCThreadedInput.h"
#include "VCLIBNG/Picture/VCPictureSixteen.h"

#include "Platform/Shell.h"

#include <array>

namespace {

constexpr const char* kSource = "MWSlideShowPlayer";

// What the input of one pass asks for.
struct SlideInput {
    bool next = false;
    bool end = false;
};

SlideInput TakeInput()
{
    SlideInput wanted;
    VCThreadedInput* input = VCThreadedInput::Current();
    if (input == nullptr) return wanted;
    std::array<uint8_t, 256> keys{};
    VCMouseInput mouse;
    SlideInput seen;
    // Each record is looked at as it is applied: a press and its release may come in one pass.
    while (input->PopEvent(mouse, keys.data())) {
        if (keys[MWSlideShowPlayer::kKeyEscape] != 0) seen.end = true;
        for (size_t key = 2; key <= 254; ++key)
            if (keys[key] != 0) seen.next = true;
        if (mouse.left != 0) seen.next = true;
    }
    if (CheckTaskSwitchKeys(keys.data())) return wanted;
    seen.next = seen.next || seen.end;
    return seen;
}

void ClearScreen(VCDrawManager& draw)
{
    draw.Fill(kVCScreenSurfaceId, nullptr, 0, 0);
    draw.Flip();
    draw.Fill(kVCScreenSurfaceId, nullptr, 0, 0);
}

// Shows the surface until a key, a click or the delay; true when Escape ended the show.
bool ShowSlide(VCDrawManager& draw, VCSurfaceId surface, uint16_t delay)
{
    draw.Blit(surface, nullptr, kVCScreenSurfaceId, nullptr, 0);
    draw.Flip();
    draw.Blit(surface, nullptr, kVCScreenSurfaceId, nullptr, 0);
    const uint32_t start = CurrentGameClock().now();
    while (!QuitRequested) {
        const SlideInput input = TakeInput();
        if (input.end) return true;
        bool next = input.next;
        if (WindowFocused) {
            draw.Blit(surface, nullptr, kVCScreenSurfaceId, nullptr, 0);
            draw.Flip();
            const float elapsed = static_cast<float>(CurrentGameClock().now() - start) / 1000.0f;
            if (elapsed > static_cast<float>(delay)) next = true;
        } else {
            SleepTenthSecond();
        }
        if (next) return false;
    }
    return false;
}

} // namespace

size_t MWSlideShowPlayer::gSlidesShown = 0;

size_t MWSlideShowPlayer::LastSlidesShown() { return gSlidesShown; }

bool PlayCampaignSlideShow(const std::string& name, uint16_t delay)
{
    return MWSlideShowPlayer::Play(name, delay);
}

bool MWSlideShowPlayer::Play(const std::string& name, uint16_t delay)
{
    if (name.empty()) return false;
    gSlidesShown = 0;
    VCFile file;
    if (file.Open(kFolder + name, VCFile::ModeRead) != VCFileNoError) {
        ReportMessage(1, kSource, __LINE__, "Unable to open the specified slide show file");
        return true;
    }
    VCDrawManager* draw = VCDrawManager::gInstance;
    if (draw != nullptr) ClearScreen(*draw);
    bool end = false;
    while (draw != nullptr && !QuitRequested && file.Tell() < file.GetSize() && !end) {
        // A record that does not read ends the show: the position would not move past it.
        VCPictureSixteen picture;
        if (!picture.ReadFrom(file)) break;
        // An empty picture has nothing to show (and a blit of it would divide by its width).
        if (picture.GetWidth() == 0 || picture.GetHeight() == 0) continue;
        const VCSurfaceId surface = draw->CreateSurface(picture.GetWidth(), picture.GetHeight(), 0);
        if (surface == kVCInvalidSurfaceId) break;
        picture.CopyToSurface(*draw, surface);
        ++gSlidesShown;
        end = ShowSlide(*draw, surface, delay);
        draw->DeleteSurface(surface);
        CurrentGameClock().sleepMs(kPauseMs);
    }
    file.Close();
    return true;
}
