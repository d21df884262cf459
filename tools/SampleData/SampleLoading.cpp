#include "SampleData/SampleLoading.h"

#include "LevelWriter/LevelBytes.h"
#include "SampleData/SampleBackground.h"
#include "SampleData/SampleCanvas.h"
#include "SampleData/SampleFont.h"

#include <algorithm>

namespace {

// A sign board on a post against the sky: unlit (grey wood) or lit (painted, warm sky).
SampleCanvas Board(int width, int height, bool full)
{
    SampleCanvas c(width, height, full ? Rgb565(200, 120, 60) : Rgb565(40, 40, 48));
    c.FillRect(0, height * 3 / 4, width, height - height * 3 / 4,
               full ? Rgb565(110, 80, 40) : Rgb565(30, 30, 30));
    c.FillRect(width / 2 - width / 64, height / 3, width / 32, height / 2,
               full ? Rgb565(90, 60, 30) : Rgb565(60, 60, 60));
    c.FillRect(width / 4, height / 6, width / 2, height / 4,
               full ? Rgb565(230, 200, 140) : Rgb565(80, 80, 80));
    c.FrameRect(width / 4, height / 6, width / 2, height / 4,
                full ? Rgb565(120, 40, 20) : Rgb565(20, 20, 20));
    return c;
}

// Greys from black at the top-right to white at the bottom-left, so the lit board spreads
// from that corner.
SampleCanvas Mask(int width, int height)
{
    SampleCanvas c(width, height, 0);
    const int reach = std::max(width + height - 2, 1);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const uint8_t grey = static_cast<uint8_t>(255 * ((width - 1 - x) + y) / reach);
            c.Plot(x, y, Rgb565(grey, grey, grey));
        }
    return c;
}

} // namespace

std::vector<uint8_t> SampleLoading::LoadingFile(int width, int height,
                                                const std::string& scratchPath)
{
    std::vector<uint8_t> bytes;
    for (const SampleCanvas& picture :
         {Board(width, height, false), Board(width, height, true), Mask(width, height)}) {
        const std::vector<uint8_t> record = SampleBackground::PictureRecord(picture, scratchPath);
        if (record.empty()) return {};
        bytes.insert(bytes.end(), record.begin(), record.end());
    }
    return bytes;
}

void SampleLoading::AddHints(std::vector<std::string>& texts)
{
    // Indexed by the loaders' steps.
    const std::pair<uint32_t, const char*> hints[] = {
        {169, "Saddling the horses"}, {170, "Painting the town"},   {171, "Rounding up the folk"},
        {172, "Marking the shade"},   {173, "Tracing the trails"},  {174, "Posting lookouts"},
        {175, "Counting the cattle"}, {176, "Tying the knots"},     {177, "Listening to the wind"},
        {178, "Testing the boards"},  {179, "Oiling the hoists"},   {180, "Raising the walls"},
        {182, "Reading the orders"},  {183, "Planning the ambush"}, {184, "Mounting up"},
        {185, "Hitching the wagons"}, {186, "Rehearsing the talk"}, {187, "Tuning the fiddle"},
        {188, "Loading the rifles"},  {189, "Clearing the roads"},
    };
    for (const auto& [id, text] : hints)
        if (id < texts.size()) texts[id] = text;
}

std::vector<std::pair<std::string, std::function<bool(const std::string&)>>> SampleLoading::Files()
{
    return {{"data/interface/loading.pak",
             [](const std::string& path) {
                 const std::vector<uint8_t> bytes = LoadingFile(kWidth, kHeight, path);
                 return !bytes.empty() && LevelBytes::WriteFile(path, bytes);
             }},
            {"data/interface/fonts/tips.fnt",
             [](const std::string& path) {
                 return SampleFont::Write(path, "tips", Rgb565(230, 220, 180), 1, 0);
             }},
            {"data/interface/fonts/entries_0.fnt", [](const std::string& path) {
                 // The height of entries_1, whose disabled look it is.
                 return SampleFont::Write(path, "entries_0", Rgb565(160, 150, 130), 2, 2, 4);
             }}};
}
