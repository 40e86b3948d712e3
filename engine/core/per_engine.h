#pragma once
// One object of a class per engine, reached through a static of that class.
//
// A game keeps a few survivors behind a static `instance` (the language, the
// object pool, ...). Two engines alive in one process (tests, benchmarks,
// simulated matches) must not see each other's, so the static holds only a
// slot number and the object itself sits in the engine's slot table:
//
//   class Pool : public Component {
//   public:
//       static PerEngine<Pool> instance;    // Pool.cpp: PerEngine<Pool> Pool::instance;
//       void Awake() override { instance.Set(engine(), this); }
//       void OnDestroy() override { instance.Clear(engine(), this); }
//   };
//   if (Pool* p = Pool::instance) ...      // the current engine's, or nullptr
//
// Reading `instance` gives the object of the current engine (Engine::Current():
// the one whose frame, scene load, prefab build or destroy is running). Code
// that holds an engine of its own, or runs on another thread, asks with Of().
// Slots are written on the engine's own thread only.

namespace vt {

class Engine;

namespace detail {
// A fresh slot number; ends the program when the engine's table is full
// (a fixed handful of classes use it, all known when it is built).
int NewSingletonSlot();
// What the current engine holds in the slot; nullptr without an engine.
void* CurrentSingleton(int slot);
void* SingletonOf(const Engine& engine, int slot);
void SetSingleton(Engine& engine, int slot, void* object);
}  // namespace detail

template <class T>
class PerEngine {
public:
    PerEngine() : slot_(detail::NewSingletonSlot()) {}
    PerEngine(const PerEngine&) = delete;
    PerEngine& operator=(const PerEngine&) = delete;

    // The current engine's object, or nullptr.
    T* get() const { return static_cast<T*>(detail::CurrentSingleton(slot_)); }
    operator T*() const { return get(); }
    T* operator->() const { return get(); }

    // The object of this engine, or nullptr.
    T* Of(const Engine& engine) const { return static_cast<T*>(detail::SingletonOf(engine, slot_)); }
    // Makes object this engine's (nullptr empties the slot).
    void Set(Engine& engine, T* object) const { detail::SetSingleton(engine, slot_, object); }
    // Empties this engine's slot if it still holds object.
    void Clear(Engine& engine, const T* object) const {
        if (Of(engine) == object) Set(engine, nullptr);
    }

private:
    int slot_;
};

}  // namespace vt
