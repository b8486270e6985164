#pragma once

#include <string>
#include <vector>

#include "platform/json/json_value_fwd.h"

namespace vel {

class Engine;
class GameObject;

// Builds the objects of a scene or template file. On any error nothing is kept and `error`
// names the file, the object path and the field.
struct SceneBuild {
  std::vector<GameObject*> roots;  // in the template store, not yet awake
  std::string error;
  bool ok() const { return error.empty(); }
};

// File format:
//   { "objects": [ { "name": "Camera", "tag": "MainCamera", "layer": 0, "active": true,
//                    "position": [0,1,-10], "rotation": [0,0,0] (Euler) or [x,y,z,w], "scale": [1,1,1],
//                    "template": "Dinosaurs/RexLP"   (optional: start from a template's copy)
//                    "components": [ { "type": "Camera", "enabled": true, "fieldOfView": 60 } ],
//                    "children": [ ... ] } ] }
// A template file holds one object: { "object": { ... } }.
// References: "Root/Child" (from a root of the file), "." or "./Child" (from the owning object),
// or { "ref": path, "component": "TypeName", "index": 0 }; null for none. Assets by path string.
SceneBuild BuildObjects(Engine& engine, const JsonValue& file, const std::string& fileName);

}  // namespace vel
