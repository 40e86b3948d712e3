#pragma once
// The engine: owns every object, runs the frame loop, keeps time, loads
// scenes and instantiates prefabs. Modules (physics, navigation, tweens,
// rendering, audio, ...) plug into fixed points of the frame.
//
// Frame order:
//   modules' BeginFrame -> pending Starts -> fixed steps (FixedUpdate, modules' FixedStep) ->
//   Update -> modules' Update -> due delayed calls -> routines waiting a frame ->
//   LateUpdate -> modules' LateUpdate (tweens) -> modules' Render ->
//   routines waiting for the end of the frame -> deferred destroys ->
//   a held scene load that was released activates.

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/per_engine.h"
#include "engine/core/time.h"

namespace vt {

class Scheduler;
class Random;

// A subsystem driven by the frame loop. Every hook is optional.
class EngineModule {
public:
    virtual ~EngineModule() = default;
    // At the very start of every frame, before pending Starts and fixed
    // steps (input applies the events that arrived since the last frame).
    virtual void BeginFrame(float /*dt*/, float /*unscaledDt*/) {}
    // After every component's FixedUpdate, once per fixed step.
    virtual void FixedStep(float /*dt*/) {}
    // After every component's Update.
    virtual void Update(float /*dt*/, float /*unscaledDt*/) {}
    // After every component's LateUpdate.
    virtual void LateUpdate(float /*dt*/, float /*unscaledDt*/) {}
    // Draws the frame (real backends only).
    virtual void Render() {}
    // Just before a scene's objects are torn down by a scene load.
    virtual void SceneUnloading(int /*sceneId*/) {}
};

// Progress of an asynchronous scene load. A scene registered with a
// preparation runs it on a worker thread while the old scene plays on; the
// builder then makes the objects on the main thread at activation, at the
// end of a frame.
class AsyncOperation {
public:
    // 0 while preparing, 0.9 once prepared (held back or not), 1 once the
    // scene is active. A failed load stays below 1.
    float progress() const { return progress_; }
    bool isDone() const { return done_; }
    // The load was refused (its preparation or its builder threw, or a later
    // load replaced it); error() says why. The old scene then stays, unless
    // the builder failed after it was torn down (an empty scene is left).
    bool failed() const { return !error_.empty(); }
    const std::string& error() const { return error_; }
    // While false the load stops at 0.9 and the old scene stays.
    bool allowSceneActivation = true;

private:
    friend class Engine;
    std::string scene_;
    float progress_ = 0.f;
    bool done_ = false;
    std::string error_;
};

using SceneBuilder = std::function<void(Engine&)>;
// Work a scene load can do before its objects exist: it runs on a worker
// thread during an asynchronous load, so it must not touch the engine. What
// it returns is handed to the builder.
using ScenePreparer = std::function<std::shared_ptr<const void>()>;
using PreparedSceneBuilder = std::function<void(Engine&, const std::shared_ptr<const void>&)>;
// Builds a prefab's object tree and returns its root.
using PrefabBuilder = std::function<GameObject*(Engine&)>;

class Engine {
public:
    Engine();
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    // The engine at work on this thread: the one whose frame, scene load,
    // prefab build or destroy is running; between those, the one last at
    // work (or constructed). nullptr when no engine is alive.
    static Engine* Current();

    Time& time() { return time_; }
    Scheduler& scheduler() { return *scheduler_; }
    Random& random() { return *random_; }

    // ---- modules ----
    // Adds a module; it is driven in the order added. The engine does not own
    // it: it must outlive the engine's objects (prefer EmplaceModule).
    void AddModule(EngineModule* m);
    // Creates a module the engine owns; it is destroyed after every object,
    // so components may use it to the end.
    template <class M, class... Args>
    M& EmplaceModule(Args&&... args) {
        auto m = std::make_unique<M>(std::forward<Args>(args)...);
        M& ref = *m;
        ownedModules_.push_back(std::move(m));
        AddModule(&ref);
        return ref;
    }
    void RemoveModule(EngineModule* m);
    // First module of type M, or nullptr.
    template <class M>
    M* GetModule() const {
        // Components look their modules up every frame (the UI several times
        // per element); the answer changes only when the module list does.
        const std::type_info* key = &typeid(M);
        for (size_t i = 0; i < moduleCacheSize_; ++i)
            if (moduleCache_[i].type == key) return static_cast<M*>(moduleCache_[i].module);
        M* found = nullptr;
        for (auto* m : modules_)
            if (auto* t = dynamic_cast<M*>(m)) {
                found = t;
                break;
            }
        if (moduleCacheSize_ < kModuleCacheSlots) moduleCache_[moduleCacheSize_++] = {key, found};
        return found;
    }

    // ---- objects ----
    // Creates an empty active object at the origin in the active scene.
    GameObject* CreateObject(const std::string& name = "GameObject");
    // Destroys an object and its children at the end of this frame (or after
    // delay seconds of scaled time).
    void Destroy(GameObject* obj, float delay = 0.f);
    // Destroys a component at the end of this frame.
    void Destroy(Component* c);
    // Destroys now; for tools and teardown only.
    void DestroyImmediate(GameObject* obj);
    // Keeps the object (a root) alive across scene loads.
    void DontDestroyOnLoad(GameObject* obj);

    // Active object with exactly this name, or nullptr.
    GameObject* Find(const std::string& name) const;
    // An active object with this tag, or nullptr.
    GameObject* FindWithTag(const std::string& tag) const;
    // Every active object with this tag, in creation order.
    std::vector<GameObject*> FindAllWithTag(const std::string& tag) const;
    // Every live component of type T on active objects, in creation order.
    template <class T>
    std::vector<T*> FindObjectsOfType() const {
        std::vector<T*> out;
        for (auto& o : objects_)
            if (!o->destroyed_ && o->activeInHierarchy())
                for (auto& c : o->components_)
                    if (auto* t = detail::ComponentCast<T>(c.get())) out.push_back(t);
        return out;
    }
    // Every object alive (active or not), in creation order.
    const std::vector<std::shared_ptr<GameObject>>& objects() const { return objects_; }

    // Objects created between BeginBuild and the matching EndBuild get their
    // Awake/OnEnable together at EndBuild, after their fields are wired.
    void BeginBuild();
    void EndBuild();

    // ---- prefabs ----
    void RegisterPrefab(const std::string& path, PrefabBuilder builder);
    bool HasPrefab(const std::string& path) const;
    // Builds the prefab at path, placed at position and rotation.
    // Throws std::runtime_error naming the path when it is unknown.
    GameObject* Instantiate(const std::string& path, const Vec3& position = Vec3(0),
                            const Quat& rotation = QuatIdentity());

    // ---- scenes ----
    void RegisterScene(const std::string& name, SceneBuilder builder);
    // A scene whose load first runs prepare (off the main thread when
    // asynchronous), then build with prepare's result.
    template <class T>
    void RegisterScene(const std::string& name, std::function<T()> prepare,
                       std::function<void(Engine&, const T&)> build) {
        RegisterPreparedScene(
            name, [prepare] { return std::shared_ptr<const void>(std::make_shared<const T>(prepare())); },
            [build](Engine& e, const std::shared_ptr<const void>& p) { build(e, *static_cast<const T*>(p.get())); });
    }
    void RegisterPreparedScene(const std::string& name, ScenePreparer prepare, PreparedSceneBuilder build);
    bool HasScene(const std::string& name) const;
    std::vector<std::string> SceneNames() const;
    // Loads a scene now: destroys the old scene's objects (survivors stay)
    // and builds the new one. Throws std::runtime_error for an unknown name.
    void LoadScene(const std::string& name);
    // Starts a load over the next frames and returns its progress; see
    // AsyncOperation. A second call replaces a load not yet active (the
    // first then fails). Throws std::runtime_error for an unknown name.
    std::shared_ptr<AsyncOperation> LoadSceneAsync(const std::string& name);
    // True: an asynchronous load waits, at the end of the frame that asked
    // for it, for its preparation to finish, so a run on the fixed clock is
    // the same every time (headless runs, tests). A window sets it false
    // and lets the preparation take the real time it takes.
    bool awaitScenePreparation = true;
    // True from LoadSceneAsync until that load is active or has failed.
    bool sceneLoadUnderway() const { return asyncLoad_ != nullptr; }
    const std::string& activeSceneName() const { return activeScene_; }
    int activeSceneId() const { return activeSceneId_; }

    // ---- the loop ----
    // Runs one frame of dt real seconds (scaled by the time scale).
    void Frame(float dt);
    // Runs frames of the headless frame time until `seconds` of unscaled
    // time have passed.
    void RunFor(float seconds);
    // Asks the app's loop to stop after this frame.
    void Quit() { quitRequested_ = true; }
    bool quitRequested() const { return quitRequested_; }
    // True while Frame() runs its phases (false between frames, and while a
    // scene switch at the end of a frame builds the new scene).
    bool inFrame() const { return inFrame_; }
    // False when no object waits for its deferred destroy or is being torn
    // down: then no live object has one requested, and callers that would
    // walk up a hierarchy to ask need not.
    bool destroysUnderway() const { return !pendingDestroy_.empty() || destroying_ > 0; }
    // Most fixed steps run per frame; the rest of the backlog is dropped so a
    // stall cannot snowball.
    int maxFixedStepsPerFrame = 8;

private:
    friend class GameObject;
    friend class Component;
    void Live(Component* c);               // Awake + OnEnable if live now
    void CallAwakeAndEnable(Component* c);
    void OnActivated(GameObject& o);
    void OnDeactivated(GameObject& o);
    void RunStarts();
    void ProcessDestroys();
    void DestroyNow(GameObject* o);
    void CompactObjects();  // drops destroyed objects from objects_
    void DestroyComponentNow(Component* c);
    void TearDownScene(int sceneId);
    struct SceneEntry;
    struct PendingLoad;
    void ActivateScene(const std::string& name, std::shared_ptr<const void> prepared = nullptr);
    void PumpAsyncLoad();
    void AbandonAsyncLoad(const std::string& why);
    template <class F>
    void ForEachBehaviour(int hook, F&& f);

    Time time_;
    std::unique_ptr<Scheduler> scheduler_;
    std::unique_ptr<Random> random_;
    std::vector<EngineModule*> modules_;
    // GetModule's answers by module type (a null answer too) since the module
    // list last changed.
    struct ModuleCacheSlot {
        const std::type_info* type;
        void* module;
    };
    static constexpr size_t kModuleCacheSlots = 32;
    mutable ModuleCacheSlot moduleCache_[kModuleCacheSlots] = {};
    mutable size_t moduleCacheSize_ = 0;
    std::vector<std::unique_ptr<EngineModule>> ownedModules_;
    std::vector<std::shared_ptr<GameObject>> objects_;
    std::vector<Component*> behaviours_;  // creation order; nullptr holes compacted per frame
    std::vector<uint32_t> hookSlots_[3];  // per hook (fixed, update, late): slots of the behaviours overriding it
    bool behaviourHoles_ = false;         // a slot was emptied since the last compaction
    std::vector<std::weak_ptr<Component>> pendingStart_;
    std::vector<std::weak_ptr<Component>> pendingLive_;
    std::vector<std::weak_ptr<GameObject>> pendingDestroy_;
    struct TimedDestroy { std::weak_ptr<GameObject> obj; double due; };
    std::vector<TimedDestroy> timedDestroy_;
    std::string pendingSceneLoad_;
    std::vector<std::weak_ptr<Component>> pendingComponentDestroy_;
    int buildDepth_ = 0;
    uint64_t nextOrder_ = 1;
    std::map<std::string, PrefabBuilder> prefabs_;
    std::map<std::string, std::shared_ptr<SceneEntry>> scenes_;
    std::string activeScene_;
    int activeSceneId_ = 1;
    int nextSceneId_ = 2;
    std::shared_ptr<PendingLoad> asyncLoad_;
    bool inFrame_ = false;
    int destroying_ = 0;  // DestroyNow / the destroy queue at work (nested)
    int compactHeld_ = 0;  // many roots going at once: objects_ compacted once after them
    bool quitRequested_ = false;
    bool tearingDown_ = false;
    // Objects kept one per engine (PerEngine<T>), by slot.
    static constexpr int kSingletonSlots = 16;
    void* singletons_[kSingletonSlots] = {};
    friend int detail::NewSingletonSlot();
    friend void* detail::CurrentSingleton(int);
    friend void* detail::SingletonOf(const Engine&, int);
    friend void detail::SetSingleton(Engine&, int, void*);
};

}  // namespace vt
