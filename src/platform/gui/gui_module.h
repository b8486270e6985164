#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/engine_module.h"
#include "platform/gui/gui.h"
#include "platform/gui/gui_style.h"
#include "platform/math/rect.h"

namespace vel {

class Engine;

enum class GuiControlKind {
  Label,
  Box,
  Button,
  RepeatButton,
  Toggle,
  ToolbarButton,
  TextField,
  PasswordField,
  TextArea,
  HorizontalSlider,
  VerticalSlider,
  Texture,
  Window,
  ScrollView,
  Group
};

// One control drawn in a pass, as recorded headless.
struct GuiControl {
  GuiControlKind kind = GuiControlKind::Label;
  Rect rect;            // screen pixels, top-left origin
  std::string text;     // label, title or field content (masked for passwords)
  std::string name;     // from Gui::SetNextControlName
  std::string texture;  // Texture
  Rect uv{0, 0, 1, 1};  // Texture: the part of the texture drawn (0..1 from the bottom left)
  int id = 0;           // interactive controls: the control id of the pass
  bool enabled = true;
  bool visible = true;         // inside the enclosing groups and scroll views
  bool focused = false;        // fields holding the keyboard
  float value = 0;             // sliders; toggles 0 or 1; toolbar buttons 1 when selected
  Color color = Color::white;  // text colour with the GUI colour applied
  int fontSize = 0;
  bool bold = false;
  // What a windowed backend needs to draw it.
  GuiStyle style;                       // the style it was drawn with
  Color backgroundTint = Color::white;  // the GUI background colour times the GUI colour
  Rect clip;                            // screen pixels; nothing outside shows
  float minValue = 0, maxValue = 0;     // sliders: the ends of the range (left/top, right/bottom)
};

// Holds the immediate-mode GUI's state: the skin, the pointer and keyboard focus, the layout
// measured in the layout pass, and (headless) the controls drawn in the last pass.
//
// In its render hook it reads this frame's input, runs the layout pass over every live
// component's OnGUI and opens the drawing pass; the engine's OnGUI pass draws; its end-of-frame
// hook closes the pass.
class GuiModule final : public EngineModule {
public:
  explicit GuiModule(Engine& engine);
  ~GuiModule() override;

  void SetScreenSize(int width, int height);
  Vector2 screenSize() const { return screenSize_; }
  GuiSkin& skin() { return skin_; }

  // The controls of the last finished drawing pass, in drawing order.
  const std::vector<GuiControl>& controls() const { return controls_; }
  // The first control of that kind with exactly that text, or null.
  const GuiControl* FindControl(GuiControlKind kind, std::string_view text) const;
  bool HasLabel(std::string_view text) const { return FindControl(GuiControlKind::Label, text) != nullptr; }

  // Whether the last finished drawing pass drew a window, area, group, box, scroll view or
  // control (not a plain label or picture) at this point, in screen pixels from the bottom left
  // as the input reports them. The GUI draws over the retained UI, so there the pointer is the
  // GUI's alone (UIModule asks).
  bool CoversScreenPoint(Vector2 screenPoint) const;

  // Makes the button (or toggle, or toolbar button) with that label act as pressed in the next
  // drawing pass. False, and nothing queued, when the last pass drew no enabled, visible one.
  bool PressButton(std::string_view label);
  // Gives the text field named `name` this text in the next drawing pass (cut to its length).
  bool SetFieldText(std::string_view name, std::string_view text);

  void Render(Engine& engine) override;
  void EndFrame(Engine& engine) override;

private:
  friend struct GuiAccess;
  enum class Pass { None, Layout, Draw };

  struct Space {
    Vector2 offset;  // screen position of the local origin
    Rect clip;       // screen rectangle outside which nothing shows or reacts
  };
  struct Entry {
    float minW = 0, minH = 0;
    float maxW = -1, maxH = -1;  // from MaxWidth / MaxHeight; below 0: none
    float fixedW = -1, fixedH = -1;
    float minOptW = -1, minOptH = -1;
    int expandW = -1, expandH = -1;  // from ExpandWidth / ExpandHeight; below 0: unset
    float stretchW = 0, stretchH = 0;
    RectOffset margin;
    bool wraps = false;  // height follows the width (word-wrapped text)
    std::string text;
    int fontSize = 0;
    RectOffset padding;
    Rect rect;
    int group = -1;
  };
  struct Group {
    bool vertical = true;
    RectOffset padding;
    std::vector<int> children;
    int entry = -1;
    size_t cursor = 0;
    float minW = 0, minH = 0;
    float stretchW = 0, stretchH = 0;
  };
  struct Root {
    int group = -1;
    Rect rect;             // in the root's own coordinates
    int scrollEntry = -1;  // a layout scroll view: sized from that entry
    int scrollParentRoot = -1;
    bool implicit = false;
  };

  void BeginPass(Pass pass);
  void ReadInput(Engine& engine);
  void ComputeLayout();
  void LayoutRoot(Root& root, Rect rect);
  void CalcWidth(int group);
  void SetHorizontal(int group, float x, float width);
  void CalcHeight(int group);
  void SetVertical(int group, float y, float height);

  Engine& engine_;
  Vector2 screenSize_{1920, 1080};
  GuiSkin skin_;
  Pass pass_ = Pass::None;

  // Per pass.
  Color color_ = Color::white;
  Color backgroundColor_ = Color::white;
  Color contentColor_ = Color::white;
  bool enabled_ = true;
  bool changed_ = false;
  int nextId_ = 0;
  std::string nextName_;
  std::vector<Space> spaces_;
  std::vector<GuiControl> recording_;
  std::vector<GuiControl> controls_;
  std::vector<Rect> surfacesRecording_;  // GUI coordinates, clipped
  std::vector<Rect> surfaces_;           // of the last finished pass

  // Input of this frame, in GUI coordinates.
  Vector2 mouse_;
  bool mouseDown_ = false, mouseUp_ = false, mouseHeld_ = false;
  Vector2 scroll_;
  std::string typed_;
  bool backspace_ = false, escape_ = false, enter_ = false;

  // Focus across frames.
  int hotControl_ = 0;
  int keyboardControl_ = 0;
  std::string focusedName_;
  std::string focusRequest_;
  bool focusClaimed_ = false;  // a field took the press of this frame
  std::vector<std::string> pendingPresses_;
  std::map<std::string, std::string, std::less<>> pendingFields_;

  // Layout: built in the layout pass, read in the drawing pass.
  std::vector<Entry> entries_;
  std::vector<Group> groups_;
  std::vector<Root> roots_;
  std::vector<int> implicitRoots_;  // top-level layout of each component, in order
  std::vector<int> explicitRoots_;  // areas, windows and scroll views, in order
  std::vector<int> stack_;          // open groups (-1: one without layout data)
  std::vector<size_t> rootDepth_;   // stack_ size when each open area, window or scroll view began
  int implicitRoot_ = -1;           // the top-level root in use
  size_t nextExplicit_ = 0;         // drawing pass: the next area, window or scroll root
  size_t nextImplicit_ = 0;
};

// Adds the GUI module (once) and connects the input timeline's GUI steps.
GuiModule& RegisterGui(Engine& engine);

// Sets the screen size of the UI and GUI modules that are present.
// The one place the display size is set: rendering, the UI and the GUI all follow it.
void SetScreenSize(Engine& engine, int width, int height, float dpi = 96);

}  // namespace vel
