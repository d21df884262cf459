/*
 * Builds a sprite from its record in a level stream, in two stages. The first reads the file and
 * profile names, loads the matching sprite files into row and frame tables, and takes the hot
 * point and frame size from them. The second reads a placement record whose layout depends on the
 * mode: actor, effect or object. The order matters, because placement uses the hot point and the
 * first row of each animation found in the first stage. Profiles already parsed are kept in the
 * frame holder's index, so a repeated file and profile pair is served without opening the file
 * again.
 */
#include "AI/MWPathFinder.h"
#include "Elements/MWSprite.h"

#include <algorithm>
#include <string_view>

#include "Platform/Shell.h"
#include "VCLIBNG/File/VCBlockReader.h"
#include "VCLIBNG/File/VCFile.h"
#include "VCLIBNG/File/VCFileName.h"
#include "World/MWEngine.h"
#include "World/MWSector.h"
#include "World/MWSightObstacle.h"

namespace {

constexpr char kSpriteLoadSource[] = "code/Game/Elements/MWSpriteLoad.cpp";
// Longest file or profile name of a level record.
constexpr uint16_t kMaxNameBytes = 63;
constexpr char kCharactersFolder[] = "Data\\Characters";
constexpr char kAnimationsFolder[] = "Data\\Animations";
constexpr char kExtension[] = ".mwf";
// Sizes of the records as they lie in a sprite file. The readers step through the file by these
// sizes and pick fields by fixed byte offsets, so a changed size shifts every record after it.
constexpr uint32_t kHeaderBytes = 30;
constexpr uint32_t kProfileBytes = 116;
constexpr uint32_t kProfileNameBytes = 32;
constexpr uint32_t kRowBytes = 54;
constexpr uint32_t kFrameBytes = 14;
// A loop point that play never reaches.

template <typename T>
bool Read(VCFile& file, T& value)
{
    // Reading into a staged copy leaves the caller's value untouched when the read fails.
    T staged{};
    if (file.Serialize(&staged, sizeof(T)) != VCFileNoError) return false;
    value = staged;
    return true;
}

// Assembles the number low byte first, whatever the alignment or byte order of the machine: bytes
// 34 12 (hex) give 0x1234.
uint16_t U16At(const uint8_t* at) { return static_cast<uint16_t>(at[0] | (at[1] << 8)); }

// The shifts are done unsigned, because a top byte of 128 or more would not fit a signed int once
// moved up 24 bits. Four bytes of FF give -1.
int32_t I32At(const uint8_t* at)
{
    return static_cast<int32_t>(static_cast<uint32_t>(at[0]) | (static_cast<uint32_t>(at[1]) << 8) |
                                (static_cast<uint32_t>(at[2]) << 16) |
                                (static_cast<uint32_t>(at[3]) << 24));
}

// A u16 length and that many bytes; names longer than the reader's buffers are refused.
bool ReadName(VCFile& file, std::string& name, uint32_t& consumed)
{
    // An empty name is valid: nothing more is read and the string becomes empty. The bytes carry
    // no terminator, so the string is built from the length. A name of 5 letters adds 7 to
    // consumed.
    uint16_t length = 0;
    if (!Read(file, length) || length > kMaxNameBytes) return false;
    char bytes[kMaxNameBytes];
    if (length != 0 && file.Serialize(bytes, length) != VCFileNoError) return false;
    name.assign(bytes, length);
    consumed += 2u + length;
    return true;
}

// The row count of a profile record: the product of its two factors, as u16.
uint16_t ProfileRowCount(const uint8_t* record)
{
    // Multiplying as unsigned makes large factors wrap instead of overflowing, and the cast keeps
    // the low 16 bits: 4 times 16 gives 64 rows, 256 times 257 gives 65792 and so 256. FindProfile
    // and ReadRows both rely on this one count, so they agree on where a profile ends.
    const uint32_t product =
        static_cast<uint32_t>(I32At(record + 32)) * static_cast<uint32_t>(I32At(record + 66));
    return static_cast<uint16_t>(product);
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Level record and sprite files.

uint32_t MWSprite::LoadFromLevel(VCFile& file, int32_t mode)
{
    // Zero can stand for failure because a successful read consumes at least the two length
    // fields, 4 bytes. Placement must come second, since it reads hotPoint and firstRows.
    const uint32_t names = ReadSpriteFile(file, mode);
    if (names == 0) return 0;
    return names + ReadPlacement(file, mode);
}

// Returns the bytes taken from the level stream, not those of the sprite files. Two names of 5 and
// 4 letters plus the flag byte give 7 + 6 + 1 = 14; effects have no flag byte and would give 13.
uint32_t MWSprite::ReadSpriteFile(VCFile& file, int32_t mode)
{
    uint32_t consumed = 0;
    std::string name, profile, alternateName, alternateProfileName;
    if (!ReadName(file, name, consumed) || !ReadName(file, profile, consumed)) return 0;
    const char* folder = mode == kModeEffect ? kAnimationsFolder : kCharactersFolder;
    bool hasAlternate = false;
    if (mode != kModeEffect) {
        uint8_t flag = 0;
        if (!Read(file, flag)) return 0;
        consumed += 1;
        // Just the value 1 announces the two alternate names; with any other value the stream goes
        // straight on to the placement record.
        if (flag == 1) {
            if (!ReadName(file, alternateName, consumed) ||
                !ReadName(file, alternateProfileName, consumed))
                return 0;
            hasAlternate = true;
        }
    }

    // The files lie in the sprites' folder: a name that leads out of it is refused.
    for (const std::string* file : {&name, &alternateName})
        if (!IsPlainFileName(*file)) {
            ReportMessage(0, kSpriteLoadSource, __LINE__, "Sprite file %s is not a plain name",
                          file->c_str());
            return 0;
        }
    // Level records hold names without the extension, so it is added after the check for a plain
    // name.
    fileName = name + kExtension;
    // The tables are filled in a local and moved into the sprite after success, so a profile that
    // fails halfway does not leave half-read rows behind.
    ProfileTables main;
    if (!ReadProfileFile(folder, fileName, profile, mode == kModeEffect, false, main)) return 0;
    rows = std::move(main.rows);
    firstRows = std::move(main.firstRows);
    hotPoint = VCGeoVector2D(static_cast<float>(main.hotX), static_cast<float>(main.hotY));
    ReportMessage(1, kSpriteLoadSource, __LINE__,
                  "Loading file %s profile %s nb row %d nb frame %d", fileName.c_str(),
                  profile.c_str(), static_cast<int>(rows.Size()),
                  static_cast<int>(main.frameCount));

    // The alternate comes after the main profile because its frame size is merged into the one
    // already set. Its hot point is not taken over: hotPoint stays that of the main profile.
    if (hasAlternate) {
        alternateFileName = alternateName + kExtension;
        ProfileTables alternate;
        if (!ReadProfileFile(folder, alternateFileName, alternateProfileName, false, true,
                             alternate))
            return 0;
        alternateRows = std::move(alternate.rows);
        alternateFirstRows = std::move(alternate.firstRows);
        ReportMessage(
            1, kSpriteLoadSource, __LINE__, "Loading file %s altprofile %s nb row %d nb frame %d",
            alternateFileName.c_str(), alternateProfileName.c_str(),
            static_cast<int>(alternateRows.Size()), static_cast<int>(alternate.frameCount));
    }
    return consumed;
}

// Fills out from the frame holder's index or, failing that, from the file: header, pictures,
// profiles up to the wanted one, then its rows. These steps share one reader, and each starts
// where the one before left it, so they cannot be reordered.
bool MWSprite::ReadProfileFile(const char* folder, const std::string& name,
                               const std::string& profile, bool skipDarkening, bool alternate,
                               ProfileTables& out)
{
    const std::string path = std::string(folder) + "\\" + name;
    std::string key;
    if (frameHolder != nullptr) {
        // The line break keeps path and profile apart in the key. skipDarkening is not part of it:
        // ReadSpriteFile passes true for the animations folder and false for the characters
        // folder, so the path already tells the two cases apart. A new caller that mixes them
        // would get whichever version was loaded first.
        key = path + '\n' + profile;
        const auto known = frameHolder->profileIndex.find(key);
        if (known != frameHolder->profileIndex.end()) {
            TakeProfile(known->second, alternate, out);
            return true;
        }
    }
    VCFile sprite;
    if (sprite.Open(path, VCFile::ModeRead) != VCFileNoError) {
        ReportMessage(0, kSpriteLoadSource, __LINE__,
                      "Unable to read MWF file %s in directory %s, file error", name.c_str(),
                      folder);
        return false;
    }
    // The many small records of pictures and rows come out of blocks.
    VCBlockReader in(sprite);
    const uint8_t* header = in.Take(kHeaderBytes);
    if (header == nullptr) {
        ReportMessage(0, kSpriteLoadSource, __LINE__,
                      "Unable to read MWF file %s in directory %s, file error", name.c_str(),
                      folder);
        return false;
    }
    if (U16At(header) != kSpriteFileVersion) {
        ReportMessage(0, kSpriteLoadSource, __LINE__,
                      "Incompatible mwf version please check, error on %s", name.c_str());
        return false;
    }
    // The header fields are copied out before LoadFrames draws more from the reader, since the
    // header pointer belongs to the reader.
    const uint32_t pictureCount = static_cast<uint32_t>(I32At(header + 2));
    const uint16_t width = U16At(header + 6);
    const uint16_t height = U16At(header + 8);
    TakeFrameSize(width, height, alternate);

    // Without a holder there is nowhere to put the pictures, so the load fails here. Past this
    // point key is filled, because the holder was also present at the lookup above.
    if (frameHolder == nullptr) return false;
    // The result is the holder's index of this file's first picture, negative on failure. Rows
    // number pictures from 0 within the file, and ReadRows adds this index to them.
    const int32_t first = frameHolder->LoadFrames(in, pictureCount, path, false, skipDarkening);
    if (first < 0) {
        ReportMessage(0, kSpriteLoadSource, __LINE__,
                      "Unable to read MWF file %s in directory %s, file error", name.c_str(),
                      folder);
        return false;
    }
    if (!FindProfile(in, profile)) {
        ReportMessage(0, kSpriteLoadSource, __LINE__,
                      "Unable to read profile named %s from the mwf file", profile.c_str());
        return false;
    }
    if (!ReadRows(in, pictureCount, static_cast<uint32_t>(first), out)) {
        ReportMessage(0, kSpriteLoadSource, __LINE__,
                      "Unable to read MWF file %s in directory %s, file error", name.c_str(),
                      folder);
        return false;
    }
    // The entry is made after every step has succeeded, so a failed load is not remembered and a
    // later request tries the file again. The tables are copied, as the caller still needs those
    // in out.
    MWFrameHolder::ProfileEntry& kept = frameHolder->profileIndex[key];
    kept = {width, height, out.hotX, out.hotY, out.frameCount, out.rows, out.firstRows};
    return true;
}

// A main profile sets the size and an alternate can merely enlarge it, so that the frames of both
// fit: 64 by 80 followed by an alternate of 100 by 60 gives 100 by 80.
void MWSprite::TakeFrameSize(uint16_t width, uint16_t height, bool alternate)
{
    if (alternate) {
        frameWidth = std::max(frameWidth, width);
        frameHeight = std::max(frameHeight, height);
    } else {
        frameWidth = width;
        frameHeight = height;
    }
}

// Has the same effect on the sprite and on out as reading the file would, including the frame
// size, which is set outside the tables.
void MWSprite::TakeProfile(const MWFrameHolder::ProfileEntry& kept, bool alternate,
                           ProfileTables& out)
{
    TakeFrameSize(kept.frameWidth, kept.frameHeight, alternate);
    out.hotX = kept.hotX;
    out.hotY = kept.hotY;
    out.frameCount = kept.frameCount;
    out.firstRows = kept.firstRows;
    out.rows = kept.rows;
}

bool MWSprite::ReadRows(VCBlockReader& in, uint32_t pictureCount, uint32_t firstIndex,
                        ProfileTables& out)
{
    // FindProfile puts the matching profile record back, so this takes the same record again, now
    // for its hot point and row count.
    const uint8_t* record = in.Take(kProfileBytes);
    if (record == nullptr) return false;
    out.hotX = I32At(record + 88);
    out.hotY = I32At(record + 92);
    const uint16_t rowCount = ProfileRowCount(record);
    // Each row brings at least its record: refuse a count past the bytes left before
    // allocating for it.
    if (rowCount > in.Left() / kRowBytes) return false;
    MWSpriteRowTable::Rows rows(rowCount);
    // The frames of all rows go into one block; each row's first frame in it.
    MWSpriteRowTable::FrameBlock block;
    // A guess of 8 frames a row, capped by what the bytes left could hold: 20 rows with 1400 bytes
    // left reserve 100 frames, not 160. It limits the memory a bad count can claim; the block may
    // still grow past it.
    block.reserve(std::min<size_t>(in.Left() / kFrameBytes, size_t(rowCount) * 8));
    // One entry more than there are rows, so row r owns the frames from starts[r] up to starts[r +
    // 1]. Rows of 3, 0 and 5 frames give 0, 3, 3, 8. Offsets are kept instead of pointers because
    // the block may reallocate while it grows.
    std::vector<uint32_t> starts(size_t(rowCount) + 1, 0);
    out.firstRows.assign(kAnimationCount, kNoRow);
    for (uint32_t r = 0; r < rowCount; ++r) {
        const uint8_t* rowRecord = in.Take(kRowBytes);
        if (rowRecord == nullptr) return false;
        const uint16_t count = U16At(rowRecord + 4);
        const uint16_t animation = U16At(rowRecord + 20);
        // The number indexes firstRows below, so one past the table fails the whole profile.
        if (animation >= kAnimationCount) return false;
        MWSpriteRow& row = rows[r];
        row.loopFrame = U16At(rowRecord + 6);
        row.rowPoint = VCGeoPoint2D(static_cast<float>(I32At(rowRecord + 10)),
                                    static_cast<float>(I32At(rowRecord + 14)));
        // The row record is gone once the frames are taken.
        const uint8_t* entries = in.Take(static_cast<uint32_t>(count) * kFrameBytes);
        if (entries == nullptr || !ReadFrames(entries, count, pictureCount, firstIndex, block))
            return false;
        starts[r + 1] = static_cast<uint32_t>(block.size());
        // When several rows share an animation, the earliest in the file stays its first row.
        if (out.firstRows[animation] == kNoRow) out.firstRows[animation] = static_cast<uint16_t>(r);
    }
    // The block no longer moves: the rows look into it.
    for (uint32_t r = 0; r < rowCount; ++r) {
        rows[r].frames =
            MWSpriteFrames::InBlock(block.data() + starts[r], starts[r + 1] - starts[r]);
        rows[r].ComputeStepLength();
    }
    out.frameCount = static_cast<uint32_t>(block.size());
    // The rows point into the block, so both are handed to the table together and must live
    // equally long.
    out.rows = MWSpriteRowTable(std::move(rows), std::move(block));
    return true;
}

// Appends the frames of one row to the shared block. On failure the frames already added stay in
// it, which does no harm as ReadRows then drops the whole block.
bool MWSprite::ReadFrames(const uint8_t* entries, uint16_t count, uint32_t pictureCount,
                          uint32_t firstIndex, MWSpriteRowTable::FrameBlock& block)
{
    for (uint16_t f = 0; f < count; ++f) {
        const uint8_t* entry = entries + static_cast<size_t>(f) * kFrameBytes;
        const uint16_t picture = U16At(entry);
        if (picture >= pictureCount) return false;
        MWSpriteFrame& frame = block.emplace_back();
        // Turns a picture number of the file into one of the holder: picture 5 of a file whose
        // first index is 200 becomes 205.
        frame.frameIndex = firstIndex + picture;
        frame.duration = U16At(entry + 2);
        frame.step = U16At(entry + 4);
        // Offsets are signed, unlike the other fields, and pass through int16_t before becoming
        // floats: the stored value 0xFFFE means -2, not 65534.
        frame.offset = VCGeoPoint2D(static_cast<float>(static_cast<int16_t>(U16At(entry + 6))),
                                    static_cast<float>(static_cast<int16_t>(U16At(entry + 8))));
        frame.eventId = U16At(entry + 10);
    }
    return true;
}

// Leaves the reader at the start of the wanted profile's record. Profiles vary in length and the
// file is walked without a table of positions, so each one before it has to be stepped over row by
// row.
bool MWSprite::FindProfile(VCBlockReader& in, const std::string& profileName)
{
    const uint8_t* countBytes = in.Take(2);
    if (countBytes == nullptr) return false;
    const uint16_t count = U16At(countBytes);
    for (uint32_t p = 0; p < count; ++p) {
        const uint8_t* record = in.Take(kProfileBytes);
        if (record == nullptr) return false;
        const char* text = reinterpret_cast<const char*>(record);
        // The name fills up to 32 bytes and has no terminator when it uses them all, hence the
        // bounded length. The whole name must match, so a longer requested name finds nothing.
        // Among equal names the first wins.
        if (std::string_view(text, strnlen(text, kProfileNameBytes)) == profileName)
            return in.Unread(kProfileBytes);
        const uint16_t rowCount = ProfileRowCount(record);
        // Each row is a fixed record followed by as many frames as it states, so the count must be
        // read to find the next row: a row of 3 frames takes 54 + 42 = 96 bytes.
        for (uint32_t r = 0; r < rowCount; ++r) {
            const uint8_t* rowRecord = in.Take(kRowBytes);
            if (rowRecord == nullptr || !in.Skip(kFrameBytes * U16At(rowRecord + 4))) return false;
        }
    }
    return false;
}

// ---------------------------------------------------------------------------------------------
// Placement.

namespace {

// A box in the unsigned coordinates of the level record. Centres are whole numbers, rounded down,
// so a box of odd width is not symmetrical about its centre: x from 10 to 15 has centre 12 and
// becomes -2 to 3.
struct RawBox {
    uint16_t x1, y1, x2, y2;
    int32_t CentreX() const { return (static_cast<int32_t>(x1) + x2) / 2; }
    int32_t CentreY() const { return (static_cast<int32_t>(y1) + y2) / 2; }
    // The box relative to its own centre.
    VCGeoBoundingBox2D Centred() const
    {
        const int32_t cx = CentreX(), cy = CentreY();
        return VCGeoBoundingBox2D(static_cast<float>(x1 - cx), static_cast<float>(y1 - cy),
                                  static_cast<float>(x2 - cx), static_cast<float>(y2 - cy));
    }
};

RawBox BoxAt(const uint8_t* at) { return {U16At(at), U16At(at + 2), U16At(at + 4), U16At(at + 6)}; }

// Without an engine or a path finder the count is 0, so CheckedPathBox then reports every index.
uint16_t PathBodyBoxCount()
{
    MWEngine* engine = MWEngine::Instance();
    return engine != nullptr && engine->pathFinder ? engine->pathFinder->GetPathBodyBoxCount() : 0;
}

// The box after its footprint index in a placement record; an index the path graph does not
// hold is reported and kept (the path finder checks it again).
RawBox CheckedPathBox(const uint8_t* record, size_t indexAt, const char* which)
{
    const RawBox box = BoxAt(record + indexAt + 1);
    if (record[indexAt] >= PathBodyBoxCount())
        ReportMessage(1, kSpriteLoadSource, __LINE__,
                      "VERBOTEN : Pathfinder graph does not contain the %sindex %d corresponding "
                      "to box ((%d,%d),(%d,%d)) !",
                      which, record[indexAt], box.x1, box.y1, box.x2, box.y2);
    return box;
}

} // namespace

// Any mode other than actor or effect is read as an object. The layouts differ in length: 30 bytes
// for an actor, 6 for an effect, and 3 or 17 for an object.
uint32_t MWSprite::ReadPlacement(VCFile& file, int32_t mode)
{
    if (mode == kModeActor) return ReadActorPlacement(file);
    if (mode == kModeEffect) return ReadEffectPlacement(file);
    return ReadObjectPlacement(file);
}

uint32_t MWSprite::ReadActorPlacement(VCFile& file)
{
    // Standing box index and corners fill bytes 0 to 8, the lying ones 9 to 17; position, layer,
    // motion area and view area follow as 16-bit values from 18 to 27, then two single bytes.
    uint8_t record[30];
    if (file.Serialize(record, sizeof record) != VCFileNoError) return 0;
    const RawBox standing = CheckedPathBox(record, 0, "");
    standingBoxIndex = record[0];
    standingBox = standing.Centred();
    const RawBox lying = CheckedPathBox(record, 9, "(alternate) ");
    lyingBoxIndex = record[9];
    lyingBox = lying.Centred();
    // For actors the centre of the lying box replaces the hot point of the profile. It must be set
    // before the view area is chosen, since PlaceOnViewArea adds it to the top left corner.
    hotPoint =
        VCGeoVector2D(static_cast<float>(lying.CentreX()), static_cast<float>(lying.CentreY()));

    SetTopLeft(VCGeoPoint2D(U16At(record + 18), U16At(record + 20)));
    UpdateAnchor();
    layer = U16At(record + 22);
    motionArea = grid != nullptr ? grid->GetSector(U16At(record + 24)) : nullptr;
    // Both low bits of kindBits must be set, so a value of 1 or 2 is reported just like no sector
    // at all. The report does not stop the load, and the sector found is kept.
    if (motionArea == nullptr || (motionArea->kindBits & 3) != 3)
        ReportMessage(1, kSpriteLoadSource, __LINE__,
                      "VERBOTEN : Character not lying on motion area (%f,%f) !",
                      static_cast<double>(groundPoint.x), static_cast<double>(groundPoint.y));
    PlaceOnViewArea(U16At(record + 26), false);
    projectionValue = record[28];
    Update();
    depth = worldPoint.y;
    // Previous and current points start out equal, so the first comparison between them shows no
    // movement.
    previousWorldPoint = worldPoint;
    previousGroundPoint = groundPoint;
    // One byte gives both values: its low four bits are the direction and the whole byte is the
    // row, so 37 means direction 5 and row 37.
    direction = targetDirection = static_cast<uint16_t>(record[29] & 15);
    currentRow = record[29];
    currentFrame = 0;
    return sizeof record;
}

uint32_t MWSprite::ReadEffectPlacement(VCFile& file)
{
    uint8_t record[6];
    if (file.Serialize(record, sizeof record) != VCFileNoError) return 0;
    const float height = U16At(record + 4);
    // An effect sets its world point directly instead of a top left corner. The height is added to
    // y as well as stored in z: a record of 100, 200 and height 30 with hot point (10, 20) gives
    // (110, 250, 30).
    worldPoint =
        MWVector3D(U16At(record) + hotPoint.x, U16At(record + 2) + hotPoint.y + height, height);
    // Assigned rather than combined, so validity flags from before are dropped ahead of Update.
    validFlags = kWorldValid;
    Update();
    depth = worldPoint.y;
    return sizeof record;
}

uint32_t MWSprite::ReadObjectPlacement(VCFile& file)
{
    uint8_t head[3];
    if (file.Serialize(head, sizeof head) != VCFileNoError) return 0;
    // The stored byte is inverted: 0 means the object is placed in the level. An object that is
    // not placed has no further data, keeps its corner at (0, 0) and consumes 3 bytes.
    placed = head[0] == 0 ? 1 : 0;
    ownerIndex = U16At(head + 1);
    SetTopLeft(VCGeoPoint2D(0.0f, 0.0f));
    uint32_t consumed = sizeof head;
    if (placed != 0) {
        uint8_t record[14];
        if (file.Serialize(record, sizeof record) != VCFileNoError) return 0;
        consumed += sizeof record;
        SetTopLeft(VCGeoPoint2D(U16At(record), U16At(record + 2)));
        UpdateAnchor();
        layer = U16At(record + 4);
        motionArea = grid != nullptr ? grid->GetSector(U16At(record + 6)) : nullptr;
        PlaceOnViewArea(U16At(record + 8), true);
        direction = targetDirection = static_cast<uint16_t>(U16At(record + 10) & 15);
        const uint16_t animation = U16At(record + 12);
        currentFrame = 0;
        // firstRows has kAnimationCount entries once ReadRows has run, so the range test must come
        // before the lookup.
        if (animation < kAnimationCount && firstRows[animation] != kNoRow) {
            currentAnimation = animation;
            currentRow = firstRows[animation];
        } else {
            // The profile lacks it: animation 7, else the lowest animation that has rows.
            currentAnimation = kAnimationCount;
            // kAnimationCount doubles as the mark for nothing found yet, which is also what ends
            // the loop below at the first hit. If no animation has rows, the mark stays.
            if (firstRows[7] != kNoRow) currentAnimation = 7;
            for (uint32_t a = 0; a < kAnimationCount && currentAnimation == kAnimationCount; ++a)
                if (firstRows[a] != kNoRow) currentAnimation = static_cast<int32_t>(a);
            currentRow = 0;
        }
    }
    // Objects carry no box in their record, so placed or not they get a fixed one of 4 by 4 around
    // their own point.
    standingBox = VCGeoBoundingBox2D(-2.0f, -2.0f, 2.0f, 2.0f);
    Update();
    depth = worldPoint.y;
    return consumed;
}

// Index 0 means that the sprite lies on no view area and leaves everything as it is. An obstacle
// without the view area flag is reported but still used; where there is no obstacle the method
// ends after the report. Callers set topLeft and hotPoint first, as the position test is built
// from them.
void MWSprite::PlaceOnViewArea(uint16_t index, bool object)
{
    if (index == 0) return;
    MWSightObstacle* obstacle = nullptr;
    if (grid != nullptr && index < grid->GetSightObstacleTable().size())
        obstacle = grid->GetSightObstacleTable()[index];
    // An index past the grid's table is no view area at all.
    if (obstacle == nullptr || (obstacle->flags & 4) == 0) {
        const double x = groundPoint.x, y = groundPoint.y;
        if (object)
            ReportMessage(1, kSpriteLoadSource, __LINE__,
                          "VERBOTEN : Object not lying on view area (%f,%f) !", x, y);
        else
            ReportMessage(1, kSpriteLoadSource, __LINE__,
                          "VERBOTEN : Character not lying on view area (%f,%f) !", x, y);
        if (obstacle == nullptr) return;
    }
    SetViewArea(obstacle);
    const VCGeoPoint2D ground(topLeft.x + hotPoint.x, topLeft.y + hotPoint.y);
    // The box of the drawn top is preferred and the ground box serves when that one is not valid.
    // A point outside the chosen box is merely reported; the view area set above remains.
    const VCGeoBoundingBox2D& box =
        obstacle->drawnTopBox.IsValid() ? obstacle->drawnTopBox : obstacle->groundBox;
    if (box.Contains(ground)) return;
    if (object)
        ReportMessage(1, kSpriteLoadSource, __LINE__,
                      "VERBOTEN : Object lying on wrong view area (%f,%f) !",
                      static_cast<double>(ground.x), static_cast<double>(ground.y));
    else
        ReportMessage(1, kSpriteLoadSource, __LINE__,
                      "VERBOTEN : Character lying on wrong view area (%f,%f) !",
                      static_cast<double>(ground.x), static_cast<double>(ground.y));
}
