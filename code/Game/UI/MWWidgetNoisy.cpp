/*
 * Finds the first event in a chain whose kind the widget's own map knows, plays that one menu
 * sound and returns its id. One observer, shared by all widgets, hears the id even when no sound
 * object exists.
 */
#include "UI/MWWidgetNoisy.h"

#include "Sound/MWSound.h"
#include "VCLIBNG/UI/VCUIEvent.h"

namespace {
MWWidgetNoisy::SoundObserver gObserver = nullptr;
}

void MWWidgetNoisy::SetSoundObserver(SoundObserver observer) { gObserver = observer; }

uint32_t MWWidgetNoisy::PlaySoundFor(const VCUIEvent* chain) const
{
    for (const VCUIEvent* event = chain; event != nullptr; event = event->next) {
        const auto found = soundMap.find(static_cast<int32_t>(event->kind));
        if (found == soundMap.end()) continue;
        // Group 2 with number 1 gives 0x20001.
        const uint32_t id =
            (static_cast<uint32_t>(soundGroup) << 16) + static_cast<uint32_t>(found->second);
        if (gObserver != nullptr) gObserver(id);
        if (MWSound* sound = MWSound::Get()) sound->PlayMenuSound(id);
        return id;
    }
    return kNoSound;
}
