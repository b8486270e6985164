// Copying objects: Instantiate records every field of the original's components through the
// field visitor and replays it onto fresh components, remapping references into the copy. Shared
// lists are not copied: the copy takes their storage.
#include <algorithm>
#include <functional>
#include <utility>
#include <variant>

#include "platform/core/engine.h"
#include "platform/log/log.h"

namespace vel {

namespace {

// Four floats hold the widest group the visitor passes (quaternion, colour, rect); narrower ones
// leave the rest zero.
struct FloatGroup {
  float v[4];
};
struct RefValue {
  Object* object;
};
// Points at the field inside the original, so the original must stay unchanged until the replay
// has read it.
struct AssetValue {
  const AssetRefBase* asset;
};
// Recorded ahead of the list's elements: a list holding 4 and 7 becomes ListSize 2, then 4, then
// 7.
struct ListSize {
  size_t n;
};
struct SharedValue {
  const SharedListBase* list;
};
using FieldValue = std::variant<bool, int, float, std::string, FloatGroup, RefValue, AssetValue, ListSize, SharedValue>;

// Each original object and component with its copy, sorted by the original once all are made.
// One block rather than a tree node per entry: the copy's own objects then lie together on the
// heap, with no freed nodes between them.
using CopyMap = std::vector<std::pair<const Object*, Object*>>;
// Binary search, so the map must already be sorted by original. Gives null for anything that was
// not copied, and for a null original.
Object* CopyOf(const CopyMap& map, const Object* original) {
  auto it = std::lower_bound(map.begin(), map.end(), original,
                             [](const auto& entry, const Object* o) { return std::less<>()(entry.first, o); });
  return it != map.end() && it->first == original ? it->second : nullptr;
}

// Flattens a component's fields into one sequence in visiting order. Names are not kept, so a
// replay fits only when the copy's Visit walks its fields in the same order.
class FieldRecorder final : public FieldVisitor {
public:
  std::vector<FieldValue> values;
  void Bool(std::string_view, bool& v) override { values.emplace_back(v); }
  void Int(std::string_view, int& v) override { values.emplace_back(v); }
  void Float(std::string_view, float& v) override { values.emplace_back(v); }
  void String(std::string_view, std::string& v) override { values.emplace_back(v); }
  void Floats(std::string_view, float* v, int n, bool) override {
    FloatGroup g{};
    for (int i = 0; i < n; ++i) g.v[i] = v[i];
    values.emplace_back(g);
  }
  void Reference(std::string_view, RefBase& r, const RefTarget&) override { values.emplace_back(RefValue{r.object()}); }
  void AssetField(std::string_view, AssetRefBase& a) override { values.emplace_back(AssetValue{&a}); }
  bool BeginRecord(std::string_view) override { return true; }
  void EndRecord() override {}
  size_t BeginList(std::string_view, size_t n) override {
    // Returning n unchanged matters: the visitor resizes the visited list to the result, and here
    // that list is the original's.
    values.emplace_back(ListSize{n});
    return n;
  }
  void EndList() override {}
  bool ShareList(std::string_view, SharedListBase& list) override {
    values.emplace_back(SharedValue{&list});
    // True stops the visitor from walking the list, so no ListSize or elements are recorded.
    // FieldReplayer must answer the same way to stay in step.
    return true;
  }
};

// Reads the recorded sequence back into a fresh component, one value per callback. It holds
// references to the values and the map, so both must outlive it.
class FieldReplayer final : public FieldVisitor {
public:
  FieldReplayer(const std::vector<FieldValue>& v, const CopyMap& map) : values_(v), map_(map) {}
  void Bool(std::string_view, bool& v) override { Take(v); }
  void Int(std::string_view, int& v) override { Take(v); }
  void Float(std::string_view, float& v) override { Take(v); }
  void String(std::string_view, std::string& v) override { Take(v); }
  void Floats(std::string_view, float* v, int n, bool) override {
    if (auto* g = Next<FloatGroup>())
      for (int i = 0; i < n; ++i) v[i] = g->v[i];
  }
  void Reference(std::string_view, RefBase& r, const RefTarget&) override {
    if (auto* rv = Next<RefValue>()) {
      // A target inside the copied hierarchy is swapped for its copy; one outside it stays shared
      // with the original. A null target has no map entry and stays null.
      Object* copy = CopyOf(map_, rv->object);
      r.SetObject(copy ? copy : rv->object);
    }
  }
  void AssetField(std::string_view, AssetRefBase& a) override {
    if (auto* av = Next<AssetValue>()) a.CopyFrom(*av->asset);
  }
  bool BeginRecord(std::string_view) override { return true; }
  void EndRecord() override {}
  size_t BeginList(std::string_view, size_t n) override {
    auto* ls = Next<ListSize>();
    // The visitor resizes the fresh list to this before visiting elements, so a recorded size of 3
    // makes three elements for the next values to fill.
    return ls ? ls->n : n;
  }
  void EndList() override {}
  bool ShareList(std::string_view, SharedListBase& list) override {
    if (auto* sv = Next<SharedValue>()) list.ShareFrom(*sv->list);
    return true;
  }

private:
  template <class T>
  const T* Next() {
    if (at_ >= values_.size()) return nullptr;
    // The position advances even when the type does not match, so a mismatch leaves one field at
    // its default and the following fields still line up.
    return std::get_if<T>(&values_[at_++]);
  }
  template <class T>
  void Take(T& v) {
    if (auto* p = Next<T>()) v = *p;
  }
  const std::vector<FieldValue>& values_;
  const CopyMap& map_;
  size_t at_ = 0;
};

}  // namespace

GameObject& Engine::Instantiate(const GameObject& original) {
  const Transform& t = original.transform();
  return Instantiate(original, t.position(), t.rotation(), nullptr);
}

// Works in passes: count, build all objects and components, then copy fields. Fields come last
// because a reference may point at a component that is built later than the one holding it.
GameObject& Engine::CloneIntoTemplates(const GameObject& original) {
  CopyMap map;
  std::vector<std::pair<const Component*, Component*>> pairs;
  size_t components = 0, transforms = 0;
  original.ForEachInHierarchy(true, [&](GameObject& g) {
    ++transforms;
    components += g.components().size();
    return true;
  });
  // Each object adds itself, its Transform and its other components. With a Transform and two more
  // components that is 1 + 3 = 4 entries.
  map.reserve(transforms + components);
  pairs.reserve(components);

  // Build the copy's objects and components in the template store, where nothing wakes up.
  struct Builder {
    Engine& engine;
    CopyMap& map;
    std::vector<std::pair<const Component*, Component*>>& pairs;
    // Parents are built before their children, so the copied parent is there to link to. A null
    // parentCopy leaves the top object without a parent.
    GameObject& Copy(const GameObject& src, Transform* parentCopy) {
      GameObject& dst = engine.NewObject(src.name(), *engine.templateScene_);
      dst.tag_ = src.tag_;
      dst.layer_ = src.layer_;
      dst.activeSelf_ = src.activeSelf_;
      // activeSelf_ was set directly, not through SetActive, so a remembered hierarchy state has
      // to be dropped by hand, and again below once the parent is linked.
      dst.ForgetActiveInHierarchy();
      const Transform& st = src.transform();
      Transform& dt = dst.transform();
      dt.localPosition_ = st.localPosition_;
      dt.localRotation_ = st.localRotation_;
      dt.localScale_ = st.localScale_;
      dt.children_.reserve(st.children_.size());
      if (parentCopy) {
        dt.parent_ = parentCopy;
        parentCopy->children_.push_back(&dt);
        dst.ForgetActiveInHierarchy();
      }
      map.emplace_back(&src, &dst);
      map.emplace_back(&st, &dt);
      for (auto& c : src.components_) {
        // NewObject already gave dst its Transform, and the local pose was copied above.
        // Transforms therefore never enter pairs, and their fields are not replayed.
        if (dynamic_cast<const Transform*>(c.get())) continue;
        // Looks up the component's dynamic type. A type the registry cannot make is logged and
        // left out, and the rest of the copy goes on.
        std::unique_ptr<Component> made = engine.registry_.Create(typeid(*c));
        if (!made) {
          Debug::LogError("Instantiate: component type " + std::string(c->typeName()) + " cannot be copied");
          continue;
        }
        made->gameObject_ = &dst;
        made->enabled_ = c->enabled_;
        map.emplace_back(c.get(), made.get());
        pairs.emplace_back(c.get(), made.get());
        // Pushed directly instead of through Attach, which would register the component with the
        // engine. Moving the unique_ptr does not move the component, so the pointers in map and
        // pairs stay good.
        dst.components_.push_back(std::move(made));
      }
      for (Transform* child : st.children_) Copy(child->gameObject(), &dt);
      return dst;
    }
  } builder{*this, map, pairs};

  GameObject& copy = builder.Copy(original, nullptr);
  // CopyOf depends on this order, so the sort must come after the last entry is added and before
  // the first replay.
  std::sort(map.begin(), map.end(), [](const auto& a, const auto& b) { return std::less<>()(a.first, b.first); });

  FieldRecorder rec;  // one for all components: its list is reused
  for (auto& [src, dst] : pairs) {
    // Each component is recorded and replayed before the next, so the replayer always starts at
    // the first value of its own component.
    rec.values.clear();
    const_cast<Component*>(src)->Visit(rec);
    FieldReplayer rep(rec.values, map);
    dst->Visit(rep);
  }

  return copy;
}

GameObject& Engine::Instantiate(const GameObject& original, const Vector3& position, const Quaternion& rotation,
                                Transform* parent) {
  GameObject& copy = CloneIntoTemplates(original);
  // A copy of a copy keeps its name: Bat becomes Bat(Clone), and copying that adds nothing.
  if (copy.name_.find("(Clone)") == std::string::npos) copy.name_ += "(Clone)";
  Transform& ct = copy.transform();
  // Linked before the pose is set, so that SetPosition and SetRotation already work under the new
  // parent.
  if (parent) {
    ct.parent_ = parent;
    parent->children_.push_back(&ct);
    copy.ForgetActiveInHierarchy();
  }
  ct.SetPosition(position);
  ct.SetRotation(rotation);
  // The parent's scene wins; the active scene serves when there is no parent or the parent has no
  // scene.
  Scene& target = parent && parent->gameObject().scene() ? *parent->gameObject().scene() : *activeScene_;
  // Comes last, so the copy leaves the template store with its fields, parent and pose already in
  // place.
  AdoptIntoScene({&copy}, target);
  return copy;
}

// Takes ownership like GameObject::Attach, but neither teaches the registry the type nor registers
// the component with the engine.
void Engine::AttachBuilt(GameObject& object, std::unique_ptr<Component> component) {
  component->gameObject_ = &object;
  object.components_.push_back(std::move(component));
}

}  // namespace vel
