/*
 * Drives a slider, an input field, a toggle group and a dropdown through both their setters and
 * simulated touches, text and keys. Each control is built from elements placed by centre and size,
 * and gets listeners that record or count its events. Tests compare those records as well as the
 * final value, so a missing, repeated or extra event fails them. The Type and Press helpers queue
 * input and then run frames to have it handled.
 */
#include "ui_fixture.h"

#include "platform/ui/dropdown.h"
#include "platform/ui/input_field.h"
#include "platform/ui/slider.h"
#include "platform/ui/toggle.h"

namespace vel::test {
namespace {

// ---------------------------------------------------------------- slider

class SliderTest : public UITest {
protected:
  SliderTest() {
    GameObject& g = Element("Volume", {400, 300}, {200, 20});
    g.AddComponent<Image>();  // the track, hit by the pointer
    slider = &g.AddComponent<Slider>();
    slider->onValueChanged.AddListener([this](float v) { events.push_back(v); });
    Frame();
  }
  Slider* slider;
  std::vector<float> events;
};

TEST_F(SliderTest, SettingTheValueFromCodeRaisesTheEventOnlyWhenItChanges) {
  slider->SetValue(0.25f);
  slider->SetValue(0.25f);  // unchanged
  slider->SetValueWithoutNotify(0.5f);
  EXPECT_FLOAT_EQ(slider->value(), 0.5f);
  slider->SetValue(0.5f);  // already there
  slider->SetValue(2);     // clamped to 1
  slider->SetValue(7);     // still 1
  slider->SetValue(-3);    // clamped to 0
  // Only 0.25, the first clamp to 1 and the clamp to 0 changed the value through SetValue; the
  // silent 0.5 was already in place when it was set again.
  EXPECT_EQ(events, (std::vector<float>{0.25f, 1, 0}));
}

TEST_F(SliderTest, WholeNumbersRoundHalvesToEvenAndANewRangeReclamps) {
  slider->SetMaxValue(4);
  slider->SetWholeNumbers(true);
  events.clear();
  struct Case {
    float set, value;
  };
  // A tie goes to the even neighbour, so 2.5 gives 2 and 3.5 gives 4. The last case clamps 9 to 4,
  // which the slider already holds, so six cases raise five events.
  const Case cases[] = {{2.5f, 2}, {3.5f, 4}, {1.2f, 1}, {-0.5f, 0}, {3.7f, 4}, {9, 4}};
  for (const Case& c : cases) {
    slider->SetValue(c.set);
    EXPECT_FLOAT_EQ(slider->value(), c.value) << c.set;
  }
  EXPECT_EQ(events, (std::vector<float>{2, 4, 1, 0, 4}));
  slider->SetMaxValue(3);  // the value 4 no longer fits
  // Shrinking the range moves the value and raises the event; 3 on a range of 0 to 3 is a
  // normalized 1.
  EXPECT_FLOAT_EQ(slider->value(), 3);
  EXPECT_EQ(events.back(), 3);
  EXPECT_FLOAT_EQ(slider->normalizedValue(), 1);
}

TEST_F(SliderTest, AWiredCallReceivesTheNewValue) {
  struct Settings : Component {
    float volume = -1;
    void SetVolume(float v) { volume = v; }
  };
  engine.components().RegisterMethod<Settings>("SetVolume", &Settings::SetVolume);
  Settings& settings = engine.CreateGameObject("Settings").AddComponent<Settings>();
  PersistentCall call;
  call.target = &settings;
  call.method = "SetVolume";
  // In this mode the call receives the event's own value instead of a stored argument; volume
  // starts at -1, so 0.75 can only come from the event.
  call.mode = kDynamicCallMode;
  slider->onValueChanged.persistentCalls.push_back(call);
  slider->SetValue(0.75f);
  EXPECT_FLOAT_EQ(settings.volume, 0.75f);
}

TEST_F(SliderTest, DraggingAlongTheTrackSetsTheValue) {
  Touch(0, TouchPhase::Began, {350, 300});  // a quarter along 300..500
  EXPECT_NEAR(slider->value(), 0.25f, 1e-5f);
  Touch(0, TouchPhase::Moved, {450, 300});
  EXPECT_NEAR(slider->value(), 0.75f, 1e-5f);
  Touch(0, TouchPhase::Moved, {900, 300});  // past the end
  EXPECT_FLOAT_EQ(slider->value(), 1);
  Touch(0, TouchPhase::Ended, {900, 300});
  // One event per distinct value: 0.25, 0.75 and 1. Lifting the finger where the last move ended
  // adds none.
  EXPECT_EQ(events.size(), 3u);
  slider->SetInteractable(false);
  // On an interactable slider this tap would set (310 - 300) / 200 = 0.05.
  TapAt({310, 300});
  EXPECT_FLOAT_EQ(slider->value(), 1);
}

// ---------------------------------------------------------------- input field

class InputFieldTest : public UITest {
protected:
  InputFieldTest() {
    GameObject& g = Element("Nickname", {400, 300}, {200, 30});
    g.AddComponent<Image>();
    field = &g.AddComponent<InputField>();
    label = &Element("Text", {400, 300}, {190, 30}, &g).AddComponent<Text>();
    field->textComponent = label;
    field->onValueChanged.AddListener([this](const std::string& s) { changes.push_back(s); });
    field->onEndEdit.AddListener([this](const std::string& s) { ended.push_back(s); });
    field->onSubmit.AddListener([this](const std::string& s) { submitted.push_back(s); });
    Frame();
  }
  // The engine outlives these members; a field still focused ends its edit when it is freed.
  ~InputFieldTest() override {
    field->onValueChanged.RemoveAllListeners();
    field->onEndEdit.RemoveAllListeners();
    field->onSubmit.RemoveAllListeners();
  }
  void Type(const std::string& text) {
    input.queue().QueueText(text);
    Frame();
  }
  void Press(KeyCode key) {
    input.queue().QueueKey(key, true);
    input.queue().QueueKey(key, false);
    Frame();
    Frame();
  }
  InputField* field;
  Text* label;
  std::vector<std::string> changes, ended, submitted;
};

TEST_F(InputFieldTest, ContentTypesFilterTextFromCode) {
  struct Case {
    InputField::ContentType type;
    const char* given;
    const char* kept;
  };
  using C = InputField::ContentType;
  // Integers keep a minus only at the start and decimals keep only the first point, so -1.5.2,3
  // becomes -1.523. Names drop leading and doubled spaces and change case per word, where a letter
  // after an apostrophe stays in the same word. Email text loses a second @ and a doubled dot.
  const Case cases[] = {
      {C::Standard, "any text!", "any text!"},
      {C::IntegerNumber, "-12a3-4", "-1234"},
      {C::IntegerNumber, "5-", "5"},
      {C::DecimalNumber, "-1.5.2,3", "-1.523"},
      {C::Alphanumeric, "Rex_99 !ñ", "Rex99"},
      {C::Name, "jOHN  o'neil", "John O'neil"},
      {C::Name, " anna", "Anna"},
      {C::Name, "Ñandú lópez", "Ñandú López"},
      {C::EmailAddress, "ana..b@x@y.com", "ana.b@xy.com"},
      {C::EmailAddress, "a b<c>@d", "abc@d"},
      {C::Pin, "12a-34", "1234"},
      {C::Password, "se cret", "se cret"},
  };
  for (const Case& c : cases) {
    field->SetContentType(c.type);
    // Clears without an event, so no text left from the previous case is mixed into this one.
    field->SetTextWithoutNotify("");
    field->SetText(c.given);
    EXPECT_EQ(field->text(), c.kept) << c.given;
  }
}

TEST_F(InputFieldTest, PasswordsAndPinsShowOneMaskPerCharacter) {
  field->SetContentType(InputField::ContentType::Password);
  field->SetText("ñandú");
  // The word has five characters but seven UTF-8 bytes, so counting bytes would show two stars too
  // many.
  EXPECT_EQ(field->displayedText(), "*****");
  EXPECT_EQ(label->text, "*****");
  field->SetContentType(InputField::ContentType::Standard);
  EXPECT_EQ(label->text, "ñandú");
}

TEST_F(InputFieldTest, TheCharacterLimitCountsUtf16UnitsAndNeverSplitsACharacter) {
  field->SetCharacterLimit(5);
  field->SetText("Tyrannosaurus");
  EXPECT_EQ(field->text(), "Tyran");
  field->SetCharacterLimit(6);  // the text still fits: no change reported
  EXPECT_EQ(changes, (std::vector<std::string>{"Tyran"}));
  field->SetText("Rex🦖🦖");  // 3 + 2 + 2 units: the second dinosaur does not fit
  EXPECT_EQ(field->text(), "Rex🦖");
  // Lowering the limit cuts the text already held, and a limit of 0 means none.
  field->SetCharacterLimit(2);
  EXPECT_EQ(field->text(), "Re");
  field->SetCharacterLimit(0);
  field->SetText("Tyrannosaurus");
  EXPECT_EQ(field->text(), "Tyrannosaurus");
}

TEST_F(InputFieldTest, TypingWhileFocusedIsLimitedFilteredAndSubmittedWithReturn) {
  field->SetCharacterLimit(12);
  TapAt({400, 300});
  ASSERT_TRUE(field->isFocused());
  EXPECT_EQ(ui.currentSelectedGameObject(), &field->gameObject());
  // Velocira is 8 units, which leaves room for 4 of the 9 typed next.
  Type("Velocira");
  Type("ptor_Rex!");  // the limit stops it after "ptor"
  EXPECT_EQ(field->text(), "Velociraptor");
  Press(KeyCode::Backspace);
  EXPECT_EQ(field->text(), "Velocirapto");
  Press(KeyCode::Return);
  EXPECT_FALSE(field->isFocused());
  EXPECT_EQ(submitted, (std::vector<std::string>{"Velocirapto"}));
  EXPECT_EQ(ended, (std::vector<std::string>{"Velocirapto"}));
  // The characters past the limit raise nothing extra: there is one entry for each of the two
  // typed chunks and one for Backspace, none for Return.
  EXPECT_EQ(changes, (std::vector<std::string>{"Velocira", "Velociraptor", "Velocirapto"}));
  Type("zzz");  // not focused any more
  EXPECT_EQ(field->text(), "Velocirapto");
}

TEST_F(InputFieldTest, EscapeRestoresTheTextAndClickingElsewhereEndsTheEdit) {
  field->SetText("Rex");
  TapAt({400, 300});
  Type("y");
  EXPECT_EQ(field->text(), "Rexy");
  // Escape puts back the text from when the field gained focus, and onEndEdit then reports that
  // restored Rex, not Rexy.
  Press(KeyCode::Escape);
  EXPECT_EQ(field->text(), "Rex");
  EXPECT_TRUE(field->wasCanceled());
  EXPECT_EQ(ended, (std::vector<std::string>{"Rex"}));
  TapAt({400, 300});
  Type("!");
  TapAt({50, 50});
  EXPECT_FALSE(field->isFocused());
  EXPECT_EQ(ended, (std::vector<std::string>{"Rex", "Rex!"}));
  EXPECT_TRUE(submitted.empty());
}

TEST_F(InputFieldTest, GainingFocusRaisesOnSelectSoAnEmptyFieldCanBeFilled) {
  // The listener changes the text from inside ActivateInputField, so by the time that call returns
  // the field is both focused and filled.
  field->onSelect.AddListener([this](const std::string& s) {
    if (s.empty()) field->SetText("Dino1234");
  });
  field->ActivateInputField();
  EXPECT_TRUE(field->isFocused());
  EXPECT_EQ(field->text(), "Dino1234");
  field->DeactivateInputField();
  field->ActivateInputField();  // still selected: focus comes back without a new onSelect
  EXPECT_TRUE(field->isFocused());
  EXPECT_EQ(field->text(), "Dino1234");
}

// ---------------------------------------------------------------- toggle and dropdown

TEST_F(UITest, ToggleGroupKeepsExactlyOneOn) {
  ToggleGroup& group = engine.CreateGameObject("Group").AddComponent<ToggleGroup>();
  std::vector<Toggle*> toggles;
  for (int i = 0; i < 3; ++i) {
    // Centres lie at x = 200, 350 and 500, so the taps at 500 below hit the third toggle.
    GameObject& g = Element("T" + std::to_string(i), {200.0f + 150 * i, 300}, {100, 40});
    g.AddComponent<Image>();
    Toggle& t = g.AddComponent<Toggle>();
    // The first toggle is on before it joins the group, and listeners come later, so changes
    // counts only what the taps cause.
    t.SetIsOnWithoutNotify(i == 0);
    t.SetGroup(&group);
    toggles.push_back(&t);
  }
  int changes = 0;
  for (Toggle* t : toggles) t->onValueChanged.AddListener([&](bool) { ++changes; });
  Frame();
  TapAt({500, 300});
  EXPECT_FALSE(toggles[0]->isOn());
  EXPECT_FALSE(toggles[1]->isOn());
  EXPECT_TRUE(toggles[2]->isOn());
  // One event for toggle 0 going off and one for toggle 2 going on; toggle 1 did not change.
  EXPECT_EQ(changes, 2);
  TapAt({500, 300});  // the only one on cannot switch off
  EXPECT_TRUE(toggles[2]->isOn());
  group.allowSwitchOff = true;
  TapAt({500, 300});
  EXPECT_FALSE(group.AnyTogglesOn());
}

TEST_F(UITest, DropdownValueIsClampedToItsOptionsAndShownInTheCaption) {
  GameObject& g = Element("Region", {400, 500}, {200, 30});
  g.AddComponent<Image>();
  Dropdown& dropdown = g.AddComponent<Dropdown>();
  Text& caption = Element("Label", {400, 500}, {200, 30}, &g).AddComponent<Text>();
  dropdown.captionText = &caption;
  std::vector<int> values;
  dropdown.onValueChanged.AddListener([&](int v) { values.push_back(v); });
  dropdown.SetValue(2);  // no options yet: nothing
  dropdown.AddOptions(std::vector<std::string>{"Europe", "Asia", "Japan"});
  EXPECT_EQ(caption.text, "Europe");
  dropdown.SetValue(2);
  dropdown.SetValue(9);
  dropdown.SetValue(-1);
  // With three options, 9 clamps to index 2, already selected, so it raises nothing; -1 clamps to
  // 0 and does.
  EXPECT_EQ(values, (std::vector<int>{2, 0}));
  dropdown.SetValueWithoutNotify(1);
  EXPECT_EQ(caption.text, "Asia");
  dropdown.ClearOptions();
  // Clearing resets the value from 1 to 0 silently, so values still has two entries.
  EXPECT_EQ(dropdown.value(), 0);
  EXPECT_EQ(caption.text, "");
  EXPECT_EQ(values.size(), 2u);
}

TEST_F(UITest, DropdownListOpensOnClickAndAnItemClickChoosesIt) {
  GameObject& g = Element("Region", {400, 500}, {200, 30});
  g.AddComponent<Image>();
  Dropdown& dropdown = g.AddComponent<Dropdown>();
  Text& caption = Element("Label", {400, 500}, {200, 30}, &g).AddComponent<Text>();
  // The template holds one Item with a toggle and a label, from which the dropdown makes its list
  // rows. It is inactive after the first frame, as checked below.
  GameObject& tmpl = Element("Template", {400, 400}, {200, 150}, &g);
  GameObject& item = Element("Item", {400, 460}, {200, 30}, &tmpl);
  item.AddComponent<Image>();
  item.AddComponent<Toggle>();
  Text& itemLabel = Element("Item Label", {400, 460}, {200, 30}, &item).AddComponent<Text>();
  dropdown.captionText = &caption;
  dropdown.templateRect = tmpl.GetComponent<RectTransform>();
  dropdown.itemText = &itemLabel;
  dropdown.AddOptions(std::vector<std::string>{"Europe", "Asia"});
  int changed = -1;
  dropdown.onValueChanged.AddListener([&](int v) { changed = v; });
  Frame();
  EXPECT_FALSE(tmpl.activeSelf());
  TapAt({400, 500});
  ASSERT_TRUE(dropdown.expanded());
  // Opening builds a separate list under Region, whose rows are named by index and option text.
  GameObject* asia = engine.Find("Canvas/Region/Dropdown List/Item 1: Asia");
  ASSERT_NE(asia, nullptr);
  EXPECT_EQ(asia->transform().Find("Item Label")->gameObject().GetComponent<Text>()->text, "Asia");
  ASSERT_TRUE(ui.Tap(*asia));
  Frame();
  Frame();
  EXPECT_EQ(changed, 1);
  EXPECT_EQ(caption.text, "Asia");
  EXPECT_FALSE(dropdown.expanded());
  // Open again and close by pressing elsewhere: the value stays.
  TapAt({400, 500});
  ASSERT_TRUE(dropdown.expanded());
  TapAt({50, 50});
  EXPECT_FALSE(dropdown.expanded());
  EXPECT_EQ(dropdown.value(), 1);
}

}  // namespace
}  // namespace vel::test
