// The input queue: decoding SDL events into records, folding records into mouse state and key
// arrays, the wheel total and the cursor point moved at push time.
#include "VCLIBNG/Input/VCThreadedInput.h"

#include "Platform/FramePresentation.h"
#include "VCLIBNG/Input/VCInput.h"

#include <algorithm>
#include <array>
#include <deque>

uint8_t gInputActive = 1;
uint8_t gWheelByMotion = 0;
int16_t gWheelTotal = 0;
uint8_t gInputStopRequested = 0;
uint8_t gSpecialCursor = 0;

namespace {

// Oldest first; no limit of its own beyond the list's.
CursorList<VCInputEvent> gInputQueue;
VCThreadedInput* gInputInstance = nullptr; // where the shell's events go while it exists
VCMouseInput gOwnMouse;
// The typed characters of the command line, oldest first, kept only while text input is on.
std::deque<char> gTypedCharacters;
bool gTextInputOn = false;
// Per key index, down by the last key record taken off the queue (popped, or dropped with it).
std::array<uint8_t, kKeyDownArraySize> gKeyHeld{};
uint32_t gTakeCount = 0;

constexpr uint8_t kButtonLeft = 1;
constexpr uint8_t kButtonMiddle = 2;
constexpr uint8_t kButtonRight = 3;

bool IsMouseRecord(uint32_t type)
{
    return type == SDL_MOUSEMOTION || type == SDL_MOUSEBUTTONDOWN || type == SDL_MOUSEBUTTONUP ||
           type == SDL_MOUSEWHEEL;
}

// The total saturates rather than wrapping into the opposite direction; the sum is taken in
// 64 bits, so that no relative motion, however large, overflows on the way.
int16_t AddToWheelTotal(int16_t total, int32_t x, int32_t y)
{
    const int64_t sum = int64_t{total} + int64_t{x} - int64_t{y};
    return static_cast<int16_t>(std::clamp<int64_t>(sum, INT16_MIN, INT16_MAX));
}

// The shell's event filter cannot see the engine library; it hands events to this hook.
void ForwardToInput(const SDL_Event& event)
{
    if (gInputInstance != nullptr) gInputInstance->PushSdlEvent(event);
}

} // namespace

VCThreadedInput::VCThreadedInput()
{
    gInputInstance = this;
    ShellSetInputSink(ForwardToInput);
    gInputActive = 1;
    gWheelByMotion = 0;
    gWheelTotal = 0;
    gInputStopRequested = 0;
    gSpecialCursor = 0;
    gInputQueue.RemoveAll();
    gOwnMouse = VCMouseInput{};
    gKeyHeld.fill(0);
    SetInputActiveFlag(&gInputActive);
    SetTextInput(false);
}

VCThreadedInput* VCThreadedInput::Current() { return gInputInstance; }

VCThreadedInput::~VCThreadedInput()
{
    if (gInputInstance == this) {
        gInputInstance = nullptr;
        ShellSetInputSink(nullptr);
    }
}

void VCThreadedInput::PushSdlEvent(const SDL_Event& event)
{
    if (gTextInputOn) KeepTypedCharacters(event);
    VCInputEvent record;
    record.type = event.type;
    switch (event.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
        const uint8_t index = ScancodeToKeyIndex(static_cast<uint32_t>(event.key.keysym.scancode));
        if (index == 0) return;
        record.value1 = index;
        record.value2 = event.key.keysym.sym;
        gInputQueue.AddTail(record);
        return; // keys leave the input's own state alone
    }
    case SDL_MOUSEMOTION:
        record.value1 = event.motion.xrel;
        record.value2 = event.motion.yrel;
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        record.value1 = event.button.button;
        record.value2 = 0;
        break;
    case SDL_MOUSEWHEEL:
        record.value1 = event.wheel.x;
        record.value2 = event.wheel.y;
        break;
    default: return;
    }
    gInputQueue.AddTail(record);
    if (!gInputActive) return;
    Decode(record, gOwnMouse, nullptr, false);
    MoveCursorPoint(gOwnMouse.dx, gOwnMouse.dy);
    gOwnMouse.dx = 0;
    gOwnMouse.dy = 0;
    gOwnMouse.wheel = 0;
}

void VCThreadedInput::KeepTypedCharacters(const SDL_Event& event)
{
    const auto keep = [](char c) {
        if (gTypedCharacters.size() < kTypedLimit) gTypedCharacters.push_back(c);
    };
    if (event.type == SDL_TEXTINPUT) {
        // UTF-8: the bytes of a character beyond ASCII are all 0x80 or above.
        for (const char* c = event.text.text; c < event.text.text + sizeof event.text.text && *c;
             ++c)
            if (static_cast<unsigned char>(*c) >= 0x20 && static_cast<unsigned char>(*c) < 0x80)
                keep(*c);
        return;
    }
    // SDL sends no text for the control keys.
    if (event.type != SDL_KEYDOWN) return;
    const SDL_Scancode key = event.key.keysym.scancode;
    if (key == SDL_SCANCODE_BACKSPACE) keep('\b');
    if (key == SDL_SCANCODE_RETURN || key == SDL_SCANCODE_KP_ENTER) keep('\r');
}

void VCThreadedInput::SetTextInput(bool on)
{
    gTypedCharacters.clear();
    gTextInputOn = on;
    if (on)
        SDL_StartTextInput();
    else
        SDL_StopTextInput();
}

char VCThreadedInput::TakeTypedCharacter()
{
    if (gTypedCharacters.empty()) return 0;
    const char c = gTypedCharacters.front();
    gTypedCharacters.pop_front();
    return c;
}

void VCThreadedInput::Decode(const VCInputEvent& record, VCMouseInput& mouse, uint8_t* keyDown,
                             bool popping)
{
    if (record.type == SDL_KEYDOWN || record.type == SDL_KEYUP) {
        if (keyDown != nullptr && record.value1 >= 0 && record.value1 < kKeyDownArraySize) {
            keyDown[record.value1] = record.type == SDL_KEYDOWN ? 1 : 0;
        }
        return;
    }
    if (!IsMouseRecord(record.type)) return;
    if (gWheelByMotion && !popping) {
        if (record.type == SDL_MOUSEMOTION)
            gWheelTotal = AddToWheelTotal(gWheelTotal, record.value1, record.value2);
        return;
    }
    if (!gWheelByMotion) {
        if (record.type == SDL_MOUSEMOTION) {
            mouse.dx = static_cast<int16_t>(record.value1);
            mouse.dy = static_cast<int16_t>(record.value2);
        } else if (record.type == SDL_MOUSEWHEEL) {
            mouse.wheel = static_cast<int16_t>(record.value2);
        }
    }
    // Only the pressed button stays set; any release clears all three.
    if (record.type == SDL_MOUSEBUTTONDOWN) {
        mouse.left = record.value1 == kButtonLeft;
        mouse.right = record.value1 == kButtonRight;
        mouse.middle = record.value1 == kButtonMiddle;
    } else if (record.type == SDL_MOUSEBUTTONUP) {
        mouse.left = mouse.right = mouse.middle = 0;
    }
}

bool VCThreadedInput::PopEvent(VCMouseInput& mouse, uint8_t* keyDown)
{
    ++gTakeCount;
    if (gInputQueue.IsEmpty()) return false;
    const VCInputEvent* oldest = gInputQueue.GetAt(0);
    if (oldest == nullptr) return false;
    Decode(*oldest, mouse, keyDown, true);
    Decode(*oldest, mouse, gKeyHeld.data(), true);
    gInputQueue.RemoveHead();
    return true;
}

bool VCThreadedInput::PopEventHoldingOver(VCMouseInput& mouse, uint8_t* keyDown,
                                          VCHeldOverKeys& held)
{
    if (!held.tookInput || gTakeCount != held.takeCount)
        for (size_t key = 0; key < held.heldBack.size(); ++key)
            held.heldBack[key] = keyDown[key] == 0 && gKeyHeld[key] != 0 ? 1 : 0;
    const bool popped = PopEvent(mouse, keyDown);
    for (size_t key = 0; key < held.heldBack.size(); ++key) {
        if (held.heldBack[key] == 0) continue;
        keyDown[key] = 0;
        if (gKeyHeld[key] == 0) held.heldBack[key] = 0;
    }
    held.takeCount = gTakeCount;
    held.tookInput = true;
    return popped;
}

void VCThreadedInput::DropQueue()
{
    // The dropped key records count as taken: a key whose press was dropped is still down.
    VCMouseInput ignored;
    const uint32_t count = gInputQueue.GetCount();
    for (uint32_t i = 0; i < count; ++i) {
        const VCInputEvent* record = gInputQueue.GetAt(static_cast<int32_t>(i));
        if (record != nullptr && (record->type == SDL_KEYDOWN || record->type == SDL_KEYUP))
            Decode(*record, ignored, gKeyHeld.data(), true);
    }
    gInputQueue.RemoveAll();
}

uint32_t VCThreadedInput::GetEventCount() const { return gInputQueue.GetCount(); }

bool VCThreadedInput::ClearEvents()
{
    ++gTakeCount;
    DropQueue();
    return true;
}

bool VCThreadedInput::IsKeyHeld(uint8_t index) const { return gKeyHeld[index] != 0; }

uint32_t VCThreadedInput::GetTakeCount() const { return gTakeCount; }

void VCThreadedInput::SetInputActive(uint8_t active)
{
    if (active == 1 && !gInputActive) {
        DropQueue();
        ++gTakeCount;
    }
    gInputActive = active;
}

int32_t VCThreadedInput::TakeWheelStep()
{
    if (gWheelTotal >= -kWheelStepThreshold && gWheelTotal <= kWheelStepThreshold)
        return WheelStepNone;
    const bool up = gWheelTotal > 0;
    gWheelTotal = 0;
    return up ? WheelStepUp : WheelStepDown;
}

bool VCThreadedInput::Start()
{
    CreateCursorSurfaces();
    m_started = true;
    return true;
}

bool VCThreadedInput::Stop()
{
    gInputStopRequested = 1;
    Join();
    return true;
}

const VCMouseInput& VCThreadedInput::GetOwnMouse() const { return gOwnMouse; }
