// The program's entry: one copy per machine, the platform start-up, the mixer, the edition
// and language, the boot menu when no edition was named, then the launcher. Every way out that
// gets here is a clean quit, status 0 (the fatal abort ends the process with its own status).
#include "Flow/Launcher.h"
#include "Platform/BootMenu.h"
#include "Platform/InstanceGuard.h"
#include "Platform/Language.h"
#include "Platform/Mixer.h"
#include "Platform/Shell.h"

int main(int argc, char** argv)
{
    if (!AcquireInstanceGuard(kInstanceGuardName)) return 0;
    PlatformInit(argc, argv);
    // The game runs silent when no audio device opens.
    MixerOpen(nullptr, nullptr);
    Edition = EditionFromArguments(ArgumentList);
    const uint8_t previousTextLanguage = LoadLanguageChoice();
    if (Edition == 0) RunBootMenu(previousTextLanguage);
    if (Edition >= 1 && Edition <= 3) LauncherMain();
    MixerClose();
    return 0;
}
