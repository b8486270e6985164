#pragma once

#include <string>
#include <vector>

#include "platform/core/component.h"

namespace vel {

// Writes named fields of scene components to the log, so that a scripted headless run can show
// what a scene did: every `interval` seconds of game time (0: never) and when the game quits.
// Each entry is "Object/Path:ComponentType.field"; a line reads
// "[Report] Object/Path:ComponentType.field = value" (or "= (missing)").
class FieldReport : public Component {
public:
  std::vector<std::string> fields;
  float interval = 0;

  void Update() override;
  void OnApplicationQuit() override { Report(); }
  void Report();
  // The value of one entry as the report writes it, or nothing when it cannot be found.
  std::string ValueOf(const std::string& entry) const;

  void Visit(FieldVisitor& v) override {
    v("fields", fields);
    v("interval", interval);
  }

private:
  double next_ = 0;
};

}  // namespace vel
