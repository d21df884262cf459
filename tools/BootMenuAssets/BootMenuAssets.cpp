// Builds the boot menu's pictures (bootmenu/*.png) and its click sound
// (data/sounds/fx_1023.wav) under the folder given on the command line.
// Everything is drawn here from rectangles, bands and our own pixel font.
#include "BootMenuAssets/AssetCanvas.h"
#include "BootMenuAssets/PixelFont.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

constexpr AssetColor kBlack{0, 0, 0};
constexpr AssetColor kWhite{255, 255, 255};
constexpr AssetColor kClear{0, 0, 0, 0};
// The cursor's colour key, as the boot menu's colour-key program expects it.
constexpr AssetColor kCursorKey{0, 248, 0};

// The bootmenu folder must exist by now; main creates it first. Pictures with see-through parts
// need 4 channels, since 3 would drop their alpha.
bool Save(const AssetCanvas& c, const std::string& root, const char* name, int channels)
{
    const std::string path = root + "/bootmenu/" + name;
    if (!c.WritePng(path, channels)) {
        std::fprintf(stderr, "cannot write %s\n", path.c_str());
        return false;
    }
    return true;
}

// Paints face, rim, corners and label in that order, each over the last. Only the colours depend
// on selected, so both states of a button have the same size and shape.
AssetCanvas Button(int w, int h, const char* label, int scale, bool selected)
{
    const AssetColor face = selected ? AssetColor{236, 180, 72} : AssetColor{92, 58, 34};
    const AssetColor rim = selected ? AssetColor{255, 240, 190} : AssetColor{164, 118, 70};
    const AssetColor ink = selected ? AssetColor{40, 20, 8} : AssetColor{250, 232, 200};
    const AssetColor shade = selected ? AssetColor{255, 220, 150} : AssetColor{30, 16, 8};
    AssetCanvas c(w, h, kClear);
    c.FillRect(4, 4, w - 8, h - 8, face);
    c.FrameRect(0, 0, w, h, 4, rim);
    // Clip the corners so the button reads as a plaque, not a box.
    for (int k = 0; k < 4; ++k) {
        // Row k loses 4 - k pixels at each end: 4 on the outermost row, 1 on the fourth. Painting
        // with kClear cuts the rim away because Plot replaces alpha instead of blending.
        c.FillRect(0, k, 4 - k, 1, kClear);
        c.FillRect(w - 4 + k, k, 4 - k, 1, kClear);
        c.FillRect(0, h - 1 - k, 4 - k, 1, kClear);
        c.FillRect(w - 4 + k, h - 1 - k, 4 - k, 1, kClear);
    }
    c.TextCentred(w / 2, h / 2, label, scale, ink, shade);
    return c;
}

// Every stripe needs a weight at the same index, and the weights must not add up to zero, as their
// total is a divisor.
AssetCanvas StripeFlag(bool vertical, std::vector<AssetColor> stripes, std::vector<int> weights)
{
    constexpr int W = 56, H = 48;
    AssetCanvas c(W, H, kBlack);
    int total = 0;
    for (int w : weights) total += w;
    const int span = vertical ? W : H;
    int at = 0, acc = 0;
    for (size_t i = 0; i < stripes.size(); ++i) {
        acc += weights[i];
        // Edges come from the running total, so rounding leaves no gaps and the last stripe ends
        // exactly at the span. Weights 1, 1, 1 over 56 pixels end at 18, 37 and 56; weights 1, 2,
        // 1 over 48 end at 12, 36 and 48.
        const int end = span * acc / total;
        if (vertical)
            c.FillRect(at, 0, end - at, H, stripes[i]);
        else
            c.FillRect(0, at, W, end - at, stripes[i]);
        at = end;
    }
    c.FrameRect(0, 0, W, H, 1, kBlack);
    return c;
}

// The order of painting makes the pattern: white diagonals, thinner red ones on top, then the
// white upright cross and the red one over everything. The 10-pixel red bars on 16-pixel white
// ones leave 3 pixels of white on each side.
AssetCanvas EnglishFlag()
{
    constexpr int W = 56, H = 48;
    const AssetColor blue{1, 33, 105}, red{200, 16, 46};
    AssetCanvas c(W, H, blue);
    c.Band(0, 0, W, H, 6.0f, kWhite);
    c.Band(W, 0, 0, H, 6.0f, kWhite);
    c.Band(0, 0, W, H, 2.0f, red);
    c.Band(W, 0, 0, H, 2.0f, red);
    c.FillRect(W / 2 - 8, 0, 16, H, kWhite);
    c.FillRect(0, H / 2 - 8, W, 16, kWhite);
    c.FillRect(W / 2 - 5, 0, 10, H, red);
    c.FillRect(0, H / 2 - 5, W, 10, red);
    c.FrameRect(0, 0, W, H, 1, kBlack);
    return c;
}

AssetCanvas Background()
{
    AssetCanvas c(1920, 1080, kBlack);
    // Repaints every pixel, so it has to come before the ridge, titles and panels.
    c.VerticalGradient({38, 28, 64}, {196, 104, 52});
    // A dark ridge along the bottom.
    const AssetColor ridge{46, 26, 20};
    for (int x = 0; x < 1920; ++x) {
        // The waves swing by 60 and 30 around 150, so the ridge stays between 60 and 240 pixels
        // high; at x = 0 it is 178, with its top at row 902.
        const double h = 150 + 60 * std::sin(x / 210.0) + 30 * std::sin(x / 67.0 + 1.3);
        c.FillRect(x, 1080 - static_cast<int>(h), 1, static_cast<int>(h), ridge);
    }
    const AssetColor gold{250, 214, 120}, deep{24, 12, 8};
    c.Text(1080, 120, "MARSHWIND", 12, gold, deep);
    c.Text(1210, 230, "RIDGE OF ASH", 6, gold, deep);
    // Panels behind the two rows of flags, with their captions.
    const AssetColor panel{20, 14, 24};
    c.FillRect(780, 196, 132, 140, panel);
    c.Text(790, 204, "DEMO", 2, kWhite, kBlack);
    c.FillRect(218, 396, 132, 188, panel);
    c.Text(228, 404, "LANGUAGE", 2, kWhite, kBlack);
    return c;
}

// Has the flags' 56 x 48 size and a transparent middle, so it must be saved with 4 channels.
AssetCanvas Frame()
{
    AssetCanvas c(56, 48, kClear);
    c.FrameRect(0, 0, 56, 48, 3, {255, 220, 60});
    return c;
}

AssetCanvas Cursor()
{
    // The tip sits at the picture's centre: the menu draws it 25 pixels up and left of the point.
    AssetCanvas c(50, 50, kCursorKey);
    for (int y = 0; y < 22; ++y) {
        // w is the arrow's right edge in this row. It grows by one every two rows, from 1 to 8 at
        // row 15, then shrinks by one a row, from 8 at row 16 to 3 at row 21.
        const int w = y < 16 ? y / 2 + 1 : 16 / 2 + 1 - (y - 15);
        for (int x = 0; x <= w && x < 12; ++x)
            c.Plot(25 + x, 25 + y, (x == 0 || x == w || y == 21) ? kBlack : kWhite);
    }
    // The arrow's tail, painted last so that it covers part of the lower outline.
    c.Band(26, 33, 32, 46, 1.6f, kWhite);
    return c;
}

// Low byte first, as WAV files need, whatever the byte order of the machine. Put32 builds on this
// by sending its low half first: 0x12345678 becomes 78 56 34 12.
void Put16(std::vector<uint8_t>& b, uint16_t v)
{
    b.push_back(static_cast<uint8_t>(v));
    b.push_back(static_cast<uint8_t>(v >> 8));
}

void Put32(std::vector<uint8_t>& b, uint32_t v)
{
    Put16(b, static_cast<uint16_t>(v));
    Put16(b, static_cast<uint16_t>(v >> 16));
}

bool ClickSound(const std::string& root)
{
    // 70 ms of a falling, decaying tone: mono, signed 16-bit, 44,100 Hz.
    constexpr uint32_t kRate = 44100, kFrames = kRate * 70 / 1000;
    std::vector<uint8_t> pcm;
    for (uint32_t i = 0; i < kFrames; ++i) {
        const double t = static_cast<double>(i) / kRate;
        // Falls to about 0.015 by the end of the 70 ms, so the tone is nearly silent where it is
        // cut off.
        const double env = std::exp(-t * 60.0);
        // Because the frequency term is itself multiplied by t, the pitch falls twice as fast as
        // the 6000 suggests: from 1,800 Hz to 960 Hz at 70 ms. The factor 0.6 keeps samples within
        // about 19,660 either way, inside the 16-bit range.
        const double v = std::sin(2 * M_PI * (1800.0 - 6000.0 * t) * t) * env * 0.6;
        Put16(pcm, static_cast<uint16_t>(static_cast<int16_t>(std::lround(v * 32767))));
    }
    std::vector<uint8_t> wav;
    for (char ch : std::string("RIFF")) wav.push_back(static_cast<uint8_t>(ch));
    // The RIFF size leaves out its own first 8 bytes: 4 for WAVE, 24 for the format chunk and 8
    // for the data chunk's header make 36. With 3,087 samples, or 6,174 bytes, it is 6,210.
    Put32(wav, static_cast<uint32_t>(36 + pcm.size()));
    for (char ch : std::string("WAVEfmt ")) wav.push_back(static_cast<uint8_t>(ch));
    // The 16-byte format chunk: PCM, one channel, sample rate, bytes per second, bytes per frame,
    // bits per sample. The rate times 2 and the 2 after it both follow from mono 16-bit, so they
    // must change together.
    Put32(wav, 16);
    Put16(wav, 1);
    Put16(wav, 1);
    Put32(wav, kRate);
    Put32(wav, kRate * 2);
    Put16(wav, 2);
    Put16(wav, 16);
    for (char ch : std::string("data")) wav.push_back(static_cast<uint8_t>(ch));
    Put32(wav, static_cast<uint32_t>(pcm.size()));
    wav.insert(wav.end(), pcm.begin(), pcm.end());
    const std::string path = root + "/data/sounds/fx_1023.wav";
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    const bool ok = std::fwrite(wav.data(), 1, wav.size(), f) == wav.size();
    return std::fclose(f) == 0 && ok;
}

} // namespace

int main(int argc, char** argv)
{
    const std::string root = argc > 1 ? argv[1] : ".";
    // The folders come first because opening a file for writing does not create them. Existing
    // ones are fine; a failure here throws.
    std::filesystem::create_directories(root + "/bootmenu");
    std::filesystem::create_directories(root + "/data/sounds");
    bool ok = true;
    // &= rather than && lets the remaining files be tried after one fails, while the exit code
    // still reports the failure.
    ok &= Save(Cursor(), root, "cursor.png", 3);
    ok &= Save(Background(), root, "background.png", 3);
    ok &= Save(Frame(), root, "frame48.png", 4);
    ok &= Save(Button(300, 100, "PLAY THE DEMO", 3, false), root, "demo_unselected.png", 4);
    ok &= Save(Button(440, 100, "RIDGE OF ASH", 4, false), root, "ridge_unselected.png", 4);
    ok &= Save(Button(300, 80, "LEAVE", 4, false), root, "exit_unselected.png", 4);
    ok &= Save(Button(300, 100, "PLAY THE DEMO", 3, true), root, "demo_selected.png", 4);
    ok &= Save(Button(440, 100, "RIDGE OF ASH", 4, true), root, "ridge_selected.png", 4);
    ok &= Save(Button(300, 80, "LEAVE", 4, true), root, "exit_selected.png", 4);
    ok &= Save(EnglishFlag(), root, "unglish48.png", 3);
    ok &= Save(StripeFlag(true, {{0, 85, 164}, kWhite, {239, 65, 53}}, {1, 1, 1}), root,
               "french48.png", 3);
    ok &= Save(StripeFlag(false, {kBlack, {221, 0, 0}, {255, 206, 0}}, {1, 1, 1}), root,
               "german48.png", 3);
    ok &= Save(StripeFlag(false, {{170, 21, 27}, {241, 191, 0}, {170, 21, 27}}, {1, 2, 1}), root,
               "spanish48.png", 3);
    ok &= Save(StripeFlag(true, {{0, 146, 70}, kWhite, {206, 43, 55}}, {1, 1, 1}), root,
               "italian48.png", 3);
    ok &= Save(StripeFlag(false, {kWhite, {0, 57, 166}, {213, 43, 30}}, {1, 1, 1}), root,
               "russian48.png", 3);
    ok &= ClickSound(root);
    return ok ? 0 : 1;
}
