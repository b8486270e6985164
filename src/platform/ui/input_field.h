#pragma once

#include <string>

#include "platform/ui/selectable.h"
#include "platform/ui/ui_event.h"

namespace vel {

class Graphic;
class Input;
class Text;

// A single- or multi-line text entry.
//
// Text from code and typed text go through the same filter: line breaks and tabs are dropped
// on a single line, each character is checked against `characterValidation`, and nothing is
// added beyond `characterLimit` (0: no limit), counted in UTF-16 units as text lengths are
// elsewhere in the game; a character that would not fit whole is refused.
//
// While focused, the UI module feeds it the characters typed this frame and the Backspace,
// Return and Escape keys: Return ends a single line (onSubmit, then onEndEdit), Escape ends
// editing and restores the text the field had when it gained focus (then onEndEdit). Clicking
// elsewhere ends editing too (onEndEdit). onSelect and onDeselect report focus changes.
class InputField : public Selectable {
public:
  enum class ContentType {
    Standard,
    Autocorrected,
    IntegerNumber,
    DecimalNumber,
    Alphanumeric,
    Name,
    EmailAddress,
    Password,
    Pin,
    Custom
  };
  enum class InputType { Standard, AutoCorrect, Password };
  enum class LineType { SingleLine, MultiLineSubmit, MultiLineNewline };
  enum class CharacterValidation { None, Integer, Decimal, Alphanumeric, Name, EmailAddress };

  UIEvent<std::string> onValueChanged;
  UIEvent<std::string> onEndEdit;
  UIEvent<std::string> onSubmit;
  UIEvent<std::string> onSelect;
  UIEvent<std::string> onDeselect;
  Ref<Text> textComponent;   // shows the text (masked for passwords)
  Ref<Graphic> placeholder;  // shown while the text is empty
  std::string asteriskChar = "*";
  bool readOnly = false;

  const std::string& text() const { return text_; }
  // Filtered as described above; raises onValueChanged when the text changes.
  void SetText(std::string_view value) { Set(value, true); }
  void SetTextWithoutNotify(std::string_view value) { Set(value, false); }

  int characterLimit() const { return characterLimit_; }
  // Cuts the current text to the new limit.
  void SetCharacterLimit(int limit);
  ContentType contentType() const { return contentType_; }
  // Sets the line type, input type and validation that go with the content type.
  void SetContentType(ContentType type);
  InputType inputType() const { return inputType_; }
  void SetInputType(InputType type);
  LineType lineType() const { return lineType_; }
  void SetLineType(LineType type);
  CharacterValidation characterValidation() const { return characterValidation_; }
  void SetCharacterValidation(CharacterValidation v);
  bool multiLine() const { return lineType_ != LineType::SingleLine; }

  // The text as shown: one asterisk per character for passwords.
  std::string displayedText() const;
  bool isFocused() const { return focused_; }
  bool wasCanceled() const { return wasCanceled_; }
  // Gives the field the keyboard (and the selection).
  void ActivateInputField();
  // Ends editing: onEndEdit with the text.
  void DeactivateInputField();

  // One frame of typing; called by the UI module while focused.
  void ProcessTyping(const Input& input);
  // The character `c` would become if typed at `pos` (0 when refused), by the validation rule.
  char32_t Validate(const std::string& text, size_t pos, char32_t c) const;

  void Awake() override;
  void OnDisable() override;
  void OnPointerDown(const PointerEventData& e) override;
  void OnSelect() override;
  void OnDeselect() override;
  void Visit(FieldVisitor& v) override;

private:
  void Set(std::string_view value, bool sendCallback);
  // Runs the current text through the rules again (after they change).
  void Refilter();
  bool Append(char32_t c);
  void Changed(bool sendCallback);
  void UpdateLabel();
  void EnforceContentType();

  std::string text_;
  std::string originalText_;
  int characterLimit_ = 0;
  ContentType contentType_ = ContentType::Standard;
  InputType inputType_ = InputType::Standard;
  LineType lineType_ = LineType::SingleLine;
  CharacterValidation characterValidation_ = CharacterValidation::None;
  bool focused_ = false;
  bool wasCanceled_ = false;
  bool ending_ = false;
};

// Letters and their case for the scripts the game shows (Latin, Greek, Cyrillic).
bool IsLetter(char32_t c);
bool IsUpper(char32_t c);
bool IsLower(char32_t c);
char32_t ToUpper(char32_t c);
char32_t ToLower(char32_t c);

}  // namespace vel
