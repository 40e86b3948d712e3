/*
 * Keeps the object tree consistent: a Transform stores local values and derives world values by
 * walking up its parents, so setters in world space convert into the parent's space first. Each
 * change to a transform ends in Touch, which stamps a new version and then tells the watcher.
 * Changes of parent or active flag compare the effective active state before and after, and only a
 * real difference goes down the tree as engine callbacks. Component's delayed calls and routines
 * are handed to the engine's scheduler, with the component as their owner.
 */
#include "engine/core/object.h"

#include <algorithm>
#include <atomic>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/engine.h"
#include "engine/schedule/schedule.h"

namespace vt {

namespace {
// One counter for every transform, so a version compares across objects.
uint64_t NextVersion() {
    // Starts at the version a fresh transform has, so the first touch gives 2 and already reads as
    // a change.
    static uint64_t counter = 1;
    return ++counter;
}
}  // namespace

namespace {
uint64_t g_hierarchyVersion = 1;
}  // namespace

uint64_t HierarchyVersion() { return g_hierarchyVersion; }
void HierarchyChanged() { ++g_hierarchyVersion; }

// ---------------------------------------------------------------- Transform

void Transform::Touch() {
    // Only this transform is stamped; descendants pick the change up because version() takes the
    // maximum along the parent chain. Their watchers are not told.
    version_ = NextVersion();
    if (watcher_) watcher_->TransformChanged();
}

void Transform::SetLocalPosition(const Vec3& p) { localPosition_ = p; Touch(); }
void Transform::SetLocalRotation(const Quat& q) { localRotation_ = glm::normalize(q); Touch(); }
void Transform::SetLocalScale(const Vec3& s) { localScale_ = s; Touch(); }

Mat4 Transform::localToWorld() const {
    // Scale applies first, then rotation, then translation: with scale 2, a yaw of 90 and position
    // (0, 0, 5), local (1, 0, 0) becomes (2, 0, 0), then (0, 0, -2), then (0, 0, 3).
    Mat4 m = glm::translate(Mat4(1.f), localPosition_) * glm::mat4_cast(localRotation_) *
             glm::scale(Mat4(1.f), localScale_);
    return parent_ ? parent_->localToWorld() * m : m;
}

// Level by level (scale, turn, move) instead of through 4x4 matrices: the
// same map, at a fraction of the cost, and the physics and AI ask for world
// positions many times a frame.
Vec3 Transform::TransformPoint(const Vec3& local) const {
    const Vec3 p = localPosition_ + localRotation_ * (localScale_ * local);
    return parent_ ? parent_->TransformPoint(p) : p;
}

Vec3 Transform::InverseTransformPoint(const Vec3& world) const {
    // Needs a nonzero scale on each axis up the chain, or the matrix has no inverse.
    return Vec3(glm::inverse(localToWorld()) * Vec4(world, 1.f));
}

void Transform::SetPosition(const Vec3& p) {
    localPosition_ = parent_ ? parent_->InverseTransformPoint(p) : p;
    Touch();
}

void Transform::SetRotation(const Quat& q) {
    // World rotation is parent times local, so the parent's inverse goes on the left.
    localRotation_ = glm::normalize(parent_ ? glm::inverse(parent_->rotation()) * q : q);
    Touch();
}

void Transform::LookAt(const Vec3& worldPoint, const Vec3& up) {
    const Vec3 d = worldPoint - position();
    if (glm::length(d) > 1e-6f) SetRotation(LookRotation(d, up));
}

void Transform::SetParent(Transform* parent, bool keepWorld) {
    if (parent == parent_ || parent == this) return;
    // A cycle would make the walks up the parents, such as root(), loop forever.
    for (Transform* p = parent; p; p = p->parent_)
        if (p == this) return;  // would make a cycle

    // Read before relinking, since all four values depend on the old parent chain.
    const bool wasActive = owner_.activeInHierarchy();
    const Vec3 pos = position();
    const Quat rot = rotation();
    const Vec3 scale = lossyScale();

    if (parent_) {
        auto& sib = parent_->children_;
        sib.erase(std::remove(sib.begin(), sib.end(), this), sib.end());
    }
    parent_ = parent;
    if (parent_) parent_->children_.push_back(this);
    HierarchyChanged();

    if (keepWorld) {
        SetPosition(pos);
        SetRotation(rot);
        // Divides axis by axis: world scale 2 under a parent scale of 4 gives local 0.5. A zero
        // parent axis keeps the world value instead of dividing by zero.
        const Vec3 ps = parent_ ? parent_->lossyScale() : Vec3(1.f);
        localScale_ = Vec3(ps.x != 0 ? scale.x / ps.x : scale.x, ps.y != 0 ? scale.y / ps.y : scale.y,
                           ps.z != 0 ? scale.z / ps.z : scale.z);
    }
    // Still needed after the setters above: the scale was written directly, and without keepWorld
    // nothing has been stamped yet.
    Touch();

    const bool nowActive = owner_.activeInHierarchy();
    if (wasActive != nowActive) owner_.PropagateActive(nowActive);
}

Transform* Transform::GetChild(int index) const {
    if (index < 0 || index >= static_cast<int>(children_.size())) return nullptr;
    return children_[static_cast<size_t>(index)];
}

Transform* Transform::Find(const std::string& name) const {
    for (Transform* c : children_)
        if (c->owner_.name() == name) return c;
    return nullptr;
}

Transform* Transform::root() {
    Transform* t = this;
    while (t->parent_) t = t->parent_;
    return t;
}

// --------------------------------------------------------------- GameObject

GameObject::GameObject(Engine& engine, std::string name)
    : engine_(engine), name_(std::move(name)), transform_(*this) {}

GameObject::~GameObject() { HierarchyChanged(); }

void GameObject::SetLayer(int layer) { layer_ = std::clamp(layer, 0, 31); }

void GameObject::SetActive(bool active) {
    if (active == activeSelf_ || destroyed_) return;
    const bool was = activeInHierarchy();
    activeSelf_ = active;
    const bool now = activeInHierarchy();
    if (was != now) PropagateActive(now);
}

void GameObject::PropagateActive(bool nowActive) {
    if (nowActive)
        engine_.OnActivated(*this);
    else
        engine_.OnDeactivated(*this);
    // Copy: hooks may re-parent children.
    std::vector<Transform*> kids = transform_.children_;
    // A child switched off by its own flag was inactive before and stays so, hence its whole
    // subtree is skipped.
    for (Transform* c : kids)
        if (c->owner_.activeSelf_) c->owner_.PropagateActive(nowActive);
}

void GameObject::Attach(std::shared_ptr<Component> c) {
    Component* raw = c.get();
    // Set before Live, whose Awake and OnEnable may already use gameObject() or engine().
    raw->owner_ = this;
    components_.push_back(std::move(c));
    HierarchyChanged();
    engine_.Live(raw);
}

// ---------------------------------------------------------------- Component

void Component::SetEnabled(bool e) {
    if (e == enabled_ || destroyed_) return;
    enabled_ = e;
    // Before Awake, or on an inactive object, only the flag changes and no hook runs here.
    if (!awoken_ || !owner_->activeInHierarchy()) return;
    if (e) {
        engine().CallAwakeAndEnable(this);
    } else if (enableCalled_) {
        // Cleared before the hook, so code called from OnDisable no longer sees an enable
        // outstanding.
        enableCalled_ = false;
        OnDisable();
    }
}

bool Component::isActiveAndEnabled() const { return enabled_ && owner_ && owner_->activeInHierarchy(); }

void Component::ScheduleCall(const MethodKey& key, std::function<void()> fn, float delay, float interval) {
    engine().scheduler().Schedule(this, key, std::move(fn), delay, interval);
}

void Component::CancelCalls(const MethodKey* key) { engine().scheduler().Cancel(this, key); }

bool Component::HasCalls(const MethodKey& key) const { return engine().scheduler().Has(this, key); }

void Component::StartCoroutine(Routine&& r) {
    if (destroyed_ || !owner_->activeInHierarchy()) return;  // a routine needs a live object
    engine().scheduler().Start(this, std::move(r));
}

void Component::StopAllCoroutines() { engine().scheduler().StopAll(this); }

}  // namespace vt
