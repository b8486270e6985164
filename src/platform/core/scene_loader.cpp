/*
 * Turns a JSON scene or template document into game objects in two passes. The first builds the
 * object trees, sets names and transforms, attaches components and queues each component with its
 * JSON node. The second lets every queued component pull its fields through a reader, so a
 * reference may name an object that appears later in the file. Failures travel as exceptions to
 * BuildObjects, which destroys the roots made so far and returns the message. The queue points
 * into the JSON, which must therefore outlive both passes.
 */
#include "platform/core/scene_loader.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <map>
#include <optional>
#include <set>

#include "platform/core/engine.h"
#include "platform/json/json_value.h"
#include "platform/log/log.h"

namespace vel {

namespace {

using nlohmann::json;

// Thrown inside the loader only; turned into SceneBuild::error.
struct LoadFailure {
  std::string message;
};

// The reader and the loader use each other, so the reader methods that call into Loader are
// defined after it.
class Loader;

// A JSON number as a float, when a float holds it (1e39 and non-numbers do not).
std::optional<float> AsFloat(const json& j) {
  if (!j.is_number()) return std::nullopt;
  const double d = j.get<double>();
  // The range is checked as a double, because narrowing a value that float can't represent is
  // undefined.
  if (!std::isfinite(d) || std::fabs(d) > std::numeric_limits<float>::max()) return std::nullopt;
  return static_cast<float>(d);
}

// Reads a component's fields from its JSON object.
class JsonFieldReader final : public FieldVisitor {
public:
  JsonFieldReader(Loader& loader, GameObject& owner, const json& node, std::string where)
      : loader_(loader), owner_(owner), where_(std::move(where)) {
    // The bottom frame is the component's own JSON object. It stays on the stack for the reader's
    // lifetime, and Fail leaves it out of field paths.
    frames_.push_back({&node, false, 0, {}, ""});
  }

  // Call after the component's Visit: a key counts as known only once a visit has asked for it.
  // `reserved` lists the keys the loader handles itself.
  void Finish(const std::set<std::string>& reserved) { CheckUnknown(frames_.back(), reserved); }

  // A missing key leaves `v` untouched, so the field keeps its default or the value copied from a
  // template. The other readers follow the same rule.
  void Bool(std::string_view name, bool& v) override {
    if (const json* j = Field(name)) {
      if (!j->is_boolean()) Fail(name, "expected true or false");
      v = j->get<bool>();
    }
  }
  void Int(std::string_view name, int& v) override {
    if (const json* j = Field(name)) {
      if (!j->is_number_integer()) Fail(name, "expected an integer");
      // Unsigned values are compared unsigned: 18446744073709551615 read as a signed 64-bit number
      // would become -1 and seem to fit.
      const bool fits = j->is_number_unsigned() ? j->get<std::uint64_t>() <= std::numeric_limits<int>::max()
                                                : j->get<std::int64_t>() >= std::numeric_limits<int>::min() &&
                                                      j->get<std::int64_t>() <= std::numeric_limits<int>::max();
      if (!fits) Fail(name, "integer " + j->dump() + " is out of range");
      v = j->get<int>();
    }
  }
  void Float(std::string_view name, float& v) override {
    if (const json* j = Field(name)) {
      if (!j->is_number()) Fail(name, "expected a number");
      v = ToFloat(name, *j);
    }
  }
  void String(std::string_view name, std::string& v) override {
    if (const json* j = Field(name)) {
      if (!j->is_string()) Fail(name, "expected a string");
      v = j->get<std::string>();
    }
  }
  void Floats(std::string_view name, float* v, int count, bool isRotation) override {
    const json* j = Field(name);
    if (!j) return;
    if (!j->is_array()) Fail(name, "expected an array of numbers");
    for (auto& e : *j)
      if (!e.is_number()) Fail(name, "expected an array of numbers");
    const int n = static_cast<int>(j->size());
    // Three numbers are Euler angles and are converted into the four quaternion slots; four
    // numbers fall through and are stored as x, y, z, w.
    if (isRotation && n == 3) {
      const Quaternion q = Quaternion::Euler(ToFloat(name, (*j)[0]), ToFloat(name, (*j)[1]), ToFloat(name, (*j)[2]));
      v[0] = q.x, v[1] = q.y, v[2] = q.z, v[3] = q.w;
      return;
    }
    // A four-slot field that isn't a rotation also accepts three numbers. [1, 0, 0] writes slots 0
    // to 2 and leaves slot 3, the alpha, at its earlier value.
    const bool colourWithoutAlpha = count == 4 && n == 3 && !isRotation;
    if (n != count && !colourWithoutAlpha) Fail(name, "expected " + std::to_string(count) + " numbers");
    for (int i = 0; i < n; ++i) v[i] = ToFloat(name, (*j)[static_cast<size_t>(i)]);
  }
  void Reference(std::string_view name, RefBase& ref, const RefTarget& target) override;
  void AssetField(std::string_view name, AssetRefBase& asset) override;
  // A frame is pushed only when this returns true, so EndRecord must be paired with a true result;
  // otherwise it would pop the enclosing frame.
  bool BeginRecord(std::string_view name) override {
    const json* j = Field(name);
    if (!j) return false;
    if (!j->is_object()) Fail(name, "expected an object");
    frames_.push_back({j, false, 0, {}, std::string(name)});
    return true;
  }
  void EndRecord() override {
    CheckUnknown(frames_.back(), {});
    frames_.pop_back();
  }
  // Unlike BeginRecord, this pushes a frame even when the key is missing, so EndList must always
  // follow. The null node then makes every element read a no-op, and the returned size keeps the
  // list at its current length.
  size_t BeginList(std::string_view name, size_t size) override {
    const json* j = Field(name);
    if (j && !j->is_array()) Fail(name, "expected an array");
    frames_.push_back({j, true, 0, {}, std::string(name)});
    return j ? j->size() : size;
  }
  void EndList() override { frames_.pop_back(); }

private:
  struct Frame {
    const json* node;
    bool isArray;
    size_t index;
    std::set<std::string> seen;
    std::string name;
  };
  // A number a float holds (1e39 does not).
  float ToFloat(std::string_view name, const json& j) {
    const std::optional<float> f = AsFloat(j);
    if (!f) Fail(name, "number " + j.dump() + " is out of range");
    return *f;
  }
  // In an object, looks the name up and marks it as seen, found or not. In an array the name is
  // ignored and each call consumes the next element, so elements must be visited in order, one
  // call apiece; past the end it returns null.
  const json* Field(std::string_view name) {
    Frame& f = frames_.back();
    if (!f.node) return nullptr;
    if (f.isArray) {
      if (f.index >= f.node->size()) return nullptr;
      const json* e = &(*f.node)[f.index++];
      return e;
    }
    f.seen.insert(std::string(name));
    auto it = f.node->find(std::string(name));
    return it == f.node->end() ? nullptr : &*it;
  }
  // Rejects keys that no visit asked for, so a misspelled field is reported instead of silently
  // keeping its default. Arrays have no keys to check.
  void CheckUnknown(const Frame& f, const std::set<std::string>& reserved) {
    if (!f.node || f.isArray) return;
    for (auto it = f.node->begin(); it != f.node->end(); ++it)
      if (!f.seen.count(it.key()) && !reserved.count(it.key())) Fail(it.key(), "unknown field");
  }
  // Joins the open frames into a field path. Field has already advanced the index, hence the minus
  // one: in the third element of "waves" the index is 3, and a bad "delay" there is reported as
  // "waves[2].delay".
  [[noreturn]] void Fail(std::string_view name, const std::string& what) {
    std::string field;
    for (size_t i = 1; i < frames_.size(); ++i) {
      if (frames_[i].name.empty()) continue;
      field += frames_[i].name;
      field += frames_[i].isArray ? "[" + std::to_string(frames_[i].index ? frames_[i].index - 1 : 0) + "]." : ".";
    }
    field += name;
    throw LoadFailure{where_ + ": field '" + field + "': " + what};
  }

  Loader& loader_;
  GameObject& owner_;
  std::string where_;
  std::vector<Frame> frames_;
};

class Loader {
public:
  Loader(Engine& engine, std::string fileName) : engine_(engine), file_(std::move(fileName)) {}

  Engine& engine() { return engine_; }
  const std::string& file() const { return file_; }
  std::vector<GameObject*> built;  // every root made, for clean-up on failure
  // Gets a root only after its whole tree is built, whereas `built` gets it at creation. Resolve
  // searches this list.
  std::vector<GameObject*> roots;

  GameObject& BuildObject(const json& j, Transform* parent, const std::string& parentPath);
  void ReadFields();
  GameObject* Resolve(std::string_view path, GameObject& owner) const;

private:
  // One component whose fields are still to be read. `node` points into the JSON being loaded and
  // isn't a copy.
  struct Pending {
    Component* component;
    GameObject* owner;
    const json* node;
    std::string where;
  };
  std::string Where(const std::string& objectPath, std::string_view component = {}) const {
    std::string w = file_ + ": object '" + objectPath + "'";
    if (!component.empty()) w += ": component '" + std::string(component) + "'";
    return w;
  }

  Engine& engine_;
  std::string file_;
  std::vector<Pending> pending_;
};

void JsonFieldReader::Reference(std::string_view name, RefBase& ref, const RefTarget& target) {
  const json* j = Field(name);
  if (!j) return;
  if (j->is_null()) {
    ref.Reset();
    return;
  }
  std::string path;
  std::string component;
  // Counts only components that pass both the target's type test and the optional type name. With
  // index 1, the first match is skipped and the second is taken.
  int index = 0;
  if (j->is_string()) {
    path = j->get<std::string>();
  } else if (j->is_object() && j->contains("ref") && (*j)["ref"].is_string()) {
    path = (*j)["ref"].get<std::string>();
    if (j->contains("component")) component = (*j)["component"].get<std::string>();
    if (j->contains("index")) {
      const json& i = (*j)["index"];
      if (!i.is_number_integer() || i.get<std::int64_t>() < 0 || i.get<std::int64_t>() > 1000)
        Fail(name, "'index' must be a small whole number");
      index = i.get<int>();
    }
  } else {
    Fail(name, "expected a reference (a path, {\"ref\": path} or null)");
  }
  GameObject* go = loader_.Resolve(path, owner_);
  if (!go) Fail(name, "no object at '" + path + "'");
  // A game object target ends here, so "component" and "index" have no effect on it.
  if (target.isGameObject) {
    ref.SetObject(go);
    return;
  }
  int seen = 0;
  for (auto& c : go->components()) {
    if (!target.matches(c.get())) continue;
    if (!component.empty() && c->typeName() != component) continue;
    if (seen++ == index) {
      ref.SetObject(c.get());
      return;
    }
  }
  Fail(name, "object '" + path + "' has no matching component" + (component.empty() ? "" : " '" + component + "'"));
}

void JsonFieldReader::AssetField(std::string_view name, AssetRefBase& asset) {
  const json* j = Field(name);
  if (!j) return;
  if (j->is_null()) {
    asset.path.clear();
    // Resolving an empty path sets the pointer to null and reports success, so this drops any
    // asset inherited from a template.
    asset.Resolve(loader_.engine().resources());
    return;
  }
  if (!j->is_string()) Fail(name, "expected an asset path");
  asset.path = j->get<std::string>();
  if (!asset.Resolve(loader_.engine().resources())) Fail(name, "asset '" + asset.path + "' not found");
}

// Builds one object and, by recursion, its children. Component fields are only queued here;
// ReadFields must run after all the roots exist.
GameObject& Loader::BuildObject(const json& j, Transform* parent, const std::string& parentPath) {
  if (!j.is_object()) throw LoadFailure{file_ + ": an object entry under '" + parentPath + "' is not a JSON object"};
  static const std::set<std::string> keys = {"name",     "tag",   "layer",      "active",   "position",
                                             "rotation", "scale", "components", "children", "template"};
  for (auto it = j.begin(); it != j.end(); ++it)
    if (!keys.count(it.key()))
      throw LoadFailure{file_ + ": object under '" + parentPath + "': unknown key '" + it.key() + "'"};

  GameObject* go = nullptr;
  if (j.contains("template")) {
    const std::string path = j["template"].get<std::string>();
    const GameObject* t = engine_.resources().Load(path);
    if (!t)
      throw LoadFailure{file_ + ": template '" + path + "' could not be loaded: " + engine_.resources().lastError()};
    go = &engine_.CloneIntoTemplates(*t);
  } else {
    go = &engine_.NewTemplateObject(j.value("name", std::string("GameObject")));
  }
  // Recorded before the steps below can throw, so BuildObjects can destroy a half-built root.
  // Children aren't listed because they hang below their root.
  if (!parent) built.push_back(go);
  if (parent) go->transform().SetParent(parent, false);
  // This path serves error messages and is the prefix for the children's paths.
  const std::string path =
      parentPath.empty() ? j.value("name", go->name()) : parentPath + "/" + j.value("name", go->name());
  // A value of the wrong type makes the JSON library throw without knowing the object, so the
  // handler below rethrows with the object's path.
  try {
    if (j.contains("name")) go->SetName(j["name"].get<std::string>());
    if (j.contains("tag")) go->SetTag(j["tag"].get<std::string>());
    if (j.contains("layer")) {
      const json& layer = j["layer"];
      if (!layer.is_number_integer() || layer.get<std::int64_t>() < 0 || layer.get<std::int64_t>() > 31)
        throw LoadFailure{Where(path) + ": layer " + layer.dump() + " is not 0-31"};
      go->SetLayer(layer.get<int>());
    }
    if (j.contains("active")) go->SetActive(j["active"].get<bool>());
    Transform& t = go->transform();
    auto number = [&](const char* key, const json& n) {
      const std::optional<float> f = AsFloat(n);
      if (!f) throw LoadFailure{Where(path) + ": '" + key + "' holds " + n.dump() + ", not a number in range"};
      return *f;
    };
    auto vec3 = [&](const char* key) {
      const json& a = j[key];
      if (!a.is_array() || a.size() != 3) throw LoadFailure{Where(path) + ": '" + key + "' must be [x, y, z]"};
      return Vector3{number(key, a[0]), number(key, a[1]), number(key, a[2])};
    };
    if (j.contains("position")) t.SetLocalPosition(vec3("position"));
    if (j.contains("scale")) t.SetLocalScale(vec3("scale"));
    if (j.contains("rotation")) {
      const json& a = j["rotation"];
      // Four numbers are taken as a quaternion. Everything else goes to `vec3`, which accepts
      // exactly three numbers as Euler angles and fails otherwise.
      if (a.is_array() && a.size() == 4)
        t.SetLocalRotation(Quaternion{number("rotation", a[0]), number("rotation", a[1]), number("rotation", a[2]),
                                      number("rotation", a[3])});
      else
        t.SetLocalEulerAngles(vec3("rotation"));
    }
  } catch (const nlohmann::json::exception& e) {
    throw LoadFailure{Where(path) + ": " + e.what()};
  }

  if (j.contains("components")) {
    const json& list = j["components"];
    if (!list.is_array()) throw LoadFailure{Where(path) + ": 'components' must be an array"};
    // Entries seen so far per type, so the nth entry of a type pairs with the nth existing
    // component of that type.
    std::map<std::string, int> overrideCount;
    for (const json& c : list) {
      if (!c.is_object() || !c.contains("type") || !c["type"].is_string())
        throw LoadFailure{Where(path) + ": a component entry has no \"type\""};
      const std::string type = c["type"].get<std::string>();
      Component* component = nullptr;
      if (type == "Transform") {
        component = &go->transform();
      } else {
        // On a template copy, an entry of a type the copy has overrides that component.
        int k = overrideCount[type]++;
        // `k` drops only on a type match. If the copy has two components of a type, the entries
        // with k = 0 and k = 1 override them in order, and a third with k = 2 finds none and
        // creates a new component. On a fresh object, repeated entries likewise create separate
        // components.
        for (auto& existing : go->components())
          if (existing->typeName() == type && k-- == 0) {
            component = existing.get();
            break;
          }
        if (!component) {
          std::unique_ptr<Component> made = engine_.components().Create(type);
          if (!made) throw LoadFailure{Where(path, type) + ": unknown component type"};
          // Keep the raw pointer, since the next line gives ownership away.
          component = made.get();
          engine_.AttachBuilt(*go, std::move(made));
        }
      }
      if (c.contains("enabled")) {
        if (!c["enabled"].is_boolean()) throw LoadFailure{Where(path, type) + ": 'enabled' must be true or false"};
        component->SetEnabled(c["enabled"].get<bool>());
      }
      // Fields can't be read yet: a reference among them may name an object that hasn't been
      // built.
      pending_.push_back({component, go, &c, Where(path, type)});
    }
  }
  if (j.contains("children")) {
    const json& list = j["children"];
    if (!list.is_array()) throw LoadFailure{Where(path) + ": 'children' must be an array"};
    // Each entry adds a new child, even under a template copy; the override matching above applies
    // to components only.
    for (const json& c : list) BuildObject(c, &go->transform(), path);
  }
  return *go;
}

// Per component the order matters: Visit fills the fields, Finish rejects unknown keys, and
// LoadData then works on checked values. Components go in build order, so when one runs LoadData,
// the fields of those queued after it haven't been read.
void Loader::ReadFields() {
  for (Pending& p : pending_) {
    JsonFieldReader reader(*this, *p.owner, *p.node, p.where);
    try {
      p.component->Visit(reader);
    } catch (const nlohmann::json::exception& e) {
      throw LoadFailure{p.where + ": " + e.what()};
    }
    reader.Finish({"type", "enabled"});
    std::string error;
    if (!p.component->LoadData(&error)) throw LoadFailure{p.where + ": " + error};
  }
}

// Finds a reference's object, or returns null. "." and "./" paths start at the owner; others start
// at a root of this file.
GameObject* Loader::Resolve(std::string_view path, GameObject& owner) const {
  if (path == ".") return &owner;
  if (path.starts_with("./")) {
    Transform* t = owner.transform().Find(path.substr(2));
    return t ? &t->gameObject() : nullptr;
  }
  // "Tower/Gun/Barrel" splits into the root name "Tower" and "Gun/Barrel", which is searched below
  // it. Without a slash the whole path is the root name.
  const size_t slash = path.find('/');
  const std::string_view first = path.substr(0, slash);
  for (GameObject* r : roots) {
    if (r->name() != first) continue;
    if (slash == std::string_view::npos) return r;
    // If this root lacks the child, the loop goes on, so a later root of the same name can still
    // match.
    if (Transform* t = r->transform().Find(path.substr(slash + 1))) return &t->gameObject();
  }
  return nullptr;
}

}  // namespace

SceneBuild BuildObjects(Engine& engine, const nlohmann::json& file, const std::string& fileName) {
  SceneBuild result;
  Loader loader(engine, fileName);
  try {
    const json* list = nullptr;
    // Declared outside the branch because queued components point into it until ReadFields is
    // done.
    json single;
    if (file.is_object() && file.contains("objects")) {
      list = &file["objects"];
      if (!list->is_array()) throw LoadFailure{fileName + ": 'objects' must be an array"};
    } else if (file.is_object() && file.contains("object")) {
      // Wrapping the single object in an array lets both file forms share the loop below.
      single = json::array({file["object"]});
      list = &single;
    } else {
      throw LoadFailure{fileName + ": expected {\"objects\": [...]} or {\"object\": {...}}"};
    }
    // Every root is built before any field is read, so references can cross from one root to
    // another. An empty "objects" array succeeds with no roots.
    for (const json& o : *list) loader.roots.push_back(&loader.BuildObject(o, nullptr, ""));
    loader.ReadFields();
  } catch (const LoadFailure& f) {
    result.error = f.message;
  } catch (const nlohmann::json::exception& e) {
    result.error = fileName + ": " + e.what();
  }
  if (!result.ok()) {
    // Walks `built` rather than `roots`, because a root that failed midway never reached `roots`.
    for (GameObject* g : loader.built) engine.DestroyImmediate(g);
    return result;
  }
  result.roots = loader.roots;
  return result;
}

}  // namespace vel
