#include "tools/content_build/SoundSynth.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>

#include <sndfile.h>

#include "engine/data/DataFile.h"
#include "tools/content_build/Recipes.h"

namespace contentbuild {

namespace {

constexpr double kPi = 3.14159265358979323846;

// A recipe as written. Fields of the other layer types are checked for, not read.
struct EnvelopeRecipe {
    double attack = 0, decay = 0, sustain = 1, release = 0;
};

struct SoundLayerRecipe {
    std::string type = "tone";
    std::string wave = "sine";
    std::string color = "white";
    double frequency = 440;
    std::vector<double> frequencies;
    double frequencyEnd = 0, arpeggio = 0;
    double lowpass = 0, lowpassEnd = 0, highpass = 0;
    double tremoloRate = 0, tremoloDepth = 0;
    double gain = 1, start = 0, length = 0;
    EnvelopeRecipe envelope;
};

struct SoundRecipeData {
    double duration = 1;
    int sampleRate = 44100;
    double gain = 0.8;
    bool loop = false;
    int seed = 1;
    std::vector<SoundLayerRecipe> layers;
};

ENGINE_RECORD(EnvelopeRecipe, attack, decay, sustain, release)
ENGINE_RECORD(SoundLayerRecipe, type, wave, color, frequency, frequencies, frequencyEnd, arpeggio, lowpass, lowpassEnd, highpass,
              tremoloRate, tremoloDepth, gain, start, length, envelope)
ENGINE_RECORD(SoundRecipeData, duration, sampleRate, gain, loop, seed, layers)

// Checks a given field against its range; fields left out keep their default, which may sit
// outside it on purpose (0 Hz: no filter).
void Range(const engine::RecordSource& src, const std::string& field, double& value, double lo, double hi, double fallback)
{
    if (src.Has(field)) src.CheckRange(field, value, lo, hi, fallback);
}

SoundLayer ReadLayer(SoundLayerRecipe& in, const engine::RecordSource& src, const std::string& at, double duration)
{
    SoundLayer l;
    src.CheckChoice(at + "type", in.type, {"tone", "chord", "noise"}, "tone");
    l.type = in.type == "tone" ? SoundLayer::Type::Tone : in.type == "chord" ? SoundLayer::Type::Chord : SoundLayer::Type::Noise;
    Range(src, at + "gain", in.gain, 0, 4, 1);
    Range(src, at + "start", in.start, 0, duration, 0);
    Range(src, at + "length", in.length, 0, duration, 0);
    if (in.start + in.length > duration + 1e-9) src.Error(at + "length", "start + length exceed the sound's duration");
    Range(src, at + "tremoloRate", in.tremoloRate, 0, 100, 0);
    Range(src, at + "tremoloDepth", in.tremoloDepth, 0, 1, 0);
    l.gain = in.gain, l.start = in.start, l.length = in.length, l.tremoloRate = in.tremoloRate, l.tremoloDepth = in.tremoloDepth;
    if (l.type == SoundLayer::Type::Noise) {
        RejectFields(src, at, {"wave", "frequency", "frequencies", "frequencyEnd", "arpeggio"}, "a noise layer");
        src.CheckChoice(at + "color", in.color, {"white", "pink", "brown"}, "white");
        l.color = in.color == "white" ? SoundLayer::Color::White : in.color == "pink" ? SoundLayer::Color::Pink : SoundLayer::Color::Brown;
        Range(src, at + "lowpass", in.lowpass, 10, 20000, 0);
        Range(src, at + "lowpassEnd", in.lowpassEnd, 10, 20000, 0);
        if (in.lowpassEnd > 0 && in.lowpass <= 0) src.Error(at + "lowpassEnd", "needs \"lowpass\" to sweep from");
        Range(src, at + "highpass", in.highpass, 10, 20000, 0);
        l.lowpass = in.lowpass, l.lowpassEnd = in.lowpassEnd, l.highpass = in.highpass;
    } else {
        RejectFields(src, at, {"color", "lowpass", "lowpassEnd", "highpass"}, "a " + in.type + " layer");
        src.CheckChoice(at + "wave", in.wave, {"sine", "triangle", "square", "saw"}, "sine");
        l.wave = in.wave == "sine" ? SoundLayer::Wave::Sine : in.wave == "triangle" ? SoundLayer::Wave::Triangle
               : in.wave == "square" ? SoundLayer::Wave::Square : SoundLayer::Wave::Saw;
        Range(src, at + "frequencyEnd", in.frequencyEnd, 10, 20000, 0);
        l.frequencyEnd = in.frequencyEnd;
        if (l.type == SoundLayer::Type::Tone) {
            RejectFields(src, at, {"frequencies", "arpeggio"}, "a tone layer");
            if (src.Require(at + "frequency")) Range(src, at + "frequency", in.frequency, 10, 20000, 440);
            l.frequencies.push_back(in.frequency);
        } else {
            RejectFields(src, at, {"frequency"}, "a chord layer");
            Range(src, at + "arpeggio", in.arpeggio, 0, duration, 0);
            l.arpeggio = in.arpeggio;
            if (in.frequencies.empty() || in.frequencies.size() > 16)
                src.Error(at + "frequencies", "expected a list of 1 to 16 frequencies in Hz");
            for (size_t i = 0; i < in.frequencies.size() && i < 16; ++i) {
                const std::string f = at + "frequencies[" + std::to_string(i) + "]";
                if (src.CheckRange(f, in.frequencies[i], 10, 20000, 0)) l.frequencies.push_back(in.frequencies[i]);
            }
        }
    }
    if (src.Has(at + "envelope")) {
        EnvelopeRecipe& e = in.envelope;
        const std::string ep = at + "envelope.";
        Range(src, ep + "attack", e.attack, 0, duration, 0);
        Range(src, ep + "decay", e.decay, 0, duration, 0);
        Range(src, ep + "sustain", e.sustain, 0, 1, 1);
        Range(src, ep + "release", e.release, 0, duration, 0);
        const double len = l.length > 0 ? l.length : duration - l.start;
        if (e.attack + e.decay + e.release > len + 1e-9) src.Error(ep + "release", "attack + decay + release exceed the layer's length");
        l.hasEnvelope = true;
        l.attack = e.attack, l.decay = e.decay, l.sustain = e.sustain, l.release = e.release;
    }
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

std::vector<SoundRecipe> SoundSynth::ParseFile(const std::string& text, const std::string& file, BuildErrors& errors)
{
    const LoggedErrors logged(errors);
    std::vector<SoundRecipe> out;
    engine::DataFile f("sound recipes");
    if (!f.Parse(file, text)) return out;
    for (auto& [in, src] : ReadRecipes<SoundRecipeData>(f, "sounds", "sound")) {
        SoundRecipe r;
        r.name = src.key();
        if (src.Require("duration")) Range(src, "duration", in.duration, 0.005, 60, 1);
        src.CheckRange("sampleRate", in.sampleRate, 8000, 96000, 44100);
        Range(src, "gain", in.gain, 0.01, 1, 0.8);
        src.CheckRange("seed", in.seed, 0, 1 << 30, 1);
        r.fingerprint = Fingerprint(in);
        r.duration = in.duration, r.sampleRate = in.sampleRate, r.gain = in.gain, r.loop = in.loop;
        r.seed = static_cast<unsigned>(in.seed);
        if (in.layers.empty()) src.Error("layers", "expected a list of at least one layer");
        // Loops render a cross-fade tail past the duration; layers may run into it.
        for (size_t i = 0; i < in.layers.size(); ++i)
            r.layers.push_back(ReadLayer(in.layers[i], src, "layers[" + std::to_string(i) + "].", r.duration));
        out.push_back(std::move(r));
    }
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
