#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "platform/core/asset.h"
#include "platform/core/object.h"
#include "platform/core/shared_list.h"
#include "platform/math/color.h"
#include "platform/math/quaternion.h"
#include "platform/math/rect.h"
#include "platform/math/vector2.h"
#include "platform/math/vector3.h"

namespace vel {

class GameObject;

// What a reference field may point at: a GameObject, or a component matching a type.
struct RefTarget {
  const std::type_info* type;  // declared type of the field (GameObject or a component type)
  bool isGameObject;
  bool (*matches)(const Object*);  // does an object satisfy the declared type
};

template <class T>
RefTarget RefTargetOf() {
  if constexpr (std::is_same_v<T, GameObject>) {
    return {&typeid(T), true, [](const Object* o) { return dynamic_cast<const GameObject*>(o) != nullptr; }};
  } else {
    return {&typeid(T), false, [](const Object* o) { return dynamic_cast<const T*>(o) != nullptr; }};
  }
}

// One visitor walks the fields of a component: scene loading, cloning, lookup by name and
// the developer overlay all go through it, so a field is declared once, in the component's Visit.
class FieldVisitor {
public:
  virtual ~FieldVisitor() = default;

  virtual void Bool(std::string_view name, bool& v) = 0;
  virtual void Int(std::string_view name, int& v) = 0;
  virtual void Float(std::string_view name, float& v) = 0;
  virtual void String(std::string_view name, std::string& v) = 0;
  // Fixed-size float groups: vectors (2, 3), quaternions (4, or 3 Euler angles in data), colours, rects.
  virtual void Floats(std::string_view name, float* v, int count, bool isRotation) = 0;
  virtual void Reference(std::string_view name, RefBase& ref, const RefTarget& target) = 0;
  virtual void AssetField(std::string_view name, AssetRefBase& asset) = 0;
  // A nested record; visit its fields between Begin and End when Begin returns true.
  virtual bool BeginRecord(std::string_view name) = 0;
  virtual void EndRecord() = 0;
  // A list: returns the size the list must have; elements are then visited with an empty name.
  virtual size_t BeginList(std::string_view name, size_t size) = 0;
  virtual void EndList() = 0;
  // A shared list: a copier takes its storage as a whole here and returns true. Otherwise it is
  // visited as a list.
  virtual bool ShareList(std::string_view /*name*/, SharedListBase& /*list*/) { return false; }
  // False for visitors that never change list elements (finders, reports): they are shown a shared
  // list's elements in place, so it is not copied for them.
  virtual bool writesListElements() const { return true; }

  template <class T>
  void operator()(std::string_view name, T& value);

private:
  template <class T>
  void List(std::string_view name, std::vector<T>& list) {
    const size_t n = BeginList(name, list.size());
    list.resize(n);
    for (auto& element : list) (*this)("", element);
    EndList();
  }
};

namespace detail {
template <class T>
struct IsVector : std::false_type {};
template <class T, class A>
struct IsVector<std::vector<T, A>> : std::true_type {};
template <class T>
struct IsSharedList : std::false_type {};
template <class T>
struct IsSharedList<SharedList<T>> : std::true_type {
  using Element = T;
};
template <class T>
struct IsRef : std::false_type {};
template <class T>
struct IsRef<Ref<T>> : std::true_type {
  using Target = T;
};
template <class T>
concept HasVisit = requires(T& t, FieldVisitor& v) {
  t.Visit(v);
};
}  // namespace detail

template <class T>
void FieldVisitor::operator()(std::string_view name, T& value) {
  if constexpr (std::is_same_v<T, bool>) {
    Bool(name, value);
  } else if constexpr (std::is_same_v<T, int>) {
    Int(name, value);
  } else if constexpr (std::is_enum_v<T>) {
    // Enums and other integer types travel as a copy: a FieldFinder cannot point into them.
    int i = static_cast<int>(value);
    Int(name, i);
    value = static_cast<T>(i);
  } else if constexpr (std::is_integral_v<T>) {
    int i = static_cast<int>(value);
    Int(name, i);
    value = static_cast<T>(i);
  } else if constexpr (std::is_same_v<T, float>) {
    Float(name, value);
  } else if constexpr (std::is_same_v<T, double>) {
    float f = static_cast<float>(value);
    Float(name, f);
    value = f;
  } else if constexpr (std::is_same_v<T, std::string>) {
    String(name, value);
  } else if constexpr (std::is_same_v<T, Vector2>) {
    Floats(name, &value.x, 2, false);
  } else if constexpr (std::is_same_v<T, Vector3>) {
    Floats(name, &value.x, 3, false);
  } else if constexpr (std::is_same_v<T, Quaternion>) {
    Floats(name, &value.x, 4, true);
  } else if constexpr (std::is_same_v<T, Color>) {
    Floats(name, &value.r, 4, false);
  } else if constexpr (std::is_same_v<T, Rect>) {
    Floats(name, &value.x, 4, false);
  } else if constexpr (detail::IsRef<T>::value) {
    Reference(name, value, RefTargetOf<typename detail::IsRef<T>::Target>());
  } else if constexpr (std::is_base_of_v<AssetRefBase, T>) {
    AssetField(name, value);
  } else if constexpr (detail::IsVector<T>::value) {
    List(name, value);
  } else if constexpr (detail::IsSharedList<T>::value) {
    static_assert(!detail::IsRef<typename detail::IsSharedList<T>::Element>::value,
                  "a shared list cannot hold references: copies would point into the original");
    if (ShareList(name, value)) return;
    if (writesListElements()) {
      List(name, value.Write());
    } else {
      // A reader keeps the size and leaves the elements alone: they are every sharer's.
      using Element = typename detail::IsSharedList<T>::Element;
      BeginList(name, value.size());
      for (const Element& element : value) (*this)("", const_cast<Element&>(element));
      EndList();
    }
  } else if constexpr (detail::HasVisit<T>) {
    if (BeginRecord(name)) {
      value.Visit(*this);
      EndRecord();
    }
  } else {
    static_assert(sizeof(T) == 0, "field type has no visitor mapping");
  }
}

// Finds a field by name and type (for callers that address fields by name, like the growth
// component's clip slots). Nested records and lists are not searched.
template <class T>
class FieldFinder : public FieldVisitor {
public:
  explicit FieldFinder(std::string_view wanted) : wanted_(wanted) {}
  T* found = nullptr;

  void Bool(std::string_view n, bool& v) override { Take(n, v); }
  void Int(std::string_view n, int& v) override { Take(n, v); }
  void Float(std::string_view n, float& v) override { Take(n, v); }
  void String(std::string_view n, std::string& v) override { Take(n, v); }
  void Floats(std::string_view, float*, int, bool) override {}
  void Reference(std::string_view n, RefBase& r, const RefTarget&) override { Take(n, r); }
  void AssetField(std::string_view n, AssetRefBase& a) override { Take(n, a); }
  bool BeginRecord(std::string_view) override { return false; }
  void EndRecord() override {}
  size_t BeginList(std::string_view, size_t size) override {
    ++depth_;
    return size;
  }
  void EndList() override { --depth_; }
  bool writesListElements() const override { return false; }

private:
  template <class U>
  void Take(std::string_view n, U& v) {
    if (depth_ > 0 || found || n != wanted_) return;
    if constexpr (std::is_same_v<U, T>) {
      found = &v;
    } else if constexpr (std::is_polymorphic_v<U> && std::is_base_of_v<U, T>) {
      found = dynamic_cast<T*>(&v);
    }
  }
  std::string_view wanted_;
  int depth_ = 0;
};

}  // namespace vel
