#pragma once
// Role assignment, once when a level is created: shuffles the hider spawn
// points, draws display names, moves the player's actor to its spawn,
// creates the AI seeker or the AI hiders from their templates, and sets
// the main camera's culling mask for the role.

#include <string>
#include <vector>

#include "engine/core/object.h"

namespace vt {

// The name labels' colours: the hiders' blue and the seeker's red, light
// enough to stand at better than 4.5:1 against the labels' black outline
// (pure blue manages 2.4:1).
inline constexpr Color kHiderNameColor{0.30f, 0.55f, 1.f, 1.f};
inline constexpr Color kSeekerNameColor{1.f, 0.32f, 0.30f, 1.f};

class IdentityManage : public Component {
public:
    Ref<GameObject> seekerPositions;               // the seeker's spawn point
    std::vector<Ref<GameObject>> hiderPositions;   // hider spawn points, n of them
    // The same array as hiderPositions, shuffled in place.
    std::vector<Ref<GameObject>>* mixPositions = nullptr;
    Ref<GameObject> player;                        // "Player" when the scene leaves it empty
    std::string seekerPath = "Prefabs/Seeker";
    std::string hiderPath = "Prefabs/Hider";
    std::vector<std::string> nameLibraryEn;        // 107 names
    std::vector<std::string> nameLibraryZh;        // 92 names
    // The library in use (the array itself: drawing reorders it).
    std::vector<std::string>* mixNames = nullptr;
    std::vector<std::string> AINames;              // element i names the actor at shuffled point i

    IdentityManage();
    void Awake() override;

    // Fisher-Yates over mixPositions.
    void SufflePosition();
    void SwapGameobject(int i, int j);
    // Draws count names from mixNames without repeats.
    void GetAINames(int count);
    void SwapName(int a, int b);
    GameObject* CreateHider(GameObject& point, const std::string& displayName);
    GameObject* CreateSeeker(GameObject& point, const std::string& displayName);

    static const std::vector<std::string>& EnglishNames();
    static const std::vector<std::string>& ChineseNames();

private:
    void SetCullingMask(int mask);
};

}  // namespace vt
