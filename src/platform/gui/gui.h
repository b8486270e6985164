#pragma once
// Immediate-mode GUI for developer panels and small windows, called from Component::OnGUI.
//
//   void OnGUI() override {
//     Gui::Label({10, 10, 500, 30}, "Speed: 3.2");
//     if (Gui::Button({10, 50, 120, 30}, "Reset")) Reset();
//     GuiLayout::BeginArea({20, 100, 300, 400});
//     GuiLayout::Label("=== ADMIN PANEL ===", header);
//     if (GuiLayout::Button("Close", {GuiLayout::Height(30)})) open = false;
//     GuiLayout::EndArea();
//   }
//
// Coordinates are screen pixels from the top-left corner, y down. Groups, areas, windows and
// scroll views move the origin for what is inside them.
//
// The one current context: these functions act on the GuiModule whose pass is running. The
// module sets it for the length of its passes (the layout pass it runs itself before the
// engine's OnGUI pass, then the OnGUI pass) and clears it after. Outside a pass the functions
// do nothing and give back their input (buttons false). Color, enabled and the skin persist
// through a pass, across components: set what you change back when done.
//
// Each frame runs OnGUI twice: first a layout pass, in which GuiLayout calls are measured and
// nothing reacts (buttons return false, fields their input), then the drawing pass, in which
// controls get their places, react to the pointer and keyboard, and are recorded.

#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "platform/gui/gui_style.h"
#include "platform/math/color.h"
#include "platform/math/rect.h"
#include "platform/math/vector2.h"

namespace vel {

class GuiModule;

namespace Gui {

// The module whose pass is running, or null.
GuiModule* current();

Color color();
void SetColor(Color c);
Color backgroundColor();
void SetBackgroundColor(Color c);
Color contentColor();
void SetContentColor(Color c);
bool enabled();
void SetEnabled(bool value);
// Whether a control's value changed since this was last reset (fields, sliders, toggles).
bool changed();
void SetChanged(bool value);
// The current skin; outside a pass, the default skin (to copy styles from at start-up).
const GuiSkin& skin();
void SetSkin(const GuiSkin& skin);
// Screen size in pixels (0 outside a pass).
Vector2 screenSize();

void Label(const Rect& rect, std::string_view text);
void Label(const Rect& rect, std::string_view text, const GuiStyle& style);
void Box(const Rect& rect, std::string_view text);
void Box(const Rect& rect, std::string_view text, const GuiStyle& style);
// True in the pass in which a press that began on it is released over it.
bool Button(const Rect& rect, std::string_view text);
bool Button(const Rect& rect, std::string_view text, const GuiStyle& style);
// True in every pass while it is held.
bool RepeatButton(const Rect& rect, std::string_view text);
bool Toggle(const Rect& rect, bool value, std::string_view text);
bool Toggle(const Rect& rect, bool value, std::string_view text, const GuiStyle& style);
// A row of buttons; returns the pressed one's index, else `selected`.
int Toolbar(const Rect& rect, int selected, const std::vector<std::string>& texts);
// Single-line text entry; `maxLength` below 0: no limit (counted in UTF-16 units).
std::string TextField(const Rect& rect, std::string_view text, int maxLength = -1);
std::string TextField(const Rect& rect, std::string_view text, int maxLength, const GuiStyle& style);
std::string PasswordField(const Rect& rect, std::string_view password, std::string_view mask = "*", int maxLength = -1);
std::string TextArea(const Rect& rect, std::string_view text, int maxLength = -1);
float HorizontalSlider(const Rect& rect, float value, float leftValue, float rightValue);
float VerticalSlider(const Rect& rect, float value, float topValue, float bottomValue);
void DrawTexture(const Rect& rect, std::string_view texture);
void DrawTextureWithTexCoords(const Rect& rect, std::string_view texture, const Rect& uv);

void BeginGroup(const Rect& rect);
void EndGroup();
// Shows `viewRect` (content coordinates) through `position`; returns the scroll position
// (the mouse wheel scrolls it, 20 px a notch).
Vector2 BeginScrollView(const Rect& position, Vector2 scrollPosition, const Rect& viewRect,
                        bool alwaysShowHorizontal = false, bool alwaysShowVertical = false);
void EndScrollView();

using WindowFunction = std::function<void(int id)>;
// Draws a window and its content (`fn`, with the window's top-left as origin); returns its rect.
Rect Window(int id, const Rect& rect, const WindowFunction& fn, std::string_view title);
Rect Window(int id, const Rect& rect, const WindowFunction& fn, std::string_view title, const GuiStyle& style);

// Names the next control (text fields: for focus and for GuiModule::SetFieldText).
void SetNextControlName(std::string_view name);
std::string GetNameOfFocusedControl();
void FocusControl(std::string_view name);

}  // namespace Gui

namespace GuiLayout {

// Size options of an automatically placed control.
struct Option {
  enum class Kind { Width, Height, MinWidth, MaxWidth, MinHeight, MaxHeight, ExpandWidth, ExpandHeight };
  Kind kind;
  float value;
};
using Options = std::initializer_list<Option>;
inline Option Width(float w) { return {Option::Kind::Width, w}; }
inline Option Height(float h) { return {Option::Kind::Height, h}; }
inline Option MinWidth(float w) { return {Option::Kind::MinWidth, w}; }
inline Option MaxWidth(float w) { return {Option::Kind::MaxWidth, w}; }
inline Option MinHeight(float h) { return {Option::Kind::MinHeight, h}; }
inline Option MaxHeight(float h) { return {Option::Kind::MaxHeight, h}; }
inline Option ExpandWidth(bool e) { return {Option::Kind::ExpandWidth, e ? 1.0f : 0.0f}; }
inline Option ExpandHeight(bool e) { return {Option::Kind::ExpandHeight, e ? 1.0f : 0.0f}; }

void Label(std::string_view text, Options options = {});
void Label(std::string_view text, const GuiStyle& style, Options options = {});
void Box(std::string_view text, Options options = {});
void Box(std::string_view text, const GuiStyle& style, Options options = {});
bool Button(std::string_view text, Options options = {});
bool Button(std::string_view text, const GuiStyle& style, Options options = {});
bool Toggle(bool value, std::string_view text, Options options = {});
std::string TextField(std::string_view text, Options options = {});
std::string TextField(std::string_view text, int maxLength, Options options = {});
std::string PasswordField(std::string_view password, std::string_view mask = "*", Options options = {});
std::string TextArea(std::string_view text, Options options = {});
float HorizontalSlider(float value, float leftValue, float rightValue, Options options = {});

// Fixed and stretching gaps along the current group.
void Space(float pixels);
void FlexibleSpace();

void BeginHorizontal(Options options = {});
void BeginHorizontal(const GuiStyle& style, Options options = {});
void EndHorizontal();
void BeginVertical(Options options = {});
void BeginVertical(const GuiStyle& style, Options options = {});
void EndVertical();
// A layout region at a fixed screen rectangle (its top-left becomes the origin).
void BeginArea(const Rect& rect);
void BeginArea(const Rect& rect, const GuiStyle& style);
void EndArea();
Vector2 BeginScrollView(Vector2 scrollPosition, Options options = {});
Vector2 BeginScrollView(Vector2 scrollPosition, bool alwaysShowHorizontal, bool alwaysShowVertical,
                        Options options = {});
void EndScrollView();

}  // namespace GuiLayout
}  // namespace vel
