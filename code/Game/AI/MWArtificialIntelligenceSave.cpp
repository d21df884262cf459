// The save records of one behaviour and of the behaviour code's shared state.
#include "AI/MWArtificialIntelligence.h"

#include "Common/MWSaveRecord.h"
#include "Common/SerializePlaceholderTag.h"

bool MWArtificialIntelligence::Serialize(VCFile& file)
{
    MWSaveRecord record(file, __FILE__);
    if (!record.EndWithMarker()) return false;
    return SerializeDerived(file);
}

bool MWArtificialIntelligence::SerializeStatics(VCFile& file)
{
    return SerializePlaceholderTag(file, "AIST");
}
