// The voices: each speaker says a few kinds of thing (yes, no, an alarm, a cry for help, a grunt
// when hit, a dying cry, a remark), each a word or two of syllables shaped by code at the
// speaker's pitch and vowel colour; the expression tables send every line or phrase the game
// asks for to the clip of its kind.
#include "SampleData/SampleSounds.h"

#include "ResourceBuilder/ResourceFileWriter.h"
#include "SampleData/SampleSynth.h"
#include "SoundBuilder/SoundBuilder.h"

#include <algorithm>
#include <iterator>

namespace {

using Writer = std::pair<std::string, std::function<bool(const std::string&)>>;

enum class VoiceKind {
    Yes,
    No,
    Alert,
    Help,
    Hit,
    Death,
    Talk
};

struct Speaker {
    const char* name;
    // Times a man's 120 Hz, and how far the vowels' formants sit from a man's.
    float pitch;
    float formants;
    std::vector<VoiceKind> kinds;
};

const std::vector<Speaker>& Speakers()
{
    static const std::vector<VoiceKind> member = {VoiceKind::Yes, VoiceKind::No, VoiceKind::Hit,
                                                  VoiceKind::Death, VoiceKind::Talk};
    // The members in character-index order, then the soldier and the townsman.
    static const std::vector<Speaker> speakers = {
        {"brannock", 1.0f, 1.0f, member},
        {"hollis", 0.85f, 0.95f, member},
        {"parson", 0.95f, 1.0f, member},
        {"opal", 1.9f, 1.17f, member},
        {"olmedo", 0.8f, 0.93f, member},
        {"fenwu", 2.05f, 1.2f, member},
        {"soldier",
         0.9f,
         0.97f,
         {VoiceKind::Alert, VoiceKind::Hit, VoiceKind::Death, VoiceKind::Talk}},
        {"townsman",
         1.15f,
         1.05f,
         {VoiceKind::Help, VoiceKind::Hit, VoiceKind::Death, VoiceKind::Talk}},
    };
    return speakers;
}
constexpr size_t kSoldier = 6;
constexpr size_t kTownsman = 7;

const char* KindName(VoiceKind kind)
{
    switch (kind) {
    case VoiceKind::Yes: return "yes";
    case VoiceKind::No: return "no";
    case VoiceKind::Alert: return "alert";
    case VoiceKind::Help: return "help";
    case VoiceKind::Hit: return "hit";
    case VoiceKind::Death: return "death";
    case VoiceKind::Talk: return "talk";
    }
    return "talk";
}

// The syllables of a kind at a man's pitch: length, pitch glide (times 120 Hz), the two
// formants, the consonant's hiss and the breath.
std::vector<SampleSyllable> Word(VoiceKind kind)
{
    switch (kind) {
    case VoiceKind::Yes:
        return {{0.10f, 1.1f, 1.0f, 350, 2100, 0.02f, 0.05f},
                {0.16f, 1.0f, 0.85f, 500, 1450, 0.06f, 0.08f}};
    case VoiceKind::No: return {{0.22f, 1.05f, 0.8f, 450, 850, 0.0f, 0.05f}};
    case VoiceKind::Alert:
        return {{0.10f, 1.3f, 1.6f, 600, 1800, 0.05f, 0.1f},
                {0.20f, 1.6f, 1.35f, 700, 1200, 0.0f, 0.1f}};
    case VoiceKind::Help:
        return {{0.12f, 1.5f, 1.7f, 550, 1850, 0.06f, 0.1f},
                {0.18f, 1.7f, 1.3f, 600, 1300, 0.03f, 0.1f}};
    case VoiceKind::Hit: return {{0.13f, 1.25f, 0.95f, 650, 1100, 0.0f, 0.45f}};
    case VoiceKind::Death: return {{0.50f, 1.35f, 0.6f, 750, 1150, 0.0f, 0.3f}};
    case VoiceKind::Talk:
        return {{0.09f, 1.0f, 1.1f, 550, 1700, 0.02f, 0.05f},
                {0.09f, 1.1f, 1.0f, 400, 2100, 0.0f, 0.05f},
                {0.15f, 1.0f, 0.9f, 600, 1300, 0.04f, 0.05f}};
    }
    return {};
}

constexpr float kManPitch = 120.0f;
constexpr float kGap = 0.02f;

std::vector<int16_t> Clip(const Speaker& speaker, VoiceKind kind, uint32_t seed)
{
    std::vector<SampleSyllable> word = Word(kind);
    float seconds = 0.0f;
    for (const SampleSyllable& s : word) seconds += s.onset + s.seconds + kGap;
    SampleSynth synth(SampleSounds::kEffectRate, seconds);
    float at = 0.0f;
    for (SampleSyllable& s : word) {
        s.pitchFrom *= kManPitch * speaker.pitch;
        s.pitchTo *= kManPitch * speaker.pitch;
        s.formant1 *= speaker.formants;
        s.formant2 *= speaker.formants;
        synth.Syllable(at, s, seed++);
        at += s.onset + s.seconds + kGap;
    }
    return synth.Pcm(0.8f);
}

// Every clip in name order: speaker by speaker, kind by kind.
struct ClipRef {
    size_t speaker;
    VoiceKind kind;
};
std::vector<ClipRef> Clips()
{
    std::vector<ClipRef> clips;
    for (size_t s = 0; s < Speakers().size(); ++s)
        for (VoiceKind kind : Speakers()[s].kinds) clips.push_back({s, kind});
    return clips;
}

uint32_t ClipIndex(size_t speaker, VoiceKind kind)
{
    const std::vector<ClipRef> clips = Clips();
    const auto found = std::find_if(clips.begin(), clips.end(), [&](const ClipRef& c) {
        return c.speaker == speaker && c.kind == kind;
    });
    return static_cast<uint32_t>(std::distance(clips.begin(), found));
}

// A member's lines: 0 selected, 1 ordered, 4 arrived and 6 riding off are a yes; 5 (cannot)
// and 8 (hands up) a no; 2 and 9 a grunt; 7 dying; the rest his own remarks.
VoiceKind MemberKind(uint16_t line)
{
    switch (line) {
    case 0:
    case 1:
    case 4:
    case 6: return VoiceKind::Yes;
    case 5:
    case 8: return VoiceKind::No;
    case 2:
    case 9: return VoiceKind::Hit;
    case 7: return VoiceKind::Death;
    default: return VoiceKind::Talk;
    }
}

// An NPC's phrases: 0 and 3 when hit or knocked out, 1 and 2 dying, the alarms and the calls
// at what they notice; the rest remarks. A townsman cries for help where a soldier alarms.
VoiceKind NpcKind(uint16_t phrase, bool civilian)
{
    static const uint16_t kAlarms[] = {5, 6, 7, 12, 13, 14, 21, 25, 28, 47, 53, 54, 55, 57};
    if (phrase == 0 || phrase == 3) return VoiceKind::Hit;
    if (phrase == 1 || phrase == 2) return VoiceKind::Death;
    if (std::find(std::begin(kAlarms), std::end(kAlarms), phrase) != std::end(kAlarms))
        return civilian ? VoiceKind::Help : VoiceKind::Alert;
    return VoiceKind::Talk;
}

std::vector<uint8_t> ExpressionsOf(uint16_t count, const std::function<uint32_t(uint16_t)>& clipOf)
{
    std::vector<std::vector<uint32_t>> expressions;
    for (uint16_t b = 0; b < count; ++b) expressions.push_back({clipOf(b)});
    return SoundBuilder::ExpressionTable(SampleSounds::kVoiceNames, expressions);
}

Writer TableFile(const std::string& path, std::vector<uint8_t> bytes)
{
    return {path, [bytes = std::move(bytes)](const std::string& at) {
                return SoundBuilder::WriteFile(at, bytes);
            }};
}

} // namespace

std::vector<std::string> SampleSounds::VoiceNames()
{
    std::vector<std::string> names;
    for (const ClipRef& clip : Clips())
        names.push_back(std::string("\\") + Speakers()[clip.speaker].name + "\\" +
                        KindName(clip.kind) + ".wav");
    return names;
}

std::vector<Writer> SampleSounds::VoiceFiles()
{
    const std::string folder = "data/sounds/expressions/";
    std::vector<Writer> files;
    files.push_back({folder + "expressions.res", [](const std::string& path) {
                         ResourceFileWriter writer;
                         return writer.AddSounds(SampleSounds::kVoiceNames,
                                                 SampleSounds::VoiceNames()) &&
                                writer.WriteFile(path);
                     }});
    const std::vector<ClipRef> clips = Clips();
    for (uint32_t i = 0; i < clips.size(); ++i) {
        const Speaker& speaker = Speakers()[clips[i].speaker];
        const std::string path = folder + speaker.name + "/" + KindName(clips[i].kind) + ".wav";
        files.push_back({path, [&speaker, kind = clips[i].kind, i](const std::string& at) {
                             return SoundBuilder::WriteFile(
                                 at, SoundBuilder::Wav(Clip(speaker, kind, 300 + 16 * i),
                                                       SampleSounds::kEffectRate));
                         }});
    }
    for (uint16_t member = 0; member < SampleSounds::kPosseTables; ++member)
        files.push_back(TableFile(
            folder + SoundBuilder::ExpressionTableName(SoundBuilder::kPlayerSpeaker, member),
            ExpressionsOf(SampleSounds::kMemberLines, [member](uint16_t line) {
                return ClipIndex(member, MemberKind(line));
            })));
    files.push_back(
        TableFile(folder + SoundBuilder::ExpressionTableName(SoundBuilder::kEnemySpeaker,
                                                             SampleSounds::kSoldierVoice),
                  ExpressionsOf(SampleSounds::kSoldierPhrases, [](uint16_t phrase) {
                      return ClipIndex(kSoldier, NpcKind(phrase, false));
                  })));
    files.push_back(
        TableFile(folder + SoundBuilder::ExpressionTableName(SoundBuilder::kCivilianSpeaker,
                                                             SampleSounds::kCivilianVoice),
                  ExpressionsOf(SampleSounds::kTownsmanPhrases, [](uint16_t phrase) {
                      return ClipIndex(kTownsman, NpcKind(phrase, true));
                  })));
    return files;
}
