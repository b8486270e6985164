/*
 * Reads scripted input from JSON into a list of steps ordered by time. LoadFile passes the file's
 * text to Parse, which hands each array element to ReadStep together with the time of the element
 * before it. Small readers check one member each and report trouble by throwing through Fail;
 * Parse catches that, so one bad step yields an error text and no timeline, never a partial one.
 * Add keeps the list sorted, which playback relies on because it stops at the first step that is
 * not yet due.
 */
#include "platform/input/input_timeline.h"

#include <algorithm>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include <nlohmann/json.hpp>

#include "platform/json/json_text.h"

namespace vel {

namespace {

using json = nlohmann::json;

struct StepError {
  std::string text;
};

// Counts from one for the reader: index 0 is reported as "step 1". Since it never returns, callers
// can use a value right after their check, and Pair needs no return after it.
[[noreturn]] void Fail(size_t index, const std::string& text) {
  throw StepError{"step " + std::to_string(index + 1) + ": " + text};
}

// The member must be present: operator[] on a const json does not check for a missing key.
double Number(const json& step, size_t index, const char* member) {
  const json& v = step[member];
  if (!v.is_number()) Fail(index, std::string("'") + member + "' must be a number");
  return v.get<double>();
}

// Takes the value itself, not the step, so that "scroll" can first test it for a plain number.
Vector2 Pair(const json& v, size_t index, const char* member) {
  if (v.is_array() && v.size() == 2 && v[0].is_number() && v[1].is_number())
    return {v[0].get<float>(), v[1].get<float>()};
  Fail(index, std::string("'") + member + "' must be [x, y]");
}

std::string Text(const json& step, size_t index, const char* member) {
  const json& v = step[member];
  if (!v.is_string()) Fail(index, std::string("'") + member + "' must be a string");
  return v.get<std::string>();
}

KeyCode Key(const json& step, size_t index, const char* member) {
  const std::string name = Text(step, index, member);
  std::optional<KeyCode> key = KeyCodeFromName(name);
  // The name of KeyCode::None is refused as well, since such a step would press nothing.
  if (!key || *key == KeyCode::None) Fail(index, std::string("'") + member + "' names no known key '" + name + "'");
  return *key;
}

// A missing flag is an error and does not default to false, so a script must say whether it
// presses or releases.
bool Flag(const json& step, size_t index, const char* member) {
  if (!step.contains(member)) Fail(index, std::string("needs '") + member + "'");
  const json& v = step[member];
  if (!v.is_boolean()) Fail(index, std::string("'") + member + "' must be true or false");
  return v.get<bool>();
}

int Button(const json& step, size_t index, const char* member) {
  const json& v = step[member];
  // The integer test comes first and also refuses 1.0, which the JSON library stores as a
  // floating-point number.
  if (!v.is_number_integer() || v.get<int>() < 0 || v.get<int>() > 6)
    Fail(index, std::string("'") + member + "' must be a mouse button 0-6");
  return v.get<int>();
}

// Optional "x" and "y" together.
bool Position(const json& step, size_t index, Vector2* out) {
  // There are three outcomes: both members fill `out`, neither returns false and leaves it alone,
  // and only one is an error.
  const bool hasX = step.contains("x"), hasY = step.contains("y");
  if (!hasX && !hasY) return false;
  if (hasX != hasY) Fail(index, "needs both 'x' and 'y'");
  *out = {static_cast<float>(Number(step, index, "x")), static_cast<float>(Number(step, index, "y"))};
  return true;
}

// An action must be listed here to be recognised; ReadStep needs a branch for it, and Extras an
// entry if it takes further members.
const std::set<std::string> kActions = {"key",      "press", "mouse", "mouseClick", "mouseMove", "mouseDelta",
                                        "scroll",   "touch", "tap",   "text",       "click",     "guiButton",
                                        "guiField", "wait",  "quit",  "waitFor"};

// Members each action may carry besides its own and the time.
const std::set<std::string>& Extras(const std::string& action) {
  // Static, because the caller keeps a reference to the returned set.
  static const std::map<std::string, std::set<std::string>> extras = {
      {"key", {"down"}},   {"mouse", {"down", "x", "y"}}, {"mouseClick", {"x", "y"}}, {"touch", {"phase", "x", "y"}},
      {"tap", {"finger"}}, {"click", {"hold"}},           {"guiField", {"text"}},     {"waitFor", {"timeout"}},
  };
  static const std::set<std::string> none;
  auto it = extras.find(action);
  return it == extras.end() ? none : it->second;
}

InputStep ReadStep(const json& step, size_t index, double previousTime) {
  if (!step.is_object()) Fail(index, "must be an object");
  std::string action;
  // Looked for first because its "text" member is also the name of an action; the scan below would
  // report two actions.
  if (step.contains("guiField")) {
    action = "guiField";
  } else {
    for (auto& [name, value] : step.items()) {
      if (!kActions.count(name)) continue;
      if (!action.empty()) Fail(index, "has two actions, '" + action + "' and '" + name + "'");
      action = name;
    }
  }
  if (action.empty()) Fail(index, "has no action");
  const std::set<std::string>& extras = Extras(action);
  // Refuses members the action does not use, so a misspelt "timeuot" fails at load and is not
  // silently ignored.
  for (auto& [name, value] : step.items())
    if (name != action && name != "t" && name != "after" && !extras.count(name))
      Fail(index, "unknown member '" + name + "' for '" + action + "'");

  InputStep s;
  // "t" is absolute, "after" counts from the previous step in the file, and a step with neither
  // shares that step's time. Steps with "t" 1, "after" 0.5 and no time get 1, 1.5 and 1.5.
  if (step.contains("t") && step.contains("after")) Fail(index, "has both 't' and 'after'");
  if (step.contains("t")) {
    s.time = Number(step, index, "t");
  } else if (step.contains("after")) {
    s.time = previousTime + Number(step, index, "after");
  } else {
    s.time = previousTime;
  }
  // Only the resulting time is tested, so a negative "after" can pass: -0.5 following a step at 2
  // gives 1.5, and Add sorts it in front of that step.
  if (step.contains("t") || step.contains("after"))
    if (!(s.time >= 0)) Fail(index, "time must not be negative");

  using A = InputStep::Action;
  if (action == "key") {
    s.action = A::Key;
    s.key = Key(step, index, "key");
    s.down = Flag(step, index, "down");
  } else if (action == "press") {
    s.action = A::Press;
    s.key = Key(step, index, "press");
  } else if (action == "mouse") {
    s.action = A::MouseButton;
    s.button = Button(step, index, "mouse");
    s.down = Flag(step, index, "down");
    s.hasPosition = Position(step, index, &s.position);
  } else if (action == "mouseClick") {
    s.action = A::MouseClick;
    s.button = Button(step, index, "mouseClick");
    s.hasPosition = Position(step, index, &s.position);
  } else if (action == "mouseMove") {
    s.action = A::MouseMove;
    s.position = Pair(step["mouseMove"], index, "mouseMove");
    s.hasPosition = true;
  } else if (action == "mouseDelta") {
    s.action = A::MouseDelta;
    s.delta = Pair(step["mouseDelta"], index, "mouseDelta");
  } else if (action == "scroll") {
    s.action = A::Scroll;
    const json& v = step["scroll"];
    // A plain number means vertical scrolling only.
    s.delta = v.is_number() ? Vector2(0, v.get<float>()) : Pair(v, index, "scroll");
  } else if (action == "touch") {
    s.action = A::Touch;
    const json& f = step["touch"];
    if (!f.is_number_integer()) Fail(index, "'touch' must be a finger id");
    s.fingerId = f.get<int>();
    const std::string phase = Text(step, index, "phase");
    std::optional<TouchPhase> p = TouchPhaseFromName(phase);
    if (!p) Fail(index, "unknown touch phase '" + phase + "'");
    s.phase = *p;
    s.hasPosition = Position(step, index, &s.position);
    // Other phases may leave the position out, because playback then uses the place where the
    // finger is.
    if (!s.hasPosition && s.phase == TouchPhase::Began) Fail(index, "a touch that begins needs 'x' and 'y'");
  } else if (action == "tap") {
    s.action = A::Tap;
    s.position = Pair(step["tap"], index, "tap");
    s.hasPosition = true;
    if (step.contains("finger")) {
      if (!step["finger"].is_number_integer()) Fail(index, "'finger' must be a finger id");
      s.fingerId = step["finger"].get<int>();
    }
  } else if (action == "text") {
    s.action = A::Text;
    s.text = Text(step, index, "text");
  } else if (action == "click") {
    s.action = A::UiClick;
    s.target = Text(step, index, "click");
    if (step.contains("hold")) {
      s.hold = static_cast<float>(Number(step, index, "hold"));
      if (!(s.hold >= 0)) Fail(index, "'hold' must not be negative");
    }
  } else if (action == "guiButton") {
    s.action = A::GuiButton;
    s.target = Text(step, index, "guiButton");
  } else if (action == "guiField") {
    s.action = A::GuiField;
    s.target = Text(step, index, "guiField");
    if (!step.contains("text")) Fail(index, "'guiField' needs 'text'");
    s.text = Text(step, index, "text");
  } else if (action == "wait") {
    s.action = A::Wait;
    const double wait = Number(step, index, "wait");
    if (!(wait >= 0)) Fail(index, "'wait' must not be negative");
    // The wait is added to the step's own time. Parse passes that time on, so following steps
    // without "t" shift too: a wait of 2 after a step at 1.5 puts the next one at 3.5.
    s.time += wait;
  } else if (action == "waitFor") {
    s.action = A::WaitFor;
    s.target = Text(step, index, "waitFor");
    if (step.contains("timeout")) {
      s.timeout = static_cast<float>(Number(step, index, "timeout"));
      if (!(s.timeout >= 0)) Fail(index, "'timeout' must not be negative");
    }
  } else if (action == "quit") {
    s.action = A::Quit;
    const json& v = step["quit"];
    // An integer sets the exit code; `true` keeps the step's default.
    if (v.is_number_integer())
      s.exitCode = v.get<int>();
    else if (!v.is_boolean())
      Fail(index, "'quit' must be an exit code or true");
  }
  return s;
}

}  // namespace

std::optional<InputTimeline> InputTimeline::Parse(std::string_view text, std::string* error) {
  json doc;
  try {
    doc = ParseJsonText(text, /*ignoreComments=*/true);
  } catch (const json::exception& e) {
    if (error) *error = "not valid JSON";
    return std::nullopt;
  }
  // Points into `doc`, so both accepted forms, a bare array and an object with "steps", share the
  // code below without a copy.
  const json* steps = &doc;
  if (doc.is_object()) {
    // The size test refuses any other member beside "steps".
    if (!doc.contains("steps") || doc.size() != 1) {
      if (error) *error = "a timeline object holds only \"steps\"";
      return std::nullopt;
    }
    steps = &doc["steps"];
  }
  if (!steps->is_array()) {
    if (error) *error = "the steps must be an array";
    return std::nullopt;
  }
  InputTimeline out;
  double previous = 0;
  try {
    for (size_t i = 0; i < steps->size(); ++i) {
      InputStep s = ReadStep((*steps)[i], i, previous);
      // This is the previous step in file order, not the latest in time, so "after" following an
      // out-of-order "t" counts from that "t".
      previous = s.time;
      out.Add(std::move(s));
    }
  } catch (const StepError& e) {
    if (error) *error = e.text;
    return std::nullopt;
  }
  return out;
}

std::optional<InputTimeline> InputTimeline::LoadFile(const std::filesystem::path& file, std::string* error) {
  // Binary mode hands the bytes to the parser without line-end translation.
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    if (error) *error = file.string() + ": cannot be read";
    return std::nullopt;
  }
  std::ostringstream text;
  text << in.rdbuf();
  std::string inner;
  std::optional<InputTimeline> t = Parse(text.str(), &inner);
  // Parse writes to a local string, so the file's path can be put in front of its message.
  if (!t && error) *error = file.string() + ": " + inner;
  return t;
}

void InputTimeline::Add(InputStep step) {
  // upper_bound places a step behind those with an equal time, so ties keep the order in which
  // they were added. A key's down and up at the same time thus play in the order written; adding 1
  // to a list of 1 and 2 puts it between them.
  auto at = std::upper_bound(steps_.begin(), steps_.end(), step.time,
                             [](double t, const InputStep& s) { return t < s.time; });
  steps_.insert(at, std::move(step));
}

}  // namespace vel
