// The picture groups the user interface draws, made by code: the five looks of a widget, gauge
// pairs, and the portrait panel's pictures (its contents with the four button looks last, the
// decoration frame, the speakers' faces with five mouth openings and the flash looks). Every
// picture is plain colours with a one-pixel rim, so pixel checks can tell every look, place and
// transparency apart: widget looks have a transparent (colour-keyed) top-left corner, the
// decoration frame is a band round a transparent middle, and the panel's other pictures are
// transparent under that band. Used by the sample data's "default.res" and the tests' fixtures.
#pragma once

#include "ResourceBuilder/ResourceFileWriter.h"

#include <cstdint>
#include <vector>

class UiPictureGroups {
public:
    // What the renderers and the panel skip.
    static constexpr uint16_t kKey = 0x07C0;
    // Pixels within this many of the top-left corner are transparent.
    static constexpr uint16_t kCorner = 2;
    // Width of the decoration frame's band.
    static constexpr uint16_t kFrameWidth = 4;

    static constexpr uint32_t kPanelContents = 1;
    static constexpr uint32_t kDecorationFrame = 95;
    static constexpr uint32_t kFlashLooks = 249;
    // A widget's looks and the two halves of a gauge, for pages and fixtures.
    static constexpr uint32_t kButtonLooks = 300;
    static constexpr uint32_t kGaugeFull = 301;
    static constexpr uint32_t kGaugeEmpty = 302;
    // Contents 1 to 6 are the members' portraits; the four button looks follow.
    static constexpr uint32_t kPortraits = 6;
    static constexpr uint32_t kMouthFrames = 5;

    // 0 disabled, 1 normal, 2 hover, 3 pressed, 4 hover on a checked toggle.
    static std::vector<ResourcePicture> WidgetLooks(uint16_t width, uint16_t height,
                                                    uint16_t colour);
    // Picture i of a group in one of its colours (the colour of look i of WidgetLooks).
    static uint16_t LookColour(uint16_t colour, uint32_t look);
    // The portraits then released, hover, pressed and disabled looks.
    static std::vector<ResourcePicture> PanelContents(uint16_t width, uint16_t height,
                                                      uint32_t portraits = kPortraits);
    static ResourcePicture DecorationFrame(uint16_t width, uint16_t height);
    static std::vector<ResourcePicture> Face(uint16_t width, uint16_t height, uint32_t resource);
    static std::vector<ResourcePicture> FlashLooks(uint16_t width, uint16_t height);
    // Every face resource, ascending.
    static const std::vector<uint32_t>& FaceResources();

    // The colour a group's picture is filled with (inside its rim).
    static uint16_t ContentColour(uint32_t content);
    static uint16_t FaceColour(uint32_t resource, uint32_t mouth);
    static uint16_t FlashColour(uint32_t content);
    static constexpr uint16_t kRim = 0x0000;
    static constexpr uint16_t kFrameColour = 0x8410;

    // Adds the widget looks and the gauge pair at that size; false when the writer refuses one.
    static bool AddWidgetGroups(ResourceFileWriter& writer, uint16_t widgetWidth,
                                uint16_t widgetHeight);
    // Adds the widget looks, the gauge pair and every panel group, the panel's pictures at that
    // size with that many contents before the button looks; false when the writer refuses one.
    static bool AddAll(ResourceFileWriter& writer, uint16_t panelWidth, uint16_t panelHeight,
                       uint16_t widgetWidth, uint16_t widgetHeight, uint32_t contents = kPortraits);

private:
    static ResourcePicture Framed(uint16_t width, uint16_t height, uint16_t colour);
    // Transparent under the decoration frame's band, with a rim inside it.
    static ResourcePicture Inset(uint16_t width, uint16_t height, uint16_t colour);
};
