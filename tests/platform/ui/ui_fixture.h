/*
 * Shared base for UI tests: an engine with the UI module registered, one canvas on an 800 x 600
 * screen, and helpers that place elements and feed touches. A test builds its scene with Element
 * or MakeButton, then calls Touch or TapAt, which queue input and step the engine. A PointerProbe
 * added to an element keeps the pointer calls that reached it, in order of arrival.
 */
#pragma once

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/core/engine.h"
#include "platform/input/input_module.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/canvas_group.h"
#include "platform/ui/image.h"
#include "platform/ui/pointer_handlers.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_module.h"

namespace vel::test {

// Records the pointer hooks it receives.
class PointerProbe : public Component,
                     public PointerDownHandler,
                     public DragHandler,
                     public PointerUpHandler,
                     public PointerClickHandler {
public:
  struct Entry {
    std::string hook;
    Vector2 position;
    int pointerId;
  };
  std::vector<Entry> log;
  std::vector<std::string> hooks() const {
    std::vector<std::string> out;
    for (const Entry& e : log) out.push_back(e.hook);
    return out;
  }
  void OnPointerDown(const PointerEventData& e) override { log.push_back({"down", e.position, e.pointerId}); }
  void OnDrag(const PointerEventData& e) override { log.push_back({"drag", e.position, e.pointerId}); }
  void OnPointerUp(const PointerEventData& e) override { log.push_back({"up", e.position, e.pointerId}); }
  void OnPointerClick(const PointerEventData& e) override { log.push_back({"click", e.position, e.pointerId}); }
};

// An 800 x 600 overlay canvas; elements are placed by centre in screen pixels.
class UITest : public testing::Test {
protected:
  UITest() : ui(RegisterUI(engine)), input(*engine.GetModule<InputModule>()) {
    ui.SetScreenSize(800, 600);
    canvasObject = &engine.CreateGameObject("Canvas");
    canvas = &canvasObject->AddComponent<Canvas>();
  }

  // A child of `parent` (the canvas by default) centred at screen point `centre`.
  GameObject& Element(const std::string& name, Vector2 centre, Vector2 size, GameObject* parent = nullptr) {
    GameObject& p = parent ? *parent : *canvasObject;
    GameObject& g = engine.CreateGameObject(name, &p.transform());
    RectTransform& rt = EnsureRectTransform(g);
    // With both anchors on the parent's lower-left corner, the size delta is the whole size and
    // the anchored position is an offset from that corner.
    rt.SetAnchors({0, 0}, {0, 0});
    rt.SetSizeDelta(size);
    // Relative to the parent's bottom-left corner in screen pixels (scale 1 canvases).
    Vector2 parentMin;
    if (RectTransform* prt = p.GetComponent<RectTransform>()) {
      // The layout has to be current before the corners are read, as the parent may have been
      // placed a moment ago. With the parent's corner at (100, 50), a centre of (150, 80) becomes
      // an offset of (50, 30).
      ui.UpdateCanvases();
      const auto corners = prt->GetWorldCorners();
      parentMin = {corners[0].x, corners[0].y};
    }
    rt.SetAnchoredPosition(centre - parentMin);
    return g;
  }
  Button& MakeButton(const std::string& name, Vector2 centre, Vector2 size, GameObject* parent = nullptr) {
    GameObject& g = Element(name, centre, size, parent);
    g.AddComponent<Image>();
    return g.AddComponent<Button>();
  }
  void Frame(float dt = 0.02f) { engine.Step(dt); }
  // Steps a frame after queueing, so two calls never land in the same frame.
  void Touch(int finger, TouchPhase phase, Vector2 at) {
    input.queue().QueueTouch(finger, phase, at);
    Frame();
  }
  // Press and release at one point, over two frames.
  void TapAt(Vector2 at) {
    Touch(0, TouchPhase::Began, at);
    Touch(0, TouchPhase::Ended, at);
  }

  // Members initialise in declaration order, so engine must stay above ui and input, which refer
  // into it.
  Engine engine;
  UIModule& ui;
  InputModule& input;
  GameObject* canvasObject;
  Canvas* canvas;
};

}  // namespace vel::test
