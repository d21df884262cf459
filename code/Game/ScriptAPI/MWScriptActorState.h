// The natives that read and change an actor's state: posture, direction, properties,
// actions, freezing, the posse and horses.
#pragma once

#include <cstdint>

#include "ScriptAPI/ScriptHandles.h"

// Deletes the points GetLocation made: their handles name nothing after the mission.
void ForgetScriptMadePoints();

namespace ScriptNatives {

// Takes no handle because it addresses the actors as a whole; FreezeActor below is the form for a
// single element.
void FreezeAllActors(bool);
void InflictPain(MWElementHandle, int32_t, bool);
int32_t GetPosture(MWElementHandle);
void SetPosture(MWElementHandle, int32_t);
// The handle has the type that SetLocation, PutSnakeOnMap and PutWatchOnMap take, so a script can
// pass it straight on, but just until ForgetScriptMadePoints runs.
MWLocationHandle GetLocation(MWElementHandle);
bool SetLocation(MWElementHandle, MWLocationHandle);
bool SwitchProfile(MWElementHandle);
int32_t GetMovementStyle(MWElementHandle);
bool DeactivateActor(MWElementHandle);
bool ActivateActor(MWElementHandle);
bool SetActionAvailability(MWElementHandle, int32_t, bool);
bool IsActionAvailable(MWElementHandle, int32_t);
bool SetProperty(MWElementHandle, int32_t, int32_t);
int32_t GetProperty(MWElementHandle, int32_t);
void FreezeActor(MWElementHandle, bool);
// This and GetHorse both take and return an element handle, so the type does not show which of the
// pair a script holds.
MWElementHandle GetRider(MWElementHandle);
MWElementHandle GetHorse(MWElementHandle);
bool IsAnimationActive(MWElementHandle);
bool SetAnimationState(MWElementHandle, bool);
bool IsHorseUsed(MWElementHandle);
int32_t GetDirection(MWElementHandle);
bool SetDirection(MWElementHandle, int32_t);
bool StopActor(MWElementHandle);
int32_t GetAction(MWElementHandle);
bool PutSnakeOnMap(MWLocationHandle);
bool PutWatchOnMap(MWLocationHandle);
bool SetHorseWill(MWElementHandle, bool);
bool RecallBrannockItem();
bool ResetAnimation(MWElementHandle);
bool EnableHorseUseFor(MWElementHandle, bool);
// Both parameters have the same type and no name here, so a swapped pair still compiles; the order
// must match the definition. The same goes for SetPCAsUnwantedFor and for the two numbers of
// SetProperty and SendFilterEvent.
void PutActorInBarrel(MWElementHandle, MWElementHandle);
bool ForbidHorse(MWElementHandle, bool);
bool SendFilterEvent(MWElementHandle, int32_t, int32_t);
void SetPCAsUnwantedFor(MWElementHandle, MWElementHandle);
bool SelectCharacters(int32_t);
void CustomizeMinimapDisplay(MWElementHandle, int32_t);
void SetHorseUserInput(MWElementHandle, bool);

} // namespace ScriptNatives
