#include "engine/render/GLProgram.h"

#include <epoxy/gl.h>

#include <string>

#include "engine/core/Log.h"

namespace engine {

namespace {

GLuint CompileStage(GLenum stage, std::string_view body, std::string_view name)
{
    const std::string source = "#version 330 core\n" + std::string(body);
    const GLuint s = glCreateShader(stage);
    const char* text = source.c_str();
    glShaderSource(s, 1, &text, nullptr);
    glCompileShader(s);
    GLint status = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &status);
    if (status) return s;
    char info[2048] = {};
    glGetShaderInfoLog(s, sizeof info, nullptr, info);
    Log::Error("shader \"", name, "\": ", stage == GL_VERTEX_SHADER ? "vertex" : "fragment", " stage does not compile: ", info);
    glDeleteShader(s);
    return 0;
}

} // namespace

uint32_t GLProgram::Build(std::string_view vertexBody, std::string_view fragmentBody, std::string_view name)
{
    const GLuint vs = CompileStage(GL_VERTEX_SHADER, vertexBody, name);
    const GLuint fs = CompileStage(GL_FRAGMENT_SHADER, fragmentBody, name);
    GLuint prog = 0;
    if (vs && fs) {
        prog = glCreateProgram();
        glAttachShader(prog, vs);
        glAttachShader(prog, fs);
        glLinkProgram(prog);
        GLint status = 0;
        glGetProgramiv(prog, GL_LINK_STATUS, &status);
        if (!status) {
            char info[2048] = {};
            glGetProgramInfoLog(prog, sizeof info, nullptr, info);
            Log::Error("shader \"", name, "\": program does not link: ", info);
            glDeleteProgram(prog);
            prog = 0;
        }
    }
    if (vs) glDeleteShader(vs);
    if (fs) glDeleteShader(fs);
    return prog;
}

} // namespace engine
