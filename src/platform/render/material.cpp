/*
 * Stores a material's properties in one map per kind (colours, floats, vectors, textures) and
 * builds materials from JSON. Setters create a missing property, while getters leave the maps
 * untouched and return a neutral value. LoadMaterial() fills a fresh material through those same
 * setters and hands it out only when the whole file was read. Resolve() connects a component's
 * material path to the asset store.
 */
#include "platform/render/material.h"

#include <algorithm>

#include "platform/core/resources.h"
#include "platform/json/json_value.h"
#include "platform/log/log.h"
#include "platform/render/color_json.h"

namespace vel {

Material::Material() {
  colors_.emplace("_Color", Color::white);
  textures_.emplace("_MainTex", TextureSlot{});
}

// Delegates so that the default "_Color" and "_MainTex" are declared here as well.
Material::Material(std::string shaderName) : Material() { shader = std::move(shaderName); }

void Material::SetColor(std::string_view property, const Color& c) {
  // The map's transparent comparator takes the string_view directly; a std::string is built only
  // when the property is new.
  auto it = colors_.find(property);
  if (it != colors_.end())
    it->second = c;
  else
    colors_.emplace(std::string(property), c);
}

Color Material::GetColor(std::string_view property) const {
  auto it = colors_.find(property);
  if (it != colors_.end()) return it->second;
  // Colours and vectors stand in for each other on reads, r, g, b, a matching x, y, z, w. Each
  // getter tries its own map first, so a name set both ways keeps two separate values.
  auto v = vectors_.find(property);
  if (v != vectors_.end()) return {v->second.x, v->second.y, v->second.z, v->second.w};
  return Color::clear;
}

void Material::SetFloat(std::string_view property, float v) {
  auto it = floats_.find(property);
  if (it != floats_.end())
    it->second = v;
  else
    floats_.emplace(std::string(property), v);
}

float Material::GetFloat(std::string_view property) const {
  auto it = floats_.find(property);
  return it != floats_.end() ? it->second : 0.0f;
}

void Material::SetVector(std::string_view property, const Vector4& v) {
  auto it = vectors_.find(property);
  if (it != vectors_.end())
    it->second = v;
  else
    vectors_.emplace(std::string(property), v);
}

Vector4 Material::GetVector(std::string_view property) const {
  auto it = vectors_.find(property);
  if (it != vectors_.end()) return it->second;
  auto c = colors_.find(property);
  if (c != colors_.end()) return {c->second.r, c->second.g, c->second.b, c->second.a};
  return Vector4::zero;
}

void Material::SetTexture(std::string_view property, std::shared_ptr<const Texture> t) {
  auto it = textures_.find(property);
  // Replacing the texture keeps the slot's scale and offset.
  if (it != textures_.end())
    it->second.texture = std::move(t);
  else
    textures_.emplace(std::string(property), TextureSlot{std::move(t), {1, 1}, {}});
}

// Null means either an absent property or a slot without a texture; HasProperty() tells them
// apart.
std::shared_ptr<const Texture> Material::GetTexture(std::string_view property) const {
  auto it = textures_.find(property);
  return it != textures_.end() ? it->second.texture : nullptr;
}

void Material::SetTextureScale(std::string_view property, Vector2 s) {
  auto it = textures_.find(property);
  // Creates a slot without a texture, so a scale set before the texture is kept when SetTexture()
  // fills it. From then on HasProperty() is true for the name.
  if (it == textures_.end()) it = textures_.emplace(std::string(property), TextureSlot{}).first;
  it->second.scale = s;
}

Vector2 Material::GetTextureScale(std::string_view property) const {
  auto it = textures_.find(property);
  return it != textures_.end() ? it->second.scale : Vector2{1, 1};
}

void Material::SetTextureOffset(std::string_view property, Vector2 o) {
  auto it = textures_.find(property);
  if (it == textures_.end()) it = textures_.emplace(std::string(property), TextureSlot{}).first;
  it->second.offset = o;
}

Vector2 Material::GetTextureOffset(std::string_view property) const {
  auto it = textures_.find(property);
  return it != textures_.end() ? it->second.offset : Vector2{};
}

bool Material::HasProperty(std::string_view property) const {
  return colors_.count(property) || floats_.count(property) || vectors_.count(property) || textures_.count(property);
}

// The maps are replaced, not merged: properties that only this material had are gone afterwards.
// Textures are shared with the source, not duplicated.
void Material::CopyPropertiesFromMaterial(const Material& other) {
  colors_ = other.colors_;
  floats_ = other.floats_;
  vectors_ = other.vectors_;
  textures_ = other.textures_;
  renderQueue = other.renderQueue;
}

bool Asset<Material>::Resolve(Resources& resources) {
  // Every material in the store was made mutable (see the class comment), so this cast only
  // undoes the store's generic const.
  ptr = path.empty() ? nullptr : std::const_pointer_cast<Material>(resources.LoadAsset<Material>(path));
  // An empty path is a valid "no material" and succeeds with a null ptr; false means a named
  // material did not load.
  return ptr != nullptr || path.empty();
}

std::shared_ptr<const Material> LoadMaterial(Resources& resources, std::string_view path) {
  const std::string p(path);
  std::string file;  // once known: every error names the file itself
  auto fail = [&](const std::string& why) -> std::shared_ptr<const Material> {
    // Some messages already begin with the file name, so it is prefixed only when missing.
    const std::string where = file.empty() || why.starts_with(file) ? why : file + ": " + why;
    Debug::LogErrorOnce(&resources, "material:" + p, "Material '" + p + "' could not be loaded: " + where);
    return nullptr;
  };
  // A leading slash would make the path join below drop "Materials", and ".." could climb out of
  // it. The test is on the text, so "a..b" is refused too. The empty check must come first because
  // front() needs a character.
  if (p.empty() || p.find("..") != std::string::npos || p.front() == '/') return fail("not a store path");
  const std::filesystem::path rel = std::filesystem::path("Materials") / (p + ".json");
  file = (resources.root() / rel).string();
  std::string error;
  auto j = resources.ReadJson(rel, &error);
  if (!j) return fail(error);
  if (!j->is_object()) return fail("expected an object");
  auto m = std::make_shared<Material>();
  // Only the last path part becomes the name: "Rex/Skin0" gives "Skin0".
  m->name = std::filesystem::path(p).filename().string();
  // Any other key fails the load, so a misspelt key is reported rather than ignored. A new key
  // must be added here and read below.
  static const char* keys[] = {"shader",   "renderQueue", "color",  "mainTexture",
                               "textures", "colors",      "floats", "vectors"};
  for (auto it = j->begin(); it != j->end(); ++it)
    if (std::find_if(std::begin(keys), std::end(keys), [&](const char* k) { return it.key() == k; }) == std::end(keys))
      return fail("unknown key '" + it.key() + "'");
  // The JSON getters throw on a wrong type; the catch turns that into a normal failure and the
  // partly filled material is dropped.
  try {
    if (j->contains("shader")) m->shader = j->at("shader").get<std::string>();
    if (j->contains("renderQueue")) m->renderQueue = j->at("renderQueue").get<int>();
    if (j->contains("color")) {
      auto c = ReadColor(j->at("color"));
      if (!c) return fail("color is not a colour");
      m->SetColor(*c);
    }
    // A JSON null declares the property without a texture and counts as success; false means the
    // named texture did not load.
    auto texture = [&](const std::string& prop, const nlohmann::json& v) -> bool {
      if (v.is_null()) {
        m->SetTexture(prop, nullptr);
        return true;
      }
      auto t = resources.LoadAsset<Texture2D>(v.get<std::string>());
      if (!t) return false;
      m->SetTexture(prop, t);
      return true;
    };
    if (j->contains("mainTexture") && !texture("_MainTex", j->at("mainTexture")))
      return fail("texture '" + j->at("mainTexture").get<std::string>() + "' not found");
    if (j->contains("textures"))
      for (auto& [k, v] : j->at("textures").items())
        if (!texture(k, v)) return fail("texture '" + v.get<std::string>() + "' not found");
    if (j->contains("colors"))
      for (auto& [k, v] : j->at("colors").items()) {
        // Read after "color", so a "_Color" entry here overrides it; "textures" overrides
        // "mainTexture" in the same way.
        auto c = ReadColor(v);
        if (!c) return fail("colour '" + k + "' is not a colour");
        m->SetColor(k, *c);
      }
    if (j->contains("floats"))
      for (auto& [k, v] : j->at("floats").items()) m->SetFloat(k, v.get<float>());
    if (j->contains("vectors"))
      for (auto& [k, v] : j->at("vectors").items()) {
        // Exactly four are required, unlike colours, where a missing alpha becomes 1.
        if (!v.is_array() || v.size() != 4) return fail("vector '" + k + "' needs four numbers");
        m->SetVector(k, {v[0].get<float>(), v[1].get<float>(), v[2].get<float>(), v[3].get<float>()});
      }
  } catch (const nlohmann::json::exception& e) {
    return fail(std::string("wrong value type: ") + e.what());
  }
  return m;
}

}  // namespace vel
