// The keyboard of a UI root: per engine key index a key event (down, released, released again
// soon after the last release) and an auto-repeat state, from the key-down array of each pass.
#pragma once

#include <array>
#include <cstdint>

class VCUIKeyboard {
public:
    using Clock = uint32_t (*)();

    static constexpr int kKeyCount = 256;
    // Key events.
    static constexpr uint32_t kKeyNone = 0;
    static constexpr uint32_t kKeyDown = 1;          // lasts while the key is held
    static constexpr uint32_t kKeyReleased = 2;      // for the one pass after the release
    static constexpr uint32_t kKeyReleasedAgain = 3; // released within the interval of the last
    // Repeat states.
    static constexpr uint32_t kRepeatIdle = 0;
    static constexpr uint32_t kRepeatHeld = 1;
    static constexpr uint32_t kRepeatStep = 2; // an auto-repeat step happened in this pass
    static constexpr uint32_t kRepeatWaiting = 3;
    // Held this long before the first step, then this long between steps (both exclusive).
    static constexpr uint32_t kFirstRepeatMs = 400;
    static constexpr uint32_t kNextRepeatMs = 50;

    explicit VCUIKeyboard(uint32_t doublePressIntervalMs);
    virtual ~VCUIKeyboard();

    // Takes the key-down array (null counts as every key up); false only on the very first
    // call, which only stores the snapshot.
    bool Update(const uint8_t* keyDown);
    uint32_t GetKeyState(uint16_t key) const;
    bool HasKeyStateChanged(uint16_t key) const;
    // Forgets the release and step times, so no release reads as a second one.
    void Clear();

    // The clock of releases and repeats: TickCountMs's low 32 bits unless a test gives its own.
    void SetClock(Clock clock) { m_clock = clock; }

    std::array<uint32_t, kKeyCount> keyEvent{};
    std::array<uint32_t, kKeyCount> previousKeyEvent{};
    // Read directly by windows and text fields for their own key repeat.
    std::array<uint32_t, kKeyCount> repeatState{};
    std::array<uint32_t, kKeyCount> lastReleaseTime{};
    std::array<uint32_t, kKeyCount> lastStepTime{};
    std::array<uint8_t, kKeyCount> lastSnapshot{};
    uint32_t doublePressInterval = 0;
    uint8_t snapshotTaken = 0;
    uint8_t changed = 0;

private:
    uint32_t Now() const;

    Clock m_clock = nullptr;
};
