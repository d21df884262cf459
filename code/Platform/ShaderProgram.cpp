#include "Platform/ShaderProgram.h"

#include "Platform/NameHash.h"

void SetProgramUniform(ShaderProgram& record, const char* name, float x, float y, float z, float w)
{
    const GLint location = glGetUniformLocation(record.program, name);
    if (location >= 0) glUniform4f(location, x, y, z, w);
}

void SetProgramSampler(ShaderProgram& record, const char* name, GLuint texture)
{
    int32_t& slot = record.samplerSlots[NameHash(name)];
    if (slot == 0) {
        const GLint location = glGetUniformLocation(record.program, name);
        // A fifth name has no slot to go to: it is treated like a name the program lacks.
        if (location < 0 || record.samplerCount >= kShaderSamplerSlots) {
            slot = -1;
            return;
        }
        glUniform1i(location, record.samplerCount);
        ++record.samplerCount;
        slot = record.samplerCount;
    }
    if (slot < 0) return;
    record.samplerTexture[static_cast<std::size_t>(slot - 1)] = texture;
    record.pendingMask |= 1u << (slot - 1);
}

void BindProgramTextures(ShaderProgram& record)
{
    bool otherUnit = false;
    for (GLenum unit = 0; record.pendingMask != 0; ++unit, record.pendingMask >>= 1) {
        if (record.pendingMask & 1u) {
            glActiveTexture(GL_TEXTURE0 + unit);
            glBindTexture(GL_TEXTURE_2D, record.samplerTexture[unit]);
            otherUnit = otherUnit || unit != 0;
        }
    }
    // Texture uploads elsewhere bind on unit 0; leaving another unit active would let them
    // replace a texture this program still counts on.
    if (otherUnit) glActiveTexture(GL_TEXTURE0);
}
