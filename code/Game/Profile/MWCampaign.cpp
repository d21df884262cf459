/*
 * Reads a sectioned text file of key and value lines into an ordered list of missions and a set of
 * campaign-wide names, then walks that list with a cursor. Load splits each line and hands the
 * pair to ApplyKey through the members for key and value, which stores it in the newest mission
 * or, inside the final section, in the campaign itself. SelectMission moves the cursor, which may
 * also rest one past the last mission; the getters and players go through Current, which gives
 * null there. Playback ends either in the two campaign players or, when one is set, in the
 * observer.
 */
#include "Profile/MWCampaign.h"

#include "Platform/Shell.h"
#include "Profile/MWCampaignPlayers.h"
#include "Profile/ReadCampaignLine.h"
#include "VCLIBNG/File/VCFile.h"
#include "VCLIBNG/File/VCFileName.h"

#include <cctype>
#include <cstdint>
#include <set>

namespace {

constexpr const char* kCampaignSource = "..\\code\\Game\\MWCampaign";
constexpr const char* kFinalSection = "Final";
constexpr const char* kDebriefingFolder = "Data\\Interface\\Debriefing\\";

MWCampaign* gCampaign = nullptr;
// Shared by all campaigns and kept until it is replaced, whichever campaign object comes or goes.
MWCampaign::PlayObserver gPlayObserver = nullptr;

// atoi's reading, without its undefined overflow: leading blanks, a sign, then digits.
int32_t ReadDecimal(const std::string& text)
{
    size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    int64_t value = 0;
    // Digits stop counting once the value is past the 32-bit range, so it stays far inside 64 bits
    // however long the text is: "99999999999" ends at 9999999999 and is then clamped to
    // 2147483647. Text after the digits is ignored, and no digits at all give 0.
    for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i)
        if (value <= INT32_MAX) value = value * 10 + (text[i] - '0');
    if (negative) value = -value;
    if (value > INT32_MAX) return INT32_MAX;
    if (value < INT32_MIN) return INT32_MIN;
    return static_cast<int32_t>(value);
}

// The keys whose values name files: cinematics, slide shows, levels, maps, debriefings.
bool NamesAFile(const std::string& key, bool final)
{
    // "title" is a file only in the final section; in a mission it is free text and is not
    // checked. A new key that ApplyKey stores as a file name has to be added here as well, or its
    // value goes unchecked.
    static const std::set<std::string> kFinalFiles = {
        "outro", "title", "credits", "slidewin", "slideexit", "halverdane", "vellichord", "demo"};
    static const std::set<std::string> kMissionFiles = {"cinematic", "slide",   "level",
                                                        "map",       "victory", "defeat"};
    return (final ? kFinalFiles : kMissionFiles).contains(key);
}

} // namespace

// The newest campaign becomes the shared one.
MWCampaign::MWCampaign() { gCampaign = this; }

MWCampaign::~MWCampaign()
{
    // An older campaign that dies after a newer one was made must not unregister it.
    if (gCampaign == this) gCampaign = nullptr;
}

MWCampaign* MWCampaign::Instance() { return gCampaign; }

void MWCampaign::SetPlayObserver(PlayObserver observer) { gPlayObserver = observer; }

// Also false when a key that names a file holds more than a plain name. Reading stops at that
// line, and the missions read before it stay in the list.
bool MWCampaign::Load(const std::string& path)
{
    fileName = path;
    currentMission = 0;
    VCFile file;
    if (file.Open(path, VCFile::ModeRead) != VCFileNoError) {
        ReportMessage(0, kCampaignSource, __LINE__, "Unable to open campaign file %s",
                      path.c_str());
        return false;
    }
    // Keys before the first header are skipped. ApplyKey relies on this: outside the final section
    // it writes to the last mission, which exists only after a header.
    bool inSection = false;
    std::string line;
    while (ReadCampaignLine(file, line)) {
        if (line.empty() || line[0] == ';') continue;
        if (line[0] == '[') {
            // A header under two characters names an empty section.
            m_section = line.size() < 2 ? std::string() : line.substr(1, line.size() - 2);
            inSection = true;
            m_inFinal = m_section == kFinalSection;
            if (m_inFinal) {
                // A repeated final section starts over with empty names, but finalSlideDelay keeps
                // its value until a key sets it.
                for (std::string* text : {&credits, &outro, &title, &publisherLogo, &developerLogo,
                                          &demo, &slideExit, &slideWin})
                    text->clear();
            } else {
                MWCampaignLevel level;
                level.sectionName = m_section;
                // Added at the header, before its keys are read, so file order is mission order
                // and a key that is missing leaves the level's default in place.
                missions.push_back(level);
            }
            continue;
        }
        const size_t equals = line.find('=');
        if (equals == std::string::npos || !inSection) continue;
        size_t keyEnd = equals;
        while (keyEnd > 0 && (line[keyEnd - 1] == ' ' || line[keyEnd - 1] == '\t')) --keyEnd;
        m_key = line.substr(0, keyEnd);
        size_t valueStart = equals + 1;
        // Further equals signs and blanks after the first one are skipped, later ones belong to
        // the value: "level == a=b" gives the key "level" and the value "a=b".
        while (valueStart < line.size() && (line[valueStart] == '=' || line[valueStart] == ' '))
            ++valueStart;
        m_value = line.substr(valueStart);
        // A file name is joined to the folder its reader owns: one that leads out is refused.
        if (NamesAFile(m_key, m_inFinal) && !IsPlainFileName(m_value)) {
            ReportMessage(0, kCampaignSource, __LINE__, "Campaign file %s: %s is not a plain name",
                          path.c_str(), m_value.c_str());
            return false;
        }
        // Called only after the name check, which therefore sees the bare value, before a
        // debriefing gets its folder and extension.
        ApplyKey();
    }
    file.Close();
    return true;
}

// Keys are compared with their exact case, and an unknown key is ignored without a report.
void MWCampaign::ApplyKey()
{
    if (m_inFinal) {
        if (m_key == "outro")
            outro = m_value;
        else if (m_key == "title")
            title = m_value;
        else if (m_key == "credits")
            credits = m_value;
        else if (m_key == "slidewin")
            slideWin = m_value;
        else if (m_key == "slideexit")
            slideExit = m_value;
        else if (m_key == "slidedelay")
            finalSlideDelay = static_cast<uint32_t>(ReadDecimal(m_value));
        else if (m_key == "halverdane")
            publisherLogo = m_value;
        else if (m_key == "vellichord")
            developerLogo = m_value;
        else if (m_key == "demo")
            demo = m_value;
        // Final keys must not fall through: "title" would also rename a mission, and there may be
        // no mission yet if the final section comes first.
        return;
    }
    MWCampaignLevel& level = missions.back();
    if (m_key == "cinematic")
        level.cinematic = m_value;
    else if (m_key == "slide")
        level.slideShow = m_value;
    else if (m_key == "slidedelay")
        level.slideDelay = static_cast<uint16_t>(ReadDecimal(m_value));
    else if (m_key == "title")
        level.title = m_value;
    else if (m_key == "level")
        level.levelFile = m_value;
    else if (m_key == "map")
        level.mapPicture = m_value;
    else if (m_key == "Xposition")
        level.mapPosition.x = static_cast<float>(ReadDecimal(m_value));
    else if (m_key == "Yposition")
        level.mapPosition.y = static_cast<float>(ReadDecimal(m_value));
    else if (m_key == "text")
        level.textAtBottom = m_value == "bottom" ? 1 : 0;
    else if (m_key == "victory")
        level.victoryFile = kDebriefingFolder + m_value + ".sxt";
    else if (m_key == "defeat")
        level.defeatFile = kDebriefingFolder + m_value + ".sxt";
}

// The level file is written only on success. A mode other than the three constants selects the
// current mission again.
bool MWCampaign::SelectMission(uint32_t mode, std::string& levelFile, uint32_t index)
{
    uint32_t next = currentMission;
    if (mode == kFirstMission) {
        // An empty campaign keeps its cursor: there is no first mission to point at.
        if (missions.empty()) return false;
        next = 0;
    } else if (mode == kMissionAt) {
        next = static_cast<uint16_t>(index);
        if (next >= missions.size()) return false;
    } else if (mode == kNextMission) {
        next = currentMission + 1;
        if (next >= missions.size()) {
            // Stepping past the end parks the cursor at the mission count: with 3 missions, next
            // from 2 leaves 3 and answers false. Current then gives null, and another step parks
            // it at 3 again. A failed first or indexed choice leaves the cursor alone.
            currentMission = static_cast<uint32_t>(missions.size());
            return false;
        }
    }
    if (next >= missions.size()) return false;
    currentMission = next;
    levelFile = missions[currentMission].levelFile;
    return true;
}

// The pointer leads into the mission array, so it must not be kept across a Load, which can move
// the array.
const MWCampaignLevel* MWCampaign::Current() const
{
    return currentMission < missions.size() ? &missions[currentMission] : nullptr;
}

// True even without a current mission; the three outputs are then left untouched, so the caller
// should set them beforehand.
bool MWCampaign::GetCurrentMapInfo(std::string& mapPicture, VCGeoPoint2D& position,
                                   uint8_t& textAtBottom) const
{
    if (const MWCampaignLevel* level = Current()) {
        mapPicture = level->mapPicture;
        position = level->mapPosition;
        textAtBottom = level->textAtBottom;
    }
    return true;
}

// Empty only without a current mission or if the level holds an empty name; a mission whose
// section lacks the key gives the level's default file.
std::string MWCampaign::GetCurrentVictoryFile() const
{
    const MWCampaignLevel* level = Current();
    return level ? level->victoryFile : std::string();
}

std::string MWCampaign::GetCurrentDefeatFile() const
{
    const MWCampaignLevel* level = Current();
    return level ? level->defeatFile : std::string();
}

// The flag is accepted and has no effect.
bool MWCampaign::PlayCinematic(const std::string& name, uint32_t)
{
    // Tested before the observer, which is thus never told of a cinematic without a name.
    if (name.empty()) return true;
    if (gPlayObserver) {
        gPlayObserver(Play::Cinematic, name);
        return true;
    }
    return PlayCampaignCinematic(name);
}

// An empty name is true with an observer, which is not told of it, but false from the real player.
bool MWCampaign::PlaySlideShow(const std::string& name, uint32_t delay)
{
    if (gPlayObserver) {
        if (!name.empty()) gPlayObserver(Play::SlideShow, name);
        return true;
    }
    return PlayCampaignSlideShow(name, static_cast<uint16_t>(delay));
}

// Having no current mission counts as success, as there is nothing to play.
bool MWCampaign::PlayCurrentCinematic()
{
    const MWCampaignLevel* level = Current();
    return level ? PlayCinematic(level->cinematic, 0) : true;
}

// Plays by index without moving the cursor; an index past the list is true and plays nothing.
bool MWCampaign::PlayMissionCinematic(uint32_t index)
{
    return index < missions.size() ? PlayCinematic(missions[index].cinematic, 0) : true;
}

bool MWCampaign::PlayCurrentSlideShow()
{
    const MWCampaignLevel* level = Current();
    return level ? PlaySlideShow(level->slideShow, level->slideDelay) : true;
}

// A name the campaign file leaves out is empty, which PlayCinematic takes as success; this holds
// for the four below too.
bool MWCampaign::PlayPublisherLogo() { return PlayCinematic(publisherLogo, 1); }
bool MWCampaign::PlayDeveloperLogo() { return PlayCinematic(developerLogo, 1); }
bool MWCampaign::PlayOutro() { return PlayCinematic(outro, 0); }
bool MWCampaign::PlayCredits() { return PlayCinematic(credits, 0); }
bool MWCampaign::PlayDemoCinematic() { return PlayCinematic(demo, 0); }
