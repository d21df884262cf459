#include "Flow/MWGame.h"

#include "World/SerializePlaceholderTag.h"

namespace {
MWGame* g_game = nullptr;
}

MWGame::MWGame() { g_game = this; }

MWGame::~MWGame()
{
    if (g_game == this) g_game = nullptr;
}

MWGame* MWGame::Instance() { return g_game; }

bool MWGame::Serialize(VCFile& file, GameInput*) { return SerializePlaceholderTag(file, "GAME"); }
