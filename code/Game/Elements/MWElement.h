// Placeholder for the base of the element tree, holding only what the script hosting layer and
// the world's sectors, connections and lines need of an element today: the 32-bit handle that
// scripts see it by, its script flag, its kind bits and its position; and what the world object
// drives: id, type code, active byte, sprite and the virtual operations of a tick and a load.
// The element subsystem replaces it with the full class.
#pragma once

#include "Elements/MWPositionInterface.h"
#include "Elements/MWSprite.h"

#include <cstdint>

class VCFile;
class MWSequenceElement;
struct MWPlayerProfile;

class MWElement {
public:
    MWElement();
    MWElement(const MWElement&) = delete;
    MWElement& operator=(const MWElement&) = delete;
    virtual ~MWElement();

    // Non-zero and stable for the element's life; scripts pass elements by this value.
    uint32_t GetHandle() const { return handle; }
    // The living element of a handle; null for 0, unknown or released handles.
    static MWElement* FromHandle(uint32_t handle);

    // Set when the element's script class was bound: only then does it raise script events.
    bool HasScript() const { return scriptFlag != 0; }
    void SetScriptFlag(bool bound) { scriptFlag = bound ? 1 : 0; }

    // Kind bits (the element kind): the low bits tell player characters (kind & 0xF = 0xF),
    // humans (kind & 0xF = 7; civilians kind & 0x1F = 7, hostile NPCs 0x17), animals
    // (kind & 7 = 3) and actors (kind & 3 = 3) apart; the constants name single kinds.
    static constexpr uint32_t KindBrannock = 0x10F;
    static constexpr uint32_t KindParson = 0x20F;
    static constexpr uint32_t KindHollis = 0x30F;
    static constexpr uint32_t KindOpal = 0x40F;
    static constexpr uint32_t KindOlmedo = 0x50F;
    static constexpr uint32_t KindFenwu = 0x60F;
    static constexpr uint32_t KindCivilian = 0x07;
    static constexpr uint32_t KindHostile = 0x17;
    static constexpr uint32_t KindHorse = 0x103;
    static constexpr uint32_t KindAnimalSubtype7 = 0x203;
    uint32_t kind = 0;

    // The world's view of an element: id from the creation counter, level type code, kind bits,
    // active byte, sprite and position, and the operations the world drives.
    virtual bool Update() { return true; }
    // Reads the element's own record from the level file; answers its length in bytes.
    virtual uint32_t LoadFromLevel(VCFile& file);
    virtual bool Serialize(VCFile& file);
    virtual void RefreshMaskSector() {}
    // Takes over the graphic option of the profile that concerns the element.
    virtual void ApplyGraphicOption(const MWPlayerProfile& profile);

    // The creation counter of element ids; the world resets it for each mission.
    static uint32_t idCounter;

    uint32_t id = 0;
    uint16_t typeCode = 0;
    uint8_t active = 1;
    uint8_t graphicOption = 0;
    MWSprite sprite;
    MWPositionInterface position;

private:
    uint32_t handle = 0;
    uint8_t scriptFlag = 0;

    // Step delivery (the sequence code calls these); smallest forms until the element base
    // gives them their real bodies.
public:
    // Told that a step the element acts in has ended, was refused or cancelled.
    virtual void OnSequenceEnded(MWSequenceElement* step);
    // Takes a delivered step; answers whether it was accepted.
    virtual bool AcceptSequence(MWSequenceElement* step);
    // Carries out one of the immediate step commands and sets the step's state.
    virtual void HandleSequenceCommand(MWSequenceElement* step);
};
