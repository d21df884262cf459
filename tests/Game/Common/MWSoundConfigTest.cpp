// Sound settings: the defaults, the record's file order against the in-memory order, clamped
// levels and a record cut short.
#include "Common/MWSoundConfig.h"

#include "VCLIBNG/File/VCFile.h"
#include "support/RecordBytes.h"
#include "support/ReportCollector.h"
#include "support/WorkingFolder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

namespace {

// Checks the sound settings through their accessors and through the stored record. The record is
// 12 bytes: the flag byte, the mode byte and five 16-bit levels. The file puts speech before
// expression and FX, while SetVolumes and GetVolumes take expression, FX, speech, music, so the
// expected values appear in two different orders. Levels run from 0 to 9, and anything above that
// is taken as 9.
class SoundConfigTest : public WorkingFolder {
protected:
    // A file that cannot be opened gives an empty vector, so the comparison fails instead of the
    // read.
    static std::vector<uint8_t> FileBytes(const std::string& name)
    {
        std::ifstream in(name, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
};

TEST_F(SoundConfigTest, DefaultsAndAccessors)
{
    MWSoundConfig config;
    uint16_t expression = 0, fx = 0, speech = 0, music = 0;
    config.GetVolumes(expression, fx, speech, music);
    // The extra parentheses keep the commas inside the braces from splitting the macro's
    // arguments.
    EXPECT_EQ((std::array{expression, fx, speech, music, config.GetChatterLevel()}),
              (std::array<uint16_t, 5>{9, 9, 9, 9, 9}));
    EXPECT_EQ(config.flagByte, 0);
    EXPECT_EQ(config.soundMode, 0);

    config.SetVolumes(1, 2, 3, 4);
    config.SetChatterLevel(5);
    EXPECT_EQ((std::array{config.expressionLevel, config.fxLevel, config.speechLevel,
                          config.musicLevel, config.chatterLevel}),
              (std::array<uint16_t, 5>{1, 2, 3, 4, 5}));
    config.GetVolumes(expression, fx, speech, music);
    EXPECT_EQ((std::array{expression, fx, speech, music}), (std::array<uint16_t, 4>{1, 2, 3, 4}));
    // Writing the field directly puts an out-of-range level in place, which shows that the getter
    // clamps by itself.
    config.chatterLevel = 40;
    EXPECT_EQ(config.GetChatterLevel(), 9);
}

// Written in the file order speech, expression, FX, music, chatter and read back into the same
// fields; levels outside 0 to 9 in a stored record are taken as 9.
TEST_F(SoundConfigTest, RecordRoundTripInFileOrder)
{
    MWSoundConfig written;
    written.flagByte = 0xA5;
    written.soundMode = 2;
    // Each level gets its own value, so two fields exchanged in the file cannot go unnoticed.
    written.SetVolumes(1, 2, 3, 4); // expression, FX, speech, music
    written.SetChatterLevel(5);
    {
        VCFile file;
        ASSERT_EQ(file.Open("sound.bin", VCFile::ModeWrite), 0);
        EXPECT_TRUE(written.Serialize(file));
    }
    EXPECT_EQ(FileBytes("sound.bin"),
              Bytes().Raw("\xA5\x02", 2).U16(3).U16(1).U16(2).U16(4).U16(5).data);

    // In the second record speech 10, expression 0xFFFF and chatter 200 become 9, while FX 0 and
    // music 9 are the limits and stay. 0xFFFF must not be taken as -1 and end up as 0.
    const struct {
        Bytes record;
        std::array<uint16_t, 5> levels; // expression, FX, speech, music, chatter
    } cases[] = {
        {Bytes().Raw("\xA5\x02", 2).U16(3).U16(1).U16(2).U16(4).U16(5), {1, 2, 3, 4, 5}},
        {Bytes().Raw("\x00\x00", 2).U16(10).U16(0xFFFF).U16(0).U16(9).U16(200), {9, 0, 9, 9, 9}},
    };
    for (const auto& c : cases) {
        c.record.WriteTo("in.bin");
        VCFile file;
        ASSERT_EQ(file.Open("in.bin", VCFile::ModeRead), 0);
        MWSoundConfig read;
        EXPECT_TRUE(read.Serialize(file));
        EXPECT_EQ((std::array{read.expressionLevel, read.fxLevel, read.speechLevel,
                              read.musicLevel, read.chatterLevel}),
                  c.levels);
        // Clamping must not change how much is read: the file stands right after the record in
        // both cases.
        EXPECT_EQ(file.Tell(), MWSoundConfig::kRecordSize);
    }
}

TEST_F(SoundConfigTest, ShortRecordFailsKeepingWhatWasRead)
{
    // Seven bytes: flag, mode, speech 4, expression 5 and the first half of FX. The half value is
    // not stored, so FX keeps its default of 9 below.
    Bytes().Raw("\x01\x03", 2).U16(4).U16(5).Raw("\x06", 1).WriteTo("short.bin");
    ReportCollector reports;
    VCFile file;
    ASSERT_EQ(file.Open("short.bin", VCFile::ModeRead), 0);
    MWSoundConfig read;
    EXPECT_FALSE(read.Serialize(file));
    // A single report shows that reading stops at the first failing field and does not try the
    // ones after it.
    EXPECT_EQ(reports.Count("Serialize failed reason is"), 1);
    EXPECT_EQ(read.soundMode, 3);
    EXPECT_EQ(read.speechLevel, 4);
    EXPECT_EQ(read.expressionLevel, 5);
    EXPECT_EQ(read.fxLevel, 9);
}

} // namespace
