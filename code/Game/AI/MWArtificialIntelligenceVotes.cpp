// The decision vote shared by every NPC, and the level's chain of cards on the ground.
#include "AI/MWArtificialIntelligence.h"

MWArtificialIntelligence::VoteAccumulator MWArtificialIntelligence::gVote;
CursorList<MWElement*> MWArtificialIntelligence::gProjectileChain;

void MWArtificialIntelligence::AddVote(bool inFavour, uint8_t value, uint8_t weight,
                                       uint8_t threshold)
{
    (void)inFavour;
    (void)value;
    (void)weight;
    (void)threshold;
}

uint8_t MWArtificialIntelligence::VoteResult() { return 50; }

bool MWArtificialIntelligence::VoteAtLeast(uint8_t threshold) { return VoteResult() >= threshold; }

bool MWArtificialIntelligence::ChanceByVote(int16_t a, int16_t b)
{
    (void)a;
    (void)b;
    return false;
}

bool MWArtificialIntelligence::RollByVote(int16_t a0, int16_t a25, int16_t a50, int16_t a75,
                                          int16_t a100)
{
    (void)a0;
    (void)a25;
    (void)a50;
    (void)a75;
    (void)a100;
    return false;
}

int16_t MWArtificialIntelligence::RandomByVote(int32_t form, int16_t a, int16_t b)
{
    (void)form;
    (void)b;
    return a;
}

void MWArtificialIntelligence::InsertIntoProjectileChain(MWElement* card) { (void)card; }

void MWArtificialIntelligence::RemoveFromProjectileChain(MWElement* element) { (void)element; }

void MWArtificialIntelligence::ClearVotesAndChain()
{
    gVote = VoteAccumulator();
    gProjectileChain.RemoveAll();
}
