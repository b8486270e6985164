/*
 * Enters the kit's component types in the engine's registry, each under a text name, together with
 * some of their member functions. A single call does all the work and keeps no state of its own;
 * the registry belongs to the engine passed in. The full class headers are included because
 * registration names the types and takes the addresses of their methods.
 */
#include "kit/kit_registration.h"

#include "kit/deformation/nask_camera_controller.h"
#include "kit/deformation/nask_deformation.h"
#include "kit/deformation/nask_mobile_ui_drag.h"
#include "kit/deformation/nask_shooter.h"
#include "kit/deformation/nask_ui_joystick.h"
#include "kit/first_person/fp_button.h"
#include "kit/first_person/fp_camera_look.h"
#include "kit/first_person/fp_controller.h"
#include "kit/first_person/fp_fast_turn.h"
#include "kit/first_person/fp_foot_steps.h"
#include "kit/first_person/fp_input.h"
#include "kit/first_person/fp_joystick.h"
#include "kit/first_person/fp_lookpad.h"
#include "kit/first_person/weapon_example.h"
#include "kit/free_look/free_look_cam.h"
#include "kit/kit_manager.h"
#include "platform/core/engine.h"

namespace vel {

// The names are plain strings, independent of the C++ identifiers. Renaming a class leaves its
// registered name as it was, so anything that looks the type up by that name depends on the string
// here.
void RegisterKit(Engine& engine) {
  ComponentRegistry& types = engine.components();
  types.Register<Manager>("Manager");
  types.Register<FP_Lookpad>("FP_Lookpad");
  types.Register<FP_Controller>("FP_Controller");
  types.Register<FP_CameraLook>("FP_CameraLook");
  types.Register<FP_FootSteps>("FP_FootSteps");
  types.Register<FP_Input>("FP_Input");
  types.Register<FP_Joystick>("FP_Joystick");
  types.Register<FP_Button>("FP_Button");
  types.Register<FP_FastTurn>("FP_FastTurn");
  types.Register<WeaponExample>("WeaponExample");
  // Methods are entered per class under their own names, and each class is registered before its
  // methods; keep that order when adding one.
  types.RegisterMethod<FP_Input>("ToggleMobileInput", &FP_Input::ToggleMobileInput);
  types.RegisterMethod<FP_FastTurn>("LeftTurn", &FP_FastTurn::LeftTurn);
  types.RegisterMethod<FP_FastTurn>("RightTurn", &FP_FastTurn::RightTurn);
  types.RegisterMethod<WeaponExample>("Reload", &WeaponExample::Reload);
  types.Register<FreeLookCam>("FreeLookCam");
  types.RegisterMethod<FreeLookCam>("UpdateTurnSpeed", &FreeLookCam::UpdateTurnSpeed);
  types.Register<Nask_Deformation>("Nask_Deformation");
  types.Register<Nask_CollisionInvoker>("Nask_CollisionInvoker");
  types.Register<Nask_Shooter>("Nask_Shooter");
  types.Register<Nask_Canvas>("Nask_Canvas");
  types.Register<Nask_CameraController>("Nask_CameraController");
  types.Register<Nask_UIJoystick>("Nask_UIJoystick");
  types.Register<Nask_MobileUIDrag>("Nask_MobileUIDrag");
  // Repair belongs to the deformation component itself, while RepairAll below is entered for the
  // canvas.
  types.RegisterMethod<Nask_Deformation>("Repair", &Nask_Deformation::Repair);
  types.RegisterMethod<Nask_Canvas>("SetRadius", &Nask_Canvas::SetRadius);
  types.RegisterMethod<Nask_Canvas>("SetMass", &Nask_Canvas::SetMass);
  types.RegisterMethod<Nask_Canvas>("Shoot", &Nask_Canvas::Shoot);
  types.RegisterMethod<Nask_Canvas>("RepairAll", &Nask_Canvas::RepairAll);
}

}  // namespace vel
