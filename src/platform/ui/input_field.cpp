/*
 * Filters, stores and edits the text of an entry field, and classifies letters for its name rule.
 * Text from code comes in through Set and typed text through ProcessTyping; both pass it to
 * Append, which asks Validate and adds one character or refuses it. Their callers then run Changed
 * once, which updates the label before raising onValueChanged. Focus begins in OnSelect or
 * ActivateInputField, which save the text in originalText_, and ends in DeactivateInputField,
 * which restores that copy after a cancel and raises onEndEdit.
 */
#include "platform/ui/input_field.h"

#include <utility>

#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/input/input.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rich_text.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_module.h"

namespace vel {

// ---------------------------------------------------------------- letters

namespace {
// Latin Extended-A pairs: upper is even in most ranges, odd in 0139-0148 and 0179-017E.
bool ExtendedAUpperIsOdd(char32_t c) { return (c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E); }
// The gaps 0x138, 0x149, 0x178 and 0x17F have no partner next to them; IsUpper and IsLower test
// them by value.
bool InExtendedAPairs(char32_t c) {
  return (c >= 0x100 && c <= 0x137) || (c >= 0x139 && c <= 0x148) || (c >= 0x14A && c <= 0x177) ||
         (c >= 0x179 && c <= 0x17E);
}
}  // namespace

bool IsUpper(char32_t c) {
  if (c >= 'A' && c <= 'Z') return true;
  if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return true;
  // Parity decides: 0x100 is even where upper case is even and 0x139 is odd where it is odd, so
  // both are upper case, while 0x13A is not.
  if (InExtendedAPairs(c)) return ((c & 1) == 1) == ExtendedAUpperIsOdd(c);
  if (c == 0x178) return true;
  if (c >= 0x391 && c <= 0x3A9 && c != 0x3A2) return true;
  if (c >= 0x400 && c <= 0x42F) return true;
  return false;
}

bool IsLower(char32_t c) {
  if (c >= 'a' && c <= 'z') return true;
  if (c >= 0xDF && c <= 0xFF && c != 0xF7) return true;
  if (InExtendedAPairs(c)) return !IsUpper(c);
  if (c == 0x138 || c == 0x149 || c == 0x17F) return true;
  if (c >= 0x3AC && c <= 0x3CE) return true;
  if (c >= 0x430 && c <= 0x45F) return true;
  return false;
}

bool IsLetter(char32_t c) {
  if (IsUpper(c) || IsLower(c)) return true;
  if (c == 0xAA || c == 0xB5 || c == 0xBA) return true;
  // Letters from here on may be neither upper nor lower for the tests above, so the name rule
  // keeps them as typed.
  if (c >= 0x180 && c <= 0x24F) return true;  // Latin Extended-B
  if (c >= 0x386 && c <= 0x3FF && c != 0x387) return true;
  if (c >= 0x460 && c <= 0x52F && !(c >= 0x482 && c <= 0x489)) return true;
  if (c >= 0x1E00 && c <= 0x1EFF) return true;  // Latin Extended Additional
  return false;
}

char32_t ToUpper(char32_t c) {
  if (c >= 'a' && c <= 'z') return c - 32;
  if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return c - 32;
  if (c == 0xFF) return 0x178;
  if (InExtendedAPairs(c) && IsLower(c)) return c - 1;  // the upper case sits just before in every pair range
  // 0x3C2, the final sigma, is left out because 32 below it lies 0x3A2, which is no letter.
  if (c >= 0x3B1 && c <= 0x3C9 && c != 0x3C2) return c - 32;
  if (c >= 0x430 && c <= 0x44F) return c - 32;
  if (c >= 0x450 && c <= 0x45F) return c - 80;
  // Lower-case letters without a rule, such as 0xDF, come back unchanged, so the result need not
  // pass IsUpper.
  return c;
}

char32_t ToLower(char32_t c) {
  if (c >= 'A' && c <= 'Z') return c + 32;
  if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return c + 32;
  if (c == 0x178) return 0xFF;
  if (InExtendedAPairs(c) && IsUpper(c)) return c + 1;
  if (c >= 0x391 && c <= 0x3A9 && c != 0x3A2) return c + 32;
  if (c >= 0x410 && c <= 0x42F) return c + 32;
  if (c >= 0x400 && c <= 0x40F) return c + 80;
  return c;
}

// ---------------------------------------------------------------- validation

namespace {

// NextCodepoint moves `i` on, so the loop has no step of its own. The result can be indexed by
// character instead of by byte.
std::u32string Decode(std::string_view s) {
  std::u32string out;
  for (size_t i = 0; i < s.size();) out.push_back(NextCodepoint(s, i));
  return out;
}

bool Contains(const std::u32string& s, char32_t c) { return s.find(c) != std::u32string::npos; }

constexpr std::u32string_view kEmailSpecialCharacters = U"!#$%&'*+-/=?^_`{|}~";

}  // namespace

// `pos` counts code points, and one past the end is pulled back to the end. Append passes the end
// of the text, so the checks on what follows `pos` matter to other callers.
char32_t InputField::Validate(const std::string& textUtf8, size_t pos, char32_t c) const {
  const std::u32string text = Decode(textUtf8);
  if (pos > text.size()) pos = text.size();
  switch (characterValidation_) {
    case CharacterValidation::None: return c;
    case CharacterValidation::Integer:
    case CharacterValidation::Decimal: {
      // Nothing may go in front of a leading minus: '7' at 0 in "-5" would give "7-5".
      const bool beforeDash = pos == 0 && !text.empty() && text[0] == U'-';
      if (beforeDash) return 0;
      if (c >= U'0' && c <= U'9') return c;
      if (c == U'-' && pos == 0) return c;
      // One separator of either kind is allowed in total, so "1,5" refuses a dot as well as a
      // second comma.
      if ((c == U'.' || c == U',') && characterValidation_ == CharacterValidation::Decimal && !Contains(text, U'.') &&
          !Contains(text, U','))
        return c;
      return 0;
    }
    case CharacterValidation::Alphanumeric:
      if ((c >= U'A' && c <= U'Z') || (c >= U'a' && c <= U'z') || (c >= U'0' && c <= U'9')) return c;
      return 0;
    case CharacterValidation::Name: {
      const char32_t before = pos > 0 ? text[pos - 1] : 0;
      const char32_t after = pos < text.size() ? text[pos] : 0;
      if (IsLetter(c)) {
        // A word starts upper case; the rest of it is lower case.
        if (IsLower(c) && (pos == 0 || before == U' ')) return ToUpper(c);
        // After "Mc" a 'D' becomes 'd', but after "O'" both 'B' and 'b' stay as typed.
        if (IsUpper(c) && pos > 0 && before != U' ' && before != U'\'') return ToLower(c);
        return c;
      }
      // Keeps spaces and apostrophes from touching each other or themselves; the end of the text
      // does not count as a separator.
      const bool nextToSeparator =
          (pos > 0 && (before == U' ' || before == U'\'')) || (pos < text.size() && (after == U' ' || after == U'\''));
      if (c == U'\'' && !Contains(text, U'\'') && !nextToSeparator) return c;
      if (c == U' ' && pos != 0 && !nextToSeparator) return c;
      return 0;
    }
    case CharacterValidation::EmailAddress: {
      if ((c >= U'A' && c <= U'Z') || (c >= U'a' && c <= U'z') || (c >= U'0' && c <= U'9')) return c;
      if (c == U'@' && !Contains(text, U'@')) return c;
      if (kEmailSpecialCharacters.find(c) != std::u32string_view::npos) return c;
      if (c == U'.') {
        // When appending, both indexes clamp to the last character, so "a." refuses another dot.
        // Empty text is handled apart because size() - 1 would wrap around.
        const char32_t last = text.empty() ? U' ' : text[std::min(pos, text.size() - 1)];
        const char32_t next = text.empty() ? U'\n' : text[std::min(pos + 1, text.size() - 1)];
        if (last != U'.' && next != U'.') return c;
      }
      return 0;
    }
  }
  return c;
}

// ---------------------------------------------------------------- text

bool InputField::Append(char32_t c) {
  if (!multiLine() && (c == U'\n' || c == U'\r' || c == U'\t')) return false;
  if (c == U'\r') c = U'\n';
  if (c < 0x20 && c != U'\n' && c != U'\t') return false;
  // Counted before the character is added: with a limit of 4 and 3 units stored, a character above
  // 0xFFFF needs 2, and 5 is too many.
  if (characterLimit_ > 0 && Utf16Length(text_) + (c >= 0x10000 ? 2u : 1u) > static_cast<size_t>(characterLimit_))
    return false;
  const char32_t v = Validate(text_, CodepointCount(text_), c);
  if (v == 0) return false;
  AppendUtf8(text_, v);
  return true;
}

// `value` must not view part of text_, which is cleared before `value` is read. Comparing with the
// old text at the end means that input filtered down to the same text raises no event.
void InputField::Set(std::string_view value, bool sendCallback) {
  if (value == text_) return;
  const std::string before = text_;
  text_.clear();
  for (size_t i = 0; i < value.size();) Append(NextCodepoint(value, i));
  if (text_ != before) Changed(sendCallback);
}

void InputField::Changed(bool sendCallback) {
  UpdateLabel();
  if (sendCallback) onValueChanged.Invoke(text_);
}

// Characters are added again from the left, so the earliest ones win: "hello" under a limit of 3
// becomes "hel". Listeners are told only if something was lost or altered.
void InputField::Refilter() {
  const std::string before = std::exchange(text_, {});
  for (size_t i = 0; i < before.size();) Append(NextCodepoint(before, i));
  if (text_ != before) Changed(true);
}

void InputField::SetCharacterLimit(int limit) {
  characterLimit_ = limit < 0 ? 0 : limit;
  Refilter();
}

void InputField::EnforceContentType() {
  using C = ContentType;
  switch (contentType_) {
    // The line type is left alone here and for Autocorrected, so both can be multi-line.
    case C::Standard:
      inputType_ = InputType::Standard;
      characterValidation_ = CharacterValidation::None;
      break;
    case C::Autocorrected:
      inputType_ = InputType::AutoCorrect;
      characterValidation_ = CharacterValidation::None;
      break;
    case C::IntegerNumber:
    case C::DecimalNumber:
    case C::Alphanumeric:
    case C::Name:
    case C::EmailAddress:
      lineType_ = LineType::SingleLine;
      inputType_ = InputType::Standard;
      characterValidation_ = contentType_ == C::IntegerNumber   ? CharacterValidation::Integer
                             : contentType_ == C::DecimalNumber ? CharacterValidation::Decimal
                             : contentType_ == C::Alphanumeric  ? CharacterValidation::Alphanumeric
                             : contentType_ == C::Name          ? CharacterValidation::Name
                                                                : CharacterValidation::EmailAddress;
      break;
    case C::Password:
      lineType_ = LineType::SingleLine;
      inputType_ = InputType::Password;
      characterValidation_ = CharacterValidation::None;
      break;
    case C::Pin:
      lineType_ = LineType::SingleLine;
      inputType_ = InputType::Password;
      characterValidation_ = CharacterValidation::Integer;
      break;
    // Keeps the separate settings as they are, which is why the single setters below switch to
    // Custom.
    case C::Custom: break;
  }
}

void InputField::SetContentType(ContentType type) {
  contentType_ = type;
  EnforceContentType();
  Refilter();  // the text may no longer pass the new rules
  // Refilter refreshes the label only when the text changes, but a switch to or from a password
  // changes the display of the same text.
  UpdateLabel();
}

void InputField::SetInputType(InputType type) {
  inputType_ = type;
  contentType_ = ContentType::Custom;
  UpdateLabel();
}

void InputField::SetLineType(LineType type) {
  lineType_ = type;
  // Standard and Autocorrected do not fix a line type, so they still hold after the change.
  if (contentType_ != ContentType::Standard && contentType_ != ContentType::Autocorrected)
    contentType_ = ContentType::Custom;
}

void InputField::SetCharacterValidation(CharacterValidation v) {
  characterValidation_ = v;
  contentType_ = ContentType::Custom;
}

std::string InputField::displayedText() const {
  if (inputType_ != InputType::Password) return text_;
  std::string out;
  // Counts code points, so a two-byte letter gives one mask and not two.
  for (size_t i = 0, n = CodepointCount(text_); i < n; ++i) out += asteriskChar;
  return out;
}

void InputField::UpdateLabel() {
  if (Text* t = textComponent.get()) {
    t->supportRichText = false;  // typed text shows as typed
    t->text = displayedText();
  }
  if (Graphic* p = placeholder.get()) p->SetEnabled(text_.empty());
}

// ---------------------------------------------------------------- focus

void InputField::ActivateInputField() {
  if (!IsInteractable() || focused_) return;
  // A field can be selected but not focused, for example after Return ended editing; it then skips
  // Select and takes focus below, without another onSelect.
  if (!hasSelection_) {
    Select();  // focuses through OnSelect
    if (focused_) return;
  }
  focused_ = true;
  wasCanceled_ = false;
  originalText_ = text_;
}

void InputField::DeactivateInputField() {
  if (!focused_ || ending_) return;
  // Blocks a second end of editing when a listener called from here deactivates the field again.
  ending_ = true;
  // Restoring comes before onEndEdit so that its listeners get the original text. wasCanceled_
  // stays set until the next focus, so they can read it too.
  if (wasCanceled_) Set(originalText_, true);
  focused_ = false;
  onEndEdit.Invoke(text_);
  ending_ = false;
}

void InputField::OnSelect() {
  Selectable::OnSelect();
  if (IsInteractable() && !focused_) {
    focused_ = true;
    wasCanceled_ = false;
    originalText_ = text_;
  }
  // Raised even when the field is not interactable and took no focus.
  onSelect.Invoke(text_);
}

void InputField::OnDeselect() {
  Selectable::OnDeselect();
  // Puts onEndEdit before onDeselect, and does nothing if Return or Escape has already ended
  // editing.
  DeactivateInputField();
  onDeselect.Invoke(text_);
}

void InputField::OnPointerDown(const PointerEventData& e) {
  Selectable::OnPointerDown(e);
  if (e.button == PointerButton::Left && hasSelection_ && !focused_) ActivateInputField();
}

void InputField::OnDisable() {
  DeactivateInputField();
  Selectable::OnDisable();
}

void InputField::ProcessTyping(const Input& input) {
  if (!focused_ || !IsInteractable()) return;
  bool changed = false;
  if (!readOnly && input.GetKeyDown(KeyCode::Backspace) && !text_.empty()) {
    // UTF-8 is walked from the front to find where the last character starts: "aé" has 3 bytes,
    // `last` ends at 1, and erasing from there leaves "a".
    size_t i = 0, last = 0;
    while (i < text_.size()) {
      last = i;
      NextCodepoint(text_, i);
    }
    text_.erase(last);
    changed = true;
  }
  if (!readOnly) {
    const std::string& typed = input.inputString();
    // Append stands left of `||` so that it runs for each character even once `changed` is true.
    for (size_t i = 0; i < typed.size();) changed = Append(NextCodepoint(typed, i)) || changed;
  }
  const bool enter = input.GetKeyDown(KeyCode::Return) || input.GetKeyDown(KeyCode::KeypadEnter);
  if (enter && lineType_ == LineType::MultiLineNewline && !readOnly) changed = Append(U'\n') || changed;
  // One event covers the whole frame's edits, and it comes before onSubmit so listeners see the
  // final value first.
  if (changed) Changed(true);
  if (enter && lineType_ != LineType::MultiLineNewline) {
    onSubmit.Invoke(text_);
    DeactivateInputField();
    return;
  }
  if (input.GetKeyDown(KeyCode::Escape)) {
    // Must be set before the call, which reads it to decide on restoring the text.
    wasCanceled_ = true;
    DeactivateInputField();
  }
}

void InputField::Awake() {
  Selectable::Awake();
  // The content type wins over line type, input type and validation values that disagree with it.
  EnforceContentType();
  UpdateLabel();
}

// The text is handed over directly, without the filter or events. Focus and cancel state are not
// included.
void InputField::Visit(FieldVisitor& v) {
  Selectable::Visit(v);
  v("text", text_);
  v("characterLimit", characterLimit_);
  v("contentType", contentType_);
  v("inputType", inputType_);
  v("lineType", lineType_);
  v("characterValidation", characterValidation_);
  v("textComponent", textComponent);
  v("placeholder", placeholder);
  v("asteriskChar", asteriskChar);
  v("readOnly", readOnly);
  v("onValueChanged", onValueChanged);
  v("onEndEdit", onEndEdit);
  v("onSubmit", onSubmit);
  v("onSelect", onSelect);
  v("onDeselect", onDeselect);
}

}  // namespace vel
