// The overlay's immediate-mode panel: top bar, the File, Creatures, Options and Help tabs, the
// status bars, the frame counter and the notice. Rectangles are (x, y, width, height) in
// pixels from the top left; N and M are the screen's width and height.
#include <cmath>

#include "creature/creature.h"
#include "kit/kit_manager.h"
#include "platform/core/engine.h"
#include "platform/gui/gui.h"
#include "platform/input/input_module.h"
#include "platform/log/format.h"

namespace vel {

namespace {

const Color kYellow{1, 0.92156863f, 0.015686275f, 1};
const Color kGreen{0, 1, 0, 1};
const Color kCyan{0, 1, 1, 1};
const Color kGrey{0.5f, 0.5f, 0.5f, 1};
const Color kBlack{0, 0, 0, 1};
const Color kWhite{1, 1, 1, 1};
const Color kRed{1, 0, 0, 1};
const Color kOrange{1, 0.6f, 0, 1};

// Halves to even, as the panel's roundings are.
float RoundTo(float v, float step) { return std::nearbyint(v / step) * step; }

// Works on a copy of the skin's box style, so the larger font reaches only the boxes handed this
// style and the skin itself stays unchanged.
GuiStyle BoxStyle16() {
  GuiStyle s = Gui::skin().box;
  s.fontSize = 16;
  return s;
}

// Texture coordinates of the icon sheet's plain patch. Stretched and tinted by the current GUI
// colour, it serves as the fill for the bars below.
const Rect kPatch{0, 0, 0.1f, 0.1f};

}  // namespace

// While the cursor is locked, only the status part is drawn and the pointer is hidden. Otherwise
// the top bar comes first, so a toolbar click already decides which tab the switch draws in the
// same pass. The status part comes last and so lies over an open tab. With useManager off, the
// cursor's visibility is left untouched.
void Manager::OnGUI() {
  if (!useManager) return;
  const Vector2 screen = Gui::screenSize();
  const float N = screen.x, M = screen.y;
  InputModule* input = engine().GetModule<InputModule>();
  const bool locked = CursorLocked();
  if (locked) {
    if (input) input->input().cursor.visible = false;
  } else {
    DrawTopBar(SelectedCreature(), N);
    if (input) input->input().cursor.visible = true;
    switch (toolBarTab) {
      case 0: DrawFileTab(N, M); break;
      case 1: DrawCreaturesTab(N, M); break;
      case 2: DrawOptionsTab(N, M); break;
      case 3:
        // The box reaches the bottom of the screen, while the picture ends 50 pixels above it.
        Gui::Box({0, 50, N, M - 50}, "Controls");
        if (helpscreen) Gui::DrawTexture({0, 50, N, M - 100}, helpscreen.path);
        break;
      default: break;
    }
  }
  DrawStatus(N, M);
}

void Manager::DrawTopBar(Creature* c, float N) {
  // The title is the creature's name in follow and look-at mode only; in free flight the bar stays
  // untitled even with a creature selected.
  const std::string title = c && (cameraMode == 1 || cameraMode == 2) ? c->gameObject().name() : std::string();
  if (title.empty())
    Gui::Box({0, 0, N, 50}, "", BoxStyle16());
  else
    Gui::Box({0, 0, N, 50}, title);
  // The camera buttons need a selected creature. Without one they disappear, but cameraMode keeps
  // its last value.
  if (c) {
    const char* labels[] = {"Free", "Follow", "POV"};
    const float x[] = {0, 1.5f * N / 16, 3 * N / 16};
    for (int mode = 0; mode < 3; ++mode) {
      Gui::SetColor(cameraMode == mode ? kGreen : kYellow);
      if (Gui::Button({x[mode], 5, N / 16 - 4, 20}, labels[mode])) cameraMode = mode;
    }
  }
  Gui::SetColor(kWhite);
  if (!showGUI) Gui::Box({0, 0, N, 50}, "");
  Gui::SetColor(kYellow);
  // The toolbar is drawn whatever showGUI says, so the Options tab stays within reach to switch it
  // back on. The starting value -1 matches no case in OnGUI, so no tab is open until one is
  // clicked.
  toolBarTab = Gui::Toolbar({0, 30, N, 20}, toolBarTab, {"File", "Creatures", "Options", "Help"});
  Gui::SetColor(kWhite);
}

void Manager::DrawFileTab(float N, float M) {
  Gui::Box({0, 50, N, M - 50}, "", BoxStyle16());
  // Reset loads the active scene again by its own name.
  if (Gui::Button({N / 2 - 60, M / 2 - 35, 120, 30}, "Reset"))
    engine().sceneManager().LoadScene(engine().sceneManager().activeSceneName());
  if (Gui::Button({N / 2 - 60, M / 2 + 5, 120, 30}, "Quit")) engine().RequestQuit(0);
}

// The tab takes the left quarter of the screen, split at three quarters of its height: at 1600 x
// 900, d is 400 and c is 675. The selected creature or the browser goes above the split, the spawn
// section below it.
void Manager::DrawCreaturesTab(float N, float M) {
  const float d = N / 4, c = 0.75f * M;
  Creature* selectedCreature = CanControlCreature(selected) ? SelectedCreature() : nullptr;
  if (!selectedCreature) {
    Gui::Box({0, 50, d, c - 50}, "None");
  } else {
    Gui::Box({0, 50, d, c - 50}, "");
    GameObject& object = selectedCreature->gameObject();
    Gui::SetNextControlName("creatureName");
    const std::string name = Gui::TextField({25, 50, d - 25, 25}, object.name());
    // Written back only when the text differs, so an idle field does not rename the object on
    // every draw.
    if (name != object.name()) object.SetName(name);
    if (Gui::Button({0, 50, 25, 25}, "X")) {
      // The deleted creature must not be used after this call. The rest of the chain is skipped
      // for this pass, and with an empty list the spawn section is skipped too.
      DeleteEntry(selected, false);
      if (creaturesList.empty()) return;
    } else if (browser) {
      if (Gui::Button({0, 75, d, 25}, "Close Browser")) browser = false;
      Gui::Box({0, 100, d, c - 100}, "Creatures : " + std::to_string(creaturesList.size()));
      DrawCreatureList(d, c);
    } else {
      const std::string browse =
          "Browse : " + std::to_string(selected + 1) + "/" + std::to_string(creaturesList.size());
      if (Gui::Button({d / 4, 75, d / 2, 20}, browse)) browser = true;
      if (Gui::Button({0, 75, d / 4, 20}, "<<")) SelectPrevious();
      if (Gui::Button({3 * d / 4, 75, d / 4, 20}, ">>")) SelectNext();
      // Looked up again because the two arrow buttons above may just have moved the selection away
      // from selectedCreature.
      if (Creature* now = SelectedCreature()) DrawCreatureEditor(*now, d, c);
    }
  }
  DrawSpawnSection(N, M);
}

// Each entry is 40 pixels high, and only a window of rows starting at the scroll offset is drawn,
// so a long list costs no more than a short one. With c at 675 and an offset of 400, first is 10
// and rows is 17, giving entries 10 to 26, cut off at the end of the list.
void Manager::DrawCreatureList(float d, float c) {
  const int n = static_cast<int>(creaturesList.size());
  scroll1 = Gui::BeginScrollView({0, 130, d, c - 140}, scroll1, {0, 0, 270, 40.0f * n}, false, true);
  const int first = static_cast<int>(std::nearbyint(scroll1.y / 40));
  const int rows = static_cast<int>(std::nearbyint(c / 40));
  for (int i = std::max(first, 0); i < std::min(first + rows, n); ++i) {
    const float y = 40.0f * i;
    Creature* row = CreatureOf(creaturesList[static_cast<size_t>(i)]);
    Gui::SetColor(i == selected ? kWhite : kGrey);
    Gui::Label({5, y, d - 30, 25}, std::to_string(i + 1) + ". ");
    Gui::SetColor(kWhite);
    if (Gui::Button({30, y, 20, 20}, "X")) {
      DeleteEntry(i, true);
      // The list has changed, so n and the remaining indices no longer fit it. Leaving by break
      // still reaches EndScrollView, which must close the view opened above.
      break;
    }
    if (!row) continue;  // a tagged object without a creature: only its row number and delete
    // The name selects the creature and makes the camera follow it. Edit also selects it but
    // leaves the camera mode alone and closes the browser, so the next pass shows the editor.
    if (Gui::Button({50, y, 140, 20}, row->gameObject().name())) {
      selected = i;
      cameraMode = 1;
    }
    if (Gui::Button({190, y, 40, 20}, "Edit")) {
      selected = i;
      browser = false;
    }
    Gui::Label({235, y, d - 30, 25}, row->behavior + "  " + Format("{0}", row->behaviorCount));
    // Creatures that can swim get no water or stamina bar.
    const struct {
      float x, value;
      Color colour;
      bool shown;
    } bars[] = {{30, row->health, kGreen, true},
                {85, row->food, kYellow, true},
                {140, row->water, kCyan, !row->canSwim},
                {195, row->stamina, kGrey, !row->canSwim}};
    for (const auto& b : bars) {
      if (!b.shown) continue;
      // A black bar of full width goes down first and the value is drawn over it. At half a pixel
      // per point, a value of 80 covers 40 of the 50 pixels.
      Gui::SetColor(kBlack);
      Gui::DrawTextureWithTexCoords({b.x, y + 22, 50, 4}, icons.path, kPatch);
      Gui::SetColor(b.colour);
      Gui::DrawTextureWithTexCoords({b.x, y + 22, b.value * 0.5f, 4}, icons.path, kPatch);
    }
    Gui::SetColor(kWhite);
  }
  Gui::EndScrollView();
}

void Manager::DrawCreatureEditor(Creature& c, float d, float cHeight) {
  const float w = d - 30;
  // scroll1 also serves the creature list, so the scroll offset carries over when the browser
  // opens or closes.
  scroll1 = Gui::BeginScrollView({0, 110, d, cHeight - 110}, scroll1, {0, 0, d - 20, 430}, false, true);
  // The green box shows who controls the creature now, and the grey button beside it switches to
  // the other.
  if (c.useAI) {
    Gui::SetColor(kGrey);
    if (Gui::Button({d / 2, 0, d / 2 - 20, 25}, "Player")) c.ChangeAI(false);
    Gui::SetColor(kGreen);
    Gui::Box({10, 0, d / 2 - 10, 25}, "A.I. : " + c.behavior);
  } else {
    Gui::SetColor(kGreen);
    Gui::Box({10, 0, d / 2 - 10, 25}, "Player");
    Gui::SetColor(kGrey);
    if (Gui::Button({d / 2, 0, d / 2 - 20, 25}, "A.I.")) c.ChangeAI(true);
  }
  Gui::SetColor(kWhite);
  const int bodySkin = static_cast<int>(c.bodyTexture), eyesSkin = static_cast<int>(c.eyesTexture);
  // Falls back to the bare index when the list is too short or its entry is empty, so the button
  // always has a label.
  const auto textureName = [](const SharedList<Asset<Texture>>& list, int i) {
    return i >= 0 && i < static_cast<int>(list.size()) && list[static_cast<size_t>(i)]
               ? list[static_cast<size_t>(i)]->name
               : std::to_string(i);
  };
  // Body skins cycle through 0, 1, 2 and back to 0, eyes through 0 to 15. Each button passes the
  // other index along unchanged.
  if (Gui::Button({10, 30, w, 25}, "Body Skin : " + textureName(c.skin, bodySkin)))
    c.SetMaterials(bodySkin >= 2 ? 0 : bodySkin + 1, eyesSkin);
  // bodyTexture is read afresh, since bodySkin still holds the value from before the body button.
  if (Gui::Button({10, 60, w, 25}, "Eyes Skin : " + textureName(c.eyes, eyesSkin)))
    c.SetMaterials(static_cast<int>(c.bodyTexture), eyesSkin >= 15 ? 0 : eyesSkin + 1);

  const float scale = c.transform().localScale().x;
  Gui::Box({10, 90, w, 20}, "Scale : " + Format("{0}", RoundTo(scale, 0.01f)));
  const float newScale = Gui::HorizontalSlider({10, 110, w, 25}, scale, 0.1f, 1);
  // SetScale is called only when the slider moved, with the size rounded to hundredths: 0.734
  // becomes 0.73.
  if (newScale != scale) c.SetScale(RoundTo(newScale, 0.01f));

  // One row of the tuning list. The value pointer leads straight into the creature, so a moved
  // slider changes it at once. The step rounds only the label: health 56.78 is shown rounded to
  // 56.8, while the slider's own value is stored unrounded.
  struct Tuned {
    float y;
    std::string label;
    float* value;
    float lo, hi, step, height;
  };
  const Tuned tuned[] = {
      {125, "Animation Speed : ", &c.animSpeed, 0, 2, 0.01f, 25},
      {160, "Health : ", &c.health, 0, 100, 0.1f, 25},
      {200, "Food : ", &c.food, 0, 100, 0.1f, 20},
      {240, "Water : ", &c.water, 0, 100, 0.1f, 20},
      {280, "Stamina : ", &c.stamina, 0, 100, 0.1f, 20},
      {320, "Damages X", &c.damageMultiplier, 1, 10, 0.01f, 20},
      {360, "Armor X", &c.armorMultiplier, 1, 10, 0.01f, 20},
  };
  for (const Tuned& k : tuned) {
    Gui::Box({10, k.y, w, 20}, k.label + Format("{0}", RoundTo(*k.value, k.step)));
    const float v = Gui::HorizontalSlider({10, k.y + 20, w, k.height}, *k.value, k.lo, k.hi);
    if (v != *k.value) *k.value = v;
  }
  Gui::EndScrollView();
}

void Manager::DrawSpawnSection(float N, float M) {
  Gui::SetColor(kYellow);
  // -2 means the section is folded to its title, -1 that it is open.
  if (addCreatureTab == -2) {
    if (Gui::Button({0, 0.75f * M, N / 4, 25}, "")) addCreatureTab = -1;
    Gui::Box({0, 0.75f * M, N / 4, M / 4}, "Add a new creature");
    Gui::SetColor(kWhite);
    return;
  }
  // The click folds the section from the next pass on; this pass still draws it open.
  if (Gui::Button({N - 25, 50, 25, 25}, "X")) addCreatureTab = -2;
  Gui::Box({0, 0.75f * M, N / 4, M / 4}, "Spawn Settings");
  scroll2 = Gui::BeginScrollView({0, 0.75f * M + 40, N / 4, M / 4 - 40}, scroll2, {0, 0, N / 4 - 20, 130}, false, true);
  const struct {
    float y;
    const char* label;
    bool* value;
  } toggles[] = {{0, " Spawn with AI ", &spawnAI},
                 {30, " Random skin", &rndSkin},
                 {60, " Random size", &rndSize},
                 {90, " Random status settings", &rndSetting}};
  for (const auto& k : toggles) {
    Gui::Box({10, k.y, N / 4 - 30, 25}, "");
    *k.value = Gui::Toggle({10, k.y, N / 4 - 30, 25}, *k.value, k.label);
    // Comparing addresses picks out the random size row, which gets an extra button while it is
    // ticked. The span runs from 1 to 5 and then starts again at 1.
    if (k.value == &rndSize && rndSize &&
        Gui::Button({130, 60, N / 4 - 150, 25}, "Span : " + std::to_string(rndSizeSpan)))
      rndSizeSpan = rndSizeSpan >= 5 ? 1 : rndSizeSpan + 1;
  }
  Gui::EndScrollView();

  const int templates = static_cast<int>(collectionList.size());
  Gui::Box({N / 4, 50, 0.75f * N, M - 50}, "Select a specie. " + std::to_string(templates) + " creature(s) available.");
  // Number of buttons per column. At a height of 900 it is 25, so template 27 lands in column 1,
  // row 2, at y 160. The minimum of 1 prevents a division by zero on screens under 36 pixels high.
  const int r = std::max(static_cast<int>(M) / 36, 1);
  for (int i = 0; i < templates; ++i) {
    const Asset<GameObject>& entry = collectionList[static_cast<size_t>(i)];
    // An empty entry leaves a gap, because positions follow the list index.
    if (!entry) continue;
    const Creature* kind = entry->GetComponent<Creature>();
    // The first match wins, so a plant eater that flies is green, not yellow. Templates without a
    // creature share orange with the remaining kinds.
    Gui::SetColor(!kind               ? kOrange
                  : kind->herbivorous ? kGreen
                  : kind->canFly      ? kYellow
                  : kind->canSwim     ? kCyan
                                      : kOrange);
    if (Gui::Button({N / 4 + 15 + 200.0f * (i / r), 100 + 30.0f * (i % r), 180, 25}, entry->name()))
      SpawnFromCollection(i);
  }
  Gui::SetColor(kWhite);
}

void Manager::DrawOptionsTab(float N, float M) {
  Gui::Box({0, 50, N, M - 50}, "Options");
  const float top = M / 2 - 110;
  // The three row heights are shared by all three columns, which keeps their controls aligned.
  const float rows[] = {M / 2 - 80, M / 2 - 40, M / 2};
  Gui::Box({N / 2 - 225, top, 150, 220}, "Screen");
  // Full-screen mode belongs to the window; the toggle is shown but switches nothing here.
  Gui::Toggle({N / 2 - 220, rows[0], 140, 20}, false, " Fullscreen");
  showFPS = Gui::Toggle({N / 2 - 220, rows[1], 140, 20}, showFPS, " Show Fps");
  showGUI = Gui::Toggle({N / 2 - 220, rows[2], 140, 20}, showGUI, " Show GUI");
  Gui::Box({N / 2 - 75, top, 150, 220}, "Controls");
  invertYAxis = Gui::Toggle({N / 2 - 70, rows[0], 140, 20}, invertYAxis, " Invert Y Axe");
  Gui::Label({N / 2 - 70, rows[1], 140, 20}, "Sensivity");
  sensivity = Gui::HorizontalSlider({N / 2 - 70, rows[2], 140, 20}, sensivity, 0.1f, 10);
  Gui::Box({N / 2 + 75, top, 150, 220}, "Creatures");
  useIK = Gui::Toggle({N / 2 + 80, rows[0], 140, 20}, useIK, " Use IK");
  useRaycast = Gui::Toggle({N / 2 + 80, rows[1], 140, 20}, useRaycast, " Use Raycast");
  realtimeGame = Gui::Toggle({N / 2 + 80, rows[2], 140, 20}, realtimeGame, " Realtime Game");
}

void Manager::DrawStatus(float N, float M) {
  // The bars need follow mode, showGUI and an active creature. The frame counter and the notice
  // below do not depend on them.
  Creature* c = cameraMode == 1 && showGUI ? SelectedCreature() : nullptr;
  if (c) {
    const Rect quadrants[] = {
        {0, 0.5f, 0.5f, 0.5f}, {0.5f, 0.5f, 0.5f, 0.5f}, {0.5f, 0, 0.5f, 0.5f}, {0, 0, 0.5f, 0.5f}};
    const Vector2 iconAt[] = {{N / 4, M / 1.1f}, {N / 2, M / 1.1f}, {N / 2, M / 1.05f}, {N / 4, M / 1.05f}};
    for (int i = 0; i < 4; ++i)
      Gui::DrawTextureWithTexCoords({iconAt[i].x, iconAt[i].y, N / 48, N / 48}, icons.path, quadrants[i]);
    // Health turns red when food, water or stamina has reached zero, not when health itself is
    // low. The other bars turn red below 25. Either way red also needs a low loop value, so the
    // colour changes with that counter.
    const bool starving = (c->food == 0 || c->stamina == 0 || c->water == 0) && c->loop <= 25;
    const bool blink = c->loop < 26;
    const struct {
      Vector2 at;
      float value;
      Color colour;
    } bars[] = {{{N / 3.5f, M / 1.09f}, c->health, starving ? kRed : kGreen},
                {{N / 1.85f, M / 1.09f}, c->food, c->food < 25 && blink ? kRed : kYellow},
                {{N / 1.85f, M / 1.04f}, c->water, c->water < 25 && blink ? kRed : kCyan},
                {{N / 3.5f, M / 1.04f}, c->stamina, c->stamina < 25 && blink ? kRed : kGrey}};
    for (const auto& b : bars) {
      Gui::SetColor(kBlack);
      Gui::DrawTextureWithTexCoords({b.at.x, b.at.y, N / 5, M / 100}, icons.path, kPatch);
      Gui::SetColor(b.colour);
      // The factor matches the black bar's width: 100 gives N / 5, and at N = 1600 a value of 50
      // fills 160 of 320 pixels.
      Gui::DrawTextureWithTexCoords({b.at.x, b.at.y, N * 0.002f * b.value, M / 100}, icons.path, kPatch);
    }
    Gui::SetColor(kWhite);
  }
  if (showFPS) Gui::Label({N - 60, 1, 55, 20}, "Fps : " + Format("{0}", fps));
  if (message != 0) {
    // Counts draws, not seconds, so the notice's time on screen depends on how often OnGUI runs.
    // Any nonzero message is timed and cleared, but only 1 has a text.
    count += 1;
    if (message == 1) Gui::Box({N / 2 - 120, M / 2, 240, 25}, "Nothing to eat or drink...", BoxStyle16());
    if (count > 512) count = message = 0;
  }
}

}  // namespace vel
