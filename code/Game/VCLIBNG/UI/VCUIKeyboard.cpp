/*
 * Turns successive key-down arrays into press, release and auto-repeat states per key. Each Update
 * compares the array with the last snapshot: a difference produces a key event, while an unchanged
 * key that is down moves through the repeat states. The queries read the result of the latest
 * Update, so it has to run once per pass before them.
 */
#include "VCLIBNG/UI/VCUIKeyboard.h"

#include "Platform/ShellClock.h"

namespace {

const std::array<uint8_t, VCUIKeyboard::kKeyCount> kAllUp{};

} // namespace

VCUIKeyboard::VCUIKeyboard(uint32_t doublePressIntervalMs)
    : doublePressInterval(doublePressIntervalMs)
{}

VCUIKeyboard::~VCUIKeyboard() = default;

uint32_t VCUIKeyboard::Now() const
{
    return m_clock != nullptr ? m_clock() : static_cast<uint32_t>(TickCountMs());
}

bool VCUIKeyboard::Update(const uint8_t* keyDown)
{
    if (keyDown == nullptr) keyDown = kAllUp.data();
    if (snapshotTaken == 0) {
        std::copy(keyDown, keyDown + kKeyCount, lastSnapshot.begin());
        snapshotTaken = 1;
        return false;
    }
    changed = 0;
    // Copied before the loop touches any event, so that HasKeyStateChanged compares this pass with
    // the one before.
    previousKeyEvent = keyEvent;
    // The clock is read once, and only when a key needs it.
    bool haveNow = false;
    uint32_t now = 0;
    auto clock = [&] {
        if (!haveNow) {
            now = Now();
            haveNow = true;
        }
        return now;
    };
    for (int key = 0; key < kKeyCount; ++key) {
        const uint8_t down = keyDown[key] != 0 ? 1 : 0;
        const uint8_t before = lastSnapshot[key] != 0 ? 1 : 0;
        if (down == before) {
            uint32_t& repeat = repeatState[key];
            if (down != 0) {
                // A press at time 1000 becomes held on the next pass, steps on the first pass
                // after 1400, waits, and steps again once more than 50 ms have gone by. The step
                // state lasts a single pass, so a reader acts once per step. The unsigned
                // differences stay right when the 32-bit clock wraps.
                switch (repeat) {
                case kRepeatIdle: repeat = kRepeatHeld; break;
                case kRepeatHeld:
                    if (clock() - lastStepTime[key] > kFirstRepeatMs) {
                        repeat = kRepeatStep;
                        lastStepTime[key] = clock();
                    }
                    break;
                case kRepeatStep: repeat = kRepeatWaiting; break;
                default:
                    if (clock() - lastStepTime[key] > kNextRepeatMs) {
                        repeat = kRepeatStep;
                        lastStepTime[key] = clock();
                    }
                    break;
                }
            } else {
                repeat = kRepeatIdle;
            }
            if (keyEvent[key] == kKeyReleased || keyEvent[key] == kKeyReleasedAgain) {
                keyEvent[key] = kKeyNone;
                changed = 1;
            }
            continue;
        }
        changed = 1;
        if (down != 0) {
            keyEvent[key] = kKeyDown;
            lastStepTime[key] = clock();
            // Only a key whose press was seen reports a release; one already down in the first
            // snapshot goes up without an event.
            repeatState[key] = kRepeatIdle;
        } else if (keyEvent[key] == kKeyDown) {
            // A release time of 0 is "none yet" (the start, or a clear): a key's first release
            // is never a second one, however soon after the clock's zero it comes.
            const bool first = lastReleaseTime[key] == 0;
            if (first || clock() - lastReleaseTime[key] > doublePressInterval) {
                keyEvent[key] = kKeyReleased;
                lastReleaseTime[key] = clock();
            } else {
                // The release time is left alone, so the interval runs from the last plain
                // release. With an interval of 300, releases at 1000, 1200 and 1250 read as
                // released, again, again, and one at 1400 is plain.
                keyEvent[key] = kKeyReleasedAgain;
            }
        }
    }
    std::copy(keyDown, keyDown + kKeyCount, lastSnapshot.begin());
    return true;
}

uint32_t VCUIKeyboard::GetKeyState(uint16_t key) const
{
    return key < kKeyCount ? keyEvent[key] : kKeyNone;
}

bool VCUIKeyboard::HasKeyStateChanged(uint16_t key) const
{
    return key < kKeyCount && keyEvent[key] != previousKeyEvent[key];
}

// Key events and the snapshot stay, so a key held across the call still reports its release.
void VCUIKeyboard::Clear()
{
    changed = 1;
    lastReleaseTime.fill(0);
    lastStepTime.fill(0);
}
