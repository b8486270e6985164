#include "platform/gui/gui_module.h"

#include "platform/render/render_module.h"

#include <algorithm>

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
  if (Gui::current() == this) Gui::detail::SetCurrent(nullptr);
  Debug::ForgetOnce(this);
}

void GuiModule::SetScreenSize(int width, int height) {
  screenSize_ = {static_cast<float>(std::max(width, 0)), static_cast<float>(std::max(height, 0))};
}

const GuiControl* GuiModule::FindControl(GuiControlKind kind, std::string_view text) const {
  for (const GuiControl& c : controls_)
    if (c.kind == kind && c.text == text) return &c;
  return nullptr;
}

bool GuiModule::PressButton(std::string_view label) {
  for (const GuiControl& c : controls_) {
    const bool pressable = c.kind == GuiControlKind::Button || c.kind == GuiControlKind::RepeatButton ||
                           c.kind == GuiControlKind::Toggle || c.kind == GuiControlKind::ToolbarButton;
    if (pressable && c.text == label && c.enabled && c.visible) {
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
    if (field && !name.empty() && c.name == name && c.enabled) {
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
  spaces_.assign(1, Space{{0, 0}, Rect(0, 0, screenSize_.x, screenSize_.y)});
  stack_.clear();
  rootDepth_.clear();
  implicitRoot_ = -1;
  nextExplicit_ = nextImplicit_ = 0;
  for (Group& g : groups_) g.cursor = 0;
  if (pass == Pass::Layout) {
    entries_.clear();
    groups_.clear();
    roots_.clear();
    implicitRoots_.clear();
    explicitRoots_.clear();
  }
  if (pass == Pass::Draw) recording_.clear();
}

void GuiModule::ReadInput(Engine& engine) {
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
    implicitRoot_ = -1;
    stack_.clear();
    rootDepth_.clear();
    spaces_.resize(1);
    c->OnGUI();
  }
  ComputeLayout();
  // The engine's OnGUI pass draws.
  BeginPass(Pass::Draw);
}

void GuiModule::EndFrame(Engine&) {
  if (pass_ != Pass::Draw) return;
  controls_ = std::move(recording_);
  recording_.clear();
  for (const std::string& label : pendingPresses_)
    Debug::LogWarning("GUI: no button '" + label + "' was drawn; the press is dropped");
  pendingPresses_.clear();
  for (const auto& [name, text] : pendingFields_)
    Debug::LogWarning("GUI: no text field '" + name + "' was drawn; the text is dropped");
  pendingFields_.clear();
  if (mouseUp_) hotControl_ = 0;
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
  CalcWidth(root.group);
  SetHorizontal(root.group, rect.x, rect.width);
  CalcHeight(root.group);
  SetVertical(root.group, rect.y, rect.height);
}

namespace {

float Leading(const RectOffset& m, bool vertical) { return static_cast<float>(vertical ? m.top : m.left); }
float Trailing(const RectOffset& m, bool vertical) { return static_cast<float>(vertical ? m.bottom : m.right); }
float CrossMargins(const RectOffset& m, bool vertical) {
  return static_cast<float>(vertical ? m.left + m.right : m.top + m.bottom);
}

}  // namespace

void GuiModule::CalcWidth(int gi) {
  Group& g = groups_[static_cast<size_t>(gi)];
  float minW = 0, stretch = 0, previousTrailing = 0;
  bool first = true;
  for (int ci : g.children) {
    Entry& e = entries_[static_cast<size_t>(ci)];
    if (e.group >= 0) {
      CalcWidth(e.group);
      const Group& child = groups_[static_cast<size_t>(e.group)];
      e.minW = std::max(child.minW, e.minOptW);
      e.stretchW = e.expandW >= 0 ? static_cast<float>(e.expandW) : child.stretchW;
      if (e.fixedW >= 0) {
        e.minW = e.fixedW;
        e.stretchW = 0;
      }
    }
    if (g.vertical) {
      minW = std::max(minW, e.minW + CrossMargins(e.margin, false));
      stretch = std::max(stretch, e.stretchW > 0 ? 1.0f : 0.0f);
    } else {
      minW += (first ? Leading(e.margin, false) : std::max(previousTrailing, Leading(e.margin, false))) + e.minW;
      previousTrailing = Trailing(e.margin, false);
      stretch = std::max(stretch, e.stretchW > 0 ? 1.0f : 0.0f);
    }
    first = false;
  }
  if (!g.vertical) minW += previousTrailing;
  g.minW = minW + static_cast<float>(g.padding.horizontal());
  g.stretchW = stretch;
}

void GuiModule::SetHorizontal(int gi, float x, float width) {
  Group& g = groups_[static_cast<size_t>(gi)];
  const float padL = static_cast<float>(g.padding.left);
  const float inner = width - static_cast<float>(g.padding.horizontal());
  auto place = [&](Entry& e, float ex, float ew) {
    if (e.maxW >= 0) ew = std::min(ew, e.maxW);
    ew = std::max(ew, 0.0f);
    e.rect.x = ex;
    e.rect.width = ew;
    if (e.group >= 0) SetHorizontal(e.group, ex, ew);
  };
  if (g.vertical) {
    for (int ci : g.children) {
      Entry& e = entries_[static_cast<size_t>(ci)];
      const float avail = inner - CrossMargins(e.margin, false);
      place(e, x + padL + e.margin.left, e.stretchW > 0 ? std::max(avail, e.minW) : e.minW);
    }
    return;
  }
  float total = 0, weights = 0, previousTrailing = 0;
  bool first = true;
  for (int ci : g.children) {
    const Entry& e = entries_[static_cast<size_t>(ci)];
    total += (first ? Leading(e.margin, false) : std::max(previousTrailing, Leading(e.margin, false))) + e.minW;
    previousTrailing = Trailing(e.margin, false);
    weights += e.stretchW;
    first = false;
  }
  total += previousTrailing;
  const float extra = std::max(0.0f, inner - total);
  float pos = x + padL;
  first = true;
  previousTrailing = 0;
  for (int ci : g.children) {
    Entry& e = entries_[static_cast<size_t>(ci)];
    pos += first ? Leading(e.margin, false) : std::max(previousTrailing, Leading(e.margin, false));
    const float w = e.minW + (weights > 0 ? extra * e.stretchW / weights : 0);
    place(e, pos, w);
    pos += e.rect.width;
    previousTrailing = Trailing(e.margin, false);
    first = false;
  }
}

void GuiModule::CalcHeight(int gi) {
  Group& g = groups_[static_cast<size_t>(gi)];
  float minH = 0, stretch = 0, previousTrailing = 0;
  bool first = true;
  for (int ci : g.children) {
    Entry& e = entries_[static_cast<size_t>(ci)];
    if (e.group >= 0) {
      CalcHeight(e.group);
      const Group& child = groups_[static_cast<size_t>(e.group)];
      e.minH = std::max(child.minH, e.minOptH);
      e.stretchH = e.expandH >= 0 ? static_cast<float>(e.expandH) : child.stretchH;
      if (e.fixedH >= 0) {
        e.minH = e.fixedH;
        e.stretchH = 0;
      }
    } else if (e.wraps && e.fixedH < 0) {
      const float inner = e.rect.width - static_cast<float>(e.padding.horizontal());
      e.minH = TextMetrics::Measure(e.text, static_cast<float>(e.fontSize), inner).y +
               static_cast<float>(e.padding.vertical());
    }
    if (g.vertical) {
      minH += (first ? Leading(e.margin, true) : std::max(previousTrailing, Leading(e.margin, true))) + e.minH;
      previousTrailing = Trailing(e.margin, true);
    } else {
      minH = std::max(minH, e.minH + CrossMargins(e.margin, true));
    }
    stretch = std::max(stretch, e.stretchH > 0 ? 1.0f : 0.0f);
    first = false;
  }
  if (g.vertical) minH += previousTrailing;
  g.minH = minH + static_cast<float>(g.padding.vertical());
  g.stretchH = stretch;
}

void GuiModule::SetVertical(int gi, float y, float height) {
  Group& g = groups_[static_cast<size_t>(gi)];
  const float padT = static_cast<float>(g.padding.top);
  const float inner = height - static_cast<float>(g.padding.vertical());
  auto place = [&](Entry& e, float ey, float eh) {
    if (e.maxH >= 0) eh = std::min(eh, e.maxH);
    eh = std::max(eh, 0.0f);
    e.rect.y = ey;
    e.rect.height = eh;
    if (e.group >= 0) SetVertical(e.group, ey, eh);
  };
  if (!g.vertical) {
    for (int ci : g.children) {
      Entry& e = entries_[static_cast<size_t>(ci)];
      const float avail = inner - CrossMargins(e.margin, true);
      place(e, y + padT + e.margin.top, e.stretchH > 0 ? std::max(avail, e.minH) : e.minH);
    }
    return;
  }
  float total = 0, weights = 0, previousTrailing = 0;
  bool first = true;
  for (int ci : g.children) {
    const Entry& e = entries_[static_cast<size_t>(ci)];
    total += (first ? Leading(e.margin, true) : std::max(previousTrailing, Leading(e.margin, true))) + e.minH;
    previousTrailing = Trailing(e.margin, true);
    weights += e.stretchH;
    first = false;
  }
  total += previousTrailing;
  const float extra = std::max(0.0f, inner - total);
  float pos = y + padT;
  first = true;
  previousTrailing = 0;
  for (int ci : g.children) {
    Entry& e = entries_[static_cast<size_t>(ci)];
    pos += first ? Leading(e.margin, true) : std::max(previousTrailing, Leading(e.margin, true));
    place(e, pos, e.minH + (weights > 0 ? extra * e.stretchH / weights : 0));
    pos += e.rect.height;
    previousTrailing = Trailing(e.margin, true);
    first = false;
  }
}

// ---------------------------------------------------------------- registration

GuiModule& RegisterGui(Engine& engine) {
  InputModule& input = RegisterInput(engine);
  GuiModule* gui = engine.GetModule<GuiModule>();
  if (!gui) gui = &engine.AddModule<GuiModule>(engine);
  GuiModule& module = *gui;
  input.SetGuiPressHandler([&module](std::string_view label) { return module.PressButton(label); });
  input.SetGuiFieldHandler(
      [&module](std::string_view field, std::string_view text) { return module.SetFieldText(field, text); });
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
