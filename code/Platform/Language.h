// The language choice: language.dat in the preferences folder, the system's interface
// language and the language id the launcher uses. Works on the shell globals.
#pragma once

#include <cstdint>

inline constexpr const char* kLanguageFileName = "language.dat";
// First byte of language.dat.
inline constexpr uint8_t LanguageFileMarker = 1;
inline constexpr int kTextLanguageCount = 6;
inline constexpr int kDemoLanguageCount = 4;
// Language id (1 English, 2 French, 3 German, 4 Italian, 5 Russian, 6 Spanish) per index.
inline constexpr uint8_t LanguageIdTable[kTextLanguageCount] = {1, 2, 3, 6, 4, 5};

// Language id 1 to 6 of the user's interface language: SDL's preferred locales, else
// LC_ALL, LC_MESSAGES, LANG; anything unknown is English.
int SystemLanguageId();
// Language id of a locale name such as "fr_FR.UTF-8" or "de"; 1 for anything unknown.
int LanguageIdFromLocale(const char* locale);
int LauncherLanguageId();

// Reads language.dat into TextLanguage and DemoLanguage, falling back to the system language
// when the file is missing, marked otherwise, short or out of range. Returns the text
// language as read, which decides later whether the file must be written again.
uint8_t LoadLanguageChoice();
