/*
 * Plays one film from opening its file to releasing its sound and textures. Play finds the file
 * and builds a player whose decoder pulls bytes through the two file functions; Run then repeats
 * input, decoding, ring refill and display until the film ends or is skipped. The audio thread
 * reports the voice's position through one atomic ring state, which the main thread reads when it
 * refills the ring. The destructor does the cleanup, so the file must stay open until the player
 * is gone.
 */
#include "Sound/MWCinematicPlayer.h"

#include "Common/GameClock.h"
#include "Common/MWScreenWaits.h"
#include "Profile/MWCampaignPlayers.h"
#include "VCLIBNG/Draw/VCDrawManager.h"
#include "VCLIBNG/File/VCFile.h"
#include "VCLIBNG/File/VCSearchPath.h"
#include "VCLIBNG/Input/VCThreadedInput.h"

#include "Platform/FramePresentation.h"
#include "Platform/NameHash.h"
#include "Platform/ShaderRegistry.h"
#include "Platform/Shell.h"

namespace {

constexpr const char* kSource = "MWCinematicPlayer";
constexpr uint8_t kKeyEscape = 1;
constexpr size_t kKeyCount = 256;

} // namespace

MWCinematicPlayer::FrameObserver MWCinematicPlayer::gFrameObserver = nullptr;
size_t MWCinematicPlayer::gMostFramesHeld = 0;
size_t MWCinematicPlayer::gFramesShown = 0;

std::vector<uint8_t> CinematicReadLambda(VCFile& file, size_t n)
{
    // The vector is sized for the whole request and then cut, so at the end of the file the
    // decoder gets a short or empty result.
    std::vector<uint8_t> bytes(n);
    const uint32_t read =
        n > 0 ? file.Transfer(bytes.data(), static_cast<uint32_t>(n), VCFile::ModeRead) : 0;
    bytes.resize(read);
    return bytes;
}

int64_t CinematicSeekLambda(VCFile& file, oggdecoder::seekmode_t mode, int64_t offset)
{
    const int32_t origin = mode == oggdecoder::SeekFromStart     ? 0
                           : mode == oggdecoder::SeekFromCurrent ? 1
                                                                 : 2;
    return file.Seek(static_cast<int32_t>(offset), origin);
}

// The voice has just left the first half, so that half may be overwritten while the second plays.
// The user pointer is the address of the player's m_ringState.
void CinematicAudioAtMiddle(MixerVoice*, void* user)
{
    static_cast<std::atomic<int32_t>*>(user)->exchange(MWCinematicPlayer::kRingFirstHalfFree);
}

// The voice has wrapped to the start, which leaves the second half free to refill.
void CinematicAudioAtStart(MixerVoice*, void* user)
{
    static_cast<std::atomic<int32_t>*>(user)->exchange(MWCinematicPlayer::kRingSecondHalfFree);
}

std::string MWCinematicPlayer::CinematicPath(const std::string& name)
{
    std::string path = kFolder + name;
    // The search is case-sensitive: "intro.bik" becomes "Data\Cinematics\intro.ogv", while a name
    // without ".bik" is used unchanged.
    const size_t at = path.find(".bik");
    if (at != std::string::npos) path.replace(at, 4, ".ogv");
    return path;
}

void MWCinematicPlayer::SetFrameObserver(FrameObserver observer) { gFrameObserver = observer; }
size_t MWCinematicPlayer::LastMostFramesHeld() { return gMostFramesHeld; }
size_t MWCinematicPlayer::LastFramesShown() { return gFramesShown; }

bool PlayCampaignCinematic(const std::string& name) { return MWCinematicPlayer::Play(name); }

bool MWCinematicPlayer::Play(const std::string& name)
{
    const std::string path = CinematicPath(name);
    std::string resolved = path;
    VCFile file;
    if (ResolveFilePath(resolved) != 0 || file.Open(path, VCFile::ModeRead) != VCFileNoError) {
        ReportMessage(1, kSource, __LINE__, "Unable to access cinematic %s", path.c_str());
        return false;
    }
    // The counters are reset only after the file has opened, so a failed call leaves the figures
    // of the previous play.
    gMostFramesHeld = 0;
    gFramesShown = 0;
    {
        // The inner block destroys the player, and with it closes the decoder, before the file is
        // closed: the decoder's callbacks hold a reference to this file.
        MWCinematicPlayer player(file);
        player.Run();
    }
    file.Close();
    return true;
}

MWCinematicPlayer::MWCinematicPlayer(VCFile& file)
    : m_decoder([&file](size_t n) { return CinematicReadLambda(file, n); },
                [&file](oggdecoder::seekmode_t mode, int64_t offset) {
                    return CinematicSeekLambda(file, mode, offset);
                })
{}

MWCinematicPlayer::~MWCinematicPlayer() { End(); }

void MWCinematicPlayer::ClearScreen()
{
    VCDrawManager* draw = VCDrawManager::gInstance;
    if (draw == nullptr) return;
    // The fill is repeated after the flip so that the buffer coming up next is cleared too, not
    // only the one just shown.
    draw->Fill(kVCScreenSurfaceId, nullptr, 0, 0);
    draw->Flip();
    draw->Fill(kVCScreenSurfaceId, nullptr, 0, 0);
}

void MWCinematicPlayer::Run()
{
    m_decoder.Open();
    ClearScreen();
    glActiveTexture(GL_TEXTURE0);
    glGenTextures(3, m_textures.data());
    for (GLuint texture : m_textures) {
        glBindTexture(GL_TEXTURE_2D, texture);
        // Only level 0 of each texture is ever uploaded, and OpenGL's default minifying filter
        // expects mipmaps; without this setting the textures would be incomplete.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    }
    while (!QuitRequested && !m_skip) {
        TakeInput();
        if (m_skip) break;
        // While the window is away the voice is held, or it would loop the ring's last
        // quarter of a second over and over.
        if (!WindowFocused) {
            m_screenNeedsClearing = true;
            HoldSound(true);
            SleepTenthSecond();
            continue;
        }
        HoldSound(false);
        // Once back, the screen is cleared of what the other window left; once only, since a
        // fill at every pass waits on the GPU and starves the ring of its refills.
        if (m_screenNeedsClearing && VCDrawManager::gInstance != nullptr)
            VCDrawManager::gInstance->Fill(kVCScreenSurfaceId, nullptr, 0, 0);
        m_screenNeedsClearing = false;
        Decode();
        FeedRing();
        // A changed count after ShowDueFrame means that a picture was presented in this pass.
        const size_t shown = gFramesShown;
        ShowDueFrame();
        // Presenting may take longer than half the ring plays: look again before the next pass.
        FeedRing();
        // Without a picture presented the window's events must still be polled, or no key
        // would reach the input; the mixer's queue is flushed with them.
        if (gFramesShown == shown) PresentFrame(RenderTarget{}, nullptr, false);
        // The game clock takes over only when no sound is left to hand to the ring, so a film
        // whose pictures run out first goes on feeding its remaining sound.
        if (m_decoderFinished && m_frames.empty() && m_gameClock) m_skip = true;
    }
}

void MWCinematicPlayer::HoldSound(bool held)
{
    // Run calls this at every pass; only a change of state reaches the mixer.
    if (m_voice == nullptr || held == m_soundHeld) return;
    MixerPauseVoice(m_voice, held);
    m_soundHeld = held;
}

void MWCinematicPlayer::TakeInput()
{
    VCThreadedInput* input = VCThreadedInput::Current();
    if (input == nullptr) return;
    std::array<uint8_t, kKeyCount> keys{};
    VCMouseInput mouse;
    // The keys are tested after each event, so a press and release within one pass still skips the
    // film. The queue is drained even once a skip is seen.
    while (input->PopEvent(mouse, keys.data()))
        if (keys[kKeyEscape] != 0 || mouse.left != 0) m_skip = true;
    CheckTaskSwitchKeys(keys.data());
}

void MWCinematicPlayer::End()
{
    // The voice goes before the sample it plays, and both before the flush, because the ring they
    // read is a member of this object and dies with it.
    if (m_voice != nullptr) MixerStopVoice(m_voice);
    if (m_sample != nullptr) MixerReleaseSample(m_sample);
    // Once the queue is applied the audio thread no longer reads the ring.
    if (m_voice != nullptr || m_sample != nullptr) MixerFlushCommands();
    m_voice = nullptr;
    m_sample = nullptr;
    // The three names are generated together, so the first stands for all of them; it is 0 when
    // Run never got that far.
    if (m_textures[0] != 0) glDeleteTextures(3, m_textures.data());
    m_textures = {};
    m_decoder.Close();
    m_frames.clear();
    m_pending.clear();
}
