#pragma once

#include "platform/ui/pointer_event_data.h"

namespace vel {

// What a component derives from (next to Component) to receive pointer events from the UI
// module; it gets only the events of the interfaces it has. Derive from each one once: a
// repeated base makes the lookup ambiguous and its events are lost. Selectable already has
// the down and up ones, so a control adds only the rest.

class PointerDownHandler {
public:
  virtual void OnPointerDown(const PointerEventData& e) = 0;

protected:
  virtual ~PointerDownHandler() = default;
};

class DragHandler {
public:
  virtual void OnDrag(const PointerEventData& e) = 0;

protected:
  virtual ~DragHandler() = default;
};

class PointerUpHandler {
public:
  virtual void OnPointerUp(const PointerEventData& e) = 0;

protected:
  virtual ~PointerUpHandler() = default;
};

class PointerClickHandler {
public:
  virtual void OnPointerClick(const PointerEventData& e) = 0;

protected:
  virtual ~PointerClickHandler() = default;
};

}  // namespace vel
