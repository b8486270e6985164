#pragma once

#include <memory>
#include <string>

namespace vel {

class Resources;

// A field naming an asset (clip, texture, controller, template...) by its path in the resource store.
class AssetRefBase {
public:
  virtual ~AssetRefBase() = default;
  std::string path;
  // Loads the asset named by `path`; false when the store has none.
  virtual bool Resolve(Resources& resources) = 0;
  virtual void CopyFrom(const AssetRefBase& other) = 0;
  virtual bool loaded() const = 0;
};

template <class T>
class Asset : public AssetRefBase {
public:
  Asset() = default;
  Asset(std::shared_ptr<const T> p, std::string name = {}) : ptr(std::move(p)) { path = std::move(name); }

  std::shared_ptr<const T> ptr;

  const T* get() const { return ptr.get(); }
  const T* operator->() const { return ptr.get(); }
  explicit operator bool() const { return ptr != nullptr; }
  bool loaded() const override { return ptr != nullptr; }
  bool Resolve(Resources& resources) override;  // defined in resources.h
  void CopyFrom(const AssetRefBase& other) override {
    auto& o = static_cast<const Asset&>(other);
    path = o.path;
    ptr = o.ptr;
  }
};

}  // namespace vel
