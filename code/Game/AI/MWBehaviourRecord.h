// The transfers of a behaviour's save record forms, all through one record: the first failure
// is reported and every later transfer does nothing. Elements go by their index in the world's
// element list, areas by the grid's sector reference; every count is checked against the bytes
// left before anything is allocated, and every index against what it indexes. Made on the stack
// by the behaviour's Serialize and by each kind's own record.
#pragma once

#include <cstdint>
#include <vector>

#include "AI/MWAIEvent.h"
#include "Common/MWRecordReader.h"
#include "Common/MWSaveRecord.h"
#include "Elements/MWElement.h"
#include "Elements/MWElementActorNPC.h"
#include "Elements/MWElementKind.h"
#include "Elements/MWLocation.h"
#include "Elements/MWSprite.h"
#include "Platform/Shell.h"
#include "Posse/MWBrannock.h"
#include "VCLIBNG/Containers/CursorList.h"
#include "VCLIBNG/File/VCFile.h"
#include "World/MWEngine.h"
#include "World/MWFastFindGrid.h"

class MWBehaviourRecord {
public:
    // An element index or a point index that names nothing.
    static constexpr uint16_t kNoElement = 54321;
    static constexpr uint32_t kNoPoint = 54321;
    // Saves before this version carry no area with a stimulus.
    static constexpr uint32_t kFirstVersionWithStimulusArea = 266;
    // The fewest bytes an entry can take: a list entry is an index and its marker; an event its
    // code, source kind, recipient and marker; a location its point, layer, area and marker.
    static constexpr uint32_t kListEntryBytes = 4;
    static constexpr uint32_t kEventBytes = 14;
    static constexpr uint32_t kLocationBytes = 14;
    static constexpr const char* kNestedFailed = "Serialization failed";

    // What a list keeps of the elements it reads back: humans and actors fail the load on an
    // entry of another kind, objects skip other entries; targets write a null entry or an
    // object as none and keep only the player characters they read.
    enum class Entries {
        Humans,
        Actors,
        Objects,
        Targets
    };

    // Reports name the source file of the record's owner.
    MWBehaviourRecord(VCFile& file, const char* sourcePath)
        : m_file(file), m_record(file, sourcePath), m_sourcePath(sourcePath)
    {
    }

    template <typename T>
    MWBehaviourRecord& Field(T& value)
    {
        m_record.Field(value);
        return *this;
    }
    bool Ok() const { return m_ok && m_record.Ok(); }
    bool Reading() const { return m_file.IsReading(); }
    VCFile& File() { return m_file; }
    // A nested record failed: reported once, and the rest is skipped.
    bool Fail()
    {
        if (m_ok) ReportMessage(0, m_sourcePath, __LINE__, kNestedFailed);
        m_ok = false;
        return false;
    }
    bool Require(bool condition) { return condition || Fail(); }
    bool Marker() { return Ok() && (m_record.EndWithMarker() || Fail()); }

    // The element's 16-bit index in the world's element list, then the marker.
    bool ElementIndex(MWElement*& element)
    {
        if (!Ok()) return false;
        MWEngine* engine = MWEngine::Instance();
        uint16_t index = kNoElement;
        if (!Reading()) {
            if (engine != nullptr && element != nullptr)
                for (size_t i = 0; i < engine->elementList.size() && i < kNoElement; ++i)
                    if (engine->elementList[i] == element) {
                        index = static_cast<uint16_t>(i);
                        break;
                    }
            Field(index);
            return Marker();
        }
        Field(index);
        if (!Ok()) return false;
        MWElement* found = nullptr;
        if (index != kNoElement) {
            if (engine == nullptr || index >= engine->elementList.size()) return Fail();
            found = engine->elementList[index];
        }
        if (!Marker()) return false;
        element = found;
        return true;
    }

    // The world's element reference, by id.
    bool ElementRef(MWElement*& element)
    {
        if (!Ok()) return false;
        return SerializeElementRef(m_file, element) || Fail();
    }

    // An area through the grid; without a grid only none can be written or read.
    bool AreaRef(MWSector*& area)
    {
        if (!Ok()) return false;
        if (MWFastFindGrid* grid = MWFastFindGrid::gInstance)
            return grid->SerializeSectorRef(m_file, area) || Fail();
        uint16_t none = MWFastFindGrid::kNoReference;
        Field(none);
        if (!Ok() || !Require(none == MWFastFindGrid::kNoReference)) return false;
        area = nullptr;
        return true;
    }

    bool Location(MWLocation& location)
    {
        Field(location.x).Field(location.y).Field(location.layer);
        return AreaRef(location.area) && Marker();
    }

    // A 32-bit count, the entries by element index, the marker. Humans and actors fail the
    // load on an entry of another kind; objects skip other entries.
    template <typename T>
    bool ElementList(CursorList<T*>& list, Entries entries)
    {
        uint32_t count = list.GetCount();
        Field(count);
        if (!Ok()) return false;
        if (!Reading()) {
            for (uint32_t i = 0; i < count; ++i) {
                MWElement* element = *list.GetAt(static_cast<int32_t>(i));
                if (entries == Entries::Targets && element != nullptr &&
                    MWElementKind::IsObject(element->kind))
                    element = nullptr;
                if (!ElementIndex(element)) return false;
            }
            return Marker();
        }
        if (!Require(count <= MWRecordReader::BytesLeft(m_file) / kListEntryBytes)) return false;
        list.RemoveAll();
        for (uint32_t i = 0; i < count; ++i) {
            MWElement* element = nullptr;
            if (!ElementIndex(element)) return false;
            if (element == nullptr) continue;
            const uint32_t kind = element->kind;
            switch (entries) {
            case Entries::Humans:
                if (!Require(MWElementKind::IsHuman(kind))) return false;
                break;
            case Entries::Actors:
                if (!Require(MWElementKind::IsActor(kind))) return false;
                break;
            case Entries::Objects:
                if (!MWElementKind::IsObject(kind)) continue;
                break;
            case Entries::Targets:
                if (!MWElementKind::IsPlayerCharacter(kind)) continue;
                break;
            }
            list.AddTail(static_cast<T*>(element));
        }
        return Marker();
    }

    // The location part of an event's payload: x, y, area, layer.
    bool EventPlace(MWLocation& location)
    {
        Field(location.x).Field(location.y);
        if (!AreaRef(location.area)) return false;
        Field(location.layer);
        return Ok();
    }

    // Code, source kind, recipient (an NPC or none), the payload by source kind, the marker.
    bool Event(MWAIEvent& event)
    {
        Field(event.code).Field(event.sourceKind);
        MWElement* recipient = event.recipient;
        if (!ElementRef(recipient)) return false;
        if (Reading()) {
            if (!Require(recipient == nullptr || MWElementKind::IsNPC(recipient->kind)))
                return false;
            event.recipient = static_cast<MWElementActorNPC*>(recipient);
        }
        switch (event.sourceKind) {
        case MWAIEvent::kSourceNone: break;
        case MWAIEvent::kSourceStimulus:
            if (!Stimulus(event)) return false;
            break;
        case MWAIEvent::kSourceLocation:
            if (!EventPlace(event.location)) return false;
            break;
        case MWAIEvent::kSourcePlayerCharacter:
        case MWAIEvent::kSourceElement:
        case MWAIEvent::kSourceElement6:
        case MWAIEvent::kSourceElement9:
            if (!ElementIndex(event.element)) return false;
            break;
        case MWAIEvent::kSourceLocationElementValue:
            if (!EventPlace(event.location) || !ElementIndex(event.element)) return false;
            Field(event.stamp).Field(event.reason);
            break;
        case MWAIEvent::kSourceElementAtLocation:
            if (!EventPlace(event.location) || !ElementIndex(event.element)) return false;
            break;
        case MWAIEvent::kSourceValue: Field(event.value); break;
        default: return Fail();
        }
        return Marker();
    }

    // A 32-bit count and the events; on reading the list is refilled.
    bool EventList(CursorList<MWAIEvent>& events)
    {
        uint32_t count = events.GetCount();
        Field(count);
        if (!Ok()) return false;
        if (!Reading()) {
            for (uint32_t i = 0; i < count; ++i)
                if (!Event(*events.GetAt(static_cast<int32_t>(i)))) return false;
            return true;
        }
        if (!Require(count <= MWRecordReader::BytesLeft(m_file) / kEventBytes)) return false;
        events.RemoveAll();
        for (uint32_t i = 0; i < count; ++i) {
            MWAIEvent event;
            if (!Event(event)) return false;
            events.AddTail(event);
        }
        return true;
    }

    // A tactical point in use as its 32-bit index in its level list.
    template <typename T, typename List>
    bool PointIndex(T*& point, List& list, uint32_t count)
    {
        uint32_t index = kNoPoint;
        if (!Reading()) {
            for (uint32_t i = 0; i < count && point != nullptr; ++i)
                if (At(list, i) == point) {
                    index = i;
                    break;
                }
            Field(index);
            return Ok();
        }
        Field(index);
        if (!Ok()) return false;
        if (index == kNoPoint) {
            point = nullptr;
            return true;
        }
        if (!Require(index < count)) return false;
        point = At(list, index);
        return true;
    }

private:
    template <typename T>
    static T* At(std::vector<T*>& list, uint32_t i)
    {
        return list[i];
    }
    template <typename T>
    static T* At(CursorList<T*>& list, uint32_t i)
    {
        return *list.GetAt(static_cast<int32_t>(i));
    }

    // The payload's 16 raw bytes (the place with the area's slot and the padding as zeros),
    // the area by reference, then type, range, intensity and index. Older saves carry no area:
    // theirs is the area Brannock stands in, when he is in the level.
    bool Stimulus(MWAIEvent& event)
    {
        MWLocation& place = event.location;
        uint32_t areaSlot = 0;
        uint16_t padding = 0;
        Field(place.x).Field(place.y).Field(areaSlot).Field(place.layer).Field(padding);
        if (!Ok()) return false;
        if (!Reading() || m_file.version >= kFirstVersionWithStimulusArea) {
            if (!AreaRef(place.area)) return false;
        } else {
            const MWEngine* engine = MWEngine::Instance();
            const MWBrannock* brannock = engine != nullptr ? engine->brannock : nullptr;
            place.area = brannock != nullptr ? brannock->sprite->motionArea : nullptr;
        }
        Field(event.stimulusType).Field(event.range).Field(event.intensity).Field(event.index);
        return Ok();
    }

    VCFile& m_file;
    MWSaveRecord m_record;
    const char* m_sourcePath;
    bool m_ok = true;
};

