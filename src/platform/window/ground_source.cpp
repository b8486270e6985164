#include "platform/core/engine.h"
#include "platform/window/gl_scene_renderer.h"

namespace vel {

// The scene's height-field terrains come with the physics module.
std::vector<GroundView> CollectGround(Engine&) { return {}; }

}  // namespace vel
