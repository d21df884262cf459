/*
 * Gives each order, new or copied, a serial from one global counter, and reads or writes an
 * order's record through the same code. The serial is part of the record, so the counter has to be
 * saved and loaded too, or new orders could repeat the serials of loaded ones.
 */
#include "AI/MWOrder.h"

#include "Common/MWSaveRecord.h"
#include "Platform/Shell.h"
#include "VCLIBNG/File/VCFile.h"
#include "World/MWEngine.h"

namespace {

constexpr const char* kOrderSource = "..\\code\\Game\\AI\\MWOrder";

int32_t TakeSerial()
{
    const int32_t serial = MWOrder::gCounter;
    // The sum is made unsigned because signed overflow is undefined; after 2147483647 the serial
    // goes on at -2147483648.
    MWOrder::gCounter = static_cast<int32_t>(static_cast<uint32_t>(serial) + 1u);
    return serial;
}

} // namespace

int32_t MWOrder::gCounter = 0;

MWOrder::MWOrder() : serial(TakeSerial()) {}

MWOrder::MWOrder(const MWOrder& other)
    : value(other.value), position(other.position), point(other.point), direction(other.direction),
      kind(other.kind), flagA(other.flagA), flagB(other.flagB), flagC(other.flagC),
      flagD(other.flagD), flagE(other.flagE), flagF(other.flagF), target(other.target),
      serial(TakeSerial()), owner(other.owner)
{}

int32_t MWOrder::Renumber() { return serial = TakeSerial(); }

bool MWOrder::Serialize(VCFile& file, MWSequenceElement* ownerStep)
{
    // The flag bytes go out in the order A, C, D, E, B, F.
    MWSaveRecord record(file, kOrderSource);
    record.Field(kind).Field(flagA).Field(flagC).Field(flagD).Field(flagE).Field(flagB);
    // Loading replaces the serial that the constructor took.
    record.Field(flagF).Field(value).Field(serial);
    if (!record.Ok()) return false;
    if (!point.Serialize(file) || !position.Serialize(file) || !direction.Serialize(file) ||
        !SerializeElementRef(file, target))
        return false;
    // The owner is not in the record: the caller names it, and it is set only when every field
    // went through.
    owner = ownerStep;
    return MWSaveRecord(file, kOrderSource).EndWithMarker();
}

bool MWOrder::SerializeCounter(VCFile& file)
{
    return MWSaveRecord(file, kOrderSource).Field(gCounter).Ok();
}
