// The civilian behaviour's construction, its state changes, its level record and its save
// record.
#include "AI/MWArtificialBonhomie.h"

#include <algorithm>
#include <iterator>

#include "Common/MWRecordReader.h"
#include "Common/MWSaveRecord.h"
#include "Elements/MWElementActorNPC.h"
#include "Elements/MWElementKind.h"
#include "Platform/Shell.h"
#include "VCLIBNG/File/VCFile.h"
#include "World/MWEngine.h"

namespace {

constexpr const char* kSaveSource = "..\\code\\Game\\AI\\MWArtificialBonhomie";
constexpr const char* kNestedFailed = "Serialization failed";

// The element index of no element.
constexpr uint16_t kNoElement = 54321;

constexpr int32_t kStatePrisoner = 9;
constexpr int32_t kAttitudeAtConstruction = 2;
// The attitudes the level record's choice 0 to 3 gives; other choices keep the constructed one.
constexpr int32_t kAttitudes[] = {0, 1, 3, 4};
constexpr uint8_t kChoiceMask = 0x7F;

} // namespace

MWArtificialBonhomie::MWArtificialBonhomie()
{
    state = kStateRoutine;
    attitude = kAttitudeAtConstruction;
    chatPartner = nullptr;
    freeFlag = 1;
    sociableFlag = 1;
}

MWArtificialBonhomie::~MWArtificialBonhomie() = default;

void MWArtificialBonhomie::SetState(int32_t newState, int32_t newBehaviourCode)
{
    if (state == kStatePrisoner && newState != kStatePrisoner && owner != nullptr) {
        // The guard of a prisoner who is set free hears of it.
        MWElement* linked = owner->linkedActor;
        if (linked != nullptr && MWElementKind::IsNPC(linked->kind)) {
            auto* guard = static_cast<MWElementActorNPC*>(linked);
            if (guard->state == kStateGuarding)
                guard->HandleEvent(MWAIEvent::Bare(MWAIEvent::kPrisonerReleased));
        }
    }
    state = newState;
    behaviourCode = newBehaviourCode;
}

uint32_t MWArtificialBonhomie::LoadBehaviourFromLevel(VCFile& file)
{
    MWRecordReader reader(file);
    uint16_t voice = 0;
    uint16_t reserved = 0;
    uint8_t choice = 0;
    uint8_t alcohol = 0;
    reader.Read(voice);
    reader.Read(reserved);
    reader.Read(choice);
    reader.Read(alcohol);
    if (!reader.Ok()) return 0;
    voiceSet = voice;
    reservedLevelWord = reserved;
    choice &= kChoiceMask;
    if (choice < std::size(kAttitudes)) attitude = kAttitudes[choice];
    // The scale ends at 100; more would turn accuracy negative.
    bloodAlcohol = std::min<uint8_t>(alcohol, kMaxBloodAlcohol);
    return reader.Consumed();
}

bool MWArtificialBonhomie::SerializeDerived(VCFile& file)
{
    MWSaveRecord record(file, kSaveSource);
    record.Field(sociableFlag);
    if (!record.Ok()) return false;

    // The partner by its index in the world's element list, closed by its own marker.
    MWEngine* engine = MWEngine::Instance();
    uint16_t index = kNoElement;
    if (!file.IsReading() && chatPartner != nullptr && engine != nullptr) {
        for (size_t i = 0; i < engine->elementList.size() && i < kNoElement; ++i)
            if (engine->elementList[i] == chatPartner) {
                index = static_cast<uint16_t>(i);
                break;
            }
    }
    record.Field(index);
    MWElementActorNPC* partner = nullptr;
    bool partnerOk = record.Ok();
    if (partnerOk && file.IsReading() && index != kNoElement) {
        // Only an NPC of this world can be a chat partner.
        if (engine == nullptr || index >= engine->elementList.size())
            partnerOk = false;
        else
            partner = dynamic_cast<MWElementActorNPC*>(engine->elementList[index]);
        partnerOk = partnerOk && partner != nullptr;
    }
    if (!partnerOk || !record.EndWithMarker()) {
        ReportMessage(0, kSaveSource, __LINE__, kNestedFailed);
        return false;
    }
    if (file.IsReading()) chatPartner = partner;

    record.Field(freeFlag);
    return record.EndWithMarker();
}
