#include "UI/MWDialogue.h"

#include "World/SerializePlaceholderTag.h"

namespace {
MWDialogue* g_dialogue = nullptr;
}

MWDialogue::MWDialogue() { g_dialogue = this; }

MWDialogue::~MWDialogue()
{
    if (g_dialogue == this) g_dialogue = nullptr;
}

MWDialogue* MWDialogue::Instance() { return g_dialogue; }

uint32_t MWDialogue::LoadHunk(VCFile&) { return 0; }

void MWDialogue::Play(uint16_t index) { played.push_back(index); }

bool MWDialogue::Serialize(VCFile& file) { return SerializePlaceholderTag(file, "DLGW"); }
