// The decision vote shared by every NPC, and the level's chain of cards on the ground.
#include "AI/MWArtificialIntelligence.h"

#include <algorithm>
#include <vector>

#include "Elements/MWElementObject.h"
#include "Platform/ShellRandom.h"

// One vote is pending at a time for the whole game, not one per NPC. AddVote calls fill it and
// VoteResult empties it, so a decision must cast its votes and read them before another begins, or
// the two mix.
MWArtificialIntelligence::VoteAccumulator MWArtificialIntelligence::gVote;
// Holds bare pointers that each insertion dereferences, so a card has to be taken off before it is
// destroyed.
CursorList<MWElement*> MWArtificialIntelligence::gProjectileChain;

namespace {

constexpr int32_t kUndecided = 50;
constexpr int32_t kMaximumVote = 100;
// Each roll anchor covers a quarter of the vote.
constexpr int32_t kRollSegment = 25;
// Keys of the chain: the second card, and the step from either end.
constexpr float kKeyStep = 10.0f;
// A gap whose lower bound exceeds the nearest card's reach this many times over cannot win.
constexpr float kGapReach = 2.828427f;
// A straight distance is at least the larger coordinate difference and at most 1.4142 times it,
// which lets the chain search bound a detour without square roots.
constexpr float kDiagonal = 1.4142135f;

// The sums wrap at 16 bits, as the accumulator's fields do.
uint16_t Wrap16(int32_t value) { return static_cast<uint16_t>(value); }
int16_t Signed16(int32_t value) { return static_cast<int16_t>(value); }

int32_t Percent() { return ShellRand() % 100; }

float MaxNorm(const VCGeoPoint2D& a, const VCGeoPoint2D& b) { return a.VectorFrom(b).MaxNorm(); }
float Distance(const VCGeoPoint2D& a, const VCGeoPoint2D& b) { return a.VectorFrom(b).Length(); }

} // namespace

// Without a threshold the vote joins a weighted mean, an opposing value counting as 100 minus
// itself: 80 for with weight 2 and 30 against with weight 1 give 160 + 70 over 3. With a threshold
// only the excess over it counts, as a push up or down from the mean.
void MWArtificialIntelligence::AddVote(bool inFavour, uint8_t value, uint8_t weight,
                                       uint8_t threshold)
{
    VoteAccumulator& v = gVote;
    if (threshold == 0) {
        const int32_t counted = inFavour ? value : kMaximumVote - value;
        v.sum = Wrap16(v.sum + counted * weight);
        v.weight = Wrap16(v.weight + weight);
        return;
    }
    if (value > threshold) {
        const int32_t excess = (value - threshold) * weight;
        v.thresholdSum = Signed16(v.thresholdSum + (inFavour ? excess : -excess));
        v.thresholdWeight = Wrap16(v.thresholdWeight + weight);
    }
    // Cast also when the value stayed below its threshold: it still decides the start.
    if (inFavour)
        v.forThresholdCast = 1;
    else
        v.againstThresholdCast = 1;
}

// Reading consumes the vote. With no votes, or with threshold votes on both sides and no plain
// ones, the start is 50. Threshold votes on one side only start at the opposite end: 70 in favour
// over threshold 40 with weight 1 starts at 0 and gives 30, while the same vote against starts at
// 100 and gives 70.
uint8_t MWArtificialIntelligence::VoteResult()
{
    const VoteAccumulator v = gVote;
    gVote = VoteAccumulator();
    int32_t base = kUndecided;
    if (v.weight != 0)
        base = v.sum / v.weight;
    else if (v.forThresholdCast != v.againstThresholdCast)
        base = v.forThresholdCast != 0 ? 0 : kMaximumVote;
    int32_t result = base;
    if (v.thresholdWeight != 0) {
        const int16_t total = Signed16(v.sum + v.thresholdSum + base * v.thresholdWeight);
        // Added in 32 bits: in 16 the two weights can wrap to 0.
        const int32_t divisor = int32_t{v.weight} + int32_t{v.thresholdWeight};
        result = total / divisor;
    }
    return static_cast<uint8_t>(std::clamp(result, 0, kMaximumVote));
}

bool MWArtificialIntelligence::VoteAtLeast(uint8_t threshold) { return VoteResult() >= threshold; }

// The chance runs in a straight line from a at vote 0 to b at vote 100: 20 and 60 with vote 75
// give 50. It is cut to an unsigned byte, so a and b must not be negative; -1 would become 255.
bool MWArtificialIntelligence::ChanceByVote(int16_t a, int16_t b)
{
    const int32_t vote = VoteResult();
    const auto chance = static_cast<uint8_t>(a + (b - a) * vote / kMaximumVote);
    return Percent() < chance;
}

bool MWArtificialIntelligence::RollByVote(int16_t a0, int16_t a25, int16_t a50, int16_t a75,
                                          int16_t a100)
{
    const int32_t vote = VoteResult();
    const int16_t anchors[] = {a0, a25, a50, a75, a100};
    // Vote 100 would give segment 4 and read past the last anchor, so it stays in segment 3 and
    // lands on a100. Vote 60 falls in segment 2, 10/25 of the way from a50 to a75.
    const int32_t segment = std::min(vote / kRollSegment, 3);
    const int32_t from = anchors[segment];
    const int32_t to = anchors[segment + 1];
    const auto chance =
        static_cast<uint8_t>(from + (vote - segment * kRollSegment) * (to - from) / kRollSegment);
    return Percent() < chance;
}

// The vote is consumed whatever the form, even by form 0, which ignores it and draws from a up to
// but not including b, and by an unknown form, which gives 0.
int16_t MWArtificialIntelligence::RandomByVote(int32_t form, int16_t a, int16_t b)
{
    const int32_t vote = VoteResult();
    const int16_t d = Signed16(b - a);
    const int32_t e = vote * d / kMaximumVote;
    switch (form) {
    case 0:
        // An empty range would make the remainder below divide by zero.
        if (d == 0) return a;
        return Signed16(a + ShellRand() % d);
    case 3: return Signed16(a + e);
    case 1:
    case 2: {
        // A spread of three rolls around the voted point, a quarter or half the range wide.
        const double half = form == 1 ? d * 0.25 : d * 0.5;
        // For a 0, b 100 and vote 50, form 1 has half 25 and step 16, so the result lies from 25
        // to 70. Narrow ranges truncate the step to 0, which the check below keeps out of the
        // remainder.
        const auto step = static_cast<int32_t>(form == 1 ? d * 0.166 : d * 0.333);
        int32_t spread = 0;
        if (step > 0)
            for (int roll = 0; roll < 3; ++roll) spread += ShellRand() % step;
        int16_t value = Signed16(a + e - static_cast<int32_t>(half) + spread);
        if (value < a) value = a;
        if (value > b) value = b;
        return value;
    }
    default: return 0;
    }
}

void MWArtificialIntelligence::InsertIntoProjectileChain(MWElement* card)
{
    MWElementObject* inserted = MWElementObject::FromElement(card);
    if (inserted == nullptr) return;
    const auto count = static_cast<int32_t>(gProjectileChain.GetCount());
    if (count < 2) {
        // The first two cards take keys 0 and 10 in order of arrival; positions matter from the
        // third on.
        inserted->chainKey = count == 0 ? 0.0f : kKeyStep;
        gProjectileChain.AddTail(card);
        return;
    }

    const VCGeoPoint2D p = card->GetPosition();
    std::vector<VCGeoPoint2D> points;
    std::vector<float> keys;
    points.reserve(static_cast<size_t>(count));
    keys.reserve(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i) {
        MWElement* chained = *gProjectileChain.GetAt(i);
        points.push_back(chained->GetPosition());
        const MWElementObject* object = MWElementObject::FromElement(chained);
        keys.push_back(object != nullptr ? object->chainKey : 0.0f);
    }
    float nearest = MaxNorm(p, points[0]);
    for (const VCGeoPoint2D& point : points) nearest = std::min(nearest, MaxNorm(p, point));
    // By the triangle inequality, going in beside the nearest card costs at most twice its
    // straight distance, hence at most 2 × 1.4142 times its larger coordinate difference. A gap
    // whose lower bound exceeds that can be skipped.
    const float bound = nearest * kGapReach;

    // The cheapest detour: before the first card, between two neighbours, or after the last.
    float best = Distance(p, points[0]);
    int32_t gap = 0;
    float toPrevious = best;
    bool previousKnown = true;
    for (int32_t i = 1; i < count; ++i) {
        const VCGeoPoint2D& previous = points[static_cast<size_t>(i - 1)];
        const VCGeoPoint2D& next = points[static_cast<size_t>(i)];
        const float lower =
            MaxNorm(p, previous) + MaxNorm(p, next) - MaxNorm(previous, next) * kDiagonal;
        if (lower > bound) {
            // toPrevious still belongs to an earlier card after a skip, so the next gap examined
            // must measure it afresh.
            previousKnown = false;
            continue;
        }
        if (!previousKnown) toPrevious = Distance(p, previous);
        const float toNext = Distance(p, next);
        const float cost = toPrevious + toNext - Distance(previous, next);
        // With cards at x 0 and 100 and the new one at (50, 10), either end costs about 51 and the
        // gap about 2, so it goes between them with key 5. Ties keep the earlier place.
        if (cost < best) {
            best = cost;
            gap = i;
        }
        toPrevious = toNext;
        previousKnown = true;
    }

    if (Distance(p, points.back()) < best) {
        inserted->chainKey = keys.back() + kKeyStep;
        gProjectileChain.AddTail(card);
    } else if (gap == 0) {
        inserted->chainKey = keys.front() - kKeyStep;
        gProjectileChain.AddHead(card);
    } else {
        inserted->chainKey =
            (keys[static_cast<size_t>(gap - 1)] + keys[static_cast<size_t>(gap)]) / 2;
        gProjectileChain.InsertAt(card, gap);
    }
}

void MWArtificialIntelligence::RemoveFromProjectileChain(MWElement* element)
{
    const int32_t index = gProjectileChain.IndexOf(element, true);
    if (index >= 0) gProjectileChain.RemoveAt(index);
}

void MWArtificialIntelligence::ClearVotesAndChain()
{
    gVote = VoteAccumulator();
    gProjectileChain.RemoveAll();
}
