#pragma once
// The boot scene, the first a window opens, and the scene loader's template.
//
// "Boot" holds:
//   "Localization"  the language component (survives), with the boot logos
//                   and the transition's title wired in
//   "SceneLoader"   instantiated from its template (survives)
//   "BootCanvas"    the title in the current language (one logo per
//                   language, Localization shows one) and the loading bar
//                   with Loading, 0..100, and its percentage
// The template "Prefabs/SceneLoader" is a screen-space canvas above every
// other one, carrying SceneLoader; its children are the input blocker and
// "Transition" (Animator with states "Cover" and "Uncover" behind the
// triggers "Start" and "End", Transition, the curtain with the title).

namespace vt {
class Engine;
}

namespace vt::content {

// Registers the scene "Boot" and the template "Prefabs/SceneLoader".
void RegisterBootScene(Engine& engine);

}  // namespace vt::content
