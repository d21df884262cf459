// The recording natives whose steps need no walk: camera, selection, cut-scene and dialogue
// steps for the engine, and the steps of one actor on the spot.
#include "ScriptAPI/ScriptSequenceRecording.h"

#include "AI/MWSequence.h"
#include "AI/MWSequenceElement.h"
#include "AI/MWStepCommands.h"
#include "Elements/MWElement.h"
#include "Elements/MWElementActor.h"
#include "Elements/MWElementKind.h"
#include "Elements/MWElementMobile.h"
#include "Elements/MWSprite.h"
#include "ScriptAPI/ScriptSequenceRecordingState.h"
#include "World/MWEngine.h"
#include "World/MWSectorMotionArea.h"

#include <iterator>

using namespace ScriptRecording;

namespace {

// The highest line a human can be made to speak, plus one.
constexpr int32_t kSpeakLineCount = 58;
// The lowest event number a script may raise.
constexpr int32_t kFirstCustomEvent = 1000;
// The action code of a zoom step.
constexpr int32_t kZoomAction = 189;
// The hit of RecordAction's id 7: its second parameter.
constexpr uint16_t kActionHitValue = 20;
// The walk and run codes of a seek step.
constexpr int32_t kSeekWalk = MWActionCode::kWalk;
// The seek natives test the style only against 1, so 0, 2 or a negative style all give a run.
constexpr int32_t kSeekRun = MWActionCode::kRun;

// A step of the command alone, when a recording is open.
bool AppendPlainStep(int line, const char* message, int32_t command)
{
    // The line number is the calling native's, so a refusal is reported at that native and not at
    // this helper.
    if (!CheckOpen(line, message)) return false;
    // The acting element is null because the step is meant for the engine; parameter and flags
    // keep their defaults of 0.
    AppendCodes(command, nullptr);
    return true;
}

// The engine reads a flag step's byte from its second flag, the action availability step's
// action from its first 16-bit value: both are filled besides the step's own fields.
MWSequenceElement* AppendFlagStep(int32_t command, MWElement* actor, int32_t parameter, bool flag)
{
    // For action 3 with a true flag the step gets parameter 3, both flags 1 and a 16-bit value of
    // 3.
    MWSequenceElement* step = AppendCodes(command, actor, parameter, flag ? 1 : 0, flag ? 1 : 0);
    // The cast keeps the low 16 bits, so this value matches the parameter only from 0 to 65535:
    // 65536 would leave 0 here.
    step->valueA = static_cast<uint16_t>(parameter);
    return step;
}

// Shared by the scroll and jump natives, which differ only in command and value. A closed
// recording or a location that is not a point is reported and leaves the sequence as it was.
bool CameraPointStep(int line, MWLocationHandle location, int32_t command, int32_t value)
{
    if (!CheckOpen(line, kFireAtMessage)) return false;
    MWLocation point;
    if (!PointOf(location, point)) {
        Error(line, "Script Error: Wrong kind of location for this operation");
        return false;
    }
    // The sequence owns the step from this call on, so it comes after the last check: a return
    // between here and the fill would leave an unfilled step in the recording.
    MWSequenceElement* step = Append();
    // Level() is read and not moved on, so further steps recorded this way share the same level
    // until something else changes it. The value is cut to its low 16 bits.
    step->SetPointTargetParams4(Level(), command, nullptr, point.GetPoint(), nullptr,
                                static_cast<uint16_t>(value), 0, 0, 0);
    return true;
}

// Steps of the mobile with that index in the mission's mobile list.
void MobileStep(int line, int32_t index, int32_t command)
{
    // Checked first, so with no recording open the report is about the recording, even when the
    // index is wrong as well.
    if (!CheckOpen(line, kSequenceMessage)) return;
    MWEngine* engine = MWEngine::Instance();
    // The null engine is ruled out before its list is read, and a negative index before the cast
    // to an unsigned size. With three mobiles, 0 to 2 pass and 3 is reported. A null engine gives
    // the same report as a bad index.
    if (engine == nullptr || index < 0 || static_cast<size_t>(index) >= engine->mobileList.size()) {
        Error(line, "Script Error: Trying to acces an invalid mobile index (%d).", index);
        return;
    }
    // The index is resolved while recording: the step is given the element itself, so it does not
    // depend on the list's order later on.
    AppendCodes(command, engine->mobileList[static_cast<size_t>(index)]);
}

// Accepts null and answers false for it, so the result of ElementOf can be passed in without a
// test of its own.
bool IsActorOrTarget(const MWElement* element)
{
    return element != nullptr &&
           (MWElementKind::IsActor(element->kind) || MWElementKind::IsTarget(element->kind));
}

// Common body of the three animation natives: the animation number becomes the step's parameter.
// With `targetsToo` set, targets are accepted as well as actors; without it, actors alone.
bool PlayAnimStep(int line, MWElementHandle handle, int32_t animation, int32_t command,
                  bool targetsToo, const char* message)
{
    if (!CheckOpen(line, kPlayAnimMessage)) return false;
    MWElement* element = ElementOf(handle);
    const bool fits = targetsToo ? IsActorOrTarget(element)
                                 : element != nullptr && MWElementKind::IsActor(element->kind);
    if (!fits) {
        // The message goes in as an argument of "%s", not as the format, so a percent sign in it
        // would be printed and not interpreted.
        Error(line, "%s", message);
        return false;
    }
    AppendCodes(command, element, animation);
    return true;
}

// The passage of that number in the list of the area the actor stands in; null when none.
MWConnection* PassageOf(const MWElementActor& actor, int32_t number)
{
    // The cast gives null when the area is of another type, and also when the pointer is null
    // already; both end as "no passage". The actor must have a sprite, since it is read without a
    // test.
    auto* area = dynamic_cast<MWSectorMotionArea*>(actor.sprite->motionArea);
    // The negative test comes before the unsigned cast. In an area with two passages, 0 and 1 are
    // found and 2 gives null.
    if (area == nullptr || number < 0 ||
        static_cast<uint32_t>(number) >= area->connections.GetCount())
        return nullptr;
    // GetAt gives the address of the list's entry, so one dereference yields the passage pointer
    // stored there.
    return *area->connections.GetAt(number);
}

} // namespace

namespace ScriptNatives {

// ---------------------------------------------------------------------------------------------
// Steps for the engine

bool RecordCameraScroll(MWLocationHandle location)
{
    // Records the same step as RecordCameraScrollTimed with a value of 0.
    return CameraPointStep(__LINE__, location, MWStepCommand::kCameraScroll, 0);
}

bool RecordCameraScrollTimed(MWLocationHandle location, int32_t value)
{
    return CameraPointStep(__LINE__, location, MWStepCommand::kCameraScroll, value);
}

bool RecordCameraJump(MWLocationHandle location)
{
    return CameraPointStep(__LINE__, location, MWStepCommand::kCameraJump, 0);
}

bool RecordSetZoom(float zoom)
{
    if (!CheckOpen(__LINE__, kFireAtMessage)) return false;
    MWSequenceElement* step = Append();
    // The zoom travels in the float argument. The step has no acting element, and its point is a
    // plain (0, 0).
    step->SetPointAction(Level(), MWStepCommand::kZoom, nullptr, VCGeoPoint2D(0.0f, 0.0f),
                         kZoomAction, nullptr, zoom, 0, 0);
    return true;
}

bool RecordFocusCamera(MWElementHandle element)
{
    if (!CheckOpen(__LINE__, kSequenceMessage)) return false;
    MWElementActor* actor = ActorOf(element);
    if (actor == nullptr) {
        Error(__LINE__, "%s", kIllegalMoveActor);
        return false;
    }
    MWSequenceElement* step = Append();
    // The actor goes in as the target and the acting element stays null: the step is the engine's,
    // and the actor is only what it is about.
    step->SetTargetParams3(Level(), MWStepCommand::kCameraFocus, nullptr, actor, 0, 0, 0);
    return true;
}

bool RecordStopCamera()
{
    return AppendPlainStep(__LINE__, kSequenceMessage, MWStepCommand::kCameraStop);
}

bool RecordLockSelection()
{
    return AppendPlainStep(__LINE__, kFireAtMessage, MWStepCommand::kLockSelection);
}

bool RecordUnlockSelection()
{
    return AppendPlainStep(__LINE__, kFireAtMessage, MWStepCommand::kUnlockSelection);
}

bool RecordStartCutScene()
{
    return AppendPlainStep(__LINE__, kSequenceMessage, MWStepCommand::kCutSceneStart);
}

bool RecordEndCutScene()
{
    return AppendPlainStep(__LINE__, kSequenceMessage, MWStepCommand::kCutSceneEnd);
}

bool RecordPlayDialogue(int32_t dialogue)
{
    if (!CheckOpen(__LINE__, kSequenceMessage)) return false;
    // The dialogue number is the step's parameter and is recorded as given, without a range check
    // here.
    AppendCodes(MWStepCommand::kDialogue, nullptr, dialogue);
    return true;
}

bool RecordScriptCall(int32_t value)
{
    if (!CheckOpen(__LINE__, kSequenceMessage)) return false;
    // The value becomes the parameter of an engine wait step; nothing is called while recording.
    AppendCodes(MWStepCommand::kEngineWait, nullptr, value);
    return true;
}

bool RecordKind9Step(bool flag)
{
    if (!CheckOpen(__LINE__, kFireAtMessage)) return false;
    // Only the first flag is filled and the second stays 0, unlike the steps built by
    // AppendFlagStep, which set both.
    AppendCodes(MWStepCommand::kScriptFlag, nullptr, 0, flag ? 1 : 0);
    return true;
}

void RecordElementKind173(int32_t mobileIndex)
{
    // Nothing is returned to the script, so a closed recording or a bad index shows only in the
    // report.
    MobileStep(__LINE__, mobileIndex, MWStepCommand::kMobileMoveOn);
}

void RecordElementKind174(int32_t mobileIndex)
{
    MobileStep(__LINE__, mobileIndex, MWStepCommand::kMobileStop);
}

bool RecordStubStep(int32_t) { return false; }

// ---------------------------------------------------------------------------------------------
// Steps of one actor on the spot

bool RecordActionAvailability(MWElementHandle element, int32_t action, bool flag)
{
    if (!CheckOpen(__LINE__, kSequenceMessage)) return false;
    MWElementActor* actor = ActorOf(element);
    if (actor == nullptr) {
        Error(__LINE__,
              "Script Error: You tried to create a action available sequence with an illegal "
              "actor");
        return false;
    }
    AppendFlagStep(MWStepCommand::kActionAvailability, actor, action, flag);
    return true;
}

bool RecordActivation(MWElementHandle element, bool flag)
{
    if (!CheckOpen(__LINE__, kSequenceMessage)) return false;
    MWElementActor* actor = ActorOf(element);
    if (actor == nullptr) {
        Error(__LINE__,
              "Script Error: You tried to create a action available sequence with an illegal "
              "actor");
        return false;
    }
    // Activation has no number to carry, so both the parameter and the 16-bit value are 0 and the
    // flag alone tells the two cases apart.
    AppendFlagStep(MWStepCommand::kActivation, actor, 0, flag);
    return true;
}

bool RecordLockAI(MWElementHandle element)
{
    if (!CheckOpen(__LINE__, kSequenceMessage)) return false;
    MWElementActor* actor = ActorOf(element);
    if (actor == nullptr) {
        Error(__LINE__, "Script Error: Wrong parameters for lock AI method");
        return false;
    }
    AppendCodes(MWStepCommand::kLockBehaviour, actor);
    return true;
}

bool RecordUnlockAI(MWElementHandle element)
{
    if (!CheckOpen(__LINE__, kSequenceMessage)) return false;
    MWElementActor* actor = ActorOf(element);
    if (actor == nullptr) {
        Error(__LINE__, "Script Error: Wrong parameters for unlock AI method");
        return false;
    }
    AppendCodes(MWStepCommand::kUnlockBehaviour, actor);
    return true;
}

bool RecordSendCustomEvent(MWElementHandle element, int32_t event)
{
    if (!CheckOpen(__LINE__, kSequenceMessage)) return false;
    MWElementActor* actor = ActorOf(element);
    if (actor == nullptr) {
        Error(__LINE__, "Script Error: Wrong parameters for unlock AI method");
        return false;
    }
    // The comparison is signed, so negative numbers are refused along with 0 to 999, and 1000 is
    // the first accepted. The report prints the number as unsigned: -1 appears as 4294967295.
    if (event < kFirstCustomEvent) {
        Error(__LINE__, "Script Error: ID for custom event is %u, must be >= 1000.",
              static_cast<uint32_t>(event));
        return false;
    }
    // The actor is the one the event is for, and the event number is the step's parameter.
    AppendCodes(MWStepCommand::kScriptEvent, actor, event);
    return true;
}

bool RecordTurn(MWElementHandle element, MWLocationHandle location)
{
    if (!CheckOpen(__LINE__, kPlayAnimMessage)) return false;
    MWElementActor* actor = ActorOf(element);
    if (actor == nullptr) {
        Error(__LINE__, "Script Error: You tried to create a turn sequence with an illegal actor");
        return false;
    }
    MWLocation point;
    // Lines and sectors are refused here because the step takes a single point to turn to.
    if (!PointOf(location, point)) {
        Error(__LINE__,
              "Script Error: You tried to create a turn-to sequence with an illegal location "
              "type");
        return false;
    }
    // Both the actor and the location have passed by now, so a refused turn adds no step.
    MWSequenceElement* step = Append();
    step->SetPointTargetParams4(Level(), MWStepCommand::kTurn, actor, point.GetPoint(), nullptr, 0,
                                0, 0, 0);
    return true;
}

bool RecordPlayAnim(MWElementHandle element, int32_t animation)
{
    return PlayAnimStep(__LINE__, element, animation, MWStepCommand::kAnimationOnce, true,
                        "Script Error: trying to do a play anim on a non actor thing.");
}

bool RecordPlayAnimOnTarget(MWElementHandle element, int32_t animation)
{
    return PlayAnimStep(__LINE__, element, animation, MWStepCommand::kAnimationOnTarget, true,
                        "Script Error: trying to do a play anim on neither an actor nor a "
                        "target.");
}

bool RecordPlayAnimLooped(MWElementHandle element, int32_t animation)
{
    // The looped form passes false for `targetsToo`: a target that the other two animation natives
    // accept is refused here.
    return PlayAnimStep(__LINE__, element, animation, MWStepCommand::kAnimationLooped, false,
                        "Script Error: trying to do a play anim on a non actor thing.");
}

bool RecordReplaceAnim(MWElementHandle element, int32_t animation, int32_t replacement)
{
    if (!CheckOpen(__LINE__, kSequenceMessage)) return false;
    MWElementActor* actor = ActorOf(element);
    if (actor == nullptr) {
        Error(__LINE__,
              "Script Error: You tried to create a replace-anim sequence with an illegal actor");
        return false;
    }
    MWSequenceElement* step = Append();
    // SetPassage is used for its two code arguments, the animation first and its replacement
    // second; the passage pointer stays null.
    step->SetPassage(Level(), MWStepCommand::kReplaceAnimation, actor, nullptr, animation,
                     replacement, nullptr, nullptr, 0);
    return true;
}

bool RecordRestoreAnim(MWElementHandle element, int32_t animation)
{
    if (!CheckOpen(__LINE__, kSequenceMessage)) return false;
    MWElementActor* actor = ActorOf(element);
    if (actor == nullptr) {
        Error(__LINE__,
              "Script Error: You tried to create a restore-anim sequence with an illegal actor");
        return false;
    }
    MWSequenceElement* step = Append();
    // Restoring has no replacement, so kNoAction fills the argument where RecordReplaceAnim puts
    // one.
    step->SetPassage(Level(), MWStepCommand::kRestoreAnimation, actor, nullptr, animation,
                     kNoAction, nullptr, nullptr, 0);
    return true;
}

bool RecordSpeak(MWElementHandle element, int32_t line)
{
    if (!CheckOpen(__LINE__,
                   "Script Error: to declare a speak sequence you must initialize the sequence "
                   "at first"))
        return false;
    MWElement* human = ElementOf(element);
    // Narrower than the actor test of the other natives: an animal or a horse is an actor but is
    // refused here.
    if (human == nullptr || !MWElementKind::IsHuman(human->kind)) {
        Error(__LINE__, "Script Error: trying to do a record speak on a non-human.");
        return false;
    }
    // Taken as unsigned, as the message shows it: a negative line is refused too.
    if (static_cast<uint32_t>(line) >= static_cast<uint32_t>(kSpeakLineCount)) {
        Error(__LINE__, "Script Error: ID for speak is %u, must be < %u.",
              static_cast<uint32_t>(line), static_cast<uint32_t>(kSpeakLineCount));
        return false;
    }
    // Both flags are set to 1 explicitly, as in RecordSpeakPC, since AppendCodes would otherwise
    // leave them at 0.
    AppendCodes(MWStepCommand::kSpeak, human, line, 1, 1);
    return true;
}

bool RecordSpeakPC(MWElementHandle element, int32_t line, int32_t value)
{
    if (!CheckOpen(__LINE__, "Script Error: to declare a speak PC sequence you must initialize the "
                             "sequence at first"))
        return false;
    MWElement* character = ElementOf(element);
    if (character == nullptr || !MWElementKind::IsPlayerCharacter(character->kind)) {
        Error(__LINE__, "Script Error: trying to do a record speak PC on a non-PC.");
        return false;
    }
    MWSequenceElement* step = AppendCodes(MWStepCommand::kSpeak, character, line, 1, 1);
    // AppendCodes has no argument for the 16-bit value, so it is written to the returned step,
    // which the sequence already owns. Only the low 16 bits are kept.
    step->valueA = static_cast<uint16_t>(value);
    return true;
}

bool RecordFireAt(MWElementHandle shooterHandle, MWElementHandle targetHandle)
{
    if (!CheckOpen(__LINE__, kFireAtMessage)) return false;
    MWElementActor* shooter = ActorOf(shooterHandle);
    if (shooter == nullptr) {
        Error(__LINE__,
              "Script Error: You tried to create a fire at sequence with an illegal source actor");
        return false;
    }
    MWElementActor* target = ActorOf(targetHandle);
    if (target == nullptr) {
        Error(__LINE__,
              "Script Error: You tried to create a fire at sequence with an illegal target actor");
        return false;
    }
    // The shoot command takes two forms below: a point with no target, or a target element with no
    // point. The kind of the target decides which one is filled.
    MWSequenceElement* step = Append();
    // An animal is shot at where it stands now.
    if (MWElementKind::IsAnimal(target->kind))
        step->SetPointTargetParams4(Level(), MWStepCommand::kShoot, shooter, target->GetPosition(),
                                    nullptr, 0, 0, 0, 0);
    else
        step->SetTargetParams3(Level(), MWStepCommand::kShoot, shooter, target, 0, 0, 0);
    return true;
}

bool RecordFireLocation(MWElementHandle shooterHandle, MWLocationHandle location)
{
    if (!CheckOpen(__LINE__,
                   "Script Error: to declare a fire location sequence you must initialize the "
                   "sequence at first"))
        return false;
    MWLocation point;
    // The location is checked before the shooter, so when both are wrong only the location is
    // reported.
    if (!PointOf(location, point)) {
        Error(__LINE__, "Script Error: Trying to fire on a location with illegal type.");
        return false;
    }
    MWElementActor* shooter = ActorOf(shooterHandle);
    if (shooter == nullptr) {
        Error(__LINE__,
              "Script Error: You tried to create a fire location sequence with an illegal source "
              "actor");
        return false;
    }
    MWSequenceElement* step = Append();
    // The same command as in RecordFireAt, in its point form, so no target element is needed.
    step->SetPointTargetParams4(Level(), MWStepCommand::kShoot, shooter, point.GetPoint(), nullptr,
                                0, 0, 0, 0);
    return true;
}

bool RecordDismount(MWElementHandle humanHandle, MWElementHandle horseHandle)
{
    if (!CheckOpen(__LINE__, kSequenceMessage)) return false;
    MWElement* human = ElementOf(humanHandle);
    MWElement* horse = ElementOf(horseHandle);
    if (human == nullptr || !MWElementKind::IsHuman(human->kind) || horse == nullptr ||
        !MWElementKind::IsHorse(horse->kind)) {
        // One report covers a missing or wrong human and a missing or wrong horse alike.
        Error(__LINE__,
              "Script Error: You tried to create a dismount sequence with an illegal actor");
        return false;
    }
    MWSequenceElement* step = Append();
    // The direction is the one the horse faces while the step is recorded, not when it is carried
    // out. The horse must have a sprite, since it is read without a test.
    step->SetTargetParams3(Level(), MWStepCommand::kDismount, human, horse,
                           horse->sprite->direction, 0, 0);
    return true;
}

bool RecordLeaveBarrel(MWElementHandle element)
{
    if (!CheckOpen(__LINE__, kPlayAnimMessage)) return false;
    MWElement* yelka = ElementOf(element);
    // A single kind is accepted, so being an actor or a human is not enough. Null is tested first
    // because 0 and stale handles give it.
    if (yelka == nullptr || yelka->kind != MWElementKind::kFenwu) {
        Error(__LINE__, "Script Error: In RecordLeaveBarrel, where is Yelka ?");
        return false;
    }
    MWSequenceElement* step = Append();
    step->SetTargetParams3(Level(), MWStepCommand::kLeaveBarrel, yelka, nullptr, 0, 0, 0);
    return true;
}

bool RecordLeaveCorpse(MWElementHandle element)
{
    if (!CheckOpen(__LINE__, kPlayAnimMessage)) return false;
    MWElement* taker = ElementOf(element);
    // Only these two kinds are accepted. The test covers the kind alone, not whether the actor is
    // holding a body at this moment.
    if (taker == nullptr ||
        (taker->kind != MWElementKind::kOlmedo && taker->kind != MWElementKind::kBrannock)) {
        Error(__LINE__, "Script Error: In RecordLeaveCorpse, the taker is not a valid actor");
        return false;
    }
    AppendCodes(MWStepCommand::kPutBodyDown, taker);
    return true;
}

bool RecordSeekActor(MWElementHandle actorHandle, MWElementHandle targetHandle, int32_t style,
                     float distance)
{
    if (!CheckOpen(__LINE__, kSequenceMessage)) return false;
    MWElementActor* actor = ActorOf(actorHandle);
    MWElement* target = ElementOf(targetHandle);
    // The seeker must be an actor, but the target may be any living element, since it comes from
    // ElementOf.
    if (actor == nullptr || target == nullptr) {
        Error(__LINE__, "Script Error: Wrong parameters for RecordSeekActor method");
        return false;
    }
    MWSequenceElement* step = Append();
    // Style 1 gives the walk code and any other number the run code. The distance is passed on
    // unchanged.
    step->SetTargetAction(Level(), MWStepCommand::kApproach, actor, target,
                          style == 1 ? kSeekWalk : kSeekRun, distance);
    return true;
}

bool RecordSeekActorCustomEvent(MWElementHandle actorHandle, MWElementHandle targetHandle,
                                int32_t style, float distance, MWElementHandle receiverHandle,
                                int32_t event)
{
    if (!CheckOpen(__LINE__, kSequenceMessage)) return false;
    MWElementActor* actor = ActorOf(actorHandle);
    MWElement* target = ElementOf(targetHandle);
    MWElementActor* receiver = ActorOf(receiverHandle);
    // The receiver must be an actor too, but it need not be the seeker or the target. It is
    // checked before anything is appended, so a bad receiver does not leave a seek without its
    // event.
    if (actor == nullptr || target == nullptr || receiver == nullptr) {
        Error(__LINE__, "Script Error: Wrong parameters for RecordSeekActorCustomEvent method");
        return false;
    }
    if (event < kFirstCustomEvent) {
        Error(__LINE__, "Script Error: ID for custom event is %u, must be >= 1000.",
              static_cast<uint32_t>(event));
        return false;
    }
    // Only the seek joins the sequence being recorded; the event step made below goes into a
    // separate one.
    MWSequenceElement* seek = Append();
    seek->SetTargetAction(Level(), MWStepCommand::kApproach, actor, target,
                          style == 1 ? kSeekWalk : kSeekRun, distance);
    // The event goes off once the seek is over: the seeker keeps it as its own sequence.
    auto* raise = new MWSequenceElement;
    // The step gets level 1 and not Level(), because it is the only step of a new sequence and has
    // nothing to do with the level of the current recording.
    raise->SetCodes(1, MWStepCommand::kScriptEvent, receiver, event, 0, kNoAction, 0);
    // The event's sequence is handed to the seeker at once, while recording, and not when the seek
    // step is reached.
    actor->SetRecordedSequence(MWSequence::WithStep(raise));
    return true;
}

// The id picks a command from the table, and three ids also change how the step is filled: 5 names
// a passage, 7 fills two extra values and 13 uses the held object. The others store the parameter
// as given.
bool RecordAction(MWElementHandle element, int32_t actionId, int32_t parameter)
{
    // The command of each action id.
    static constexpr int32_t kCommands[] = {68,  156, 152, 155, 29,  162, 67, 45, 169,
                                            131, 43,  128, 58,  101, 149, 56, 150};
    // These ids are positions in kCommands: id 2 is command 152, 5 is 162, 7 is 45 and 13 is 101.
    // Inserting or reordering entries would shift them, so new commands belong at the end.
    constexpr int32_t kKickId = 2;
    constexpr int32_t kPassageId = 5;
    constexpr int32_t kHitId = 7;
    constexpr int32_t kHeldObjectId = 13;

    if (!CheckOpen(__LINE__, kPlayAnimMessage)) return false;
    MWElementActor* actor = ActorOf(element);
    if (actor == nullptr) {
        Error(__LINE__,
              "Script Error: You tried to create an action sequence with an illegal actor");
        return false;
    }
    // The limit follows the table's length: with 17 entries, ids 0 to 16 pass. The test must come
    // before the table is read below.
    if (actionId < 0 || actionId >= static_cast<int32_t>(std::size(kCommands))) {
        Error(__LINE__, "Script Error: illegal ID for RecordAction");
        return false;
    }
    const int32_t command = kCommands[actionId];
    // A kick needs a villain on top of the actor test. Once past this, it is filled like the plain
    // actions, parameter included.
    if (actionId == kKickId && !MWElementKind::IsVillain(actor->kind)) {
        Error(__LINE__, "Script Error: actor for kicking");
        return false;
    }
    if (actionId == kPassageId) {
        // The passage is looked up in the area the actor stands in now, while recording, and not
        // in the one it would reach through earlier steps of the sequence.
        MWConnection* passage = PassageOf(*actor, parameter);
        if (passage == nullptr) {
            Error(__LINE__, "Script Error: No passage %d in the area of the actor for RecordAction",
                  parameter);
            return false;
        }
        MWSequenceElement* step = Append();
        step->SetPassage(Level(), command, actor, nullptr, kNoAction, kNoAction, passage, nullptr,
                         0);
        // SetPassage receives only the passage pointer, so its number is stored separately, after
        // the step has been filled.
        step->count = parameter;
        return true;
    }
    // Id 7 with parameter 30 passes 0, 20 and 30, the last cut to 16 bits. Id 13 ignores the
    // parameter and takes what the actor holds while recording. Id 4 with parameter 3 gives
    // command 29 with parameter 3.
    MWSequenceElement* step = Append();
    if (actionId == kHitId)
        step->SetTargetParams3(Level(), command, actor, nullptr, 0, kActionHitValue,
                               static_cast<uint16_t>(parameter));
    else if (actionId == kHeldObjectId)
        step->SetTargetParams3(Level(), command, actor, actor->heldObject, 0, 0, 0);
    else
        step->SetCodes(Level(), command, actor, parameter, 0, kNoAction, 0);
    return true;
}

} // namespace ScriptNatives
