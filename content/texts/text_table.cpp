/*
 * Holds the game's words as one constant table and hands them out in two ways: as a read-only
 * view, and by filling an engine's text table. Each row pairs an id with its words in the order
 * Chinese, English, Arabic, Hindi, so a text put in the wrong column shows up in the wrong
 * language. Where a row has "{n}", all four columns carry it, each at the place its grammar wants.
 * The table is fixed at compile time and never written, so both functions below give out the same
 * rows, whatever the order of calls.
 */
#include "content/texts/text_table.h"

namespace vt::content {

namespace {

using enum TextId;

// Chinese, English, Arabic, Hindi. Where Arabic repeats the English words,
// that is the game's own wording, not a gap. "{n}" marks a number.
constexpr TextEntry kRows[] = {
    // ---- shown today ----
    {GameTitle, {"万托罗", "Vantoro!", "Vantoro!", "वान्टोरो!"}},
    {PlayerName, {"玩家", "Player", "Player", "Player"}},
    {MoveTip, {"按住并拖动来移动", "Hold and drag to move", "اضغط واسحب للتحرك", "चलने के लिए दबाएँ और खींचें"}},
    {StartCatchTip, {"开始抓捕 ", "Start catch ", "Start catch ", "पकड़ना शुरू करें "}},
    {StartHideTip, {"躲藏 ", "Time to hide ", "Time to hide ", "छिपाने का समय "}},
    {StartPickTip, {"开始拾取 ", "Start pick ", "Start pick ", "चुनना शुरू करो "}},
    {RescueTimeTip, {"营救消耗时间缩短", "Reduce rescue time", "تقليل وقت الإنقاذ", "बचाव समय कम करें"}},
    {CatchGoalTip,
     {"抓捕目标要求 -1", "The amounts of  targets of catching -1", "متطلبات التقاط الهدف -1", "पकड़ने के लक्ष्य की मात्रा -1"}},
    {PauseTitle, {"暂停", "PAUSED", "إيقاف مؤقت", "रुका हुआ"}},
    {PauseContinue, {"继续", "CONTINUE", "متابعة", "जारी रखें"}},
    {PauseBack, {"返回", "BACK", "رجوع", "वापसी"}},
    {WinTitle, {"胜利", "VICTORY", "فوز", "जीत"}},
    {LoseTitle, {"失败", "DEFEAT", "خسارة", "हार"}},
    {ResultTotal, {"+ {n} 金币", "+ {n} coins", "عملات معدنية{n}+", "+ {n} सिक्का"}},

    // ---- result panels ----
    {ResultPickUp, {"拾取 {n} 金币", "Pick up {n} coins", "{n} التقاط القطع النقدية", "पिक अप {n} सिक्का"}},
    {ResultPickUpWin, {"拾取 {n}金币", "Pick up {n} coins", "{n} التقاط القطع النقدية", "पिक अप {n} सिक्का"}},
    {ResultPickUpSeekerLose, {"拾取 {n}金币", "Pick up {n}coins", "{n} التقاط القطع النقدية", "पिक अप {n} सिक्का"}},
    {ResultCatch, {"抓捕 {n} 金币", "Catch {n} coins", "أمسك{n} عملات معدنية", "गिरफ्तारी {n} सिक्का"}},
    {ResultOverfulfill, {"超额抓捕 {n} 金币", "overfulfill {n} coins", "إفراط في الملء {n} عملات معدنية", "अतिरिक्त {n} सिक्का"}},
    {ResultRescueWin, {"解救 {n} 金币", "Rescue {n} coins", "إنقاذ{n} عملات معدنية", "बचाव {n} सिक्का"}},
    {ResultRescueLose, {"营救 {n} 金币", "Rescue {n} coins", "إنقاذ{n} عملات معدنية", "बचाव {n} सिक्का"}},
    {ResultAllSafe, {"全员安全 {n} 金币", "All Safe {n} coins", "جميع الآمن{n} عملات معدنية", "अतिरिक्त {n} सिक्का"}},
    {ResultBonus, {"翻倍 {n} 金币", "Bonus {n} coins", "علاوة {n} عملات معدنية", "दोहरा {n} सिक्का"}},
    {ResultLoseAll, {"失去所有金币", "Lose all coins", "تفقد كل القطع النقدية", "सारे सिक्के खो दो"}},
    {ResultGoalMissed, {"未完成抓捕目标", "Catch goal missed", "لم تحقق هدف الإمساك", "पकड़ने का लक्ष्य चूक गया"}},
    {NoThanks, {"不用，谢谢", "NO,THANKS", "لا شكرا", "नहीं धन्यवाद"}},
    {ResultBack, {"返回", "BACK", "ظهر", "वापसी"}},
    {GetBackQuestion,
     {"是否要观看奖励广告，拿回你失去的金币？", "Would you want to watch an ad to get you money back?",
      "هل ترغب في مشاهدة إعلان لتحصل على العودة المال؟",
      "पुरस्कृत विज्ञापन देखना चाहते हैं और अपने खोए हुए सिक्के वापस पाना चाहते हैं?"}},
    {StreakOffer,
     {"你已经连续胜利3次，点击进入奖励关卡", "You have won three times in a row,click to enter the reward level",
      "ربح ثلاث مرات متتالية ، انقر للدخول إلى مستوى المكافأة",
      "आप लगातार 3 बार जीत चुके हैं, बोनस स्तर में प्रवेश करने के लिए क्लिक करें"}},
    {DoubleBonus, {"双倍奖励", "DOUBLE", "مضاعفة", "दोगुना"}},
    {ExtraTimeOffer, {"加时 15 秒", "+15 SECONDS", "+15 ثانية", "+15 सेकंड"}},
    {GetCoinsBack, {"拿回金币", "GET COINS BACK", "استرجع العملات", "सिक्के वापस लें"}},

    // ---- buffs ----
    {BuffSpeedUp, {"移速加快", "Speed Up", "إسراع مفرط", "तेज करो"}},
    {BuffVisionUp, {"视野增大", "Vision Up", "رؤية", "बड़ी दृष्टि"}},
    {BuffPenetrate, {"穿墙抓捕", "Penetratable", "قابل للاختراق", "दीवार के आरपार"}},
    {BuffInvincible, {"无敌", "Invincible", "لا يقهر", "अजेय"}},
    {BuffCounter, {"反抓捕", "Reboundable", "هجوم مضاد", "रिबाउंडेबल"}},

    // ---- main menu, settings and shop ----
    {MenuSettings, {"设置", "SETTINGS", "الإعدادات", "सेटिंग्स"}},
    {MenuShop, {"商店", "SHOP", "المتجر", "दुकान"}},
    {MenuSeek, {"抓人", "SEEK", "ابحث", "खोजो"}},
    {MenuHide, {"躲藏", "HIDE", "اختبئ", "छिपो"}},
    {MenuRandom, {"随机", "RANDOM", "عشوائي", "यादृच्छिक"}},
    {MenuMusic, {"音乐", "MUSIC", "الموسيقى", "संगीत"}},
    {MenuSound, {"音效", "SOUND", "المؤثرات", "ध्वनि"}},
    {MenuVibration, {"振动", "VIBRATION", "الاهتزاز", "कंपन"}},
    {MenuLanguage, {"语言", "LANGUAGE", "اللغة", "भाषा"}},
    {MenuOn, {"开", "ON", "تشغيل", "चालू"}},
    {MenuOff, {"关", "OFF", "إيقاف", "बंद"}},
    {MenuWatch, {"观看", "WATCH", "شاهد", "देखें"}},
    {MenuUnlock, {"解锁", "UNLOCK", "فتح", "अनलॉक"}},
    {LanguageName, {"中文", "English", "العربية", "हिन्दी"}},
    {MenuRandomBuffOffer,
     {"是否要观看视频，获取随机buff开始游戏？", "Would you want to watch an video and start with random buff?",
      "مشاهدة إعلان لتبدأ برتقالي عشوائي؟",
      "क्या आप एक वीडियो देखना चाहते हैं और यादृच्छिक शौकीन के साथ शुरुआत करना चाहते हैं?"}},
    {MenuNoThanks, {"不用，谢谢", "NO,THANKS", "لا شكرا", "नहीं, धन्यवाद"}},
    {MenuAddCoinsOffer,
     {"是否要观看视频，获取500个金币？", "Would you want to watch an video and get 500 coins?",
      "مشاهدة إعلان للحصول على 500 قطعة نقدية؟",
      "क्या आप एक वीडियो देखना चाहेंगे और 500 सिक्के प्राप्त करना चाहेंगे?"}},
    {MenuNotEnoughCoins,
     {"你的金币不够了，是否要观看视频，获取500个金币？",
      "You have no enough goal coins,would you want watch an video and get 500 coins",
      "مشاهدة إعلان للحصول على 500 قطعة نقدية؟",
      "आपके पास पर्याप्त गोल सिक्के नहीं हैं, क्या आप एक वीडियो देखना चाहते हैं और 500 सिक्के प्राप्त करना चाहते हैं?"}},
    {MenuNamePlaceholder, {"输入你的名字", "Enter your name", "أدخل أسمك", "अपना नाम दर्ज करें"}},
    {ShopBuy, {"购买", "BUY", "شراء", "खरीदें"}},
    {MenuBack, {"返回", "BACK", "رجوع", "वापसी"}},
    {ShopWaitTip,
     {"请等待 {n} 秒", "Please wait {n} seconds to cooldown", "Please wait {n} seconds to cooldown",
      "कृपया {n} सेकंड प्रतीक्षा करें"}},
    {ShopInUse, {"使用中", "IN USE", "قيد الاستخدام", "उपयोग में"}},
    {MenuQuitQuestion, {"要退出游戏吗？", "Quit the game?", "هل تريد الخروج من اللعبة؟", "क्या आप खेल छोड़ना चाहते हैं?"}},
    {MenuQuitYes, {"退出", "QUIT", "خروج", "छोड़ें"}},
    {MenuQuitNo, {"取消", "NO", "لا", "नहीं"}},

    // ---- advert overlay ----
    {AdvertTitle, {"广告", "Advertisement", "إعلان", "विज्ञापन"}},
    {AdvertRewardIn, {"还剩 {n} 秒获得奖励", "Reward in {n} s", "المكافأة بعد {n} ث", "इनाम {n} सेकंड में"}},
    {AdvertRewardEarned, {"已获得奖励", "Reward earned", "تم الحصول على المكافأة", "इनाम मिल गया"}},

    // ---- the save notice ----
    {SaveInUse,
     {"游戏已在另一个窗口运行：这里的进度不会保存", "The game is already open in another window: progress here is not saved",
      "اللعبة مفتوحة في نافذة أخرى: لن يُحفظ التقدم هنا", "खेल दूसरी विंडो में पहले से खुला है: यहाँ की प्रगति सहेजी नहीं जाएगी"}},
    {SaveReadOnly,
     {"存档文件夹只读：进度暂时无法保存", "The save folder is read-only: progress cannot be saved for now",
      "مجلد الحفظ للقراءة فقط: لا يمكن حفظ التقدم الآن", "सेव फ़ोल्डर केवल पढ़ने के लिए है: अभी प्रगति सहेजी नहीं जा सकती"}},
    {SaveDiskFull,
     {"磁盘已满：进度暂时无法保存", "The disk is full: progress cannot be saved for now", "القرص ممتلئ: لا يمكن حفظ التقدم الآن",
      "डिस्क भर गई है: अभी प्रगति सहेजी नहीं जा सकती"}},
    {SaveFailed,
     {"进度暂时无法保存", "Progress cannot be saved for now", "لا يمكن حفظ التقدم الآن", "अभी प्रगति सहेजी नहीं जा सकती"}},
};

}  // namespace

// Turns the array into a span without copying. The rows have static storage, so the span and the
// text pointers in it stay valid for the whole run, and reading them needs neither an engine nor a
// lock. The length comes from the initializer list, so a new row is counted without a number to
// update. The order is the one written in kRows: nothing sorts it, so the id order promised in the
// header is kept only by putting a new row in its right place.
std::span<const TextEntry> TextRows() { return kRows; }

// Looks up this engine's own text table and passes it every row at once, so each engine that is to
// show these words needs its own call. Amounts written out in the words are not filled in from
// anywhere: the 500 coins in MenuAddCoinsOffer and MenuNotEnoughCoins, the 15 seconds in
// ExtraTimeOffer and the three wins in StreakOffer must be edited in all four languages if the
// amount changes. A row with "{n}" leaves the number open instead: ShopWaitTip with 5 reads
// "Please wait 5 seconds to cooldown". The blank at the end of the three Start tips is part of the
// text.
void InstallTexts(Engine& engine) { TextTable::Of(engine).Install(kRows); }

}  // namespace vt::content
