/*
 * Measures text controls for layout and builds the default skin. Both measuring methods combine
 * TextMetrics with the style's padding and let a fixed size replace the result, while FindStyle
 * looks up a style in a skin by the name stored in it, which DefaultGuiSkin fills in for the
 * built-in ones.
 */
#include "platform/gui/gui_style.h"

namespace vel {

Vector2 GuiStyle::CalcSize(std::string_view text) const {
  // Measured without a wrap width, even when wordWrap is on; CalcHeight is the one that accounts
  // for wrapping.
  Vector2 size = TextMetrics::Measure(text, static_cast<float>(effectiveFontSize()));
  size.x += static_cast<float>(padding.horizontal());
  size.y += static_cast<float>(padding.vertical());
  // Empty text still takes one line, so an empty field or button does not collapse to its padding.
  if (text.empty()) size.y = static_cast<float>(padding.vertical()) + effectiveFontSize() * TextMetrics::kLineHeight;
  // A fixed size replaces the whole extent, padding included, and so comes last.
  if (fixedWidth > 0) size.x = fixedWidth;
  if (fixedHeight > 0) size.y = fixedHeight;
  return size;
}

float GuiStyle::CalcHeight(std::string_view text, float width) const {
  if (fixedHeight > 0) return fixedHeight;
  const float inner = width - static_cast<float>(padding.horizontal());
  // Wrapping happens inside the padding: a width of 100 with 3 on either side leaves 94 for the
  // text.
  const float h = TextMetrics::Measure(text, static_cast<float>(effectiveFontSize()), wordWrap ? inner : 0).y;
  const float line = effectiveFontSize() * TextMetrics::kLineHeight;
  return (h > 0 ? h : line) + static_cast<float>(padding.vertical());
}

const GuiStyle* GuiSkin::FindStyle(std::string_view name) const {
  for (const GuiStyle* s : {&box, &button, &toggle, &label, &textField, &textArea, &window, &horizontalSlider,
                            &horizontalSliderThumb, &verticalSlider, &verticalSliderThumb, &scrollView})
    if (s->name == name) return s;
  // Custom styles come second, so one that shares a built-in name is not found. The returned
  // pointer refers into this vector and is invalid once the vector reallocates or the skin is
  // gone.
  for (const GuiStyle& s : customStyles)
    if (s.name == name) return &s;
  return nullptr;
}

GuiSkin DefaultGuiSkin() {
  GuiSkin skin;
  const Color panel{0.2f, 0.2f, 0.2f, 0.8f};
  const Color control{0.35f, 0.35f, 0.35f, 1};
  // Sets what the styles share. Backgrounds stay clear unless assigned below, and a style not
  // given a font size uses the default one.
  auto make = [](const char* name, TextAnchor alignment, RectOffset padding, RectOffset margin) {
    GuiStyle s;
    s.name = name;
    s.alignment = alignment;
    s.padding = padding;
    s.margin = margin;
    s.normal.textColor = Color(0.9f, 0.9f, 0.9f, 1);
    s.hover.textColor = Color::white;
    s.active.textColor = Color::white;
    s.focused.textColor = Color::white;
    s.onNormal.textColor = Color::white;
    return s;
  };
  skin.box = make("box", TextAnchor::UpperCenter, {4, 4, 4, 4}, {4, 4, 4, 4});
  skin.box.normal.background = panel;
  skin.button = make("button", TextAnchor::MiddleCenter, {6, 6, 3, 3}, {4, 4, 4, 4});
  skin.button.normal.background = control;
  skin.button.hover.background = Color(0.45f, 0.45f, 0.45f, 1);
  skin.button.active.background = Color(0.25f, 0.25f, 0.25f, 1);
  skin.toggle = make("toggle", TextAnchor::UpperLeft, {15, 0, 3, 0}, {4, 4, 4, 4});
  skin.label = make("label", TextAnchor::UpperLeft, {2, 2, 3, 3}, {4, 4, 4, 4});
  skin.label.wordWrap = true;
  skin.textField = make("textfield", TextAnchor::UpperLeft, {3, 3, 3, 3}, {4, 4, 4, 4});
  skin.textField.normal.background = Color(0.1f, 0.1f, 0.1f, 1);
  // Copied after the text field is complete, so it inherits the background as well. The name must
  // then be changed, or FindStyle would not find "textarea".
  skin.textArea = skin.textField;
  skin.textArea.name = "textarea";
  skin.textArea.wordWrap = true;
  skin.window = make("window", TextAnchor::UpperCenter, {8, 8, 20, 8}, {0, 0, 0, 0});
  skin.window.normal.background = Color(0.15f, 0.15f, 0.15f, 0.95f);
  skin.horizontalSlider = make("horizontalslider", TextAnchor::UpperLeft, {0, 0, 0, 0}, {4, 4, 4, 4});
  // Only the height is fixed; the width still stretches by default.
  skin.horizontalSlider.fixedHeight = 12;
  skin.horizontalSliderThumb = make("horizontalsliderthumb", TextAnchor::UpperLeft, {0, 0, 0, 0}, {0, 0, 0, 0});
  skin.horizontalSliderThumb.fixedWidth = 10;
  skin.horizontalSliderThumb.fixedHeight = 12;
  skin.verticalSlider = make("verticalslider", TextAnchor::UpperLeft, {0, 0, 0, 0}, {4, 4, 4, 4});
  skin.verticalSlider.fixedWidth = 12;
  // Styles stretch in width and not in height by default, so a vertical slider has to swap both
  // flags to grow along its track.
  skin.verticalSlider.stretchWidth = false;
  skin.verticalSlider.stretchHeight = true;
  skin.verticalSliderThumb = make("verticalsliderthumb", TextAnchor::UpperLeft, {0, 0, 0, 0}, {0, 0, 0, 0});
  skin.verticalSliderThumb.fixedWidth = 12;
  skin.verticalSliderThumb.fixedHeight = 10;
  skin.scrollView = make("scrollview", TextAnchor::UpperLeft, {0, 0, 0, 0}, {0, 0, 0, 0});
  skin.scrollView.stretchHeight = true;
  return skin;
}

}  // namespace vel
