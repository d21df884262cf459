/*
 * Runs a panel that shows one picture at a time with a decoration frame, fades between pictures
 * and can show a speaking face instead. Contents are numbered from 1, and 0 means none.
 * ShowContent starts or redirects a transition; Draw paints the present state and then lets
 * StepTransition advance it, so the animation's speed follows the number of draws. ProcessInput
 * treats the resource's last four pictures as the looks of one button and otherwise gathers the
 * widgets' events. Item fades go through m_faders, which pairs widgets with their renderers, and
 * Serialize saves and restores the panel's state but not the faders.
 */
#include "VCLIBNG/UI/VCFramePannelFX.h"

#include "Platform/Shell.h"
#include "VCLIBNG/Draw/VCDrawManager.h"
#include "VCLIBNG/Draw/VCViewport.h"
#include "VCLIBNG/File/VCFile.h"
#include "VCLIBNG/Resource/VCResourceManager.h"
#include "VCLIBNG/UI/VCUIInputState.h"
#include "VCLIBNG/UI/VCUIKeyboard.h"
#include "VCLIBNG/UI/VCUIMouse.h"
#include "VCLIBNG/UI/VCWidget.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr char kSource[] = "..\\code\\Game\\VCLIBNG\\UI\\VCFramePannelFX";

// Key colours of content pictures, by depth.
constexpr uint16_t kKey16 = 0x07C0;
// The 16-bit key above is this value moved up one bit: five full green bits placed in the upper
// five of six.
constexpr uint16_t kKey15 = 0x03E0;

// Mouth openings by eight times the voice level.
constexpr float kMouthSlight = 0.02f;
constexpr float kMouthHalf = 0.14f;
constexpr float kMouthWide = 0.2f;

// The first fade steps per draw: the larger for switching or appearing, the smaller for fading
// away to nothing. StepTransition then multiplies or divides the step by kZoomGrowth at each draw.
constexpr float kZoomSwitch = 20.0f;
constexpr float kZoomAway = 10.0f;
constexpr float kZoomGrowth = 1.05f;
// A saved zoom beyond this cannot come from a transition.
constexpr float kMaxSavedZoom = 1024.0f;
// Dialogue speakers are 16-bit.
constexpr uint32_t kMaxSpeaker = 0xFFFF;

} // namespace

VCFramePannelFX* VCFramePannelFX::gInstance = nullptr;

VCFramePannelFX::VCFramePannelFX()
{
    event.kind = VCUIEvent::kHover;
    event.source = this;
    event.value = 0;
    gInstance = this;
}

VCFramePannelFX::~VCFramePannelFX()
{
    // A panel built later has taken over gInstance, so destroying an older one must leave the
    // pointer alone.
    if (gInstance == this) gInstance = nullptr;
}

bool VCFramePannelFX::CreateEx(const std::u16string& windowTitle,
                               const VCGeoBoundingBox2D& windowBox, uint32_t windowId,
                               uint32_t windowResourceId, VCResourceManager* resources)
{
    Create(windowTitle, windowBox, windowId, windowResourceId, resources);
    // An id of 0 counts as a failure even if the lookup succeeds. The reset to 0 lets Blit and
    // Blend skip the frame later on.
    if (!m_resourceManager ||
        !m_resourceManager->GetSurface(kDecorationResource, 0, decorationFrame) ||
        decorationFrame == 0) {
        decorationFrame = 0;
        ReportMessage(0, kSource, __LINE__, "Unable to retrieve the decoration frame");
        return false;
    }
    return true;
}

bool VCFramePannelFX::RemoveWidget(VCWidget* widget)
{
    // The fader entries go only once the base class has accepted the removal; an entry left behind
    // would keep a pointer to a widget the panel no longer holds. A null widget empties the whole
    // list.
    if (!VCFrameWnd::RemoveWidget(widget)) return false;
    if (!widget)
        m_faders.clear();
    else
        std::erase_if(m_faders, [widget](const auto& item) { return item.first == widget; });
    return true;
}

// Maps speakers to resources in runs: 1 to 5 give 195 to 199, 6 to 12 give 223 to 229, 14 to 23
// give 230 to 239, and 24 gives 255. Other ids, 0 and 13 among them, fall back to 194.
uint32_t VCFramePannelFX::FaceResource(uint32_t speakerId)
{
    if (speakerId >= 1 && speakerId <= 5) return 194 + speakerId;
    if (speakerId >= 6 && speakerId <= 12) return 223 + (speakerId - 6);
    if (speakerId >= 14 && speakerId <= 23) return 230 + (speakerId - 14);
    if (speakerId == 24) return 255;
    return 194;
}

uint32_t VCFramePannelFX::GetContentCount()
{
    return m_resourceManager ? m_resourceManager->GetPictureCount(m_resourceId) : 0;
}

// True for the last four pictures of a resource that has at least four: with 10 pictures, 7 to 10
// qualify, since 7 + 3 reaches 10 and 6 + 3 does not.
bool VCFramePannelFX::IsSpecialContent(uint32_t content)
{
    const uint32_t count = GetContentCount();
    return count >= 4 && content != 0 && content + 3 >= count && content <= count;
}

// Answers null for a widget without a fader; the fading loops pass over such widgets.
VCUIRendererAlphaConstant* VCFramePannelFX::FaderOf(VCWidget* widget) const
{
    for (const auto& item : m_faders)
        if (item.first == widget) return item.second;
    return nullptr;
}

void VCFramePannelFX::FadeItems(uint16_t target, uint8_t direction, int16_t start, bool fromCurrent,
                                bool endCrossFade)
{
    for (VCWidget* widget : m_widgets) {
        VCUIRendererAlphaConstant* fader = FaderOf(widget);
        if (!fader) continue;
        // With fromCurrent each item goes on from the alpha it has reached, so a fade redirected
        // midway does not jump; otherwise all items begin at start.
        fader->SetFade(target, direction, fromCurrent ? fader->currentAlpha : start, 0);
        if (endCrossFade) fader->EndCrossFade();
    }
}

void VCFramePannelFX::FadeItemsOutStaggered(bool endCrossFade)
{
    // The first item waits longest, so they leave one after the other from the last.
    const size_t count = m_widgets.size();
    for (size_t i = 0; i < count; ++i) {
        VCUIRendererAlphaConstant* fader = FaderOf(m_widgets[i]);
        if (!fader) continue;
        // The delay drops by two per position: four widgets get 6, 4, 2 and 0. A widget without a
        // fader still uses up its position.
        fader->SetFade(0, 0, 100, static_cast<int16_t>((count - i) * 2 - 2));
        if (endCrossFade) fader->EndCrossFade();
    }
}

bool VCFramePannelFX::ShowContent(uint32_t content)
{
    // A content beyond the resource has no picture to show.
    if (content > GetContentCount()) return false;
    // While a transition runs, the request is compared with where the panel is heading: the next
    // content if there is one, or the current content while it fades in.
    if (transition) {
        if (nextContent != 0 && content == nextContent) return false;
        if (nextContent == 0 && !pending && content == currentContent) return false;
    } else {
        if (content == currentContent) return false;
        // Special pictures are looks of the same button, and ProcessInput swaps them directly, so
        // moving among them starts no transition.
        if (IsSpecialContent(content) && IsSpecialContent(currentContent)) return false;
    }
    const bool normal = content != 0 && !IsSpecialContent(content);
    if (!transition) {
        transition = 1;
        // Three states follow from here: pending with a next content is a cross-fade, pending with
        // next content 0 is a fade-out to nothing, and a transition without pending is a fade-in.
        // The fade value falls while pending is set and rises otherwise.
        if (currentContent != 0) {
            nextContent = content;
            pending = 1;
            if (content != 0) {
                zoom = kZoomSwitch;
            } else {
                zoom = kZoomAway;
                if (IsSpecialContent(currentContent))
                    FadeItems(0, 0, 0, false, false);
                else
                    FadeItemsOutStaggered(true);
            }
            fade = kFullFade;
        } else {
            currentContent = content;
            nextContent = 0;
            pending = 0;
            zoom = kZoomSwitch;
            fade = 0.0f;
            if (normal)
                FadeItems(100, 1, 0, false, true);
            else
                FadeItems(0, 0, 0, true, true);
        }
    } else {
        if (pending) {
            if (nextContent != 0) {
                // Redirects a running cross-fade without touching fade or zoom: on the way from 1
                // to 2, a request for 3 makes 2 the current content and 3 the next.
                currentContent = nextContent;
                nextContent = content;
            } else {
                // Fading out to nothing: the new content fades in from where the fade stands.
                pending = 0;
                currentContent = content;
            }
        } else {
            // A fade-in turns round into a fade towards the new content, starting from the fade
            // value and step it has reached.
            nextContent = content;
            pending = 1;
        }
        FadeItems(normal ? 100 : 0, normal ? 1 : 0, 0, true, true);
    }
    pressed = 0;
    flashCountdown = 0;
    return true;
}

bool VCFramePannelFX::FlashContent(uint32_t content)
{
    // Only the content on show can flash. DrawContent counts the frames down, and only for
    // contents 1 to 6 drawn at full opacity.
    if (content != currentContent) return false;
    flashCountdown = kFlashFrames;
    return true;
}

void VCFramePannelFX::SetPressed(bool on)
{
    // A disabled panel cannot be pressed, but it can still be released.
    if (on && !enabled) return;
    pressed = on ? 1 : 0;
}

void VCFramePannelFX::SetItemsShown(bool show, bool force)
{
    // Fades start only when the state flips, so repeating a call does not restart them.
    if (show && !itemsShown) {
        if (force || !IsSpecialContent(speaker)) FadeItems(100, 1, 0, false, true);
    } else if (!show && itemsShown) {
        FadeItemsOutStaggered(false);
    }
    itemsShown = show ? 1 : 0;
}

void VCFramePannelFX::SetSpeakerLevel(uint32_t speakerId, float level, uint32_t step)
{
    speaker = speakerId;
    blendStep = step;
    // A level of 0.01 gives an opening of 0.08, between the slight and half limits, hence frame 2;
    // a level of 0.03 gives 0.24 and the widest frame, 4.
    const float opening = 8.0f * level;
    uint32_t frame = 4;
    if (opening == 0.0f)
        frame = 0;
    else if (opening < kMouthSlight)
        frame = 1;
    else if (opening < kMouthHalf)
        frame = 2;
    else if (opening < kMouthWide)
        frame = 3;
    // Frames 1 to 3 pass straight through and leave lastMouthFrame alone, so the sequence 4, 2, 4
    // still counts as a repeat of 4.
    if (frame == 0 || frame == 4) {
        // A mouth held shut or wide open moves after a few frames, so speech never looks frozen.
        if (frame == lastMouthFrame) {
            const uint32_t before = repeatCountdown;
            if (repeatCountdown > 0) --repeatCountdown;
            // A shut mouth gives way on its first repeat, so steady silence alternates between
            // frames 0 and 1. A wide one holds until the countdown reaches its last step and then
            // shows frame 3 once. Storing the substitute in lastMouthFrame makes the next 0 or 4
            // start afresh.
            if (before == 1 || frame == 0) {
                repeatCountdown = kRepeatFrames;
                frame = frame == 4 ? 3 : 1;
                lastMouthFrame = frame;
            }
        } else {
            repeatCountdown = kRepeatFrames;
            lastMouthFrame = frame;
        }
    }
    mouthFrame = frame;
}

// Refills the panel's single event member, so each report overwrites the one before. Clearing next
// cuts off a chain left from an earlier call.
VCUIEvent* VCFramePannelFX::Report(uint32_t kind)
{
    event.kind = kind;
    event.source = this;
    event.value = 0;
    event.next = nullptr;
    return &event;
}

// Contents count from 1 but the resource's pictures from 0, hence content - 1. The answer is 0 for
// no content, no resource manager or a failed lookup, and both drawing and hit tests take 0 as
// nothing there.
VCSurfaceId VCFramePannelFX::ContentSurface(uint32_t content)
{
    VCSurfaceId surface = 0;
    if (content == 0 || !m_resourceManager ||
        !m_resourceManager->GetSurface(m_resourceId, static_cast<int32_t>(content - 1), surface))
        return 0;
    return surface;
}

bool VCFramePannelFX::IsOpaqueAt(VCSurfaceId surface, const VCUIInputState* state)
{
    const VCGeoPoint2D& p = state->point;
    // Points on the box's edge miss. The test also keeps x and y below above zero, as the casts to
    // unsigned need.
    if (!(p.x > m_box.min.x && p.x < m_box.max.x && p.y > m_box.min.y && p.y < m_box.max.y))
        return false;
    VCDrawManager* draw = m_drawManager ? m_drawManager : VCDrawManager::gInstance;
    if (!draw || surface == 0) return false;
    VCViewport view;
    if (!draw->LockViewport(surface, view, kVCLockRead)) return false;
    bool hit = false;
    const float x = p.x - m_box.min.x;
    const float y = p.y - m_box.min.y;
    // The picture may be smaller than the box: outside it nothing is hit.
    if (x < view.width && y < view.height) {
        const uint16_t key = view.bitsPerPixel == 16 ? kKey16 : kKey15;
        // Pixels in the key colour are holes, so a hit follows the picture's outline and not its
        // rectangle.
        hit = view.GetPixel(static_cast<uint16_t>(x), static_cast<uint16_t>(y)) != key;
    }
    draw->ReleaseViewport(view);
    return hit;
}

bool VCFramePannelFX::IsContentHit(const VCUIInputState* state)
{
    return IsOpaqueAt(ContentSurface(currentContent), state);
}

VCUIEvent* VCFramePannelFX::ProcessInput(VCUIInputState* state)
{
    // Like every window, a hidden panel takes no input.
    if (!m_created || !m_shown) return nullptr;
    const uint32_t count = GetContentCount();
    const bool special = IsSpecialContent(currentContent);
    // The button's looks are count - 3 at rest, count - 2 under the pointer, count - 1 pressed and
    // count disabled: 7, 8, 9 and 10 of 10 pictures. A disabled button reports hovering but no
    // clicks.
    if (special && !enabled) {
        currentContent = count;
        return IsContentHit(state) ? Report(VCUIEvent::kHover) : nullptr;
    }
    if (special) {
        // The look is chosen before the hit test because IsContentHit examines the pixels of
        // currentContent.
        currentContent = pressed ? count - 1 : count - 3;
        if (IsContentHit(state)) {
            const uint16_t mouse = state->mouseFlags;
            // The right button is tested first, so if both flags are set the button is released
            // and not activated.
            if (mouse & VCUIMouse::kRightClick) {
                pressed = 0;
                currentContent = count - 2;
                return Report(VCUIEvent::kRightClicked);
            }
            if (mouse & VCUIMouse::kLeftClick) {
                currentContent = count - 1;
                // The kind must be chosen before pressed is set, or a first click would be
                // reported as a repeated one.
                const uint32_t kind = pressed ? VCUIEvent::kActivatedAgain : VCUIEvent::kActivated;
                pressed = 1;
                return Report(kind);
            }
            if (!pressed) currentContent = count - 2;
            return Report(VCUIEvent::kHover);
        }
        // The shortcut counts only when the pointer misses the button: key state 2 acts as a left
        // click, state 1 as hovering, and other states report nothing.
        if (shortcutKey != 0 && state->keyboard) {
            const uint32_t key = state->keyboard->GetKeyState(shortcutKey);
            if (key == 2) {
                currentContent = count - 2;
                const uint32_t kind = pressed ? VCUIEvent::kActivatedAgain : VCUIEvent::kActivated;
                pressed = 1;
                return Report(kind);
            }
            if (key == 1) {
                currentContent = pressed ? count - 1 : count - 2;
                return Report(VCUIEvent::kHover);
            }
        }
        return nullptr;
    }
    if (currentContent == 0) return nullptr;
    VCUIEvent* head = nullptr;
    for (VCWidget* widget : m_widgets) {
        if (IsHidden(widget)) continue;
        head = AppendChain(head, widget->ProcessInput(state));
    }
    // The panel is drawn over the world: a pointer on its pictures, between its items too, is
    // on the panel, so that its click is not passed on to the ground hidden under it.
    if (IsContentHit(state) || IsOpaqueAt(decorationFrame, state)) {
        // The window event is a member that is linked again at each call, so its old link has to
        // be cut before it joins this chain.
        m_windowEvent.next = nullptr;
        head = AppendChain(head, &m_windowEvent);
    }
    return head;
}

bool VCFramePannelFX::Blit(VCSurfaceId surface)
{
    VCDrawManager* draw = m_drawManager ? m_drawManager : VCDrawManager::gInstance;
    if (!draw || surface == 0) return false;
    // The destination starts at the box's top left corner and takes the picture's own size, so a
    // picture is not scaled to the box.
    VCGeoBoundingBox2D at(m_box.min.x, m_box.min.y, m_box.min.x + draw->GetSurfaceWidth(surface),
                          m_box.min.y + draw->GetSurfaceHeight(surface));
    return draw->Blit(surface, nullptr, m_targetSurface, &at, 1);
}

bool VCFramePannelFX::Blend(VCSurfaceId surface, int32_t percent)
{
    VCDrawManager* draw = m_drawManager ? m_drawManager : VCDrawManager::gInstance;
    if (!draw || surface == 0) return false;
    VCGeoBoundingBox2D at(m_box.min.x, m_box.min.y, m_box.min.x + draw->GetSurfaceWidth(surface),
                          m_box.min.y + draw->GetSurfaceHeight(surface));
    // Clamping has to come before the narrowing: -1 cast straight to 16 unsigned bits would become
    // 65535.
    const uint16_t clamped = static_cast<uint16_t>(std::clamp(percent, 0, 100));
    return draw->BlitWithOpacity(surface, nullptr, m_targetSurface, &at, clamped, 1);
}

void VCFramePannelFX::DrawFace()
{
    Blit(decorationFrame);
    if (!m_resourceManager) return;
    const uint32_t face = FaceResource(speaker);
    VCSurfaceId mouth = 0;
    if (!m_resourceManager->GetSurface(face, static_cast<int32_t>(mouthFrame), mouth)) return;
    if (mouthFrame == previousMouthFrame) {
        Blit(mouth);
        return;
    }
    // Steps 1, 2 and 3 of each three give a third, two thirds and the whole new mouth.
    const uint32_t percent = ((blendStep - 1u) % 3u + 1u) * 100u / 3u;
    // Integer division yields 33, 66 and 100 for steps 1, 2 and 3, and step 4 begins again at 33.
    // At 100 the old mouth would not show through, so the new one is drawn alone.
    if (percent == 100) {
        Blit(mouth);
        return;
    }
    // The old mouth goes down opaque first, and the new one is then blended over it; the reverse
    // order would hide the new mouth.
    VCSurfaceId before = 0;
    if (m_resourceManager->GetSurface(face, static_cast<int32_t>(previousMouthFrame), before))
        Blit(before);
    Blend(mouth, static_cast<int32_t>(percent));
}

void VCFramePannelFX::DrawContent()
{
    if (transition && pending && nextContent != 0) {
        // The items' progress moves in 32 coarse levels: a fade of 200 gives 200 / 8 = 25, and 25
        // * 100 / 32 = 78.
        const int32_t step = static_cast<int32_t>(fade);
        const uint16_t progress = static_cast<uint16_t>(std::clamp(step / 8 * 100 / 32, 0, 100));
        for (const auto& item : m_faders) item.second->crossFadeProgress = progress;
        Blit(decorationFrame);
        VCFrameWnd::Draw();
        // The two opacities complement each other: a fade of 192 draws the current picture at 75
        // per cent and the next one at 25.
        Blend(ContentSurface(currentContent), static_cast<int32_t>(fade / 2.56f));
        Blend(ContentSurface(nextContent), static_cast<int32_t>(100.0f - fade / 2.56f));
        return;
    }
    // Fade-ins, fade-outs to nothing and the resting state come this way. At rest the value is 256
    // and the plain Blit is used; a fade of 128 blends at 50 per cent.
    const int32_t a = transition ? static_cast<int32_t>(fade) : 256;
    if (a == 256)
        Blit(decorationFrame);
    else
        Blend(decorationFrame, a * 100 / 256);
    if (itemsShown) VCFrameWnd::Draw();
    if (a == 256) {
        VCSurfaceId surface = ContentSurface(currentContent);
        // The flash resource holds its pictures in content order from index 0. If the lookup
        // fails, the ordinary picture stays on show.
        if (flashCountdown > 0 && currentContent >= 1 && currentContent <= 6) {
            --flashCountdown;
            VCSurfaceId flash = 0;
            if (m_resourceManager &&
                m_resourceManager->GetSurface(kFlashResource,
                                              static_cast<int32_t>(currentContent - 1), flash))
                surface = flash;
        }
        Blit(surface);
    } else {
        Blend(ContentSurface(currentContent), a * 100 / 256);
    }
}

void VCFramePannelFX::StepTransition()
{
    if (!transition) return;
    if (pending) {
        // Fading out speeds up: from a step of 20, the fade loses 20, then 21, then 22.05.
        fade -= zoom;
        zoom *= kZoomGrowth;
        if (fade < 0.0f) {
            transition = 0;
            pending = 0;
            // With next content 0 this leaves the panel without a picture. The fade goes back to
            // full because the content that has arrived is completely visible.
            currentContent = nextContent;
            nextContent = 0;
            fade = kFullFade;
        }
    } else {
        fade += zoom;
        zoom /= kZoomGrowth;
        // Fading in slows down with each draw; the floor of 1 keeps the fade moving until it
        // passes full.
        if (zoom < 1.0f) zoom = 1.0f;
        if (fade > kFullFade) {
            transition = 0;
            fade = kFullFade;
        }
    }
}

void VCFramePannelFX::Draw()
{
    if (!m_shown) return;
    // Suppresses a single frame together with its transition step, so the animation resumes where
    // it stood.
    if (skipDraw) {
        skipDraw = 0;
        return;
    }
    if (speakerMode) {
        DrawFace();
    } else if (currentContent != 0) {
        DrawContent();
    } else {
        // With no picture left, items still in the middle of a fade go on being drawn, which lets
        // a staggered exit finish after the picture has gone.
        for (const auto& item : m_faders)
            if (!item.second->fadeDone && !IsHidden(item.first)) item.first->Draw();
    }
    StepTransition();
}

bool VCFramePannelFX::Serialize(VCFile& file)
{
    const bool reading = file.IsReading();
    // Streams without a version (blocks on their own) take the current layout.
    const bool old = file.version >= kFirstVersioned && file.version <= kLastVersionWithFrameId;
    bool ok = true;
    // After the first failure each further call does nothing, so the fields can be listed without
    // checks and ok is tested once at the end.
    const auto field = [&](auto& value) {
        if (!ok) return;
        if (file.Serialize(&value, sizeof(value)) != VCFileNoError) {
            ReportMessage(0, kSource, __LINE__, "Serialize failed reason is %s",
                          file.GetErrorText().c_str());
            ok = false;
        }
    };
    // Read into copies, so a block that fails leaves the panel as it was.
    uint8_t bytes[5] = {pending, speakerMode, pressed, transition, itemsShown};
    float floats[2] = {fade, zoom};
    uint32_t words[6] = {blendStep, nextContent, speaker, currentContent, mouthFrame, 0};
    VCSurfaceId oldFrame = decorationFrame;
    uint16_t spare = 0;
    uint32_t tail[4] = {previousMouthFrame, lastMouthFrame, repeatCountdown, flashCountdown};
    // The order and sizes of these fields are the stream format, the same for reading and writing.
    // The current layout takes 5 + 2 * 4 + 5 * 4 + 4 * 4 = 49 bytes.
    for (uint8_t& b : bytes) field(b);
    for (float& f : floats) field(f);
    for (size_t i = 0; i < 5; ++i) field(words[i]);
    // Old streams hold the frame's surface id of the run that wrote them; CreateEx fetches the
    // frame anew, so it is read and dropped.
    if (old) field(oldFrame);
    field(tail[0]);
    if (old) field(spare);
    for (size_t i = 1; i < 4; ++i) field(tail[i]);
    if (!ok || !reading) return ok;

    // Saved contents are checked against the resource in use, so CreateEx must come before
    // reading: without a resource manager the count is 0 and any content other than 0 is refused.
    const uint32_t count = GetContentCount();
    const bool flagsValid =
        std::all_of(std::begin(bytes), std::end(bytes), [](uint8_t b) { return b <= 1; });
    const bool fadeValid = std::isfinite(floats[0]) && floats[0] >= 0.0f && floats[0] <= kFullFade;
    // A step of 0 is accepted only when no transition is running, because a pending fade with step
    // 0 would never end: multiplying by kZoomGrowth leaves it at 0.
    const bool zoomValid = std::isfinite(floats[1]) && floats[1] >= 0.0f &&
                           floats[1] <= kMaxSavedZoom && (floats[1] > 0.0f || !bytes[3]);
    const bool contentsValid = words[1] <= count && words[3] <= count;
    // The mouth frames serve as picture indices in DrawFace, so each has to lie below
    // kMouthFrames.
    const bool faceValid = words[2] <= kMaxSpeaker && words[4] < kMouthFrames &&
                           tail[0] < kMouthFrames && tail[1] < kMouthFrames;
    const bool countdownsValid = tail[2] <= kRepeatFrames && tail[3] <= kFlashFrames;
    if (!flagsValid || !fadeValid || !zoomValid || !contentsValid || !faceValid ||
        !countdownsValid) {
        ReportMessage(0, kSource, __LINE__, "Read error: the panel's saved state is not valid.");
        return false;
    }
    // Members change only from here on, after each check has passed.
    pending = bytes[0];
    speakerMode = bytes[1];
    pressed = bytes[2];
    transition = bytes[3];
    itemsShown = bytes[4];
    fade = floats[0];
    zoom = floats[1];
    blendStep = words[0];
    nextContent = words[1];
    speaker = words[2];
    currentContent = words[3];
    mouthFrame = words[4];
    previousMouthFrame = tail[0];
    lastMouthFrame = tail[1];
    repeatCountdown = tail[2];
    flashCountdown = tail[3];
    return true;
}
