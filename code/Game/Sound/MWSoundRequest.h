// One play request, built on the stack by the play operations and by the frame update, then
// evaluated against the listener and started on a mixer voice.
#pragma once

#include <cstdint>

class MWSoundRequest {
public:
    static constexpr uint32_t kSource = 0;
    static constexpr uint32_t kFx = 1;
    static constexpr uint32_t kExpression = 2;

    uint32_t kind = kFx;
    // kSource: the MWSoundSource; kExpression: the actor or null.
    void* owner = nullptr;
    // kFx: the effect id; kExpression: the expression key.
    uint32_t id = 0;
    // kExpression: the variant, -1 for a random one.
    int32_t variant = -1;
    // kFx: the variant that fixed effect groups use.
    uint8_t variantByte = 0;
    float volume = 0.0f; // 0..1
    float pan = 0.0f;    // -1 left .. +1 right
    float depth = 0.0f;  // -1 front .. +1 back; computed, never mixed
    uint16_t volumeByte = 0;
    uint16_t panByte = 128;

    // Expression key: speaker kind in bits 24-31 (0 posse, 1 enemy, 2 civilian), table number in
    // bits 16-23, expression id in bits 0-15.
    static uint32_t ExpressionKey(uint8_t speakerKind, uint8_t table, uint16_t expression)
    {
        return (static_cast<uint32_t>(speakerKind) << 24) | (static_cast<uint32_t>(table) << 16) |
               expression;
    }
};
