#pragma once

#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/core/routine.h"

namespace vel {

class Text;

// Shows, when the menu opens, the message the selection record carries for it (a world that
// could not be loaded) for `showSeconds`; hidden when there is none.
class MenuNotice : public Component {
public:
  Ref<Text> noticeText;
  float showSeconds = 6;

  void Visit(FieldVisitor& v) override;
  void Start() override;

private:
  Routine HideLater();
};

}  // namespace vel
