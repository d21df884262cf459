// The start-up's pieces that need no window: edition from the arguments, language.dat and
// the language ids, the instance guard, the log sink and the clock.
#include "Platform/InstanceGuard.h"
#include "Platform/Language.h"
#include "Platform/Shell.h"
#include "Platform/ShellClock.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Environment variables that decide the system language, set for one test and restored.
class LocaleEnvironment {
public:
    // Copies the current value of each variable in kNames and clears it, so the host's locale
    // cannot reach the test, and only then sets LC_ALL. A null lcAll leaves all four unset, which
    // is the case where no locale is configured.
    explicit LocaleEnvironment(const char* lcAll)
    {
        for (const char* name : kNames) {
            const char* value = std::getenv(name);
            // The value is copied into a string because the pointer from getenv may stop being
            // valid once the environment changes. An empty optional records "was not set", which
            // differs from "was set to an empty string".
            m_saved.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
            unsetenv(name);
        }
        if (lcAll) setenv("LC_ALL", lcAll, 1);
    }
    // Puts back the saved state of all four names, so a test may also change LANG directly while
    // an object of this class is alive.
    ~LocaleEnvironment()
    {
        for (const auto& [name, value] : m_saved) {
            if (value)
                setenv(name, value->c_str(), 1);
            else
                unsetenv(name);
        }
    }

private:
    // A variable that decides the language but is absent here would be neither cleared nor
    // restored. m_saved keeps plain pointers to these names, which is fine because string literals
    // live as long as the program.
    static constexpr const char* kNames[] = {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"};
    std::vector<std::pair<const char*, std::optional<std::string>>> m_saved;
};

TEST(EditionTest, ArgumentsTable)
{
    // The rows fix three rules: the last known argument wins ({"demo", "ridge"} gives 1, the
    // reverse gives 2), the match is exact and case-sensitive ("Demo" and "ridge2" give 0), and an
    // unknown argument changes nothing ("ridge" then "other" stays 1).
    struct Case {
        std::vector<std::string> arguments;
        int32_t edition;
    } cases[] = {
        {{}, 0},
        {{"ridge"}, 1},
        {{"demo"}, 2},
        {{"demo", "ridge"}, 1},
        {{"ridge", "demo"}, 2},
        {{"Demo"}, 0},
        {{"ridge2"}, 0},
        {{"ridge", "other"}, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(EditionFromArguments(c.arguments), c.edition) << c.arguments.size();
}

TEST(LanguageIdTest, LocalesAndLauncher)
{
    // A two-letter code counts when the string ends there or a separator such as '_' or '-'
    // follows. "french" therefore does not match "fr" and gets 1, the same fallback as the
    // unsupported "pt_BR", the empty string and the single letter.
    struct LocaleCase {
        const char* locale;
        int id;
    } locales[] = {{"en_GB.UTF-8", 1}, {"fr_FR", 2}, {"de", 3},     {"it_IT.UTF-8@euro", 4},
                   {"ru_RU", 5},       {"es-ES", 6}, {"pt_BR", 1},  {"C", 1},
                   {"POSIX", 1},       {"", 1},      {"french", 1}, {"e", 1}};
    for (const LocaleCase& c : locales) EXPECT_EQ(LanguageIdFromLocale(c.locale), c.id) << c.locale;
    EXPECT_EQ(LanguageIdFromLocale(nullptr), 1);

    // Edition 1 looks at the text index alone and edition 2 at the demo index alone; other
    // editions give 1. Index order is not id order: text 3 maps to id 6. Indexes past the end,
    // text 6 and demo 4, fall back to 1.
    struct LauncherCase {
        int32_t edition;
        uint8_t text, demo;
        int id;
    } launcher[] = {{1, 0, 0, 1}, {1, 3, 0, 6}, {1, 4, 0, 4}, {1, 5, 0, 5}, {1, 6, 0, 1},
                    {2, 5, 3, 6}, {2, 0, 1, 2}, {2, 0, 4, 1}, {3, 2, 2, 1}, {0, 2, 2, 1}};
    for (const LauncherCase& c : launcher) {
        Edition = c.edition;
        TextLanguage = c.text;
        DemoLanguage = c.demo;
        EXPECT_EQ(LauncherLanguageId(), c.id)
            << c.edition << " " << int(c.text) << " " << int(c.demo);
    }
    // These are globals shared with the rest of the program, so the edition goes back to 0, the
    // value an empty argument list gives.
    Edition = 0;
}

TEST(LanguageIdTest, SystemLanguageFromTheEnvironment)
{
    struct Case {
        const char* lcAll;
        int id;
    } cases[] = {
        {"it_IT.UTF-8", 4}, {"ru_RU.UTF-8", 5}, {"es_ES.UTF-8", 6}, {"C", 1}, {nullptr, 1}};
    for (const Case& c : cases) {
        // Built inside the loop, so each row's environment is undone before the next row saves and
        // clears it again.
        LocaleEnvironment environment(c.lcAll);
        EXPECT_EQ(SystemLanguageId(), c.id) << (c.lcAll ? c.lcAll : "(none)");
    }
    // With all four names cleared, LANG is the only source left, which shows that it is used when
    // LC_ALL is absent. The destructor also undoes the setenv on LANG below.
    LocaleEnvironment environment(nullptr);
    setenv("LANG", "de_DE.UTF-8", 1);
    EXPECT_EQ(SystemLanguageId(), 3);
}

// Points PrefPath at a scratch folder for each test and puts it back afterwards, so the real
// preferences are neither read nor changed.
class LanguageFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        fs::remove_all("language_scratch");
        fs::create_directories(kFolder);
        m_savedPrefPath = PrefPath;
        // The trailing slash makes PrefPath plus "language.dat" the same path that WriteFile
        // writes.
        PrefPath = std::string(kFolder) + "/";
    }
    void TearDown() override
    {
        PrefPath = m_savedPrefPath;
        fs::remove_all("language_scratch");
    }
    static void WriteFile(const std::string& bytes)
    {
        // The temporary stream is closed at the end of this statement, so the bytes are on file
        // before the loader opens it. Binary mode keeps them unchanged.
        std::ofstream(std::string(kFolder) + "/language.dat", std::ios::binary) << bytes;
    }
    // The preferences folder keeps its capitals: the file layer must not lower-case it.
    static constexpr const char* kFolder = "language_scratch/Quarryton/Marshwind";
    std::string m_savedPrefPath;
};

TEST_F(LanguageFileTest, ReadsOrFallsBackToTheSystemLanguage)
{
    LocaleEnvironment italian("it_IT.UTF-8"); // index 4; no demo language of its own
    struct Case {
        bool present;
        // Each literal is given an explicit length because several contain zero bytes; without it
        // "\x01\x00\x00" would become a one-byte string.
        std::string bytes;
        // A good file is the marker 1, a text index up to 5 and a demo index up to 3. One bad byte
        // rejects the whole file: 01 02 04 has a usable text index 2, yet the result is the
        // Italian 4 with demo 0.
        uint8_t text, demo, previous;
    } cases[] = {
        {true, std::string("\x01\x02\x01", 3), 2, 1, 2},
        {true, std::string("\x01\x05\x03", 3), 5, 3, 5},
        {true, std::string("\x01\x00\x00", 3), 0, 0, 0},
        {true, std::string("\x00\x02\x01", 3), 4, 0, 4}, // wrong marker
        {true, std::string("\x01\x06\x00", 3), 4, 0, 4}, // text index out of range
        {true, std::string("\x01\x02\x04", 3), 4, 0, 4}, // demo index out of range
        {true, std::string("\x01\x02", 2), 4, 0, 4},     // short: the demo language stays 4
        {true, std::string("\x01", 1), 4, 0, 4},
        {true, std::string(), 4, 0, 4},
        {true, std::string("\x01\x03\x02\xFF\xFF", 5), 3, 2, 3}, // trailing bytes are ignored
        {false, std::string(), 4, 0, 4},
    };
    for (const Case& c : cases) {
        // Removes the previous row's file so that the row with present == false really runs
        // without one. Removing a missing file is not an error.
        fs::remove(std::string(kFolder) + "/language.dat");
        if (c.present) WriteFile(c.bytes);
        const uint8_t previous = LoadLanguageChoice();
        EXPECT_EQ(TextLanguage, c.text) << c.bytes.size() << ":" << c.bytes;
        EXPECT_EQ(DemoLanguage, c.demo) << c.bytes.size() << ":" << c.bytes;
        EXPECT_EQ(previous, c.previous) << c.bytes.size() << ":" << c.bytes;
    }
}

TEST_F(LanguageFileTest, SystemLanguageSetsTheDemoLanguageWhenItHasOne)
{
    // No file exists here, so each row takes the system language path. Russian has text index 5
    // but no demo language and gets demo 0; Japanese is unsupported and gets 0 for both.
    struct Case {
        const char* locale;
        uint8_t text, demo;
    } cases[] = {
        {"es_ES.UTF-8", 3, 3}, {"fr_FR.UTF-8", 1, 1}, {"ru_RU.UTF-8", 5, 0}, {"ja_JP.UTF-8", 0, 0}};
    for (const Case& c : cases) {
        LocaleEnvironment environment(c.locale);
        const uint8_t previous = LoadLanguageChoice();
        EXPECT_EQ(TextLanguage, c.text) << c.locale;
        EXPECT_EQ(DemoLanguage, c.demo) << c.locale;
        EXPECT_EQ(previous, c.text) << c.locale;
    }
    EXPECT_FALSE(fs::exists(std::string(kFolder) + "/language.dat")); // reading never writes
}

TEST(InstanceGuardTest, SecondHolderIsRefusedUntilTheFirstGoes)
{
    const char* saved = std::getenv("XDG_RUNTIME_DIR");
    // Copied before setenv, after which the old pointer may no longer be valid; later, saved is
    // only compared with null.
    const std::string savedValue = saved ? saved : "";
    fs::remove_all("guard_scratch");
    fs::create_directories("guard_scratch");
    setenv("XDG_RUNTIME_DIR", "guard_scratch", 1);
    EXPECT_TRUE(AcquireInstanceGuard("test_guard"));
    EXPECT_TRUE(fs::exists("guard_scratch/test_guard.lock"));
    // A second lock on the same file is refused, even from this process.
    EXPECT_FALSE(AcquireInstanceGuard("test_guard"));
    // A different name means a different lock file, so it succeeds while "test_guard" is still
    // held in the same folder.
    EXPECT_TRUE(AcquireInstanceGuard("other_guard"));
    // No usable folder: the guard does not keep the game from starting.
    setenv("XDG_RUNTIME_DIR", "guard_scratch/missing/folder", 1);
    EXPECT_TRUE(AcquireInstanceGuard("test_guard"));
    if (saved)
        setenv("XDG_RUNTIME_DIR", savedValue.c_str(), 1);
    else
        unsetenv("XDG_RUNTIME_DIR");
}

TEST(LogFileTest, AppendsEveryLineAndReportsNothing)
{
    fs::remove_all("log_scratch");
    fs::create_directories("log_scratch");
    // The sink writes log.txt relative to the working folder, so the test moves into the scratch
    // folder. current_path returns an absolute path, which is what makes the way back work.
    const fs::path here = fs::current_path();
    fs::current_path("log_scratch");
    LogFileOutput(nullptr, SDL_LOG_CATEGORY_APPLICATION, SDL_LOG_PRIORITY_INFO, "first");
    // The lone percent sign shows that the message is written as plain text and not used as a
    // format string.
    LogFileOutput(nullptr, SDL_LOG_CATEGORY_ERROR, SDL_LOG_PRIORITY_CRITICAL, "second 100%");
    // Must add nothing to the log: the expected text below holds only the two lines above.
    ReportMessage(0, "..\\code\\Game\\MWEngine", 12, "WARNING: %s %d", "ignored", 3);
    std::stringstream text;
    text << std::ifstream("log.txt").rdbuf();
    fs::current_path(here);
    EXPECT_EQ(text.str(), "first\nsecond 100%\n");
    fs::remove_all("log_scratch");
}

TEST(ShellClockTest, MillisecondsAndDateStamps)
{
    // The input counts units of 100 nanoseconds, so 10,000 of them make a millisecond: 10,000,000
    // / 10,000 = 1000. The third check needs a result wider than 32 bits.
    EXPECT_EQ(TickCountMsAt(10000000), 1000u); // 1 January 1970 00:00:01 UTC
    EXPECT_EQ(TickCountMsAt(0), 0u);
    EXPECT_EQ(TickCountMsAt(17000000000000000LL), 1700000000000u);
    const uint64_t now = TickCountMs();
    EXPECT_GT(now, 1700000000000u);

    const char* savedTz = std::getenv("TZ");
    const std::string savedValue = savedTz ? savedTz : "";
    // Fixes the local zone so the stamps below hold on any machine; tzset makes the C library take
    // up the new value.
    setenv("TZ", "UTC", 1);
    tzset();
    struct Case {
        int64_t seconds;
        // The fields run year, month, day of week, day, then the time, with Sunday as 0. Second 0
        // is Thursday 1 January 1970, hence {1970, 1, 4, 1}; the other rows cover a leap day and
        // the last second of a year.
        SystemTime stamp;
    } cases[] = {
        {0, {1970, 1, 4, 1, 0, 0, 0, 0}},
        {951827696, {2000, 2, 2, 29, 12, 34, 56, 0}},
        {1735689599, {2024, 12, 2, 31, 23, 59, 59, 0}},
    };
    for (const Case& c : cases) {
        SystemTime got{};
        LocalDateTimeAt(c.seconds, got);
        EXPECT_EQ(got.year, c.stamp.year) << c.seconds;
        EXPECT_EQ(got.month, c.stamp.month) << c.seconds;
        EXPECT_EQ(got.dayOfWeek, c.stamp.dayOfWeek) << c.seconds;
        EXPECT_EQ(got.day, c.stamp.day) << c.seconds;
        EXPECT_EQ(got.hour, c.stamp.hour) << c.seconds;
        EXPECT_EQ(got.minute, c.stamp.minute) << c.seconds;
        EXPECT_EQ(got.second, c.stamp.second) << c.seconds;
        EXPECT_EQ(got.milliseconds, 0) << c.seconds;
    }
    if (savedTz)
        setenv("TZ", savedValue.c_str(), 1);
    else
        unsetenv("TZ");
    // Needed after the restore as well, or later local-time conversions could go on using UTC.
    tzset();
}

} // namespace
