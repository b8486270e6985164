/*
 * Runs immediate-mode GUI code against the current module, in a layout pass and a drawing pass.
 * While laying out, GuiLayout calls measure themselves and add entries to groups; while drawing,
 * the same calls take those entries' rectangles in turn, react to input and record controls. Gui's
 * controls with a given rectangle record and react in the drawing pass alone. GuiAccess does the
 * work, and the public functions are mostly thin entries to it. Entries are matched by position,
 * so both passes should make the same layout calls in the same order, and each begin needs its
 * end.
 */
#include "platform/gui/gui.h"

#include <algorithm>
#include <utility>

#include "platform/core/assert.h"
#include "platform/gui/gui_module.h"
#include "platform/log/log.h"
#include "platform/ui/rich_text.h"

namespace vel {

namespace {
// The GUI's one current context (see gui.h): set by the module for the length of its passes.
GuiModule* g_current = nullptr;
}  // namespace

namespace Gui {
GuiModule* current() { return g_current; }
namespace detail {
void SetCurrent(GuiModule* module) { g_current = module; }
}  // namespace detail
}  // namespace Gui

// The controls' implementations, with access to the module's pass state.
struct GuiAccess {
  using M = GuiModule;
  using Entry = M::Entry;

  // The gate for anything that records a control or reacts to input: null without a current module
  // and in the layout pass.
  static M* Drawing() { return g_current && g_current->pass_ == M::Pass::Draw ? g_current : nullptr; }
  static M* Laying() { return g_current && g_current->pass_ == M::Pass::Layout ? g_current : nullptr; }

  // ---------------------------------------------------------------- coordinates

  static M::Space& Sp(M& m) { return m.spaces_.back(); }
  // From the innermost space's coordinates to the screen's. Only the position moves; clipping is
  // left to the callers.
  static Rect Screen(M& m, const Rect& r) { return {r.x + Sp(m).offset.x, r.y + Sp(m).offset.y, r.width, r.height}; }
  // Edges count, so a rectangle that merely touches the clip is still visible.
  static bool Visible(M& m, const Rect& s) {
    const Rect& c = Sp(m).clip;
    return s.xMax() >= c.xMin() && s.xMin() <= c.xMax() && s.yMax() >= c.yMin() && s.yMin() <= c.yMax();
  }
  // Tests the clip as well, so the part of a control that is scrolled or cut out of view cannot be
  // hit.
  static bool MouseOver(M& m, const Rect& s) { return Sp(m).clip.Contains(m.mouse_) && s.Contains(m.mouse_); }
  static Rect Intersect(const Rect& a, const Rect& b) {
    const float x0 = std::max(a.xMin(), b.xMin()), y0 = std::max(a.yMin(), b.yMin());
    const float x1 = std::min(a.xMax(), b.xMax()), y1 = std::min(a.yMax(), b.yMax());
    // Keeps the far edge from falling below the near one: 0 to 10 with 20 to 30 gives 20 to 20, an
    // empty rectangle and not one of negative width.
    return Rect::MinMaxRect(x0, y0, std::max(x0, x1), std::max(y0, y1));
  }
  // Opens a coordinate space at localRect, moved back by contentOffset. With a rect at screen y 50
  // and an offset of 30, local y 40 lands at 50 - 30 + 40 = 60. The clip is cut by the enclosing
  // one, so nested content cannot show outside its parents.
  static void PushSpace(M& m, const Rect& localRect, Vector2 contentOffset = {}) {
    const Rect s = Screen(m, localRect);
    m.spaces_.push_back({s.position() - contentOffset, Intersect(Sp(m).clip, s)});
  }
  static void PopSpace(M& m) {
    // The bottom space stays even after one end too many, because Sp takes back() of this vector
    // without a check.
    if (m.spaces_.size() > 1) m.spaces_.pop_back();
  }

  // Stores the control with the colours, enabled flag and clip in force now, so later changes of
  // state do not reach it. The reference points into recording_ and holds only until the next
  // Record, which may move the elements; callers fill in id and value at once.
  static GuiControl& Record(M& m, GuiControlKind kind, const Rect& local, std::string_view text,
                            const GuiStyle* style) {
    GuiControl c;
    c.kind = kind;
    c.rect = Screen(m, local);
    c.text = std::string(text);
    c.enabled = m.enabled_;
    c.visible = Visible(m, c.rect);
    const Color base = style ? style->normal.textColor : Color::white;
    c.color = base * m.color_ * m.contentColor_;
    if (style) {
      c.fontSize = style->effectiveFontSize();
      c.bold = style->fontStyle == FontStyle::Bold || style->fontStyle == FontStyle::BoldAndItalic;
      c.style = *style;
    }
    c.backgroundTint = m.backgroundColor_ * m.color_;
    c.clip = Sp(m).clip;
    // Labels and pictures are drawn over the scene, not on a surface of their own: the pointer
    // passes them by.
    if (kind != GuiControlKind::Label && kind != GuiControlKind::Texture) AddSurface(m, c.rect);
    m.recording_.push_back(std::move(c));
    return m.recording_.back();
  }
  // A screen rectangle where the GUI takes the pointer (within the enclosing clip).
  static void AddSurface(M& m, const Rect& screen) {
    const Rect visible = Intersect(Sp(m).clip, screen);
    // A control clipped away entirely leaves an empty rectangle and takes no pointer.
    if (visible.width > 0 && visible.height > 0) m.surfacesRecording_.push_back(visible);
  }

  // ---------------------------------------------------------------- interaction

  static bool TakePress(M& m, std::string_view label) {
    auto it = std::find(m.pendingPresses_.begin(), m.pendingPresses_.end(), label);
    if (it == m.pendingPresses_.end()) return false;
    m.pendingPresses_.erase(it);
    return true;
  }

  // Press on it, release over it.
  static bool Clicked(M& m, int id, const Rect& screen, std::string_view label) {
    // Leaves before TakePress, so a press queued for a disabled control stays queued.
    if (!m.enabled_) return false;
    bool clicked = TakePress(m, label);
    // Only while no control is hot, so the first one drawn under the pointer keeps the press and a
    // later one on top of it gets none.
    if (m.mouseDown_ && m.hotControl_ == 0 && MouseOver(m, screen)) m.hotControl_ = id;
    if (m.mouseUp_ && m.hotControl_ == id) {
      // Let go even when the release is elsewhere; otherwise the control would stay hot and block
      // the others.
      m.hotControl_ = 0;
      if (MouseOver(m, screen)) clicked = true;
    }
    return clicked;
  }

  static bool Button(const Rect& r, std::string_view text, const GuiStyle& style, GuiControlKind kind) {
    M* m = Drawing();
    if (!m) return false;
    // The id is the control's place in the sequence of drawn controls. hotControl_ and
    // keyboardControl_ hold such ids, so drawing one control more or fewer ahead of this one
    // changes which control they mean.
    const int id = ++m->nextId_;
    const Rect s = Screen(*m, r);
    // Runs before the repeat test, which relies on hotControl_ being set here: a repeat button is
    // then already true in the pass of the press if the mouse counts as held, and stays true in
    // each drawing pass while held with the pointer over it.
    bool result = Clicked(*m, id, s, text);
    if (kind == GuiControlKind::RepeatButton)
      result = result || (m->enabled_ && m->hotControl_ == id && m->mouseHeld_ && MouseOver(*m, s));
    GuiControl& c = Record(*m, kind, r, text, &style);
    c.id = id;
    return result;
  }

  static bool Toggle(const Rect& r, bool value, std::string_view text, const GuiStyle& style) {
    M* m = Drawing();
    if (!m) return value;
    const int id = ++m->nextId_;
    const bool clicked = Clicked(*m, id, Screen(*m, r), text);
    // Flipped before recording, so the control shows the new state in the same pass.
    const bool result = clicked ? !value : value;
    if (clicked) m->changed_ = true;
    GuiControl& c = Record(*m, GuiControlKind::Toggle, r, text, &style);
    c.id = id;
    c.value = result ? 1.0f : 0.0f;
    return result;
  }

  // Splits the width evenly: 300 wide with three texts gives cells of 100, the third starting at
  // r.x + 200. A selected value outside the list, such as -1, marks no cell.
  static int Toolbar(const Rect& r, int selected, const std::vector<std::string>& texts) {
    M* m = Drawing();
    if (!m || texts.empty()) return selected;
    const float w = r.width / static_cast<float>(texts.size());
    auto cell = [&](size_t i) { return Rect{r.x + w * static_cast<float>(i), r.y, w, r.height}; };
    int result = selected;
    std::vector<int> ids;
    // All cells are tested before any is recorded, since a click on a later cell also changes how
    // the earlier ones look.
    for (size_t i = 0; i < texts.size(); ++i) {
      ids.push_back(++m->nextId_);
      if (Clicked(*m, ids.back(), Screen(*m, cell(i)), texts[i])) result = static_cast<int>(i);
    }
    // Recorded with the selection it returns.
    for (size_t i = 0; i < texts.size(); ++i) {
      GuiControl& c = Record(*m, GuiControlKind::ToolbarButton, cell(i), texts[i], &m->skin_.button);
      c.id = ids[i];
      c.value = static_cast<int>(i) == result ? 1.0f : 0.0f;
    }
    // A click on the cell already selected is not a change.
    if (result != selected) m->changed_ = true;
    return result;
  }

  // Cuts text to maxLength UTF-16 units, where a character above U+FFFF counts as two; a negative
  // limit means none. With a limit of 3, "ab" followed by such a character stops at "ab", since 2
  // + 2 is over, and nothing after it is taken. Single-line fields also lose their line breaks,
  // which do not count.
  static std::string Limit(std::string_view text, int maxLength, bool multiline) {
    std::string out;
    size_t units = 0;
    for (size_t i = 0; i < text.size();) {
      const size_t from = i;
      const char32_t cp = NextCodepoint(text, i);
      if (!multiline && (cp == U'\n' || cp == U'\r')) continue;
      const size_t add = cp >= 0x10000 ? 2 : 1;
      if (maxLength >= 0 && units + add > static_cast<size_t>(maxLength)) break;
      units += add;
      out.append(text.substr(from, i - from));
    }
    return out;
  }

  // Works in a fixed order: focus by name, focus by click, queued text, then keys. Each step sees
  // the result of the one before, so a field focused in this pass also gets this pass's typing.
  // Outside the drawing pass the text comes back unchanged.
  static std::string Field(const Rect& r, std::string_view text, int maxLength, const GuiStyle& style,
                           GuiControlKind kind, std::string_view mask) {
    M* m = Drawing();
    if (!m) {
      // A name belongs to one field, so the layout pass uses it up as well; left in place, the
      // last one could be taken by the first unnamed field drawn.
      if (M* l = Laying()) l->nextName_.clear();
      return std::string(text);
    }
    const int id = ++m->nextId_;
    const std::string name = std::exchange(m->nextName_, {});
    const bool multiline = kind == GuiControlKind::TextArea;
    const Rect s = Screen(*m, r);
    std::string value(text);
    if (m->enabled_) {
      // The request is cleared by the field that answers it; a disabled field leaves it waiting.
      if (!name.empty() && m->focusRequest_ == name) {
        m->keyboardControl_ = id;
        m->focusedName_ = name;
        m->focusRequest_.clear();
      }
      if (m->mouseDown_ && MouseOver(*m, s)) {
        m->keyboardControl_ = id;
        m->focusedName_ = name;
        m->focusClaimed_ = true;
      }
      // Queued text replaces the whole value, needs no focus and is applied once. It goes through
      // the same limit as typing.
      if (!name.empty()) {
        auto it = m->pendingFields_.find(name);
        if (it != m->pendingFields_.end()) {
          value = Limit(it->second, maxLength, multiline);
          m->pendingFields_.erase(it);
        }
      }
      if (m->keyboardControl_ == id) {
        // Escape gives up focus and drops whatever was typed in the same pass; the value itself
        // stays.
        if (m->escape_) {
          m->keyboardControl_ = 0;
          m->focusedName_.clear();
        } else {
          if (m->backspace_ && !value.empty()) {
            // Finds where the last character starts, so that backspace removes all its bytes. For
            // "aé", three bytes, last ends at 1 and the erase leaves "a".
            size_t i = 0, last = 0;
            while (i < value.size()) {
              last = i;
              NextCodepoint(value, i);
            }
            value.erase(last);
          }
          std::string typed = m->typed_;
          if (multiline && m->enter_) typed += '\n';
          // The limit covers the whole value, not just the new text. A focused field therefore
          // trims an argument that is too long even when nothing was typed, and that counts as a
          // change too.
          value = Limit(value + typed, maxLength, multiline);
        }
      }
    }
    if (value != text) m->changed_ = true;
    std::string shown = value;
    // Only the mask, once per character, is recorded; the real text goes back to the caller alone.
    if (kind == GuiControlKind::PasswordField) {
      shown.clear();
      for (size_t i = 0, n = CodepointCount(value); i < n; ++i) shown += mask;
    }
    GuiControl& c = Record(*m, kind, r, shown, &style);
    c.id = id;
    c.name = name;
    c.focused = m->keyboardControl_ == id;
    return value;
  }

  // Maps the pointer's place along the track to a to b. On a track from x 100, 200 wide, with
  // values 0 to 10, a pointer at 150 gives t = 0.25 and the value 2.5. a may be the larger end, as
  // with a slider whose top is the maximum.
  static float Slider(const Rect& r, float value, float a, float b, bool vertical, const GuiStyle& style) {
    M* m = Drawing();
    if (!m) return value;
    const int id = ++m->nextId_;
    const Rect s = Screen(*m, r);
    float result = value;
    if (m->enabled_) {
      if (m->mouseDown_ && m->hotControl_ == 0 && MouseOver(*m, s)) m->hotControl_ = id;
      // Does not ask for MouseOver again, so a drag goes on when the pointer leaves the track;
      // Clamp01 holds it at the ends.
      if (m->hotControl_ == id && (m->mouseHeld_ || m->mouseDown_)) {
        const float span = vertical ? s.height : s.width;
        const float t = span > 0 ? Mathf::Clamp01(((vertical ? m->mouse_.y - s.y : m->mouse_.x - s.x)) / span) : 0;
        result = Mathf::LerpUnclamped(a, b, t);
      }
    }
    // Applies without any input too: a value of 12 on a 0 to 10 slider comes back as 10 and sets
    // changed_.
    result = Mathf::Clamp(result, std::min(a, b), std::max(a, b));
    if (result != value) m->changed_ = true;
    GuiControl& c =
        Record(*m, vertical ? GuiControlKind::VerticalSlider : GuiControlKind::HorizontalSlider, r, "", &style);
    c.id = id;
    c.value = result;
    c.minValue = a;
    c.maxValue = b;
    return result;
  }

  static Vector2 BeginScrollView(const Rect& position, Vector2 scroll, const Rect& view, bool alwaysH, bool alwaysV) {
    M* m = g_current;
    if (!m || m->pass_ == M::Pass::None) return scroll;
    if (m->pass_ == M::Pass::Layout) {
      // Nothing is drawn in this pass; the space is pushed so that the matching end has one to
      // pop.
      PushSpace(*m, position);
      return scroll;
    }
    constexpr float bar = 15;
    // The vertical bar is settled first because it takes width from the content. For a 200 by 100
    // position and a 190 by 300 view, the vertical bar shows, leaving 185, and so the horizontal
    // one shows as well.
    const bool vbar = alwaysV || view.height > position.height;
    const bool hbar = alwaysH || view.width > position.width - (vbar ? bar : 0);
    const float visibleW = position.width - (vbar ? bar : 0);
    const float visibleH = position.height - (hbar ? bar : 0);
    const Rect s = Screen(*m, position);
    if (m->enabled_ && MouseOver(*m, s) && m->scroll_.y != 0) {
      // One wheel unit is 20 pixels, and a positive one moves towards the top. The clamp below
      // then keeps the view inside the content.
      scroll.y -= m->scroll_.y * 20;
      m->changed_ = true;
    }
    scroll.x = Mathf::Clamp(scroll.x, 0.0f, std::max(0.0f, view.width - visibleW));
    scroll.y = Mathf::Clamp(scroll.y, 0.0f, std::max(0.0f, view.height - visibleH));
    // Recorded before the push, as position is given in the enclosing space.
    GuiControl& c = Record(*m, GuiControlKind::ScrollView, position, "", &m->skin_.scrollView);
    c.value = scroll.y;
    const Rect visible{position.x, position.y, visibleW, visibleH};
    // Content at view.position() + scroll appears in the top left corner, and the clip leaves out
    // the strips kept for the bars.
    PushSpace(*m, visible, scroll + view.position());
    return scroll;
  }

  // ---------------------------------------------------------------- layout

  static Entry Leaf(const GuiStyle& style, std::string_view text, GuiLayout::Options options) {
    Entry e;
    const Vector2 size = style.CalcSize(text);
    e.minW = size.x;
    e.minH = size.y;
    e.stretchW = style.stretchWidth ? 1.0f : 0.0f;
    e.stretchH = style.stretchHeight ? 1.0f : 0.0f;
    e.margin = style.margin;
    e.padding = style.padding;
    e.fontSize = style.effectiveFontSize();
    if (style.wordWrap && style.fixedWidth <= 0 && !text.empty()) {
      e.wraps = true;
      e.text = std::string(text);
      // It can narrow down to its longest word.
      size_t longest = 0, run = 0;
      for (size_t i = 0; i < text.size();) {
        const char32_t cp = NextCodepoint(text, i);
        run = (cp == U' ' || cp == U'\n') ? 0 : run + 1;
        longest = std::max(longest, run);
      }
      // For "open the door" the longest word has 4 characters, so the entry may shrink to about 4
      // character widths plus padding, and never asks for more than the unwrapped text.
      e.minW = std::min(
          e.minW, longest * e.fontSize * TextMetrics::kCharWidth + static_cast<float>(style.padding.horizontal()));
    }
    ApplyOptions(e, options);
    return e;
  }

  // Options are applied in the order given, so a later one wins: ExpandWidth after Width turns
  // stretching back on, while the reverse order turns it off. A negative fixed size stands for
  // none.
  static void ApplyOptions(Entry& e, GuiLayout::Options options) {
    using K = GuiLayout::Option::Kind;
    for (const GuiLayout::Option& o : options) {
      switch (o.kind) {
        case K::Width:
          e.fixedW = e.minW = o.value;
          e.stretchW = 0;
          // Text of fixed width can still wrap as long as its height is free; a fixed height rules
          // wrapping out.
          e.wraps = e.wraps && e.fixedH < 0;
          break;
        case K::Height:
          e.fixedH = e.minH = o.value;
          e.stretchH = 0;
          e.wraps = false;
          break;
        case K::MinWidth: e.minOptW = e.minW = o.value; break;
        case K::MinHeight: e.minOptH = e.minH = o.value; break;
        case K::MaxWidth:
          e.maxW = o.value;
          // Lowers the minimum along with the maximum, so that the minimum does not exceed it at
          // this point.
          e.minW = std::min(e.minW, o.value);
          break;
        case K::MaxHeight:
          e.maxH = o.value;
          e.minH = std::min(e.minH, o.value);
          break;
        case K::ExpandWidth:
          e.expandW = o.value > 0 ? 1 : 0;
          e.stretchW = o.value > 0 ? 1.0f : 0.0f;
          break;
        case K::ExpandHeight:
          e.expandH = o.value > 0 ? 1 : 0;
          e.stretchH = o.value > 0 ? 1.0f : 0.0f;
          break;
      }
    }
  }

  // Groups, roots and entries refer to each other by index, not by pointer, because adding one may
  // move the vector's elements.
  static int NewGroup(M& m, bool vertical, const RectOffset& padding) {
    M::Group g;
    g.vertical = vertical;
    g.padding = padding;
    m.groups_.push_back(g);
    return static_cast<int>(m.groups_.size()) - 1;
  }

  // Every root is a vertical group. Its index also joins the implicit or the explicit list, and
  // the drawing pass walks each list in the order it was filled.
  static int NewRoot(M& m, const Rect& rect, const RectOffset& padding, bool implicit, int scrollEntry = -1) {
    M::Root r;
    r.group = NewGroup(m, true, padding);
    r.rect = rect;
    r.implicit = implicit;
    r.scrollEntry = scrollEntry;
    m.roots_.push_back(r);
    const int index = static_cast<int>(m.roots_.size()) - 1;
    (implicit ? m.implicitRoots_ : m.explicitRoots_).push_back(index);
    return index;
  }

  // Layout pass: the group new entries go into.
  static int LayoutGroup(M& m) {
    if (!m.stack_.empty()) return m.stack_.back();
    // Controls outside any area share a root as large as the screen, made when the first of them
    // appears.
    if (m.implicitRoot_ < 0) m.implicitRoot_ = NewRoot(m, Rect(0, 0, m.screenSize_.x, m.screenSize_.y), {}, true);
    return m.roots_[static_cast<size_t>(m.implicitRoot_)].group;
  }

  static int AddEntry(M& m, Entry e) {
    const int g = LayoutGroup(m);
    m.entries_.push_back(std::move(e));
    const int index = static_cast<int>(m.entries_.size()) - 1;
    m.groups_[static_cast<size_t>(g)].children.push_back(index);
    return index;
  }

  // Drawing pass: the group whose next entry the next control takes (-1: none).
  static int DrawGroup(M& m) {
    // May be -1, pushed by a begin that found no layout data; whatever is inside then gets no
    // entry either.
    if (!m.stack_.empty()) return m.stack_.back();
    // Without an open group, controls draw from the implicit roots in order, moving to the next
    // once the current one has given out its children. Roots without children are passed over.
    while (true) {
      if (m.implicitRoot_ >= 0) {
        const M::Group& g = m.groups_[static_cast<size_t>(m.roots_[static_cast<size_t>(m.implicitRoot_)].group)];
        if (g.cursor < g.children.size()) return m.roots_[static_cast<size_t>(m.implicitRoot_)].group;
      }
      if (m.nextImplicit_ >= m.implicitRoots_.size()) return -1;
      m.implicitRoot_ = m.implicitRoots_[m.nextImplicit_++];
    }
  }

  // Hands out each child of the group once; the cursor moves even if the caller only wants to skip
  // the entry.
  static int NextEntry(M& m) {
    const int gi = DrawGroup(m);
    if (gi < 0) return -1;
    M::Group& g = m.groups_[static_cast<size_t>(gi)];
    if (g.cursor >= g.children.size()) return -1;
    return g.children[g.cursor++];
  }

  // Drawing pass: the place of the next laid-out control; without layout data (the code took
  // another path than in the layout pass) the control goes at the origin with its own size.
  static Rect NextRect(M& m, const Entry& own) {
    const int e = NextEntry(m);
    if (e < 0) return {0, 0, own.minW, own.minH};
    return m.entries_[static_cast<size_t>(e)].rect;
  }

  // Layout: measure; drawing: the rect. Null when there is no pass.
  static std::optional<Rect> Place(const GuiStyle& style, std::string_view text, GuiLayout::Options options) {
    M* m = g_current;
    if (!m || m->pass_ == M::Pass::None) return std::nullopt;
    // Measured while drawing as well, because NextRect falls back on this size when no entry is
    // left.
    Entry e = Leaf(style, text, options);
    if (m->pass_ == M::Pass::Layout) {
      AddEntry(*m, std::move(e));
      return std::nullopt;
    }
    return NextRect(*m, e);
  }

  // In the layout pass the group gets an entry in its parent, and the two point at each other by
  // index. In the drawing pass the same entry leads back to the group.
  static void BeginLayoutGroup(bool vertical, const GuiStyle* style, GuiLayout::Options options) {
    M* m = g_current;
    if (!m || m->pass_ == M::Pass::None) return;
    if (m->pass_ == M::Pass::Layout) {
      Entry e;
      if (style) e.margin = style->margin;
      ApplyOptions(e, options);
      const int gi = NewGroup(*m, vertical, style ? style->padding : RectOffset{});
      e.group = gi;
      const int index = AddEntry(*m, std::move(e));
      m->groups_[static_cast<size_t>(gi)].entry = index;
      // Only after AddEntry, which adds to the top of the stack; pushed earlier, the group would
      // become its own child.
      m->stack_.push_back(gi);
      return;
    }
    const int e = NextEntry(*m);
    const int gi = e >= 0 ? m->entries_[static_cast<size_t>(e)].group : -1;
    if (gi >= 0) m->groups_[static_cast<size_t>(gi)].cursor = 0;
    // Pushed even as -1, so that the matching end has something to pop.
    m->stack_.push_back(gi);
    // A group is recorded only if it has a background to show; otherwise it takes no pointer
    // either.
    if (gi >= 0 && style && (style->normal.background.a > 0 || !style->normal.backgroundTexture.empty()))
      Record(*m, GuiControlKind::Group, m->entries_[static_cast<size_t>(e)].rect, "", style);
  }

  static void EndLayoutGroup() {
    M* m = g_current;
    if (!m || m->pass_ == M::Pass::None) return;
    // The lowest depth an end may pop to. With two groups open when an area begins, rootDepth_
    // holds 2 and the area's own group makes 3, so a stray EndVertical in the area finds 3 > 3
    // false and cannot close the area's group.
    const size_t floor = m->rootDepth_.empty() ? 0 : m->rootDepth_.back() + 1;
    if (m->stack_.size() > floor) {
      m->stack_.pop_back();
    } else {
      VEL_ASSERT(false, "GUI: a layout group was ended that was not begun");
      Debug::LogWarningOnce(m, "end-group", "GUI: a layout group was ended that was not begun");
    }
  }

  // Areas, windows and layout scroll views: a root of their own.
  static void BeginRoot(M& m, const Rect& rect, const RectOffset& padding, int scrollEntry = -1) {
    if (m.pass_ == M::Pass::Layout) {
      const int r = NewRoot(m, rect, padding, false, scrollEntry);
      m.rootDepth_.push_back(m.stack_.size());
      m.stack_.push_back(m.roots_[static_cast<size_t>(r)].group);
      return;
    }
    // Explicit roots are matched purely by order: the n-th area, window or layout scroll view
    // drawn takes the n-th one laid out. The rect and padding arguments matter in the layout pass
    // only.
    int gi = -1;
    if (m.nextExplicit_ < m.explicitRoots_.size())
      gi = m.roots_[static_cast<size_t>(m.explicitRoots_[m.nextExplicit_++])].group;
    if (gi >= 0) m.groups_[static_cast<size_t>(gi)].cursor = 0;
    m.rootDepth_.push_back(m.stack_.size());
    m.stack_.push_back(gi);
  }

  static void EndRoot(M& m) {
    if (m.rootDepth_.empty()) {
      VEL_ASSERT(false, "GUI: an area, window or scroll view was ended that was not begun");
      Debug::LogWarningOnce(&m, "end-area", "GUI: an area, window or scroll view was ended that was not begun");
      return;
    }
    // Returns to the depth before the root began, so groups left open inside it are dropped and
    // cannot disturb the code that follows.
    m.stack_.resize(m.rootDepth_.back());
    m.rootDepth_.pop_back();
  }

  // Pass state for the Gui and GuiLayout functions.
  static Color& S_color(M& m) { return m.color_; }
  static Color& S_backgroundColor(M& m) { return m.backgroundColor_; }
  static Color& S_contentColor(M& m) { return m.contentColor_; }
  static bool& S_enabled(M& m) { return m.enabled_; }
  static bool& S_changed(M& m) { return m.changed_; }
  static GuiSkin& S_skin(M& m) { return m.skin_; }
  static Vector2& S_screenSize(M& m) { return m.screenSize_; }
  static std::string& S_nextName(M& m) { return m.nextName_; }
  static int& S_keyboardControl(M& m) { return m.keyboardControl_; }
  static std::string& S_focusedName(M& m) { return m.focusedName_; }
  static std::string& S_focusRequest(M& m) { return m.focusRequest_; }
  static std::vector<M::Group>& S_groups(M& m) { return m.groups_; }
  static bool Active(M& m) { return m.pass_ != M::Pass::None; }
  static bool IsDrawing(M& m) { return m.pass_ == M::Pass::Draw; }
  using Root = M::Root;

  // Looks at the root that the next BeginRoot will take without taking it, since a scroll view
  // needs its content size before that call. Null when the layout pass made no further one.
  static const M::Root* RootOfNext(M& m) {
    if (m.nextExplicit_ >= m.explicitRoots_.size()) return nullptr;
    return &m.roots_[static_cast<size_t>(m.explicitRoots_[m.nextExplicit_])];
  }
};

// ---------------------------------------------------------------- Gui

namespace Gui {

namespace {
using A = GuiAccess;
}

Color color() { return g_current ? A::S_color(*g_current) : Color::white; }
// Applies to controls recorded from here on, multiplied into both text and background. Without a
// current module the setters do nothing and the getters give neutral values.
void SetColor(Color c) {
  if (g_current) A::S_color(*g_current) = c;
}
Color backgroundColor() { return g_current ? A::S_backgroundColor(*g_current) : Color::white; }
void SetBackgroundColor(Color c) {
  if (g_current) A::S_backgroundColor(*g_current) = c;
}
Color contentColor() { return g_current ? A::S_contentColor(*g_current) : Color::white; }
void SetContentColor(Color c) {
  if (g_current) A::S_contentColor(*g_current) = c;
}
bool enabled() { return g_current ? A::S_enabled(*g_current) : true; }
void SetEnabled(bool value) {
  if (g_current) A::S_enabled(*g_current) = value;
}
bool changed() { return g_current && A::S_changed(*g_current); }
void SetChanged(bool value) {
  if (g_current) A::S_changed(*g_current) = value;
}
// The fallback is static so that a reference can be returned with no module current. With one, the
// reference is to the module's own skin and shows later SetSkin calls.
const GuiSkin& skin() {
  static const GuiSkin fallback = DefaultGuiSkin();
  return g_current ? A::S_skin(*g_current) : fallback;
}
void SetSkin(const GuiSkin& s) {
  if (g_current) A::S_skin(*g_current) = s;
}
Vector2 screenSize() { return g_current ? A::S_screenSize(*g_current) : Vector2(); }

void Label(const Rect& rect, std::string_view text) {
  if (g_current) Label(rect, text, A::S_skin(*g_current).label);
}
void Label(const Rect& rect, std::string_view text, const GuiStyle& style) {
  if (GuiModule* m = A::Drawing()) A::Record(*m, GuiControlKind::Label, rect, text, &style);
}
void Box(const Rect& rect, std::string_view text) {
  if (g_current) Box(rect, text, A::S_skin(*g_current).box);
}
void Box(const Rect& rect, std::string_view text, const GuiStyle& style) {
  if (GuiModule* m = A::Drawing()) A::Record(*m, GuiControlKind::Box, rect, text, &style);
}
bool Button(const Rect& rect, std::string_view text) {
  return g_current && A::Button(rect, text, A::S_skin(*g_current).button, GuiControlKind::Button);
}
bool Button(const Rect& rect, std::string_view text, const GuiStyle& style) {
  return A::Button(rect, text, style, GuiControlKind::Button);
}
bool RepeatButton(const Rect& rect, std::string_view text) {
  return g_current && A::Button(rect, text, A::S_skin(*g_current).button, GuiControlKind::RepeatButton);
}
bool Toggle(const Rect& rect, bool value, std::string_view text) {
  return g_current ? A::Toggle(rect, value, text, A::S_skin(*g_current).toggle) : value;
}
bool Toggle(const Rect& rect, bool value, std::string_view text, const GuiStyle& style) {
  return A::Toggle(rect, value, text, style);
}
int Toolbar(const Rect& rect, int selected, const std::vector<std::string>& texts) {
  return A::Toolbar(rect, selected, texts);
}
std::string TextField(const Rect& rect, std::string_view text, int maxLength) {
  if (!g_current) return std::string(text);
  return A::Field(rect, text, maxLength, A::S_skin(*g_current).textField, GuiControlKind::TextField, "");
}
std::string TextField(const Rect& rect, std::string_view text, int maxLength, const GuiStyle& style) {
  return A::Field(rect, text, maxLength, style, GuiControlKind::TextField, "");
}
std::string PasswordField(const Rect& rect, std::string_view password, std::string_view mask, int maxLength) {
  if (!g_current) return std::string(password);
  return A::Field(rect, password, maxLength, A::S_skin(*g_current).textField, GuiControlKind::PasswordField, mask);
}
std::string TextArea(const Rect& rect, std::string_view text, int maxLength) {
  if (!g_current) return std::string(text);
  return A::Field(rect, text, maxLength, A::S_skin(*g_current).textArea, GuiControlKind::TextArea, "");
}
float HorizontalSlider(const Rect& rect, float value, float leftValue, float rightValue) {
  if (!g_current) return value;
  return A::Slider(rect, value, leftValue, rightValue, false, A::S_skin(*g_current).horizontalSlider);
}
float VerticalSlider(const Rect& rect, float value, float topValue, float bottomValue) {
  if (!g_current) return value;
  return A::Slider(rect, value, topValue, bottomValue, true, A::S_skin(*g_current).verticalSlider);
}
// Without a style the tint starts from white, so only color and contentColor affect the picture.
void DrawTexture(const Rect& rect, std::string_view texture) {
  if (GuiModule* m = A::Drawing()) A::Record(*m, GuiControlKind::Texture, rect, "", nullptr).texture = texture;
}
void DrawTextureWithTexCoords(const Rect& rect, std::string_view texture, const Rect& uv) {
  if (GuiModule* m = A::Drawing()) {
    GuiControl& c = A::Record(*m, GuiControlKind::Texture, rect, "", nullptr);
    c.texture = texture;
    c.uv = uv;
    c.text = ToString(Vector2(uv.x, uv.y)) + " " + ToString(Vector2(uv.width, uv.height));
  }
}

void BeginGroup(const Rect& rect) {
  if (!g_current || !A::Active(*g_current)) return;
  // Computed before the push, while rect still refers to the enclosing space.
  if (A::IsDrawing(*g_current)) A::AddSurface(*g_current, A::Screen(*g_current, rect));
  A::PushSpace(*g_current, rect);
}
void EndGroup() {
  if (g_current && A::Active(*g_current)) A::PopSpace(*g_current);
}

Vector2 BeginScrollView(const Rect& position, Vector2 scrollPosition, const Rect& viewRect, bool alwaysShowHorizontal,
                        bool alwaysShowVertical) {
  return A::BeginScrollView(position, scrollPosition, viewRect, alwaysShowHorizontal, alwaysShowVertical);
}
void EndScrollView() {
  if (g_current && A::Active(*g_current)) A::PopSpace(*g_current);
}

Rect Window(int id, const Rect& rect, const WindowFunction& fn, std::string_view title) {
  if (!g_current) return rect;
  return Window(id, rect, fn, title, A::S_skin(*g_current).window);
}

// The frame is recorded in the enclosing space, then a space and a root are opened so that fn
// works from (0, 0) of the window. fn runs at once, in both passes, since its layout calls have to
// be measured before they are drawn; an empty fn leaves just the frame. The ends mirror the
// begins, and rect comes back unchanged.
Rect Window(int id, const Rect& rect, const WindowFunction& fn, std::string_view title, const GuiStyle& style) {
  GuiModule* m = g_current;
  if (!m || !A::Active(*m)) return rect;
  if (A::IsDrawing(*m)) A::Record(*m, GuiControlKind::Window, rect, title, &style);
  A::PushSpace(*m, rect);
  A::BeginRoot(*m, Rect(0, 0, rect.width, rect.height), style.padding);
  if (fn) fn(id);
  A::EndRoot(*m);
  A::PopSpace(*m);
  return rect;
}

void SetNextControlName(std::string_view name) {
  if (g_current) A::S_nextName(*g_current) = std::string(name);
}
// Empty both when nothing has focus and when the focused field was given no name.
std::string GetNameOfFocusedControl() {
  return g_current && A::S_keyboardControl(*g_current) != 0 ? A::S_focusedName(*g_current) : std::string();
}
// Takes effect when an enabled field of that name is next drawn; a second call before then
// replaces the first.
void FocusControl(std::string_view name) {
  if (g_current) A::S_focusRequest(*g_current) = std::string(name);
}

}  // namespace Gui

// ---------------------------------------------------------------- GuiLayout

namespace GuiLayout {

namespace {
using A = GuiAccess;
const GuiSkin& Skin() { return Gui::skin(); }
}  // namespace

void Label(std::string_view text, Options options) { Label(text, Skin().label, options); }
void Label(std::string_view text, const GuiStyle& style, Options options) {
  // Place gives a rectangle in the drawing pass alone, so in the layout pass the control is
  // measured and not recorded. The other layout controls follow the same pattern.
  if (auto r = A::Place(style, text, options)) Gui::Label(*r, text, style);
}
void Box(std::string_view text, Options options) { Box(text, Skin().box, options); }
void Box(std::string_view text, const GuiStyle& style, Options options) {
  if (auto r = A::Place(style, text, options)) Gui::Box(*r, text, style);
}
bool Button(std::string_view text, Options options) { return Button(text, Skin().button, options); }
bool Button(std::string_view text, const GuiStyle& style, Options options) {
  auto r = A::Place(style, text, options);
  return r && Gui::Button(*r, text, style);
}
bool Toggle(bool value, std::string_view text, Options options) {
  const GuiStyle& style = Skin().toggle;
  auto r = A::Place(style, text, options);
  return r ? Gui::Toggle(*r, value, text, style) : value;
}
std::string TextField(std::string_view text, Options options) { return TextField(text, -1, options); }
std::string TextField(std::string_view text, int maxLength, Options options) {
  const GuiStyle& style = Skin().textField;
  auto r = A::Place(style, text, options);
  // Called even without a rectangle: in the layout pass Field still has to use up the name set for
  // this control.
  return Gui::TextField(r ? *r : Rect(), text, maxLength, style);
}
std::string PasswordField(std::string_view password, std::string_view mask, Options options) {
  const GuiStyle& style = Skin().textField;
  // Measured by the mask, as that is what gets drawn; a wide mask needs more room than the
  // password itself.
  std::string shown;
  for (size_t i = 0, n = CodepointCount(password); i < n; ++i) shown += mask;
  auto r = A::Place(style, shown, options);
  return Gui::PasswordField(r ? *r : Rect(), password, mask);
}
std::string TextArea(std::string_view text, Options options) {
  const GuiStyle& style = Skin().textArea;
  auto r = A::Place(style, text, options);
  return Gui::TextArea(r ? *r : Rect(), text);
}
float HorizontalSlider(float value, float leftValue, float rightValue, Options options) {
  const GuiStyle& style = Skin().horizontalSlider;
  auto r = A::Place(style, "", options);
  return r ? Gui::HorizontalSlider(*r, value, leftValue, rightValue) : value;
}

void Space(float pixels) {
  GuiModule* m = Gui::current();
  if (!m) return;
  A::Entry e;
  if (A::Laying()) {
    // The space runs along the direction of the group it is in: height in a vertical group, width
    // in a horizontal one.
    const bool vertical = A::S_groups(*m)[static_cast<size_t>(A::LayoutGroup(*m))].vertical;
    (vertical ? e.minH : e.minW) = pixels;
    (vertical ? e.fixedH : e.fixedW) = pixels;
    A::AddEntry(*m, e);
  } else if (A::Drawing()) {
    // Takes the space's entry and drops it; without this the next control would get the space's
    // rectangle and all those after it would be off by one.
    A::NextEntry(*m);
  }
}

void FlexibleSpace() {
  GuiModule* m = Gui::current();
  if (!m) return;
  if (A::Laying()) {
    A::Entry e;
    const bool vertical = A::S_groups(*m)[static_cast<size_t>(A::LayoutGroup(*m))].vertical;
    // Flexible space takes the surplus before anything else that stretches.
    (vertical ? e.stretchH : e.stretchW) = 10000;
    A::AddEntry(*m, e);
  } else if (A::Drawing()) {
    A::NextEntry(*m);
  }
}

void BeginHorizontal(Options options) { A::BeginLayoutGroup(false, nullptr, options); }
void BeginHorizontal(const GuiStyle& style, Options options) { A::BeginLayoutGroup(false, &style, options); }
void EndHorizontal() { A::EndLayoutGroup(); }
void BeginVertical(Options options) { A::BeginLayoutGroup(true, nullptr, options); }
void BeginVertical(const GuiStyle& style, Options options) { A::BeginLayoutGroup(true, &style, options); }
void EndVertical() { A::EndLayoutGroup(); }

void BeginArea(const Rect& rect) {
  static const GuiStyle none;
  BeginArea(rect, none);
}
void BeginArea(const Rect& rect, const GuiStyle& style) {
  GuiModule* m = Gui::current();
  if (!m || !(A::Laying() || A::Drawing())) return;
  // Comes before the push because rect is in the enclosing space. Either branch makes the area
  // take the pointer, Record doing so through the control it adds.
  if (A::Drawing()) {
    if (style.normal.background.a > 0 || !style.normal.backgroundTexture.empty())
      A::Record(*m, GuiControlKind::Group, rect, "", &style);
    else
      A::AddSurface(*m, A::Screen(*m, rect));  // an area without a background takes the pointer too
  }
  A::PushSpace(*m, rect);
  A::BeginRoot(*m, Rect(0, 0, rect.width, rect.height), style.padding);
}
void EndArea() {
  GuiModule* m = Gui::current();
  if (!m || !(A::Laying() || A::Drawing())) return;
  // Undoes BeginArea in reverse and closes groups still open inside the area.
  A::EndRoot(*m);
  A::PopSpace(*m);
}

Vector2 BeginScrollView(Vector2 scrollPosition, Options options) {
  return BeginScrollView(scrollPosition, false, false, options);
}

Vector2 BeginScrollView(Vector2 scroll, bool alwaysShowHorizontal, bool alwaysShowVertical, Options options) {
  GuiModule* m = Gui::current();
  if (!m || !(A::Laying() || A::Drawing())) return scroll;
  const GuiStyle& style = A::S_skin(*m).scrollView;
  A::Entry e = A::Leaf(style, "", options);
  if (A::Laying()) {
    // The view asks for no room on account of its content; unless an option fixes the size it may
    // shrink to nothing, and scrolling makes up for the rest.
    e.minW = e.fixedW >= 0 ? e.fixedW : 0;
    e.minH = e.fixedH >= 0 ? e.fixedH : 0;
    const int entry = A::AddEntry(*m, e);
    A::PushSpace(*m, Rect());
    // Ties the content's root to the view's entry in the parent group. The empty rectangles are
    // placeholders in this pass.
    A::BeginRoot(*m, Rect(), {}, entry);
    return scroll;
  }
  // The order matters: the view's entry comes from the enclosing group, so it has to be taken
  // before BeginRoot makes the content's group the current one.
  const Rect view = A::NextRect(*m, e);
  const A::Root* root = A::RootOfNext(*m);
  // Without layout data the content counts as large as the view, so there is nothing to scroll.
  const Rect content = root ? root->rect : Rect(0, 0, view.width, view.height);
  scroll = A::BeginScrollView(view, scroll, content, alwaysShowHorizontal, alwaysShowVertical);
  A::BeginRoot(*m, Rect(), {});
  return scroll;
}

void EndScrollView() {
  GuiModule* m = Gui::current();
  if (!m || !(A::Laying() || A::Drawing())) return;
  A::EndRoot(*m);
  A::PopSpace(*m);
}

}  // namespace GuiLayout
}  // namespace vel
