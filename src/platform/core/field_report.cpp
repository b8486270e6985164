/*
 * Turns entries such as Root/Lamp:Light.intensity into log lines. Report asks ValueOf for the text
 * of each entry. ValueOf splits the entry, finds the object and its component, and sends a
 * FieldText visitor through the component's Visit to render the one wanted field. Update only
 * decides when Report runs.
 */
#include "platform/core/field_report.h"

#include "platform/core/engine.h"
#include "platform/log/format.h"
#include "platform/log/log.h"

namespace vel {

namespace {

// Renders the one field named `wanted` (top level only) as text.
class FieldText : public FieldVisitor {
public:
  explicit FieldText(std::string_view wanted) : wanted_(wanted) {}
  std::string text;
  bool found = false;

  void Bool(std::string_view n, bool& v) override { Take(n, v ? "True" : "False"); }
  void Int(std::string_view n, int& v) override { Take(n, std::to_string(v)); }
  void Float(std::string_view n, float& v) override { Take(n, Format("{0:F2}", v)); }
  void String(std::string_view n, std::string& v) override { Take(n, v); }
  void Floats(std::string_view n, float* v, int count, bool) override {
    std::string t = "(";
    for (int i = 0; i < count; ++i) t += (i ? ", " : "") + Format("{0:F2}", v[i]);
    Take(n, t + ")");
  }
  void Reference(std::string_view n, RefBase& r, const RefTarget&) override { Take(n, r.object() ? "set" : "null"); }
  void AssetField(std::string_view n, AssetRefBase& a) override { Take(n, a.path); }
  bool BeginRecord(std::string_view) override { return false; }
  void EndRecord() override {}
  size_t BeginList(std::string_view n, size_t size) override {
    // Take runs before depth_ rises, so a top-level list can match by its own name while its
    // elements cannot. A list of three gives "3 entries".
    if (depth_ == 0) Take(n, std::to_string(size) + " entries");
    ++depth_;
    return size;
  }
  void EndList() override { --depth_; }
  bool writesListElements() const override { return false; }

private:
  void Take(std::string_view n, std::string value) {
    if (depth_ > 0 || found || n != wanted_) return;
    found = true;
    text = std::move(value);
  }
  std::string_view wanted_;
  int depth_ = 0;
};

}  // namespace

std::string FieldReport::ValueOf(const std::string& entry) const {
  const size_t colon = entry.rfind(':');
  const size_t dot = entry.rfind('.');
  // For Root/Lamp:Light.intensity, colon is 9 and dot is 15, so the type name is the 5 characters
  // from 10. A last dot before the colon belongs to the object path, so the entry names no field.
  if (colon == std::string::npos || dot == std::string::npos || dot < colon) return {};
  GameObject* object = engine().Find(entry.substr(0, colon));
  if (!object) return {};
  Component* component = object->GetComponentByTypeName(entry.substr(colon + 1, dot - colon - 1));
  if (!component) return {};
  FieldText text(std::string_view(entry).substr(dot + 1));
  component->Visit(text);
  return text.found ? text.text : std::string();
}

void FieldReport::Update() {
  if (interval <= 0 || engine().time().time < next_) return;
  // Counted from the current time, so a late frame gives one report, not several: with interval 2,
  // a frame at 2.5 sets 4.5.
  next_ = engine().time().time + interval;
  Report();
}

void FieldReport::Report() {
  for (const std::string& entry : fields) {
    const std::string value = ValueOf(entry);
    Debug::Log("[Report] " + entry + " = " + (value.empty() ? std::string("(missing)") : value));
  }
}

}  // namespace vel
