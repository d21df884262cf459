/*
 * Shows the start screen, where the player picks an edition and two languages, then stores the
 * languages in a small file. RunBootMenu drives it: Start loads the pictures and makes the canvas,
 * Frame repeats until a click sets Edition or QuitRequested is raised, and Finish frees the
 * textures and canvas and, unless quitting, starts the click sound. Cursor position, click flag,
 * edition and languages live outside the object, and each frame both draws the controls and tests
 * them against the cursor. OpenGL must be ready before Start.
 */
#include "Platform/BootMenu.h"

#include "Platform/FramePresentation.h"
#include "Platform/Language.h"
#include "Platform/Mixer.h"
#include "Platform/NameHash.h"
#include "Platform/RwFile.h"
#include "Platform/ShaderProgram.h"
#include "Platform/ShaderRegistry.h"
#include "Platform/Shell.h"

#include <cstdio>
#include <string>
#include <vector>

#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#include <stb/stb_image.h>

namespace {

constexpr const char* kCursorPicture = "bootmenu/cursor.png";
constexpr const char* kBackgroundPicture = "bootmenu/background.png";
constexpr const char* kFramePicture = "bootmenu/frame48.png";
constexpr const char* kPlainButtonPictures[BootMenu::kButtonCount] = {
    "bootmenu/demo_unselected.png", "bootmenu/ridge_unselected.png",
    "bootmenu/exit_unselected.png"};
constexpr const char* kHoveredButtonPictures[BootMenu::kButtonCount] = {
    "bootmenu/demo_selected.png", "bootmenu/ridge_selected.png", "bootmenu/exit_selected.png"};
constexpr const char* kFlagPictures[BootMenu::kTextFlagCount] = {
    "bootmenu/unglish48.png", "bootmenu/french48.png",  "bootmenu/german48.png",
    "bootmenu/spanish48.png", "bootmenu/italian48.png", "bootmenu/russian48.png"};
constexpr const char* kClickSound = "data/sounds/fx_1023.wav";

// edition is what a click assigns to Edition; it must not be 0, since Run keeps looping while
// Edition is 0.
struct ButtonPlace {
    int32_t left, top;
    int32_t narrower; // the full-game button is hit and drawn this much narrower than its picture
    int32_t edition;
};
// Rows follow the order of the button picture tables, as one index serves all three.
constexpr ButtonPlace kButtonPlaces[BootMenu::kButtonCount] = {
    {176, 164, 0, 2},  // demo
    {350, 370, 40, 1}, // full game
    {506, 956, 0, 5},  // leave
};

constexpr int32_t kFlagWidth = 56;
constexpr int32_t kFlagHeight = 48;
constexpr int32_t kCursorSize = 50;
constexpr int32_t kCursorStartX = 960;
constexpr int32_t kCursorStartY = 270;

// Resetting the picture makes a second call do nothing.
void DeleteTexture(PngTexture& picture)
{
    if (picture.texture) glDeleteTextures(1, &picture.texture);
    picture = {};
}

void DrawPicture(ShaderProgram& program, const PngTexture& picture, const BootMenuRect& rect)
{
    SetProgramSampler(program, kShaderSamplerRgb, picture.texture);
    DrawTexturedQuad(program, static_cast<float>(rect.left), static_cast<float>(rect.top),
                     static_cast<float>(rect.width), static_cast<float>(rect.height), 0.0f, 0.0f,
                     1.0f, 1.0f);
}

} // namespace

// A file that cannot be read or decoded gives an empty picture with texture 0, and a button using
// it gets an empty rectangle.
PngTexture LoadPngTexture(const char* path, bool linear)
{
    RwFile* file = RwOpen(path, "rb");
    if (!file) return {};
    const int32_t size = RwSize(file);
    std::vector<unsigned char> bytes(size > 0 ? static_cast<size_t>(size) : 0);
    const bool read = size > 0 && RwRead(bytes.data(), 1, bytes.size(), file) == size;
    RwClose(file);
    if (!read) return {};
    int width = 0, height = 0, channels = 0;
    // The final 0 keeps the file's own channel count, so formats other than RGB and RGBA are
    // turned away below.
    unsigned char* pixels =
        stbi_load_from_memory(bytes.data(), size, &width, &height, &channels, 0);
    if (!pixels) return {};
    if (channels != 3 && channels != 4) {
        stbi_image_free(pixels);
        return {};
    }
    PngTexture picture{0, width, height};
    glActiveTexture(GL_TEXTURE0);
    glGenTextures(1, &picture.texture);
    glBindTexture(GL_TEXTURE_2D, picture.texture);
    const GLint filter = linear ? GL_LINEAR : GL_NEAREST;
    // OpenGL's default minifying filter expects mipmaps; with only level 0 uploaded, it would
    // leave the texture incomplete.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    const GLenum format = channels == 3 ? GL_RGB : GL_RGBA;
    glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(format), width, height, 0, format,
                 GL_UNSIGNED_BYTE, pixels);
    stbi_image_free(pixels);
    return picture;
}

void FreeSoundOnEnd(MixerVoice* voice, void* /*user*/)
{
    // The sample is fetched from the voice before the voice is stopped.
    MixerReleaseSample(MixerGetVoiceSample(voice));
    MixerStopVoice(voice);
}

BootMenu::~BootMenu()
{
    if (m_started) Finish();
}

// Sized by the plain picture even while the hovered one is shown, so the hit area does not change
// under the cursor. A 400-pixel picture for the full game gives 400 - 40 = 360.
BootMenuRect BootMenu::ButtonRect(int button) const
{
    const ButtonPlace& place = kButtonPlaces[button];
    const PngTexture& picture = m_buttons[button].plain;
    // Signed, so a picture narrower than the cut leaves an empty rectangle, not a huge one.
    const int32_t width = picture.width > place.narrower ? picture.width - place.narrower : 0;
    return {place.left, place.top, width, picture.height};
}

// Two columns, filled row by row: index 3 is column 1, row 1, so left = 228 + 56 = 284 and top =
// 430 + 48 = 478.
BootMenuRect BootMenu::TextFlagRect(int index)
{
    return {228 + (index % 2) * kFlagWidth, 430 + (index / 2) * kFlagHeight, kFlagWidth,
            kFlagHeight};
}

BootMenuRect BootMenu::DemoFlagRect(int index)
{
    return {790 + (index % 2) * kFlagWidth, 230 + (index / 2) * kFlagHeight, kFlagWidth,
            kFlagHeight};
}

void BootMenu::Start()
{
    BootMenuClick = false;
    BootCursorX = kCursorStartX;
    BootCursorY = kCursorStartY;
    // Unfiltered, because the cursor is drawn with key colours and blending neighbouring texels
    // would alter them.
    m_cursor = LoadPngTexture(kCursorPicture, false);
    m_background = LoadPngTexture(kBackgroundPicture, true);
    m_frame = LoadPngTexture(kFramePicture, true);
    for (int i = 0; i < kButtonCount; ++i)
        m_buttons[i].plain = LoadPngTexture(kPlainButtonPictures[i], true);
    for (int i = 0; i < kButtonCount; ++i)
        m_buttons[i].hovered = LoadPngTexture(kHoveredButtonPictures[i], true);
    for (int i = 0; i < kTextFlagCount; ++i) m_flags[i] = LoadPngTexture(kFlagPictures[i], true);
    m_canvas = CreateRenderTarget(kCanvasWidth, kCanvasHeight, 0);
    m_started = true;
}

// The index of a flag is the language value it stands for. A click changes selected after the
// clicked flag's frame was tested, so the frame appears there on the next pass.
void BootMenu::DrawFlags(int count, BootMenuRect (*rect)(int), const PngTexture* flags,
                         uint8_t& selected)
{
    ShaderProgram& program = UseShaderProgram(kShaderKeyAlphaBlit);
    SetProgramUniform(program, kShaderConstantColor, 1.0f, 1.0f, 1.0f, 1.0f);
    for (int i = 0; i < count; ++i) {
        const BootMenuRect r = rect(i);
        DrawPicture(program, flags[i], r);
        if (i == selected) DrawPicture(program, m_frame, r);
        if (r.Hits(BootCursorX, BootCursorY) && BootMenuClick) selected = static_cast<uint8_t>(i);
    }
}

void BootMenu::Frame()
{
    BindRenderTarget(m_canvas);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);

    ShaderProgram& blit = UseShaderProgram(kShaderKeyBlit);
    SetProgramUniform(blit, kShaderConstantColor, 1.0f, 1.0f, 1.0f, 1.0f);
    DrawPicture(blit, m_background, {0, 0, kCanvasWidth, kCanvasHeight});

    ShaderProgram& alpha = UseShaderProgram(kShaderKeyAlphaBlit);
    SetProgramUniform(alpha, kShaderConstantColor, 1.0f, 1.0f, 1.0f, 1.0f);
    for (int i = 0; i < kButtonCount; ++i) {
        const BootMenuRect r = ButtonRect(i);
        const bool hovered = r.Hits(BootCursorX, BootCursorY);
        DrawPicture(alpha, hovered ? m_buttons[i].hovered : m_buttons[i].plain, r);
        // Run notices this once the frame is complete, so the last frame is still presented.
        if (hovered && BootMenuClick) Edition = kButtonPlaces[i].edition;
    }

    DrawFlags(kDemoFlagCount, &DemoFlagRect, m_flags.data(), DemoLanguage);
    DrawFlags(kTextFlagCount, &TextFlagRect, m_flags.data(), TextLanguage);

    ShaderProgram& keyed = UseShaderProgram(kShaderKeyColorKey);
    SetProgramUniform(keyed, kShaderConstantColor, 1.0f, 1.0f, 1.0f, 1.0f);
    SetProgramUniform(keyed, kShaderColorKey, 0.0f, 248.0f / 255.0f, 0.0f, 0.5f);
    SetProgramUniform(keyed, kShaderAlphaKey, 0.0f, 0.0f, 248.0f / 255.0f, 0.5f);
    DrawPicture(
        keyed, m_cursor,
        {BootCursorX - kCursorSize / 2, BootCursorY - kCursorSize / 2, kCursorSize, kCursorSize});

    // Cleared only after the buttons and both flag grids have tested it; clearing earlier would
    // lose the click, and not clearing would repeat it in the next frame.
    BootMenuClick = false;
    PresentFrame(m_canvas, nullptr, true);
}

void BootMenu::Finish()
{
    if (!m_started) return;
    // Cleared first so that the destructor does not free things again.
    m_started = false;
    DeleteRenderTarget(m_canvas);
    m_canvas = {};
    DeleteTexture(m_cursor);
    DeleteTexture(m_background);
    DeleteTexture(m_frame);
    for (Button& b : m_buttons) {
        DeleteTexture(b.plain);
        DeleteTexture(b.hovered);
    }
    for (PngTexture& flag : m_flags) DeleteTexture(flag);
    if (QuitRequested) return;
    // The click goes on playing while the launcher starts; its callback frees it.
    MixerSample* sample = MixerLoadWavFile(kClickSound);
    MixerVoice* voice = MixerPlaySample(sample);
    MixerSetVoiceCallback(voice, 1, FreeSoundOnEnd, 0, nullptr);
    MixerFlushCommands();
}

void BootMenu::Run()
{
    Start();
    while (Edition == 0 && !QuitRequested) Frame();
    Finish();
}

// Writes under a temporary name and renames at the end, so a failed write leaves the existing file
// as it was. The bytes are the marker, then the text language, then the demo language.
bool WriteLanguageFile()
{
    const std::string finalPath = GetPrefPath() + kLanguageFileName;
    const std::string tempPath = finalPath + ".tmp";
    RwFile* file = RwOpen(tempPath.c_str(), "wb");
    if (!file) return false;
    const uint8_t bytes[3] = {LanguageFileMarker, TextLanguage, DemoLanguage};
    const bool written =
        RwWrite(bytes, 1, sizeof(bytes), file) == static_cast<int32_t>(sizeof(bytes));
    // Closing counts as part of the write, since buffered bytes may fail only then.
    const bool closed = RwClose(file) == 0;
    // The file layer lower-cases paths outside the preferences folder; rename the same names.
    const char* normalised = RwNormalisePath(tempPath.c_str());
    // Copied into a string before the next RwNormalisePath call, so from does not depend on the
    // returned pointer afterwards.
    const std::string from = normalised ? normalised : tempPath;
    normalised = RwNormalisePath(finalPath.c_str());
    const std::string to = normalised ? normalised : finalPath;
    if (!written || !closed) {
        std::remove(from.c_str());
        return false;
    }
    return std::rename(from.c_str(), to.c_str()) == 0;
}

void RunBootMenu(uint8_t previousTextLanguage)
{
    {
        // The inner scope destroys the menu before the languages are saved.
        BootMenu menu;
        menu.Run();
    }
    SaveLanguageChoice(previousTextLanguage);
}

// Nothing is written unless the text language changed, so false can mean either no change or a
// failed write.
bool SaveLanguageChoice(uint8_t previousTextLanguage)
{
    return TextLanguage != previousTextLanguage && WriteLanguageFile();
}
