// Writes the starting corpus of every fuzz target with our own writers, so that fuzzing starts
// from the real shapes of each format: valid files of every kind a writer makes, and a few
// hostile ones made by editing valid output (the shapes of faults found before).
// Run at build time: mw_fuzz_seeds OUTPUT_FOLDER (one sub-folder per target).
#include "AI/MWArtificialBonhomie.h"
#include "AI/MWArtificialMalignity.h"
#include "ActorSaveFuzzWorld.h"
#include "AnimalSaveFuzzWorld.h"
#include "ArchiveBuilder/ArchiveWriter.h"
#include "BehaviourSaveFuzzWorld.h"
#include "CatalogueBuilder/CatalogueWriter.h"
#include "Common/GameSettings.h"
#include "Common/MWGraphicConfig.h"
#include "Common/MWKeyConfig.h"
#include "Elements/MWElementActorHuman.h"
#include "LevelFuzzBackground.h"
#include "LevelFuzzWholeLevels.h"
#include "LevelWriter/AnimalRecord.h"
#include "LevelWriter/CharacterRecord.h"
#include "LevelWriter/DialogueHunkWriter.h"
#include "LevelWriter/EffectRecord.h"
#include "LevelWriter/GeometryHunkWriter.h"
#include "LevelWriter/HunkFile.h"
#include "LevelWriter/LevelBytes.h"
#include "LevelWriter/MobileRecord.h"
#include "LevelWriter/NpcRecord.h"
#include "LevelWriter/ObjectRecord.h"
#include "LevelWriter/PathGraphWriter.h"
#include "LevelWriter/RectangleLevel.h"
#include "LevelWriter/ScriptStringsWriter.h"
#include "LevelWriter/SoundSourcesHunkWriter.h"
#include "LevelWriter/TargetRecord.h"
#include "LevelWriter/WaysHunkWriter.h"
#include "MobileSaveFuzzWorld.h"
#include "MovieBuilder/MovieBuilder.h"
#include "NpcSaveFuzzWorld.h"
#include "ObjectSaveFuzzWorld.h"
#include "Platform/BootMenu.h"
#include "Platform/Shell.h"
#include "Posse/MWBrannock.h"
#include "Posse/MWOpal.h"
#include "Posse/MWPowderMark.h"
#include "Profile/MWPlayerProfileManager.h"
#include "ProjectileSaveFuzzWorld.h"
#include "SampleData/SampleBackground.h"
#include "SampleData/SampleCanvas.h"
#include "SampleData/SampleLoading.h"
#include "SampleData/SampleMenuPages.h"
#include "SampleData/SampleRecordings.h"
#include "SampleData/SampleScript.h"
#include "SaveRegistryFuzz.h"
#include "ScriptCompiler/ScriptTypes/ClassInformations.h"
#include "ScriptCompiler/ScriptTypes/FunctionInformations.h"
#include "ScriptCompiler/ScriptTypes/SCBWriter.h"
#include "ScriptCompiler/ScriptTypes/VMInstructionSet.h"
#include "ScriptCompiler/ScriptTypes/VMQuad.h"
#include "Sound/MWSoundSource.h"
#include "Sound/MWSoundSourceClock.h"
#include "Sound/MWSoundSourceManager.h"
#include "SoundBuilder/SoundBuilder.h"
#include "SpriteBuilder/SpriteFileWriter.h"
#include "SpriteBuilder/SpritePartWriter.h"
#include "UI/MWDialogue.h"
#include "UI/MWMenu.h"
#include "UI/MWMinimap.h"
#include "VCLIBNG/File/VCFile.h"
#include "VCLIBNG/File/VCSearchPath.h"
#include "VCLIBNG/Font/VCFont.h"
#include "VCLIBNG/Picture/VCPictureJpeg.h"
#include "VCLIBNG/Picture/VCPictureSixteen.h"
#include "VCLIBNG/Picture/VCPictureTarga.h"
#include "VCLIBNG/UI/VCFramePannelFX.h"
#include "View/MWBeacon.h"
#include "View/MWGroundMark.h"
#include "View/MWTitBit.h"
#include "WaypointsFuzzWorld.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace fs = std::filesystem;

namespace {

fs::path gOut;

void Save(const char* target, const std::string& name, const Bytes& bytes)
{
    fs::create_directories(gOut / target);
    std::ofstream(gOut / target / name, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
}

Bytes Slurp(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// What a writer puts through a VCFile, as bytes. The file layer lower-cases paths, so the file
// is written by a relative name in the output folder, which is the working folder.
Bytes ThroughFile(const std::function<bool(VCFile&)>& write)
{
    const char* name = "scratch.bin";
    VCFile file;
    if (file.Open(name, VCFile::ModeWrite) != 0 || !write(file)) {
        std::fprintf(stderr, "fuzz seeds: a writer failed\n");
        std::exit(1);
    }
    file.Close();
    Bytes bytes = Slurp(name);
    fs::remove(name);
    return bytes;
}

void PutU16(Bytes& b, uint16_t v)
{
    b.push_back(uint8_t(v));
    b.push_back(uint8_t(v >> 8));
}

void PutU32(Bytes& b, uint32_t v)
{
    for (int i = 0; i < 4; ++i) b.push_back(uint8_t(v >> (8 * i)));
}

void PutText(Bytes& b, const char* text) { b.insert(b.end(), text, text + std::strlen(text)); }

void Append(Bytes& b, const Bytes& more) { b.insert(b.end(), more.begin(), more.end()); }

// Pictures with pixels set from memory, as the picture tests make them.
template <typename Picture>
class Filled : public Picture {
public:
    bool Set(uint32_t format, uint16_t width, uint16_t height, const Bytes& bytes)
    {
        return this->SetPixels(format, width, height, bytes.data(), bytes.size());
    }
};

Bytes Gradient16(uint16_t width, uint16_t height)
{
    Bytes b;
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x)
            PutU16(b, uint16_t((x * 31 / (width ? width : 1)) << 11 | (y * 63 / height) << 5 | 7));
    return b;
}

Bytes Gradient24(uint16_t width, uint16_t height)
{
    Bytes b;
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x) {
            b.push_back(uint8_t(x * 255 / width));
            b.push_back(uint8_t(y * 255 / height));
            b.push_back(uint8_t((x + y) * 4));
        }
    return b;
}

Bytes Record16(uint16_t width, uint16_t height, uint32_t compression)
{
    Filled<VCPictureSixteen> picture;
    picture.Set(VCPicture::kFormatRGB565, width, height, Gradient16(width, height));
    picture.SetCompression(compression);
    return ThroughFile([&](VCFile& f) { return picture.WriteTo(f); });
}

void PictureSeeds()
{
    for (uint32_t compression :
         {VCPictureSixteen::kCompressionNone, VCPictureSixteen::kCompressionZlib,
          VCPictureSixteen::kCompressionBzip2}) {
        const std::string suffix = std::to_string(compression);
        Save("picture16", "gradient-" + suffix, Record16(24, 10, compression));
        Save("picture16", "pixel-" + suffix, Record16(1, 1, compression));
    }
    Bytes two = Record16(5, 3, VCPictureSixteen::kCompressionZlib);
    Append(two, Record16(3, 5, VCPictureSixteen::kCompressionBzip2));
    Save("picture16", "two-records", two);
    for (bool victory : {true, false})
        Save("picture16", victory ? "debriefing-victory" : "debriefing-defeat",
             SampleBackground::PictureRecord(
                 SampleMenuPages::Debriefing(victory ? SampleMenuPages::kRidgeWon
                                                     : SampleMenuPages::kLost),
                 "debriefing_seed.sxt"));
    // The loading screen's file: three records in a row, whole and cut inside the mask.
    const Bytes loading = SampleLoading::LoadingFile(32, 24, "loading_seed.sxt");
    Save("picture16", "loading-pak", loading);
    Save("picture16", "loading-pak-cut", Bytes(loading.begin(), loading.end() - 7));
}

Bytes Jpeg(uint16_t width, uint16_t height, uint32_t quality)
{
    Filled<VCPictureJpeg> picture;
    picture.Set(VCPicture::kFormatRGB24, width, height, Gradient24(width, height));
    picture.SetQuality(quality);
    return ThroughFile([&](VCFile& f) { return picture.WriteTo(f); });
}

size_t FindMarker(const Bytes& bytes, uint8_t marker)
{
    for (size_t i = 0; i + 1 < bytes.size(); ++i)
        if (bytes[i] == 0xFF && bytes[i + 1] == marker) return i;
    return 0;
}

void JpegSeeds()
{
    Save("jpeg", "small", Jpeg(24, 16, 85));
    Save("jpeg", "odd-size", Jpeg(13, 7, 30));
    Bytes two = Jpeg(8, 8, 85);
    Append(two, Jpeg(9, 17, 60));
    Save("jpeg", "back-to-back", two);
    // Headers claiming huge pictures with the end marker right after the scan header.
    const Bytes tiny = Jpeg(16, 16, 85);
    const size_t sof = FindMarker(tiny, 0xC0), sos = FindMarker(tiny, 0xDA);
    const size_t scanData = sos + 2 + (size_t(tiny[sos + 2]) << 8 | tiny[sos + 3]);
    for (uint16_t side : {20000, 65535, 8000, 16}) {
        Bytes claim(tiny.begin(), tiny.begin() + static_cast<long>(scanData));
        claim[sof + 5] = claim[sof + 7] = uint8_t(side >> 8);
        claim[sof + 6] = claim[sof + 8] = uint8_t(side);
        claim.push_back(0xFF);
        claim.push_back(0xD9);
        Save("jpeg", "no-scan-data-" + std::to_string(side), claim);
    }
}

void TargaSeeds()
{
    Filled<VCPictureTarga> sixteen;
    sixteen.Set(VCPicture::kFormatRGB565, 12, 5, Gradient16(12, 5));
    Save("targa", "depth-16", ThroughFile([&](VCFile& f) { return sixteen.WriteTo(f); }));
    Filled<VCPictureTarga> rgb;
    rgb.Set(VCPicture::kFormatRGB24, 7, 4, Gradient24(7, 4));
    Save("targa", "depth-24", ThroughFile([&](VCFile& f) { return rgb.WriteTo(f); }));
}

Bytes Font(const std::vector<std::pair<uint16_t, VCFontGlyph>>& glyphs, int32_t spacing)
{
    VCFont font;
    font.SetName("tooltips");
    font.SetLetterSpacing(spacing);
    for (const auto& [code, glyph] : glyphs) font.SetGlyph(code, glyph);
    // The sheets are read from records written by the picture writer.
    Bytes sheets = Record16(16, 6, VCPictureSixteen::kCompressionZlib);
    Append(sheets, Record16(16, 6, VCPictureSixteen::kCompressionBzip2));
    std::ofstream("sheets.bin", std::ios::binary)
        .write(reinterpret_cast<const char*>(sheets.data()),
               static_cast<std::streamsize>(sheets.size()));
    VCFile file;
    if (file.Open("sheets.bin", VCFile::ModeRead) != 0 || !font.GetColorSheet().ReadFrom(file) ||
        !font.GetAlphaSheet().ReadFrom(file))
        std::exit(1);
    file.Close();
    fs::remove("sheets.bin");
    return ThroughFile([&](VCFile& f) { return font.WriteTo(f); });
}

void FontSeeds()
{
    const Bytes current = Font({{u'A', {0, 4, 0, 1}},
                                {u'b', {4, 3, -1, 2}},
                                {u' ', {7, 2, 0, 0}},
                                {0x0416, {9, 5, 1, -1}}},
                               1);
    Save("font", "current", current);
    // The older version: no letter spacing in the header.
    Bytes older = current;
    older[7] = 0x01;
    older.erase(older.begin() + 66, older.begin() + 70);
    Save("font", "version-100", older);
    // Metrics at the 32-bit limits.
    Save("font", "extreme-metrics",
         Font({{u'A', {0, UINT32_MAX, INT32_MAX, INT32_MAX}}, {u' ', {0, 0, INT32_MIN, INT32_MIN}}},
              INT32_MAX));
}

void ArchiveSeeds()
{
    ArchiveWriter writer;
    writer.Add("Levels\\level_01.bin", ArchiveWriter::Text("first entry"));
    writer.Add("readme.txt", ArchiveWriter::Text("second"));
    writer.Add("empty", {});
    const Bytes archive = writer.Build();
    Save("archive", "three-entries", archive);
    Bytes wide = archive;
    ArchiveWriter::PutU32(wide, ArchiveWriter::DataSizeField(0), 0x7FFFFFFF);
    Save("archive", "entry-past-the-end", wide);
    Save("archive", "no-entries", ArchiveWriter().Build());
}

// Resource records: tag, id, flags, then the body (pictures written by the picture writer).
Bytes Head(const char* tag, uint32_t id, uint32_t flags)
{
    Bytes b;
    PutText(b, tag);
    PutU32(b, id);
    PutU32(b, flags);
    return b;
}

void ResourceSeeds()
{
    constexpr uint32_t OnDemand = 1;
    const Bytes picture = Record16(6, 4, VCPictureSixteen::kCompressionZlib);
    Bytes records;
    uint32_t count = 0;
    auto add = [&](Bytes record) {
        Append(records, record);
        ++count;
    };
    Bytes button = Head("BTTN", 1, 0);
    PutU32(button, 0x5); // states 0 and 2
    Append(button, picture);
    Append(button, picture);
    add(button);
    Bytes single = Head("PIC ", 2, OnDemand);
    Append(single, picture);
    add(single);
    Bytes several = Head("PICC", 3, 0);
    PutU32(several, 2);
    Append(several, picture);
    Append(several, Record16(2, 2, VCPictureSixteen::kCompressionNone));
    add(several);
    Bytes cursor = Head("CUR ", 4, 0);
    PutU16(cursor, 1);
    PutU16(cursor, 3);
    PutU16(cursor, 2);
    PutU16(cursor, 4);
    PutU32(cursor, 1);
    Append(cursor, picture);
    add(cursor);
    Bytes text = Head("TEXT", 5, 0);
    PutU16(text, 2);
    for (const char16_t* s : {u"Hello", u"Ridge"}) {
        PutU16(text, 5);
        for (int i = 0; i < 5; ++i) PutU16(text, uint16_t(s[i]));
    }
    add(text);
    Bytes sounds = Head("WAVE", 6, 0);
    PutU16(sounds, 1);
    PutU16(sounds, 11);
    PutText(sounds, "fx_1023.wav");
    add(sounds);
    Bytes file;
    PutText(file, "VRES");
    PutU32(file, 256);
    PutU32(file, count);
    Append(file, records);
    Save("resource", "every-tag", file);
}

std::unique_ptr<ClassInformations> ScriptClass()
{
    auto c = std::make_unique<ClassInformations>();
    c->className = "Sample";
    c->fileName = "sample.src";
    c->sizeOfVariables = 8;
    const uint16_t obj0 = VMInstructionSet::kAreaObject, obj4 = obj0 | 4;
    const uint16_t vol0 = VMInstructionSet::kAreaVolatile, vol4 = vol0 | 4;
    auto op = [&](uint8_t code, uint32_t a = 0, uint16_t b = 0, uint32_t cField = 0) {
        c->quads.push_back(VMQuad::Make(code, a, b, cField));
    };
    // Sum(n): a loop in the volatile area.
    FunctionInformations* sum = c->AddFunction("Sum", c->NbOfQuads(), 8);
    sum->nbOfParams = 1;
    sum->sizeOfParams = 4;
    sum->sizeOfRetVal = 4;
    op(Q_FUNCTION, 8, 0);
    op(Q_GETPARAM, vol0, 0, 0);
    op(Q_LOADI, vol4, 0, 1);
    const uint32_t loop = uint32_t(c->NbOfQuads());
    op(Q_IFZERO, vol0, 0, loop + 4);
    op(Q_ADDI, obj0, obj0, vol0);
    op(Q_SUBI, vol0, vol0, vol4);
    op(Q_GOTO, loop);
    op(Q_RETURNVALUE, obj0);
    // Main(): calls Sum, a native, and returns.
    c->AddFunction("Main", c->NbOfQuads(), 8);
    op(Q_FUNCTION, 8, 0);
    op(Q_LOADI, vol0, 0, 10);
    op(Q_PARAM, vol0);
    op(Q_CALL, 0);
    op(Q_GETRETURN, vol4);
    op(Q_NATIVEPARAM, vol4);
    op(Q_NATIVEPARAM, obj4);
    op(Q_NATIVECALL, 3);
    op(Q_NATIVEGETRETURN, obj4);
    op(Q_LOADF, vol0, 0, 0x3FC00000);
    op(Q_FTOI, vol4, vol0);
    op(Q_DIVI, obj4, obj4, vol4);
    op(Q_RETURN);
    return c;
}

void ScriptSeeds()
{
    const auto c = ScriptClass();
    ClassInformations* const classes[] = {c.get()};
    for (bool debug : {false, true}) {
        const std::string bytes = SCBWriter::Write(classes, debug);
        Save("script", debug ? "debug" : "release", Bytes(bytes.begin(), bytes.end()));
    }
}

Bytes Wav(uint16_t format, uint16_t channels, uint32_t rate, uint16_t bits, uint32_t frames,
          bool listChunk)
{
    const uint32_t blockAlign = channels * bits / 8;
    const uint32_t dataBytes = frames * blockAlign;
    Bytes b;
    PutText(b, "RIFF");
    PutU32(b, 36 + dataBytes + (listChunk ? 16 : 0));
    PutText(b, "WAVEfmt ");
    PutU32(b, 16);
    PutU16(b, format);
    PutU16(b, channels);
    PutU32(b, rate);
    PutU32(b, rate * blockAlign);
    PutU16(b, uint16_t(blockAlign));
    PutU16(b, bits);
    if (listChunk) {
        PutText(b, "LIST");
        PutU32(b, 8);
        PutText(b, "INFOnone");
    }
    PutText(b, "data");
    PutU32(b, dataBytes);
    for (uint32_t i = 0; i < dataBytes; ++i) b.push_back(uint8_t(i * 37));
    return b;
}

void WavSeeds()
{
    Save("wav", "mono-16", Wav(1, 1, 22050, 16, 64, false));
    Save("wav", "stereo-16-list", Wav(1, 2, 44100, 16, 32, true));
    Save("wav", "mono-8", Wav(1, 1, 8000, 8, 50, false));
    Save("wav", "float-32", Wav(3, 1, 11025, 32, 20, false));
}

// Our clips of every variant, with cuts inside the headers and inside the data.
void OggMovieSeeds()
{
    const auto save = [](const std::string& name, const std::vector<uint8_t>& bytes) {
        Save("oggmovie", name, Bytes(bytes.begin(), bytes.end()));
    };
    MoviePlan theora = MovieBuilder::Standard(5);
    theora.damage = MoviePlan::Damage::TheoraSetup;
    MoviePlan vorbis = MovieBuilder::Standard(5);
    vorbis.damage = MoviePlan::Damage::VorbisSetup;
    const std::pair<const char*, MoviePlan> plans[] = {
        {"standard", MovieBuilder::Standard(10)},
        {"audio-only", MovieBuilder::AudioOnly()},
        {"video-only", MovieBuilder::VideoOnly()},
        {"mono", MovieBuilder::Mono()},
        {"low-rate", MovieBuilder::LowRate()},
        {"offset", MovieBuilder::Offset()},
        {"theora-setup", theora},
        {"vorbis-setup", vorbis},
    };
    for (const auto& [name, plan] : plans) save(name, MovieBuilder::Encode(plan).bytes);
    const Movie movie = MovieBuilder::Encode(MovieBuilder::Standard(5));
    save("cut-headers", MovieBuilder::CutHeaders(movie));
    save("cut-first-page", std::vector<uint8_t>(movie.bytes.begin(), movie.bytes.begin() + 40));
    save("cut-data", std::vector<uint8_t>(movie.bytes.begin(),
                                          movie.bytes.begin() +
                                              static_cast<ptrdiff_t>(movie.bytes.size() * 2 / 3)));
}

void LanguageSeeds()
{
    // The boot menu's own writer, with the preferences folder pointed at the output.
    const fs::path folder = gOut / "language";
    fs::create_directories(folder);
    PrefPath = folder.string() + "/";
    const uint8_t choices[][2] = {{0, 0}, {5, 3}, {3, 1}};
    for (const auto& choice : choices) {
        TextLanguage = choice[0];
        DemoLanguage = choice[1];
        if (!WriteLanguageFile()) std::exit(1);
        fs::rename(folder / "language.dat",
                   folder / ("choice-" + std::to_string(choice[0]) + std::to_string(choice[1])));
    }
}

void SettingsSeeds()
{
    // The settings target reads keys as strings ended by a backslash, values as 32-bit
    // integers from the end of the input.
    Bytes pairs;
    PutText(pairs, "Default Profile\\ Music\\ Default Profile\\ ");
    for (uint32_t v : {3u, 0xFFFFFFFBu, 7u}) PutU32(pairs, v);
    Save("settings", "three-pairs", pairs);
}

// A background hunk naming the target's background picture, with a small minimap record.
LevelBytes BackgroundHunk()
{
    LevelBytes hunk;
    const std::string name = levelfuzz::kBackgroundName;
    hunk.U32(4).U16(static_cast<uint16_t>(name.size()));
    for (char ch : name) hunk.U8(static_cast<uint8_t>(ch));
    hunk.Append(SampleBackground::PictureRecord(SampleCanvas(4, 3, 0x001F), "minimap.tmp"));
    return hunk;
}

// Levels that load past the background, so that the geometry readers after it are reached: the
// motion areas of a rectangle level with its path graph, motion areas of three layers (one with
// a segment) with an empty graph, and the areas alone, whose graph is cut off.
void BackgroundLevelSeeds(const LevelBytes& misc)
{
    const LevelBytes background = BackgroundHunk();
    const RectangleLevel rectangles = RectangleLevel::FromRectangles(
        levelfuzz::kBackgroundWidth, levelfuzz::kBackgroundHeight,
        {{64, 64, 160, 128}, {288, 192, 400, 288}}, {{8.0f, 8.0f}, {16.0f, 12.0f}});
    Save("level", "background-rectangles",
         HunkFile().Hunk("BGND", background).Hunk("MOVE", rectangles.MoveHunk()).Data());

    using W = GeometryHunkWriter;
    const LevelPolygon ground = {{0, 0}, {400, 0}, {400, 300}, {0, 300}};
    const LevelPolygon upper = {{100, 100}, {300, 100}, {300, 160}, {100, 160}};
    W::MotionLayer first{{{ground, {{{0, 0}, {400, 0}}}}}, {{{450, 0}, {500, 0}, {500, 50}}}};
    W::MotionLayer second{{{upper, {}}}, {}};
    W::MotionLayer third{{{upper, {}}}, {}};
    const LevelBytes areas = W::Motion({first, second, third});
    LevelBytes areasAndGraph = areas;
    PathGraph().Write(areasAndGraph);
    Save("level", "background-layers",
         HunkFile().Hunk("BGND", background).Hunk("MOVE", areasAndGraph).Hunk("MISC", misc).Data());
    Save("level", "background-graph-cut",
         HunkFile().Hunk("BGND", background).Hunk("MOVE", areas).Data());
}

// Way hunks: sound ones (commands, a script name, a sector of the motion hunk before them, a
// second hunk that replaces the first) and hostile ones (counts far past the payload, data past
// the end, a sector id past the table, a cut record).
void WaysLevelSeeds(const LevelBytes& misc)
{
    WayRecord patrol;
    patrol.waypoints = {WaypointRecord::Commands(40, 40, {1, 2, 3}),
                        WaypointRecord::Scripted(200, 40, "Sentinel"),
                        WaypointRecord::Commands(200, 200, {})};
    patrol.waypoints[0].sector = 0;
    WayRecord single;
    single.waypoints = {WaypointRecord::Commands(300, 300, {9})};
    const LevelBytes sound = WaysHunkWriter::Ways({patrol, single, WayRecord{}});
    const RectangleLevel ground = RectangleLevel::FromRectangles(512, 512, {}, {{8.0f, 8.0f}});
    Save("level", "ways", HunkFile().Hunk("MOVE", ground.MoveHunk()).Hunk("WAYS", sound).Data());
    Save("level", "ways-twice",
         HunkFile()
             .Hunk("MISC", misc)
             .Hunk("WAYS", sound)
             .Hunk("WAYS", WaysHunkWriter::Ways({single}, 2))
             .Data());

    LevelBytes huge;
    huge.U32(WaysHunkWriter::kVersion).U16(0xFFFF).U16(0xFFFF);
    while (huge.Size() < 100) huge.U8(0);
    Save("level", "ways-huge-counts", HunkFile().Hunk("WAYS", huge).Data());
    WayRecord longData = single;
    longData.waypoints[0].declaredLength = 0xFFFF;
    Save("level", "ways-data-past-end",
         HunkFile().Hunk("WAYS", WaysHunkWriter::Ways({longData})).Data());
    WayRecord badSector = single;
    badSector.waypoints[0].sector = 0x7FFF;
    Save("level", "ways-bad-sector",
         HunkFile()
             .Hunk("MOVE", ground.MoveHunk())
             .Hunk("WAYS", WaysHunkWriter::Ways({badSector}))
             .Data());
    LevelBytes cut;
    cut.Append(sound.Prefix(sound.Size() - 3));
    Save("level", "ways-cut", HunkFile().Hunk("WAYS", cut).Data());
}

// Mobile elements on a way of the level: a train that lays its railroad, and hostile records
// (counts far past the payload, a start waypoint past the way, a footprint the track does not
// cross, a way whose ends coincide, a cut record).
void MobileLevelSeeds(const LevelBytes& misc)
{
    const LevelBytes ways = levelfuzz::TrainWays();
    const RectangleLevel ground = RectangleLevel::FromRectangles(512, 512, {}, {{8.0f, 8.0f}});
    const MobileRecord train = levelfuzz::Train();
    const auto level = [&](const LevelBytes& cart) {
        return HunkFile()
            .Hunk("MISC", misc)
            .Hunk("MOVE", ground.MoveHunk())
            .Hunk("WAYS", ways)
            .Hunk("CART", cart)
            .Data();
    };
    Save("level", "mobile-train", level(MobileRecord::Hunk({train})));
    MobileRecord hostile = train;
    hostile.declaredParts = 0xFFFF;
    hostile.declaredCorners = 0xFFFF;
    Save("level", "mobile-huge-counts", level(MobileRecord::Hunk({hostile}, 5, 0xFFFF)));
    hostile = train;
    hostile.startWaypoint = 9;
    Save("level", "mobile-start-past-way", level(MobileRecord::Hunk({hostile})));
    hostile = train;
    hostile.footprint = {{0, 50}, {10, 50}, {10, 60}, {0, 60}};
    Save("level", "mobile-no-crossing", level(MobileRecord::Hunk({hostile})));
    hostile = train;
    hostile.way = 1;
    Save("level", "mobile-way-ends-meet", level(MobileRecord::Hunk({hostile})));
    const LevelBytes whole = MobileRecord::Hunk({train});
    LevelBytes cut;
    cut.Append(whole.Prefix(whole.Size() - 3));
    Save("level", "mobile-cut", level(cut));
}

using ElementRecords = std::vector<std::pair<uint16_t, LevelBytes>>;

// A level of the settings and these element records (type code, record), after the background,
// without which the load never reaches the elements.
std::vector<uint8_t> ElementLevel(const LevelBytes& misc, const ElementRecords& records)
{
    LevelBytes elements;
    elements.U32(28).U16(static_cast<uint16_t>(records.size()));
    for (const auto& [code, bytes] : records) elements.U16(code).Append(bytes);
    HunkFile file;
    file.Hunk("BGND", BackgroundHunk()).Hunk("MISC", misc).Hunk("ELEM", elements);
    return file.Data();
}

// NPC records (type codes 0x0101 and 0x0102) on the target's person "npc": a villain with a
// patrol way and a script class, a civilian without one; a drunk villain past the drink's range
// whose profile no catalogue holds and whose aim code has bit 7 set, beside a civilian whose
// attitude choice has bit 7 set; a civilian whose class name is a byte too long, and one cut
// inside its behaviour bytes.
void NpcLevelSeeds(const LevelBytes& misc)
{
    NpcRecord villain;
    villain.sprite.fileName = "npc";
    villain.sprite.profileName = "npc";
    villain.sprite.standingBox = {0, 0, 8, 12};
    villain.sprite.lyingBox = {0, 0, 12, 6};
    villain.sprite.left = 40;
    villain.sprite.top = 60;
    villain.sprite.direction = 4;
    villain.className = "Guard";
    villain.behaviour = NpcRecord::VillainPart(-2, 1, 2, 0);
    villain.way = 0;
    villain.initialAction = 3;
    NpcRecord civilian = villain;
    civilian.className.clear();
    civilian.behaviour = NpcRecord::CivilianPart(4, 1, 30);
    civilian.way = 0xFFFF;
    NpcRecord drunk = villain;
    drunk.behaviour = NpcRecord::VillainPart(987654, 0, 0x83, 250);
    NpcRecord unsure = civilian;
    unsure.behaviour = NpcRecord::CivilianPart(0xFFFF, 0x82, 101);
    NpcRecord longName = civilian;
    longName.className = std::string(32, 'N');
    const auto hunk = [&](const ElementRecords& records) { return ElementLevel(misc, records); };
    Save("level", "npcs",
         hunk({{NpcRecord::kVillainTypeCode, villain.Write()},
               {NpcRecord::kCivilianTypeCode, civilian.Write()}}));
    Save("level", "npc-drunk-unknown-profile",
         hunk({{NpcRecord::kVillainTypeCode, drunk.Write()},
               {NpcRecord::kCivilianTypeCode, unsure.Write()}}));
    Save("level", "npc-long-name", hunk({{NpcRecord::kCivilianTypeCode, longName.Write()}}));
    const LevelBytes whole = civilian.Write();
    LevelBytes cut;
    cut.Append(whole.Prefix(whole.Size() - 6));
    Save("level", "npc-cut", hunk({{NpcRecord::kCivilianTypeCode, cut}}));
    const LevelBytes villainBytes = villain.Write();
    LevelBytes villainCut;
    villainCut.Append(villainBytes.Prefix(villainBytes.Size() - 7));
    Save("level", "npc-villain-cut", hunk({{NpcRecord::kVillainTypeCode, villainCut}}));
}

// Animal records on the target's person "npc": a deer of subtype 1 and Fenwu's animal (type code
// 0x0007) with a name that the game skips, one with a long name, and one cut inside its name.
void AnimalLevelSeeds(const LevelBytes& misc)
{
    AnimalRecord deer;
    deer.sprite.fileName = "npc";
    deer.sprite.profileName = "npc";
    deer.sprite.standingBox = {0, 0, 8, 6};
    deer.sprite.lyingBox = {0, 0, 10, 4};
    deer.sprite.left = 120;
    deer.sprite.top = 90;
    deer.sprite.direction = 3;
    deer.name = "Deer";
    AnimalRecord companion = deer;
    companion.name = "Companion";
    companion.sprite.left = 200;
    AnimalRecord longName = deer;
    longName.name = std::string(600, 'A');
    const auto hunk = [&](const ElementRecords& records) { return ElementLevel(misc, records); };
    Save("level", "animals",
         hunk({{AnimalRecord::TypeCode(1), deer.Write()},
               {AnimalRecord::kFenwusAnimalTypeCode, companion.Write()}}));
    Save("level", "animal-long-name", hunk({{AnimalRecord::TypeCode(6), longName.Write()}}));
    const LevelBytes whole = deer.Write();
    LevelBytes cut;
    cut.Append(whole.Prefix(whole.Size() - 4));
    Save("level", "animal-cut", hunk({{AnimalRecord::TypeCode(3), cut}}));
}

// Object records on the target's person "npc": a placed watch, a saddle held by its owner,
// a machine gun whose arc wraps past direction 0, and a gun cut inside its arc.
void ObjectLevelSeeds(const LevelBytes& misc)
{
    ObjectRecord watch;
    watch.sprite.fileName = "npc";
    watch.sprite.profileName = "npc";
    watch.sprite.left = 140;
    watch.sprite.top = 90;
    watch.sprite.animation = 123;
    watch.subtype = 2;
    watch.count = 1;
    ObjectRecord saddle = watch;
    saddle.subtype = 11;
    saddle.sprite.held = 1;
    saddle.sprite.owner = 0;
    ObjectRecord gun = watch;
    gun.subtype = ObjectRecord::kMachineGunSubtype;
    gun.sprite.objectDirection = 5;
    gun.directionMinimum = 14;
    gun.directionMaximum = 2;
    const auto hunk = [&](const ElementRecords& records) { return ElementLevel(misc, records); };
    Save("level", "objects",
         hunk({{ObjectRecord::TypeCode(2), watch.Write()},
               {ObjectRecord::TypeCode(11), saddle.Write()},
               {ObjectRecord::TypeCode(12), gun.Write()}}));
    const LevelBytes whole = gun.Write();
    LevelBytes cut;
    cut.Append(whole.Prefix(whole.Size() - 3));
    Save("level", "object-gun-cut", hunk({{ObjectRecord::TypeCode(12), cut}}));
}

// Player-character records (type codes 0x0001 to 0x0006) on the target's person "npc": the six
// with start actions none, lying, on a horse (none is there), 42, and skipped runs of 0 and 5
// bytes; one whose skipped run is longer than the hunk, and one cut inside its start action.
void CharacterLevelSeeds(const LevelBytes& misc)
{
    CharacterRecord brannock;
    brannock.sprite.fileName = "npc";
    brannock.sprite.profileName = "npc";
    brannock.sprite.standingBox = {0, 0, 8, 12};
    brannock.sprite.lyingBox = {0, 0, 12, 6};
    brannock.sprite.left = 60;
    brannock.sprite.top = 70;
    brannock.sprite.direction = 2;
    CharacterRecord parson = brannock;
    parson.sprite.left = 90;
    parson.startAction = 7;
    parson.skipped = {1, 2, 3, 4, 5};
    CharacterRecord hollis = brannock;
    hollis.sprite.left = 120;
    hollis.startAction = 16;
    CharacterRecord opal = brannock;
    opal.sprite.top = 100;
    opal.startAction = 42;
    const auto hunk = [&](const ElementRecords& records) { return ElementLevel(misc, records); };
    Save("level", "characters",
         hunk({{CharacterRecord::kBrannockTypeCode, brannock.Write()},
               {CharacterRecord::kParsonTypeCode, parson.Write()},
               {CharacterRecord::kHollisTypeCode, hollis.Write()},
               {CharacterRecord::kOpalTypeCode, opal.Write()},
               {CharacterRecord::kOlmedoTypeCode, brannock.Write()},
               {CharacterRecord::kFenwuTypeCode, parson.Write()}}));
    LevelBytes overlong;
    const LevelBytes whole = parson.Write();
    const size_t run = whole.Size() - 2 - parson.skipped.size() - 2;
    std::vector<uint8_t> bytes = whole.Data();
    bytes[run] = 0xFF;
    bytes[run + 1] = 0xFF;
    overlong.Append(bytes);
    Save("level", "character-long-run", hunk({{CharacterRecord::kParsonTypeCode, overlong}}));
    LevelBytes cut;
    cut.Append(whole.Prefix(whole.Size() - 1));
    Save("level", "character-cut", hunk({{CharacterRecord::kParsonTypeCode, cut}}));
}

void LevelSeeds()
{
    // Hunks the level load reads, written by our level writer: settings, an unknown hunk that
    // is skipped, and one whose declared length runs past the end.
    LevelBytes misc;
    for (int i = 0; i < 35; ++i) misc.U8(0);
    LevelBytes unknown;
    unknown.U32(7);
    Save("level", "misc-and-unknown", HunkFile().Hunk("MISC", misc).Hunk("ZZZZ", unknown).Data());
    Save("level", "length-past-end",
         HunkFile().Hunk("MISC", misc).HunkDeclaring("ELEM", 0xFFFFFFF0u, LevelBytes()).Data());
    // Effect records (type code 0x1001) of the target's sprite "fx": on the ground, raised and
    // always drawn, and one whose sprite file is missing, which ends the load.
    EffectRecord ground;
    ground.spriteFile = "fx";
    ground.profile = "fx";
    ground.x = 10;
    ground.y = 20;
    EffectRecord raised = ground;
    raised.height = 7;
    raised.blend = 0;
    raised.alwaysDrawn = 1;
    EffectRecord missing = ground;
    missing.spriteFile = "gone";
    LevelBytes effects;
    effects.U32(28).U16(3);
    for (const EffectRecord* record : {&ground, &raised, &missing})
        effects.U16(EffectRecord::kTypeCode).Append(record->Write());
    // After the background, without which the load never reaches the elements.
    const LevelBytes background = BackgroundHunk();
    Save("level", "effects",
         HunkFile().Hunk("BGND", background).Hunk("MISC", misc).Hunk("ELEM", effects).Data());
    // Script target records (type code 0x0800) on the same sprite: clickable with a class name
    // of the longest length, one on a view area with an empty name, one whose name is a byte
    // too long, and one whose motion area names no sector.
    TargetRecord clickable;
    clickable.effect = ground;
    clickable.x = 12;
    clickable.y = 23;
    clickable.flags = 0x4F;
    clickable.className = std::string(32, 'T');
    TargetRecord viewed = clickable;
    viewed.effect = raised;
    viewed.viewArea = 1;
    viewed.flags = 0x40;
    viewed.className.clear();
    TargetRecord longName = clickable;
    longName.className.push_back('x');
    TargetRecord lost = clickable;
    lost.motionArea = 7;
    for (const auto& [name, records] :
         {std::pair{"targets", std::vector{&clickable, &viewed}},
          std::pair{"target-long-name", std::vector{&clickable, &longName}},
          std::pair{"target-unknown-area", std::vector{&lost}}}) {
        LevelBytes targets;
        targets.U32(28).U16(static_cast<uint16_t>(records.size()));
        for (const TargetRecord* record : records)
            targets.U16(TargetRecord::kTypeCode).Append(record->Write());
        Save("level", name,
             HunkFile().Hunk("BGND", background).Hunk("MISC", misc).Hunk("ELEM", targets).Data());
    }
    NpcLevelSeeds(misc);
    AnimalLevelSeeds(misc);
    ObjectLevelSeeds(misc);
    CharacterLevelSeeds(misc);
    BackgroundLevelSeeds(misc);
    WaysLevelSeeds(misc);
    MobileLevelSeeds(misc);
    for (const auto& [name, bytes] : levelfuzz::WholeLevels(background, misc))
        Save("level", name, bytes);
}

void CampaignSeeds()
{
    // A campaign as the game ships one: missions with every key, the "Final" section, a comment;
    // and one with LF-only line ends and a last line without any.
    Bytes full;
    PutText(full, "; campaign\r\n[Mission1]\r\nlevel=Level_01\r\ncinematic=intro.ogv\r\n"
                  "slide=slides1\r\nslidedelay=7\r\ntitle=The Ridge\r\nmap=map1.jpg\r\n"
                  "Xposition=120\r\nYposition=80\r\ntext=bottom\r\nvictory=Win01\r\n"
                  "defeat=Lost01\r\n[Mission2]\r\nlevel=Level_02\r\n[Final]\r\n"
                  "outro=outro.ogv\r\ncredits=credits.ogv\r\ntitle=End\r\n"
                  "halverdane=publisher.ogv\r\nvellichord=developer.ogv\r\ndemo=demo.ogv\r\n"
                  "slideexit=slideexit\r\nslidewin=slidewin\r\nslidedelay=4\r\n");
    Save("campaign", "full", full);
    Bytes lf;
    PutText(lf, "[A]\nlevel=x\n[]\n[\n=\nlevel");
    Save("campaign", "lf-only", lf);
}

// Recorded input: the sample's first mission to victory, every kind of line with CR LF ends, and
// a tick that goes back.
void InputRecordingSeeds()
{
    Bytes sample;
    PutText(sample, SampleRecordings::FirstMissionVictory().c_str());
    Save("inputrecording", "first-mission", sample);
    Bytes every;
    PutText(every, "# all\r\n0 key down Left Ctrl\r\n0 key up Left Ctrl\r\n3 key tap F5\r\n"
                   "4 mouse move 10 20\r\n9 mouse click right 0 32767\r\n");
    Save("inputrecording", "every-kind", every);
    Bytes back;
    PutText(back, "5 key tap 1\n4 key tap 2\n");
    Save("inputrecording", "tick-back", back);
}

// Script strings as our writer makes them (the sample level's), one with a carriage return
// kept, empty lines and a zero byte, and one line past the longest kept.
void ScriptStringsSeeds()
{
    Save("scriptstrings", "sample", ScriptStringsWriter::Bytes(SampleScript::Strings()));
    Save("scriptstrings", "mixed",
         ScriptStringsWriter::Bytes({"First\r", "", std::string("Zero\0after", 10), "last"}));
    Save("scriptstrings", "long", ScriptStringsWriter::Bytes({std::string(5000, 'x'), "next"}));
}

// Key set records written by the key set itself, then the graphic settings record, as the
// profile archive holds them; and records cut short or without their marker.
void KeySetSeeds()
{
    MWKeyConfig keys;
    for (uint16_t i = 0; i < MWKeyConfig::kActionCount; ++i) keys.GetKey(i) = 0x10 + i;
    keys.setIndex = 1;
    MWGraphicConfig graphics;
    const Bytes archive = ThroughFile([&](VCFile& file) {
        return keys.Serialize(file) && keys.Serialize(file) && graphics.Serialize(file);
    });
    Save("keyset", "two-sets-and-graphics", archive);
    Bytes unmarked;
    PutU16(unmarked, 10);
    for (uint16_t i = 0; i < 10; ++i) PutU16(unmarked, 0x20 + i);
    PutU16(unmarked, 33);
    for (uint16_t i = 0; i < 33; ++i) PutU16(unmarked, 0x30 + i);
    Save("keyset", "short-unmarked-then-long", unmarked);
}

// Registry records from the registry's own writer: saves whose files the target makes, one
// whose file it lacks, and an empty registry with a used counter.
void SaveRegistrySeeds()
{
    savefuzz::PutSaveFiles("");
    savefuzz::Registry registry;
    registry.AddCustomSave(2);
    registry.AddCustomSave(0);
    registry.AddCustomSave(-1);
    Save("saveregistry", "three-saves",
         ThroughFile([&](VCFile& file) { return registry.Serialize(file); }));
    savefuzz::Registry emptied;
    emptied.DeleteSave(emptied.AddCustomSave(5));
    Save("saveregistry", "emptied",
         ThroughFile([&](VCFile& file) { return emptied.Serialize(file); }));
    for (const char* name : {"save_000.dat", "save_001.dat", "save_017.dat"}) fs::remove(name);
}

void SaveHeaderSeeds()
{
    Save("saveheader", "mission-05", savefuzz::HeaderBytes("mission_05", u"Ambush", 2026, 4));
    Save("saveheader", "no-mission", savefuzz::HeaderBytes("sample", u"", 2025, 31));
}

// Profile archives written by the profile manager: three profiles with their settings and saves,
// and copies edited into a huge profile count and an active index past the list.
void ProfileSeeds()
{
    MWPlayerProfileManager& manager = MWPlayerProfileManager::Instance();
    GameSettings::Current().profilePath = "";
    for (const char16_t* name : {u"Eli Brannock", u"J\u00fcrgen", u"\u6771\u4eac"}) {
        MWPlayerProfile* profile = manager.AddProfile(name);
        profile->highestMission = 5;
        profile->playTimeMs = 123456;
        profile->soundConfig.SetVolumes(1, 2, 3, 4);
        profile->AddCustomSave(2);
    }
    manager.SetActiveProfileIndex(1);
    if (!MWPlayerProfileManager::Save()) {
        std::fprintf(stderr, "fuzz seeds: the profile archive was not written\n");
        std::exit(1);
    }
    const Bytes archive = Slurp("profiles");
    fs::remove("profiles");
    manager.DeleteAllProfiles();
    Save("profiles", "three-profiles", archive);
    Bytes huge = archive;
    std::memset(huge.data() + 12, 0xFF, 4);
    Save("profiles", "huge-count", huge);
    Bytes pastEnd = archive;
    pastEnd[pastEnd.size() - 4] = 7;
    Save("profiles", "active-past-the-list", pastEnd);
}

// One sprite input: mode byte, u16 record length, the level record, then the sprite file.
Bytes SpriteInput(const SpritePart& part, const SpriteFile& file)
{
    const SpriteBytes record = WriteSpritePart(part);
    const SpriteBytes sprite = WriteSpriteFile(file);
    Bytes out;
    out.push_back(static_cast<uint8_t>(part.mode));
    out.push_back(static_cast<uint8_t>(record.Size()));
    out.push_back(static_cast<uint8_t>(record.Size() >> 8));
    out.insert(out.end(), record.bytes.begin(), record.bytes.end());
    out.insert(out.end(), sprite.bytes.begin(), sprite.bytes.end());
    return out;
}

void SpriteSeeds()
{
    // A file of two profiles (the second one read), rows of several animations and directions,
    // pictures with empty and partial lines; read in each placement mode.
    SpriteFile file;
    file.frameWidth = 16;
    file.frameHeight = 16;
    file.pictures = {SolidSpritePicture(4, 3, 0x1234), BlankSpritePicture(2, 2)};
    SpriteBytes partial;
    partial.U16(1).U16(2).U16(0x07C0).U16(0x001F).U16(0xFFFF).U16(0xFFFF);
    file.pictures.push_back({4, 2, partial.bytes, 0});
    SpriteFileProfile skipped;
    skipped.name = "other";
    skipped.rows = {{2, 0, 0, 0, {{0, 1, 2, 0, 0, 0}}, -1}};
    SpriteFileProfile used;
    used.name = "f";
    used.firstFactor = 2;
    used.secondFactor = 2;
    used.hotX = 2;
    used.hotY = 3;
    used.rows = {{0, 1, 4, 5, {{0, 3, 6, 0, 0, 1}, {1, 0, 0, -1, 2, 0}, {2, 2, 4, 0, 0, 0}}, -1},
                 {0, 0, 0, 0, {{1, 1, 1, 0, 0, 0}}, -1},
                 {7, 5, 0, 0, {{2, 1, 0, 0, 0, 0}, {0, 1, 0, 0, 0, 0}}, -1},
                 {7, 0, 0, 0, {}, -1}};
    file.profiles = {skipped, used};
    for (int32_t mode : {0, 1, 2}) {
        SpritePart part;
        part.mode = mode;
        part.fileName = "f";
        part.profileName = "f";
        part.standingBox = {0, 0, 8, 12};
        part.lyingBox = {0, 0, 12, 4};
        part.left = 10;
        part.top = 20;
        part.direction = 1;
        part.animation = 7;
        Save("sprite", "mode-" + std::to_string(mode), SpriteInput(part, file));
        if (mode != 1) {
            part.hasAlternate = 1;
            part.alternateFileName = "f";
            part.alternateProfileName = "other";
            Save("sprite", "alternate-" + std::to_string(mode), SpriteInput(part, file));
        }
    }
    // Counts at the limits: a picture count past the file, a row count past it.
    SpriteFile hostile = file;
    hostile.pictureCountOverride = 0xFFFFFFFF;
    SpritePart part;
    part.fileName = "f";
    part.profileName = "f";
    Save("sprite", "picture-count", SpriteInput(part, hostile));
    hostile = file;
    hostile.profiles[1].firstFactor = 255;
    hostile.profiles[1].secondFactor = 257;
    Save("sprite", "row-count", SpriteInput(part, hostile));
}

// The sample catalogues as the game reads them, an empty one, another version, and hostile ones:
// a cut record and a count past the end.
void CatalogueSeeds()
{
    using namespace CatalogueWriter;
    const Catalogue sample = SampleCatalogue();
    const LevelBytes weapons = WeaponsFileBytes(sample.weapons);
    Save("catalogue", "sample-weapons", weapons.Data());
    Save("catalogue", "sample-characters", CharactersFileBytes(sample.characters).Data());
    Save("catalogue", "empty", WeaponsFileBytes({}).Data());
    Save("catalogue", "version-3", CharactersFileBytes({sample.characters.front()}, 3).Data());
    Save("catalogue", "cut-record", weapons.Prefix(kHeaderBytes + kWeaponRecordBytes + 20));
    Save("catalogue", "count-past-end",
         WeaponsFileBytes({sample.weapons.front()}, kVersion, 65535).Data());
}

// Player-character records at every version: a plain character, and one with both planned
// sequences in the middle of a jump onto a horse; a record cut inside its jump path, one whose
// path count is 51 with the legs' bytes present, one whose count no file holds, and Opal's.
void CharacterSaveSeeds()
{
    ActorSaveFuzzWorld world;
    MWBrannock plain;
    MWBrannock busy;
    plain.footstepNoise.type = 13;
    busy.footstepNoise.type = 13;
    for (int plan = 0; plan < 2; ++plan) {
        auto* sequence = new MWSequence;
        auto* step = new MWSequenceElement;
        step->command = plan == 0 ? 50 : 84;
        step->stepIndex = 1;
        step->AppendTo(*sequence);
        if (plan == 0)
            busy.SetPlannedAction(sequence);
        else
            busy.SetPlannedJointAction(sequence);
    }
    busy.mountPhase = 1;
    busy.mountTick = 2;
    busy.mountFrames = {6, 4, 2, 1, 2};
    for (float z : {40.0f, 60.0f, 30.0f})
        busy.mountPath.AddTail(MWElementActorPC::JumpLeg{MWVector3D(z, 2 * z, z), 4});
    busy.gauge = 1300.0f;
    busy.gaugeFull = 1;
    const auto record = [](MWElementActorPC& pc, uint8_t choice) {
        Bytes input{choice};
        Append(input, ThroughFile([&](VCFile& file) {
                   file.version = ActorSaveFuzzWorld::kVersions[choice];
                   return pc.Serialize(file);
               }));
        return input;
    };
    for (uint8_t choice = 0; choice < 4; ++choice) {
        const std::string version = std::to_string(ActorSaveFuzzWorld::kVersions[choice]);
        Save("pcsave", "plain-" + version, record(plain, choice));
        Save("pcsave", "busy-" + version, record(busy, choice));
    }
    // The plain record's jump path count stands after 75 bytes (and the version byte).
    constexpr size_t kCountAt = 1 + 75;
    const Bytes plainCurrent = record(plain, 3);
    Bytes tooMany = plainCurrent;
    tooMany[kCountAt] = 51;
    tooMany.insert(tooMany.begin() + kCountAt + 4, 51 * 14, 0);
    Save("pcsave", "jump-path-51", tooMany);
    Bytes huge = plainCurrent;
    for (size_t i = 0; i < 4; ++i) huge[kCountAt + i] = 0xFF;
    Save("pcsave", "jump-path-huge", huge);
    const Bytes busyCurrent = record(busy, 3);
    Save("pcsave", "cut", Bytes(busyCurrent.begin(), busyCurrent.begin() + 180));
    // Opal's own record (bit 2 of the first byte) before the base's.
    MWOpal opal;
    opal.footstepNoise.type = 13;
    opal.throwItemCount = 5;
    opal.groundKnown = 1;
    Bytes opalRecord = record(opal, 3);
    opalRecord[0] |= 4;
    Save("pcsave", "opal", opalRecord);
}

// Actor records at every version: a plain actor, and one working on the world's step with a
// recorded sequence and a bond path; a record cut short and one with a huge bond path count.
void ActorSaveSeeds()
{
    ActorSaveFuzzWorld world;
    MWElementActorHuman plain;
    MWElementActorHuman busy;
    busy.currentStep = world.step;
    busy.currentOrder = world.step->orders[1].get();
    busy.followDistance = 6.5f;
    auto* recorded = new MWSequence;
    auto* first = new MWSequenceElement;
    first->command = 23;
    first->stepIndex = 1;
    first->AppendTo(*recorded);
    busy.SetRecordedSequence(recorded);
    for (float x : {10.0f, 20.0f}) busy.bondPath.AddPoint(VCGeoPoint2D(x, -x));
    // Bit 2 of the first byte: the human's own record before the actor's.
    const auto record = [](MWElementActorHuman& actor, uint8_t choice) {
        Bytes input{choice};
        Append(input, ThroughFile([&](VCFile& file) {
                   file.version = ActorSaveFuzzWorld::kVersions[choice & 3];
                   return (choice & 4) != 0 ? actor.Serialize(file)
                                            : actor.MWElementActor::Serialize(file);
               }));
        return input;
    };
    for (uint8_t choice = 0; choice < 4; ++choice) {
        const std::string version = std::to_string(ActorSaveFuzzWorld::kVersions[choice]);
        Save("actorsave", "plain-" + version, record(plain, choice));
        Save("actorsave", "busy-" + version, record(busy, choice));
        Save("actorsave", "human-" + version, record(busy, choice | 4));
    }
    const Bytes busyCurrent = record(busy, 3);
    Save("actorsave", "cut", Bytes(busyCurrent.begin(), busyCurrent.begin() + 60));
    // The plain record's bond path count (its last four bytes: count and marker) made huge.
    Bytes huge = record(plain, 3);
    constexpr size_t kCountAt = 1 + 102;
    huge[kCountAt] = 0xFF;
    huge[kCountAt + 1] = 0xFF;
    Save("actorsave", "huge-bond-path", huge);
    busy.currentStep = nullptr;
    busy.currentOrder = nullptr;
}

// Projectile records of the four versions: a thrown weapon in flight at its target with a stone's
// floor points and a path; then a path count past the bytes, a floor count past the bytes, a
// start point that is not a number, a shifted marker and a cut record.
void ProjectileSaveSeeds()
{
    ProjectileSaveFuzzWorld world;
    MWElementProjectile& p = *world.projectile;
    p.SetSubtype(8);
    p.cruiseHeight = 180.0f;
    p.floorPoints.push_back({MWVector3D(100, 120, 0), nullptr});
    p.fuse = 40;
    p.stepTicks = 2;
    p.targetLocation.x = 130.0f;
    p.targetLocation.y = 140.0f;
    p.levelVector = VCGeoVector2D(-2, 1);
    p.startPoint = MWVector3D(90, 110, 20);
    p.target = world.target;
    p.flightPath.push_back(MWFlightPathPoint(MWVector3D(95, 115, 18), 4));
    p.flightPath.push_back(MWFlightPathPoint(MWVector3D(100, 120, 0), 2));
    const auto record = [&](uint8_t choice) {
        Bytes input{choice};
        Append(input, ThroughFile([&](VCFile& file) {
                   file.version = ProjectileSaveFuzzWorld::Version(choice);
                   return p.Serialize(file);
               }));
        return input;
    };
    for (uint8_t choice = 0; choice < 4; ++choice)
        Save("projectilesave",
             "weapon-version-" + std::to_string(ProjectileSaveFuzzWorld::Version(choice)),
             record(choice));
    p.floorPoints.clear();
    // In a current record without floor points: the start point at 48, the path count at 64 and
    // the marker after two points at 96 (each offset one more for the choice byte).
    const Bytes whole = record(0);
    Bytes huge = whole;
    for (size_t i = 0; i < 4; ++i) huge[1 + 64 + i] = 0xFF;
    Save("projectilesave", "huge-path-count", huge);
    Bytes floors = whole;
    floors[1 + 4] = floors[1 + 5] = 0xFF;
    Save("projectilesave", "huge-floor-count", floors);
    Bytes nan = whole;
    const float notANumber = std::numeric_limits<float>::quiet_NaN();
    std::memcpy(nan.data() + 1 + 48, &notANumber, sizeof(notANumber));
    Save("projectilesave", "start-not-a-number", nan);
    Bytes shifted = whole;
    shifted[1 + 96] ^= 0xFF;
    Save("projectilesave", "shifted-marker", shifted);
    Save("projectilesave", "cut", Bytes(whole.begin(), whole.begin() + 70));
}

// Mobile records of every version: the mobile paused in its waypoint's list with an animal near
// it; a count of part offsets that is not the part count, a huge animal count, a speed that is
// not a number, a record that stops where the element's record begins and a cut record.
void MobileSaveSeeds()
{
    MobileSaveFuzzWorld world;
    MWElementMobile& mobile = *world.mobile;
    mobile.currentWaypoint = mobile.GetWalkerWaypoint();
    mobile.RunWaypointCommands();
    mobile.animalsNear.AddTail(world.animal);
    mobile.speed = 7.25f;
    const auto record = [&mobile](uint8_t choice) {
        Bytes input{choice};
        Append(input, ThroughFile([&](VCFile& file) {
                   file.version = MobileSaveFuzzWorld::Version(choice);
                   return mobile.Serialize(file);
               }));
        return input;
    };
    for (uint8_t choice = 0; choice < 4; ++choice)
        Save("mobilesave", "version-" + std::to_string(MobileSaveFuzzWorld::Version(choice)),
             record(choice));
    const Bytes whole = record(3);
    // The speed is found by its value; the animal count follows it after 28 bytes.
    size_t speedAt = 0;
    const uint8_t pattern[4] = {0x00, 0x00, 0xE8, 0x40};
    for (size_t i = 0; i + 4 <= whole.size(); ++i)
        if (std::equal(pattern, pattern + 4, whole.begin() + static_cast<std::ptrdiff_t>(i))) {
            speedAt = i;
            break;
        }
    if (speedAt != 0) {
        Bytes nan = whole;
        nan[speedAt + 2] = 0xC0;
        nan[speedAt + 3] = 0x7F;
        Save("mobilesave", "speed-nan", nan);
        Bytes huge = whole;
        for (size_t i = 0; i < 4; ++i) huge[speedAt + 28 + i] = 0xFF;
        Save("mobilesave", "huge-animal-count", huge);
        // The mobile's own fields end after the one animal and the eight bytes of sounds; the
        // element's record follows at once.
        const size_t elementAt = speedAt + 28 + 4 + 4 + 8;
        if (elementAt < whole.size())
            Save("mobilesave", "no-element-record",
                 Bytes(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(elementAt)));
    }
    Save("mobilesave", "cut", Bytes(whole.begin(), whole.begin() + whole.size() / 2));
    mobile.animalsNear.RemoveAll();
}

// Animal and horse records of both versions for each fixture animal: Fenwu's animal with the
// world's bait, and an alarmed deer; a subtype above 7, a huge bait count and a cut record.
void AnimalSaveSeeds()
{
    AnimalSaveFuzzWorld world;
    const auto record = [&world](uint8_t choice) {
        Bytes input{choice};
        Append(input, ThroughFile([&](VCFile& file) {
                   file.version = AnimalSaveFuzzWorld::Version(choice);
                   return world.Chosen(choice)->Serialize(file);
               }));
        return input;
    };
    MWElementActorAnimal* companion = world.Chosen(7);
    companion->baitList.AddTail(world.bait);
    companion->fleeing = 1;
    MWElementActorAnimal* deer = world.Chosen(1);
    deer->state = AnimalAlarmed;
    deer->alarmCount = 2;
    deer->behaviourCountdown = 3;
    deer->countdownState = AnimalAlarmed;
    deer->InitBehaviour();
    deer->SetRoamBox();
    for (uint8_t choice = 0; choice < 16; ++choice)
        Save("animalsave",
             "subtype-" + std::to_string(choice & 7) + "-version-" +
                 std::to_string(AnimalSaveFuzzWorld::Version(choice)),
             record(choice));
    // Subtype (4 bytes at 19 of the record) 9; the bait count (4 bytes at 83) all ones.
    constexpr size_t kSubtypeAt = 1 + 19;
    constexpr size_t kBaitCountAt = 1 + 83;
    Bytes nine = record(7);
    nine[kSubtypeAt] = 9;
    Save("animalsave", "subtype-9", nine);
    Bytes huge = record(7);
    for (size_t i = 0; i < 4; ++i) huge[kBaitCountAt + i] = 0xFF;
    Save("animalsave", "huge-bait-count", huge);
    const Bytes whole = record(7);
    Save("animalsave", "cut", Bytes(whole.begin(), whole.begin() + 90));
    companion->baitList.RemoveAll();

    // A horse with its links (the bait as its saddle, the deer as the user it waits for), a home
    // place and every flag; then its marker shifted, a cut inside its own part, and a rider
    // reference that names the bait.
    auto* horse = dynamic_cast<MWElementActorHorse*>(world.Chosen(0));
    horse->parked = 1;
    horse->ownWill = 1;
    horse->forbidden = 1;
    horse->hasHome = 1;
    horse->stray = 1;
    horse->homeParkingPlace.x = 300.0f;
    horse->homeParkingPlace.y = 120.0f;
    horse->takesUserInput = 0;
    horse->shyCooldown = 40;
    horse->saddleElement = world.bait;
    horse->reservedUser = deer;
    for (uint8_t choice : {0, 8})
        Save("animalsave",
             "horse-filled-version-" + std::to_string(AnimalSaveFuzzWorld::Version(choice)),
             record(choice));
    constexpr size_t kHorseMarkerAt = 1 + 46;
    constexpr size_t kHorseRiderAt = 1 + 30;
    Bytes shifted = record(0);
    shifted[kHorseMarkerAt] ^= 0xFF;
    Save("animalsave", "horse-shifted", shifted);
    const Bytes horseWhole = record(0);
    Save("animalsave", "horse-cut", Bytes(horseWhole.begin(), horseWhole.begin() + 30));
    Bytes wrongRider = record(0);
    wrongRider[kHorseRiderAt] = AnimalSaveFuzzWorld::kBaitId;
    for (size_t i = 1; i < 4; ++i) wrongRider[kHorseRiderAt + i] = 0;
    Save("animalsave", "horse-rider-not-human", wrongRider);
    horse->saddleElement = nullptr;
    horse->reservedUser = nullptr;
}

// Object records of both versions: a snake that frightened the world's three animals, with its
// template, user and victim; a plain object; then a huge animal count, a shifted marker, a chain
// key that is not a number, a frightened element that is no animal and a cut record.
void ObjectSaveSeeds()
{
    ObjectSaveFuzzWorld world;
    MWElementObject& object = *world.object;
    const auto record = [&object](uint8_t choice) {
        Bytes input{choice};
        Append(input, ThroughFile([&](VCFile& file) {
                   file.version = ObjectSaveFuzzWorld::Version(choice);
                   return object.Serialize(file);
               }));
        return input;
    };
    for (uint8_t choice = 0; choice < 2; ++choice)
        Save("objectsave", "plain-version-" + std::to_string(ObjectSaveFuzzWorld::Version(choice)),
             record(choice));
    object.SetSubtype(7);
    object.biteCooldown = 12;
    object.chainKey = 2.5f;
    for (MWElementActorAnimal* animal : world.animals) object.affectedAnimals.AddTail(animal);
    object.appearanceSource = world.templateObject;
    object.user = world.human;
    object.victim = world.human;
    for (uint8_t choice = 0; choice < 2; ++choice)
        Save("objectsave", "snake-version-" + std::to_string(ObjectSaveFuzzWorld::Version(choice)),
             record(choice));
    // Chain key (4 bytes at 4 of the record), animal count (4 bytes at 32), the second animal's
    // reference (at 40) and the marker (at 72).
    constexpr size_t kChainKeyAt = 1 + 4;
    constexpr size_t kAnimalCountAt = 1 + 32;
    constexpr size_t kSecondAnimalAt = 1 + 40;
    constexpr size_t kMarkerAt = 1 + 72;
    const Bytes whole = record(0);
    Bytes huge = whole;
    for (size_t i = 0; i < 4; ++i) huge[kAnimalCountAt + i] = 0xFF;
    Save("objectsave", "huge-animal-count", huge);
    Bytes shifted = whole;
    shifted[kMarkerAt] ^= 0xFF;
    Save("objectsave", "shifted", shifted);
    Bytes notANumber = whole;
    for (size_t i = 0; i < 4; ++i) notANumber[kChainKeyAt + i] = 0xFF;
    Save("objectsave", "chain-key-nan", notANumber);
    Bytes noAnimal = whole;
    noAnimal[kSecondAnimalAt] = ObjectSaveFuzzWorld::kTemplateId;
    Save("objectsave", "no-animal", noAnimal);
    Save("objectsave", "cut", Bytes(whole.begin(), whole.begin() + 50));
    object.affectedAnimals.RemoveAll();
    object.appearanceSource = nullptr;
    object.user = nullptr;
    object.victim = nullptr;
}

// NPC records at every version: one watching both other NPCs, with a tracked actor, a post and
// heard noise; a record cut short and one whose unseen watch list count is huge.
void NpcSaveSeeds()
{
    NpcSaveFuzzWorld world;
    MWElementActorNPCCivilian& npc = *world.npcs[0];
    npc.lastBodyDirection = 5;
    npc.finderCount = 2;
    npc.vision.lookState = 6;
    npc.vision.trackedActor = world.npcs[1];
    npc.postLocation.x = 30.0f;
    npc.postLocation.y = 40.0f;
    npc.postFacing = VCGeoVector2D(1.0f, 0.0f);
    npc.composure = 3;
    npc.army = 2;
    npc.watchedUnseen = {{world.npcs[1], 12}};
    npc.watchedSeen = {{world.npcs[2], 14}};
    npc.heardNoiseLevel = 90;
    npc.heardNoiseTick = 7;
    const auto record = [&npc](uint8_t choice) {
        Bytes input{choice};
        Append(input, ThroughFile([&](VCFile& file) {
                   file.version = NpcSaveFuzzWorld::kVersions[choice];
                   return npc.Serialize(file);
               }));
        return input;
    };
    for (uint8_t choice = 0; choice < 4; ++choice)
        Save("npcsave", "watching-" + std::to_string(NpcSaveFuzzWorld::kVersions[choice]),
             record(choice));
    const Bytes current = record(3);
    Save("npcsave", "cut", Bytes(current.begin(), current.begin() + 200));
    // The unseen count follows the record's marker, the reported action code and the army.
    const uint8_t marker[] = {0x77, 0x77, 189, 0, 0, 0};
    const auto at =
        std::search(current.begin(), current.end(), std::begin(marker), std::end(marker));
    if (at != current.end()) {
        Bytes huge = current;
        const auto count = static_cast<size_t>(at - current.begin()) + 8;
        for (size_t i = 0; i < 4 && count + i < huge.size(); ++i) huge[count + i] = 0xFF;
        Save("npcsave", "huge-watch-count", huge);
    }
}

// Waypoint command streams behind their set-up byte: every command with its arguments on either
// kind, the shapes the behaviour's tests run (a turn and a wait, a reversal, a jump, a way of one
// waypoint with a wait pending, a kept index), and hostile ones: a command cut short, a jump past
// the way and the longest run of reversals.
void WaypointSeeds()
{
    using World = WaypointsFuzzWorld;
    const auto save = [](const std::string& name, uint8_t setup, const LevelBytes& stream) {
        Bytes input{setup};
        Append(input, stream.Data());
        Save("waypoints", name, input);
    };
    LevelBytes every;
    every.U8(0).U8(4).U8(4).U8(5).U16(100).U16(60).U8(6).U16(80).U16(90).U8(10).U16(3);
    every.U8(7).U16(40).U8(8).U16(1).U16(2).U8(9).U16(1).U16(2).U16(3).U8(3).U8(1);
    every.U8(2).U16(3).U8(11);
    save("every-command", 1 << World::kWaypointShift, every);
    save("every-command-villain", World::kVillain | (2 << World::kWaypointShift), every);
    save("turn-and-wait", 0, LevelBytes().U8(5).U16(130).U16(60).U8(7).U16(40));
    save("reverse", 1 << World::kWaypointShift, LevelBytes().U8(0));
    save("jump", 0, LevelBytes().U8(2).U16(3));
    save("one-waypoint-waiting", World::kShortWay | World::kWaitPending, LevelBytes());
    save("keep-index", World::kKeepIndex, LevelBytes().U8(0).U8(0));
    save("states", World::kVillain, LevelBytes().U8(4).U8(3).U8(4).U8(6).U8(4).U8(11).U8(4).U8(8));
    save("cut-inside-a-command", 0, LevelBytes().U8(0).U8(9).U16(1));
    save("jump-past-the-way", 0, LevelBytes().U8(2).U16(200));
    LevelBytes reversals;
    for (uint32_t i = 0; i < 0xFFFF; ++i) reversals.U8(0);
    save("longest-reversals", 0, reversals);

    // Command bytes to choose a list from: one entry for any direction with lists weighted 30
    // and 70 (a turn and a wait, a reversal), two entries by direction, and hostile ones (an
    // entry count past the end, a table offset past the end, 65,535 choices, a list longer than
    // the bytes).
    const uint8_t choose = World::kChooseList | (1 << World::kWaypointShift);
    LevelBytes weighted;
    weighted.U16(1).U8(0).U16(5).U16(2).U8(30).U16(13).U8(70).U16(23);
    weighted.U16(8).U8(5).U16(130).U16(60).U8(7).U16(40).U16(1).U8(0);
    save("choose-30-70", choose, weighted);
    LevelBytes twoWays;
    twoWays.U16(2).U8(1).U16(8).U8(2).U16(13).U16(1).U8(100).U16(18).U16(1).U8(100).U16(21);
    twoWays.U16(1).U8(0).U16(3).U8(2).U16(3);
    save("choose-by-direction", choose, twoWays);
    const auto patched = [&](const LevelBytes& bytes, size_t at, uint16_t word) {
        Bytes data = bytes.Data();
        data[at] = static_cast<uint8_t>(word & 0xFF);
        data[at + 1] = static_cast<uint8_t>(word >> 8);
        Bytes input{choose};
        Append(input, data);
        return input;
    };
    Save("waypoints", "choose-entries-past-the-end", patched(weighted, 0, 0x4000));
    Save("waypoints", "choose-table-past-the-end", patched(weighted, 3, 0xFFF0));
    Save("waypoints", "choose-65535-choices", patched(weighted, 5, 0xFFFF));
    Save("waypoints", "choose-list-past-the-end", patched(weighted, 13, 0x0100));
}

// The villain's hostile record behind its base's, at each version that changes it: a villain in
// the middle of a search, its tour a level seek point between its own two, with route and look
// points, a watched ambush point, known targets and a trail dot; each also cut short, with the
// tour's count at its limit, with the dot's index past the trail and with a wrong last marker.
void VillainSaveSeeds(BehaviourSaveFuzzWorld& world)
{
    MWElementActorNPCVillain& npc = *world.villain;
    npc.state = 3;
    npc.behaviourCode = 70;
    npc.animalDirection = 5;
    npc.animalAct = 1;
    npc.noticedPhrase = 1;
    npc.stimulusPlace = MWLocation{12.0f, 34.0f, nullptr, 1};
    npc.lookedAtElement = world.cards[0];
    npc.routePoints.AddTail(new MWLocation{1.0f, 2.0f, nullptr, 0});
    npc.lookPoints[0] = VCGeoPoint2D(3.0f, 4.0f);
    npc.lookPointCount = 1;
    npc.checkedActors.AddTail(world.civilian);
    npc.actorsToCheck.AddTail(world.brannock);
    npc.watchedAmbushPoints.AddTail(*MWAmbushPoint::GlobalList().GetAt(1));
    npc.knownTargets.AddTail(world.brannock);
    npc.knownTargets.AddTail(world.cards[1]);
    npc.perMemberBytes = {1};
    npc.groupRoutePoints.AddTail(MWLocation{7.0f, 8.0f, nullptr, 0});
    npc.ambushStates = {2, 1};
    npc.ownSeekPoint1 = new MWSeekPoint(MWLocation{50.0f, 60.0f, nullptr, 0}, 5);
    npc.ownSeekPoint1->index = MWArtificialMalignity::kOwnSeekPoint1Code;
    npc.ownSeekPoint2 = new MWSeekPoint(MWLocation{60.0f, 70.0f, nullptr, 0}, 6);
    npc.ownSeekPoint2->index = MWArtificialMalignity::kOwnSeekPoint2Code;
    for (MWSeekPoint* point : {npc.ownSeekPoint2, world.seekPoint, npc.ownSeekPoint1})
        npc.seekPoints.AddTail(point);
    npc.currentSeekPoint = npc.ownSeekPoint2;
    npc.lookDirections.AddTail(4);
    npc.powderDot = world.engine->powderMarks.GetDotAt(1);
    const auto record = [&](uint8_t version) {
        Bytes input{uint8_t(BehaviourSaveFuzzWorld::kVillain | version)};
        Append(input, ThroughFile([&](VCFile& file) {
                   file.version = BehaviourSaveFuzzWorld::kVillainVersions[version];
                   return npc.MWArtificialIntelligence::Serialize(file);
               }));
        return input;
    };
    for (uint8_t version = 0; version < 4; ++version) {
        const Bytes bytes = record(version);
        const std::string name =
            "villain-" + std::to_string(BehaviourSaveFuzzWorld::kVillainVersions[version]);
        Save("aisave", name, bytes);
        Save("aisave", name + "-cut", Bytes(bytes.begin(), bytes.end() - long(bytes.size() / 4)));
    }
    const Bytes full = record(3);
    // The tour: a count of 3, then own seek point 2's code.
    const uint8_t tour[] = {3, 0, 0, 0, 0xAE, 0x08, 0, 0};
    const auto at = std::search(full.begin(), full.end(), std::begin(tour), std::end(tour));
    if (at != full.end()) {
        Bytes huge = full;
        std::fill(huge.begin() + (at - full.begin()), huge.begin() + (at - full.begin()) + 4,
                  uint8_t{0xFF});
        Save("aisave", "villain-huge-tour-count", huge);
    }
    // The record ends with the dot's presence and index, a 32-bit value and the marker.
    Bytes pastTrail = full;
    pastTrail[pastTrail.size() - 7] = 0x01;
    Save("aisave", "villain-dot-past-the-trail", pastTrail);
    Bytes shifted = full;
    shifted.back() = 0x76;
    Save("aisave", "villain-shifted", shifted);
}

// Behaviour records at every version choice: a civilian in the middle of an alarm on its way,
// with lists, posse places, timers and queued events of every source kind; the shared state with
// a chained card and a deferred event; each also cut short and with a list count at its limit.
void BehaviourSaveSeeds()
{
    BehaviourSaveFuzzWorld world;
    MWElementActorNPCCivilian& npc = *world.civilian;
    npc.SetAlertState(2, false);
    npc.state = 8;
    npc.behaviourCode = 207;
    npc.hasPatrolPath = 1;
    npc.patrolWalker.SetWay(0);
    npc.patrolWalker.SetWaypointIndex(1);
    npc.commandCursor = (*world.guide.ways[0])[1]->commands.get() + 1;
    npc.commandsLeft = 3;
    npc.watchers.AddTail(world.villain);
    npc.attentionList.AddTail(world.cards[0]);
    npc.targetsInRange.AddTail(world.brannock);
    npc.orderedElements.AddTail(world.cards[1]);
    npc.awareness[0] = 2;
    npc.reportedBytes.AddTail(1);
    npc.targetActor = world.brannock;
    npc.reactionTimerOn = 1;
    npc.reactionDeadline = 300;
    npc.groupLists[0].AddTail(world.villain);
    npc.siestaPoint = *MWSiestaPoint::GlobalList().GetAt(0);
    npc.combatPoint = MWArtificialIntelligence::gCombatPoints[0];
    npc.horsesOnTheWay.AddTail(world.villain);
    npc.threeElements[0] = world.villain;
    npc.bodiesToCheck.AddTail(world.villain);
    for (int32_t kind = 0; kind <= 9; ++kind) {
        MWAIEvent event = MWAIEvent::FromElement(kind + 3, kind, world.brannock);
        event.location = MWLocation{float(10 * kind), 20.0f, nullptr, 1};
        event.stimulusType = 2;
        event.range = 200;
        event.stamp = kind;
        event.reason = 10 + kind;
        npc.eventQueue.AddTail(event);
    }
    MWArtificialIntelligence::gProjectileChain.AddTail(world.cards[2]);
    MWAIEvent deferred = MWAIEvent::FromElement(27, MWAIEvent::kSourceStimulus, nullptr);
    deferred.recipient = world.villain;
    MWArtificialIntelligence::gDeferredEvents.AddTail(deferred);
    const auto record = [&](uint8_t choice) {
        Bytes input{choice};
        Append(input, ThroughFile([&](VCFile& file) {
                   file.version = BehaviourSaveFuzzWorld::kVersions[choice & 3];
                   if ((choice & BehaviourSaveFuzzWorld::kStatics) != 0)
                       return MWArtificialIntelligence::SerializeStatics(file);
                   return npc.MWArtificialIntelligence::Serialize(file);
               }));
        return input;
    };
    for (uint8_t choice = 0; choice < 8; ++choice) {
        if ((choice & 3) == 3) continue;
        const Bytes bytes = record(choice);
        const std::string name = std::string((choice & 4) != 0 ? "statics-" : "behaviour-") +
                                 std::to_string(BehaviourSaveFuzzWorld::kVersions[choice & 3]);
        Save("aisave", name, bytes);
        Save("aisave", name + "-cut", Bytes(bytes.begin(), bytes.begin() + long(bytes.size() / 2)));
    }
    // The watchers' count follows the first byte, the owner, the fields up to the walker and the
    // walker, the cursor and the commands; found as the first list count of 1 after the cursor.
    Bytes huge = record(2);
    const uint8_t list[] = {1, 0, 0, 0, 1, 0, 0x77, 0x77};
    const auto at = std::search(huge.begin(), huge.end(), std::begin(list), std::end(list));
    if (at != huge.end()) {
        std::fill(at, at + 4, uint8_t{0xFF});
        Save("aisave", "huge-watchers-count", huge);
    }

    VillainSaveSeeds(world);

    // The civilian's own record closes the behaviour's: a civilian chatting with the villain,
    // the same naming Brannock (no NPC) as its partner, and the record cut in each of its
    // fields. Made once the civilian NPC carries the civilian behaviour.
    auto* civilian = dynamic_cast<MWArtificialBonhomie*>(&npc);
    if (civilian == nullptr) return;
    civilian->sociableFlag = 0;
    civilian->chatPartner = world.villain;
    civilian->freeFlag = 0;
    const Bytes chatting = record(2);
    // The civilian's record: sociable flag, partner index and marker, free flag, marker.
    constexpr size_t kCivilianBytes = 8;
    Save("aisave", "civilian-chatting", chatting);
    Bytes foreign = chatting;
    foreign[foreign.size() - kCivilianBytes + 1] = 2;
    foreign[foreign.size() - kCivilianBytes + 2] = 0;
    Save("aisave", "civilian-foreign-partner", foreign);
    for (size_t cut : {size_t{1}, size_t{3}, size_t{5}, size_t{6}, size_t{8}})
        Save("aisave", "civilian-cut-" + std::to_string(cut),
             Bytes(chatting.begin(), chatting.end() - long(cut)));
}

// The placed-sound readers behind their choice byte (even: level hunk, odd: save block): sound
// hunks of every record shape, a save of a registry with the clock, a gap and a polyline, and
// hostile ones: a count far past the bytes, an empty slot 0, a clock index past its table.
void SoundSourceSeeds()
{
    const auto save = [](const std::string& name, uint8_t choice, const Bytes& payload) {
        Bytes input{choice};
        Append(input, payload);
        Save("soundsources", name, input);
    };
    SoundSourceRecord placed;
    placed.soundId = 40;
    placed.active = 1;
    placed.kind = 2;
    placed.minimumDelay = 10;
    placed.maximumDelay = 90;
    placed.innerRadius = 50;
    placed.outerRadius = 400;
    placed.points = {{10, 20}, {300, 20}, {300, 200}};
    placed.loudness = 200;
    SoundSourceRecord global;
    global.global = 1;
    global.kind = 1;
    const LevelBytes hunk = SoundSourcesHunkWriter::Sources({placed, global});
    save("hunk", 0, hunk.Data());
    save("hunk-other-version", 0, SoundSourcesHunkWriter::Sources({global}, 6).Data());
    save("hunk-count-past-bytes", 0, SoundSourcesHunkWriter::Sources({placed}, 7, 70000).Data());
    SoundSourceRecord greedy = placed;
    greedy.declaredPoints = 0xFFFF;
    save("hunk-points-past-bytes", 0, SoundSourcesHunkWriter::Sources({greedy}).Data());
    // The level reader meets them among the other hunks.
    const LevelBytes music = MusicHunkWriter::Pools({"quiet.wav"}, {"alert.wav"}, {});
    Save("level", "sound-sources-and-music",
         HunkFile().Hunk("SND ", hunk).Hunk("MSIC", music).Data());
    Save("level", "sound-sources-cut",
         HunkFile().Hunk("SND ", LevelBytes().Append(hunk.Prefix(hunk.Size() - 3))).Data());
    // The sound filtering hunk before the sources and music, as a level has them: effect ids
    // (one twice), placed-sound ids and a table of each speaker kind; then cut, of another
    // version, and with counts far past its bytes.
    std::vector<uint8_t> filterBytes =
        SoundBuilder::LevelSoundHunk({1, 2, 3, 2}, {1, 2, 30}, {1}, {1}, {0});
    const LevelBytes filter = LevelBytes().Append(filterBytes);
    Save("level", "sound-filter-sources-and-music",
         HunkFile().Hunk("FXBK", filter).Hunk("SND ", hunk).Hunk("MSIC", music).Data());
    Save("level", "sound-filter-cut",
         HunkFile().Hunk("FXBK", LevelBytes().Append(filter.Prefix(filter.Size() - 3))).Data());
    filterBytes[0] = 2;
    Save("level", "sound-filter-other-version",
         HunkFile().Hunk("FXBK", LevelBytes().Append(filterBytes)).Data());
    LevelBytes greedyFilter;
    greedyFilter.U32(3).U16(0xFFFF).U16(1);
    Save("level", "sound-filter-huge-counts", HunkFile().Hunk("FXBK", greedyFilter).Data());
    LevelBytes greedyIds;
    greedyIds.U32(3).U16(0).U32(0xFFFFFFFFu).U32(1);
    Save("level", "sound-filter-huge-sound-ids", HunkFile().Hunk("FXBK", greedyIds).Data());
    Save("level", "music-other-version",
         HunkFile().Hunk("MSIC", MusicHunkWriter::Pools({}, {}, {}, 2)).Data());

    MWSoundSourceManager registry(nullptr);
    auto* clock = new MWSoundSourceClock();
    clock->Start(VCGeoPoint2D(100, 100));
    registry.Add(clock);
    auto* gone = new MWSoundSource(5, 0);
    registry.Add(gone);
    auto* line = new MWSoundSource(6, 1);
    line->points = {VCGeoPoint2D(0, 0), VCGeoPoint2D(500, 0)};
    line->loudness = 300;
    line->RequestPlay();
    registry.Add(line);
    registry.Remove(gone);
    const auto block = [&](uint16_t clockIndex) {
        clock->envelopeIndex = clockIndex;
        return ThroughFile([&](VCFile& file) {
            file.version = 295;
            return registry.Serialize(file);
        });
    };
    save("block", 1, block(1));
    save("block-clock-index-900", 1, block(900));
    Bytes emptyFirst;
    PutU16(emptyFirst, 1);
    PutU16(emptyFirst, 0xFFFF);
    save("block-slot0-empty", 1, emptyFirst);
}

} // namespace

// The sound banks: an effect bank with a fixed, a random and a single group, a placed-sound bank,
// an expression table; and the sound system's hunk and save block.
void SoundSeeds()
{
    using SoundBuilder::FxGroup;
    Save("soundbanks", "fx-bank",
         SoundBuilder::FxBank({FxGroup{0, 1, 1, {"shot_a", "shot_b"}},
                               FxGroup{1, 2, 1, {"shot_a", "shot_b"}},
                               FxGroup{2, 3, 0, {"single"}}}));
    Save("soundbanks", "menu-bank", SoundBuilder::MenuBank({{1, {"click", "hover"}}, {2, {}}}));
    Save("soundbanks", "sound-bank",
         SoundBuilder::SoundBank({{1, "river"}, {2, "river"}, {10, "river"}, {30, "river"}}));
    // Expression 1 names a resource index far past any list.
    Save("soundbanks", "expression-table", SoundBuilder::ExpressionTable(5, {{0}, {0, 900}}));
    Save("soundbanks", "expression-table-count-past-end",
         SoundBuilder::ExpressionTable(5, {{0}}, 70000));

    // Hunk: version 3, effect ids 1 and 2, sound ids 1 and 30, tables 1 of each kind.
    Bytes hunk = {1};
    Append(hunk, SoundBuilder::LevelSoundHunk({1, 2}, {1, 30}, {1}, {1}, {1}));
    Save("soundsave", "hunk", hunk);
    // Save block: flags, listener, zoom 1, pool 1, counters, track 2, position 0, no sources.
    Bytes save = {0, 1, 0, 1};
    for (float value : {100.0f, 200.0f, 1.0f}) {
        uint32_t bits = 0;
        std::memcpy(&bits, &value, 4);
        PutU32(save, bits);
    }
    save.push_back(1);
    PutU16(save, 0);
    for (uint32_t counter : {10u, 20u, 0u}) PutU32(save, counter);
    PutU16(save, 2);
    PutU32(save, 0);
    Save("soundsave", "save-block", save);
}

// The portrait panel's block, behind the target's layout byte: a panel at rest and one in the
// middle of a switch with a speaking face, in the current layout and the older one.
void PanelSaveSeeds()
{
    for (uint8_t old : {0, 1}) {
        const uint32_t version = old ? VCFramePannelFX::kLastVersionWithFrameId : 295;
        const auto block = [&](VCFramePannelFX& panel, const char* name) {
            Bytes bytes = {old};
            const Bytes written = ThroughFile([&](VCFile& file) {
                file.version = version;
                return panel.Serialize(file);
            });
            bytes.insert(bytes.end(), written.begin(), written.end());
            Save("panelsave", std::string(name) + (old ? "-old" : ""), bytes);
        };
        VCFramePannelFX rest;
        block(rest, "rest");
        VCFramePannelFX switching;
        switching.transition = 1;
        switching.pending = 1;
        switching.fade = 215.0f;
        switching.zoom = 22.05f;
        switching.speakerMode = 1;
        switching.SetSpeakerLevel(21, 0.1f, 7);
        switching.previousMouthFrame = 2;
        switching.flashCountdown = 4;
        block(switching, "switching");
    }
}

// The menu's objective block: empty, a few entries with done flags and a repeated id, and one
// that claims more entries than it holds.
void MenuObjectiveSeeds()
{
    MWMenu empty;
    Save("menuobjectives", "empty",
         ThroughFile([&](VCFile& file) { return empty.Serialize(file); }));
    MWMenu some;
    for (int32_t id : {3, 11, -1, 3, 250}) some.AddObjective(id);
    some.CompleteObjective(3);
    const Bytes written = ThroughFile([&](VCFile& file) { return some.Serialize(file); });
    Save("menuobjectives", "some", written);
    Bytes claims = written;
    claims[0] = 9;
    Save("menuobjectives", "claims-more", claims);
}

// The overlay drawers' blocks: two ground marks; three tooltip icons at each layout (behind the
// version byte); a placed beacon with an empty list.
void OverlaySaveSeeds()
{
    MWGroundMark marks;
    marks.AddMark(VCGeoPoint2D(10, 20), 3);
    marks.AddMark(VCGeoPoint2D(-4.5f, 7.25f), 1);
    Save("groundmarksave", "two", ThroughFile([&](VCFile& f) { return marks.Serialize(f); }));

    MWTitBit icons;
    icons.Add(MWVector3D(1, 2, 3), 4, MWTitBit::kCartPuff, nullptr, 0, nullptr, false, 7);
    icons.Add(MWVector3D(5, 6, 7), 8, MWTitBit::kNumber, nullptr, 9, nullptr, false, 0);
    icons.Add(MWVector3D(9, 10, 11), 0, MWTitBit::kActionIcon, nullptr, 12, nullptr, true, 2);
    const uint32_t versions[3] = {295, 273, 262};
    for (uint8_t pick = 0; pick < 3; ++pick) {
        Bytes bytes = {pick};
        const Bytes block = ThroughFile([&](VCFile& f) {
            f.version = versions[pick];
            return icons.Serialize(f);
        });
        bytes.insert(bytes.end(), block.begin(), block.end());
        Save("titbitsave", "three-" + std::to_string(versions[pick]), bytes);
    }

    MWBeacon beacon;
    beacon.Place(MWVector3D(100, 200, 0), 2, nullptr);
    Save("beaconsave", "placed", ThroughFile([&](VCFile& f) { return beacon.Serialize(f); }));
}

// The dialogue hunk (a voiced and a voice-less dialogue with every text list; one claiming more
// dialogues than it holds), the dialogue window's block (idle, and playing the last line of the
// third dialogue) and the minimap's block (closed, and open with no linked element).
void DialogueAndMinimapSeeds()
{
    DialogueHunkWriter hunk;
    hunk.textResource = 900;
    hunk.voiceResource = 901;
    hunk.dialogues = {{{1, 0, 0}, {2, 1, DialogueHunkWriter::kNoVoice}}, {{3, 2, 1}}};
    hunk.scriptTextResource = 902;
    hunk.scriptTextIds = {0, 1};
    hunk.menuTextResource = 903;
    hunk.menuTextIds = {0};
    hunk.inGameTextResource = 904;
    hunk.inGameFirstIds = {0, 1};
    hunk.inGameFurtherIds = {2, 3};
    Save("dialoguehunk", "two-dialogues", hunk.Build().Data());
    hunk.dialogueCountOverride = 3;
    Save("dialoguehunk", "claims-more", hunk.Build().Data());

    MWDialogue idle;
    Save("dialoguesave", "idle", ThroughFile([&](VCFile& file) { return idle.Serialize(file); }));
    MWDialogue playing;
    playing.playing = 1;
    playing.currentDialogue = 2;
    playing.currentLine = 2;
    playing.panelBox = VCGeoBoundingBox2D(16.0f, 9.0f, 1004.0f, 144.0f);
    playing.dialogues.resize(3);
    playing.dialogues[2] = {{0, 1, 2}, {0, 1, 2}, {0, 0, 0}};
    Save("dialoguesave", "playing",
         ThroughFile([&](VCFile& file) { return playing.Serialize(file); }));

    MWMinimap closed;
    Save("minimapsave", "closed",
         ThroughFile([&](VCFile& file) { return closed.Serialize(file); }));
    MWMinimap open;
    open.expanded = 1;
    open.orderFlag = 1;
    open.animation = 0.1f;
    Save("minimapsave", "closing", ThroughFile([&](VCFile& file) { return open.Serialize(file); }));
}

// The trails' save block: empty, unlit, and burning along a crossing with its fronts.
void PowderTrailSaveSeeds()
{
    MWPowderMark marks;
    const auto record = [&marks] {
        return ThroughFile([&marks](VCFile& file) { return marks.Serialize(file); });
    };
    Save("powdertrailsave", "empty", record());
    for (int i = 0; i < 12; ++i)
        marks.AddDot(MWVector3D(5.0f * static_cast<float>(i), 40.0f, 0.0f), nullptr, 0, i > 1);
    for (int i = 0; i < 10; ++i)
        marks.AddDot(MWVector3D(25.0f, 20.0f + 5.0f * static_cast<float>(i), 0.0f), nullptr, 0,
                     true);
    Save("powdertrailsave", "unlit", record());
    marks.Ignite(5);
    marks.UpdateBurning();
    marks.UpdateBurning();
    marks.StampOut(9);
    Save("powdertrailsave", "burning", record());
}

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: mw_fuzz_seeds OUTPUT_FOLDER\n");
        return 2;
    }
    gOut = fs::absolute(argv[1]);
    fs::create_directories(gOut);
    fs::current_path(gOut);
    AddSearchPath("");
    // First: the serials its records name are those the target's own world hands out.
    ActorSaveSeeds();
    CharacterSaveSeeds();
    NpcSaveSeeds();
    BehaviourSaveSeeds();
    AnimalSaveSeeds();
    ProjectileSaveSeeds();
    ObjectSaveSeeds();
    PowderTrailSaveSeeds();
    MobileSaveSeeds();
    PictureSeeds();
    JpegSeeds();
    TargaSeeds();
    FontSeeds();
    ArchiveSeeds();
    ResourceSeeds();
    ScriptSeeds();
    WavSeeds();
    OggMovieSeeds();
    LanguageSeeds();
    SettingsSeeds();
    LevelSeeds();
    CampaignSeeds();
    InputRecordingSeeds();
    ScriptStringsSeeds();
    KeySetSeeds();
    ProfileSeeds();
    SpriteSeeds();
    CatalogueSeeds();
    WaypointSeeds();
    SoundSourceSeeds();
    SoundSeeds();
    SaveRegistrySeeds();
    SaveHeaderSeeds();
    PanelSaveSeeds();
    MenuObjectiveSeeds();
    OverlaySaveSeeds();
    DialogueAndMinimapSeeds();
    return 0;
}
