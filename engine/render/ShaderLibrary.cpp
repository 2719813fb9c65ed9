// The game's built-in shaders. They are written in GLSL 3.30 but stay inside what GLSL ES 3.00
// allows (no double precision, no geometry stages, explicit attribute locations), so a phone
// build only changes the version line. Every stage pair shares one set of inputs and outputs,
// declared in GLProgram rather than here.

#include <initializer_list>
#include <string>
#include <vector>

#include "engine/render/GLProgram.h"
#include "engine/render/Shader.h"

namespace engine {

namespace {

using T = ShaderPropertyType;

ShaderProperty Prop(const char* name, T type, Vector4 def = {}, const char* tex = "white")
{
    return ShaderProperty{name, type, def, tex, -1};
}
ShaderProperty ColorProp(const char* name, Color c) { return Prop(name, T::Color, {c.r, c.g, c.b, c.a}); }
ShaderProperty FloatProp(const char* name, float v) { return Prop(name, T::Float, {v, 0, 0, 0}); }
ShaderProperty TexProp(const char* name, const char* def = "white") { return Prop(name, T::Texture, {}, def); }

const char* kStandardVertex = R"(
layout(location = 0) in vec3 a_Position;
layout(location = 1) in vec3 a_Normal;
layout(location = 2) in vec2 a_UV;
layout(location = 3) in vec4 a_Color;
uniform mat4 _ObjectToWorld;
uniform mat4 _NormalMatrix;
uniform mat4 _MatrixVP;
void main() {
    vec4 world = _ObjectToWorld * vec4(a_Position, 1.0);
    vWorldPos = world.xyz;
    vNormal = mat3(_NormalMatrix) * a_Normal;
    vUV = a_UV;
    vColor = a_Color;
    gl_Position = _MatrixVP * world;
}
)";

// The normal of the side of a surface that faces the camera.
const char* kSurfaceInputs = R"(
vec3 FacingNormal() { return normalize(gl_FrontFacing ? vNormal : -vNormal); }
)";

// The textured, tinted base colour of the lit and unlit surfaces ("_Color", "_MainTex").
const char* kBaseColor = R"(
uniform vec4 _Color;
uniform sampler2D _MainTex;
uniform vec4 _MainTex_ST;
vec4 BaseColor() { return _Color * texture(_MainTex, vUV * _MainTex_ST.xy + _MainTex_ST.zw) * vColor; }
)";

// Fog, three-colour ambient, one directional light and up to four point lights.
const char* kLighting = R"(
uniform vec4 _WorldSpaceCameraPos;
uniform vec4 _AmbientSky;
uniform vec4 _AmbientEquator;
uniform vec4 _AmbientGround;
uniform vec4 _LightDir0;     // towards the light
uniform vec4 _LightColor0;   // colour * intensity; black when there is none
uniform vec4 _PointLightPos[4];   // xyz, w = range
uniform vec4 _PointLightColor[4];
uniform float _PointLightCount;
uniform vec4 _FogColor;
uniform vec4 _FogParams;     // mode (0 off, 1 linear, 2 exp, 3 exp2), density, start, end
uniform samplerCube _ReflectionCube;
uniform float _ReflectionIntensity;

vec3 AmbientFor(vec3 n) {
    return n.y >= 0.0 ? mix(_AmbientEquator.rgb, _AmbientSky.rgb, n.y) : mix(_AmbientEquator.rgb, _AmbientGround.rgb, -n.y);
}

vec3 Lighting(vec3 albedo, vec3 n, vec3 worldPos, float gloss) {
    vec3 v = normalize(_WorldSpaceCameraPos.xyz - worldPos);
    vec3 diffuse = AmbientFor(n);
    vec3 specular = vec3(0.0);
    float shininess = mix(8.0, 96.0, gloss);
    vec3 l = normalize(_LightDir0.xyz);
    float ndl = max(dot(n, l), 0.0);
    diffuse += _LightColor0.rgb * ndl;
    if (ndl > 0.0) specular += _LightColor0.rgb * pow(max(dot(n, normalize(l + v)), 0.0), shininess) * gloss;
    for (int i = 0; i < 4; ++i) {
        if (float(i) >= _PointLightCount) break;
        vec3 d = _PointLightPos[i].xyz - worldPos;
        float dist = length(d);
        float range = max(_PointLightPos[i].w, 0.001);
        float att = clamp(1.0 - dist / range, 0.0, 1.0);
        att *= att;
        vec3 pl = d / max(dist, 0.0001);
        float pndl = max(dot(n, pl), 0.0);
        diffuse += _PointLightColor[i].rgb * pndl * att;
        if (pndl > 0.0) specular += _PointLightColor[i].rgb * att * pow(max(dot(n, normalize(pl + v)), 0.0), shininess) * gloss;
    }
    vec3 refl = texture(_ReflectionCube, reflect(-v, n)).rgb * _ReflectionIntensity * gloss * 0.35;
    return albedo * diffuse + specular + refl * albedo;
}

vec3 ApplyFog(vec3 color, vec3 worldPos) {
    int mode = int(_FogParams.x + 0.5);
    if (mode == 0) return color;
    float d = length(worldPos - _WorldSpaceCameraPos.xyz);
    float f;
    if (mode == 1) f = clamp((_FogParams.w - d) / max(_FogParams.w - _FogParams.z, 0.0001), 0.0, 1.0);
    else if (mode == 2) f = exp(-_FogParams.y * d);
    else f = exp(-(_FogParams.y * d) * (_FogParams.y * d));
    return mix(_FogColor.rgb, color, clamp(f, 0.0, 1.0));
}
)";

const char* kLitFragment = R"(
uniform vec4 _EmissionColor;
uniform float _Glossiness;
void main() {
    vec4 base = BaseColor();
    vec3 n = FacingNormal();
    vec3 c = Lighting(base.rgb, n, vWorldPos, _Glossiness) + _EmissionColor.rgb;
    fragColor = FinalColor(vec4(ApplyFog(c, vWorldPos), base.a));
}
)";

const char* kDissolveFragment = R"(
uniform vec4 _EmissionColor;
uniform float _Glossiness;
uniform sampler2D _dissolveTexture;
uniform vec4 _dissolveTexture_ST;
uniform float _interactionDissolveAmount; // 1 fully dissolved, 0 fully visible
uniform vec4 _EdgeColor;
uniform float _EdgeWidth;
void main() {
    float amount = clamp(_interactionDissolveAmount, 0.0, 1.0);
    float noise = texture(_dissolveTexture, vUV * _dissolveTexture_ST.xy + _dissolveTexture_ST.zw).r;
    // Scaled past 1 so that amount 1 removes even the brightest texel.
    float cut = amount * (1.0 + _EdgeWidth + 0.01) - _EdgeWidth;
    if (amount > 0.0 && noise < cut) discard;
    vec4 base = BaseColor();
    vec3 n = FacingNormal();
    vec3 c = Lighting(base.rgb, n, vWorldPos, _Glossiness) + _EmissionColor.rgb;
    if (amount > 0.0 && noise < cut + _EdgeWidth) c = mix(c, _EdgeColor.rgb * 1.3, 0.8);
    fragColor = FinalColor(vec4(ApplyFog(c, vWorldPos), base.a));
}
)";

const char* kUnlitFragment = R"(
void main() {
    vec4 c = BaseColor();
    fragColor = FinalColor(vec4(ApplyFog(c.rgb, vWorldPos), c.a));
}
)";

// World-space text: the font atlas's coverage in "_BaseColor", fogged like the unlit surfaces.
const char* kTextFragment = R"(
uniform vec4 _BaseColor;
uniform sampler2D _MainTex;
void main() {
    vec4 c = _BaseColor * texture(_MainTex, vUV) * vColor;
    fragColor = FinalColor(vec4(ApplyFog(c.rgb, vWorldPos), c.a));
}
)";

const char* kHighlightFragment = R"(
uniform vec4 _WorldSpaceCameraPos;
uniform vec4 Color_9712D842;
uniform float _RimPower;
void main() {
    vec3 n = FacingNormal();
    vec3 v = normalize(_WorldSpaceCameraPos.xyz - vWorldPos);
    float rim = pow(1.0 - clamp(abs(dot(n, v)), 0.0, 1.0), _RimPower);
    fragColor = FinalColor(vec4(Color_9712D842.rgb * (0.2 + rim) * Color_9712D842.a, 1.0));
}
)";

// Game surfaces that show progress: a platform whose band fills with "_progress", a beacon
// that lights up with "_isComplete", and a beam tinted by "_beamColor".
const char* kPlatformFragment = R"(
uniform float _Glossiness;
uniform float _progress;
uniform vec4 _ProgressColor;
void main() {
    vec4 base = BaseColor();
    vec3 n = FacingNormal();
    vec3 c = Lighting(base.rgb, n, vWorldPos, _Glossiness);
    if (vUV.x <= clamp(_progress, 0.0, 1.0)) c += _ProgressColor.rgb;
    fragColor = FinalColor(vec4(ApplyFog(c, vWorldPos), base.a));
}
)";

const char* kBeaconFragment = R"(
uniform float _Glossiness;
uniform float _isComplete;
uniform vec4 _CompleteColor;
void main() {
    vec4 base = BaseColor();
    vec3 n = FacingNormal();
    vec3 c = Lighting(base.rgb, n, vWorldPos, _Glossiness) + _CompleteColor.rgb * clamp(_isComplete, 0.0, 1.0);
    fragColor = FinalColor(vec4(ApplyFog(c, vWorldPos), base.a));
}
)";

// A puzzle pillar's light: lit like the pillar, glowing in "_color" (lower case, the light's
// own tint beside the surface's "_Color").
const char* kIndicatorFragment = R"(
uniform float _Glossiness;
uniform vec4 _color;
void main() {
    vec4 base = BaseColor();
    vec3 n = FacingNormal();
    vec3 c = Lighting(base.rgb * _color.rgb, n, vWorldPos, _Glossiness) + _color.rgb * 0.6;
    fragColor = FinalColor(vec4(ApplyFog(c, vWorldPos), base.a));
}
)";

// A pressure plate's indicators: the ring glows with "_pressure" (0 empty, 1 full), and the
// volume above it is an additive column whose strength follows it.
const char* kPressureFragment = R"(
uniform float _Glossiness;
uniform float _pressure;
uniform vec4 _GlowColor;
void main() {
    vec4 base = BaseColor();
    vec3 n = FacingNormal();
    vec3 c = Lighting(base.rgb, n, vWorldPos, _Glossiness) + _GlowColor.rgb * clamp(_pressure, 0.0, 1.0);
    fragColor = FinalColor(vec4(ApplyFog(c, vWorldPos), base.a));
}
)";

const char* kPressureVolumeFragment = R"(
uniform float _pressure;
uniform vec4 _GlowColor;
void main() {
    float fade = 1.0 - clamp(vUV.y, 0.0, 1.0);
    fragColor = FinalColor(vec4(_GlowColor.rgb * clamp(_pressure, 0.0, 1.0) * fade * _GlowColor.a, 1.0));
}
)";

const char* kBeamFragment = R"(
uniform vec4 _WorldSpaceCameraPos;
uniform vec4 _beamColor;
void main() {
    vec3 n = FacingNormal();
    vec3 v = normalize(_WorldSpaceCameraPos.xyz - vWorldPos);
    float core = pow(clamp(abs(dot(n, v)), 0.0, 1.0), 2.0);
    fragColor = FinalColor(vec4(_beamColor.rgb * core * _beamColor.a, 1.0));
}
)";

// The portal surface is a window: it samples the other camera's picture where the surface
// covers the screen, not with the mesh's own coordinates.
const char* kPortalFragment = R"(
uniform vec4 _ScreenParams;   // width, height, 1/width, 1/height
uniform sampler2D _Texture;
uniform vec4 _Color;
void main() {
    vec2 screenUV = gl_FragCoord.xy * _ScreenParams.zw;
    fragColor = FinalColor(vec4(texture(_Texture, screenUV).rgb * _Color.rgb, 1.0));
}
)";

// Covers the whole view whatever its transform: quad corners (-0.5..0.5) become the view's.
const char* kOverlayVertex = R"(
layout(location = 0) in vec3 a_Position;
layout(location = 2) in vec2 a_UV;
uniform mat4 _MatrixP;
uniform float _depthOffset;   // metres in front of the camera; 0 draws over everything
void main() {
    vWorldPos = a_Position; // unused, as are vNormal and vColor: see GLProgram::kVertexOutputs
    vNormal = UnusedNormal(vec4(a_Position, a_UV.x));
    vUV = a_UV;
    vColor = UnusedColor(vec4(a_UV, a_Position.xy));
    vec2 p = clamp(a_Position.xy * 2.0, -1.0, 1.0);
    if (_depthOffset > 0.0) {
        vec4 c = _MatrixP * vec4(0.0, 0.0, _depthOffset, 1.0);
        gl_Position = vec4(p * c.w, c.z, c.w);
    } else {
        gl_Position = vec4(p, -1.0, 1.0);
    }
}
)";

const char* kOverlayFragment = R"(
uniform vec4 _Color;
uniform sampler2D _MainTex;      // the camera feed
uniform float _intensity;        // scanning shimmer
uniform float _cameraFeedFade;   // 1 shows the camera feed over the view
uniform vec4 _Time;
void main() {
    float fade = clamp(_cameraFeedFade, 0.0, 1.0);
    float shimmer = clamp(_intensity, 0.0, 1.0);
    vec4 feed = texture(_MainTex, vUV);
    float band = 0.5 + 0.5 * sin((vUV.y * 40.0 - _Time.x * 3.0));
    vec3 scan = _Color.rgb * (0.6 + 0.4 * band);
    vec3 c = mix(scan, feed.rgb, fade);
    float a = max(shimmer * _Color.a * (0.35 + 0.25 * band), fade);
    fragColor = FinalColor(vec4(c, clamp(a, 0.0, 1.0)));
}
)";

// Drawn behind everything from the view direction of each pixel. The point on the far plane
// behind each corner is made here, in homogeneous form (which interpolates exactly across the
// flat triangle), so each pixel only divides: vWorldPos carries xyz and vNormal.x carries w.
const char* kSkyVertex = R"(
uniform mat4 _MatrixInvVP;
void main() {
    vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2)) * 2.0 - 1.0;
    vec4 far = _MatrixInvVP * vec4(p, 1.0, 1.0);
    vWorldPos = far.xyz;
    vNormal = vec3(far.w, p.x - 1.0, p.y - 2.0); // yz unused, see GLProgram::kVertexOutputs
    vUV = p; // the view position, -1..1
    vColor = UnusedColor(vec4(p, p.yx));
    gl_Position = vec4(p, 1.0, 1.0);
}
)";

const char* kSkyFragment = R"(
uniform vec4 _WorldSpaceCameraPos;
uniform vec4 _SkyColor;
uniform vec4 _HorizonColor;
uniform vec4 _GroundColor;
uniform float _Exponent;
uniform vec4 _LightDir0;
uniform vec4 _LightColor0;
uniform float _SunSize;
void main() {
    vec3 dir = normalize(vWorldPos / vNormal.x - _WorldSpaceCameraPos.xyz);
    float y = dir.y;
    vec3 c = y >= 0.0 ? mix(_HorizonColor.rgb, _SkyColor.rgb, pow(clamp(y, 0.0, 1.0), _Exponent))
                      : mix(_HorizonColor.rgb, _GroundColor.rgb, pow(clamp(-y, 0.0, 1.0), 0.5));
    float sun = dot(dir, normalize(_LightDir0.xyz));
    c += _LightColor0.rgb * smoothstep(1.0 - _SunSize, 1.0 - _SunSize * 0.5, sun) * 0.8;
    c += _LightColor0.rgb * pow(max(sun, 0.0), 64.0) * 0.15;
    fragColor = FinalColor(vec4(c, 1.0));
}
)";

// Particles and lines arrive already in world space, built on the CPU.
const char* kColoredVertex = R"(
layout(location = 0) in vec3 a_Position;
layout(location = 2) in vec2 a_UV;
layout(location = 3) in vec4 a_Color;
uniform mat4 _MatrixVP;
void main() {
    vWorldPos = a_Position;
    vNormal = UnusedNormal(vec4(a_Position, a_UV.x));
    vUV = a_UV;
    vColor = a_Color;
    gl_Position = _MatrixVP * vec4(a_Position, 1.0);
}
)";

const char* kParticleFragment = R"(
uniform vec4 _Color;
uniform sampler2D _MainTex;
void main() {
    fragColor = FinalColor(texture(_MainTex, vUV) * vColor * _Color);
}
)";

// Blits copy one texture into the bound target, optionally tinted.
const char* kBlitVertex = R"(
layout(location = 0) in vec3 a_Position;
layout(location = 2) in vec2 a_UV;
void main() {
    vWorldPos = a_Position; // unused, as are vNormal and vColor: see GLProgram::kVertexOutputs
    vNormal = UnusedNormal(vec4(a_Position, a_UV.x));
    vUV = a_UV;
    vColor = UnusedColor(vec4(a_UV, a_Position.xy));
    gl_Position = vec4(a_Position.xy * 2.0, 0.0, 1.0);
}
)";

const char* kBlitFragment = R"(
uniform sampler2D _MainTex;
uniform vec4 _Color;
void main() {
    fragColor = FinalColor(texture(_MainTex, vUV) * _Color);
}
)";

// "_Color" and "_MainTex", which every textured, tinted surface declares first, then its own.
std::vector<ShaderProperty> BaseProperties(std::initializer_list<ShaderProperty> own = {})
{
    std::vector<ShaderProperty> p{ColorProp("_Color", Color::white), TexProp("_MainTex")};
    p.insert(p.end(), own);
    return p;
}

// The lit surfaces' emission and gloss follow the base ones.
std::vector<ShaderProperty> LitProperties(std::initializer_list<ShaderProperty> own = {})
{
    std::vector<ShaderProperty> p =
        BaseProperties({ColorProp("_EmissionColor", Color::black), FloatProp("_Glossiness", 0.25f)});
    p.insert(p.end(), own);
    return p;
}

// Blended shaders draw after the opaque ones, back to front, and leave the depth buffer alone.
ShaderDefinition Blended(ShaderDefinition d, BlendMode blend, CullMode cull = CullMode::Back, int renderQueue = 3000)
{
    d.blend = blend;
    d.zWrite = false;
    d.cull = cull;
    d.renderQueue = renderQueue;
    return d;
}

} // namespace

std::vector<ShaderDefinition> BuiltinShaderDefinitions()
{
    // Fragment stages are assembled from the shared pieces so each one states only its own look.
    const std::string surface = kSurfaceInputs;
    const std::string lit = surface + kLighting + kBaseColor;
    std::vector<ShaderDefinition> d;

    d.push_back({"Lit", kStandardVertex, lit + kLitFragment, LitProperties()});
    d.push_back({"Dissolve", kStandardVertex, lit + kDissolveFragment,
                 LitProperties({TexProp("_dissolveTexture", "gray"), FloatProp("_interactionDissolveAmount", 0.0f),
                                ColorProp("_EdgeColor", Color{1.0f, 0.6f, 0.2f, 1.0f}),
                                FloatProp("_EdgeWidth", 0.06f)})});
    d.push_back({"Platform", kStandardVertex, lit + kPlatformFragment,
                 LitProperties({FloatProp("_progress", 0.0f),
                                ColorProp("_ProgressColor", Color{0.2f, 0.6f, 1.0f, 1.0f})})});
    d.push_back({"Beacon", kStandardVertex, lit + kBeaconFragment,
                 LitProperties({FloatProp("_isComplete", 0.0f),
                                ColorProp("_CompleteColor", Color{0.3f, 1.0f, 0.5f, 1.0f})})});
    d.push_back({"Indicator", kStandardVertex, lit + kIndicatorFragment,
                 LitProperties({ColorProp("_color", Color{1.0f, 0.0f, 0.0f, 1.0f})})});
    d.push_back({"PressureIndicator", kStandardVertex, lit + kPressureFragment,
                 LitProperties({FloatProp("_pressure", 0.0f), ColorProp("_GlowColor", Color{0.3f, 0.9f, 1.0f, 1.0f})})});
    d.push_back(Blended({"PressureIndicator/Volume", kStandardVertex, surface + kPressureVolumeFragment,
                         {FloatProp("_pressure", 0.0f), ColorProp("_GlowColor", Color{0.3f, 0.9f, 1.0f, 0.6f})}},
                        BlendMode::Additive, CullMode::Off));
    d.push_back(Blended({"Beam", kStandardVertex, surface + kBeamFragment,
                         {ColorProp("_beamColor", Color{0.5f, 0.8f, 1.0f, 1.0f})}},
                        BlendMode::Additive, CullMode::Off));

    d.push_back({"Unlit", kStandardVertex, lit + kUnlitFragment, BaseProperties()});
    d.push_back(Blended({"Unlit/Transparent", kStandardVertex, lit + kUnlitFragment, BaseProperties()},
                        BlendMode::Alpha));
    // Front faces only: seen from behind, a label would read mirrored.
    d.push_back(Blended({"Text", kStandardVertex, surface + kLighting + kTextFragment,
                         {ColorProp("_BaseColor", Color::white), TexProp("_MainTex")}},
                        BlendMode::Alpha));
    d.push_back(Blended({"Highlight", kStandardVertex, surface + kHighlightFragment,
                         {ColorProp("Color_9712D842", Color{0.3f, 0.8f, 1.0f, 1.0f}), FloatProp("_RimPower", 2.5f)}},
                        BlendMode::Additive));

    ShaderDefinition portal{"Portal", kStandardVertex, surface + kPortalFragment,
                            {TexProp("_Texture", "black"), ColorProp("_Color", Color::white)}};
    portal.screenSpaceTexture = "_Texture";
    d.push_back(portal);

    ShaderDefinition overlay =
        Blended({"Overlay", kOverlayVertex, kOverlayFragment,
                 {ColorProp("_Color", Color{0.4f, 0.9f, 1.0f, 1.0f}), TexProp("_MainTex", "black"),
                  FloatProp("_intensity", 0.0f), FloatProp("_cameraFeedFade", 0.0f), FloatProp("_depthOffset", 0.0f)}},
                BlendMode::Alpha, CullMode::Off, 4000);
    overlay.coversView = true;
    d.push_back(overlay);

    ShaderDefinition sky{"Sky", kSkyVertex, kSkyFragment,
                         {ColorProp("_SkyColor", Color{0.25f, 0.45f, 0.80f, 1.0f}),
                          ColorProp("_HorizonColor", Color{0.80f, 0.85f, 0.90f, 1.0f}),
                          ColorProp("_GroundColor", Color{0.35f, 0.33f, 0.30f, 1.0f}), FloatProp("_Exponent", 0.6f),
                          FloatProp("_SunSize", 0.004f)}};
    sky.zWrite = false;
    sky.cull = CullMode::Off;
    sky.renderQueue = 1000;
    d.push_back(sky);

    d.push_back(Blended({"Particles", kColoredVertex, kParticleFragment, BaseProperties()}, BlendMode::Alpha,
                        CullMode::Off));
    d.push_back(Blended({"Particles/Additive", kColoredVertex, kParticleFragment, BaseProperties()},
                        BlendMode::Additive, CullMode::Off));

    ShaderDefinition lines{"Lines", kColoredVertex, kParticleFragment, BaseProperties()};
    lines.blend = BlendMode::Alpha;
    lines.cull = CullMode::Off;
    lines.renderQueue = 2900;
    d.push_back(lines);

    ShaderDefinition blit{"Hidden/Blit", kBlitVertex, kBlitFragment, {TexProp("_MainTex"), ColorProp("_Color", Color::white)}};
    blit.zTest = false;
    blit.zWrite = false;
    blit.cull = CullMode::Off;
    d.push_back(blit);

    // One interface between the stages for all of them (see GLProgram::kVertexOutputs).
    for (ShaderDefinition& def : d) {
        def.vertexSource = GLProgram::kVertexOutputs + def.vertexSource;
        def.fragmentSource = GLProgram::kFragmentInputs + def.fragmentSource;
    }
    return d;
}

} // namespace engine
