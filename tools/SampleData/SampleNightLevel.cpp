/*
 * Assembles the night variant of the sample level mostly from the day level's own hunks, replacing
 * just the settings and the material zones. Files pairs each output path with a writer, and
 * nothing is painted or saved until a writer is called. The level writer makes the minimap record
 * and hands it to Build, which chains the hunks in file order. The light positions come from the
 * layout's effects, so moving the lantern or the campfire there moves its lit zone too.
 */
#include "SampleData/SampleNightLevel.h"

#include "LevelWriter/GeometryHunkWriter.h"
#include "LevelWriter/ScriptStringsWriter.h"
#include "SampleData/SampleBackground.h"
#include "SampleData/SampleDialogue.h"
#include "SampleData/SampleLayout.h"
#include "SampleData/SampleLevel.h"
#include "SampleData/SampleScript.h"
#include "SampleData/SampleSounds.h"
#include "ScriptCompiler/ScriptTypes/SCBWriter.h"

namespace {

using L = SampleLayout;

const std::string kLevels = "data/levels/";

// The ground point of the effect of that kind.
std::pair<int16_t, int16_t> GroundOf(SampleEffectKind kind)
{
    // The first effect of the kind wins; later ones of the same kind get no light.
    for (const SampleEffect& effect : L::Effects())
        if (effect.kind == kind)
            return {static_cast<int16_t>(effect.GroundX()), static_cast<int16_t>(effect.GroundY())};
    // With no such effect the light lands on the level's origin instead of failing.
    return {0, 0};
}

} // namespace

const std::vector<const char*>& SampleNightLevel::HunkOrder()
{
    // Build adds its hunks in this same sequence, so a change to one needs the same change in the
    // other. Tags are four characters, hence the trailing space in "MAT " and "SND ".
    static const std::vector<const char*> order = {"BGND", "MISC", "MOVE", "SGHT", "MASK",
                                                   "MAT ", "BUIL", "WAYS", "SCRP", "ELEM",
                                                   "FXBK", "MSIC", "SND ", "DLGS"};
    return order;
}

const std::vector<std::pair<int16_t, int16_t>>& SampleNightLevel::Lights()
{
    // Worked out once, on the first call, and kept for the rest of the run.
    static const std::vector<std::pair<int16_t, int16_t>> lights = {
        GroundOf(SampleEffectKind::Lantern), GroundOf(SampleEffectKind::Campfire)};
    return lights;
}

HunkFile SampleNightLevel::Build(const std::vector<uint8_t>& minimapRecord)
{
    HunkFile level;
    level.Hunk("BGND", SampleLevel::Background(minimapRecord))
        .Hunk("MISC", Misc())
        .Hunk("MOVE", SampleLevel::Motion())
        .Hunk("SGHT", SampleLevel::Sight())
        .Hunk("MASK", SampleLevel::Masks())
        .Hunk("MAT ", LightZones())
        .Hunk("BUIL", SampleLevel::Buildings())
        .Hunk("WAYS", SampleLevel::Ways())
        .Hunk("SCRP", SampleLevel::Scripts())
        .Hunk("ELEM", SampleLevel::Elements());
    // The dialogue is chained on after the sound hunks because it closes the file order.
    SampleSounds::AddHunks(level, SampleSounds::Ridge()).Hunk("DLGS", SampleDialogue::Hunk());
    return level;
}

LevelBytes SampleNightLevel::Misc() { return SampleLevel::Misc(kDarkening); }

LevelBytes SampleNightLevel::LightZones()
{
    // Lit zones belong to no sight obstacle: ground zones on layer 0, with the pond's water.
    std::vector<MaterialZoneRecord> lit;
    for (const auto& [x, y] : Lights()) lit.push_back(LitZone(LightSquare(x, y)));
    return SampleLevel::Materials(lit);
}

MaterialZoneRecord SampleNightLevel::LitZone(LevelPolygon polygon)
{
    MaterialZoneRecord zone;
    zone.material = kLightMaterial;
    zone.layer = 0;
    zone.polygon = std::move(polygon);
    return zone;
}

LevelPolygon SampleNightLevel::LightSquare(int x, int y, int halfSide)
{
    // Braced initialisation rejects an implicit int to int16_t narrowing, so each corner is cast.
    // With the default half side, a light at (100, 50) gives (80, 30), (120, 30), (120, 70) and
    // (80, 70).
    const auto at = [](int value) { return static_cast<int16_t>(value); };
    return {{at(x - halfSide), at(y - halfSide)},
            {at(x + halfSide), at(y - halfSide)},
            {at(x + halfSide), at(y + halfSide)},
            {at(x - halfSide), at(y + halfSide)}};
}

std::vector<std::pair<std::string, std::function<bool(const std::string&)>>>
SampleNightLevel::Files(std::function<const SampleCanvas&()> background)
{
    const std::string level = kLevels + kLevelName;
    // The minimap is the day level's: the background hunk names the day level's picture.
    const std::string minimapName = kLevels + L::kLevelName + ".minimap";
    // The writers outlive this call, so they capture the background function and the minimap name
    // by value.
    return {
        {level + ".mwd",
         [background, minimapName](const std::string& path) {
             const std::vector<uint8_t> minimap = SampleBackground::PictureRecord(
                 SampleBackground::Minimap(background()), minimapName);
             // An empty minimap record makes the writer return false before any level file is
             // saved.
             return !minimap.empty() && Build(minimap).Save(path);
         }},
        {level + ".scb",
         [](const std::string& path) { return SCBWriter::SaveFile(path, SampleScript::Bytes()); }},
        {level + ".stf",
         [](const std::string& path) {
             return ScriptStringsWriter::Write(path, SampleScript::Strings());
         }},
    };
}
