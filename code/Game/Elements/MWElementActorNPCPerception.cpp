// The NPC's perception tick: what it hears and sees goes to its behaviour as events or into the
// alert words, which then move one step. Every list the tick walks may change under it (a handler
// of a posted event, or the script's "FilterEvent", may add or remove entries): each is walked
// over a copy taken first, and an entry that has left the list meanwhile is skipped.
#include "Elements/MWElementActorNPC.h"

#include "AI/BroadcastEventToNPCs.h"
#include "AI/MWArtificialMalignity.h"
#include "Common/IsOneOf.h"
#include "Elements/MWElementActorAnimal.h"
#include "Elements/MWElementActorHorse.h"
#include "Elements/MWElementKind.h"
#include "Elements/MWElementObject.h"
#include "Elements/MWSprite.h"
#include "Posse/MWCheatConsole.h"
#include "Posse/MWElementActorPC.h"
#include "Posse/MWFenwu.h"
#include "Posse/MWHollis.h"
#include "Posse/MWOpal.h"
#include "Posse/MWParson.h"
#include "ScriptAPI/CurrentScriptElement.h"
#include "ScriptAPI/ScriptEventCall.h"
#include "World/MWEngine.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// An alert word counts as filled at this value. kAlmostFull, one below it, is what a word is set
// back to when it must stay just short of filling, so that the next small rise can fill it again.
constexpr uint16_t kFull = 8192;
constexpr uint16_t kAlmostFull = 8191;
// Above this the calm word grows three times as fast.
constexpr uint16_t kSuspicious = 6656;
constexpr int32_t kStateAnyTarget = 11;
// Sighting kinds.
constexpr int32_t kMember = 0;
constexpr int32_t kBody = 1;
constexpr int32_t kToCheck = 2;
constexpr int32_t kExtra = 3;
constexpr int32_t kAnimal = 4;
constexpr int32_t kWatched = 5;
constexpr int32_t kTrail = 6;
constexpr int32_t kNone = 7;
// Events the tick posts.
constexpr int32_t kEventNoise = 3;
constexpr int32_t kEventBody = 10;
constexpr int32_t kEventThing = 11;
constexpr int32_t kEventTarget = 12;
constexpr int32_t kEventAnimal = 13;
constexpr int32_t kEventComrades = 22;
constexpr int32_t kEventAnimalGone = 25;
constexpr int32_t kEventFollowed = 27;
constexpr int32_t kEventFleeingAnimal = 29;
constexpr int32_t kEventBurningTrail = 31;
constexpr int32_t kEventOpalAlarm = 35;
constexpr int32_t kEventOpalSeenThrough = 36;
// "FilterEvent" codes of a watched element that came into sight and that was lost.
constexpr int32_t kWatchedSeen = 500;
constexpr int32_t kWatchedLost = 501;
// Actions and states.
constexpr int32_t kOpalSpecialState = 7;
constexpr int32_t kPlantingAction = 85;
constexpr int32_t kCrawlingAction = 84;
constexpr int32_t kAnimalCharmed = 74;
constexpr int32_t kWalking = 3;
constexpr int32_t kRunning = 5;
// The postures in which RateBodies accepts an entry of bodiesToCheck as a body to be rated.
constexpr int32_t kBodyStates[] = {2, 6, 8, 14};
constexpr uint16_t kSnakeObject = 7;
// The snake's animations: at rest, and the two of a bite.
constexpr uint32_t kSnakeResting = 33;
constexpr uint32_t kSnakeBiting[] = {125, 126};
// How readily Opal's approach alarms, by the direction from her to the NPC against her facing.
constexpr float kApproachTable[16] = {0.25f, 0.25f, 0.1f, 0.1f, 0.2f, 0.3f, 0.5f, 0.7f,
                                      0.7f,  0.7f,  0.7f, 0.7f, 0.6f, 0.5f, 0.3f, 0.25f};
constexpr float kAngleSquash = 0.57357645f;

// Takes 64 bits so that a sum can pass 65535 before it is clamped. With a plain cast to the 16-bit
// word, 65540 would wrap round to 4 and a nearly certain alarm would vanish.
uint16_t Saturated(int64_t value)
{
    return static_cast<uint16_t>(std::clamp<int64_t>(value, 0, 0xFFFF));
}

// A word falling by a step, to 0 when at most the step.
uint16_t Lowered(uint16_t word, uint16_t step)
{
    // The comparison comes before the subtraction because the words are unsigned: 100 lowered by
    // 256 must give 0, not a wrapped value far above kFull.
    return word <= step ? 0 : static_cast<uint16_t>(word - step);
}

template <class T>
bool Holds(CursorList<T>& list, const T& value)
{
    return list.IndexOf(value, true) >= 0;
}

// A value that is not in the list is ignored, so callers need no check of their own.
template <class T>
void RemoveFrom(CursorList<T>& list, const T& value)
{
    const int32_t index = list.IndexOf(value, true);
    if (index >= 0) list.RemoveAt(index);
}

template <class T>
std::vector<T> Snapshot(CursorList<T>& list)
{
    std::vector<T> copy;
    copy.reserve(list.GetCount());
    for (int32_t i = 0; i < static_cast<int32_t>(list.GetCount()); ++i)
        copy.push_back(*list.GetAt(i));
    return copy;
}

using WatchList = std::vector<MWElementActorNPC::WatchedElement>;

bool Watches(const WatchList& list, const MWElement* element)
{
    return std::any_of(list.begin(), list.end(),
                       [&](const auto& entry) { return entry.element == element; });
}

// Moves the element's entry to the other list, stamped with the tick; false when it was gone.
bool MoveWatched(WatchList& from, WatchList& to, MWElement* element, uint32_t stamp)
{
    const auto found = std::find_if(from.begin(), from.end(),
                                    [&](const auto& entry) { return entry.element == element; });
    if (found == from.end()) return false;
    from.erase(found);
    to.push_back({element, stamp});
    return true;
}

// Gives -1 for null and for anything that is not an actor, which matches none of the action codes
// compared here, so callers can pass an optional element unchecked.
int32_t ActionOf(const MWElement* element)
{
    if (element == nullptr || !MWElementKind::IsActor(element->kind)) return -1;
    return static_cast<const MWElementActor*>(element)->GetActionCode();
}

// Humans need health above 0 as well as a posture other than dead; for other actors the posture
// alone decides.
bool Alive(const MWElementActor* actor)
{
    if (actor->sprite->posture == MWPositionInterface::kPostureDead) return false;
    return !actor->IsHuman() || static_cast<const MWElementActorHuman*>(actor)->health > 0;
}

} // namespace

// The state of one perception tick: the best sighting so far, the extra sum of the alert step
// and what the steps leave for later ones.
class MWElementActorNPC::PerceptionTick {
public:
    // One object serves one tick, so the best sighting, the extra sum and the Opal class start
    // afresh each time. m_villain is null for an NPC that is not an MWArtificialMalignity, which
    // switches off the villain steps. Without an engine, the watch stamps are 0.
    explicit PerceptionTick(MWElementActorNPC& npc)
        : m_npc(npc), m_engine(MWEngine::Instance()),
          m_villain(dynamic_cast<MWArtificialMalignity*>(&npc)),
          m_tick(m_engine != nullptr ? m_engine->tickCounter : 0)
    {}

    void Run();

private:
    // The index is a place in the posse for a member and -1 for other kinds. The category is kept
    // because SetPCAwareness needs it when the sighting is reported at the end of the tick.
    struct Sighting {
        uint16_t score = 0;
        int32_t kind = kNone;
        int32_t index = -1;
        int32_t category = 0;
        MWElement* element = nullptr;
    };

    void Hear();
    void RatePosse();
    void RateBodies();
    void RateWatched();
    void RateCompanion();
    void RateTrail();
    void RateElementsToCheck();
    void RateTargets();
    void RateFollowed();
    void RateHollisElement();
    void RateFleeingAnimals();
    void Conclude();
    void StepAlert();
    void StepAlarmed();
    void StepOpalNear();

    // Counting: the calm word grows; a better score becomes the best sighting.
    void Count(uint16_t s, int32_t kind, int32_t index, MWElement* element, int32_t category);
    void Beat(uint16_t s, int32_t kind, int32_t index, MWElement* element, int32_t category);
    // What the NPC does on noticing each kind when not calm.
    void ReportBest();
    void ReportBody(MWElement* body);
    void ReportToCheck(MWElement* element);
    void ReportAnimal(MWElement* animal);
    void ReportWatched(MWElement* element);
    void ReportTrail();
    void GiveFlash();
    void PostWith(int32_t code, int32_t sourceKind, MWElement* element);
    void RaiseFilterEvent(MWElement* element, int32_t code);
    // A rating of any element: actors by the actor rating, the rest by the element rating.
    int32_t Rate(MWElement* element, uint16_t& s, uint32_t flags);
    int32_t OpalIndex() const;

    MWElementActorNPC& m_npc;
    MWEngine* m_engine;
    MWArtificialMalignity* m_villain;
    uint32_t m_tick;
    Sighting m_best;
    // Summed over all sightings of the tick, so two members seen openly raise the alert twice as
    // fast as one. StepAlarmed adds it to the second word.
    int32_t m_extraSum = 0;
    // Chooses the branch in StepAlarmed and StepOpalNear. 3 means no member and no Parson item was
    // seen. 0 and 1 mean that a busy NPC saw Opal and nobody else, 1 being her special state. 2
    // covers every other sighting, and a visible body also turns 0 or 1 into 2.
    int32_t m_opalClass = 3;
    // The score variable of the tick: the trail counts whatever was written last.
    uint16_t m_score = 0;
    bool m_unseenSnake = false;
    // Bodies rated this tick, seen or not. RateFollowed skips an actor found here, so the same one
    // is not rated twice.
    std::vector<MWElement*> m_ratedBodies;
};

void MWElementActorNPC::UpdatePerception()
{
    // A stunned or dead NPC keeps its words, lists and alert copy exactly as the last tick left
    // them; nothing fades meanwhile.
    if (stunned != 0 || !Alive(this)) return;
    PerceptionTick(*this).Run();
}

// The order matters. The ratings fill m_best, m_extraSum and m_opalClass, Conclude corrects them,
// and StepAlert spends them. The snake step must follow RateElementsToCheck, which sets
// m_unseenSnake, and RateFollowed must follow RateBodies, which fills m_ratedBodies.
void MWElementActorNPC::PerceptionTick::Run()
{
    Hear();
    // The copy reads 0 while the ratings and their handlers run and shows the alert state again
    // only after the step.
    m_npc.vision.alertCopy = 0;
    // Cleared before the ratings because RateFollowed may already give the flash; clearing it
    // later would lose that one. The flash thus lasts until the next tick that gets this far.
    m_npc.coneFlash = 0;
    if (m_engine != nullptr) RatePosse();
    if (m_npc.state != kStateAnyTarget) RateBodies();
    if (m_npc.scriptBound != 0 && !m_npc.IsInPauseState()) RateWatched();
    if (m_engine != nullptr) {
        RateCompanion();
        RateTrail();
    }
    RateElementsToCheck();
    RateTargets();
    RateFollowed();
    if (m_engine != nullptr) {
        RateHollisElement();
        RateFleeingAnimals();
    }
    Conclude();
    StepAlert();
    const MWElement* companion =
        m_engine != nullptr && m_engine->fenwu != nullptr ? m_engine->fenwu->companion : nullptr;
    // Written after all reports, so ReportAnimal still sees the value of the previous tick. While
    // the animal stays charmed, the repeated event is therefore held back from the second tick on.
    m_npc.animalRepeat = ActionOf(companion) == kAnimalCharmed ? 1 : 0;
    m_npc.vision.alertCopy = static_cast<uint32_t>(m_npc.alertState);
}

// ---------------------------------------------------------------------------------------------
// Counting and reporting.

void MWElementActorNPC::PerceptionTick::Beat(uint16_t s, int32_t kind, int32_t index,
                                             MWElement* element, int32_t category)
{
    // A strictly higher score is needed, so on a tie the sighting rated first stays, and a score
    // of 0 can never become the best.
    if (s <= m_best.score) return;
    m_best = {s, kind, index, category, element};
}

void MWElementActorNPC::PerceptionTick::Count(uint16_t s, int32_t kind, int32_t index,
                                              MWElement* element, int32_t category)
{
    if (m_npc.alertState == 0) {
        // Every sighting of a tick adds to the same word, so several weak ones can fill it
        // together. With a word of 6600 and a score of 100, the first sighting gives 6700; that is
        // above kSuspicious, so the next adds 300 and gives 7000.
        const int32_t add = m_npc.alertWords[0] > kSuspicious ? 3 * s : s;
        m_npc.alertWords[0] = Saturated(m_npc.alertWords[0] + add);
    }
    Beat(s, kind, index, element, category);
}

void MWElementActorNPC::PerceptionTick::PostWith(int32_t code, int32_t sourceKind,
                                                 MWElement* element)
{
    m_npc.HandleEvent(MWAIEvent::FromElement(code, sourceKind, element));
}

void MWElementActorNPC::PerceptionTick::RaiseFilterEvent(MWElement* element, int32_t code)
{
    // Makes this NPC the current script element for the length of the call, so the script's filter
    // runs on its behalf; the scope ends on return.
    CurrentScriptElement::Scope scope(&m_npc);
    m_npc.IActorNPCScript::RaiseFilterEvent(ScriptEventCall::HandleOf(element), code);
}

void MWElementActorNPC::PerceptionTick::GiveFlash()
{
    // coneFlashUsed holds the flash to one per alarm. The alert step clears it on ticks that do
    // not fill a word, and only then can another flash be given.
    if (m_npc.coneFlashUsed != 0) return;
    m_npc.coneFlash = 1;
    m_npc.coneFlashUsed = 1;
}

void MWElementActorNPC::PerceptionTick::ReportBody(MWElement* body)
{
    auto* actor = static_cast<MWElementActor*>(body);
    // An earlier handler in this tick may have removed the body between its rating and this
    // report.
    if (!Holds(m_npc.bodiesToCheck, actor)) return;
    RemoveFrom(m_npc.bodiesToCheck, actor);
    // Comes before the event, so the behaviour that handles it already finds the body in the
    // villain's own list and no longer in bodiesToCheck.
    if (m_villain != nullptr) m_villain->actorsToCheck.AddTail(actor);
    PostWith(kEventBody, MWAIEvent::kSourceElement, body);
}

void MWElementActorNPC::PerceptionTick::ReportToCheck(MWElement* element)
{
    if (!Holds(m_npc.attentionList, element)) return;
    // Removing the entry before posting makes this a single report, unless something adds the
    // element again.
    RemoveFrom(m_npc.attentionList, element);
    PostWith(kEventThing, MWAIEvent::kSourceElement6, element);
}

void MWElementActorNPC::PerceptionTick::ReportAnimal(MWElement* animal)
{
    // The first sight of the companion is reported once, until RateCompanion clears seenAnimal
    // when it is out of sight. After that, only a companion that has just become charmed is
    // reported again.
    if (m_npc.seenAnimal == 0) {
        m_npc.seenAnimal = 1;
        m_npc.PostEvent(kEventAnimal);
    } else if (ActionOf(animal) == kAnimalCharmed && m_npc.animalRepeat == 0) {
        m_npc.PostEvent(kEventAnimal);
    }
}

void MWElementActorNPC::PerceptionTick::ReportWatched(MWElement* element)
{
    if (MoveWatched(m_npc.watchedUnseen, m_npc.watchedSeen, element, m_tick))
        RaiseFilterEvent(element, kWatchedSeen);
}

void MWElementActorNPC::PerceptionTick::ReportTrail()
{
    // trailSeen stops a repeat while the trail stays in view, and RateTrail clears it once the
    // rated point is out of sight. trailReported is not cleared there, so unlit dots are not
    // looked at again.
    if (m_npc.trailSeen != 0 || m_engine == nullptr) return;
    m_npc.trailSeen = 1;
    m_npc.trailReported = 1;
    const MWPowderMark& marks = m_engine->powderMarks;
    // With at least one burning front the event carries no element; an unlit trail is reported as
    // a thing to check, with its charge as the source.
    if (marks.fronts.GetCount() != 0)
        m_npc.PostEvent(kEventBurningTrail);
    else
        PostWith(kEventThing, MWAIEvent::kSourceElement6, marks.charge);
}

// Acts on one sighting only. In the calm state the others have merely helped to fill the word;
// they stay in their lists and compete again next tick. kExtra and kNone need no report.
void MWElementActorNPC::PerceptionTick::ReportBest()
{
    switch (m_best.kind) {
    case kMember: m_npc.SetPCAwareness(m_best.index, m_best.category); break;
    case kBody: ReportBody(m_best.element); break;
    case kToCheck: ReportToCheck(m_best.element); break;
    case kAnimal: ReportAnimal(m_best.element); break;
    case kWatched: ReportWatched(m_best.element); break;
    case kTrail: ReportTrail(); break;
    default: break;
    }
}

int32_t MWElementActorNPC::PerceptionTick::Rate(MWElement* element, uint16_t& s, uint32_t flags)
{
    // The flags reach actors only, since the element rating takes none.
    if (element != nullptr && MWElementKind::IsActor(element->kind))
        return m_npc.RateActorVisibility(static_cast<MWElementActor*>(element), &s, nullptr, flags);
    return m_npc.RateElementVisibility(element, &s);
}

// Gives -1 without an engine, without Opal, or when she is not in the posse list.
int32_t MWElementActorNPC::PerceptionTick::OpalIndex() const
{
    if (m_engine == nullptr || m_engine->opal == nullptr) return -1;
    for (uint32_t i = 0; i < m_engine->posseList.GetCount(); ++i)
        if (m_engine->GetPlayerCharacter(i) == m_engine->opal) return static_cast<int32_t>(i);
    return -1;
}

// ---------------------------------------------------------------------------------------------
// Steps 1 to 12: what the NPC hears and sees.

void MWElementActorNPC::PerceptionTick::Hear()
{
    if (m_engine != nullptr) {
        for (uint32_t i = 0; i < m_engine->posseList.GetCount(); ++i)
            if (MWElementActorPC* member = m_engine->GetPlayerCharacter(i))
                m_npc.SetPCInSight(static_cast<int32_t>(i),
                                   m_npc.GetHeardLevel(member->footstepNoise));
    }
    const uint16_t level = m_npc.GetHeardLevel(gCoveringNoise);
    const uint8_t was = m_npc.heardCoveringNoise;
    m_npc.heardCoveringNoise = level != 0 ? 1 : 0;
    // The noise is reported on the tick in which it becomes audible. While it goes on, the stored
    // byte holds back further events; a tick without it clears the byte and allows a new one.
    if (was != 0 || level == 0) return;
    MWAIEvent event = MWAIEvent::Bare(kEventNoise);
    event.sourceKind = MWAIEvent::kSourceStimulus;
    event.location = gCoveringNoise.place;
    event.stimulusType = static_cast<int32_t>(gCoveringNoise.type);
    event.range = level;
    event.intensity = gCoveringNoise.height;
    event.index = gCoveringNoise.posseIndex;
    event.actorVisible = gCoveringNoise.sourceHidden;
    m_npc.HandleEvent(event);
}

void MWElementActorNPC::PerceptionTick::RatePosse()
{
    const auto count = static_cast<int32_t>(m_engine->posseList.GetCount());
    const uint16_t vigilance = m_npc.GetVigilance();
    // The pass with i equal to count stands for the Parson item, not for a member. With the
    // invisibility switch on, the loop starts there and skips all members, but the item is still
    // rated.
    for (int32_t i = PosseInvisibilitySwitch() != 0 ? count : 0; i <= count; ++i) {
        MWElement* member = nullptr;
        int32_t category = 0;
        m_score = 0;
        if (i < count) {
            MWElementActorPC* pc = m_engine->GetPlayerCharacter(static_cast<uint32_t>(i));
            if (pc == nullptr) continue;
            member = pc;
            const bool isOpal = pc == m_engine->opal;
            // At attention level 1 a member counts only for a villain, and only during an alerting
            // action. Opal gets past all these conditions while she is in her special state or
            // while the fourth word is still running, so that her sighting can carry on what it
            // began.
            const bool counts =
                (Alive(pc) && !pc->IsIgnoredByPerception() &&
                 (m_npc.attentionLevel != 1 ||
                  (m_villain != nullptr && pc->IsInAlertingAction()))) ||
                (isOpal && (pc->actorState == kOpalSpecialState || m_npc.alertWords[3] != 0));
            if (counts) category = m_npc.RateActorVisibility(pc, &m_score, nullptr, 0);
            // Discards the rating after it was made, so a member whose planting order has started
            // goes unseen and adds nothing.
            if (pc->GetActionCode() == kPlantingAction && pc->orderStatus == kStatusStarted) {
                category = 0;
                m_score = 0;
            }
            if (category != 0) {
                // The list could be longer than the array of places, so the index is checked
                // before the write.
                if (i < kPosseSize) pc->sprite->GetLocation(m_npc.lastKnownPlaces[i]);
                if (pc->IsInAlertingAction() && m_npc.attentionLevel >= 1 &&
                    m_npc.attentionLevel <= 3)
                    m_npc.attentionLevel = 4;
                // Opal gets a class of her own only as the first one seen, and only by a busy NPC.
                // Any further visible member takes the else branch and makes it 2, whichever of
                // them came first.
                if (m_opalClass == 3 && isOpal && m_npc.IsBusy())
                    m_opalClass = pc->actorState == kOpalSpecialState ? 1 : 0;
                else
                    m_opalClass = 2;
                const int32_t action = pc->GetActionCode();
                // A full third word also ends the rating of the Parson item below, which needs it
                // under kFull.
                if (action == 51 || action == 52) m_npc.alertWords[2] = kFull;
                if (action == 100 || action == 238) m_npc.seesState3 = 1;
                if (isOpal && pc->IsOpalSpecialActive() && pc->IsInAlertingAction())
                    m_npc.seesThroughOpal = 1;
            }
        } else {
            member = gPosseItems[PosseItemParson];
            if (member != nullptr && m_npc.alertWords[2] < kFull && m_npc.attentionLevel != 1)
                category = m_npc.RateElementVisibility(member, &m_score);
            if (category != 0) {
                m_opalClass = 2;
                if (m_npc.alertState != 0) {
                    // The growth depends on both vigilance and score. Vigilance 100 and score 400
                    // give 100 * 400 * 0.005 = 200 a tick, so an empty word is full on the 41st.
                    // From then on the item is no longer rated, so the comrades event is not
                    // posted again while the word stays full.
                    const auto grown = static_cast<int64_t>(static_cast<float>(vigilance) *
                                                            static_cast<float>(m_score) * 0.005f);
                    m_npc.alertWords[2] = Saturated(m_npc.alertWords[2] + grown);
                    if (m_npc.alertWords[2] >= kFull) {
                        m_npc.alertWords[2] = kFull;
                        m_npc.PostEvent(kEventComrades);
                        m_npc.AlertVillainsInRange();
                    }
                }
            }
        }
        // In the calm state a visible member only feeds the word; awareness waits until ReportBest
        // picks the sighting. An unseen member loses its awareness at once.
        if (m_npc.alertState == 0) {
            Count(m_score, kMember, i, member, category);
            if (category == 0) m_npc.SetPCAwareness(i, 0);
            continue;
        }
        if ((m_npc.alertState == 1 || m_npc.alertState == 5) && category == 2) {
            // Category 2 is passed on as awareness 1 for now, while the extra sum drives the
            // second word. The full category follows when that word fills and ReportBest passes on
            // the one kept in m_best.
            m_npc.SetPCAwareness(i, 1);
            if (ActionOf(member) == kCrawlingAction) {
                // Crawling raises the alarm far more slowly. At vigilance 100 it adds 10 + 60 = 70
                // a tick, against (100 + 400) * 2 = 1000 for other actions. From an empty second
                // word that is 118 ticks against 9.
                m_extraSum += static_cast<int32_t>(static_cast<float>(vigilance) * 0.1f + 60.0f);
            } else {
                m_extraSum += (vigilance + 400) * 2;
                // Lifts this sighting above most rivals for the best one. It is applied after the
                // growth of the words, so it affects the ranking alone.
                m_score = Saturated(m_score + 1999);
            }
        } else {
            m_npc.SetPCAwareness(i, category);
        }
        Beat(m_score, kMember, i, member, category);
    }
}

void MWElementActorNPC::PerceptionTick::RateBodies()
{
    for (MWElementActor* body : Snapshot(m_npc.bodiesToCheck)) {
        if (!Holds(m_npc.bodiesToCheck, body)) continue;
        // An entry in another posture is dropped when it is not human, or is a human neither
        // stunned nor out of health. A human who is down but in another posture stays listed and
        // is tried again next tick.
        if (!IsOneOf(body->sprite->posture, kBodyStates)) {
            const auto* human = body->IsHuman() ? static_cast<MWElementActorHuman*>(body) : nullptr;
            if (human == nullptr || (human->stunned == 0 && human->health > 0))
                RemoveFrom(m_npc.bodiesToCheck, body);
            continue;
        }
        m_ratedBodies.push_back(body);
        const int32_t category = m_npc.RateActorVisibility(body, &m_score, nullptr, 1);
        if (category == 0) continue;
        if (m_opalClass != 3) m_opalClass = 2;
        // The calm NPC must fill its word before it reacts; in other states the body is reported
        // at once and does not enter the contest for the best sighting.
        if (m_npc.alertState == 0)
            Count(m_score, kBody, -1, body, category);
        else
            ReportBody(body);
    }
}

void MWElementActorNPC::PerceptionTick::RateWatched()
{
    std::vector<MWElement*> unseen;
    for (const WatchedElement& entry : m_npc.watchedUnseen) unseen.push_back(entry.element);
    for (MWElement* element : unseen) {
        // Null entries are left where they are and are not rated.
        if (element == nullptr || !Watches(m_npc.watchedUnseen, element)) continue;
        const int32_t category = Rate(element, m_score, 0);
        if (category == 0) continue;
        if (m_npc.alertState == 0)
            Count(m_score, kWatched, -1, element, category);
        else
            ReportWatched(element);
    }
    // While a watched element leads the tick, the check for lost ones is put off, so a tick does
    // not mix both kinds of change.
    if (m_best.kind == kWatched) return;
    std::vector<MWElement*> seen;
    for (const WatchedElement& entry : m_npc.watchedSeen) seen.push_back(entry.element);
    for (MWElement* element : seen) {
        if (!Watches(m_npc.watchedSeen, element)) continue;
        uint16_t ignored = 0;
        // A null entry counts as lost: it is moved to the unseen list with the lost code, and the
        // first loop then passes over it. The score goes to a local, so this check does not
        // disturb m_score.
        if (element != nullptr && Rate(element, ignored, 0) != 0) continue;
        if (MoveWatched(m_npc.watchedSeen, m_npc.watchedUnseen, element, m_tick))
            RaiseFilterEvent(element, kWatchedLost);
    }
}

void MWElementActorNPC::PerceptionTick::RateCompanion()
{
    MWElement* animal = m_engine->fenwu != nullptr ? m_engine->fenwu->companion : nullptr;
    // An inactive or absent companion leaves seenAnimal as it is; losing sight of it is reported
    // only for one that was rated and not seen.
    if (animal == nullptr || animal->active == 0) return;
    if (m_npc.RateAnimalVisibility(animal, &m_score)) {
        if (m_npc.alertState == 0)
            Count(m_score, kAnimal, -1, animal, 1);
        else
            ReportAnimal(animal);
    } else if (m_npc.seenAnimal != 0) {
        m_npc.seenAnimal = 0;
        m_npc.PostEvent(kEventAnimalGone);
    }
}

void MWElementActorNPC::PerceptionTick::RateTrail()
{
    MWPowderMark& marks = m_engine->powderMarks;
    const MWPowderDot* point = nullptr;
    // A burning trail is looked at even after its unlit dots were reported: the fire is news.
    if (marks.fronts.GetCount() == 0) {
        if (m_npc.trailReported == 0) point = marks.GetDotAt(0);
    } else {
        point = *marks.fronts.GetAt(0);
    }
    if (point == nullptr) return;
    if (!m_npc.RatePointVisibility(point->worldPosition)) {
        m_npc.trailSeen = 0;
        return;
    }
    // The point rating yields no score, so m_score still holds that of an earlier step. Moving
    // this step changes how fast a trail fills the calm word.
    if (m_npc.alertState == 0)
        Count(m_score, kTrail, -1, marks.charge, 1);
    else
        ReportTrail();
}

void MWElementActorNPC::PerceptionTick::RateElementsToCheck()
{
    for (MWElement* element : Snapshot(m_npc.attentionList)) {
        if (!Holds(m_npc.attentionList, element)) continue;
        const int32_t category = m_npc.RateElementVisibility(element, &m_score);
        if (category == 0) {
            const auto* object = element != nullptr && MWElementKind::IsObject(element->kind)
                                     ? dynamic_cast<const MWElementObject*>(element)
                                     : nullptr;
            // A snake still waiting on the attention list, but out of sight, keeps
            // RateHollisElement from acting this tick.
            if (object != nullptr && object->subtype == kSnakeObject) m_unseenSnake = true;
            continue;
        }
        if (m_npc.alertState == 0)
            Count(m_score, kToCheck, -1, element, category);
        else
            ReportToCheck(element);
    }
}

// Reports at most one target a tick, the first visible one in list order. It touches neither the
// calm word nor the best sighting, and the others keep their turn for later ticks.
void MWElementActorNPC::PerceptionTick::RateTargets()
{
    for (MWElement* target : Snapshot(m_npc.targetsInRange)) {
        if (!Holds(m_npc.targetsInRange, target)) continue;
        if (target == nullptr || !MWElementKind::IsActor(target->kind)) continue;
        if (m_npc.RateActorVisibility(static_cast<MWElementActor*>(target), &m_score, nullptr, 0) ==
            0)
            continue;
        RemoveFrom(m_npc.targetsInRange, target);
        PostWith(kEventTarget, MWAIEvent::kSourceElement, target);
        return;
    }
}

void MWElementActorNPC::PerceptionTick::RateFollowed()
{
    MWElement* followed = m_npc.followedActor;
    if (followed == nullptr ||
        std::find(m_ratedBodies.begin(), m_ratedBodies.end(), followed) != m_ratedBodies.end())
        return;
    if (Rate(followed, m_score, 0) == 0) return;
    MWAIEvent event = MWAIEvent::FromElement(kEventFollowed, MWAIEvent::kSourceElement, followed);
    // The queue is global and the event is handled later, so it must carry its recipient. Clearing
    // followedActor below makes this a single report.
    event.recipient = &m_npc;
    gDeferredEvents.AddTail(event);
    GiveFlash();
    m_npc.followedActor = nullptr;
}

void MWElementActorNPC::PerceptionTick::RateHollisElement()
{
    MWElement* snake = m_engine->hollis != nullptr ? m_engine->hollis->personalObject : nullptr;
    if (snake == nullptr || snake->active == 0 || m_unseenSnake || m_npc.alertState != 1) return;
    if (m_npc.RateElementVisibility(snake, &m_score) == 0) return;
    const auto* object = dynamic_cast<const MWElementObject*>(snake);
    const uint32_t animation = object != nullptr ? object->animationId : 0;
    // At vigilance 100 this is (100 + 10) * 2 = 220. A resting snake adds nothing and, with a
    // score of 0, cannot become the best sighting; a biting one counts for a whole word.
    int32_t amount = static_cast<int32_t>((m_npc.GetVigilance() + 10) * 2);
    if (animation == kSnakeResting) amount = 0;
    if (animation == kSnakeBiting[0] || animation == kSnakeBiting[1]) amount = kFull;
    m_extraSum += amount;
    // If the snake stays the best sighting, StepAlarmed leaves the second word alone and the sum
    // goes unused. The amount counts only when a member outscores it.
    Beat(Saturated(amount), kExtra, -1, snake, 1);
}

void MWElementActorNPC::PerceptionTick::RateFleeingAnimals()
{
    if (m_villain == nullptr) return;
    std::vector<MWElement*>& seen = m_npc.seenAnimals;
    for (MWElementActorAnimal* animal : std::vector<MWElementActorAnimal*>(m_engine->animalList)) {
        // The flag byte of an animal: a horse's stray byte, 0 for every other animal.
        const auto* horse = dynamic_cast<const MWElementActorHorse*>(animal);
        if (horse == nullptr || horse->stray == 0) continue;
        uint16_t ignored = 0;
        const bool sees = m_npc.RateAnimalVisibility(animal, &ignored);
        const auto at = std::find(seen.begin(), seen.end(), animal);
        // An event marks the start of a sighting. The entry is added before the event goes out,
        // and is erased when the animal is out of sight, so that it can be reported anew.
        if (sees && at == seen.end()) {
            seen.push_back(animal);
            PostWith(kEventFleeingAnimal, MWAIEvent::kSourceElement9, animal);
        } else if (!sees && at != seen.end()) {
            seen.erase(at);
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Steps 13 and 14: the best sighting and the alert step.

void MWElementActorNPC::PerceptionTick::Conclude()
{
    m_npc.bestScore = m_best.score;
    // A handler may have ended the busy state since Opal was rated. An NPC that is not busy has no
    // use for the fourth word or for classes 0 and 1, so she is treated like any other member.
    if (m_npc.IsBusy()) return;
    m_npc.alertWords[3] = 0;
    if (m_opalClass != 3) m_opalClass = 2;
}

void MWElementActorNPC::PerceptionTick::StepAlert()
{
    uint16_t* words = m_npc.alertWords;
    switch (m_npc.alertState) {
    case 0:
        if (words[0] >= kFull) {
            // Held one short of full, so if the NPC stays calm, any further sighting fills it on
            // the next tick and is reported again. The flash is not repeated, because
            // coneFlashUsed stays set.
            words[0] = kAlmostFull;
            GiveFlash();
            ReportBest();
        } else {
            m_npc.coneFlashUsed = 0;
            if (m_best.score == 0) {
                if (words[0] <= 8)
                    words[0] = 0;
                else
                    words[0] = static_cast<uint16_t>(words[0] - (words[0] <= 4096 ? 8 : 3));
            } else {
                m_npc.rePlan = 0;
                m_npc.sightingByte = 1;
            }
        }
        break;
    case 1:
    case 3:
    case 4: StepAlarmed(); break;
    case 5: StepOpalNear(); break;
    // State 2 and any unlisted state are left alone, including their words.
    default: return;
    }
    // A report above may have changed the alert state, so the words are fitted to the state as it
    // is now, not to the one the switch started from.
    m_npc.NormaliseAlertCountdowns();
}

void MWElementActorNPC::PerceptionTick::StepAlarmed()
{
    const uint16_t second = m_npc.alertWords[1];
    const uint16_t fourth = m_npc.alertWords[3];
    if (m_best.kind == kExtra) {
        if (fourth != 0) m_npc.alertWords[3] = Lowered(fourth, 256);
        m_npc.coneFlashUsed = 0;
        return;
    }
    MWOpal* opal = m_engine != nullptr ? m_engine->opal : nullptr;
    // Used by both alarm branches. The state changes before the event, so its handler already
    // finds state 5. alarmReport is cleared after it, so a value set by the handler does not speed
    // up the next step.
    auto raiseAlarm = [&] {
        m_npc.SetPCAwareness(m_best.index, m_best.category);
        m_npc.SetAlertState(5, false);
        PostWith(kEventOpalAlarm, MWAIEvent::kSourcePlayerCharacter, opal);
        m_npc.alarmReport = 0;
    };
    switch (m_opalClass) {
    case 0: {
        const bool disguised =
            opal != nullptr && opal->IsOpalSpecialActive() && m_npc.seesThroughOpal == 0;
        const int32_t extra = m_npc.attentionLevel == 1 || disguised ? 0 : m_extraSum;
        const int32_t s = second + extra;
        // This class keeps a running fourth word growing but does not start one; only class 1 does
        // that.
        const int32_t f = fourth != 0 ? fourth + 2048 : 0;
        if (s >= kFull) {
            m_npc.SetAlertCountdowns(kAlmostFull, 0);
            GiveFlash();
            // The second word alone is enough here, so the NPC recognises the best sighting
            // directly and state 5 is not entered.
            ReportBest();
        } else if (s + f >= kFull) {
            // With second 5000, extra 1000 and fourth 500, s is 6000 and f is 2548. Together they
            // pass 8192, so 6000 and 2191 are set. In state 5 the final fitting then makes the
            // pair add up to 8192.
            m_npc.SetAlertCountdowns(static_cast<uint16_t>(s),
                                     static_cast<uint16_t>(kAlmostFull - s));
            raiseAlarm();
            m_npc.coneFlashUsed = 0;
        } else {
            m_npc.SetAlertCountdowns(static_cast<uint16_t>(s), static_cast<uint16_t>(f));
            m_npc.coneFlashUsed = 0;
        }
        break;
    }
    case 1:
        // With the second word at 0, the fourth goes to 2048, 4096 and 6144, and the fourth tick
        // raises the alarm. A higher second word brings it sooner.
        if (fourth + 2048 + second < kFull) {
            m_npc.SetAlertCountdowns(second, static_cast<uint16_t>(fourth + 2048));
            m_npc.coneFlashUsed = 0;
        } else {
            GiveFlash();
            raiseAlarm();
        }
        break;
    case 2:
        // The fourth word must run out before the second may grow. At 256 a tick, 2048 holds the
        // second word still for 8 ticks.
        if (fourth != 0) {
            m_npc.SetAlertCountdowns(second, Lowered(fourth, 256));
            m_npc.coneFlashUsed = 0;
        } else if (second + m_extraSum >= kFull) {
            m_npc.SetAlertCountdowns(kAlmostFull, 0);
            GiveFlash();
            ReportBest();
        } else {
            m_npc.SetAlertCountdowns(static_cast<uint16_t>(second + m_extraSum), 0);
            m_npc.coneFlashUsed = 0;
        }
        break;
    default:
        m_npc.coneFlashUsed = 0;
        // With nobody seen, both words fade by 20 a tick; a second word of 8191 takes 410 ticks to
        // reach 0.
        m_npc.SetAlertCountdowns(Lowered(second, 20), Lowered(fourth, 20));
        break;
    }
}

void MWElementActorNPC::PerceptionTick::StepOpalNear()
{
    const uint16_t second = m_npc.alertWords[1];
    const uint16_t fourth = m_npc.alertWords[3];
    // Someone or something besides Opal was seen, so the NPC drops back to state 1. The second
    // word keeps what it gained.
    if (m_opalClass == 2) {
        m_npc.SetAlertState(1, false);
        m_npc.SetAlertCountdowns(second, Lowered(fourth, 256));
        m_npc.coneFlashUsed = 0;
        return;
    }
    if (m_opalClass == 3) {
        if (!m_npc.IsBehaviour99Or100()) m_npc.SetAlertState(1, false);
        return;
    }
    MWOpal* opal = m_engine != nullptr ? m_engine->opal : nullptr;
    m_npc.SetPCAwareness(OpalIndex(), m_best.category);
    float a = 8.0f;
    // A set alarmReport overrides her movement and gives the fastest step of all.
    if (m_npc.alarmReport != 0) {
        a = 256.0f;
    } else if (opal != nullptr && m_opalClass == 0) {
        const int32_t action = opal->GetActionCode();
        const VCGeoVector2D towards = m_npc.GetPosition2D().VectorFrom(opal->GetPosition2D());
        // Walking towards the NPC counts 21, walking away 8, running 112 either way. From a fourth
        // word of 2192, state 2 comes on the 105th tick at 21 and on the 20th at 112.
        if (action == kWalking)
            a = opal->GetFacingVector().Dot(towards) > 0.0f ? 21.0f : 8.0f;
        else if (action == kRunning)
            a = 112.0f;
    } else if (opal != nullptr) {
        const VCGeoVector2D towards = m_npc.GetPosition2D().VectorFrom(opal->GetPosition2D());
        const int32_t direction = towards.GetDirection16(kAngleSquash);
        // Adding 32 keeps the left side of % from going negative. Direction 3 against a facing of
        // 14 gives 21, so entry 5: 8 * 0.3 = 2.4, cut to 2. Entries of 0.1 give 0.8 and so no step
        // at all.
        a = 8.0f *
            kApproachTable[(direction - static_cast<int32_t>(opal->sprite->direction) + 32) % 16];
    }
    if (m_npc.attentionLevel == 1) a = 0.0f;
    if (m_npc.attentionLevel == 2) a /= 2.0f;
    const bool disguised =
        opal != nullptr && opal->IsOpalSpecialActive() && m_npc.seesThroughOpal == 0;
    if (disguised) a = 0.0f;
    const auto amount = static_cast<int32_t>(a);
    // What the second word gains the fourth loses, so the sum stays at 8192. The comparison comes
    // first because the fourth word is unsigned and must not go below 0.
    if (amount < fourth) {
        m_npc.SetAlertCountdowns(Saturated(second + amount),
                                 static_cast<uint16_t>(fourth - amount));
        return;
    }
    // The fourth word is used up: state 2 begins with a full second word, and later ticks leave
    // the words alone. If her special is active it is marked as seen through, so it no longer
    // counts as a disguise here.
    m_npc.SetAlertState(2, false);
    m_npc.SetAlertCountdowns(kFull, 0);
    if (opal != nullptr && opal->IsOpalSpecialActive()) m_npc.seesThroughOpal = 1;
    m_npc.PostEvent(kEventOpalSeenThrough);
}

// Restores the limits that belong to each state. The first word is full in states 1, 2, 3 and 5
// and below full in state 0; state 4 has no rule and keeps its words.
void MWElementActorNPC::NormaliseAlertCountdowns()
{
    uint16_t* w = alertWords;
    switch (alertState) {
    case 0:
        w[0] = std::min(w[0], kAlmostFull);
        w[1] = 0;
        w[3] = 0;
        break;
    case 1:
        w[0] = kFull;
        // In state 1 the two words together stay below full, and the second gives way: 6000 and
        // 3000 become 5191 and 3000.
        if (w[1] + w[3] >= kFull) w[1] = Lowered(kAlmostFull, w[3]);
        break;
    case 2:
        w[0] = kFull;
        w[1] = kFull;
        w[3] = 0;
        break;
    case 3:
        w[0] = kFull;
        w[1] = std::min(w[1], kAlmostFull);
        w[3] = 0;
        break;
    case 5:
        w[0] = kFull;
        w[1] = std::min(w[1], kAlmostFull);
        // The fourth word is what the second still lacks, so in state 5 it is at least 1 and
        // StepOpalNear can simply move amounts from one to the other.
        w[3] = static_cast<uint16_t>(kFull - w[1]);
        break;
    default: break;
    }
}
