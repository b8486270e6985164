/*
 * Runs the two passes of an immediate-mode GUI each frame and works out the layout between them.
 * Render takes in the frame's input, calls OnGUI on the live components to collect entries and
 * groups, sizes and places those, then opens the drawing pass and leaves this module current.
 * EndFrame publishes what that pass recorded as controls_ and surfaces_, so lookups, hit tests and
 * queued presses or texts are checked against the last finished frame, not the one in progress.
 * The free functions at the end attach the module to an engine and pass on the display size.
 */
#include "platform/gui/gui_module.h"

#include "platform/render/render_module.h"

#include <algorithm>

#include "platform/core/assert.h"
#include "platform/core/engine.h"
#include "platform/input/input_module.h"
#include "platform/log/log.h"
#include "platform/ui/ui_module.h"

namespace vel {

namespace Gui::detail {
void SetCurrent(GuiModule* module);
}

GuiModule::GuiModule(Engine& engine) : engine_(engine), skin_(DefaultGuiSkin()) {}

GuiModule::~GuiModule() {
  // Another module may have become current in the meantime, so the pointer is cleared only when it
  // still refers to this one.
  if (Gui::current() == this) Gui::detail::SetCurrent(nullptr);
  Debug::ForgetOnce(this);
}

void GuiModule::SetScreenSize(int width, int height) {
  // Negative sizes become 0, so the full-screen clip that BeginPass builds from this has no
  // negative extent.
  screenSize_ = {static_cast<float>(std::max(width, 0)), static_cast<float>(std::max(height, 0))};
}

const GuiControl* GuiModule::FindControl(GuiControlKind kind, std::string_view text) const {
  for (const GuiControl& c : controls_)
    if (c.kind == kind && c.text == text) return &c;
  return nullptr;
}

bool GuiModule::CoversScreenPoint(Vector2 screenPoint) const {
  // Surfaces are kept with y growing downwards from the top, the input's y grows upwards. On a
  // screen 1080 high, y = 1000 becomes 80.
  const Vector2 p{screenPoint.x, screenSize_.y - screenPoint.y};
  return std::any_of(surfaces_.begin(), surfaces_.end(), [&](const Rect& r) { return r.Contains(p); });
}

bool GuiModule::PressButton(std::string_view label) {
  for (const GuiControl& c : controls_) {
    const bool pressable = c.kind == GuiControlKind::Button || c.kind == GuiControlKind::RepeatButton ||
                           c.kind == GuiControlKind::Toggle || c.kind == GuiControlKind::ToolbarButton;
    if (pressable && c.text == label && c.enabled && c.visible) {
      // Only the label is queued, not the control, because controls_ is replaced at the end of
      // each drawn frame. A label still queued when the frame ends is dropped there with a
      // warning.
      pendingPresses_.emplace_back(label);
      return true;
    }
  }
  return false;
}

bool GuiModule::SetFieldText(std::string_view name, std::string_view text) {
  for (const GuiControl& c : controls_) {
    const bool field = c.kind == GuiControlKind::TextField || c.kind == GuiControlKind::PasswordField ||
                       c.kind == GuiControlKind::TextArea;
    // Fields that were given no name are recorded with an empty one, so an empty request is
    // refused rather than matching the first of them. Unlike PressButton, this accepts a field
    // that is out of view.
    if (field && !name.empty() && c.name == name && c.enabled) {
      // Keyed by name: a second text for the same field before the next drawing pass replaces the
      // first, while repeated presses of a button each stay queued.
      pendingFields_[std::string(name)] = std::string(text);
      return true;
    }
  }
  return false;
}

// ---------------------------------------------------------------- passes

void GuiModule::BeginPass(Pass pass) {
  pass_ = pass;
  color_ = backgroundColor_ = contentColor_ = Color::white;
  enabled_ = true;
  changed_ = false;
  nextId_ = 0;
  nextName_.clear();
  // The bottom space covers the whole screen with no offset. Render cuts the list back to this one
  // element before each component, so it has to be there from the start of the pass.
  spaces_.assign(1, Space{{0, 0}, Rect(0, 0, screenSize_.x, screenSize_.y)});
  stack_.clear();
  rootDepth_.clear();
  implicitRoot_ = -1;
  nextExplicit_ = nextImplicit_ = 0;
  // The groups outlive the layout pass. Rewinding their cursors lets the drawing pass walk the
  // same children again from the first.
  for (Group& g : groups_) g.cursor = 0;
  // Only the layout pass discards the tree. Clearing it for the drawing pass too would throw away
  // the rectangles ComputeLayout has just placed.
  if (pass == Pass::Layout) {
    entries_.clear();
    groups_.clear();
    roots_.clear();
    implicitRoots_.clear();
    explicitRoots_.clear();
  }
  if (pass == Pass::Draw) {
    recording_.clear();
    surfacesRecording_.clear();
  }
}

void GuiModule::ReadInput(Engine& engine) {
  // Everything that lasts one frame is cleared before the input lookup, so without an input module
  // no old click or typed text is seen again. The pointer position keeps its last value in that
  // case.
  mouseDown_ = mouseUp_ = mouseHeld_ = backspace_ = escape_ = enter_ = false;
  scroll_ = {};
  typed_.clear();
  Input* input = FindInput(engine);
  if (!input) return;
  const Vector3 m = input->mousePosition();
  mouse_ = {m.x, screenSize_.y - m.y};
  mouseDown_ = input->GetMouseButtonDown(0);
  mouseUp_ = input->GetMouseButtonUp(0);
  mouseHeld_ = input->GetMouseButton(0);
  scroll_ = input->mouseScrollDelta();
  typed_ = input->inputString();
  backspace_ = input->GetKeyDown(KeyCode::Backspace);
  escape_ = input->GetKeyDown(KeyCode::Escape);
  enter_ = input->GetKeyDown(KeyCode::Return) || input->GetKeyDown(KeyCode::KeypadEnter);
}

void GuiModule::Render(Engine& engine) {
  ReadInput(engine);
  // Layout pass: measure what every live component lays out.
  BeginPass(Pass::Layout);
  Gui::detail::SetCurrent(this);
  for (Component* c : engine.FindObjectsOfType<Component>()) {
    if (!c->started() || !c->isActiveAndEnabled()) continue;
    // Each component starts with no top-level root, no open groups and only the full-screen space,
    // so whatever the previous one left open cannot capture its controls.
    implicitRoot_ = -1;
    stack_.clear();
    rootDepth_.clear();
    spaces_.resize(1);
    c->OnGUI();
    // A Begin without its End would make the next component lay out inside this one's group.
    const bool balanced = stack_.empty() && rootDepth_.empty();
    VEL_ASSERT(balanced, "GUI: OnGUI began a layout group, area, window or scroll view and did not end it");
    if (!balanced)
      Debug::LogWarningOnce(c, "gui:unended",
                            "GUI: OnGUI on '" + c->gameObject().name() +
                                "' began a layout group, area, window or scroll view and did not end it");
  }
  // Has to come after the last OnGUI, when the tree is complete, and before the drawing pass,
  // which reads the placed rectangles.
  ComputeLayout();
  // The engine's OnGUI pass draws.
  BeginPass(Pass::Draw);
}

void GuiModule::EndFrame(Engine&) {
  // Without an open drawing pass there is nothing to publish. Returning here keeps the last
  // controls and leaves queued presses and texts waiting for a pass that does draw.
  if (pass_ != Pass::Draw) return;
  controls_ = std::move(recording_);
  // A moved-from vector is valid but its contents are unspecified, so it is cleared explicitly.
  recording_.clear();
  surfaces_ = std::move(surfacesRecording_);
  surfacesRecording_.clear();
  for (const std::string& label : pendingPresses_)
    Debug::LogWarning("GUI: no button '" + label + "' was drawn; the press is dropped");
  pendingPresses_.clear();
  for (const auto& [name, text] : pendingFields_)
    Debug::LogWarning("GUI: no text field '" + name + "' was drawn; the text is dropped");
  pendingFields_.clear();
  // Released only after drawing, so the controls drawn in the frame of the mouse release still
  // find the hot control set.
  if (mouseUp_) hotControl_ = 0;
  // A press that no field claimed landed elsewhere and takes the keyboard focus away.
  if (mouseDown_ && !focusClaimed_) {
    keyboardControl_ = 0;
    focusedName_.clear();
  }
  focusClaimed_ = false;
  pass_ = Pass::None;
  if (Gui::current() == this) Gui::detail::SetCurrent(nullptr);
}

// ---------------------------------------------------------------- layout

namespace {
constexpr float kScrollbarWidth = 15;
}

void GuiModule::ComputeLayout() {
  for (Root& root : roots_) {
    if (root.scrollEntry < 0) {
      LayoutRoot(root, root.rect);
      continue;
    }
    // A scroll view's content: as wide as the view (less a bar when it overflows), at least as
    // tall as the view.
    const Rect view = entries_[static_cast<size_t>(root.scrollEntry)].rect;
    Group& g = groups_[static_cast<size_t>(root.group)];
    float width = view.width;
    CalcWidth(root.group);
    SetHorizontal(root.group, 0, width);
    CalcHeight(root.group);
    // A bar narrows the content, and wrapped text may then grow taller, so widths are placed and
    // heights measured again. For a view 200 wide and 100 high with content 150 high, the content
    // is laid out 185 wide; if it still needs 150, the root becomes 185 by 150.
    if (g.minH > view.height) {
      width = std::max(0.0f, width - kScrollbarWidth);
      SetHorizontal(root.group, 0, width);
      CalcHeight(root.group);
    }
    root.rect = {0, 0, width, std::max(g.minH, view.height)};
    SetVertical(root.group, 0, root.rect.height);
  }
}

void GuiModule::LayoutRoot(Root& root, Rect rect) {
  // The order matters: wrapped text gets its height from its placed width, so the horizontal axis
  // is finished before any height is measured.
  CalcWidth(root.group);
  SetHorizontal(root.group, rect.x, rect.width);
  CalcHeight(root.group);
  SetVertical(root.group, rect.y, rect.height);
}

namespace {

float Leading(const RectOffset& m, bool vertical) { return static_cast<float>(vertical ? m.top : m.left); }
float Trailing(const RectOffset& m, bool vertical) { return static_cast<float>(vertical ? m.bottom : m.right); }
// Both margins of the axis in hand: a child's width across a vertical group takes its left and
// right margins, its height across a horizontal group its top and bottom ones.
float CrossMargins(const RectOffset& m, bool vertical) { return Leading(m, vertical) + Trailing(m, vertical); }
float Padding(const RectOffset& p, bool vertical) {
  return static_cast<float>(vertical ? p.vertical() : p.horizontal());
}

// The width pass and the height pass are one code; these pick the fields of the axis in hand.
template <class T>
auto& MinSize(T& t, bool vertical) {
  return vertical ? t.minH : t.minW;
}
template <class T>
auto& Stretch(T& t, bool vertical) {
  return vertical ? t.stretchH : t.stretchW;
}
template <class E>
float MinOption(const E& e, bool vertical) {
  return vertical ? e.minOptH : e.minOptW;
}
template <class E>
float FixedSize(const E& e, bool vertical) {
  return vertical ? e.fixedH : e.fixedW;
}
template <class E>
float MaxSize(const E& e, bool vertical) {
  return vertical ? e.maxH : e.maxW;
}
template <class E>
int Expand(const E& e, bool vertical) {
  return vertical ? e.expandH : e.expandW;
}
float& Start(Rect& r, bool vertical) { return vertical ? r.y : r.x; }
float& Extent(Rect& r, bool vertical) { return vertical ? r.height : r.width; }

// Minimum size and stretch of a group along one axis, its nested groups first. Along the group's
// own direction the children and the larger of each two neighbouring margins add up; across it
// the largest child counts. Word-wrapped text takes its height from the width placed before.
template <class Entries, class Groups>
void MeasureAxis(Entries& entries, Groups& groups, int gi, bool vertical) {
  auto& g = groups[static_cast<size_t>(gi)];
  // With margins of 4 and no padding, children of 50 and 30 need 4 + 50 + 4 + 30 + 4 = 92 along
  // the group, but only 50 + 8 = 58 across it. An empty group needs just its padding.
  const bool along = g.vertical == vertical;
  float size = 0, stretch = 0, previousTrailing = 0;
  bool first = true;
  for (int ci : g.children) {
    auto& e = entries[static_cast<size_t>(ci)];
    if (e.group >= 0) {
      MeasureAxis(entries, groups, e.group, vertical);
      const auto& child = groups[static_cast<size_t>(e.group)];
      // The nested group's result is copied to the entry that stands for it in the parent. An
      // unset option is -1 and so loses to the measured size, an explicit expand setting replaces
      // the group's own stretch, and a fixed size overrides both.
      MinSize(e, vertical) = std::max(MinSize(child, vertical), MinOption(e, vertical));
      Stretch(e, vertical) =
          Expand(e, vertical) >= 0 ? static_cast<float>(Expand(e, vertical)) : Stretch(child, vertical);
      if (FixedSize(e, vertical) >= 0) {
        MinSize(e, vertical) = FixedSize(e, vertical);
        Stretch(e, vertical) = 0;
      }
    } else if (vertical && e.wraps && e.fixedH < 0) {
      const float inner = e.rect.width - static_cast<float>(e.padding.horizontal());
      e.minH = TextMetrics::Measure(e.text, static_cast<float>(e.fontSize), inner).y +
               static_cast<float>(e.padding.vertical());
    }
    if (along) {
      size += (first ? Leading(e.margin, vertical) : std::max(previousTrailing, Leading(e.margin, vertical))) +
              MinSize(e, vertical);
      previousTrailing = Trailing(e.margin, vertical);
    } else {
      size = std::max(size, MinSize(e, vertical) + CrossMargins(e.margin, vertical));
    }
    // Stretch is reduced to 0 or 1, so a group with three stretching children claims no more spare
    // room from its parent than a group with one.
    stretch = std::max(stretch, Stretch(e, vertical) > 0 ? 1.0f : 0.0f);
    first = false;
  }
  if (along) size += previousTrailing;
  MinSize(g, vertical) = size + Padding(g.padding, vertical);
  Stretch(g, vertical) = stretch;
}

// Places a group's children along one axis within [start, start + size), nested groups too.
// Along the group's direction the room left over goes to the children by their stretch; across
// it a stretching child fills the group.
template <class Entries, class Groups>
void PlaceAxis(Entries& entries, Groups& groups, int gi, bool vertical, float start, float size) {
  const auto& g = groups[static_cast<size_t>(gi)];
  const float padStart = Leading(g.padding, vertical);
  const float inner = size - Padding(g.padding, vertical);
  auto place = [&](auto& e, float es, float ez) {
    // The maximum caps the size even when it is below the minimum. Nested groups are then placed
    // within the capped size, not the one first offered.
    if (MaxSize(e, vertical) >= 0) ez = std::min(ez, MaxSize(e, vertical));
    ez = std::max(ez, 0.0f);
    Start(e.rect, vertical) = es;
    Extent(e.rect, vertical) = ez;
    if (e.group >= 0) PlaceAxis(entries, groups, e.group, vertical, es, ez);
  };
  if (g.vertical != vertical) {
    for (int ci : g.children) {
      auto& e = entries[static_cast<size_t>(ci)];
      const float avail = inner - CrossMargins(e.margin, vertical);
      // A stretching child does not shrink below its minimum, so it may reach past a group that is
      // too narrow.
      place(e, start + padStart + Leading(e.margin, vertical),
            Stretch(e, vertical) > 0 ? std::max(avail, MinSize(e, vertical)) : MinSize(e, vertical));
    }
    return;
  }
  float total = 0, weights = 0, previousTrailing = 0;
  bool first = true;
  for (int ci : g.children) {
    auto& e = entries[static_cast<size_t>(ci)];
    total += (first ? Leading(e.margin, vertical) : std::max(previousTrailing, Leading(e.margin, vertical))) +
             MinSize(e, vertical);
    previousTrailing = Trailing(e.margin, vertical);
    weights += Stretch(e, vertical);
    first = false;
  }
  total += previousTrailing;
  // Take an inner size of 200 and two children of 50 with stretch 1 and margins of 4: the total is
  // 112, the extra 88, and each child gets 94. When the content is too large the extra is 0, and
  // children keep their minimum and run past the end.
  const float extra = std::max(0.0f, inner - total);
  float pos = start + padStart;
  first = true;
  previousTrailing = 0;
  for (int ci : g.children) {
    auto& e = entries[static_cast<size_t>(ci)];
    // Gaps must follow the same rule as the total above and MeasureAxis, or the children would not
    // end where the group does.
    pos += first ? Leading(e.margin, vertical) : std::max(previousTrailing, Leading(e.margin, vertical));
    place(e, pos, MinSize(e, vertical) + (weights > 0 ? extra * Stretch(e, vertical) / weights : 0));
    // Advances by the size actually given. Room refused by a child at its maximum is not shared
    // out again but stays free at the end.
    pos += Extent(e.rect, vertical);
    previousTrailing = Trailing(e.margin, vertical);
    first = false;
  }
}

}  // namespace

void GuiModule::CalcWidth(int gi) { MeasureAxis(entries_, groups_, gi, false); }
void GuiModule::CalcHeight(int gi) { MeasureAxis(entries_, groups_, gi, true); }
void GuiModule::SetHorizontal(int gi, float x, float width) { PlaceAxis(entries_, groups_, gi, false, x, width); }
void GuiModule::SetVertical(int gi, float y, float height) { PlaceAxis(entries_, groups_, gi, true, y, height); }

// ---------------------------------------------------------------- registration

GuiModule& RegisterGui(Engine& engine) {
  InputModule& input = RegisterInput(engine);
  GuiModule* gui = engine.GetModule<GuiModule>();
  if (!gui) gui = &engine.AddModule<GuiModule>(engine);
  GuiModule& module = *gui;
  // Both handlers hold a reference to the module, so they may be called only while it exists.
  input.SetGuiPressHandler([&module](std::string_view label) { return module.PressButton(label); });
  input.SetGuiFieldHandler(
      [&module](std::string_view field, std::string_view text) { return module.SetFieldText(field, text); });
  // Takes over a size the UI module already has; without a UI module the GUI's current size stays.
  if (UIModule* ui = engine.GetModule<UIModule>())
    module.SetScreenSize(static_cast<int>(ui->screenSize().x), static_cast<int>(ui->screenSize().y));
  return module;
}

void SetScreenSize(Engine& engine, int width, int height, float dpi) {
  if (UIModule* ui = engine.GetModule<UIModule>()) ui->SetScreenSize(width, height, dpi);
  if (GuiModule* gui = engine.GetModule<GuiModule>()) gui->SetScreenSize(width, height);
  if (RenderModule* render = engine.GetModule<RenderModule>()) {
    render->screen.width = width;
    render->screen.height = height;
    render->screen.dpi = dpi;
  }
}

}  // namespace vel
