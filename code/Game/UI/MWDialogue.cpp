#include "UI/MWDialogue.h"

#include "Common/SerializePlaceholderTag.h"

namespace {
MWDialogue* gDialogue = nullptr;
}

MWDialogue::MWDialogue() { gDialogue = this; }

MWDialogue::~MWDialogue()
{
    if (gDialogue == this) gDialogue = nullptr;
}

MWDialogue* MWDialogue::Instance() { return gDialogue; }

uint32_t MWDialogue::LoadHunk(VCFile&) { return 0; }

void MWDialogue::Play(uint16_t index) { played.push_back(index); }

bool MWDialogue::Serialize(VCFile& file) { return SerializePlaceholderTag(file, "DLGW"); }
