// The shader registry, sampler slots, render targets and the two drawing primitives, with
// the programs built from shaders/ exactly as the start-up builds them.
#include "support/GLTestFixture.h"

#include "Platform/NameHash.h"
#include "Platform/RenderTarget.h"
#include "Platform/ShaderRegistry.h"
#include "Platform/Shell.h"

#include <GL/glew.h>

#include <string>
#include <vector>

namespace {

// Messages caught by CaptureLog, each closed with a bar so that a test can match a whole message
// and the order of several. SetUp empties it before each test of the fixture.
std::string gLog;
void CaptureLog(void*, int, SDL_LogPriority, const char* message)
{
    gLog += std::string(message) + "|";
}

// Fixture that owns the GL objects of a test. Texture565 and Target record what they create and
// TearDown deletes it, so tests must not delete those objects themselves. The programs live in the
// global ShaderRegistry and are not touched here, which is why a test that adds a record has to
// erase it.
class ShaderRegistryTest : public GLTestFixture {
protected:
    void SetUp() override
    {
        gLog.clear();
        SDL_LogSetOutputFunction(CaptureLog, nullptr);
    }
    void TearDown() override
    {
        for (GLuint texture : m_textures) glDeleteTextures(1, &texture);
        for (const RenderTarget& target : m_targets) DeleteRenderTarget(target);
        // GL drops the binding of a framebuffer that is deleted while bound. Going back to the
        // window target keeps CurrentFramebuffer from naming a deleted one.
        ResetWindowTarget();
    }

    // An RGB565 texture from rows given top first.
    GLuint Texture565(int width, int height, const std::vector<uint16_t>& pixels)
    {
        // Nearest filtering keeps texels unmixed, which the exact pixel comparisons rely on.
        const GLuint texture = CreateTexture565(
            static_cast<uint32_t>(width), static_cast<uint32_t>(height), GL_NEAREST, pixels.data());
        m_textures.push_back(texture);
        return texture;
    }

    // Creates a target with its own texture, binds it and fills it with an RGB565 colour. Call it
    // before UseShaderProgram: it switches blending off, and a program that blends would otherwise
    // draw without it.
    RenderTarget Target(uint32_t width, uint32_t height, uint16_t clear)
    {
        RenderTarget target = CreateRenderTarget(width, height, 0);
        m_targets.push_back(target);
        BindRenderTarget(target);
        glDisable(GL_BLEND);
        // Splits the colour into 5, 6 and 5 bits and scales each part to the range 0 to 1. For
        // 0x5555 the parts are 10, 42 and 21, giving 10/31, 42/63 and 21/31, which round back to
        // the same bits in the target.
        glClearColor(((clear >> 11) & 31) / 31.0f, ((clear >> 5) & 63) / 63.0f,
                     (clear & 31) / 31.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        return target;
    }

    // Returns the pixels with GL row 0 first, so (x, y) is at y * width + x. With GL's default
    // pack alignment of 4 bytes this needs an even width, since rows of 2-byte pixels would
    // otherwise be padded.
    static std::vector<uint16_t> ReadBack(const RenderTarget& target)
    {
        std::vector<uint16_t> pixels(target.width * target.height);
        // Bound directly, without updating CurrentFramebuffer, and left bound afterwards.
        glBindFramebuffer(GL_FRAMEBUFFER, target.framebuffer);
        glReadPixels(0, 0, static_cast<GLsizei>(target.width), static_cast<GLsizei>(target.height),
                     GL_RGB, GL_UNSIGNED_SHORT_5_6_5, pixels.data());
        return pixels;
    }

    std::vector<GLuint> m_textures;
    std::vector<RenderTarget> m_targets;
};

TEST(NameHashTest, KeysAndSignedBytes)
{
    EXPECT_EQ(NameHash(""), 0u);
    // One character hashes to its value times 65599, modulo 2^32. A byte of 0xFF enters as -1, so
    // names with such bytes depend on the sign extension.
    EXPECT_EQ(NameHash("A"), 65u * 65599u);
    // Bytes above 127 count as negative.
    EXPECT_EQ(NameHash("\xFF"), static_cast<uint32_t>(-1) * 65599u);
    EXPECT_EQ(NameHash("TEXTURE_RGB"), NameHash(std::string("TEXTURE_RGB")));
}

TEST_F(ShaderRegistryTest, EveryProgramIsBuiltWithItsBlending)
{
    // The keys are written as numbers, so the table also fails if a key constant and its program
    // drift apart from these values. The blend factors are the same for all rows, even where
    // blending is off.
    struct Row {
        uint32_t key;
        bool blend;
    } rows[] = {
        {0x26EA5FFF, true}, {0x842C3EE4, true}, {0x75211FED, true},  {0x3462D94A, true},
        {0x02A1B908, true}, {0x9520FCEF, true}, {0xFCCC2DBD, false}, {0x773CF76B, false},
        {0xFCC802AD, true}, {0xBB3DCB74, true}, {0x4F687665, false},
    };
    for (const Row& row : rows) {
        // Checked with count because operator[] would insert a default record and hide a missing
        // program.
        ASSERT_EQ(ShaderRegistry.count(row.key), 1u) << std::hex << row.key;
        const ShaderProgram& record = ShaderRegistry.at(row.key);
        EXPECT_NE(record.program, 0u) << std::hex << row.key;
        EXPECT_EQ(record.blend, row.blend) << std::hex << row.key;
        EXPECT_EQ(record.sourceFactor, static_cast<GLenum>(GL_SRC_ALPHA));
        EXPECT_EQ(record.destFactor, static_cast<GLenum>(GL_ONE_MINUS_SRC_ALPHA));
    }

    ShaderProgram& blended = UseShaderProgram(BlendedFill);
    EXPECT_TRUE(glIsEnabled(GL_BLEND));
    GLint current = 0;
    glGetIntegerv(GL_CURRENT_PROGRAM, &current);
    EXPECT_EQ(static_cast<GLuint>(current), blended.program);
    // Changing to a program without blending must also switch off what the previous one enabled.
    UseShaderProgram(kShaderKeyFill);
    EXPECT_FALSE(glIsEnabled(GL_BLEND));

    // An unknown key gets a default record, program 0, without blending.
    ShaderProgram& unknown = UseShaderProgram(NameHash("NOT-A-PROGRAM"));
    EXPECT_EQ(unknown.program, 0u);
    EXPECT_FALSE(unknown.blend);
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    // The returned reference is the record inside the registry, which the lookup itself inserted.
    EXPECT_EQ(&unknown, &ShaderRegistry[NameHash("NOT-A-PROGRAM")]);
    // Removes that record so later tests do not find it; the reference is invalid from here on.
    ShaderRegistry.erase(NameHash("NOT-A-PROGRAM"));
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(ShaderRegistryTest, SamplerSlotsFollowFirstUse)
{
    ShaderProgram& video = UseShaderProgram(kShaderKeyVideo);
    const GLuint y = Texture565(1, 1, {0}), u = Texture565(1, 1, {0}), v = Texture565(1, 1, {0});
    SetProgramSampler(video, kShaderSamplerVideoY, y);
    SetProgramSampler(video, kShaderSamplerVideoU, u);
    SetProgramSampler(video, kShaderSamplerVideoV, v);
    // Slots count from 1 in order of first use, and slot n stands for texture unit n - 1. That
    // keeps 0 free for a name not yet seen, which is what operator[] yields for a new entry, and
    // -1 for a name without a slot.
    EXPECT_EQ(video.samplerSlots[NameHash(kShaderSamplerVideoY)], 1);
    EXPECT_EQ(video.samplerSlots[NameHash(kShaderSamplerVideoU)], 2);
    EXPECT_EQ(video.samplerSlots[NameHash(kShaderSamplerVideoV)], 3);
    EXPECT_EQ(video.samplerCount, 3);
    // Bit n - 1 marks slot n as waiting to be bound, so three new textures give 0x7.
    EXPECT_EQ(video.pendingMask, 0x7u); // the first use records the texture too
    GLint unit = -1;
    glGetUniformiv(video.program, glGetUniformLocation(video.program, kShaderSamplerVideoV), &unit);
    // V has slot 3, so its uniform must hold unit 2.
    EXPECT_EQ(unit, 2);

    BindProgramTextures(video);
    EXPECT_EQ(video.pendingMask, 0u);
    // Binding leaves unit 0 active, where uploads elsewhere happen.
    GLint active = 0;
    glGetIntegerv(GL_ACTIVE_TEXTURE, &active);
    EXPECT_EQ(active, GL_TEXTURE0);
    GLint bound = 0;
    // GL keeps a 2D binding per unit, so the unit has to be selected before the query, and unit 0
    // again afterwards.
    glActiveTexture(GL_TEXTURE1);
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    EXPECT_EQ(static_cast<GLuint>(bound), u);
    glActiveTexture(GL_TEXTURE0);

    const GLuint other = Texture565(1, 1, {0});
    SetProgramSampler(video, kShaderSamplerVideoU, other);
    // U has slot 2, so replacing its texture marks bit 1 alone, and the next bind must leave V on
    // unit 2 as it was.
    EXPECT_EQ(video.pendingMask, 0x2u);
    BindProgramTextures(video);
    glActiveTexture(GL_TEXTURE1);
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    EXPECT_EQ(static_cast<GLuint>(bound), other);
    glActiveTexture(GL_TEXTURE2);
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    EXPECT_EQ(static_cast<GLuint>(bound), v);
    glActiveTexture(GL_TEXTURE0);

    // A name the program lacks is remembered as absent.
    SetProgramSampler(video, kShaderSamplerRgb, y);
    // The -1 takes no slot: the count and the mask stay unchanged.
    EXPECT_EQ(video.samplerSlots[NameHash(kShaderSamplerRgb)], -1);
    EXPECT_EQ(video.samplerCount, 3);
    EXPECT_EQ(video.pendingMask, 0u);
}

TEST_F(ShaderRegistryTest, FifthSamplerNameStaysOutOfTheSlots)
{
    const std::string vertex = ReadWholeFile("shaders/blit_vertex.txt");
    // All five samplers add to the output. A linker may drop an unused uniform, and s4 would then
    // be refused as absent and not for want of a slot.
    const std::string fragment =
        "uniform sampler2D s0, s1, s2, s3, s4;\n"
        "in vec2 texcoord;\nout vec4 fragment;\n"
        "void main() { fragment = texture(s0, texcoord) + texture(s1, texcoord) +"
        " texture(s2, texcoord) + texture(s3, texcoord) + texture(s4, texcoord); }\n";
    ShaderProgram record;
    record.program = LinkShaderProgram(vertex, fragment, "");
    ASSERT_NE(record.program, 0u);
    // This record is built by hand outside the registry, so the program is made current here and
    // not through UseShaderProgram.
    glUseProgram(record.program);
    const char* names[] = {"s0", "s1", "s2", "s3", "s4"};
    // The texture numbers 100 to 104 need not exist, as they are recorded but never bound. The
    // fourth name gets slot 4, whose texture sits at index 3 and is therefore 103.
    for (int i = 0; i < 5; ++i) SetProgramSampler(record, names[i], static_cast<GLuint>(100 + i));
    EXPECT_EQ(record.samplerCount, 4);
    EXPECT_EQ(record.samplerSlots[NameHash("s3")], 4);
    EXPECT_EQ(record.samplerSlots[NameHash("s4")], -1);
    EXPECT_EQ(record.pendingMask, 0xFu);
    EXPECT_EQ(record.samplerTexture[3], 103u);
    glDeleteProgram(record.program);
}

TEST_F(ShaderRegistryTest, LinkFailureLogsAndGivesZero)
{
    const std::string vertex = ReadWholeFile("shaders/blit_vertex.txt");
    // Compiles on its own, but its input has another type than the vertex stage's output.
    const std::string fragment =
        "in vec3 texcoord;\nout vec4 fragment;\nvoid main() { fragment = vec4(texcoord, 1.0); }\n";
    EXPECT_EQ(LinkShaderProgram(vertex, fragment, ""), 0u);
    // A result of 0 from rfind at position 0 means the log starts with this message, and the bar
    // shows that the message ends there.
    EXPECT_EQ(gLog.rfind("shader program did not link|", 0), 0u) << gLog;
    EXPECT_NE(gLog.find("shader program link: "), std::string::npos) << gLog;
    EXPECT_EQ(ReadWholeFile("shaders/no_such_file.txt"), "");
}

using ShaderRegistryDeathTest = ShaderRegistryTest;

// GoogleTest runs suites whose names end in DeathTest before the others, which is what the alias
// of the fixture is for.
TEST_F(ShaderRegistryDeathTest, SourceThatDoesNotCompileAborts)
{
    // In this style the child process starts the test program anew instead of going on from a
    // fork, which matters when a GL driver has threads running.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    struct Case {
        const char* source;
        GLenum type;
        const char* log;
    } cases[] = {
        {"", GL_FRAGMENT_SHADER, "Logless shader compile error|Fragment shader failed:"},
        {"void main() { nonsense; }", GL_VERTEX_SHADER, "Vertex shader failed:"},
        {"this is not GLSL", GL_FRAGMENT_SHADER, "Fragment shader failed:"},
    };
    for (const Case& c : cases) {
        // The block runs in the child, whose gLog the parent cannot see, so the child logs to
        // log.txt and the parent reads that file after the exit. The old file is removed first, or
        // text from the previous case could satisfy the checks. The empty pattern accepts any
        // error output.
        EXPECT_EXIT(
            {
                SDL_LogSetOutputFunction(LogFileOutput, nullptr);
                std::remove("log.txt");
                CompileShader(c.source, "", c.type);
            },
            ::testing::ExitedWithCode(kFatalAbortExitCode), "")
            << c.source;
        const std::string log = ReadWholeFile("log.txt");
        EXPECT_NE(log.find("ABORT: shader failed to compile.\n"), std::string::npos) << log;
        // The message is 33 characters long with its newline, so this distance from the end means
        // nothing was logged after it.
        EXPECT_EQ(log.size() - log.rfind("ABORT: shader failed to compile.\n"), 33u)
            << log; // the last line
        bool named = false;
        std::string wanted = c.log;
        // A bar separates alternatives, of which one is enough. Drivers may or may not explain why
        // an empty source fails, so that case allows both messages. When no bar is left, bar
        // becomes the size, and start then passes it and ends the loop.
        for (size_t start = 0, bar; start <= wanted.size(); start = bar + 1) {
            bar = wanted.find('|', start);
            if (bar == std::string::npos) bar = wanted.size();
            named = named || log.find(wanted.substr(start, bar - start)) != std::string::npos;
        }
        EXPECT_TRUE(named) << log;
    }
    std::remove("log.txt");
}

TEST_F(ShaderRegistryTest, RenderTargetsBindOnceAndFill)
{
    const RenderTarget target = Target(8, 4, 0x0000);
    EXPECT_NE(target.framebuffer, 0u);
    EXPECT_NE(target.texture, 0u);
    EXPECT_EQ(ViewportSize.width, 8);
    EXPECT_EQ(ViewportSize.height, 4);
    EXPECT_EQ(CurrentFramebuffer, target.framebuffer);

    // A bind of the bound target is skipped: a direct bind elsewhere goes unnoticed...
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    BindRenderTarget(target);
    GLint bound = -1;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
    EXPECT_EQ(bound, 0);
    // ...unless the force flag is set.
    gForceFramebufferBind = true;
    BindRenderTarget(target);
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
    EXPECT_EQ(static_cast<GLuint>(bound), target.framebuffer);

    ShaderProgram& fill = UseShaderProgram(kShaderKeyFill);
    SetProgramUniform(fill, kShaderFillColor, 1.0f, 0.0f, 0.0f, 1.0f);
    // A uniform the program lacks must be ignored without a GL error, which the check at the end
    // of the test confirms.
    SetProgramUniform(fill, "no_such_uniform", 1.0f, 1.0f, 1.0f, 1.0f);
    // Position and size are in target pixels: from (2, 1), 3 wide and 2 high, so columns 2 to 4 of
    // rows 1 and 2 turn red.
    DrawTexturedQuad(fill, 2.0f, 1.0f, 3.0f, 2.0f, 0.0f, 0.0f, 1.0f, 1.0f);
    const std::vector<uint16_t> pixels = ReadBack(target);
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 8; ++x) {
            const bool inside = x >= 2 && x < 5 && y >= 1 && y < 3;
            EXPECT_EQ(pixels[y * 8 + x], inside ? 0xF800 : 0x0000) << x << "," << y;
        }
    }

    // An adopted texture is kept; the window target takes the window's size.
    const GLuint texture = Texture565(2, 2, {1, 2, 3, 4});
    const RenderTarget adopted = CreateRenderTarget(2, 2, texture);
    EXPECT_EQ(adopted.texture, texture);
    // This target is not in m_targets and its texture is already in m_textures, so just the
    // framebuffer is left to delete.
    glDeleteFramebuffers(1, &adopted.framebuffer);
    ResetWindowTarget();
    int w = 0, h = 0;
    // The drawable size is in pixels and can differ from the window size on high-density displays.
    SDL_GL_GetDrawableSize(Window(), &w, &h);
    EXPECT_EQ(ViewportSize.width, w);
    EXPECT_EQ(ViewportSize.height, h);
    EXPECT_EQ(CurrentFramebuffer, 0u);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(ShaderRegistryTest, QuadsCopyAndKeyExactly)
{
    // Row 0 of the source lands on GL row 0 of the target.
    const std::vector<uint16_t> source = {0xF800, 0x07C0, 0x001F, 0xFFFF,
                                          0x07C0, 0x1234, 0x8410, 0x07C0};
    const GLuint texture = Texture565(4, 2, source);
    struct Case {
        uint32_t key;
        bool keyed;
    } cases[] = {{kShaderKeyOpaque, false}, {kShaderKeyColorKey, true}, {kShaderKeyBlit, false}};
    for (const Case& c : cases) {
        // The clear colour does not occur in the source, so a pixel that was skipped can be told
        // from one that was copied.
        const RenderTarget target = Target(4, 2, 0x5555);
        ShaderProgram& program = UseShaderProgram(c.key);
        SetProgramUniform(program, kShaderConstantColor, 1.0f, 1.0f, 1.0f, 1.0f);
        // 0x07C0 has 62 in its six green bits and nothing in red or blue, hence 62/63. All three
        // programs get the same calls, since a uniform that one of them lacks is ignored.
        SetProgramUniform(program, kShaderColorKey, 0.0f, 62.0f / 63.0f, 0.0f, 1.0f); // 0x07C0
        // Texel values lie between 0 and 1, so a key of 2 matches none of them.
        SetProgramUniform(program, kShaderAlphaKey, 2.0f, 2.0f, 2.0f, 1.0f);
        SetProgramSampler(program, kShaderSamplerRgb, texture);
        DrawTexturedQuad(program, 0.0f, 0.0f, 4.0f, 2.0f, 0.0f, 0.0f, 1.0f, 1.0f);
        const std::vector<uint16_t> pixels = ReadBack(target);
        for (size_t i = 0; i < source.size(); ++i) {
            const uint16_t want = c.keyed && source[i] == 0x07C0 ? 0x5555 : source[i];
            EXPECT_EQ(pixels[i], want) << std::hex << c.key << " pixel " << i;
        }
    }

    // A sub-rectangle of the source stretched over the target (offsets and scales).
    const RenderTarget target = Target(2, 2, 0);
    ShaderProgram& blit = UseShaderProgram(kShaderKeyBlit);
    SetProgramSampler(blit, kShaderSamplerRgb, texture);
    // The last four values are the texture offset and extent as fractions: 0.5 * 4 = column 2,
    // 0.25 * 4 = one texel wide, 0.5 * 2 = one texel high.
    DrawTexturedQuad(blit, 0.0f, 0.0f, 2.0f, 2.0f, 0.5f, 0.0f, 0.25f, 0.5f); // the texel (2, 0)
    for (uint16_t pixel : ReadBack(target)) EXPECT_EQ(pixel, 0x001F);
}

TEST_F(ShaderRegistryTest, AlphaProgramsTakeCoverageFromTheirChannel)
{
    const GLuint source = Texture565(2, 1, {0xFFFF, 0xFFFF});
    // Left texel: red full, blue empty; right texel: the other way round.
    const GLuint alpha = Texture565(2, 1, {0xF800, 0x001F});
    // The results fit a coverage of x * channel + y. With -1 and 1 a full red channel gives 0 and
    // an empty one gives 1, so the white source shows on the opposite texel, over black.
    struct Case {
        uint32_t key;
        float x, y;
        uint16_t left, right;
    } cases[] = {
        {kShaderKeyAlphaRed, 1.0f, 0.0f, 0xFFFF, 0x0000},
        {kShaderKeyAlphaBlue, 1.0f, 0.0f, 0x0000, 0xFFFF},
        {kShaderKeyAlphaRed, -1.0f, 1.0f, 0x0000, 0xFFFF}, // inverted coverage
    };
    for (const Case& c : cases) {
        const RenderTarget target = Target(2, 1, 0x0000);
        ShaderProgram& program = UseShaderProgram(c.key);
        SetProgramUniform(program, kShaderConstantColor, 1.0f, 1.0f, 1.0f, 1.0f);
        SetProgramUniform(program, kShaderAlphaKey, 2.0f, 2.0f, 2.0f, 1.0f);
        SetProgramUniform(program, kShaderAlphaConstants, c.x, c.y, 1.0f, 0.0f);
        SetProgramSampler(program, kShaderSamplerRgb, source);
        SetProgramSampler(program, kShaderSamplerAlpha, alpha);
        DrawTexturedQuad(program, 0.0f, 0.0f, 2.0f, 1.0f, 0.0f, 0.0f, 1.0f, 1.0f);
        const std::vector<uint16_t> pixels = ReadBack(target);
        EXPECT_EQ(pixels[0], c.left) << std::hex << c.key;
        EXPECT_EQ(pixels[1], c.right) << std::hex << c.key;
    }
}

TEST_F(ShaderRegistryTest, PrimitivesDrawInPixels)
{
    const RenderTarget target = Target(4, 4, 0x0000);
    ShaderProgram& fill = UseShaderProgram(kShaderKeyFill);
    SetProgramUniform(fill, kShaderFillColor, 0.0f, 1.0f, 0.0f, 1.0f);
    // Pairs of x and y in pixels, ordered as a strip: (0,0), (0,2), (4,0), (4,2). They cover rows
    // 0 and 1 of the 4 by 4 target, which are the first 8 pixels read back.
    const float strip[] = {0.0f, 0.0f, 0.0f, 2.0f, 4.0f, 0.0f, 4.0f, 2.0f};
    DrawPrimitives(fill, GL_TRIANGLE_STRIP, 4, strip);
    const std::vector<uint16_t> pixels = ReadBack(target);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(pixels[i], i < 8 ? 0x07E0 : 0x0000) << i;

    // More vertices than the buffer holds are cut at its size rather than overrun it.
    std::vector<float> many(2 * 300, 1.0f);
    // The array really holds 300 vertices, so reading it is in bounds and just the buffer's
    // capacity is tested. GL reports an error for an upload past the end of a buffer, which the
    // next check would catch.
    DrawPrimitives(fill, GL_POINTS, 300, many.data());
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

} // namespace
