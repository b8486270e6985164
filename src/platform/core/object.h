#pragma once

#include <memory>
#include <string>
#include <type_traits>

namespace vel {

class Object;

// Shared between an object and every Ref to it; the object clears it when it is destroyed.
struct ObjectHandle {
  Object* object = nullptr;
};

// Base of GameObject and Component: anything a Ref can point at.
class Object {
public:
  Object() = default;
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;
  virtual ~Object() {
    if (handle_) handle_->object = nullptr;
  }

  // Made on first use: most objects (bones, their transforms) are never the target of a Ref,
  // and a handle per object is a heap block each.
  const std::shared_ptr<ObjectHandle>& handle() const {
    if (!handle_) handle_ = std::make_shared<ObjectHandle>(ObjectHandle{const_cast<Object*>(this)});
    return handle_;
  }
  // Set once Destroy was asked for; the object still lives until the end of the frame.
  bool destroyRequested() const { return destroyRequested_; }

private:
  friend class Engine;
  mutable std::shared_ptr<ObjectHandle> handle_;
  bool destroyRequested_ = false;
};

// Type-erased weak reference; the field visitor and the cloner work on this.
class RefBase {
public:
  Object* object() const { return handle_ ? handle_->object : nullptr; }
  void Reset() { handle_.reset(); }
  void SetObject(Object* o) { handle_ = o ? o->handle() : nullptr; }

protected:
  std::shared_ptr<ObjectHandle> handle_;
};

// Weak handle to a GameObject or Component: reads as null once its target is destroyed.
template <class T>
class Ref : public RefBase {
public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* target) { SetObject(target); }
  template <class U, class = std::enable_if_t<std::is_base_of_v<T, U>>>
  Ref(const Ref<U>& other) {
    SetObject(other.get());
  }

  T* get() const {
    static_assert(std::is_base_of_v<Object, T>, "Ref targets are Objects");
    Object* o = object();
    return o ? static_cast<T*>(o) : nullptr;
  }
  T* operator->() const { return get(); }
  T& operator*() const { return *get(); }
  explicit operator bool() const { return object() != nullptr; }
  bool operator==(const Ref& other) const { return get() == other.get(); }
  bool operator==(const T* other) const { return get() == other; }
  bool operator==(std::nullptr_t) const { return get() == nullptr; }
};

// Ref<Base> -> Ref<Derived>, null when the target is not a Derived.
template <class To, class From>
Ref<To> RefCast(const Ref<From>& from) {
  return Ref<To>(dynamic_cast<To*>(from.get()));
}

// A raw pointer or Ref is "alive" when it names an object that is not destroyed.
template <class T>
bool IsAlive(const Ref<T>& r) {
  return static_cast<bool>(r);
}

}  // namespace vel
