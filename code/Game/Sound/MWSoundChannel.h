// Who owns one mixer voice: told when the voice is released so that sources and speaking actors
// never keep a voice that plays something else.
#pragma once

#include <cstdint>

class MWSoundChannel {
public:
    // A placed source plays on the voice.
    static constexpr uint32_t kSource = 0;
    // Free, or a voice nobody must be told about: effects, music, menu clicks, dialogue.
    static constexpr uint32_t kPlain = 1;
    // An actor's expression.
    static constexpr uint32_t kExpression = 2;

    uint32_t kind = kPlain;
    // kSource: the MWSoundSource; kExpression: the speaking MWElementActor, may be null.
    void* owner = nullptr;
    // kExpression: the expression key.
    uint32_t id = 0;
};
