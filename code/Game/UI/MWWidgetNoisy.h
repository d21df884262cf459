// The mix-in that gives a menu widget its sounds: a sound group and a map from the UI event kinds
// the widget reports to sound numbers of that group. The widget passes every chain it is about to
// return, and the first event of a mapped kind plays.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <map>
#include <utility>

struct VCUIEvent;

class MWWidgetNoisy {
public:
    // What PlaySoundFor answers when nothing played.
    static constexpr uint32_t kNoSound = 0xFFFFFFFFu;

    MWWidgetNoisy() = default;
    MWWidgetNoisy(int32_t group, std::initializer_list<std::pair<const int32_t, int32_t>> map)
        : soundGroup(group), soundMap(map)
    {}
    MWWidgetNoisy(const MWWidgetNoisy&) = delete;
    MWWidgetNoisy& operator=(const MWWidgetNoisy&) = delete;
    virtual ~MWWidgetNoisy() = default;

    // Plays (group << 16) + number for the first event of the chain whose kind is mapped, and
    // answers that sound id; kNoSound when no event is mapped.
    uint32_t PlaySoundFor(const VCUIEvent* chain) const;

    // Tests watch which menu sounds the widgets ask for; null stops watching.
    using SoundObserver = void (*)(uint32_t soundId);
    static void SetSoundObserver(SoundObserver observer);

    int32_t soundGroup = 0;
    std::map<int32_t, int32_t> soundMap;
};
