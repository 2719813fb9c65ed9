#pragma once
// The one registry of process-wide state. Every static holder (caches, settings tables,
// configuration holders, singletons' rings) registers how to put itself back as new, and
// ResetAll does all of it: between walkthroughs, in test fixtures and at shutdown. A holder
// whose reset lived only in a test would leak state from one run into the next.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class ProcessState {
public:
    // Resets run stage by stage; inside a stage, in the reverse order of registering (a holder
    // registered later may lean on an earlier one while it resets).
    enum class Stage : int32_t {
        Objects = 0,  // scenes, objects, routines: everything that may still call into the rest
        Systems = 1,  // frame systems and their devices (audio, physics, UI, services)
        Caches = 2,   // loaded content: assets, templates, textures, fonts
        Settings = 3, // tables read at start (project settings, configuration, save cache)
    };
    using ResetFn = void (*)();

    // Registers a holder once (a second registration of the same name is ignored); returns true
    // so a static initialiser can call it: ENGINE_PROCESS_STATE("AssetDatabase", Caches, &Clear).
    static bool Register(std::string_view name, Stage stage, ResetFn reset);
    static void ResetAll();
    static std::vector<std::string> Names();
};

} // namespace engine

#define ENGINE_PROCESS_STATE_CONCAT2(a, b) a##b
#define ENGINE_PROCESS_STATE_CONCAT(a, b) ENGINE_PROCESS_STATE_CONCAT2(a, b)
#define ENGINE_PROCESS_STATE(name, stage, reset)                                                            \
    static const bool ENGINE_PROCESS_STATE_CONCAT(engineProcessStateRegistered_, __LINE__) =              \
        ::engine::ProcessState::Register(name, ::engine::ProcessState::Stage::stage, reset);
