/*
 * Sets up the cast of a level in one pass when the component wakes. Awake shuffles the spawn
 * points, draws a name for each point, then reads the stored role and places the player and the AI
 * actors from those two lists. Index i ties a shuffled point to its name, so both lists must be
 * complete before the first actor is created. The shuffle and the draw work through the pointers
 * mixPositions and mixNames, which Awake has to set first.
 */
#include "game/match/IdentityManage.h"

#include <utility>

#include "engine/core/engine.h"
#include "engine/prefs/prefs.h"
#include "engine/random/random.h"
#include "engine/render/render.h"
#include "game/ai/HiderAI.h"
#include "game/ai/SeekerAI.h"
#include "game/menu/Localization.h"
#include "game/shared/profile.h"

namespace vt {

namespace {

// The label over an AI actor: its text shows the name, its renderer's own
// material colour tints it.
void DressLabel(GameObject* label, const std::string& displayName, const Color& tint) {
    // An actor whose label is not set simply goes without one; a label missing its text or its
    // renderer gets the other half.
    if (!label) return;
    if (TextMesh* text = label->GetComponent<TextMesh>()) text->SetText(displayName);
    if (MeshRenderer* r = label->GetComponent<MeshRenderer>()) r->material()->SetColor(tint);
}

}  // namespace

// Each instance takes its own copy of both lists, because drawing names reorders the library it
// draws from and the shared static lists must stay as written.
IdentityManage::IdentityManage() : nameLibraryEn(EnglishNames()), nameLibraryZh(ChineseNames()) {}

// The role picks one of two casts. With five hider points, a seeking player meets five AI hiders;
// a hiding player takes point 4, AI hiders take points 0 to 3, and name 4 goes to the AI seeker.
// Any other stored role moves and creates nobody and leaves the camera's mask alone.
void IdentityManage::Awake() {
    mixPositions = &hiderPositions;
    SufflePosition();
    // Every language but Chinese draws from the English library.
    mixNames = Localization::Current() == LanguageType::Chinese ? &nameLibraryZh : &nameLibraryEn;
    const int n = static_cast<int>(mixPositions->size());
    // One empty string per point keeps each AINames index used below valid even when the library
    // runs out of names.
    AINames.assign(n, std::string());
    GetAINames(n);
    if (!player) {
        if (GameObject* p = engine().Find(profile::kPlayer)) player = p->ref();
    }

    const std::string role = Prefs::Of(engine()).GetString(profile::kPlayerIdentity);
    GameObject* seekerPoint = seekerPositions.get();
    auto& points = *mixPositions;
    if (role == profile::kSeeker) {
        // Only the position is taken from the point; the player keeps its own rotation.
        if (GameObject* p = player.get(); p && seekerPoint) p->transform().SetPosition(seekerPoint->transform().position());
        SetCullingMask(profile::kMaskSeekerCamera);
        for (int i = 0; i < n; ++i)
            if (GameObject* point = points[i].get()) CreateHider(*point, AINames[i]);
    } else if (role == profile::kHider && n > 0) {
        SetCullingMask(profile::kMaskEverything);
        // The seeker stands at its own point but borrows the last name, which is free because the
        // player takes the last hider point.
        if (seekerPoint) CreateSeeker(*seekerPoint, AINames[n - 1]);
        if (GameObject* p = player.get(); p && points[n - 1])
            p->transform().SetPosition(points[n - 1]->transform().position());
        for (int i = 0; i < n - 1; ++i)
            if (GameObject* point = points[i].get()) CreateHider(*point, AINames[i]);
    }
}

// Drawing j from i upward, never from 0, gives every order the same chance: three points have 3 *
// 2 * 1 = 6 equally likely draws for their 6 orders. Where j equals i, the point stays put.
void IdentityManage::SufflePosition() {
    const int n = static_cast<int>(mixPositions->size());
    Random& rnd = engine().random();
    for (int i = 0; i < n; ++i) SwapGameobject(i, rnd.Range(i, n));  // j from i to n-1
}

void IdentityManage::SwapGameobject(int i, int j) { std::swap((*mixPositions)[i], (*mixPositions)[j]); }

// Each drawn name is swapped to the end of the part still in play, and the next draw stops short
// of it. With five names the first draw covers 0 to 4 and swaps its pick into slot 4, the second
// covers 0 to 3, so no slot comes up twice.
void IdentityManage::GetAINames(int count) {
    auto& names = *mixNames;
    const int L = static_cast<int>(names.size());
    Random& rnd = engine().random();
    // A library shorter than the match is a fault of the scene; draw what
    // there is rather than read past the end.
    if (count > L) count = L;
    if (static_cast<int>(AINames.size()) < count) AINames.resize(count);
    for (int i = 0; i < count; ++i) {
        const int a = rnd.Range(0, L - i);  // 0 to L-1-i
        AINames[i] = names[a];
        SwapName(a, L - 1 - i);
    }
}

void IdentityManage::SwapName(int a, int b) { std::swap((*mixNames)[a], (*mixNames)[b]); }

GameObject* IdentityManage::CreateHider(GameObject& point, const std::string& displayName) {
    GameObject* hider = engine().Instantiate(hiderPath, point.transform().position(), point.transform().rotation());
    hider->SetName(profile::kHiderNamePrefix + displayName);
    // The label is reached through the AI component, so a template without one still gets its
    // object name but no label text.
    if (HiderAI* ai = hider->GetComponent<HiderAI>()) DressLabel(ai->hiderName.get(), displayName, kHiderNameColor);
    return hider;
}

GameObject* IdentityManage::CreateSeeker(GameObject& point, const std::string& displayName) {
    GameObject* seeker = engine().Instantiate(seekerPath, point.transform().position(), point.transform().rotation());
    seeker->SetName(profile::kSeekerNamePrefix + displayName);
    if (SeekerAI* ai = seeker->GetComponent<SeekerAI>()) DressLabel(ai->SeekerName.get(), displayName, kSeekerNameColor);
    return seeker;
}

void IdentityManage::SetCullingMask(int mask) {
    if (GameObject* cam = engine().Find(profile::kMainCamera)) {
        if (Camera* c = cam->GetComponent<Camera>()) c->cullingMask = mask;
    }
}

// Built on the first call and kept for the run, so the returned reference stays valid.
const std::vector<std::string>& IdentityManage::EnglishNames() {
    static const std::vector<std::string> names = {
        "Aaron", "Abel", "Abraham", "Adam", "Adrian", "Aidan", "Alva", "Alex", "Ben", "Barry", "Bill", "Bob",
        "Billy", "Brant", "Brown", "Carl", "Cary", "Clark", "Charles", "Christian", "Daniel", "David", "Dick",
        "Duke", "Dylan", "Eric", "Eddie", "Edward", "Evan", "Frank", "Franklin", "Fred", "Gary", "Gavin",
        "Glendon", "Gordon", "Hugh", "Hank", "Harry", "Henry", "Howard", "Ivan", "Jack", "Jay", "James", "Jerry",
        "Joy", "Jim", "John", "Jason", "Ken", "Kevin", "Kyle", "Kenny", "Lee", "Leo", "Leonard", "Luke", "Max",
        "Mark", "Mars", "Mike", "Marvin", "Michael", "Nelson", "Neil", "Nick", "Nicholas", "Oliver", "Owen",
        "Parker", "Paul", "Peter", "Philip", "Quincy", "Quentin", "Ryan", "Randy", "Ray", "Rex", "Richard",
        "Robert", "Ronald", "Roy", "Sam", "Scott", "Simon", "Sean", "Spark", "Stan", "Steve", "Tom", "Terry",
        "Ted", "Tim", "Tommy", "Thomas", "Tony", "Ulysses", "Van", "Victory", "Vincent", "Warren", "Wayne",
        "William", "Willy", "Zark"};
    return names;
}

const std::vector<std::string>& IdentityManage::ChineseNames() {
    static const std::vector<std::string> names = {
        "张三", "李四", "王五", "赵六", "棉花糖", "小笼包", "王大锤", "萝卜头", "橘子汽水", "航天飞鸡",
        "农夫三拳", "西行客", "一米阳光", "一亩地", "左手", "火炎焱燚", "又双叒叕", "水沝淼㵘", "白桦",
        "紫薯布丁", "这是一个名字", "风雨欲来", "泡泡星人", "火车侠", "夏天", "看不见我", "明天再说",
        "砸锅卖帖", "吕布", "秋等冬", "独步天下", "四季稻", "流云", "月光", "蓝天", "浪里白条", "等号",
        "句点", "键盘王者", "趁你病要你命", "无边落木", "猩猩点灯", "捡芝麻丢绿豆", "瘦成闪电", "草上飞",
        "风语者", "渐行渐远", "独行侠", "影袭", "白吃居士", "阿宝", "胡八一", "拖鞋侠", "七月", "九头蛇",
        "黑白单煞", "我看到你了", "隔壁的猫", "海精灵", "豆丁巨人", "耳东陈", "木子李", "躲猫猫大赛冠军",
        "芝士球", "不能白给", "张飞", "刘备", "林黛玉倒拔垂杨柳", "小七", "独钓寒江雪", "春眠不觉晓",
        "杰克船长", "东风快递", "马拉沙地", "李白白", "杜甫", "躲在树后面", "屠虫勇士", "刻舟求剑", "飞机头",
        "吴刚伐纣", "体育委员小橙子", "卧龙凤雏", "蛋黄酱", "你抓到我了", "我是一棵树", "十步抓一人",
        "飞翔的荷兰人", "日光族", "杜子腾", "范统", "爆米花"};
    return names;
}

}  // namespace vt
