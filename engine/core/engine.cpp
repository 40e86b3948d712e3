#include "engine/core/engine.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <thread>

#include "engine/random/random.h"
#include "engine/schedule/schedule.h"

namespace vt {

// A registered scene: a plain builder, or a preparation and the builder it feeds.
struct Engine::SceneEntry {
    SceneBuilder build;
    ScenePreparer prepare;
    PreparedSceneBuilder preparedBuild;
};

// An asynchronous load under way. The worker writes prepared or error, then
// ready; the main thread reads them only after it has seen ready.
struct Engine::PendingLoad {
    std::shared_ptr<AsyncOperation> op;
    std::shared_ptr<SceneEntry> entry;
    std::thread worker;
    std::atomic<bool> ready{false};
    std::shared_ptr<const void> prepared;
    std::string error;
    ~PendingLoad() {
        if (worker.joinable()) worker.join();
    }
};

namespace {
// Engines alive on this thread, oldest first, and the one whose frame runs.
// Current() falls back to the newest live engine, never a destroyed one.
thread_local std::vector<Engine*> g_live;
thread_local Engine* g_current = nullptr;

// By index: a hook may add a module (UiModule::Of and friends create theirs
// on first use), which would invalidate a range-for over the vector.
template <class F>
void EachModule(const std::vector<EngineModule*>& modules, F&& f) {
    for (size_t i = 0; i < modules.size(); ++i) f(modules[i]);
}

// A level has hundreds of components (colliders, renderers, labels) of which
// a few dozen run per-frame code or listen to physics events; calling the
// others' empty hooks three times a frame was a tenth of the frame. Each
// component knows which hooks its class overrides (Component::HookBits),
// and hookSlots_[k] lists the behaviours with hook bit k, the per-frame hooks.
enum : int { kFixedUpdateList, kUpdateList, kLateUpdateList, kHookKinds };
static_assert(Component::kHookFixedUpdate == 1 << kFixedUpdateList && Component::kHookUpdate == 1 << kUpdateList &&
              Component::kHookLateUpdate == 1 << kLateUpdateList);

// Makes an engine the current one while it works outside its own frame (a
// scene load, a prefab, a destroy asked for by a test or a tool), so that
// hooks and builders reading per-engine objects find that engine's.
class AtWork {
public:
    explicit AtWork(Engine* e) : prev_(g_current) { g_current = e; }
    ~AtWork() { g_current = prev_ ? prev_ : g_current; }
    AtWork(const AtWork&) = delete;
    AtWork& operator=(const AtWork&) = delete;

private:
    Engine* prev_;
};

int g_singletonSlots = 0;
// Counts work in progress (a teardown for destroysUnderway(), a batch of
// destroys holding compaction), exceptions included.
struct Underway {
    int& n;
    explicit Underway(int& count) : n(count) { ++n; }
    ~Underway() { --n; }
};

}  // namespace

Engine::Engine()
    : scheduler_(std::make_unique<Scheduler>(*this)), random_(std::make_unique<Random>()) {
    g_live.push_back(this);
    g_current = this;
}

Engine::~Engine() {
    tearingDown_ = true;
    asyncLoad_.reset();  // waits for a preparation still running
    Engine* const wasCurrent = g_current;
    g_current = this;
    // Objects first (their components may still talk to modules), then the
    // modules the engine owns, newest first.
    std::vector<GameObject*> roots;
    for (auto& o : objects_)
        if (!o->transform_.parent_ && !o->destroyed_) roots.push_back(o.get());
    {
        // One pass over the object list for all of them, not one per root.
        const Underway held(compactHeld_);
        for (GameObject* r : roots) DestroyNow(r);
    }
    objects_.clear();
    behaviours_.clear();
    for (auto& list : hookSlots_) list.clear();
    scheduler_.reset();
    modules_.clear();
    moduleCacheSize_ = 0;
    while (!ownedModules_.empty()) ownedModules_.pop_back();
    g_live.erase(std::remove(g_live.begin(), g_live.end(), this), g_live.end());
    // Another engine at work before this one went stays current.
    const bool otherLive =
        wasCurrent != this && std::find(g_live.begin(), g_live.end(), wasCurrent) != g_live.end();
    g_current = otherLive ? wasCurrent : (g_live.empty() ? nullptr : g_live.back());
}

Engine* Engine::Current() { return g_current; }

// ------------------------------------------------------ one object per engine

namespace detail {

int NewSingletonSlot() {
    if (g_singletonSlots == Engine::kSingletonSlots) {
        std::fprintf(stderr, "engine: more than %d per-engine classes; raise Engine::kSingletonSlots\n",
                     Engine::kSingletonSlots);
        std::abort();
    }
    return g_singletonSlots++;
}

void* CurrentSingleton(int slot) { return g_current ? g_current->singletons_[slot] : nullptr; }

void* SingletonOf(const Engine& engine, int slot) { return engine.singletons_[slot]; }

void SetSingleton(Engine& engine, int slot, void* object) { engine.singletons_[slot] = object; }

}  // namespace detail

// ------------------------------------------------------------------ modules

void Engine::AddModule(EngineModule* m) {
    if (m && std::find(modules_.begin(), modules_.end(), m) == modules_.end()) modules_.push_back(m);
    moduleCacheSize_ = 0;
}

void Engine::RemoveModule(EngineModule* m) {
    modules_.erase(std::remove(modules_.begin(), modules_.end(), m), modules_.end());
    moduleCacheSize_ = 0;
}

// ------------------------------------------------------------------ objects

GameObject* Engine::CreateObject(const std::string& name) {
    auto o = std::make_shared<GameObject>(*this, name);
    o->sceneId_ = activeSceneId_;
    objects_.push_back(o);
    return o.get();
}

void Engine::Live(Component* c) {
    c->order_ = nextOrder_++;
    c->slot_ = behaviours_.size();
    behaviours_.push_back(c);
    c->owner_->hooks_ |= c->hooks_;
    if (c->hooks_ & Component::kPhysicsHooks) c->owner_->physicsListeners_.push_back(c);
    for (int k = 0; k < kHookKinds; ++k)
        if (c->hooks_ & (1 << k)) hookSlots_[k].push_back(static_cast<uint32_t>(c->slot_));
    if (buildDepth_ > 0) {
        pendingLive_.push_back(c->weak_from_this());
        return;
    }
    if (c->owner_->activeInHierarchy()) CallAwakeAndEnable(c);
}

void Engine::CallAwakeAndEnable(Component* c) {
    const AtWork atWork(this);
    if (!c->awoken_) {
        c->awoken_ = true;
        c->Awake();
    }
    if (c->destroyed_) return;
    if (c->enabled_ && !c->enableCalled_ && c->owner_->activeInHierarchy()) {
        c->enableCalled_ = true;
        c->OnEnable();
    }
    if (!c->started_ && !c->queuedStart_) {
        c->queuedStart_ = true;
        pendingStart_.push_back(c->weak_from_this());
    }
}

void Engine::OnActivated(GameObject& o) {
    const AtWork atWork(this);
    // Copy: Awake or OnEnable may add components.
    std::vector<Component*> comps;
    for (auto& c : o.components_) comps.push_back(c.get());
    for (Component* c : comps) {
        if (c->destroyed_) continue;
        if (buildDepth_ > 0 && !c->awoken_) continue;  // EndBuild wakes it
        CallAwakeAndEnable(c);
    }
}

void Engine::OnDeactivated(GameObject& o) {
    const AtWork atWork(this);
    std::vector<Component*> comps;
    for (auto& c : o.components_) comps.push_back(c.get());
    for (Component* c : comps) {
        if (c->enableCalled_) {
            c->enableCalled_ = false;
            c->OnDisable();
        }
        if (scheduler_) scheduler_->StopAll(c);
    }
}

void Engine::BeginBuild() { ++buildDepth_; }

void Engine::EndBuild() {
    if (buildDepth_ == 0) return;
    if (--buildDepth_ > 0) return;
    std::vector<std::weak_ptr<Component>> live;
    live.swap(pendingLive_);
    for (auto& w : live)
        if (auto c = w.lock())
            if (!c->destroyed_ && c->owner_->activeInHierarchy()) CallAwakeAndEnable(c.get());
}

void Engine::Destroy(GameObject* obj, float delay) {
    if (!obj || obj->destroyed_) return;
    if (delay > 0.f) {
        timedDestroy_.push_back({obj->weak_from_this(), time_.time() + delay});
        return;
    }
    if (obj->destroyRequested_) return;
    obj->destroyRequested_ = true;
    pendingDestroy_.push_back(obj->weak_from_this());
    if (!inFrame_) ProcessDestroys();
}

void Engine::Destroy(Component* c) {
    if (!c || c->destroyed_) return;
    pendingComponentDestroy_.push_back(c->weak_from_this());
    if (!inFrame_) ProcessDestroys();
}

void Engine::DestroyImmediate(GameObject* obj) {
    if (obj && !obj->destroyed_) DestroyNow(obj);
}

void Engine::DontDestroyOnLoad(GameObject* obj) {
    if (!obj) return;
    obj->transform_.root()->owner_.sceneId_ = 0;
}

void Engine::DestroyNow(GameObject* root) {
    const AtWork atWork(this);
    const Underway underway(destroying_);
    HierarchyChanged();
    // Keep everything alive until the hooks are done.
    std::vector<std::shared_ptr<GameObject>> subtree;
    std::vector<GameObject*> stack{root};
    while (!stack.empty()) {
        GameObject* o = stack.back();
        stack.pop_back();
        if (o->destroyed_) continue;
        subtree.push_back(o->shared_from_this());
        for (auto it = o->transform_.children_.rbegin(); it != o->transform_.children_.rend(); ++it)
            stack.push_back(&(*it)->owner_);
    }
    for (auto& o : subtree) {
        for (auto& c : o->components_) {
            if (c->enableCalled_) {
                c->enableCalled_ = false;
                c->OnDisable();
            }
        }
    }
    for (auto& o : subtree) {
        o->destroyed_ = true;
        o->destroyRequested_ = true;
        // Copy: OnDestroy may add or remove components.
        auto comps = o->components_;
        for (auto& c : comps) {
            if (c->destroyed_) continue;
            if (c->awoken_) c->OnDestroy();
            c->destroyed_ = true;
            if (scheduler_) scheduler_->Forget(c.get());
            if (c->slot_ < behaviours_.size() && behaviours_[c->slot_] == c.get()) {
                behaviours_[c->slot_] = nullptr;
                behaviourHoles_ = true;
            }
        }
    }
    if (Transform* p = root->transform_.parent_) {
        auto& sib = p->children_;
        sib.erase(std::remove(sib.begin(), sib.end(), &root->transform_), sib.end());
        root->transform_.parent_ = nullptr;
    }
    if (compactHeld_ == 0) CompactObjects();
    // Components (and their module resources) are released here with the last owners.
    for (auto& o : subtree) {
        o->physicsListeners_.clear();
        o->components_.clear();
    }
}

void Engine::CompactObjects() {
    objects_.erase(std::remove_if(objects_.begin(), objects_.end(), [](auto& o) { return o->destroyed_; }),
                   objects_.end());
}

void Engine::DestroyComponentNow(Component* c) {
    if (c->destroyed_) return;
    const AtWork atWork(this);
    auto keep = c->shared_from_this();
    if (c->enableCalled_) {
        c->enableCalled_ = false;
        c->OnDisable();
    }
    if (c->awoken_) c->OnDestroy();
    c->destroyed_ = true;
    if (scheduler_) scheduler_->Forget(c);
    if (c->slot_ < behaviours_.size() && behaviours_[c->slot_] == c) {
        behaviours_[c->slot_] = nullptr;
        behaviourHoles_ = true;
    }
    auto& comps = c->owner_->components_;
    comps.erase(std::remove(comps.begin(), comps.end(), keep), comps.end());
    HierarchyChanged();
    auto& listeners = c->owner_->physicsListeners_;
    listeners.erase(std::remove(listeners.begin(), listeners.end(), c), listeners.end());
}

void Engine::ProcessDestroys() {
    const double now = time_.time();
    for (size_t i = 0; i < timedDestroy_.size();) {
        if (timedDestroy_[i].due <= now + 1e-9) {
            if (auto o = timedDestroy_[i].obj.lock()) Destroy(o.get());
            timedDestroy_.erase(timedDestroy_.begin() + static_cast<long>(i));
        } else {
            ++i;
        }
    }
    // Destroy hooks may ask for more destroys; keep going until none are left.
    // The queue is swapped out below, so its objects count as underway here.
    const Underway underway(destroying_);
    while (!pendingDestroy_.empty() || !pendingComponentDestroy_.empty()) {
        std::vector<std::weak_ptr<Component>> comps;
        comps.swap(pendingComponentDestroy_);
        for (auto& w : comps)
            if (auto c = w.lock()) DestroyComponentNow(c.get());
        std::vector<std::weak_ptr<GameObject>> objs;
        objs.swap(pendingDestroy_);
        {
            const Underway held(compactHeld_);
            for (auto& w : objs)
                if (auto o = w.lock())
                    if (!o->destroyed_) DestroyNow(o.get());
        }
        if (compactHeld_ == 0) CompactObjects();
    }
}

GameObject* Engine::Find(const std::string& name) const {
    for (auto& o : objects_)
        if (!o->destroyed_ && o->name_ == name && o->activeInHierarchy()) return o.get();
    return nullptr;
}

GameObject* Engine::FindWithTag(const std::string& tag) const {
    for (auto& o : objects_)
        if (!o->destroyed_ && o->tag_ == tag && o->activeInHierarchy()) return o.get();
    return nullptr;
}

std::vector<GameObject*> Engine::FindAllWithTag(const std::string& tag) const {
    std::vector<GameObject*> out;
    for (auto& o : objects_)
        if (!o->destroyed_ && o->tag_ == tag && o->activeInHierarchy()) out.push_back(o.get());
    return out;
}

// ------------------------------------------------------------------ prefabs

void Engine::RegisterPrefab(const std::string& path, PrefabBuilder builder) { prefabs_[path] = std::move(builder); }

bool Engine::HasPrefab(const std::string& path) const { return prefabs_.count(path) != 0; }

GameObject* Engine::Instantiate(const std::string& path, const Vec3& position, const Quat& rotation) {
    const AtWork atWork(this);
    auto it = prefabs_.find(path);
    if (it == prefabs_.end()) throw std::runtime_error("unknown prefab resource: \"" + path + "\"");
    BeginBuild();
    GameObject* root = nullptr;
    try {
        root = it->second(*this);
    } catch (...) {
        EndBuild();
        throw;
    }
    if (root) {
        root->transform().SetPosition(position);
        root->transform().SetRotation(rotation);
    }
    EndBuild();
    return root;
}

// ------------------------------------------------------------------- scenes

void Engine::RegisterScene(const std::string& name, SceneBuilder builder) {
    auto entry = std::make_shared<SceneEntry>();
    entry->build = std::move(builder);
    scenes_[name] = std::move(entry);
}

void Engine::RegisterPreparedScene(const std::string& name, ScenePreparer prepare, PreparedSceneBuilder build) {
    auto entry = std::make_shared<SceneEntry>();
    entry->prepare = std::move(prepare);
    entry->preparedBuild = std::move(build);
    scenes_[name] = std::move(entry);
}

bool Engine::HasScene(const std::string& name) const { return scenes_.count(name) != 0; }

std::vector<std::string> Engine::SceneNames() const {
    std::vector<std::string> out;
    for (auto& [k, v] : scenes_) out.push_back(k);
    return out;
}

void Engine::LoadScene(const std::string& name) {
    if (!HasScene(name)) throw std::runtime_error("unknown scene: \"" + name + "\"");
    if (inFrame_) {
        // Tearing a scene down under a running Update would pull objects
        // from under their callers; switch at the end of the frame instead.
        pendingSceneLoad_ = name;
        return;
    }
    ActivateScene(name);
}

std::shared_ptr<AsyncOperation> Engine::LoadSceneAsync(const std::string& name) {
    auto it = scenes_.find(name);
    if (it == scenes_.end()) throw std::runtime_error("unknown scene: \"" + name + "\"");
    AbandonAsyncLoad("replaced by a load of \"" + name + "\"");
    auto load = std::make_shared<PendingLoad>();
    load->op = std::make_shared<AsyncOperation>();
    load->op->scene_ = name;
    load->entry = it->second;
    if (!load->entry->prepare) {
        load->ready = true;  // nothing to do before the objects are made
    } else {
        // The load owns its worker and joins it when it goes, so the raw
        // pointer outlives the thread.
        PendingLoad* p = load.get();
        load->worker = std::thread([p] {
            try {
                p->prepared = p->entry->prepare();
            } catch (const std::exception& e) {
                p->error = e.what();
            } catch (...) {
                p->error = "the scene's preparation failed";
            }
            p->ready.store(true, std::memory_order_release);
        });
    }
    asyncLoad_ = load;
    return load->op;
}

void Engine::AbandonAsyncLoad(const std::string& why) {
    if (!asyncLoad_) return;
    asyncLoad_->op->error_ = why;
    asyncLoad_.reset();
}

void Engine::TearDownScene(int sceneId) {
    EachModule(modules_, [&](EngineModule* m) { m->SceneUnloading(sceneId); });
    std::vector<GameObject*> roots;
    for (auto& o : objects_)
        if (!o->destroyed_ && !o->transform_.parent_ && o->sceneId_ == sceneId) roots.push_back(o.get());
    {
        const Underway held(compactHeld_);
        for (GameObject* r : roots)
            if (!r->destroyed_) DestroyNow(r);
    }
    if (compactHeld_ == 0) CompactObjects();
}

void Engine::ActivateScene(const std::string& name, std::shared_ptr<const void> prepared) {
    const AtWork atWork(this);
    const std::shared_ptr<SceneEntry> entry = scenes_.at(name);
    // Prepared before the teardown: a scene whose data is refused leaves the
    // old one standing.
    if (entry->prepare && !prepared) prepared = entry->prepare();
    TearDownScene(activeSceneId_);
    activeScene_ = name;
    activeSceneId_ = nextSceneId_++;
    BeginBuild();
    try {
        if (entry->preparedBuild) entry->preparedBuild(*this, prepared);
        else entry->build(*this);
    } catch (...) {
        EndBuild();
        throw;
    }
    EndBuild();
}

void Engine::PumpAsyncLoad() {
    if (!asyncLoad_) return;
    const std::shared_ptr<PendingLoad> load = asyncLoad_;
    AsyncOperation& op = *load->op;
    if (!awaitScenePreparation && !load->ready.load(std::memory_order_acquire)) return;
    if (load->worker.joinable()) load->worker.join();
    if (!load->error.empty()) {
        AbandonAsyncLoad(load->error);
        return;
    }
    op.progress_ = 0.9f;
    if (!op.allowSceneActivation) return;
    asyncLoad_.reset();
    try {
        ActivateScene(op.scene_, load->prepared);
    } catch (const std::exception& e) {
        // The old scene is gone by now; leave no half-built one behind.
        TearDownScene(activeSceneId_);
        op.error_ = e.what();
        return;
    }
    op.progress_ = 1.f;
    op.done_ = true;
}

// ----------------------------------------------------------------- the loop

template <class F>
void Engine::ForEachBehaviour(int hook, F&& f) {
    // Only the behaviours whose class overrides the hook, in creation order.
    // Components added during the pass wait for the next frame (and their Start).
    const std::vector<uint32_t>& slots = hookSlots_[hook];
    const size_t n = slots.size();
    for (size_t k = 0; k < n; ++k) {
        Component* c = behaviours_[slots[k]];
        if (c && c->started_ && c->enableCalled_ && !c->destroyed_) f(c);
    }
}

void Engine::RunStarts() {
    if (pendingStart_.empty()) return;
    std::vector<std::weak_ptr<Component>> batch;
    batch.swap(pendingStart_);
    for (auto& w : batch) {
        auto c = w.lock();
        if (!c || c->destroyed_) continue;
        c->queuedStart_ = false;
        if (c->started_) continue;
        if (c->enableCalled_) {
            c->started_ = true;
            c->Start();
        }
        // A disabled or inactive one is queued again when it is enabled.
    }
}

void Engine::Frame(float dt) {
    const AtWork atWork(this);
    inFrame_ = true;
    if (dt < 0.f) dt = 0.f;

    const float scaled = dt * time_.timeScale_;
    time_.unscaledDeltaTime_ = dt;
    time_.deltaTime_ = scaled;
    time_.time_ += scaled;
    time_.unscaledTime_ += dt;

    EachModule(modules_, [&](EngineModule* m) { m->BeginFrame(scaled, dt); });
    RunStarts();

    time_.fixedAccumulator_ += scaled;
    const double step = time_.fixedDeltaTime;
    int steps = 0;
    while (step > 0 && time_.fixedAccumulator_ + 1e-9 >= step && steps < maxFixedStepsPerFrame) {
        time_.inFixed_ = true;
        ForEachBehaviour(kFixedUpdateList, [](Component* c) { c->FixedUpdate(); });
        EachModule(modules_, [&](EngineModule* m) { m->FixedStep(static_cast<float>(step)); });
        time_.inFixed_ = false;
        time_.fixedAccumulator_ -= step;
        ++time_.fixedSteps_;
        ++steps;
    }
    if (steps == maxFixedStepsPerFrame && time_.fixedAccumulator_ > step) time_.fixedAccumulator_ = 0.0;

    ForEachBehaviour(kUpdateList, [](Component* c) { c->Update(); });
    EachModule(modules_, [&](EngineModule* m) { m->Update(scaled, dt); });
    scheduler_->RunDueCalls();
    scheduler_->RunFrameRoutines();
    ForEachBehaviour(kLateUpdateList, [](Component* c) { c->LateUpdate(); });
    EachModule(modules_, [&](EngineModule* m) { m->LateUpdate(scaled, dt); });
    EachModule(modules_, [&](EngineModule* m) { m->Render(); });
    scheduler_->RunEndOfFrameRoutines();
    ProcessDestroys();

    if (!pendingSceneLoad_.empty()) {
        std::string name;
        name.swap(pendingSceneLoad_);
        inFrame_ = false;
        ActivateScene(name);
        inFrame_ = true;
    }
    inFrame_ = false;
    PumpAsyncLoad();

    // Compact the behaviour list; slots follow. Most frames destroy nothing.
    if (behaviourHoles_) {
        behaviourHoles_ = false;
        size_t w = 0;
        for (size_t i = 0; i < behaviours_.size(); ++i) {
            if (Component* c = behaviours_[i]) {
                c->slot_ = w;
                behaviours_[w++] = c;
            }
        }
        behaviours_.resize(w);
        for (auto& list : hookSlots_) list.clear();
        for (size_t i = 0; i < w; ++i)
            for (int k = 0; k < kHookKinds; ++k)
                if (behaviours_[i]->hooks_ & (1 << k)) hookSlots_[k].push_back(static_cast<uint32_t>(i));
    }

    ++time_.frameCount_;
}

void Engine::RunFor(float seconds) {
    const double end = time_.unscaledTime_ + seconds - 1e-6;
    while (time_.unscaledTime_ < end && !quitRequested_) Frame(time_.headlessFrameTime);
}

}  // namespace vt
