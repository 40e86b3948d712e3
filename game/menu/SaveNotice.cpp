#include "game/menu/SaveNotice.h"

#include "engine/core/engine.h"
#include "engine/prefs/prefs.h"
#include "game/menu/Localization.h"
#include "game/menu/TextTable.h"

namespace vt {

namespace {

// Marks an engine whose player has been told: once a run, whatever the scene.
struct SaveNoticeTold : EngineModule {};

TextId TextFor(Prefs::NotSaved why) {
    switch (why) {
        case Prefs::NotSaved::InUse: return TextId::SaveInUse;
        case Prefs::NotSaved::ReadOnly: return TextId::SaveReadOnly;
        case Prefs::NotSaved::DiskFull: return TextId::SaveDiskFull;
        default: return TextId::SaveFailed;
    }
}

}  // namespace

bool SaveNotice::Shown(Engine& engine) { return engine.GetModule<SaveNoticeTold>() != nullptr; }

void SaveNotice::Start() {
    if (GameObject* p = panel.get()) p->SetActive(false);
    ShowIfNotSaving();
}

// The disk may fill during play: the store's state is looked at each frame.
void SaveNotice::Update() { ShowIfNotSaving(); }

void SaveNotice::ShowIfNotSaving() {
    Engine& e = engine();
    Prefs* prefs = e.GetModule<Prefs>();
    if (!prefs || prefs->notSaved() == Prefs::NotSaved::No || Shown(e)) return;
    e.EmplaceModule<SaveNoticeTold>();
    GameObject* p = panel.get();
    Text* t = text.get();
    if (!p || !t) return;
    t->SetText(std::string(TextTable::Of(e).Get(TextFor(prefs->notSaved()), Localization::Current())));
    p->SetActive(true);
    // Real time: the notice fades on a paused screen too.
    if (auto* img = p->GetComponent<Image>())
        DoFade(*img, 0.f, 0.6f).SetDelay(showSeconds).SetUpdate(true).SetLink(*p);
    DoFade(*t, 0.f, 0.6f).SetDelay(showSeconds).SetUpdate(true).SetLink(*p).OnComplete([w = panel] {
        if (GameObject* o = w.get()) o->SetActive(false);
    });
}

}  // namespace vt
