// The keyboard and mouse input of the whole system: SDL events polled by the frame presentation
// become VCInputEvent records in one queue, which the consumers pop once per frame into their
// own mouse record and key-down array. One instance, made by the launcher; main thread only.
// It derives from VCThread but never attaches a thread.
#pragma once

#include "VCLIBNG/Containers/CursorList.h"
#include "VCLIBNG/Cursor/VCMouseCursor.h"
#include "VCLIBNG/Geometry/VCGeoBoundingBox2D.h"
#include "VCLIBNG/Geometry/VCGeoPoint2D.h"
#include "VCLIBNG/Input/VCInput.h"
#include "VCLIBNG/Input/VCInputEvent.h"
#include "VCLIBNG/Input/VCMouseInput.h"
#include "VCLIBNG/Threads/VCThread.h"

#include <SDL.h>

#include <array>
#include <cstddef>
#include <cstdint>

// The input state lives in globals of this unit. The game reads and writes these flags directly.
extern uint8_t gInputActive; // mouse events move the cursor only while set
extern uint8_t
    gWheelByMotion;         // while set, mouse motion feeds the wheel total instead of the cursor
extern int16_t gWheelTotal; // motion accumulated while gWheelByMotion is set
extern uint8_t gInputStopRequested;
// Raised by a load that brings back one of the special cursors (ids 147 to 153); kept until the
// input is made anew.
extern uint8_t gSpecialCursor;

// What one consumer of the queue (a menu page, the mission) keeps of the keys held over from
// where input was taken before it: see VCThreadedInput::PopEventHoldingOver.
struct VCHeldOverKeys {
    std::array<uint8_t, kKeyDownArraySize> heldBack{};
    // The take count after the consumer's last pop.
    uint32_t takeCount = 0;
    bool tookInput = false;
};

// The mouse cursor (its point, bounds, current cursor, work surfaces and drawing) is the
// input's own part, VCMouseCursor.
class VCThreadedInput : public VCThread, public VCMouseCursor {
public:
    // What TakeWheelStep answers.
    enum WheelStep : int32_t {
        WheelStepUp = 0,
        WheelStepDown = 1,
        WheelStepNone = 2
    };
    static constexpr int16_t kWheelStepThreshold = 20;

    // Resets the whole input state, the queue included.
    VCThreadedInput();
    ~VCThreadedInput() override;
    // The input that receives the shell's events, or null: for modal loops outside the menus.
    static VCThreadedInput* Current();

    // Turns one SDL event into a queued record; mouse records move the cursor at once.
    void PushSdlEvent(const SDL_Event& event);
    // Takes the oldest record and folds it into the caller's mouse record and 256-byte key array.
    bool PopEvent(VCMouseInput& mouse, uint8_t* keyDown);
    // PopEvent for a consumer that takes input after others: a key already down when it takes
    // input after anything else took it (its first pass, a page or a movie over it, a dropped
    // queue) reads as up in `keyDown` until its own key-up record is taken, so that its repeated
    // key-downs and its release are no press of this consumer's. A press queued after that
    // key-up is fresh.
    bool PopEventHoldingOver(VCMouseInput& mouse, uint8_t* keyDown, VCHeldOverKeys& held);
    uint32_t GetEventCount() const;
    bool ClearEvents();
    // Whether the key of the index is down by the records taken off the queue so far, popped or
    // dropped with the queue; a press still queued is not. A page that takes input after another
    // tells by it a key held over from there, whose repeated key-downs are no press of its own,
    // from a fresh press queued before its first pass.
    bool IsKeyHeld(uint8_t index) const;
    // Counts every pop and every emptying of the queue: a consumer that finds it moved on since
    // its own last pop knows that input was taken or dropped elsewhere in between.
    uint32_t GetTakeCount() const;
    // Switching input on drops what was queued while it was off.
    void SetInputActive(uint8_t active);
    int32_t TakeWheelStep();
    // Typed text, for the command line: while on, SDL's text input runs and every typed ASCII
    // character is kept (Backspace as 8, Enter as 13), at most kTypedLimit of them; each switch
    // drops what was kept. Off from the start.
    static constexpr size_t kTypedLimit = 256;
    void SetTextInput(bool on);
    // The oldest typed character, 0 when none.
    char TakeTypedCharacter();
    bool Start();
    bool Stop();

    const VCMouseInput& GetOwnMouse() const;
    bool IsStarted() const { return m_started; }

private:
    static void KeepTypedCharacters(const SDL_Event& event);
    static void DropQueue();
    static void Decode(const VCInputEvent& record, VCMouseInput& mouse, uint8_t* keyDown,
                       bool popping);
};
