/*
 * Turns a table of shader sources and preprocessor lines into linked GPU programs, stored in a map
 * by key for the drawing code to select. At start-up BuildShaderPrograms takes each table row
 * through reading, compiling and linking, and stores the result in its record. For a draw,
 * UseShaderProgram looks the record up and makes its program and blending current. All but the
 * file reading needs a current GL context, and the build has to come before the first selection.
 */
#include "Platform/ShaderRegistry.h"

#include "Platform/NameHash.h"
#include "Platform/Shell.h"

#include <SDL.h>

#include <vector>

std::map<uint32_t, ShaderProgram> ShaderRegistry;

namespace {

// GLSL wants the version directive ahead of any other code, so this goes first and the source
// files must not carry their own.
constexpr const char* kShaderVersionLine = "#version 140\r\n";
constexpr const char* kShaderCompileAbort = "shader failed to compile.";
constexpr const char* kVertexShaderSource = "shaders/blit_vertex.txt";

// Rows may share a fragment source and differ only in defines or blending. Each define ends in a
// line break because the text is joined directly to the source after it.
struct ProgramRow {
    uint32_t key;
    const char* fragmentSource;
    const char* defines;
    bool blend;
};

constexpr const char* kMarshwindFragment = "shaders/marshwind_fragment.txt";
constexpr const char* kFillFragment = "shaders/fill_fragment.txt";
constexpr const char* kBlitFragment = "shaders/blit_fragment.txt";
constexpr const char* kVideoFragment = "shaders/video_fragment.txt";

// In the order of registration.
constexpr ProgramRow kProgramTable[] = {
    {kShaderKeyOpaque, kMarshwindFragment, "", true},
    {kShaderKeyColorKey, kMarshwindFragment, "#define COLORKEY 1\r\n", true},
    {kShaderKeyAlphaRed, kMarshwindFragment, "#define ALPHA 1\r\n#define ALPHARED 1\r\n", true},
    {kShaderKeyAlphaRedColorKey, kMarshwindFragment,
     "#define ALPHA 1\r\n#define ALPHARED 1\r\n#define COLORKEY 1\r\n", true},
    {kShaderKeyAlphaBlue, kMarshwindFragment, "#define ALPHA 1\r\n#define ALPHABLUE 1\r\n", true},
    {kShaderKeyAlphaBlueColorKey, kMarshwindFragment,
     "#define ALPHA 1\r\n#define ALPHABLUE 1\r\n#define COLORKEY 1\r\n", true},
    {kShaderKeyFill, kFillFragment, "", false},
    {kShaderKeyBlit, kBlitFragment, "", false},
    {kShaderKeyAlphaBlit, kBlitFragment, "", true},
    {BlendedFill, kFillFragment, "", true},
    {kShaderKeyVideo, kVideoFragment, "", false},
};

} // namespace

// A file that cannot be opened gives the same empty string as an empty one. A 10000-byte file
// arrives as 4096, 4096 and 1808 bytes, then a read of 0 ends the loop.
std::string ReadWholeFile(const char* path)
{
    SDL_RWops* stream = SDL_RWFromFile(path, "rb");
    if (!stream) return {};
    std::string text;
    char chunk[4096];
    size_t got;
    while ((got = SDL_RWread(stream, chunk, 1, sizeof chunk)) > 0) text.append(chunk, got);
    SDL_RWclose(stream);
    return text;
}

GLuint CompileShader(const std::string& source, const char* defines, GLenum type)
{
    const GLuint shader = glCreateShader(type);
    // GL joins the three strings in this order; with null lengths, each one ends at its first zero
    // byte.
    const GLchar* parts[3] = {kShaderVersionLine, defines ? defines : "", source.c_str()};
    glShaderSource(shader, 3, parts, nullptr);
    glCompileShader(shader);
    GLint status = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &status);
    // Some drivers accept an empty unit and only fail at link time: a missing file must end
    // the start-up the same way everywhere.
    if (status == GL_TRUE && !source.empty()) return shader;

    GLint length = 0;
    glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
    // The length counts the terminating zero, so 1 still means an empty log.
    if (length > 1) {
        std::vector<GLchar> log(static_cast<size_t>(length));
        glGetShaderInfoLog(shader, length, nullptr, log.data());
        SDL_Log(type == GL_VERTEX_SHADER ? "Vertex shader failed:\n%s\n\n"
                                         : "Fragment shader failed:\n%s\n\n",
                log.data());
    } else {
        SDL_Log("Logless shader compile error?!?!\n");
    }
    glDeleteShader(shader);
    // No value is returned after this call, so it must not come back.
    FatalAbort(kShaderCompileAbort);
}

GLuint LinkShaderProgram(const std::string& vertexSource, const std::string& fragmentSource,
                         const char* defines)
{
    const GLuint vertex = CompileShader(vertexSource, defines, GL_VERTEX_SHADER);
    const GLuint fragment = CompileShader(fragmentSource, defines, GL_FRAGMENT_SHADER);
    const GLuint program = glCreateProgram();
    glAttachShader(program, vertex);
    glAttachShader(program, fragment);
    // An attribute location only takes effect at the next link, so this has to precede
    // glLinkProgram.
    glBindAttribLocation(program, 0, kShaderPositionAttribute);
    glLinkProgram(program);
    GLint status = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &status);
    if (status == GL_TRUE) return program;

    SDL_Log("shader program did not link\n");
    GLint length = 0;
    glGetProgramiv(program, GL_INFO_LOG_LENGTH, &length);
    if (length > 1) {
        std::vector<GLchar> log(static_cast<size_t>(length));
        glGetProgramInfoLog(program, length, nullptr, log.data());
        SDL_Log("shader program link: %s\n", log.data());
    }
    // Deleting the program detaches both shaders, so the deletes that follow free them at once.
    glDeleteProgram(program);
    glDeleteShader(vertex);
    glDeleteShader(fragment);
    return 0;
}

// Sets blending both ways, since GL keeps the previous program's state. The reference stays valid
// when other keys are added, as map nodes do not move.
ShaderProgram& UseShaderProgram(uint32_t key)
{
    ShaderProgram& record = ShaderRegistry[key];
    if (record.blend) {
        glEnable(GL_BLEND);
        glBlendFunc(record.sourceFactor, record.destFactor);
    } else {
        glDisable(GL_BLEND);
    }
    glUseProgram(record.program);
    return record;
}

void BuildShaderPrograms()
{
    for (const ProgramRow& row : kProgramTable) {
        const std::string fragment = ReadWholeFile(row.fragmentSource);
        const std::string vertex = ReadWholeFile(kVertexShaderSource);
        ShaderProgram& record = ShaderRegistry[row.key];
        // Clears old sampler slots: unit assignments belong to the program being replaced, and a
        // new one must have its own made.
        record = ShaderProgram{};
        record.program = LinkShaderProgram(vertex, fragment, row.defines);
        // The blend factors keep their defaults: a source alpha of 0.25 mixes a quarter of the new
        // colour with three quarters of the old.
        record.blend = row.blend;
    }
}
