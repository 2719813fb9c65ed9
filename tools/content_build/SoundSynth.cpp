#include "tools/content_build/SoundSynth.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>

#include <sndfile.h>

#include "tools/content_build/RecipeFields.h"

namespace contentbuild {

namespace {

constexpr double kPi = 3.14159265358979323846;

SoundLayer ParseLayer(const nlohmann::json& j, const std::string& file, const std::string& object, double duration, BuildErrors& errors)
{
    SoundLayer l;
    RecipeFields f(j, file, object, errors);
    if (!f.IsObject()) return l;
    const std::string type = f.Choice("type", {"tone", "chord", "noise"});
    l.type = type == "tone" ? SoundLayer::Type::Tone : type == "chord" ? SoundLayer::Type::Chord : SoundLayer::Type::Noise;
    l.gain = f.Number("gain", 1, 0, 4);
    l.start = f.Number("start", 0, 0, duration);
    l.length = f.Number("length", 0, 0, duration);
    if (l.start + l.length > duration + 1e-9) f.Fault("length", "start + length exceed the sound's duration");
    l.tremoloRate = f.Number("tremoloRate", 0, 0, 100);
    l.tremoloDepth = f.Number("tremoloDepth", 0, 0, 1);
    if (l.type == SoundLayer::Type::Noise) {
        const std::string color = f.Choice("color", {"white", "pink", "brown"});
        l.color = color == "white" ? SoundLayer::Color::White : color == "pink" ? SoundLayer::Color::Pink : SoundLayer::Color::Brown;
        l.lowpass = f.Number("lowpass", 0, 10, 20000);
        l.lowpassEnd = f.Number("lowpassEnd", 0, 10, 20000);
        if (l.lowpassEnd > 0 && l.lowpass <= 0) f.Fault("lowpassEnd", "needs \"lowpass\" to sweep from");
        l.highpass = f.Number("highpass", 0, 10, 20000);
    } else {
        const std::string wave = f.Choice("wave", {"sine", "triangle", "square", "saw"});
        l.wave = wave == "sine" ? SoundLayer::Wave::Sine : wave == "triangle" ? SoundLayer::Wave::Triangle
               : wave == "square" ? SoundLayer::Wave::Square : SoundLayer::Wave::Saw;
        l.frequencyEnd = f.Number("frequencyEnd", 0, 10, 20000);
        if (l.type == SoundLayer::Type::Tone) {
            l.frequencies.push_back(f.Number("frequency", 440, 10, 20000, true));
        } else {
            l.arpeggio = f.Number("arpeggio", 0, 0, duration);
            const nlohmann::json* list = f.Get("frequencies");
            if (!list || !list->is_array() || list->empty() || list->size() > 16) {
                f.Fault("frequencies", "must be a list of 1 to 16 frequencies in Hz");
            } else {
                for (size_t i = 0; i < list->size(); ++i) {
                    const nlohmann::json& v = (*list)[i];
                    if (!v.is_number() || v.get<double>() < 10 || v.get<double>() > 20000)
                        f.Fault("frequencies[" + std::to_string(i) + "]", "must be a frequency from 10 to 20000 Hz");
                    else l.frequencies.push_back(v.get<double>());
                }
            }
        }
    }
    if (const nlohmann::json* env = f.Get("envelope")) {
        RecipeFields e(*env, file, object + ".envelope", errors);
        if (e.IsObject()) {
            l.hasEnvelope = true;
            l.attack = e.Number("attack", 0, 0, duration);
            l.decay = e.Number("decay", 0, 0, duration);
            l.sustain = e.Number("sustain", 1, 0, 1);
            l.release = e.Number("release", 0, 0, duration);
            const double len = l.length > 0 ? l.length : duration - l.start;
            if (l.attack + l.decay + l.release > len + 1e-9)
                e.Fault("release", "attack + decay + release exceed the layer's length");
            e.RejectUnknown();
        }
    }
    f.RejectUnknown();
    return l;
}

// Small deterministic generator: the same recipe makes the same bytes on every machine.
struct Noise {
    std::uint32_t s;
    explicit Noise(std::uint32_t seed) : s(seed ? seed : 0x9E3779B9u) {}
    double Next()
    {
        s ^= s << 13;
        s ^= s >> 17;
        s ^= s << 5;
        return (s / 4294967295.0) * 2.0 - 1.0;
    }
};

double Wave(SoundLayer::Wave w, double phase)
{
    const double p = phase - std::floor(phase);
    switch (w) {
    case SoundLayer::Wave::Sine: return std::sin(2 * kPi * p);
    case SoundLayer::Wave::Triangle: return 4 * std::fabs(p - 0.5) - 1;
    case SoundLayer::Wave::Square: return p < 0.5 ? 1.0 : -1.0;
    case SoundLayer::Wave::Saw: return 2 * p - 1;
    }
    return 0;
}

double Envelope(const SoundLayer& l, double t, double len, bool loop)
{
    if (!l.hasEnvelope) {
        if (loop) return 1;
        const double fade = std::min(0.003, len / 2);
        if (fade <= 0) return 1;
        return std::clamp(std::min(t, len - t) / fade, 0.0, 1.0);
    }
    if (t < l.attack) return t / l.attack;
    t -= l.attack;
    if (t < l.decay) return 1 - (1 - l.sustain) * (t / l.decay);
    const double releaseStart = len - l.attack - l.release;
    if (t < releaseStart) return l.sustain;
    if (l.release <= 0) return l.sustain;
    return l.sustain * std::clamp(1 - (t - releaseStart) / l.release, 0.0, 1.0);
}

void RenderLayer(const SoundLayer& l, const SoundRecipe& r, std::uint32_t seed, double total, std::vector<double>& mix)
{
    const double sr = r.sampleRate;
    const double len = l.length > 0 ? l.length : total - l.start;
    const size_t first = static_cast<size_t>(std::llround(l.start * sr));
    const size_t count = std::min(mix.size() - std::min(first, mix.size()), static_cast<size_t>(std::llround(len * sr)));
    Noise noise(seed);
    std::vector<double> phases(l.frequencies.size(), 0.0);
    double pink[7] = {0, 0, 0, 0, 0, 0, 0}, brown = 0, low = 0, lowForHigh = 0;
    for (size_t i = 0; i < count; ++i) {
        const double t = i / sr;
        const double u = len > 0 ? t / len : 0;
        double v = 0;
        if (l.type == SoundLayer::Type::Noise) {
            const double w = noise.Next();
            if (l.color == SoundLayer::Color::White) v = w;
            else if (l.color == SoundLayer::Color::Pink) {
                // A filter bank whose sum falls off at 3 dB per octave.
                pink[0] = 0.99886 * pink[0] + w * 0.0555179;
                pink[1] = 0.99332 * pink[1] + w * 0.0750759;
                pink[2] = 0.96900 * pink[2] + w * 0.1538520;
                pink[3] = 0.86650 * pink[3] + w * 0.3104856;
                pink[4] = 0.55000 * pink[4] + w * 0.5329522;
                pink[5] = -0.7616 * pink[5] - w * 0.0168980;
                v = (pink[0] + pink[1] + pink[2] + pink[3] + pink[4] + pink[5] + pink[6] + w * 0.5362) * 0.11;
                pink[6] = w * 0.115926;
            } else {
                brown = (brown + 0.02 * w) / 1.02;
                v = brown * 3.5;
            }
            if (l.lowpass > 0) {
                const double fc = l.lowpassEnd > 0 ? l.lowpass * std::pow(l.lowpassEnd / l.lowpass, u) : l.lowpass;
                low += (1 - std::exp(-2 * kPi * fc / sr)) * (v - low);
                v = low;
            }
            if (l.highpass > 0) {
                lowForHigh += (1 - std::exp(-2 * kPi * l.highpass / sr)) * (v - lowForHigh);
                v -= lowForHigh;
            }
        } else {
            for (size_t k = 0; k < l.frequencies.size(); ++k) {
                const double onset = l.arpeggio * static_cast<double>(k);
                if (t < onset) continue;
                const double f0 = l.frequencies[k];
                const double f = l.frequencyEnd > 0 ? f0 * std::pow(l.frequencyEnd / l.frequencies[0], u) : f0;
                phases[k] += f / sr;
                v += Wave(l.wave, phases[k]) / static_cast<double>(l.frequencies.size());
            }
        }
        if (l.tremoloDepth > 0 && l.tremoloRate > 0) v *= 1 - l.tremoloDepth * (0.5 - 0.5 * std::cos(2 * kPi * l.tremoloRate * t));
        mix[first + i] += v * l.gain * Envelope(l, t, len, r.loop);
    }
}

} // namespace

std::vector<SoundRecipe> SoundSynth::ParseFile(const nlohmann::json& doc, const std::string& file, BuildErrors& errors)
{
    std::vector<SoundRecipe> out;
    ForEachRecipe(doc, file, "sounds", "sound", errors, [&](RecipeFields& f, const std::string& name, const nlohmann::json& j) {
        const std::string& object = f.object();
        SoundRecipe r;
        r.name = name;
        r.fingerprint = j.dump();
        r.duration = f.Number("duration", 1, 0.005, 60, true);
        r.sampleRate = f.Integer("sampleRate", 44100, 8000, 96000);
        r.gain = f.Number("gain", 0.8, 0.01, 1);
        r.loop = f.Bool("loop", false);
        r.seed = static_cast<unsigned>(f.Integer("seed", 1, 0, 1 << 30));
        const nlohmann::json* layers = f.Get("layers");
        if (!layers || !layers->is_array() || layers->empty()) {
            f.Fault("layers", "must be a list of at least one layer");
        } else {
            // Loops render a cross-fade tail past the duration; layers may run into it.
            for (size_t i = 0; i < layers->size(); ++i)
                r.layers.push_back(ParseLayer((*layers)[i], file, object + ".layers[" + std::to_string(i) + "]", r.duration, errors));
        }
        out.push_back(std::move(r));
    });
    return out;
}

std::vector<float> SoundSynth::Render(const SoundRecipe& r)
{
    const size_t n = static_cast<size_t>(std::llround(r.duration * r.sampleRate));
    // A loop is rendered with a tail that is faded into its head, so the last sample runs on
    // into the first one as if the sound had never stopped.
    const size_t fade = r.loop ? std::min(n / 4, static_cast<size_t>(0.2 * r.sampleRate)) : 0;
    const double total = static_cast<double>(n + fade) / r.sampleRate;
    std::vector<double> mix(n + fade, 0.0);
    std::uint32_t seed = r.seed * 2654435761u;
    for (const SoundLayer& l : r.layers) {
        SoundLayer layer = l;
        if (r.loop && layer.length <= 0) layer.length = total - layer.start;
        RenderLayer(layer, r, seed++, total, mix);
    }
    std::vector<float> out(n);
    for (size_t i = 0; i < n; ++i) {
        double v = mix[i];
        if (i < fade) {
            const double w = static_cast<double>(i) / static_cast<double>(fade);
            v = mix[i] * w + mix[n + i] * (1 - w);
        }
        out[i] = static_cast<float>(v);
    }
    float peak = 0;
    for (float v : out) peak = std::max(peak, std::fabs(v));
    if (peak > 0)
        for (float& v : out) v = v / peak * static_cast<float>(r.gain);
    return out;
}

bool SoundSynth::WriteWav(const std::string& path, const std::vector<float>& samples, int sampleRate, std::string& error)
{
    const std::string tmp = path + ".tmp";
    SF_INFO info{};
    info.samplerate = sampleRate;
    info.channels = 1;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SNDFILE* f = sf_open(tmp.c_str(), SFM_WRITE, &info);
    if (!f) {
        error = "cannot write " + tmp + ": " + sf_strerror(nullptr);
        return false;
    }
    // Without clipping, a float sample of exactly 1.0 would wrap to the most negative value.
    sf_command(f, SFC_SET_CLIPPING, nullptr, SF_TRUE);
    const sf_count_t written = sf_write_float(f, samples.data(), static_cast<sf_count_t>(samples.size()));
    sf_close(f);
    if (written != static_cast<sf_count_t>(samples.size())) {
        error = "short write to " + tmp;
        std::error_code ec;
        std::filesystem::remove(tmp, ec);
        return false;
    }
    return MoveIntoPlace(tmp, path, error);
}

} // namespace contentbuild
