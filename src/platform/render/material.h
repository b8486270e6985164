#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "platform/core/asset.h"
#include "platform/math/color.h"
#include "platform/math/vector4.h"
#include "platform/render/texture.h"

namespace vel {

class Resources;

// A shader name and the property values it draws with. Properties are addressed by their
// shader names ("_Color", "_MainTex", "_BaseAlpha"); `color` and `mainTexture` are "_Color"
// and "_MainTex". A new material declares "_Color" (white) and "_MainTex" (none); any other
// property exists once it is set or named in the material's data.
//
// Materials are shared, mutable objects: renderers and components hold them by shared_ptr,
// and a change to a shared material is seen by everyone who uses it. Always create them
// mutable (std::make_shared<Material>(), never make_shared<const Material>): the asset store
// hands them out through Asset<Material>, which gives write access.
class Material {
public:
  Material();
  explicit Material(std::string shaderName);
  // Copies every property; the copy's name is the source's.
  Material(const Material&) = default;
  Material& operator=(const Material&) = default;

  std::string name;
  std::string shader = "Standard";
  int renderQueue = 2000;

  Color color() const { return GetColor("_Color"); }
  void SetColor(const Color& c) { SetColor("_Color", c); }
  std::shared_ptr<const Texture> mainTexture() const { return GetTexture("_MainTex"); }
  void SetMainTexture(std::shared_ptr<const Texture> t) { SetTexture("_MainTex", std::move(t)); }
  Vector2 mainTextureScale() const { return GetTextureScale("_MainTex"); }
  void SetMainTextureScale(Vector2 s) { SetTextureScale("_MainTex", s); }
  Vector2 mainTextureOffset() const { return GetTextureOffset("_MainTex"); }
  void SetMainTextureOffset(Vector2 o) { SetTextureOffset("_MainTex", o); }

  // Reads of an absent property give the neutral value (0, clear, zero vector, null).
  void SetColor(std::string_view property, const Color& c);
  Color GetColor(std::string_view property) const;
  void SetFloat(std::string_view property, float v);
  float GetFloat(std::string_view property) const;
  void SetInt(std::string_view property, int v) { SetFloat(property, static_cast<float>(v)); }
  int GetInt(std::string_view property) const { return static_cast<int>(GetFloat(property)); }
  void SetVector(std::string_view property, const Vector4& v);
  Vector4 GetVector(std::string_view property) const;
  void SetTexture(std::string_view property, std::shared_ptr<const Texture> t);
  std::shared_ptr<const Texture> GetTexture(std::string_view property) const;
  void SetTextureScale(std::string_view property, Vector2 s);
  Vector2 GetTextureScale(std::string_view property) const;
  void SetTextureOffset(std::string_view property, Vector2 o);
  Vector2 GetTextureOffset(std::string_view property) const;
  bool HasProperty(std::string_view property) const;

  // Takes every property of `other`; keeps this material's name and shader.
  void CopyPropertiesFromMaterial(const Material& other);

private:
  struct TextureSlot {
    std::shared_ptr<const Texture> texture;
    Vector2 scale{1, 1};
    Vector2 offset;
  };
  std::map<std::string, Color, std::less<>> colors_;
  std::map<std::string, float, std::less<>> floats_;
  std::map<std::string, Vector4, std::less<>> vectors_;
  std::map<std::string, TextureSlot, std::less<>> textures_;
};

// Loads "Materials/<path>.json" under the asset root:
//   { "shader": "Standard", "renderQueue": 2000, "color": "#RRGGBB" or [r, g, b, a],
//     "mainTexture": "Rex/Skin0", "textures": { "_BumpMap": "Rex/Normal" },
//     "colors": { "_EmissionColor": [0, 0, 0, 1] }, "floats": { "_Glossiness": 0.5 },
//     "vectors": { "_Wind": [1, 0, 0, 0] } }
// Texture paths go through the texture loader. A missing or broken file gives null and one
// error line per path.
std::shared_ptr<const Material> LoadMaterial(Resources& resources, std::string_view path);

// A material field of a component (scene data names it by path). Unlike other assets it gives
// write access: a material asset is the shared material its users draw with.
template <>
class Asset<Material> : public AssetRefBase {
public:
  Asset() = default;
  Asset(std::shared_ptr<Material> p, std::string name = {}) : ptr(std::move(p)) { path = std::move(name); }

  std::shared_ptr<Material> ptr;

  Material* get() const { return ptr.get(); }
  Material* operator->() const { return ptr.get(); }
  Material& operator*() const { return *ptr; }
  explicit operator bool() const { return ptr != nullptr; }
  bool loaded() const override { return ptr != nullptr; }
  bool Resolve(Resources& resources) override;
  void CopyFrom(const AssetRefBase& other) override {
    auto& o = static_cast<const Asset&>(other);
    path = o.path;
    ptr = o.ptr;
  }
};

}  // namespace vel
