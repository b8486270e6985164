#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/math/color.h"
#include "platform/math/vector2.h"
#include "platform/ui/layout.h"
#include "platform/ui/text.h"

namespace vel {

// How a control looks in one state (normal, hovered, pressed, focused, switched on).
struct GuiStyleState {
  Color textColor = Color::white;
  Color background = Color::clear;  // a one-colour background; clear: none
  std::string backgroundTexture;    // resource path, drawn stretched; empty: none
};

// The look and the measuring rules of an immediate-mode control.
struct GuiStyle {
  std::string name;
  GuiStyleState normal;
  GuiStyleState hover;
  GuiStyleState active;
  GuiStyleState focused;
  GuiStyleState onNormal;
  int fontSize = 0;  // 0: the default size (14)
  FontStyle fontStyle = FontStyle::Normal;
  TextAnchor alignment = TextAnchor::UpperLeft;
  bool wordWrap = false;
  bool richText = true;
  bool clipping = true;
  RectOffset padding;
  RectOffset margin;
  float fixedWidth = 0;  // 0: sized by content or layout
  float fixedHeight = 0;
  bool stretchWidth = true;
  bool stretchHeight = false;

  static constexpr int kDefaultFontSize = 14;
  int effectiveFontSize() const { return fontSize > 0 ? fontSize : kDefaultFontSize; }
  // Content size plus padding (fixed sizes win), as layout reads it. Text uses TextMetrics.
  Vector2 CalcSize(std::string_view text) const;
  // Height for a given width, with word wrap when on.
  float CalcHeight(std::string_view text, float width) const;
};

// The set of styles the GUI functions use by default.
struct GuiSkin {
  GuiStyle box;
  GuiStyle button;
  GuiStyle toggle;
  GuiStyle label;
  GuiStyle textField;
  GuiStyle textArea;
  GuiStyle window;
  GuiStyle horizontalSlider;
  GuiStyle horizontalSliderThumb;
  GuiStyle verticalSlider;
  GuiStyle verticalSliderThumb;
  GuiStyle scrollView;
  std::vector<GuiStyle> customStyles;

  // A built-in or custom style by name ("button", "label"...); null when none.
  const GuiStyle* FindStyle(std::string_view name) const;
};

// The default dark skin.
GuiSkin DefaultGuiSkin();

}  // namespace vel
