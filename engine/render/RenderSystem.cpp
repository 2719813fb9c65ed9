#include "engine/render/RenderSystem.h"

#include <epoxy/gl.h>

#include <SDL2/SDL.h>

#include <dlfcn.h>
#include <link.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/ProcessState.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/core/Screen.h"
#include "engine/render/Camera.h"
#include "engine/render/GLContext.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Renderer.h"
#include "engine/render/ScreenCapture.h"
#include "engine/render/Shader.h"
#include "engine/render/detail/DrawState.h"
#include "engine/scene/SceneManager.h"

namespace engine {

namespace {

using detail::FrameData;
using Clock = std::chrono::steady_clock;

// When this frame's drawing began: the CPU's share of it runs from here to the present.
Clock::time_point g_frameBegin;
// The scene whose first frame's world drawing was handed to GL ahead of the UI.
int g_firstFrameFlushedFor = 0;

double MillisecondsSince(Clock::time_point begin)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - begin).count();
}

struct DrawItem {
    Renderer* renderer;
    Mesh* mesh;
    int subMesh;
    Material* material;
    Shader* shader;
    int queue;
    float distance;
};

// Planes of the view volume from a GL clip matrix; a box whose bounding sphere lies wholly
// outside one of them is not drawn.
struct Frustum {
    Vector4 planes[6];
    explicit Frustum(const Matrix4x4& m)
    {
        const Vector4 r0 = m.GetRow(0), r1 = m.GetRow(1), r2 = m.GetRow(2), r3 = m.GetRow(3);
        auto add = [](Vector4 a, Vector4 b, float s) { return Vector4{a.x + s * b.x, a.y + s * b.y, a.z + s * b.z, a.w + s * b.w}; };
        planes[0] = add(r3, r0, 1);
        planes[1] = add(r3, r0, -1);
        planes[2] = add(r3, r1, 1);
        planes[3] = add(r3, r1, -1);
        planes[4] = add(r3, r2, 1);
        planes[5] = add(r3, r2, -1);
        for (Vector4& p : planes) {
            const float len = std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z);
            if (len > 0) p = {p.x / len, p.y / len, p.z / len, p.w / len};
        }
    }
    bool Visible(const Bounds& b) const
    {
        const float radius = b.extents.magnitude();
        for (const Vector4& p : planes)
            if (p.x * b.center.x + p.y * b.center.y + p.z * b.center.z + p.w < -radius) return false;
        return true;
    }
};

std::vector<DrawItem>& Items()
{
    static std::vector<DrawItem> items;
    return items;
}

FrameData MakeFrame(const Camera& cam)
{
    FrameData f;
    const Matrix4x4 view = cam.worldToCameraMatrix();
    f.projection = RenderSystem::GLProjection(cam);
    f.viewProjection = f.projection * view;
    f.inverseViewProjection = f.viewProjection.inverse();
    const Vector3 cp = cam.transform().position();
    f.cameraPosition = {cp.x, cp.y, cp.z, 1};
    const float w = static_cast<float>(std::max(1, cam.pixelWidth())), h = static_cast<float>(std::max(1, cam.pixelHeight()));
    f.screenParams = {w, h, 1.0f / w, 1.0f / h};
    f.time = {Time::time, std::sin(Time::time), std::cos(Time::time), Time::deltaTime};
    const float ai = RenderSettings::ambientIntensity;
    auto vec = [](Color c, float s) { return Vector4{c.r * s, c.g * s, c.b * s, c.a}; };
    f.ambientSky = vec(RenderSettings::ambientSkyColor, ai);
    f.ambientEquator = vec(RenderSettings::ambientEquatorColor, ai);
    f.ambientGround = vec(RenderSettings::ambientGroundColor, ai);
    f.lightDirection = {0, 1, 0, 0};
    f.lightColor = {0, 0, 0, 0};
    std::vector<std::pair<float, Light*>> points;
    bool haveSun = false;
    for (Light* l : Light::activeLights()) {
        if (!l->isActiveAndEnabled()) continue;
        if (l->lightType == LightType::Directional) {
            if (haveSun) continue;
            haveSun = true;
            const Vector3 d = -l->transform().forward();
            f.lightDirection = {d.x, d.y, d.z, 0};
            f.lightColor = vec(l->color, l->intensity);
        } else {
            points.emplace_back((l->transform().position() - cp).sqrMagnitude(), l);
        }
    }
    std::sort(points.begin(), points.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    f.pointCount = static_cast<float>(std::min<size_t>(points.size(), detail::kMaxPointLights));
    for (int i = 0; i < static_cast<int>(f.pointCount); ++i) {
        const Light* l = points[static_cast<size_t>(i)].second;
        const Vector3 p = l->transform().position();
        f.pointPosition[i] = {p.x, p.y, p.z, l->range};
        f.pointColor[i] = vec(l->color, l->intensity);
    }
    f.fogColor = vec(RenderSettings::fogColor, 1);
    f.fogParams = {RenderSettings::fog ? static_cast<float>(RenderSettings::fogMode) : 0.0f, RenderSettings::fogDensity,
                   RenderSettings::fogStartDistance, RenderSettings::fogEndDistance};
    f.reflection = RenderSettings::reflectionCube();
    f.reflectionIntensity = RenderSettings::reflectionIntensity;
    return f;
}

void DrawSky(Material& sky, detail::DrawState& state)
{
    Shader* shader = sky.shader();
    if (!shader || !state.UseShader(*shader)) return;
    state.ApplyMaterial(sky);
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    glBindVertexArray(detail::EmptyVertexArray());
    glDrawArrays(GL_TRIANGLES, 0, 3);
    ++RenderSystem::current.drawCalls;
    state.Invalidate();
}


// Screen fractions (0..1 from the bottom left) that something covers on some camera.
struct ViewArea {
    float x0 = 1, y0 = 1, x1 = 0, y1 = 0;
    bool empty() const { return x1 <= x0 || y1 <= y0; }
    void Add(float ax0, float ay0, float ax1, float ay1)
    {
        ax0 = std::max(ax0, 0.0f), ay0 = std::max(ay0, 0.0f), ax1 = std::min(ax1, 1.0f), ay1 = std::min(ay1, 1.0f);
        if (ax1 <= ax0 || ay1 <= ay0) return;
        if (empty()) *this = {ax0, ay0, ax1, ay1};
        else x0 = std::min(x0, ax0), y0 = std::min(y0, ay0), x1 = std::max(x1, ax1), y1 = std::max(y1, ay1);
    }
};

// Adds what a box covers in a view; a box reaching behind the camera may cover any of it.
void AddScreenArea(const Bounds& b, const Matrix4x4& viewProjection, ViewArea& area)
{
    const Vector3 lo = b.min(), hi = b.max();
    float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
    int behind = 0;
    for (int i = 0; i < 8; ++i) {
        const Vector4 p = viewProjection * Vector4{i & 1 ? hi.x : lo.x, i & 2 ? hi.y : lo.y, i & 4 ? hi.z : lo.z, 1};
        if (p.w <= 1e-4f) {
            ++behind;
            continue;
        }
        const float x = p.x / p.w * 0.5f + 0.5f, y = p.y / p.w * 0.5f + 0.5f;
        x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
    }
    if (behind == 8) return;
    if (behind > 0) area.Add(0, 0, 1, 1);
    else area.Add(x0, y0, x1, y1);
}

// The part of a camera's target texture anybody will see this frame, when that can be known:
// every material that shows the texture samples it in screen space (a portal's window), so
// only the texels under those surfaces, as the cameras see them, matter. Nothing when the
// texture has another use (mapped on a mesh) or no known one (code or the UI may read it):
// then it is drawn whole.
std::optional<ViewArea> SeenArea(const Texture* target, const std::vector<Camera*>& viewers,
                                 const std::vector<Matrix4x4>& viewProjections)
{
    bool shown = false;
    ViewArea area;
    for (Renderer* r : Renderer::enabledRenderers()) {
        SceneObject* o = r->sceneObject();
        if (!o || !r->isActiveAndEnabled()) continue;
        for (const auto& ref : r->sharedMaterials) {
            Material* m = ref.get();
            if (!m) continue;
            const Shader* sh = m->shader();
            const int screenId = sh ? sh->screenSpaceTextureId() : -1;
            for (const Material::Value& v : m->values()) {
                if (v.texture.get() != target) continue;
                if (v.id != screenId) return std::nullopt;
                shown = true;
                for (size_t c = 0; c < viewers.size(); ++c)
                    if (static_cast<uint32_t>(viewers[c]->cullingMask) & (1u << (o->layer & 31)))
                        AddScreenArea(r->bounds(), viewProjections[c], area);
            }
        }
    }
    if (!shown) return std::nullopt;
    return area;
}
} // namespace

const char* RenderPassName(RenderPass pass)
{
    switch (pass) {
    case RenderPass::TargetCameras: return "target cameras";
    case RenderPass::ScreenCameras: return "screen cameras";
    case RenderPass::Ui: return "UI";
    case RenderPass::Present: return "present";
    }
    return "?";
}

RenderPassTimer::RenderPassTimer(RenderPass pass) : pass_(pass)
{
    if (!RenderSystem::timePasses || !RenderSystem::hasContext()) return;
    glFinish(); // what earlier passes queued is theirs
    beginNs_ = std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count();
}

RenderPassTimer::~RenderPassTimer()
{
    if (beginNs_ < 0) return;
    glFinish();
    const int64_t end = std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count();
    RenderSystem::current.passMs[static_cast<int>(pass_)] += static_cast<double>(end - beginNs_) / 1e6;
}

ENGINE_PROCESS_STATE("RenderSystemListeners", Objects, [] { RenderSystem::beforeCameras.Clear(); })

bool RenderSystem::hasContext() { return SDL_GL_GetCurrentContext() != nullptr; }

std::string RenderSystem::rendererName()
{
    if (!hasContext()) return "none";
    const auto* name = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    return name && *name ? name : "unknown";
}

void RenderSystem::KeepDriverLoaded()
{
    std::vector<std::string> names;
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* out) {
            const std::string_view n = info->dlpi_name ? info->dlpi_name : "";
            if (n.find("_dri.so") != std::string_view::npos || n.find("libgallium") != std::string_view::npos ||
                n.find("libEGL_mesa") != std::string_view::npos || n.find("libGLX_mesa") != std::string_view::npos)
                static_cast<std::vector<std::string>*>(out)->emplace_back(n);
            return 0;
        },
        &names);
    // RTLD_NOLOAD takes no new reference to anything not loaded; RTLD_NODELETE pins what is.
    for (const std::string& n : names) dlopen(n.c_str(), RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
}

void RenderSystem::EnsureRegistered()
{
    static RenderSystem system;
    static PresentSystem present;
    EngineSystem::Add(&system);
    EngineSystem::Add(&present);
}

Matrix4x4 RenderSystem::GLProjection(const Camera& camera)
{
    // Engine clip depth runs 0..1 (z_clip = d * w); GL wants -1..1: z' = 2 z - w.
    Matrix4x4 p = camera.projectionMatrix();
    for (int c = 0; c < 4; ++c) p(2, c) = 2.0f * p(2, c) - p(3, c);
    return p;
}

void RenderSystem::Render()
{
    beforeCameras.Invoke();
    if (!hasContext()) return;
    g_frameBegin = Clock::now();
    current = Stats{};
    // The screen starts clean each frame even when no camera draws to it.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, Screen::width, Screen::height);
    glDepthMask(GL_TRUE);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);

    std::vector<Camera*> cams = Camera::allCameras();
    std::stable_partition(cams.begin(), cams.end(), [](const Camera* c) { return c->targetTexture.get() != nullptr; });
    std::vector<Matrix4x4> viewProjections;
    if (limitTargetsToWhatIsSeen)
        for (const Camera* c : cams) viewProjections.push_back(GLProjection(*c) * c->worldToCameraMatrix());
    for (Camera* c : cams) {
        // A portal's camera fills the whole screen-sized texture, but only the part under the
        // portal is ever looked at: a software rasteriser spends most of a frame on the rest.
        std::optional<PixelRect> area;
        RenderTexture* target = c->targetTexture.get();
        if (target && limitTargetsToWhatIsSeen) {
            if (const std::optional<ViewArea> seen = SeenArea(target, cams, viewProjections)) {
                if (seen->empty()) {
                    ++current.skippedTargetCameras;
                    continue;
                }
                const int w = target->width(), h = target->height();
                // A texel of margin each way: the surface's edge pixels filter across it.
                const int x0 = std::max(0, static_cast<int>(std::floor(seen->x0 * w)) - 2);
                const int y0 = std::max(0, static_cast<int>(std::floor(seen->y0 * h)) - 2);
                const int x1 = std::min(w, static_cast<int>(std::ceil(seen->x1 * w)) + 2);
                const int y1 = std::min(h, static_cast<int>(std::ceil(seen->y1 * h)) + 2);
                area = PixelRect{x0, y0, x1 - x0, y1 - y0};
                ++current.limitedTargetCameras;
            }
        }
        RenderPassTimer pass(target ? RenderPass::TargetCameras : RenderPass::ScreenCameras);
        RenderCamera(*c, area ? &*area : nullptr);
    }
    RenderTexture::SetActive(nullptr);
    // A scene's first frame does the UI's one-time work after the cameras (decoding its images,
    // baking its glyphs): handing GL the cameras' work now lets a rasteriser that runs beside
    // the CPU (a GPU, Mesa's threads) draw the world meanwhile. Later frames do not: their UI
    // work is small, and the split makes a tiled software rasteriser go over the screen twice.
    if (const int scene = SceneManager::GetActiveScene().handle; scene != g_firstFrameFlushedFor) {
        glFlush();
        g_firstFrameFlushedFor = scene;
    }
    // The UI draws next with its own GL code: hand it the screen in a plain state.
    glViewport(0, 0, Screen::width, Screen::height);
    glUseProgram(0);
    glBindVertexArray(0);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
    glActiveTexture(GL_TEXTURE0);
    lastFrame = current;
}

void RenderSystem::RenderCamera(Camera& cam) { RenderCamera(cam, nullptr); }

void RenderSystem::RenderCamera(Camera& cam, const PixelRect* area)
{
    if (!hasContext()) return;
    ++current.cameras;
    RenderTexture* target = cam.targetTexture.get();
    if (target) {
        if (!target->Create()) return;
        glBindFramebuffer(GL_FRAMEBUFFER, target->drawFramebuffer());
        glViewport(0, 0, target->width(), target->height());
    } else {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glViewport(0, 0, Screen::width, Screen::height);
    }

    const FrameData frame = MakeFrame(cam);
    detail::DrawState state(frame);

    Material* sky = RenderSettings::skybox.get();
    glDepthMask(GL_TRUE);
    if (area) {
        glEnable(GL_SCISSOR_TEST); // the clear and every draw stay inside
        glScissor(area->x, area->y, area->width, area->height);
    } else {
        glDisable(GL_SCISSOR_TEST);
    }
    const Color bg = cam.backgroundColor;
    switch (cam.clearFlags) {
    case CameraClearFlags::Skybox:
    case CameraClearFlags::SolidColor:
        glClearColor(bg.r, bg.g, bg.b, bg.a);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
        break;
    case CameraClearFlags::Depth: glClear(GL_DEPTH_BUFFER_BIT); break;
    case CameraClearFlags::Nothing: break;
    }
    if (cam.clearFlags == CameraClearFlags::Skybox && sky) DrawSky(*sky, state);

    // Gather what this camera sees.
    std::vector<DrawItem>& items = Items();
    items.clear();
    const Frustum frustum(frame.viewProjection);
    const Vector3 camPos = cam.transform().position();
    const Vector3 camFwd = cam.transform().forward();
    for (Renderer* r : Renderer::enabledRenderers()) {
        SceneObject* o = r->sceneObject();
        if (!o || !r->isActiveAndEnabled()) continue;
        if (!(static_cast<uint32_t>(cam.cullingMask) & (1u << (o->layer & 31)))) continue;
        Mesh* mesh = r->PrepareMesh(cam);
        if (!mesh) continue;
        const Bounds b = r->bounds();
        const bool inView = frustum.Visible(b);
        const float dist = Vector3::Dot(b.center - camPos, camFwd);
        const int subs = mesh->subMeshCount();
        bool drawn = false;
        for (int s = 0; s < subs && s < static_cast<int>(r->sharedMaterials.size()); ++s) {
            Material* m = r->sharedMaterials[static_cast<size_t>(s)].get();
            if (!m) continue;
            Shader* sh = m->shader();
            if (!sh || !(inView || sh->definition().coversView)) continue;
            items.push_back({r, mesh, s, m, sh, m->effectiveRenderQueue(), dist});
            drawn = true;
        }
        if (!drawn && !inView) ++current.culled;
    }
    std::stable_sort(items.begin(), items.end(), [](const DrawItem& a, const DrawItem& b) {
        const bool ablend = a.queue >= 2500, bblend = b.queue >= 2500;
        if (a.queue != b.queue && (ablend != bblend || !ablend)) return a.queue < b.queue;
        if (ablend) return a.distance > b.distance; // blended: back to front
        if (a.shader != b.shader) return a.shader < b.shader;
        if (a.material != b.material) return a.material < b.material;
        return a.distance < b.distance;
    });

    Renderer* lastRenderer = nullptr;
    Mesh* lastMesh = nullptr;
    for (const DrawItem& it : items) {
        if (!state.UseShader(*it.shader)) continue;
        state.ApplyMaterial(*it.material);
        if (it.renderer != lastRenderer || state.objectDirty()) {
            if (it.renderer->meshInWorldSpace()) state.SetObject(Matrix4x4::identity);
            else state.SetObject(it.renderer->transform().localToWorldMatrix());
            lastRenderer = it.renderer;
        }
        if (it.mesh != lastMesh) {
            if (!it.mesh->Bind()) continue;
            lastMesh = it.mesh;
        }
        size_t offset = 0;
        int count = 0;
        it.mesh->SubMeshRange(it.subMesh, offset, count);
        if (count <= 0) continue;
        glDrawElements(GL_TRIANGLES, count, GL_UNSIGNED_INT, reinterpret_cast<void*>(offset));
        ++current.drawCalls;
    }
    glBindVertexArray(0);
    glDepthMask(GL_TRUE);
    glDisable(GL_SCISSOR_TEST); // a resolve is clipped by the scissor too
    if (target) target->Resolve();
}

void RenderSystem::Shutdown()
{
    RenderSettings::Reset();
    Shader::ClearGlobals();
}

void PresentSystem::Render()
{
    if (!RenderSystem::hasContext()) return;
    RenderStats& stats = RenderSystem::current;
    stats.submitMs += MillisecondsSince(g_frameBegin);
    {
        RenderPassTimer pass(RenderPass::Present);
        ScreenCapture::WritePending(); // reading the picture back waits for GL on its own
        // A window on a display waits in the swap (vsync); an offscreen one here.
        const Clock::time_point wait = Clock::now();
        if (GLContext::swapBuffers) GLContext::swapBuffers();
        if (GLContext::offscreen) glFinish();
        stats.waitMs += MillisecondsSince(wait);
    }
    RenderSystem::lastFrame = stats;
}

} // namespace engine
