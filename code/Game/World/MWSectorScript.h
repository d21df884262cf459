// A script zone: a polygon bound to a class of the level script, told when actors enter and
// leave it, with its own script machine. Owned by the geometry database.
#pragma once

#include <cstdint>

#include "ScriptAPI/IZoneScript.h"
#include "ScriptAPI/VMCoreCustom.h"
#include "VCLIBNG/Containers/CursorList.h"
#include "World/MWObjectScript.h"
#include "World/MWSector.h"

class MWElement;
class VCFile;

class MWSectorScript : public MWSector,
                       public MWObjectScript,
                       public IZoneScript,
                       public VMCoreCustom {
public:
    static constexpr uint32_t kKind = kKindScript | kKindEdgeLines;

    uint16_t layer = 0;
    // Id of the motion area the zone lies in.
    uint16_t motionArea = 0;
    // In order of entry; not owned.
    CursorList<MWElement*> actorsInside;

    MWSectorScript() : MWSector(kKind), MWObjectScript(kObjectSector) {}
    // ---------------------------------------------------------------------------------------
    // Level record.
public:
    // The polygon, layer, motion area, has-script byte and, with a script, the class name. With
    // level scripts in use the zone binds its machine to the class and runs its "Initialize";
    // without, the name is stepped over and has-script cleared. Answers the bytes read, or
    // MWFastFindGrid::kHunkFailed when the record leaves the file.
    uint32_t Load(VCFile& file);

    // ---------------------------------------------------------------------------------------
    // Occupancy.
public:
    // An actor and its companions (a horse's rider, the elements Brannock and Olmedo carry)
    // enter or leave: the list changes and, with a script, "EnterZone" or "ExitZone" is raised
    // with the actor as the current script element, also after the warning of a repeat.
    void OnActorEnter(MWElement* actor);
    void OnActorLeave(MWElement* actor);
    bool FindActor(MWElement* actor);
    // Whether the actor stands in the zone: its layer, its motion area and the polygon.
    bool ContainsActor(const MWElement* actor) const;
    // The actors inside and, while level scripts run, the machine's state; ids that name no
    // element are dropped on reading.
    bool Serialize(VCFile& file);
};
