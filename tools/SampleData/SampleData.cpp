/*
 * Pairs the relative path of each sample data file with a function that writes it, and runs those
 * functions in list order from inside the chosen root folder. The list is made afresh by each
 * call, and its writers share lazily painted backgrounds, so a picture file and its level work
 * from the same canvas. Files reads only the paths; Write also makes the parent folders and stops
 * at the first writer that fails.
 */
#include "SampleData/SampleData.h"

#include "SampleData/SampleBackground.h"
#include "SampleData/SampleCampBackground.h"
#include "SampleData/SampleCampLevel.h"
#include "SampleData/SampleCinematics.h"
#include "SampleData/SampleConfiguration.h"
#include "SampleData/SampleDialogue.h"
#include "SampleData/SampleEffectSprites.h"
#include "SampleData/SampleFont.h"
#include "SampleData/SampleHumanSprites.h"
#include "SampleData/SampleLayout.h"
#include "SampleData/SampleLevel.h"
#include "SampleData/SampleLoading.h"
#include "SampleData/SampleMenuPages.h"
#include "SampleData/SampleMenus.h"
#include "SampleData/SampleNightLevel.h"
#include "SampleData/SampleResources.h"
#include "SampleData/SampleScript.h"
#include "SampleData/SampleSounds.h"
#include "SampleData/SampleTownBackground.h"
#include "SampleData/SampleTownLevel.h"

#include "CatalogueBuilder/CatalogueWriter.h"
#include "LevelWriter/LevelBytes.h"
#include "LevelWriter/ScriptStringsWriter.h"
#include "ScriptCompiler/ScriptTypes/SCBWriter.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <system_error>
#include <utility>

namespace {

namespace fs = std::filesystem;

// Built during static initialisation, so Writers must not be called from another file's static
// initialiser, where this string might not exist yet.
const std::string kLevels = "data/levels/";

// The file layer lower-cases the paths it opens, so the files are written from inside the
// folder under relative lower-case names; the working folder is put back afterwards.
class InFolder {
public:
    // The working folder belongs to the whole process, so no other thread should use relative
    // paths while one of these objects lives.
    explicit InFolder(const fs::path& folder)
    {
        std::error_code error;
        previous = fs::current_path(error);
        fs::create_directories(folder, error);
        fs::current_path(folder, error);
        // Each call resets the error code, so this tells only whether the last step, changing into
        // the folder, worked. A folder that could not be created shows up there too.
        entered = !error;
    }
    // Uses the error code form because a destructor must not throw. It also runs when the folder
    // was never entered.
    ~InFolder()
    {
        std::error_code error;
        fs::current_path(previous, error);
    }
    // A copy would put the working folder back when it died, while the original was still in use.
    InFolder(const InFolder&) = delete;
    InFolder& operator=(const InFolder&) = delete;

    fs::path previous;
    bool entered = false;
};

// Paints on the first Get and returns the same canvas from then on. The reference lasts as long as
// the holder, and nothing here locks, so the writers sharing one must run on a single thread.
class LazyBackground {
public:
    explicit LazyBackground(SampleCanvas (*paint)()) : m_paint(paint) {}
    const SampleCanvas& Get()
    {
        if (!m_canvas) m_canvas = std::make_unique<SampleCanvas>(m_paint());
        return *m_canvas;
    }

private:
    SampleCanvas (*m_paint)();
    std::unique_ptr<SampleCanvas> m_canvas;
};

using Writer = std::pair<std::string, std::function<bool(const std::string&)>>;

// Each call makes new background holders, so a canvas is not carried over from one list to the
// next. The writers capture the holders by shared pointer, which keeps them alive after this
// function returns and lets std::function copy the lambdas.
std::vector<Writer> Writers()
{
    const std::string level = kLevels + SampleLayout::kLevelName;
    // The background is painted once for the picture file and the level's minimap.
    const auto background = std::make_shared<LazyBackground>(SampleBackground::Paint);
    const auto camp = std::make_shared<LazyBackground>(SampleCampBackground::Paint);
    // The plus sign turns the lambda into a plain function pointer, the type the holder's
    // constructor takes.
    const auto town =
        std::make_shared<LazyBackground>(+[] { return SampleTownBackground::Paint(); });
    std::vector<Writer> writers = {
        {"data/configuration/ridge.cpg",
         [](const std::string& path) {
             const std::string text = SampleConfiguration::CampaignText();
             return LevelBytes::WriteFile(path, std::vector<uint8_t>(text.begin(), text.end()));
         }},
        {"data/configuration/keyset1.cfg",
         [](const std::string& path) { return SampleConfiguration::WriteKeySet(0, path); }},
        {"data/configuration/keyset2.cfg",
         [](const std::string& path) { return SampleConfiguration::WriteKeySet(1, path); }},
        {CatalogueWriter::kWeaponsPath,
         [](const std::string& path) {
             return CatalogueWriter::WeaponsFileBytes(CatalogueWriter::SampleCatalogue().weapons)
                 .WriteFile(path);
         }},
        {CatalogueWriter::kCharactersPath,
         [](const std::string& path) {
             return CatalogueWriter::CharactersFileBytes(
                        CatalogueWriter::SampleCatalogue().characters)
                 .WriteFile(path);
         }},
        {"data/interface/default.res", SampleResources::WriteCursors},
        {"data/interface/texts.res", SampleResources::WriteTexts},
        {"data/interface/fonts/tooltips.fnt",
         [](const std::string& path) { return SampleFont::Write(path); }},
        {level + ".mwm",
         [background](const std::string& path) {
             return SampleBackground::SavePicture(background->Get(), path);
         }},
        {level + ".mwd",
         [background, level](const std::string& path) {
             // An empty record counts as a failure, so the level is not saved without its minimap.
             const std::vector<uint8_t> minimap = SampleBackground::PictureRecord(
                 SampleBackground::Minimap(background->Get()), level + ".minimap");
             return !minimap.empty() && SampleLevel::Build(minimap).Save(path);
         }},
        {level + ".scb",
         [](const std::string& path) { return SCBWriter::SaveFile(path, SampleScript::Bytes()); }},
        {level + ".stf",
         [](const std::string& path) {
             return ScriptStringsWriter::Write(path, SampleScript::Strings());
         }},
    };
    // The writer keeps a reference to the font and runs long after this loop, so the fonts must
    // outlive the list.
    for (const SampleMenus::Font& font : SampleMenus::Fonts())
        writers.push_back({font.file, [&font](const std::string& path) {
                               return SampleMenus::WriteFont(font, path);
                           }});
    writers.push_back(
        {std::string("data/interface/maps/") + SampleMenus::kMapName, SampleMenus::WriteMap});
    // The entries are moved out, which empties the list they come from; each Files call must
    // therefore hand over a list of its own.
    for (auto& file : SampleMenuPages::Files()) writers.push_back(std::move(file));
    for (auto& file : SampleSounds::Files()) writers.push_back(std::move(file));
    for (auto& file : SampleDialogue::Files()) writers.push_back(std::move(file));
    for (auto& file : SampleCinematics::Files()) writers.push_back(std::move(file));
    // Hands on the first level's background, not one of its own. The written return type matters:
    // without it the lambda would return a copy of the canvas instead of a reference.
    for (auto& file : SampleNightLevel::Files(
             [background]() -> const SampleCanvas& { return background->Get(); }))
        writers.push_back(std::move(file));
    for (auto& file : SampleLoading::Files()) writers.push_back(std::move(file));
    // The camp mission: its painted picture, its level, script, strings and sprites.
    writers.push_back({SampleCampBackground::kPictureFile, [camp](const std::string& path) {
                           return SampleBackground::SavePicture(camp->Get(), path);
                       }});
    for (auto& file :
         SampleCampLevel::Files([camp]() -> const SampleCanvas& { return camp->Get(); }))
        writers.push_back(std::move(file));
    // The town mission: its night picture, its level, script, strings and sprites.
    for (auto& file :
         SampleTownLevel::Files([town]() -> const SampleCanvas& { return town->Get(); }))
        writers.push_back(std::move(file));
    // The effect is captured by reference and built only when its writer runs, so the effects must
    // outlive the list.
    for (const SampleEffect& effect : SampleLayout::Effects())
        writers.push_back({std::string("data/animations/") + effect.name + ".mwf",
                           [&effect](const std::string& path) {
                               return LevelBytes::WriteFile(
                                   path, WriteSpriteFile(SampleEffectSprites::Build(effect)).bytes);
                           }});
    // Here the pointer itself is copied, but the look it points to must still exist when the
    // writer runs.
    for (const SampleHumanLook* look : SampleLevel::People())
        writers.push_back({std::string("data/characters/") + look->name + ".mwf",
                           [look](const std::string& path) {
                               return LevelBytes::WriteFile(
                                   path, WriteSpriteFile(SampleLevel::BuildPerson(*look)).bytes);
                           }});
    return writers;
}

} // namespace

// Gives the paths relative to the root, in the order Write uses, without calling the writers
// paired with them.
std::vector<std::string> SampleData::Files()
{
    std::vector<std::string> files;
    for (const Writer& writer : Writers()) files.push_back(writer.first);
    return files;
}

// On failure, error holds the root if it could not be entered, otherwise the relative path of the
// file that failed. On success it is left as it was.
bool SampleData::Write(const std::string& root, std::string& error)
{
    // Must come before the writers run, since their paths are relative. It lives until the
    // function returns, so every way out puts the working folder back.
    InFolder folder(root);
    if (!folder.entered) {
        error = root;
        return false;
    }
    for (const auto& [path, write] : Writers()) {
        // The result is not looked at: if the parent folder is missing, the write that follows
        // fails and reports the path.
        std::error_code ignored;
        fs::create_directories(fs::path(path).parent_path(), ignored);
        // Files written before the failure stay on disk.
        if (!write(path)) {
            error = path;
            return false;
        }
    }
    return true;
}
