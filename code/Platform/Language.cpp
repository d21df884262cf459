/*
 * Settles the text and demo languages: LoadLanguageChoice reads both from language.dat and, if
 * either is out of range, asks SystemLanguageId, which tries SDL's locales and then the
 * environment. The globals hold indices into LanguageIdTable while the locale functions answer
 * ids, so the two must not be mixed.
 */
#include "Platform/Language.h"

#include "Platform/RwFile.h"
#include "Platform/Shell.h"

#include <SDL.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace {

struct LocaleLanguage {
    const char* code;
    int id;
};

constexpr LocaleLanguage kLocaleTable[] = {{"en", 1}, {"fr", 2}, {"de", 3},
                                           {"it", 4}, {"ru", 5}, {"es", 6}};
constexpr const char* kLocaleVariables[] = {"LC_ALL", "LC_MESSAGES", "LANG"};

} // namespace

int LanguageIdFromLocale(const char* locale)
{
    if (!locale) return 1;
    // A bare "de" matches too, since strchr also finds the terminating zero.
    for (const LocaleLanguage& entry : kLocaleTable) {
        // The language part ends at the territory, the encoding or the modifier.
        if (std::strncmp(locale, entry.code, 2) == 0 && std::strchr("_.@-", locale[2]) != nullptr)
            return entry.id;
    }
    return 1;
}

int SystemLanguageId()
{
    if (SDL_Locale* locales = SDL_GetPreferredLocales()) {
        // LanguageIdFromLocale never answers 0, so 0 marks a missing name. An unknown first locale
        // gives 1, and the environment is not asked.
        const int id = locales[0].language ? LanguageIdFromLocale(locales[0].language) : 0;
        SDL_free(locales);
        if (id != 0) return id;
    }
    for (const char* variable : kLocaleVariables) {
        const char* value = std::getenv(variable);
        if (value && *value) return LanguageIdFromLocale(value);
    }
    return 1;
}

int LauncherLanguageId()
{
    if (Edition == 1) return TextLanguage < kTextLanguageCount ? LanguageIdTable[TextLanguage] : 1;
    if (Edition == 2) return DemoLanguage < kDemoLanguageCount ? LanguageIdTable[DemoLanguage] : 1;
    return 1;
}

uint8_t LoadLanguageChoice()
{
    // One past the last index, so a missing, wrongly marked or short file leaves a value that the
    // range check below rejects.
    TextLanguage = kTextLanguageCount;
    DemoLanguage = kDemoLanguageCount;
    const std::string path = GetPrefPath() + kLanguageFileName;
    if (RwFile* file = RwOpen(path.c_str(), "rb")) {
        uint8_t marker = 0;
        if (RwRead(&marker, 1, 1, file) == 1 && marker == LanguageFileMarker) {
            RwRead(&TextLanguage, 1, 1, file);
            RwRead(&DemoLanguage, 1, 1, file);
        }
        RwClose(file);
    }
    uint8_t previous = TextLanguage;
    if (TextLanguage >= kTextLanguageCount || DemoLanguage >= kDemoLanguageCount) {
        TextLanguage = 0;
        DemoLanguage = 0;
        const int id = SystemLanguageId();
        for (uint8_t index = 0; index < kTextLanguageCount; ++index) {
            if (LanguageIdTable[index] == id) {
                TextLanguage = index;
                // Italian, id 4, has text index 4, past the last demo index 3, so its demo
                // language becomes 0.
                DemoLanguage = index < kDemoLanguageCount ? index : 0;
                break;
            }
        }
        // The detected language counts as the previous one, so keeping it in the boot menu is no
        // change to write.
        previous = TextLanguage;
    }
    return previous;
}
