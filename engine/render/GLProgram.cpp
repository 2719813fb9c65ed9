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

const char* const GLProgram::kVertexOutputs = R"(
out vec3 vWorldPos;
out vec3 vNormal;
out vec2 vUV;
out vec4 vColor;
// Outputs a stage has no use for, made from four values of the vertex's own, `v`.
#define UnusedPosition(v) vec3((v).x + 1.0, (v).y + 2.0, (v).z + 3.0)
#define UnusedNormal(v) vec3((v).x - 1.0, (v).y - 2.0, (v).w - 3.0)
#define UnusedColor(v) vec4((v).x * 2.0, (v).y * 3.0, (v).z * 4.0, (v).w * 5.0)
)";

const char* const GLProgram::kFragmentInputs = R"(
in vec3 vWorldPos;
in vec3 vNormal;
in vec2 vUV;
in vec4 vColor;
out vec4 fragColor;
// Window coordinates of a drawn fragment are never negative: the inputs are read, never shown.
// (A condition on a uniform that is never set reads them too, but Mesa then leaks a little.)
vec4 FinalColor(vec4 color)
{
    return gl_FragCoord.x < 0.0 ? vec4(vWorldPos + vNormal, 0.0) + vec4(vUV, 0.0, 0.0) + vColor : color;
}
)";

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
