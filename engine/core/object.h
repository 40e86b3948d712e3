#pragma once
// Objects, transforms, components and the weak handles that point at them.
//
// Objects are owned by the Engine and live until a deferred destroy at the
// end of a frame; components are owned by their object. Everything that keeps
// a pointer across frames holds a Ref<T>, which reads empty once the target is
// destroyed.

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "engine/core/math.h"

namespace vt {

class Engine;
class GameObject;
class Component;
class Collider;        // engine/physics
struct Collision;      // engine/physics
class Routine;         // engine/schedule

namespace detail {
// dynamic_cast<T*>(c), remembered per dynamic type (defined below Component).
template <class T>
T* ComponentCast(Component* c);
// The optional hooks (Component::HookBits) class T overrides (defined below Component).
template <class T>
constexpr uint16_t OverriddenHooks();
}  // namespace detail

// A weak handle to an object or component: empty once the target is destroyed.
template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* p);  // defined below: needs the target's shared owner
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Ref(const Ref<U>& o) : ptr_(o.weak()), raw_(ptr_.lock().get()) {}

    // The target, or nullptr once it has been destroyed.
    T* get() const {
        // The pointer is kept beside the weak handle: asking the handle for it
        // (lock) costs two atomic read-modify-writes, and game code reads its
        // references many times a frame. The engine owns the target, so
        // holding no share of it while the caller uses it is what lock()
        // gave too once its temporary was gone.
        return ptr_.expired() ? nullptr : raw_;
    }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    bool operator==(const Ref& o) const { return get() == o.get(); }
    bool operator==(const T* p) const { return get() == p; }
    void reset() {
        ptr_.reset();
        raw_ = nullptr;
    }
    const std::weak_ptr<T>& weak() const { return ptr_; }
    explicit Ref(std::weak_ptr<T> w) : ptr_(std::move(w)), raw_(ptr_.lock().get()) {}

private:
    std::weak_ptr<T> ptr_;
    T* raw_ = nullptr;  // what ptr_ points at; read only while ptr_ has not expired
};

// Bumped whenever any object gains or loses a component, changes parent or
// goes away: lets a module keep a flat copy of a hierarchy (and its raw
// pointers) for as long as the number stays the same.
uint64_t HierarchyVersion();
void HierarchyChanged();

// Hears of one transform's own changes (position, rotation, scale, parent),
// as they happen: lets a module keep results made from a few transforms
// without looking at every one of them each frame (the UI's layout).
class TransformWatcher {
public:
    virtual void TransformChanged() = 0;

protected:
    ~TransformWatcher() = default;
};

// Position, rotation and scale of an object, local to its parent.
class Transform {
public:
    explicit Transform(GameObject& owner) : owner_(owner) {}

    GameObject& gameObject() const { return owner_; }

    // Local values, relative to the parent (world values for a root).
    Vec3 localPosition() const { return localPosition_; }
    Quat localRotation() const { return localRotation_; }
    Vec3 localScale() const { return localScale_; }
    void SetLocalPosition(const Vec3& p);
    void SetLocalRotation(const Quat& q);
    void SetLocalScale(const Vec3& s);
    Vec3 localEulerAngles() const { return EulerAngles(localRotation_); }
    void SetLocalEulerAngles(const Vec3& deg) { SetLocalRotation(Euler(deg)); }

    // World values.
    // Inline: most objects the physics and AI ask about are roots.
    Vec3 position() const { return parent_ ? parent_->TransformPoint(localPosition_) : localPosition_; }
    Quat rotation() const { return parent_ ? parent_->rotation() * localRotation_ : localRotation_; }
    Vec3 lossyScale() const { return parent_ ? parent_->lossyScale() * localScale_ : localScale_; }
    void SetPosition(const Vec3& p);
    void SetRotation(const Quat& q);
    Vec3 eulerAngles() const { return EulerAngles(rotation()); }
    void SetEulerAngles(const Vec3& deg) { SetRotation(Euler(deg)); }

    // Unit axes of the object in world space.
    Vec3 forward() const { return rotation() * Vec3(0, 0, 1); }
    Vec3 right() const { return rotation() * Vec3(1, 0, 0); }
    Vec3 up() const { return rotation() * Vec3(0, 1, 0); }

    // Local-to-world matrix.
    Mat4 localToWorld() const;
    // Maps a point from this object's space to world space.
    Vec3 TransformPoint(const Vec3& local) const;
    // Maps a world point into this object's space.
    Vec3 InverseTransformPoint(const Vec3& world) const;
    // Maps a direction (no scale) from local to world space.
    Vec3 TransformDirection(const Vec3& local) const { return rotation() * local; }

    // Moves by a world-space offset.
    void Translate(const Vec3& worldDelta) { SetPosition(position() + worldDelta); }
    // Turns so +Z faces a world point.
    void LookAt(const Vec3& worldPoint, const Vec3& up = Vec3(0, 1, 0));

    // Parent, or nullptr for a root.
    Transform* parent() const { return parent_; }
    // Re-parents; with keepWorld the world position, rotation and scale stay put.
    void SetParent(Transform* parent, bool keepWorld = true);
    int childCount() const { return static_cast<int>(children_.size()); }
    Transform* GetChild(int index) const;
    // First direct child with this name, or nullptr.
    Transform* Find(const std::string& name) const;
    // The topmost ancestor (this for a root).
    Transform* root();

    // Bumped whenever this transform or an ancestor changes: lets the
    // physics and renderer skip objects that did not move.
    uint64_t version() const {
        uint64_t v = version_;
        for (const Transform* p = parent_; p; p = p->parent_) v = v < p->version_ ? p->version_ : v;
        return v;
    }
    // The one watcher of this transform's own changes, or nullptr; it must
    // outlive the watch or end it.
    void SetWatcher(TransformWatcher* w) { watcher_ = w; }
    TransformWatcher* watcher() const { return watcher_; }

private:
    friend class GameObject;
    friend class Engine;
    void Touch();
    GameObject& owner_;
    Vec3 localPosition_{0};
    Quat localRotation_{1, 0, 0, 0};
    Vec3 localScale_{1};
    Transform* parent_ = nullptr;
    std::vector<Transform*> children_;
    uint64_t version_ = 1;
    TransformWatcher* watcher_ = nullptr;
};

// A named thing in a scene: tag, layer, active flag, transform, components.
class GameObject : public std::enable_shared_from_this<GameObject> {
public:
    GameObject(Engine& engine, std::string name);
    ~GameObject();
    GameObject(const GameObject&) = delete;
    GameObject& operator=(const GameObject&) = delete;

    Engine& engine() const { return engine_; }
    Transform& transform() { return transform_; }
    const Transform& transform() const { return transform_; }

    const std::string& name() const { return name_; }
    void SetName(std::string n) { name_ = std::move(n); }
    const std::string& tag() const { return tag_; }
    void SetTag(std::string t) { tag_ = std::move(t); }
    // Lengths first: trigger handlers compare tags every physics step, and
    // most comparisons fail on the length alone.
    bool CompareTag(std::string_view t) const {
        return tag_.size() == t.size() && std::char_traits<char>::compare(tag_.data(), t.data(), t.size()) == 0;
    }
    bool CompareTag(const char* t) const { return t && CompareTag(std::string_view(t)); }
    int layer() const { return layer_; }
    void SetLayer(int layer);

    bool activeSelf() const { return activeSelf_; }
    // Its own flag and every ancestor's (inline: the physics asks per event).
    bool activeInHierarchy() const {
        for (const Transform* t = &transform_; t; t = t->parent_)
            if (!t->owner_.activeSelf_) return false;
        return !destroyed_;
    }
    // Activates or deactivates; components get OnEnable/OnDisable.
    void SetActive(bool active);

    // True once a destroy has been requested (the object still exists until
    // the end of the frame).
    bool destroyRequested() const { return destroyRequested_; }
    // Scene this object belongs to (0 for the survivors' scene).
    int sceneId() const { return sceneId_; }

    // Adds a component; Awake/OnEnable run now, or when the object (or the
    // build batch it is part of) becomes live.
    template <class T, class... Args>
    T* AddComponent(Args&&... args) {
        auto c = std::make_shared<T>(std::forward<Args>(args)...);
        T* raw = c.get();
        raw->hooks_ = detail::OverriddenHooks<T>();
        Attach(std::move(c));
        return raw;
    }
    // First component of type T (or derived), or nullptr.
    template <class T>
    T* GetComponent() const {
        for (auto& c : components_)
            if (auto* t = detail::ComponentCast<T>(c.get())) return t;
        return nullptr;
    }
    // First component of type T on this object or its descendants (active
    // or not), depth first.
    template <class T>
    T* GetComponentInChildren() {
        if (auto* t = GetComponent<T>()) return t;
        for (Transform* ch : transform_.children_)
            if (auto* t = ch->gameObject().GetComponentInChildren<T>()) return t;
        return nullptr;
    }
    // All components of type T on this object and its descendants.
    template <class T>
    void GetComponentsInChildren(std::vector<T*>& out) {
        for (auto& c : components_)
            if (auto* t = detail::ComponentCast<T>(c.get())) out.push_back(t);
        for (Transform* ch : transform_.children_) ch->gameObject().GetComponentsInChildren<T>(out);
    }
    // First component of type T on this object or an ancestor.
    template <class T>
    T* GetComponentInParent() {
        for (Transform* t = &transform_; t; t = t->parent())
            if (auto* c = t->gameObject().GetComponent<T>()) return c;
        return nullptr;
    }
    const std::vector<std::shared_ptr<Component>>& components() const { return components_; }
    // Every optional hook (Component::HookBits) some component of this
    // object has ever overridden: a clear bit means no component wants it.
    uint16_t componentHooks() const { return hooks_; }
    // The components that override a trigger or collision hook, in
    // component order: the physics events walk these, not every component.
    const std::vector<Component*>& physicsListeners() const { return physicsListeners_; }

    // A weak handle to this object.
    Ref<GameObject> ref() { return Ref<GameObject>(weak_from_this()); }

private:
    friend class Engine;
    friend class Transform;
    friend class Component;
    void Attach(std::shared_ptr<Component> c);
    void PropagateActive(bool nowActive);

    Engine& engine_;
    std::string name_;
    std::string tag_ = "Untagged";
    int layer_ = 0;
    bool activeSelf_ = true;
    bool destroyRequested_ = false;
    bool destroyed_ = false;
    int sceneId_ = 0;
    uint16_t hooks_ = 0;
    Transform transform_;
    std::vector<std::shared_ptr<Component>> components_;
    std::vector<Component*> physicsListeners_;
};

// Identifies a member function for delayed calls, so that cancelling by
// method finds every pending call of it.
struct MethodKey {
    const std::type_info* type = nullptr;
    unsigned char bytes[2 * sizeof(void*)] = {};
    bool operator==(const MethodKey& o) const {
        return type == o.type && std::memcmp(bytes, o.bytes, sizeof bytes) == 0;
    }
    template <class T>
    static MethodKey Of(void (T::*m)()) {
        static_assert(sizeof(m) <= sizeof(MethodKey::bytes));
        MethodKey k;
        k.type = &typeid(T);
        std::memcpy(k.bytes, &m, sizeof(m));
        return k;
    }
};

// Behaviour attached to an object. Hooks run in the order of the engine's
// lifecycle: Awake, OnEnable, Start, then per frame FixedUpdate, Update,
// LateUpdate; trigger and collision hooks after each physics step.
class Component : public std::enable_shared_from_this<Component> {
public:
    Component() = default;
    virtual ~Component() = default;
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;

    GameObject& gameObject() const { return *owner_; }
    Transform& transform() const { return owner_->transform(); }
    Engine& engine() const { return owner_->engine(); }
    const std::string& name() const { return owner_->name(); }
    const std::string& tag() const { return owner_->tag(); }
    bool CompareTag(std::string_view t) const { return owner_->CompareTag(t); }
    bool CompareTag(const char* t) const { return owner_->CompareTag(t); }

    bool enabled() const { return enabled_; }
    void SetEnabled(bool e);
    // Enabled and on an object that is active in the hierarchy.
    bool isActiveAndEnabled() const;

    template <class T>
    T* GetComponent() const { return owner_->GetComponent<T>(); }

    // A weak handle to this component.
    template <class T = Component>
    Ref<T> ref() {
        return Ref<T>(std::weak_ptr<T>(std::dynamic_pointer_cast<T>(shared_from_this())));
    }

    // Calls a method of this component after delay seconds of scaled time.
    template <class T>
    void Invoke(void (T::*m)(), float delay) {
        T* self = static_cast<T*>(this);
        ScheduleCall(MethodKey::Of(m), [self, m] { (self->*m)(); }, delay, -1.f);
    }
    // Calls a method after delay, then every interval seconds (scaled).
    template <class T>
    void InvokeRepeating(void (T::*m)(), float delay, float interval) {
        T* self = static_cast<T*>(this);
        ScheduleCall(MethodKey::Of(m), [self, m] { (self->*m)(); }, delay, interval);
    }
    // Removes every pending call of this method on this component.
    template <class T>
    void CancelInvoke(void (T::*m)()) {
        const MethodKey key = MethodKey::Of(m);
        CancelCalls(&key);
    }
    // Removes every pending call on this component.
    void CancelInvoke() { CancelCalls(nullptr); }
    // True while a call of this method is pending.
    template <class T>
    bool IsInvoking(void (T::*m)()) const { return HasCalls(MethodKey::Of(m)); }

    // Starts a routine owned by this component; it dies with the component
    // and stops when the object is deactivated.
    void StartCoroutine(Routine&& r);
    void StopAllCoroutines();

    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void FixedUpdate() {}
    virtual void Update() {}
    virtual void LateUpdate() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    virtual void OnTriggerEnter(Collider&) {}
    virtual void OnTriggerStay(Collider&) {}
    virtual void OnTriggerExit(Collider&) {}
    virtual void OnCollisionEnter(const Collision&) {}
    virtual void OnCollisionExit(const Collision&) {}

    // The optional hooks a component's class overrides, as bits, set by
    // AddComponent from the class it creates; the frame loop and the
    // physics events use it to skip calls that would do nothing.
    enum HookBits : uint16_t {
        kHookFixedUpdate = 1 << 0,
        kHookUpdate = 1 << 1,
        kHookLateUpdate = 1 << 2,
        kHookTriggerEnter = 1 << 3,
        kHookTriggerStay = 1 << 4,
        kHookTriggerExit = 1 << 5,
        kHookCollisionEnter = 1 << 6,
        kHookCollisionExit = 1 << 7,
        kPhysicsHooks = kHookTriggerEnter | kHookTriggerStay | kHookTriggerExit | kHookCollisionEnter |
                        kHookCollisionExit,
    };
    uint16_t overriddenHooks() const { return hooks_; }

private:
    friend class GameObject;
    friend class Engine;
    friend class Scheduler;
    void ScheduleCall(const MethodKey& key, std::function<void()> fn, float delay, float interval);
    void CancelCalls(const MethodKey* key);
    bool HasCalls(const MethodKey& key) const;

    GameObject* owner_ = nullptr;
    bool enabled_ = true;
    bool awoken_ = false;
    bool started_ = false;
    bool enableCalled_ = false;  // OnEnable ran and OnDisable has not
    bool destroyed_ = false;
    bool queuedStart_ = false;
    uint64_t order_ = 0;         // creation order, for deterministic dispatch
    size_t slot_ = 0;            // index in the engine's behaviour list
    uint16_t hooks_ = 0xFFFF;    // HookBits; AddComponent sets its class's
};

namespace detail {
// A hook that T (or a class between it and Component) declares is named as
// that class's member, so its member pointer's type names that class; an
// inherited one keeps Component's type. Decided when the code is compiled,
// by the exact type AddComponent creates. A hook T declares where it cannot
// be named from here (private, or overloaded) counts as overridden: calling
// it is always right, skipping it only when it is surely the empty one.
template <class T>
constexpr uint16_t OverriddenHooks() {
    uint16_t h = 0;
    if (!requires { { &T::FixedUpdate } -> std::same_as<decltype(&Component::FixedUpdate)>; })
        h |= Component::kHookFixedUpdate;
    if (!requires { { &T::Update } -> std::same_as<decltype(&Component::Update)>; }) h |= Component::kHookUpdate;
    if (!requires { { &T::LateUpdate } -> std::same_as<decltype(&Component::LateUpdate)>; })
        h |= Component::kHookLateUpdate;
    if (!requires { { &T::OnTriggerEnter } -> std::same_as<decltype(&Component::OnTriggerEnter)>; })
        h |= Component::kHookTriggerEnter;
    if (!requires { { &T::OnTriggerStay } -> std::same_as<decltype(&Component::OnTriggerStay)>; })
        h |= Component::kHookTriggerStay;
    if (!requires { { &T::OnTriggerExit } -> std::same_as<decltype(&Component::OnTriggerExit)>; })
        h |= Component::kHookTriggerExit;
    if (!requires { { &T::OnCollisionEnter } -> std::same_as<decltype(&Component::OnCollisionEnter)>; })
        h |= Component::kHookCollisionEnter;
    if (!requires { { &T::OnCollisionExit } -> std::same_as<decltype(&Component::OnCollisionExit)>; })
        h |= Component::kHookCollisionExit;
    return h;
}

// A failed dynamic_cast costs a string compare per base class it rules out
// (type names are compared, not only type_info addresses), and the UI layout
// asks every object for its Canvas and RectTransform several times a frame.
// The answer depends only on the component's dynamic type, so it is kept per
// target type in a small thread-local table keyed by that type: the offset
// from the Component to its T, or "no". A full table falls back to the cast.
struct CastSlot {
    const std::type_info* type;  // nullptr: free
    std::ptrdiff_t offset;       // kNoCast: not a T
};
inline constexpr std::ptrdiff_t kNoCast = PTRDIFF_MIN;
inline constexpr size_t kCastSlots = 128;  // power of two; far more component types than a game has

template <class T>
T* ComponentCast(Component* c) {
    if constexpr (std::is_same_v<std::remove_cv_t<T>, Component>) {
        return c;
    } else {
        if (!c) return nullptr;
        const std::type_info* dyn = &typeid(*c);
        // The common hit: the component is exactly a T.
        if constexpr (std::is_convertible_v<T*, Component*>)
            if (dyn == &typeid(T)) return static_cast<T*>(c);
        thread_local CastSlot slots[kCastSlots];  // trivially constructed: no guard on access
        size_t h = (reinterpret_cast<uintptr_t>(dyn) >> 4) & (kCastSlots - 1);
        for (size_t k = 0; k < kCastSlots; ++k, h = (h + 1) & (kCastSlots - 1)) {
            CastSlot& s = slots[h];
            if (s.type == dyn)
                return s.offset == kNoCast ? nullptr
                                           : reinterpret_cast<T*>(reinterpret_cast<char*>(c) + s.offset);
            if (!s.type) {
                T* t = dynamic_cast<T*>(c);
                s.type = dyn;
                s.offset = t ? reinterpret_cast<char*>(const_cast<std::remove_cv_t<T>*>(t)) - reinterpret_cast<char*>(c)
                             : kNoCast;
                return t;
            }
        }
        return dynamic_cast<T*>(c);
    }
}
}  // namespace detail

template <class T>
Ref<T>::Ref(T* p) {
    if (!p) return;
    if constexpr (std::is_base_of_v<GameObject, T>) {
        ptr_ = std::static_pointer_cast<T>(p->shared_from_this());
    } else {
        ptr_ = std::dynamic_pointer_cast<T>(p->shared_from_this());
    }
    raw_ = ptr_.lock().get();
}

}  // namespace vt
