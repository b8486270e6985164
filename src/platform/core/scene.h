#pragma once

#include <memory>
#include <string>
#include <vector>

namespace vel {

class GameObject;

// A set of objects loaded together. The engine owns its scenes; a scene owns its objects.
class Scene {
public:
  explicit Scene(std::string name, bool simulated = true) : name_(std::move(name)), simulated_(simulated) {}

  const std::string& name() const { return name_; }
  // Objects of an unsimulated scene (the template store) get no callbacks.
  bool simulated() const { return simulated_; }
  std::vector<GameObject*> rootObjects() const;
  const std::vector<std::unique_ptr<GameObject>>& objects() const { return objects_; }
  size_t objectCount() const { return objects_.size(); }

private:
  friend class Engine;
  std::string name_;
  bool simulated_;
  std::vector<std::unique_ptr<GameObject>> objects_;
};

}  // namespace vel
