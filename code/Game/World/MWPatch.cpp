/*
 * Exchanges a rectangle of the level background with a stored picture, and switches masks,
 * obstacles, sectors, lines and a door's lock bytes along with it. Load reads the record in file
 * order and leaves the patch released. Update starts a switch by exchanging the door bytes, and
 * Toggle flips applied and lets ApplyState set the geometry. Picture and door are exchanged, not
 * copied, so a second call undoes the first; Update, Toggle, Restore and Serialize must therefore
 * agree on which exchanges have been done.
 */
#include "World/MWPatch.h"
#include "Elements/MWElementKind.h"

#include "Common/MWRecordReader.h"
#include "Common/MWSaveRecord.h"
#include "Elements/MWElementActorHorse.h"
#include "Elements/MWElementFX.h"
#include "Platform/Shell.h"
#include "VCLIBNG/Draw/VCDrawManager.h"
#include "VCLIBNG/Geometry/VCGeoPoint2D.h"
#include "VCLIBNG/Picture/VCPictureJpeg.h"
#include "World/MWConnection.h"
#include "World/MWEngine.h"
#include "World/MWFastFindGrid.h"
#include "World/MWLine.h"
#include "World/MWMask.h"
#include "World/MWSectorPatch.h"
#include "World/MWSightObstacle.h"

#include <algorithm>

namespace {

const char* const kPatchSource = "..\\code\\Game\\World\\MWPatch";
constexpr const char* kEnteringTwice = "VERBOTEN : Actor entering a patch sector twice !";
constexpr const char* kLeavingUnentered =
    "VERBOTEN : Actor leaving a script sector he hadn't entered !";
// Save versions whose patch records carry no highlight byte.
constexpr uint32_t kNoHighlightFirst = 256;
constexpr uint32_t kNoHighlightLast = 260;
constexpr uint32_t kSavedGapBytes = 4;

template <typename T>
bool Contains(CursorList<T*>& list, T* item)
{
    return list.IndexOf(item, true) >= 0;
}

// Serves masks, obstacles and lines, which share an enabled member; sectors carry active instead
// and need SetActive.
template <typename T>
void SetEnabled(CursorList<T*>& list, bool on)
{
    for (uint32_t i = 0; i < list.GetCount(); ++i)
        (*list.GetAt(static_cast<int32_t>(i)))->enabled = on ? 1 : 0;
}

void SetActive(CursorList<MWSector*>& list, bool on)
{
    for (uint32_t i = 0; i < list.GetCount(); ++i)
        (*list.GetAt(static_cast<int32_t>(i)))->active = on ? 1 : 0;
}

// The size a JPEG's frame header declares, read from the markers before anything is decoded,
// so that a picture of the wrong size is refused before it costs memory. The file is left where
// it was.
bool PeekJpegSize(VCFile& file, uint16_t& width, uint16_t& height)
{
    const uint32_t start = file.Tell();
    auto readByte = [&](uint8_t& b) { return file.Serialize(&b, 1) == VCFileNoError; };
    bool found = false;
    uint8_t b0 = 0, b1 = 0;
    // A JPEG stream opens with the bytes FF D8; anything else is refused before the marker walk.
    if (readByte(b0) && readByte(b1) && b0 == 0xFF && b1 == 0xD8) {
        while (!found) {
            uint8_t marker = 0;
            if (!readByte(b0) || b0 != 0xFF) break;
            // Any number of FF fill bytes may stand before a marker code, so FF FF FF C0 yields
            // C0.
            do {
                if (!readByte(marker)) break;
            } while (marker == 0xFF);
            // End of image or start of scan: no frame header came before the picture data, so the
            // size stays unknown. A marker still at FF means the file ended among the fill bytes.
            if (marker == 0xD9 || marker == 0xDA || marker == 0xFF) break;
            uint8_t lengthBytes[2];
            if (file.Serialize(lengthBytes, 2) != VCFileNoError) break;
            // JPEG numbers are big-endian: 01 2C is 300. The length counts its own two bytes, so a
            // value below 2 is invalid and would make the skip below step backwards.
            const uint16_t length = static_cast<uint16_t>(lengthBytes[0] << 8 | lengthBytes[1]);
            if (length < 2) break;
            // C0 to CF are frame headers except C4 (Huffman tables), C8 (reserved) and CC
            // (arithmetic coding conditioning).
            const bool frame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 &&
                               marker != 0xC8 && marker != 0xCC;
            if (frame) {
                uint8_t header[5];
                // The five bytes are the sample precision, then height, then width. With the two
                // length bytes they make the minimum of 7.
                if (length < 7 || file.Serialize(header, 5) != VCFileNoError) break;
                height = static_cast<uint16_t>(header[1] << 8 | header[2]);
                width = static_cast<uint16_t>(header[3] << 8 | header[4]);
                found = true;
            } else if (file.Seek(length - 2, 1) != 0 || file.Tell() > file.GetSize()) {
                break;
            }
        }
    }
    // Runs after success and failure alike, since ReadPicture decodes the JPEG from its first
    // byte.
    file.Seek(static_cast<int32_t>(start), 0);
    return found;
}

// A polygon record as a new sector of the patch's; none when the record has no point. False
// when the record is cut short.
bool ReadPolygon(VCFile& file, MWSector*& out, bool patchSector, MWPatch* patch)
{
    out = nullptr;
    MWSector* sector = nullptr;
    if (patchSector) {
        auto* own = new MWSectorPatch();
        own->patch = patch;
        sector = own;
    } else {
        sector = new MWSector();
    }
    const uint32_t consumed = sector->LoadPolygon(file);
    // A record is a 2-byte count and 4 bytes per point, so a triangle must consume 14 bytes. A
    // different total means the points did not all arrive, and the sector is dropped.
    if (consumed < 2 || consumed != 2u + 4u * sector->GetPointCount()) {
        delete sector;
        return false;
    }
    // An empty polygon is valid: the answer is true with out left null, so callers must test the
    // pointer as well as the result.
    if (sector->GetPointCount() == 0) {
        delete sector;
        return true;
    }
    out = sector;
    return true;
}

} // namespace

MWPatch::~MWPatch()
{
    // The patch may outlive the draw manager, so the instance is tested before the surface is
    // given back.
    if (picture != 0 && VCDrawManager::gInstance != nullptr)
        VCDrawManager::gInstance->DeleteSurface(picture);
    // Sectors the grid has registered were taken off this list by HandOver; one left on it would
    // be deleted here while the grid still uses it.
    for (MWSector* sector : m_ownSectors) delete sector;
}

void MWPatch::HandOver(MWSector* sector)
{
    // Forgets the pointer without deleting the sector: from here on the caller must free it. A
    // sector that is not on the list changes nothing.
    m_ownSectors.erase(std::remove(m_ownSectors.begin(), m_ownSectors.end(), sector),
                       m_ownSectors.end());
}

uint32_t MWPatch::Load(VCFile& file, MWFastFindGrid& grid)
{
    const uint32_t start = file.Tell();
    // The order is that of the file, and later parts rely on earlier ones: ReadPicture needs the
    // size and the engine check from ReadHeader, and ReadPolygons needs kindVariant. The first
    // failure stops the rest.
    if (!ReadHeader(file) || !ReadPicture(file) || !ReadReferences(file, grid) ||
        !ReadPolygons(file, grid))
        return kLoadFailed;
    // Only masks and obstacles are set here. The sectors got their active flags in ReadPolygons,
    // and Load puts no lines in the line lists.
    SetEnabled(masksReleased, true);
    SetEnabled(masksApplied, false);
    SetEnabled(obstaclesReleased, true);
    SetEnabled(obstaclesApplied, false);

    if (element != nullptr) {
        element->patch = this;
        if (animateOnRelease != 0)
            ShowElement(kAnimationReleased, false);
        else
            HideElement();
    }
    // Measured on the file itself, because several readers and the JPEG decoder have all moved it.
    return file.Tell() - start;
}

bool MWPatch::ReadHeader(VCFile& file)
{
    MWEngine* engine = MWEngine::Instance();
    MWRecordReader reader(file);
    uint16_t elementIndex = 0;
    uint8_t notLocked = 0;
    // The reads are not tested one by one; reader.Ok() answers for all of them below, before the
    // element index and the box are used.
    reader.Read(reacting);
    // Kept because Toggle clears reacting on a locked patch and Restore has to bring the loaded
    // value back.
    initialReacting = reacting;
    reader.Read(animated);
    // These fields are in the record only when animated is set. Otherwise the three flags stay 0
    // and Update switches at once, without a transition.
    if (animated != 0) {
        reader.Read(animateOnRelease);
        reader.Read(animateOnSwitch);
        reader.Read(animateOnApply);
        reader.Read(elementIndex);
    }
    reader.Read(kindVariant);
    initialKindVariant = kindVariant;
    reader.Read(layer);
    reader.Read(area);
    reader.Read(notLocked);
    // The record stores the opposite sense: a 0 byte means locked.
    locked = notLocked == 0 ? 1 : 0;
    uint16_t cellX = 0, cellY = 0, cellWidth = 0, cellHeight = 0;
    reader.Read(cellX);
    reader.Read(cellY);
    reader.Read(cellWidth);
    reader.Read(cellHeight);
    if (!reader.Ok() || engine == nullptr) return false;

    // The effect element must be one: the patch drives its animations and it points back here.
    if (animated != 0) {
        if (elementIndex >= engine->elementList.size()) return false;
        element = dynamic_cast<MWElementFX*>(engine->elementList[elementIndex]);
        if (element == nullptr) return false;
    }

    // The box must lie inside the background: the swaps copy into it.
    const uint32_t right = (uint32_t(cellX) + cellWidth) * kCellPixels;
    const uint32_t bottom = (uint32_t(cellY) + cellHeight) * kCellPixels;
    if (cellWidth == 0 || cellHeight == 0 || right > uint32_t(engine->levelSize.x) ||
        bottom > uint32_t(engine->levelSize.y))
        return false;
    // Cells become pixels here: cell 2 starts at 128, and a width of 3 cells covers 192.
    position = VCGeoPoint2D(float(cellX * kCellPixels), float(cellY * kCellPixels));
    width = static_cast<uint16_t>(cellWidth * kCellPixels);
    height = static_cast<uint16_t>(cellHeight * kCellPixels);
    return true;
}

bool MWPatch::ReadPicture(VCFile& file)
{
    MWEngine* engine = MWEngine::Instance();
    uint16_t jpegWidth = 0, jpegHeight = 0;
    if (!PeekJpegSize(file, jpegWidth, jpegHeight) || jpegWidth != width || jpegHeight != height)
        return false;
    VCPictureJpeg jpeg;
    // The size is tested again on the decoded picture, as the peek only read what the header
    // declares. SwapPicture copies it over a box of exactly this size.
    if (!jpeg.ReadFrom(file) || jpeg.GetWidth() != width || jpeg.GetHeight() != height)
        return false;
    VCDrawManager* drawManager = engine->drawManager;
    // Without a draw manager the load still succeeds with picture 0, and SwapPicture then does
    // nothing. If the copy to the surface fails, the destructor frees the surface.
    if (drawManager != nullptr) {
        picture = drawManager->CreateSurface(width, height, 0);
        if (picture == 0 || !jpeg.CopyToSurface(*drawManager, picture)) return false;
    }
    return true;
}

// The masks and sight obstacles that the two states switch, as indexes into the level's.
bool MWPatch::ReadReferences(VCFile& file, MWFastFindGrid& grid)
{
    MWRecordReader references(file);
    auto readMasks = [&](CursorList<MWMask*>& list) {
        uint16_t count = 0;
        if (!references.Read(count)) return false;
        for (uint16_t i = 0; i < count; ++i) {
            uint16_t maskLayer = 0, index = 0;
            if (!references.Read(maskLayer) || !references.Read(index)) return false;
            // The lookup goes to the grid's build lists, so the level's masks must be there before
            // a patch is read; the same holds for obstacles. One unknown index fails the whole
            // record.
            MWMask* mask = grid.GetBuildMask(maskLayer, index);
            if (mask == nullptr) return false;
            list.AddTail(mask);
        }
        return true;
    };
    auto readObstacles = [&](CursorList<MWSightObstacle*>& list) {
        uint16_t count = 0;
        if (!references.Read(count)) return false;
        for (uint16_t i = 0; i < count; ++i) {
            uint16_t index = 0;
            if (!references.Read(index)) return false;
            MWSightObstacle* obstacle = grid.GetBuildObstacle(index);
            if (obstacle == nullptr) return false;
            list.AddTail(obstacle);
        }
        return true;
    };
    // The lists follow each other in the file without any tag, so the order of these calls decides
    // which state each one belongs to.
    return readMasks(masksReleased) && readMasks(masksApplied) &&
           readObstacles(obstaclesReleased) && readObstacles(obstaclesApplied);
}

// The six polygons (two pictures, two walls, presence, second) and the reference point.
bool MWPatch::ReadPolygons(VCFile& file, MWFastFindGrid& grid)
{
    const uint32_t variantBit = kindVariant == 0 ? kReactingEdgesBit : 0;
    MWSector* pictureA = nullptr;
    MWSector* pictureB = nullptr;
    MWSector* wallA = nullptr;
    MWSector* wallB = nullptr;
    MWSector* presence = nullptr;
    MWSector* second = nullptr;
    // Every sector read is the patch's until the grid registers it.
    auto keep = [&](MWSector* sector, uint32_t kind, bool active) {
        // Null comes from an empty polygon, from a failed read, or from a read skipped after an
        // earlier failure; none leaves anything to own.
        if (sector == nullptr) return;
        sector->kindBits = kind;
        sector->active = active ? 1 : 0;
        m_ownSectors.push_back(sector);
    };
    // Each sector goes on m_ownSectors right after its read, so when a later polygon fails the
    // destructor frees the earlier ones. Once ok is false, the remaining reads are skipped.
    bool ok = ReadPolygon(file, pictureA, true, this);
    // The first picture and wall start active and the second pair inactive, which is the released
    // state that Load sets up for masks and obstacles.
    keep(pictureA, kPictureKind, true);
    ok = ok && ReadPolygon(file, pictureB, true, this);
    keep(pictureB, kPictureKind, false);
    ok = ok && ReadPolygon(file, wallA, false, this);
    keep(wallA, kWallKind, true);
    ok = ok && ReadPolygon(file, wallB, false, this);
    keep(wallB, kWallKind, false);
    ok = ok && ReadPolygon(file, presence, true, this);
    keep(presence, kPresenceKind | variantBit, true);
    ok = ok && ReadPolygon(file, second, true, this);
    keep(second, kSecondKind | variantBit, true);
    uint16_t referenceX = 0, referenceY = 0;
    MWRecordReader tail(file);
    ok = ok && tail.Read(referenceX) && tail.Read(referenceY);
    if (!ok) return false;
    referencePoint = VCGeoPoint2D(referenceX, referenceY);

    // These casts hold because ReadPolygon was asked for patch sectors here; the walls are plain
    // sectors and must not be cast this way.
    picturePolygons[0] = static_cast<MWSectorPatch*>(pictureA);
    picturePolygons[1] = static_cast<MWSectorPatch*>(pictureB);
    presencePolygon = static_cast<MWSectorPatch*>(presence);
    secondPolygon = static_cast<MWSectorPatch*>(second);

    // The walls block every layer of the level: one copy per layer, the one read serving layer 0.
    auto addWalls = [&](MWSector* wall, MWSector* picturePolygon, CursorList<MWSector*>& list) {
        if (picturePolygon != nullptr) list.AddTail(picturePolygon);
        if (wall == nullptr) return;
        const uint16_t copies = grid.GetLayerCount();
        // With no layer the wall has nowhere to go. It leaves the owned list before the delete, or
        // the destructor would delete it a second time.
        if (copies == 0) {
            HandOver(wall);
            delete wall;
            return;
        }
        list.AddTail(wall);
        // Starts at 1 because the wall just added counts as the first: 3 layers give the one read
        // and 2 copies.
        for (uint16_t i = 1; i < copies; ++i) {
            auto* copy = new MWSector(*wall);
            m_ownSectors.push_back(copy);
            list.AddTail(copy);
        }
    };
    addWalls(wallA, pictureA, sectorsReleased);
    addWalls(wallB, pictureB, sectorsApplied);
    return true;
}

void MWPatch::ShowElement(uint16_t animation, bool lastFrame)
{
    if (element == nullptr) return;
    element->active = 1;
    element->FreezeAnimation(animation, lastFrame);
}

void MWPatch::HideElement()
{
    if (element != nullptr) element->active = 0;
}

void MWPatch::ApplyState(bool appliedState)
{
    // The flags are set from the argument, not flipped, so a repeated call with the same state
    // changes nothing.
    SetEnabled(masksReleased, !appliedState);
    SetEnabled(masksApplied, appliedState);
    SetEnabled(obstaclesReleased, !appliedState);
    SetEnabled(obstaclesApplied, appliedState);
    SetActive(sectorsReleased, !appliedState);
    SetActive(sectorsApplied, appliedState);
    SetEnabled(linesReleased, !appliedState);
    SetEnabled(linesApplied, appliedState);
}

void MWPatch::SwapPicture()
{
    MWEngine* engine = MWEngine::Instance();
    if (engine == nullptr || engine->drawManager == nullptr || picture == 0) return;
    VCDrawManager& drawManager = *engine->drawManager;
    const VCGeoBoundingBox2D box(position.x, position.y, position.x + width, position.y + height);
    // The exchange goes through a temporary surface. When none can be made, the method returns
    // before either picture has changed.
    const VCSurfaceId scratch = drawManager.CreateSurface(width, height, 0);
    if (scratch == 0) return;
    // The order matters: the background is saved first, then overwritten by the picture, and the
    // saved copy becomes the picture for the next swap.
    drawManager.CopySurface(engine->backgroundSurface, &box, scratch, nullptr, 100, 0);
    drawManager.CopySurface(picture, nullptr, engine->backgroundSurface, &box, 100, 0);
    drawManager.CopySurface(scratch, nullptr, picture, nullptr, 100, 0);
    drawManager.DeleteSurface(scratch);

    // The part of the view over the patch shows the new background at once.
    const float zoom = engine->zoom > 0.0f ? engine->zoom : 1.0f;
    const VCGeoPoint2D& camera = engine->cameraPosition;
    // The visible area in level units: a view 800 pixels wide at zoom 2 covers 400 units from the
    // camera.
    const VCGeoBoundingBox2D view(camera.x, camera.y, camera.x + engine->viewSize.x / zoom,
                                  camera.y + engine->viewSize.y / zoom);
    const float left = std::max(box.min.x, view.min.x);
    const float top = std::max(box.min.y, view.min.y);
    const float right = std::min(box.max.x, view.max.x);
    const float bottom = std::min(box.max.y, view.max.y);
    // An empty overlap means the patch is off screen. The background has already been exchanged,
    // so only the refresh is skipped.
    if (left >= right || top >= bottom || engine->viewSurface == 0) return;
    const VCGeoBoundingBox2D from(left, top, right, bottom);
    // Level units become view pixels: with the camera at 100 and zoom 2, a left edge at 192 lands
    // on pixel 184.
    const VCGeoBoundingBox2D to((left - camera.x) * zoom, (top - camera.y) * zoom,
                                (right - camera.x) * zoom, (bottom - camera.y) * zoom);
    drawManager.CopySurface(engine->backgroundSurface, &from, engine->viewSurface, &to, 100, 0);
}

void MWPatch::SwapDoorState()
{
    // A patch without a door still switches its picture and geometry, so callers need not test for
    // one.
    if (door == nullptr) return;
    std::swap(door->lockedForPlayers, alternateDoorBytes[0]);
    std::swap(door->lockPickable, alternateDoorBytes[1]);
    std::swap(door->closedToHostiles, alternateDoorBytes[2]);
    std::swap(door->closedToCivilians, alternateDoorBytes[3]);
}

void MWPatch::Toggle()
{
    // A locked patch goes one way: its first Toggle applies it and stops it reacting, and later
    // calls leave it applied until Restore.
    if (locked != 0) reacting = 0;
    if (applied != 0) {
        if (locked != 0) return;
        applied = 0;
        if (animateOnRelease != 0)
            ShowElement(kAnimationReleased, false);
        else
            HideElement();
        // No picture swap on this side: Update has already put the background back before it calls
        // Toggle for a release. A caller that releases through Toggle alone must do both exchanges
        // itself.
        ApplyState(false);
        return;
    }
    applied = 1;
    if (animateOnApply != 0)
        ShowElement(kAnimationApplied, false);
    else
        HideElement();
    // Applying is where the picture goes in, unlike the door bytes, which the caller exchanges
    // beforehand.
    SwapPicture();
    ApplyState(true);
}

void MWPatch::Update()
{
    if (animated != 0 && transitionRunning != 0) {
        HideElement();
        Toggle();
    }
    if (applied != 0) {
        if (locked != 0) return;
        // A release puts the background and the door back first, so the transition is shown over
        // the original background.
        SwapPicture();
        SwapDoorState();
        if (animateOnSwitch != 0) {
            ShowElement(kAnimationTransition, true);
            transitionRunning = 1;
            return;
        }
        HideElement();
        Toggle();
        return;
    }
    // For an apply only the door bytes change now; the picture waits for Toggle, so during the
    // transition the old background is still in place.
    SwapDoorState();
    if (animateOnSwitch != 0) {
        ShowElement(kAnimationTransition, false);
        // applied keeps its old value when the method returns here. Restore reads the two flags
        // together to tell a pending apply from a finished one.
        transitionRunning = 1;
        return;
    }
    HideElement();
    Toggle();
}

void MWPatch::Restore()
{
    // An apply that has finished has exchanged both picture and door, so both go back; one still
    // waiting on its transition has exchanged only the door bytes.
    if (applied != 0 && transitionRunning == 0) {
        SwapPicture();
        SwapDoorState();
    } else if (applied == 0 && transitionRunning != 0) {
        SwapDoorState();
    }
    // Applied with a transition running is a release under way: the update that started it
    // already put the background and the door state back.
    applied = 0;
    reacting = initialReacting;
    if (element != nullptr) {
        element->RestoreBackground();
        if (animateOnRelease != 0)
            ShowElement(kAnimationReleased, false);
        else
            HideElement();
    }
    transitionRunning = 0;
    ApplyState(false);
}

bool MWPatch::FindActor(MWElement* actor) { return Contains(actorsInside, actor); }

void MWPatch::OnActorEnter(MWElement* actor)
{
    if (actor == nullptr) return;
    // A second entry is reported but not added, so an actor stands at most once in the list and a
    // single leave removes it.
    if (FindActor(actor))
        ReportMessage(0, kPatchSource, __LINE__, kEnteringTwice);
    else
        actorsInside.AddTail(actor);
    // A mounted rider enters with the horse through the same method, so the rider gets the same
    // duplicate check and its own list entry.
    if (actor->kind == MWElementKind::kHorse)
        if (auto* horse = dynamic_cast<MWElementActorHorse*>(actor))
            if (horse->rider != nullptr) OnActorEnter(horse->rider);
}

void MWPatch::OnActorLeave(MWElement* actor)
{
    if (actor == nullptr) return;
    const int32_t at = actorsInside.IndexOf(actor, true);
    // Leaving without having entered is reported and the list stays as it was. The rider is still
    // handled below, independently of the horse.
    if (at < 0)
        ReportMessage(0, kPatchSource, __LINE__, kLeavingUnentered);
    else
        actorsInside.RemoveAt(at);
    if (actor->kind == MWElementKind::kHorse)
        if (auto* horse = dynamic_cast<MWElementActorHorse*>(actor))
            if (horse->rider != nullptr) OnActorLeave(horse->rider);
}

bool MWPatch::Serialize(VCFile& file)
{
    MWEngine* engine = MWEngine::Instance();
    // The same calls read and write, so the order of the fields is the save format: moving one
    // would break existing saves.
    MWSaveRecord record(file, kPatchSource);
    record.Field(reacting);
    // Four bytes that carry nothing: zeros in the written file.
    uint8_t gap[kSavedGapBytes] = {0, 0, 0, 0};
    for (uint8_t& b : gap) record.Field(b);
    if (!SerializeElementList(file, record, actorsInside)) return false;
    // Read into locals because the live flags must describe what has really been exchanged. They
    // are replayed at the end, after the marker has been checked.
    uint8_t savedApplied = applied;
    uint8_t savedTransition = transitionRunning;
    record.Field(reacting).Field(savedApplied).Field(savedTransition);
    if (!record.Ok()) return false;
    if (element != nullptr && !element->Serialize(file)) return false;
    const uint32_t version = engine != nullptr ? engine->saveVersion : file.version;
    // Both ends are included: version 258 has no highlight byte and highlight keeps its value,
    // while 255 and 261 carry one.
    if (version < kNoHighlightFirst || version > kNoHighlightLast) record.Field(highlight);
    uint16_t marker = MWSaveRecord::kMarker;
    record.Field(marker);
    if (!record.Ok()) return false;
    if (marker != MWSaveRecord::kMarker) {
        // A shifted record is never read on as success: the rest of the save would be garbage.
        ReportMessage(0, kPatchSource, __LINE__, MWSaveRecord::kShifted);
        return false;
    }
    if (!file.IsReading()) return true;

    // A loaded state is rebuilt by exchanging again, so the background and the door must be in
    // their released form when a save is read.
    reacting = 1;
    transitionRunning = 0;
    applied = 0;
    if (savedApplied != 0) {
        // Toggle exchanges the picture but not the door bytes, so the door is done here, as Update
        // does for an apply.
        SwapDoorState();
        Toggle();
    }
    // Starts the saved transition again, which needs transitionRunning cleared above. With both
    // flags saved, an unlocked patch is applied first and Update then begins its release.
    if (savedTransition != 0) Update();
    return true;
}

// Effect drawing.
MWSector* MWPatch::GetCurrentSector() const
{
    if (transitionRunning != 0) return nullptr;
    // This is null as well when the polygon record of that state had no point.
    return picturePolygons[applied != 0 ? 1 : 0];
}
