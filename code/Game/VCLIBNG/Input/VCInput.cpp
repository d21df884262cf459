// The key table. It follows the DirectInput numbering except where noted: F12 sits at 99 (88 is
// empty), 83 gives keypad decimal, 183 gives system request (so print screen has no index),
// 164 gives stop and 178 gives web.
#include "VCLIBNG/Input/VCInput.h"

#include <SDL.h>

namespace {

// Spreads the pairs of key index and SDL scancode into an array read directly by index; row {59,
// 58} makes entry 59 hold 58.
constexpr std::array<uint32_t, kKeyIndexCount> BuildKeyTable()
{
    // The zero fill marks every index without a row, such as 84, as naming no key.
    std::array<uint32_t, kKeyIndexCount> table{};
    constexpr uint32_t kRows[][2] = {
        {1, 41},    {2, 30},    {3, 31},    {4, 32},    {5, 33},    {6, 34},    {7, 35},
        {8, 36},    {9, 37},    {10, 38},   {11, 39},   {12, 45},   {13, 46},   {14, 42},
        {15, 43},   {16, 20},   {17, 26},   {18, 8},    {19, 21},   {20, 23},   {21, 28},
        {22, 24},   {23, 12},   {24, 18},   {25, 19},   {26, 47},   {27, 48},   {28, 40},
        {29, 224},  {30, 4},    {31, 22},   {32, 7},    {33, 9},    {34, 10},   {35, 11},
        {36, 13},   {37, 14},   {38, 15},   {39, 51},   {40, 52},   {41, 53},   {42, 225},
        {43, 49},   {44, 29},   {45, 27},   {46, 6},    {47, 25},   {48, 5},    {49, 17},
        {50, 16},   {51, 54},   {52, 55},   {53, 56},   {54, 229},  {55, 85},   {56, 226},
        {57, 44},   {58, 57},   {59, 58},   {60, 59},   {61, 60},   {62, 61},   {63, 62},
        {64, 63},   {65, 64},   {66, 65},   {67, 66},   {68, 67},   {69, 83},   {70, 71},
        {71, 95},   {72, 96},   {73, 97},   {74, 86},   {75, 92},   {76, 93},   {77, 94},
        {78, 87},   {79, 89},   {80, 90},   {81, 91},   {82, 98},   {83, 220},  {87, 68},
        {99, 69},   {100, 104}, {101, 105}, {102, 106}, {141, 103}, {156, 88},  {157, 228},
        {160, 127}, {161, 266}, {164, 120}, {174, 129}, {176, 128}, {178, 264}, {179, 133},
        {181, 84},  {183, 154}, {184, 230}, {197, 72},  {199, 74},  {200, 82},  {201, 75},
        {203, 80},  {205, 79},  {207, 77},  {208, 81},  {209, 78},  {210, 73},  {211, 76},
        {219, 227}, {220, 231}, {221, 101}, {222, 102}, {223, 282}, {236, 265}, {237, 263},
    };
    for (const auto& row : kRows) table[row[0]] = row[1];
    return table;
}

// SDL marks key codes that are not characters with this bit.
constexpr uint32_t kScancodeKeyMask = 1u << 30;

} // namespace

// The initialiser is a constant expression, so the table is filled before any constructor of a
// static object can read it.
const std::array<uint32_t, kKeyIndexCount> kKeyIndexScancodes = BuildKeyTable();

// Asks SDL for the key under the current keyboard layout, so one index can give different
// characters. On false, code keeps its old value.
bool KeyIndexToKeyCode(uint32_t keyIndex, uint16_t& code)
{
    if (keyIndex >= kKeyIndexScancodes.size()) return false;
    const uint32_t scancode = kKeyIndexScancodes[keyIndex];
    if (scancode == 0) return false;
    const uint32_t key =
        static_cast<uint32_t>(SDL_GetKeyFromScancode(static_cast<SDL_Scancode>(scancode)));
    // Without the mask test the cut to 16 bits would turn F1, key code 0x4000003A, into 0x3A, a
    // colon.
    if (key == 0 || (key & kScancodeKeyMask) != 0) return false;
    code = static_cast<uint16_t>(key & 0xFFFFu);
    return true;
}

uint8_t ScancodeToKeyIndex(uint32_t scancode)
{
    // A linear search; the highest index, 254, still fits the returned byte. Scancode 0 matches
    // the empty entry 0 at once and so also gives 0.
    for (int index = 0; index < kKeyIndexCount; ++index) {
        if (kKeyIndexScancodes[index] == scancode) return static_cast<uint8_t>(index);
    }
    // Index 0 names no key, so 0 is unambiguous as "not found"; PushSdlEvent drops key events that
    // get it.
    return 0;
}
