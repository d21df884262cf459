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

constexpr LocaleLanguage LocaleTable[] = {{"en", 1}, {"fr", 2}, {"de", 3},
                                          {"it", 4}, {"ru", 5}, {"es", 6}};
constexpr const char* LocaleVariables[] = {"LC_ALL", "LC_MESSAGES", "LANG"};

} // namespace

int LanguageIdFromLocale(const char* locale)
{
    if (!locale) return 1;
    for (const LocaleLanguage& entry : LocaleTable) {
        // The language part ends at the territory, the encoding or the modifier.
        if (std::strncmp(locale, entry.code, 2) == 0 && std::strchr("_.@-", locale[2]) != nullptr)
            return entry.id;
    }
    return 1;
}

int SystemLanguageId()
{
    if (SDL_Locale* locales = SDL_GetPreferredLocales()) {
        const int id = locales[0].language ? LanguageIdFromLocale(locales[0].language) : 0;
        SDL_free(locales);
        if (id != 0) return id;
    }
    for (const char* variable : LocaleVariables) {
        const char* value = std::getenv(variable);
        if (value && *value) return LanguageIdFromLocale(value);
    }
    return 1;
}

int LauncherLanguageId()
{
    if (Edition == 1) return TextLanguage < TextLanguageCount ? LanguageIdTable[TextLanguage] : 1;
    if (Edition == 2) return DemoLanguage < DemoLanguageCount ? LanguageIdTable[DemoLanguage] : 1;
    return 1;
}

uint8_t LoadLanguageChoice()
{
    TextLanguage = TextLanguageCount;
    DemoLanguage = DemoLanguageCount;
    const std::string path = GetPrefPath() + LanguageFileName;
    if (RwFile* file = RwOpen(path.c_str(), "rb")) {
        uint8_t marker = 0;
        if (RwRead(&marker, 1, 1, file) == 1 && marker == LanguageFileMarker) {
            RwRead(&TextLanguage, 1, 1, file);
            RwRead(&DemoLanguage, 1, 1, file);
        }
        RwClose(file);
    }
    uint8_t previous = TextLanguage;
    if (TextLanguage >= TextLanguageCount || DemoLanguage >= DemoLanguageCount) {
        TextLanguage = 0;
        DemoLanguage = 0;
        const int id = SystemLanguageId();
        for (uint8_t index = 0; index < TextLanguageCount; ++index) {
            if (LanguageIdTable[index] == id) {
                TextLanguage = index;
                DemoLanguage = index < DemoLanguageCount ? index : 0;
                break;
            }
        }
        previous = TextLanguage;
    }
    return previous;
}
