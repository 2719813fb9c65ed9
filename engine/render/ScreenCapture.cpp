#include "engine/render/ScreenCapture.h"

#include <epoxy/gl.h>
#include <stb_image_write.h>

#include <SDL2/SDL.h>

#include <vector>

#include "engine/core/Log.h"
#include "engine/core/ProcessState.h"
#include "engine/core/Screen.h"

namespace engine {

namespace {
std::string g_pending;
std::string g_lastPath;
bool g_lastOk = false;
} // namespace

void ScreenCapture::CaptureScreenshot(const std::string& path) { g_pending = path; }
bool ScreenCapture::hasPending() { return !g_pending.empty(); }
bool ScreenCapture::Wrote(const std::string& path) { return g_lastOk && g_lastPath == path; }
bool ScreenCapture::Tried(const std::string& path) { return g_lastPath == path; }

void ScreenCapture::ClearRecord()
{
    g_pending.clear();
    g_lastPath.clear();
    g_lastOk = false;
}
ENGINE_PROCESS_STATE("ScreenCapture", Systems, &ScreenCapture::ClearRecord)

bool ScreenCapture::WriteScreenNow(const std::string& path, std::string* error)
{
    auto fail = [&](const std::string& why) {
        if (error) *error = why;
        return false;
    };
    if (!SDL_GL_GetCurrentContext()) return fail("no picture to take: nothing is drawn in this run (no GL context)");
    const int w = Screen::width, h = Screen::height;
    if (w <= 0 || h <= 0) return fail("the screen has no size");
    std::vector<unsigned char> pixels(static_cast<size_t>(w) * h * 4);
    GLint previous = 0;
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &previous);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(previous));
    // Blending leaves partial alpha behind; a screenshot is what the player sees, opaque.
    for (size_t i = 3; i < pixels.size(); i += 4) pixels[i] = 255;
    // PNG rows go top first; GL's go bottom first.
    stbi_flip_vertically_on_write(1);
    const int ok = stbi_write_png(path.c_str(), w, h, 4, pixels.data(), w * 4);
    stbi_flip_vertically_on_write(0);
    if (!ok) return fail("\"" + path + "\" cannot be written");
    return true;
}

void ScreenCapture::WritePending()
{
    if (g_pending.empty()) return;
    const std::string path = std::move(g_pending);
    g_pending.clear();
    std::string error;
    g_lastPath = path;
    g_lastOk = WriteScreenNow(path, &error);
    if (g_lastOk) Log::Info("screenshot written to ", path);
    else Log::Error("screenshot: ", error);
}

} // namespace engine
