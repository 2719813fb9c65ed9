#include "engine/scene/SceneManager.h"

#include <algorithm>
#include <chrono>
#include <deque>
#include <filesystem>
#include <future>

#include "engine/core/Lifecycle.h"
#include "engine/core/Log.h"
#include "engine/core/SceneRoots.h"
#include "engine/core/Time.h"
#include "engine/data/Content.h"
#include "engine/data/DataFile.h"
#include "engine/data/SceneLoader.h"

namespace engine {

ENGINE_RECORD(BuildEntry, name, path)

namespace {
constexpr int kPersistentHandle = 1;

struct SceneRecord {
    int handle = 0;
    std::string name;
    std::string path;
    int buildIndex = -1;
    bool loaded = true;
    std::vector<SceneObject*> roots;
};

struct PendingOp {
    enum Kind { Load, Unload } kind = Load;
    LoadSceneMode mode = LoadSceneMode::Single;
    int buildIndex = -1;
    std::string path;
    int unloadHandle = 0;
    int requestFrame = 0;
    bool sync = false;
    std::shared_future<std::shared_ptr<const PreparedScene>> parse;
    std::shared_ptr<AsyncOperationState> state;
};

struct State {
    std::vector<BuildEntry> build;
    std::vector<SceneRecord> scenes; // [0] is the persistent scene
    int activeHandle = 0;
    int nextHandle = kPersistentHandle + 1;
    std::deque<PendingOp> ops;      // background operations, completed in order
    std::vector<PendingOp> syncLoads; // LoadScene calls, applied at the end of the frame
    uint64_t completed = 0;
};

State& S()
{
    static State s;
    return s;
}

const std::string& Empty()
{
    static const std::string e;
    return e;
}

SceneRecord* Record(int handle)
{
    for (auto& r : S().scenes)
        if (r.handle == handle && r.loaded) return &r;
    return nullptr;
}

SceneRecord& NewRecord(std::string name, std::string path, int buildIndex)
{
    SceneRecord r;
    r.handle = S().nextHandle++;
    r.name = std::move(name);
    r.path = std::move(path);
    r.buildIndex = buildIndex;
    S().scenes.push_back(std::move(r));
    return S().scenes.back();
}

void EnsureInitialised()
{
    State& s = S();
    if (!s.scenes.empty()) return;
    SceneRecord persistent;
    persistent.handle = kPersistentHandle;
    persistent.name = "DontDestroyOnLoad";
    s.scenes.push_back(std::move(persistent));
    // Until a scene is loaded, objects made in code land in an empty run-time scene.
    s.activeHandle = NewRecord("Untitled", "", -1).handle;
}

void DestroySceneObjects(SceneRecord& rec)
{
    // Destroying a root edits the root list, so walk a copy of handles.
    std::vector<Ref<SceneObject>> roots(rec.roots.begin(), rec.roots.end());
    for (auto it = roots.rbegin(); it != roots.rend(); ++it)
        if (SceneObject* o = it->get()) Lifecycle::DestroyNow(*o);
}

void UnloadRecord(int handle)
{
    SceneRecord* rec = Record(handle);
    if (!rec || handle == kPersistentHandle) return;
    DestroySceneObjects(*rec);
    rec = Record(handle); // OnDestroy may have loaded scenes and moved the vector
    if (!rec) return;
    rec->loaded = false;
    const Scene gone{handle};
    State& s = S();
    if (s.activeHandle == handle) {
        s.activeHandle = 0;
        for (auto& r : s.scenes)
            if (r.loaded && r.handle != kPersistentHandle) {
                s.activeHandle = r.handle;
                break;
            }
    }
    SceneManager::sceneUnloaded.Invoke(gone);
    // The record stays (unloaded) so stale handles read as invalid; drop it now.
    std::erase_if(s.scenes, [handle](const SceneRecord& r) { return r.handle == handle; });
}

std::string PathOf(int buildIndex)
{
    const auto& b = S().build;
    if (buildIndex < 0 || buildIndex >= static_cast<int>(b.size())) return {};
    return b[buildIndex].path;
}

int IndexOfName(std::string_view name)
{
    const auto& b = S().build;
    for (size_t i = 0; i < b.size(); ++i)
        if (b[i].name == name || b[i].path == name) return static_cast<int>(i);
    return -1;
}

std::shared_future<std::shared_ptr<const PreparedScene>> StartParse(const std::string& path, bool background)
{
    if (!background) {
        std::promise<std::shared_ptr<const PreparedScene>> p;
        p.set_value(SceneLoader::Prepare(path));
        return p.get_future().share();
    }
    return std::async(std::launch::async, [path] { return SceneLoader::Prepare(path); }).share();
}

// Creates the scene's objects and makes it the active scene when asked; false when refused.
bool Complete(const std::string& path, int buildIndex, LoadSceneMode mode,
              const std::shared_ptr<const PreparedScene>& prepared)
{
    if (!prepared) {
        Log::Error("scene \"", path, "\" was not loaded (see the errors above)");
        return false;
    }
    State& s = S();
    if (mode == LoadSceneMode::Single) {
        std::vector<int> old;
        for (auto& r : s.scenes)
            if (r.loaded && r.handle != kPersistentHandle) old.push_back(r.handle);
        for (int h : old) UnloadRecord(h);
    }
    std::string name = SceneLoader::NameOf(*prepared);
    if (buildIndex >= 0 && buildIndex < static_cast<int>(s.build.size())) name = s.build[buildIndex].name;
    const int handle = NewRecord(name, path, buildIndex).handle;
    const Scene previous{s.activeHandle};
    const bool activate = mode == LoadSceneMode::Single || !Record(s.activeHandle);
    if (activate) s.activeHandle = handle;
    if (mode == LoadSceneMode::Single) Time::timeSinceLevelLoad = 0.0f;
    SceneLoader::Build(*prepared, handle);
    if (activate) SceneManager::activeSceneChanged.Invoke(previous, Scene{handle});
    SceneManager::sceneLoaded.Invoke(Scene{handle}, mode);
    return true;
}

std::shared_ptr<AsyncOperationState> Failed()
{
    auto st = std::make_shared<AsyncOperationState>();
    st->failed = true;
    st->isDone = true;
    st->progress = 1.0f;
    return st;
}
} // namespace

// --- Scene handle -------------------------------------------------------------------------

bool Scene::IsValid() const { return Record(handle) != nullptr; }
bool Scene::isLoaded() const { return Record(handle) != nullptr; }
const std::string& Scene::name() const
{
    const SceneRecord* r = Record(handle);
    return r ? r->name : Empty();
}
const std::string& Scene::path() const
{
    const SceneRecord* r = Record(handle);
    return r ? r->path : Empty();
}
int Scene::buildIndex() const
{
    const SceneRecord* r = Record(handle);
    return r ? r->buildIndex : -1;
}
size_t Scene::rootCount() const
{
    const SceneRecord* r = Record(handle);
    return r ? r->roots.size() : 0;
}
std::vector<SceneObject*> Scene::GetRootObjects() const
{
    const SceneRecord* r = Record(handle);
    return r ? r->roots : std::vector<SceneObject*>{};
}

// --- Build list ---------------------------------------------------------------------------

void SceneManager::SetBuildList(std::vector<BuildEntry> entries) { S().build = std::move(entries); }

// Build indices are places in the list, so a fault in the file refuses the whole list rather
// than moving every later scene to another index. A scene file that is missing only fails when
// that scene loads, so it is reported here and the list still stands.
bool SceneManager::LoadBuildList(const std::string& file)
{
    DataFile f("build list");
    if (!f.LoadPath(file) || !f.ExpectMembers({"scenes"})) return false;
    if (!f.Has("scenes")) {
        f.Error("scenes", "missing (a list of {\"name\", \"path\"})");
        return false;
    }
    int missingScenes = 0;
    std::vector<BuildEntry> list;
    for (auto& [entry, source] : f.ReadList<BuildEntry>("scenes")) {
        const bool named = source.RequireText("name", entry.name);
        if (!source.RequireText("path", entry.path) || !named) continue;
        const auto same = std::find_if(list.begin(), list.end(), [&](const BuildEntry& e) { return e.name == entry.name; });
        if (same != list.end())
            source.Error("name", "\"" + entry.name + "\" is already build index " + std::to_string(same - list.begin()));
        std::string scene, reason;
        std::error_code ec;
        if (!Content::Resolve(entry.path, scene, &reason)) source.Error("path", reason);
        else if (!std::filesystem::is_regular_file(scene, ec)) {
            ++missingScenes;
            source.Error("path", "\"" + entry.path + "\": file not found");
        }
        list.push_back(std::move(entry));
    }
    if (f.errorCount() != missingScenes) return false;
    SetBuildList(std::move(list));
    return true;
}

const std::vector<BuildEntry>& SceneManager::buildList() { return S().build; }
int SceneManager::sceneCountInBuildSettings() { return static_cast<int>(S().build.size()); }
int SceneManager::BuildIndexOf(std::string_view name) { return IndexOfName(name); }

// --- Loading ------------------------------------------------------------------------------

void SceneManager::LoadScene(int buildIndex, LoadSceneMode mode)
{
    const std::string path = PathOf(buildIndex);
    if (path.empty()) {
        Log::Error("LoadScene: build index ", buildIndex, " is not in the build list");
        return;
    }
    PendingOp op;
    op.mode = mode;
    op.buildIndex = buildIndex;
    op.path = path;
    op.sync = true;
    S().syncLoads.push_back(std::move(op));
}

void SceneManager::LoadScene(std::string_view name, LoadSceneMode mode)
{
    const int index = IndexOfName(name);
    if (index < 0) {
        Log::Error("LoadScene: scene \"", name, "\" is not in the build list");
        return;
    }
    LoadScene(index, mode);
}

AsyncOperation SceneManager::LoadSceneAsync(int buildIndex, LoadSceneMode mode)
{
    EnsureInitialised();
    const std::string path = PathOf(buildIndex);
    if (path.empty()) {
        Log::Error("LoadSceneAsync: build index ", buildIndex, " is not in the build list");
        return AsyncOperation(Failed());
    }
    PendingOp op;
    op.kind = PendingOp::Load;
    op.mode = mode;
    op.buildIndex = buildIndex;
    op.path = path;
    op.requestFrame = Time::frameCount;
    op.parse = StartParse(path, true);
    op.state = std::make_shared<AsyncOperationState>();
    AsyncOperation result(op.state);
    S().ops.push_back(std::move(op));
    return result;
}

AsyncOperation SceneManager::LoadSceneAsync(std::string_view name, LoadSceneMode mode)
{
    const int index = IndexOfName(name);
    if (index < 0) {
        Log::Error("LoadSceneAsync: scene \"", name, "\" is not in the build list");
        return AsyncOperation(Failed());
    }
    return LoadSceneAsync(index, mode);
}

AsyncOperation SceneManager::UnloadSceneAsync(Scene scene)
{
    if (!scene.IsValid() || scene.handle == kPersistentHandle) {
        Log::Error("UnloadSceneAsync: no such loaded scene");
        return AsyncOperation(Failed());
    }
    PendingOp op;
    op.kind = PendingOp::Unload;
    op.unloadHandle = scene.handle;
    op.requestFrame = Time::frameCount;
    op.state = std::make_shared<AsyncOperationState>();
    AsyncOperation result(op.state);
    S().ops.push_back(std::move(op));
    return result;
}

AsyncOperation SceneManager::UnloadSceneAsync(int buildIndex) { return UnloadSceneAsync(GetSceneByBuildIndex(buildIndex)); }
AsyncOperation SceneManager::UnloadSceneAsync(std::string_view name) { return UnloadSceneAsync(GetSceneByName(name)); }

bool SceneManager::LoadSceneNow(int buildIndex, LoadSceneMode mode)
{
    const std::string path = PathOf(buildIndex);
    if (path.empty()) {
        Log::Error("scene build index ", buildIndex, " is not in the build list");
        return false;
    }
    return LoadScenePathNow(path, mode, buildIndex);
}

bool SceneManager::LoadScenePathNow(const std::string& path, LoadSceneMode mode, int buildIndex)
{
    EnsureInitialised();
    ++S().completed;
    return Complete(path, buildIndex, mode, SceneLoader::Prepare(path));
}

void SceneManager::AdvanceOperations()
{
    State& s = S();
    // One operation completes per frame, in the order asked for, never in the frame it was asked.
    if (s.ops.empty()) return;
    PendingOp& op = s.ops.front();
    if (op.requestFrame >= Time::frameCount) return;
    if (op.kind == PendingOp::Load) {
        if (!deterministicLoads &&
            op.parse.wait_for(std::chrono::seconds(0)) != std::future_status::ready) {
            op.state->progress = 0.5f;
            return;
        }
        PendingOp done = std::move(op);
        s.ops.pop_front();
        ++s.completed;
        const bool ok = Complete(done.path, done.buildIndex, done.mode, done.parse.get());
        done.state->failed = !ok;
        done.state->progress = 1.0f;
        done.state->isDone = true;
    } else {
        PendingOp done = std::move(op);
        s.ops.pop_front();
        ++s.completed;
        UnloadRecord(done.unloadHandle);
        done.state->progress = 1.0f;
        done.state->isDone = true;
    }
}

void SceneManager::ApplyPendingLoads()
{
    State& s = S();
    while (!s.syncLoads.empty()) {
        std::vector<PendingOp> batch;
        batch.swap(s.syncLoads);
        for (PendingOp& op : batch) {
            ++s.completed;
            Complete(op.path, op.buildIndex, op.mode, SceneLoader::Prepare(op.path));
        }
    }
}

bool SceneManager::HasPendingWork() { return !S().ops.empty() || !S().syncLoads.empty(); }
uint64_t SceneManager::completedOperations() { return S().completed; }

// --- Active scene and lookups -----------------------------------------------------------------

Scene SceneManager::GetActiveScene()
{
    EnsureInitialised();
    return Scene{S().activeHandle};
}

bool SceneManager::SetActiveScene(Scene scene)
{
    if (!scene.IsValid() || scene.handle == kPersistentHandle) return false;
    const Scene previous{S().activeHandle};
    S().activeHandle = scene.handle;
    if (!(previous == scene)) activeSceneChanged.Invoke(previous, scene);
    return true;
}

int SceneManager::sceneCount()
{
    EnsureInitialised();
    int n = 0;
    for (auto& r : S().scenes)
        if (r.loaded && r.handle != kPersistentHandle) ++n;
    return n;
}

Scene SceneManager::GetSceneAt(int index)
{
    EnsureInitialised();
    int n = 0;
    for (auto& r : S().scenes) {
        if (!r.loaded || r.handle == kPersistentHandle) continue;
        if (n++ == index) return Scene{r.handle};
    }
    return Scene{};
}

Scene SceneManager::GetSceneByName(std::string_view name)
{
    EnsureInitialised();
    for (auto& r : S().scenes)
        if (r.loaded && r.handle != kPersistentHandle && r.name == name) return Scene{r.handle};
    return Scene{};
}

Scene SceneManager::GetSceneByBuildIndex(int buildIndex)
{
    EnsureInitialised();
    for (auto& r : S().scenes)
        if (r.loaded && r.handle != kPersistentHandle && r.buildIndex == buildIndex && buildIndex >= 0)
            return Scene{r.handle};
    return Scene{};
}

Scene SceneManager::CreateScene(std::string name)
{
    EnsureInitialised();
    return Scene{NewRecord(std::move(name), "", -1).handle};
}

Scene SceneManager::persistentScene()
{
    EnsureInitialised();
    return Scene{kPersistentHandle};
}

void SceneManager::MoveObjectToScene(SceneObject* object, Scene scene)
{
    if (!object || !scene.IsValid()) return;
    if (object->transform().parent()) {
        Log::Warning("MoveObjectToScene: \"", object->name, "\" is not a root object");
        return;
    }
    if (object->sceneHandle() == scene.handle) return;
    UnregisterRoot(*object);
    SetSceneOfHierarchy(*object, scene.handle);
    RegisterRoot(*object);
}

// --- Roots ----------------------------------------------------------------------------------

void SceneManager::RegisterRoot(SceneObject& root)
{
    EnsureInitialised();
    SceneRecord* r = Record(root.sceneHandle_);
    if (!r) {
        r = Record(S().activeHandle);
        if (!r) r = &S().scenes.front();
        SetSceneOfHierarchy(root, r->handle);
    }
    r->roots.push_back(&root);
}

void SceneManager::UnregisterRoot(SceneObject& root)
{
    if (SceneRecord* r = Record(root.sceneHandle_)) {
        auto it = std::find(r->roots.rbegin(), r->roots.rend(), &root);
        if (it != r->roots.rend()) r->roots.erase(std::next(it).base());
    }
}

int SceneManager::RootIndexOf(const SceneObject& root)
{
    if (SceneRecord* r = Record(root.sceneHandle_)) {
        auto it = std::find(r->roots.begin(), r->roots.end(), &root);
        if (it != r->roots.end()) return static_cast<int>(it - r->roots.begin());
    }
    return 0;
}

void SceneManager::SetRootIndex(SceneObject& root, int index)
{
    SceneRecord* r = Record(root.sceneHandle_);
    if (!r) return;
    std::erase(r->roots, &root);
    index = std::clamp(index, 0, static_cast<int>(r->roots.size()));
    r->roots.insert(r->roots.begin() + index, &root);
}

void SceneManager::SetSceneOfHierarchy(SceneObject& object, int sceneHandle)
{
    object.sceneHandle_ = sceneHandle;
    Transform& t = object.transform();
    for (size_t i = 0; i < t.childCount(); ++i) SetSceneOfHierarchy(*t.GetChild(i)->sceneObject(), sceneHandle);
}

void SceneManager::ForEachRoot(const std::function<void(SceneObject&)>& visit)
{
    EnsureInitialised();
    // Loaded scenes first, then the persistent one, as engine users expect from searches.
    std::vector<Ref<SceneObject>> roots;
    for (size_t i = 1; i <= S().scenes.size(); ++i) {
        const SceneRecord& r = S().scenes[i % S().scenes.size()];
        if (r.loaded) roots.insert(roots.end(), r.roots.begin(), r.roots.end());
    }
    for (auto& ref : roots)
        if (SceneObject* o = ref.get()) visit(*o);
}

namespace {
void Walk(SceneObject& o, const std::function<void(SceneObject&)>& visit, bool includeInactive)
{
    if (!includeInactive && !o.activeInHierarchy()) return;
    visit(o);
    Transform& t = o.transform();
    for (size_t i = 0; i < t.childCount(); ++i) Walk(*t.GetChild(i)->sceneObject(), visit, includeInactive);
}
} // namespace

void SceneManager::ForEachObject(const std::function<void(SceneObject&)>& visit, bool includeInactive)
{
    ForEachRoot([&](SceneObject& root) { Walk(root, visit, includeInactive); });
}

void SceneManager::UnloadAll()
{
    State& s = S();
    s.ops.clear();
    s.syncLoads.clear();
    // Each unload may trigger OnDestroy code that edits the scene list: go by handle.
    for (;;) {
        int handle = 0;
        for (auto& r : s.scenes)
            if (r.loaded && !r.roots.empty()) {
                handle = r.handle;
                break;
            }
        if (!handle) break;
        if (SceneRecord* r = Record(handle)) DestroySceneObjects(*r);
    }
}

void SceneManager::Reset()
{
    UnloadAll();
    State& s = S();
    s.scenes.clear();
    s.activeHandle = 0;
    s.nextHandle = kPersistentHandle + 1;
    sceneLoaded.Clear();
    sceneUnloaded.Clear();
    activeSceneChanged.Clear();
    s.build.clear();
    s.ops.clear();
    s.syncLoads.clear();
    deterministicLoads = true;
    EnsureInitialised();
}

// --- Searches -------------------------------------------------------------------------------

namespace {
SceneObject* FindPath(std::string_view path, bool includeInactive)
{
    const size_t slash = path.find('/');
    const std::string_view first = path.substr(0, slash);
    SceneObject* found = nullptr;
    if (slash == std::string_view::npos) {
        SceneManager::ForEachObject(
            [&](SceneObject& o) {
                if (!found && o.name == first) found = &o;
            },
            includeInactive);
        return found;
    }
    const std::string_view rest = path.substr(slash + 1);
    SceneManager::ForEachRoot([&](SceneObject& root) {
        if (found || root.name != first) return;
        if (!includeInactive && !root.activeInHierarchy()) return;
        Transform* t = root.transform().Find(rest);
        if (t && (includeInactive || t->sceneObject()->activeInHierarchy())) found = t->sceneObject();
    });
    return found;
}
} // namespace

void DontDestroyOnLoad(SceneObject* object)
{
    if (!object) return;
    SceneObject* root = object->transform().root()->sceneObject();
    SceneManager::MoveObjectToScene(root, SceneManager::persistentScene());
}

SceneObject* Find(std::string_view nameOrPath) { return FindPath(nameOrPath, false); }
SceneObject* FindIncludingInactive(std::string_view path) { return FindPath(path, true); }

SceneObject* FindWithTag(std::string_view tag)
{
    SceneObject* found = nullptr;
    SceneManager::ForEachObject(
        [&](SceneObject& o) {
            if (!found && o.tag == tag) found = &o;
        },
        false);
    return found;
}

std::vector<SceneObject*> FindObjectsWithTag(std::string_view tag)
{
    std::vector<SceneObject*> out;
    SceneManager::ForEachObject(
        [&](SceneObject& o) {
            if (o.tag == tag) out.push_back(&o);
        },
        false);
    return out;
}

namespace {
// The object model keeps root lists through these; installed before main, so no object is
// ever made without them.
const bool sceneRootsInstalled = [] {
    SceneRoots::activeSceneHandle = [] { return SceneManager::GetActiveScene().handle; };
    SceneRoots::registerRoot = &SceneManager::RegisterRoot;
    SceneRoots::unregisterRoot = &SceneManager::UnregisterRoot;
    SceneRoots::rootIndexOf = &SceneManager::RootIndexOf;
    SceneRoots::setRootIndex = &SceneManager::SetRootIndex;
    SceneRoots::setSceneOfHierarchy = &SceneManager::SetSceneOfHierarchy;
    return true;
}();
} // namespace

} // namespace engine
