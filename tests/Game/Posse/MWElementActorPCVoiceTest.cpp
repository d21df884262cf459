// A posse member's voice lines: the chatter level, the cooldown of each type, the running speech
// that a line may cut, and what the sound system is asked to play.
#include "Elements/MWElementActorNPCVillain.h"
#include "Profile/MWPlayerProfileManager.h"
#include "Sound/MWSound.h"
#include "support/Elements/ActorTestSupport.h"
#include "support/Elements/RecordingNPC.h"
#include "support/Posse/PosseMemberFixture.h"
#include "support/Sound/SoundStage.h"

#include <gtest/gtest.h>

#include <vector>

using namespace actortest;

namespace {

class VoiceFixture : public possetest::PosseMemberFixture {
protected:
    // Outlives the sound object the base fixture makes.
    SoundStage stage;
    void SetUp() override
    {
        PosseMemberFixture::SetUp();
        MWPlayerProfileManager::GetActiveProfile()->soundConfig.chatterLevel = 9;
    }
    void TearDown() override
    {
        stage.Stop();
        MWPlayerProfileManager::GetActiveProfile()->soundConfig.chatterLevel = 9;
        PosseMemberFixture::TearDown();
    }
};

// ---------------------------------------------------------------------------------------------
// Voice lines.

class PCVoiceTest : public VoiceFixture {
protected:
    static constexpr uint8_t kNoVariant = MWElementActorHuman::kNoVariant;
    void SetUp() override
    {
        VoiceFixture::SetUp();
        stage.Start(*sound);
        // Every line type has two variants in the character's voice set.
        stage.AddExpressions(0, static_cast<uint8_t>(pc->GetCharacterIndex()),
                             {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 14}, 4);
    }
    std::vector<SoundStage::Voice> Played() const { return stage.ExpressionsOf(pc); }
    static constexpr uint16_t kNoVoice = 0xFFFF;
    void SetChatter(uint8_t level)
    {
        MWPlayerProfileManager::GetActiveProfile()->soundConfig.chatterLevel = level;
    }
};

TEST_F(PCVoiceTest, TheChatterLevelSilencesCommonLines)
{
    // Row: the chatter level; the types 0 to 9 and 12, 1 when spoken.
    const char* const spoken[10] = {
        "00000000000", "00000011011", "00000011111", "00100011111", "00101011111",
        "00101111111", "00101111111", "00111111111", "01111111111", "11111111111",
    };
    const uint16_t types[11] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 12};
    for (uint8_t level = 0; level < 10; ++level) {
        SetChatter(level);
        for (int i = 0; i < 11; ++i) {
            SCOPED_TRACE(testing::Message() << "level " << int(level) << " type " << types[i]);
            pc->voiceCooldowns.RemoveAll();
            stage.Silence();
            const uint8_t result = pc->SpeakVoiceLine(types[i], 0, kNoVariant);
            const bool says = spoken[level][i] == '1';
            EXPECT_EQ(result, says ? 1 : 0);
            EXPECT_EQ(Played().size(), says ? 1u : 0u);
            EXPECT_EQ(pc->voiceCooldowns.GetCount(), says ? 1u : 0u);
        }
    }
    SetChatter(200);
    EXPECT_EQ(pc->SpeakVoiceLine(0, 0, kNoVariant), 1) << "above 9 counts as 9";
}

TEST_F(PCVoiceTest, ALineIsPlayedAsThePosseSpeaker)
{
    // Far from the listener, yet heard at full volume in the middle: the posse speaks in the
    // player's ear.
    const VCGeoPoint2D ear(5000, 5000);
    sound->SetListener(ear, 1.0f);
    pc->sprite->SetPosition(VCGeoPoint2D(130, 90));
    pc->sprite->Update();
    pc->SayVoiceLine(4, 0, kNoVariant);
    std::vector<SoundStage::Voice> played = Played();
    ASSERT_EQ(played.size(), 1u);
    EXPECT_EQ(played[0].SpeakerKind(), 0);
    EXPECT_EQ(played[0].Table(), pc->GetCharacterIndex());
    EXPECT_EQ(played[0].Expression(), 4);
    const auto full = stage.VolumesFrom(ear, MWSoundRequest::kExpression);
    EXPECT_EQ(played[0].left, full.first);
    EXPECT_EQ(played[0].right, full.second);

    // A chosen variant is heard where the character stands: out of hearing from here, and on
    // the right from a listener to his left.
    pc->SayVoiceLine(11, 0, 3);
    EXPECT_EQ(Played().size(), 1u);
    stage.Silence();
    sound->SetListener(VCGeoPoint2D(130 - 520, 90), 1.0f);
    pc->SayVoiceLine(11, 4, 3);
    played = Played();
    ASSERT_EQ(played.size(), 1u);
    EXPECT_EQ(played[0].Expression(), 11);
    EXPECT_EQ(played[0].Variant(), 3);
    const auto there = stage.VolumesFrom(pc->sprite->groundPoint, MWSoundRequest::kExpression);
    EXPECT_GT(there.second, there.first);
    EXPECT_EQ(played[0].left, there.first);
    EXPECT_EQ(played[0].right, there.second);
}

TEST_F(PCVoiceTest, CooldownsByType)
{
    struct Case {
        uint16_t type;
        uint16_t ticks;
    };
    for (const Case c :
         {Case{0, 150}, Case{2, 25}, Case{5, 75}, Case{9, 75}, Case{10, 1010}, Case{14, 1014}}) {
        SCOPED_TRACE(c.type);
        pc->voiceCooldowns.RemoveAll();
        ASSERT_EQ(pc->SpeakVoiceLine(c.type, 0, kNoVariant), 1);
        ASSERT_EQ(pc->voiceCooldowns.GetCount(), 1u);
        EXPECT_EQ(pc->voiceCooldowns.GetAt(0)->type, c.type);
        EXPECT_EQ(pc->voiceCooldowns.GetAt(0)->ticks, c.ticks);
    }
}

TEST_F(PCVoiceTest, ATypeWaitsForItsCooldownAlone)
{
    ASSERT_EQ(pc->SpeakVoiceLine(2, 0, kNoVariant), 1);
    EXPECT_EQ(pc->SpeakVoiceLine(2, 0, kNoVariant), 0) << "cooling down";
    EXPECT_EQ(pc->SpeakVoiceLine(3, 0, kNoVariant), 1) << "another type";
    for (int i = 0; i < 10; ++i) pc->TickVoiceCooldowns();
    EXPECT_EQ(pc->SpeakVoiceLine(2, 4, kNoVariant), 1) << "flag 4 says it anyway";
    for (int i = 0; i < 15; ++i) pc->TickVoiceCooldowns();
    EXPECT_EQ(pc->voiceCooldowns.GetCount(), 2u) << "the first line of type 2 ran out";
    EXPECT_FALSE(pc->IsVoiceTypeFree(2)) << "the second still cools";
    for (int i = 0; i < 10; ++i) pc->TickVoiceCooldowns();
    EXPECT_TRUE(pc->IsVoiceTypeFree(2));
    EXPECT_FALSE(pc->IsVoiceTypeFree(3));
    for (int i = 0; i < 40; ++i) pc->TickVoiceCooldowns();
    EXPECT_TRUE(pc->voiceCooldowns.IsEmpty()) << "75 ticks for type 3";
}

TEST_F(PCVoiceTest, ABusySpeakerIsCutOnlyWhenAsked)
{
    pc->voiceId = 77;
    EXPECT_EQ(pc->SpeakVoiceLine(4, 0, kNoVariant), 255);
    EXPECT_TRUE(Played().empty());
    EXPECT_TRUE(pc->voiceCooldowns.IsEmpty()) << "a refused line leaves no cooldown";

    // Speaking line 5, the character is cut by a line that may cut: line 5's voice stops and
    // tells it, and line 4 plays alone.
    pc->voiceId = kNoVoice;
    ASSERT_EQ(pc->SpeakVoiceLine(5, 0, kNoVariant), 1);
    ASSERT_EQ(Played().size(), 1u);
    pc->voiceId = 5;
    EXPECT_EQ(pc->SpeakVoiceLine(4, 0, kNoVariant), 255);
    EXPECT_EQ(pc->SpeakVoiceLine(4, 2, kNoVariant), 1);
    ASSERT_EQ(Played().size(), 1u);
    EXPECT_EQ(Played()[0].Expression(), 4);
    EXPECT_EQ(pc->voiceId, kNoVoice) << "told by the stopped voice";

    pc->voiceId = 77;
    pc->OnSpeechEnded(78);
    EXPECT_EQ(pc->voiceId, 77) << "another sample";
    pc->OnSpeechEnded(77);
    EXPECT_EQ(pc->voiceId, kNoVoice);
}

} // namespace
