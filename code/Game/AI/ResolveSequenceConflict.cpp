#include "AI/ResolveSequenceConflict.h"

#include "AI/MWSequenceElement.h"

namespace {

// Two follow-ups of a hit on a rider never stack.
constexpr int32_t kCommandRiderHit = 43;

// Rows: the present step's class 0 to 9 (9 for anything above); columns: the incoming class
// 0 to 10, where 10 stands for anything above 9. Classes 0 and 1 are never interrupted; class
// 9 and above gives way to anything.
constexpr int8_t kOutcome[10][11] = {
    // n: 0  1  2  3  4  5  6  7  8  9  >9
    {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}, // c 0
    {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}, // c 1
    {0, 2, 1, 0, 0, 0, 0, 0, 0, 0, 0}, // c 2
    {0, 2, 3, 0, 0, 0, 0, 0, 0, 0, 0}, // c 3
    {0, 3, 3, 3, 0, 0, 0, 0, 0, 0, 0}, // c 4
    {1, 2, 3, 1, 1, 3, 1, 1, 1, 1, 1}, // c 5
    {1, 2, 3, 3, 3, 2, 1, 1, 1, 1, 1}, // c 6
    {3, 2, 3, 3, 3, 2, 3, 3, 3, 3, 0}, // c 7
    {3, 2, 3, 3, 3, 2, 3, 2, 3, 3, 3}, // c 8
    {3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3}, // c 9 and above
};

} // namespace

int32_t ResolveSequenceConflict(const MWSequenceElement& present, const MWSequenceElement& incoming)
{
    if (present.command == kCommandRiderHit && incoming.command == kCommandRiderHit) return 0;
    // A class below 0 is taken as 0 on both sides.
    const int32_t c = present.priority < 0 ? 0 : (present.priority > 9 ? 9 : present.priority);
    const int32_t n = incoming.priority < 0 ? 0 : (incoming.priority > 9 ? 10 : incoming.priority);
    return kOutcome[c][n];
}
