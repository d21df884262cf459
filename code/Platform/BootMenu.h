// The boot menu shown when the command line names no edition: three buttons, the text and
// demo language flags and a cursor, drawn straight onto a canvas with the shell's programs.
// Run once by main; its choice is left in Edition, TextLanguage and DemoLanguage.
#pragma once

#include "Platform/Language.h"
#include "Platform/RenderTarget.h"

#include <GL/glew.h>
#include <array>
#include <cstdint>

struct MixerVoice;

struct PngTexture {
    GLuint texture = 0;
    int32_t width = 0;
    int32_t height = 0;
};

// Reads a PNG through the file layer into a texture on unit 0; {0, 0, 0} when the file is
// missing, not a PNG, or not of 3 or 4 channels.
PngTexture LoadPngTexture(const char* path, bool linear);

// The click sound's end-of-play callback: releases the sample and stops the voice.
void FreeSoundOnEnd(MixerVoice* voice, void* user);

// A hit rectangle in canvas pixels; both edges count, so it hits one pixel wider and taller
// than it is drawn. An empty rectangle (a picture that did not load) hits nothing.
struct BootMenuRect {
    int32_t left = 0;
    int32_t top = 0;
    int32_t width = 0;
    int32_t height = 0;

    bool Hits(int32_t x, int32_t y) const
    {
        return width > 0 && height > 0 && left <= x && x <= left + width && top <= y &&
               y <= top + height;
    }
};

class BootMenu {
public:
    static constexpr int32_t kCanvasWidth = 1920;
    static constexpr int32_t kCanvasHeight = 1080;
    static constexpr int kButtonCount = 3;
    static constexpr int kTextFlagCount = kTextLanguageCount;
    static constexpr int kDemoFlagCount = kDemoLanguageCount;

    BootMenu() = default;
    BootMenu(const BootMenu&) = delete;
    BootMenu& operator=(const BootMenu&) = delete;
    ~BootMenu();

    // The whole menu: start, frames while no edition is chosen and the window stays open, finish.
    void Run();

    // Loads the pictures, makes the canvas and puts the cursor at its start.
    void Start();
    // Draws, handles the click and presents one frame.
    void Frame();
    // Frees the pictures and the canvas and, unless the window was closed, plays the click.
    void Finish();

    const RenderTarget& Canvas() const { return m_canvas; }
    BootMenuRect ButtonRect(int button) const;
    static BootMenuRect TextFlagRect(int index);
    static BootMenuRect DemoFlagRect(int index);

private:
    struct Button {
        PngTexture plain;
        PngTexture hovered;
    };

    void DrawFlags(int count, BootMenuRect (*rect)(int), const PngTexture* flags,
                   uint8_t& selected);

    PngTexture m_cursor;
    PngTexture m_background;
    PngTexture m_frame;
    std::array<Button, kButtonCount> m_buttons{};
    std::array<PngTexture, kTextFlagCount> m_flags{};
    RenderTarget m_canvas;
    bool m_started = false;
};

// Step 7 of the start-up: the boot menu, then SaveLanguageChoice.
void RunBootMenu(uint8_t previousTextLanguage);

// Writes language.dat when the text language differs from previousTextLanguage; a change of
// the demo language alone is not written. True when the file was written.
bool SaveLanguageChoice(uint8_t previousTextLanguage);

// Writes language.dat in the preferences folder through a temporary file renamed over the
// old one, so a failed write keeps the previous file. False when nothing was written.
bool WriteLanguageFile();
