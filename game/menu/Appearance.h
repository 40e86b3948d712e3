#pragma once
// A plain skin picker (previous / next buttons and a slider) that stores
// "playerModel" without asking about ownership; a tool for trying skins.

#include <array>
#include <string>

#include "engine/core/object.h"

namespace vt {

class Text;
class Slider;

class Appearance : public Component {
public:
    int modelNum = 0;
    Ref<Text> text;
    Ref<Slider> slider;
    std::array<std::string, 18> modelName = {
        "小学生Pupil", "农夫Famer",   "工人Wordker", "泳装男Swimming", "学生Student",     "厨师Cooker",
        "冒险家Adventurer", "囚犯Prisoner", "船长Captain", "西装男Suit", "青蛙男Frog", "圣诞老人Santa Claus",
        "警察Police", "卷发男Curly", "小丑Clown", "法师Mage", "医生Doctor", "侦探Spy"};

    void Start() override;
    void PreviousButtonOnclick();
    void NextButtonOnclick();
    void SliderDrag();

private:
    void Store(bool setSlider);
};

}  // namespace vt
