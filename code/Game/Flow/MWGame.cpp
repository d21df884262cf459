#include "Flow/MWGame.h"

#include "Flow/GameSettings.h"
#include "Platform/Shell.h"
#include "VCLIBNG/File/VCFile.h"
#include "World/SerializePlaceholderTag.h"

namespace {
MWGame* gGame = nullptr;
constexpr const char* kSourcePath = "..\\code\\Game\\MWGame";
} // namespace

MWGame::MWGame() { gGame = this; }

MWGame::~MWGame()
{
    if (gGame == this) gGame = nullptr;
}

MWGame* MWGame::Instance() { return gGame; }

// Until the game flow saves its own part, only its tag and the script option: a save made with
// the other option would have, or lack, the level script's state further on.
bool MWGame::Serialize(VCFile& file, GameInput*)
{
    if (!SerializePlaceholderTag(file, "GAME")) return false;
    uint8_t option = GameSettings::Current().scriptOption;
    if (file.Serialize(&option, 1) != VCFILE_NO_ERROR) {
        ReportMessage(0, kSourcePath, __LINE__, "Serialize failed reason is %s",
                      file.GetErrorText().c_str());
        return false;
    }
    if (option == GameSettings::Current().scriptOption) return true;
    ReportMessage(
        0, kSourcePath, __LINE__,
        "HALT ! VERBOTEN ! : Inconsistent global options (script) in game & saved game !");
    return false;
}
