// The head-up display's portrait panel: a window drawn inside a decoration frame that shows one
// picture of its resource at a time (its content), switches contents with a zoom-and-fade
// transition, fades its items (the fading widgets laid over it) in and out, shows the speaking
// character's face with a moving mouth, and works as a latching push button while it shows one
// of the resource's last four pictures (the special contents: released, hover, pressed and
// disabled looks). There is at most one panel, reached through gInstance while it lives.
#pragma once

#include "VCLIBNG/Draw/VCSurfaceId.h"
#include "VCLIBNG/UI/VCFrameWnd.h"
#include "VCLIBNG/UI/VCUIEvent.h"
#include "VCLIBNG/UI/VCUIRendererAlphaConstant.h"

#include <cstdint>
#include <type_traits>
#include <utility>
#include <vector>

class VCFile;

class VCFramePannelFX : public VCFrameWnd {
public:
    // The decoration frame is picture 0 of this resource.
    static constexpr uint32_t kDecorationResource = 95;
    // Second looks of contents 1 to 6 (picture content - 1), shown while a flash runs.
    static constexpr uint32_t kFlashResource = 249;
    static constexpr uint32_t kFlashFrames = 10;
    static constexpr uint32_t kRepeatFrames = 6;
    static constexpr uint32_t kMouthFrames = 5;
    // Streams up to this version hold the decoration frame's surface id and a spare field.
    static constexpr uint32_t kFirstVersioned = 256;
    static constexpr uint32_t kLastVersionWithFrameId = 268;
    static constexpr float kFullFade = 256.0f;

    // Null when no panel exists.
    static VCFramePannelFX* gInstance;

    VCFramePannelFX();
    ~VCFramePannelFX() override;

    // Creates the window and fetches the decoration frame; false (reported) without it.
    bool CreateEx(const std::u16string& windowTitle, const VCGeoBoundingBox2D& windowBox,
                  uint32_t windowId, uint32_t windowResourceId, VCResourceManager* resources);

    // Adds a widget that fades with the panel: its renderer is an alpha renderer.
    template <typename W>
    void AddItem(W& widget)
    {
        static_assert(std::is_base_of_v<VCUIRendererAlphaConstant, decltype(widget.renderer)>,
                      "panel items fade through an alpha renderer");
        AddWidget(&widget);
        m_faders.emplace_back(&widget, &widget.renderer);
    }
    bool RemoveWidget(VCWidget* widget) override;

    // Starts the transition to content n (0 = nothing); false when refused.
    bool ShowContent(uint32_t content);
    // Shows the second look of the current content for a few frames; false for another content.
    bool FlashContent(uint32_t content);
    // Latches the special contents' pressed look; switched on only while enabled.
    void SetPressed(bool on);
    void SetItemsShown(bool show, bool force);
    // The speaking face: its speaker, the mouth opening from the voice level, and the blend step
    // between the previous and the new mouth picture.
    void SetSpeakerLevel(uint32_t speakerId, float level, uint32_t step);
    // The face resource of a speaker.
    static uint32_t FaceResource(uint32_t speakerId);

    VCUIEvent* ProcessInput(VCUIInputState* state) override;
    void Draw() override;
    // Both directions; false (reported) on a failed transfer or, reading, on values that do not
    // fit this panel.
    bool Serialize(VCFile& file);

    // Number of pictures of the panel's resource.
    uint32_t GetContentCount();
    bool IsSpecialContent(uint32_t content);
    uint32_t GetCurrentContent() const { return currentContent; }
    uint32_t GetNextContent() const { return nextContent; }
    bool IsPressed() const { return pressed != 0; }
    bool AreItemsShown() const { return itemsShown != 0; }
    bool IsInTransition() const { return transition != 0; }
    VCSurfaceId GetDecorationFrame() const { return decorationFrame; }

    uint8_t speakerMode = 0;
    uint8_t transition = 0;
    uint8_t pending = 0;
    uint8_t skipDraw = 0;
    uint32_t nextContent = 0;
    uint32_t currentContent = 0;
    uint32_t speaker = 0;
    uint32_t mouthFrame = 0;
    // The dialogue window copies the mouth frame here before each new level.
    uint32_t previousMouthFrame = 0;
    uint32_t lastMouthFrame = 0;
    uint32_t repeatCountdown = kRepeatFrames;
    uint32_t blendStep = 0;
    uint32_t flashCountdown = 0;
    uint8_t enabled = 1;
    VCSurfaceId decorationFrame = 0;
    float zoom = 0.0f;
    float fade = 0.0f;
    uint16_t shortcutKey = 0;
    VCUIEvent event{};
    uint8_t pressed = 0;
    uint8_t itemsShown = 0;

private:
    VCUIRendererAlphaConstant* FaderOf(VCWidget* widget) const;
    // Every item fades to target, from its own alpha or from start, after delay draws.
    void FadeItems(uint16_t target, uint8_t direction, int16_t start, bool fromCurrent,
                   bool endCrossFade);
    void FadeItemsOutStaggered(bool endCrossFade);
    void DrawContent();
    void DrawFace();
    void StepTransition();
    bool Blit(VCSurfaceId surface);
    bool Blend(VCSurfaceId surface, int32_t percent);
    VCSurfaceId ContentSurface(uint32_t content);
    // The pointer is inside the box, off its border, on a pixel of the picture that is not the
    // key colour.
    bool IsOpaqueAt(VCSurfaceId surface, const VCUIInputState* state);
    bool IsContentHit(const VCUIInputState* state);
    VCUIEvent* Report(uint32_t kind);

    std::vector<std::pair<VCWidget*, VCUIRendererAlphaConstant*>> m_faders;
};
