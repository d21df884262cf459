/*
 * Paints the option bar once per widget state and hands the pictures to the resource writer as one
 * resource. A picture's place in the list is its look number, so the loop must run in ascending
 * order.
 */
#include "SampleData/SampleOptionPictures.h"

#include "SampleData/SampleCanvas.h"

#include <vector>

bool SampleOptionPictures::AddPictures(ResourceFileWriter& writer)
{
    std::vector<ResourcePicture> looks;
    for (int look = 0; look < kLooks; ++look) {
        // Hover and pressed looks are lighter, so a test or a player sees the state.
        const auto shade = static_cast<uint8_t>(look == 2 || look == 4 ? 120 : 80);
        SampleCanvas c(kBoxWidth, kBoxHeight,
                       Rgb565(shade, shade, static_cast<uint8_t>(shade / 2)));
        c.FrameRect(0, 0, kBoxWidth, kBoxHeight, Rgb565(150, 130, 90));
        // Centres the box in the bar's height: (28 - 20) / 2 leaves 4 pixels above and below.
        constexpr int kCheckTop = (kBoxHeight - kCheckSize) / 2;
        c.FrameRect(kCheckLeft, kCheckTop, kCheckSize, kCheckSize, Rgb565(230, 210, 160));
        // The mark is inset 5 pixels on each side, a 10 by 10 square inside the 20 pixel box.
        if (look >= kFirstChecked)
            c.FillRect(kCheckLeft + 5, kCheckTop + 5, kCheckSize - 10, kCheckSize - 10,
                       Rgb565(240, 60, 40));
        ResourcePicture picture;
        picture.width = kBoxWidth;
        picture.height = kBoxHeight;
        picture.pixels = c.Pixels();
        looks.push_back(picture);
    }
    return writer.AddPictures(kOptionBox, looks);
}
