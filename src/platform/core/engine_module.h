#pragma once

namespace vel {

class Engine;
class Object;
class Scene;

// A runtime service driven by the frame loop (physics, animation, input, rendering, HTTP, rooms).
// The engine calls the hooks of its modules in the order they were added.
class EngineModule {
public:
  virtual ~EngineModule() = default;
  // Start of the frame: devices and scripted input, UI pointer routing, service dispatch.
  virtual void EarlyUpdate(Engine&) {}
  // After the fixed update pass of one physics step: integrate and deliver contacts.
  virtual void FixedStep(Engine&, float /*dt*/) {}
  // After the update pass and routines: advance animators, rewrite poses.
  virtual void Animate(Engine&, float /*dt*/) {}
  // After the late update pass: visibility, rendering.
  virtual void Render(Engine&) {}
  // After the GUI pass: present the frame.
  virtual void EndFrame(Engine&) {}
  // Just before an object or component is freed.
  virtual void OnObjectDestroyed(Engine&, Object&) {}
};

}  // namespace vel
