#pragma once
// Synthesises the game's sound effects from committed recipes: tones and chords with sweeps,
// shaped noise, envelopes and tremolo, mixed, normalised and written as 16-bit mono WAV.
//
// A recipe file is {"sounds": {"<name>": {recipe}}}, the name becoming "sounds/<name>.wav":
//   duration (s, required), sampleRate (Hz, 44100), gain (peak after normalising, 0.8),
//   loop (bool: the end is cross-faded into the start so the clip repeats without a seam),
//   seed (noise seed), layers: [ layer ... ] (at least one).
// A layer: type "tone" | "chord" | "noise", gain (1), start (s, 0), length (s, to the end),
//   tone/chord: wave "sine" | "triangle" | "square" | "saw", frequency (Hz) or frequencies
//   (chord), frequencyEnd (Hz: an exponential sweep over the layer), arpeggio (s between the
//   chord's notes starting);
//   noise: color "white" | "pink" | "brown", lowpass / lowpassEnd / highpass (Hz);
//   tremoloRate (Hz) and tremoloDepth (0..1);
//   envelope {attack, decay, sustain (level), release} in seconds; without one, a one-shot
//   layer fades in and out over 3 ms so it never clicks.

#include <string>
#include <vector>

#include "tools/content_build/BuildErrors.h"

namespace contentbuild {

struct SoundLayer {
    enum class Type { Tone, Chord, Noise } type = Type::Tone;
    enum class Wave { Sine, Triangle, Square, Saw } wave = Wave::Sine;
    enum class Color { White, Pink, Brown } color = Color::White;
    std::vector<double> frequencies;
    double frequencyEnd = 0; // 0: no sweep
    double arpeggio = 0;
    double lowpass = 0, lowpassEnd = 0, highpass = 0;
    double tremoloRate = 0, tremoloDepth = 0;
    double gain = 1, start = 0, length = 0; // length 0: to the end
    bool hasEnvelope = false;
    double attack = 0, decay = 0, sustain = 1, release = 0;
};

struct SoundRecipe {
    std::string name;
    double duration = 0;
    int sampleRate = 44100;
    double gain = 0.8;
    bool loop = false;
    unsigned seed = 1;
    std::vector<SoundLayer> layers;
    std::string fingerprint; // the recipe as authored, canonical: changes when the output must
};

class SoundSynth {
public:
    // Every usable recipe of one file's text; faults go to `errors` naming `file`, the sound and
    // the field.
    static std::vector<SoundRecipe> ParseFile(const std::string& text, const std::string& file, BuildErrors& errors);

    // The clip's samples in -1..1, exactly duration × sampleRate of them.
    static std::vector<float> Render(const SoundRecipe& recipe);

    static bool WriteWav(const std::string& path, const std::vector<float>& samples, int sampleRate, std::string& error);
};

} // namespace contentbuild
