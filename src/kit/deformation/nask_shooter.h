#pragma once

#include "platform/core/asset.h"
#include "platform/core/component.h"

namespace vel {

class GameObject;
class Slider;

// Fires heavy balls from its own position along its own forward axis.
class Nask_Shooter : public Component {
public:
  bool canFire = true;
  bool mobileController = false;  // on: only the screen's button fires
  Asset<GameObject> projectile;
  float force = 75;
  float lifeTime = 3;
  float radius = 1;
  int mass = 1000;

  void Update() override;
  void Fire();
  void SetRadius(float value) { radius = value; }
  void SetMass(int value) { mass = value; }

  void Visit(FieldVisitor& v) override {
    v("canFire", canFire);
    v("mobileController", mobileController);
    v("projectile", projectile);
    v("force", force);
    v("lifeTime", lifeTime);
    v("radius", radius);
    v("mass", mass);
  }
};

// The demo screen's handlers: sliders for the ball's radius and mass, the shoot and repair
// buttons. The shooter is found in the scene on first use.
class Nask_Canvas : public Component {
public:
  Ref<Nask_Shooter> shooter;

  void SetRadius(float value);
  void SetMass(float value);
  void Shoot();
  void RepairAll();

  void Visit(FieldVisitor& v) override { v("shooter", shooter); }

private:
  Nask_Shooter* Shooter();
};

}  // namespace vel
