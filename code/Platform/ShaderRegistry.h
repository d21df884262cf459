// The registry of GPU programs keyed by NameHash, and the building of the programs from
// the shader sources. Filled once at start-up; records live until the process ends.
#pragma once

#include "Platform/ShaderProgram.h"

#include <cstdint>
#include <map>
#include <string>

extern std::map<uint32_t, ShaderProgram> ShaderRegistry;

// The whole file through SDL's file streams ("rb"), or "" when it cannot be opened.
std::string ReadWholeFile(const char* path);
// Ends the process through FatalAbort when the source does not compile; an empty source
// never compiles.
GLuint CompileShader(const std::string& source, const char* defines, GLenum type);
// The linked program, or 0 when linking failed.
GLuint LinkShaderProgram(const std::string& vertexSource, const std::string& fragmentSource,
                         const char* defines);
// The record for the key (a default one is inserted when absent), made current with its blending.
ShaderProgram& UseShaderProgram(uint32_t key);
// Builds and registers every program from "shaders/" under the working folder, in order.
void BuildShaderPrograms();
