/*
 * Holds the state of sprite and texture graphics and builds sprites from a resource path. A
 * sprite's size feeds the preferred and native sizes, and LoadSprite takes that size from an
 * optional JSON file, or leaves it at zero without one.
 */
#include "platform/ui/image.h"

#include <cmath>
#include <filesystem>

#include "platform/core/resources.h"
#include "platform/json/json_value.h"
#include "platform/log/log.h"
#include "platform/ui/rect_transform.h"

namespace vel {

// Visit exposes the field directly, bypassing the setter, so reading cleans it again: NaN gives 0
// and 1.5 gives 1.
float Image::fillAmount() const { return std::isnan(fillAmount_) ? 0.0f : Mathf::Clamp01(fillAmount_); }

void Image::SetFillAmount(float value) { fillAmount_ = std::isnan(value) ? 0.0f : Mathf::Clamp01(value); }

void Image::SetSprite(std::shared_ptr<const Sprite> s) {
  // The name is read before the move below empties `s`. A null sprite clears both path and
  // pointer.
  sprite.path = s ? s->name : std::string();
  sprite.ptr = std::move(s);
}

void Image::SetNativeSize() {
  if (!sprite) return;
  // Size delta is added to the span between the anchors, so they are first collapsed to one point.
  // Otherwise a 64 wide sprite stretched across a 200 wide parent would end up 264 wide.
  rectTransform().SetAnchors(rectTransform().anchorMin(), rectTransform().anchorMin());
  rectTransform().SetSizeDelta(sprite->rect.size());
}

float Image::preferredWidth() const { return sprite ? sprite->rect.width : 0.0f; }
float Image::preferredHeight() const { return sprite ? sprite->rect.height : 0.0f; }

void Image::Visit(FieldVisitor& v) {
  Graphic::Visit(v);
  v("sprite", sprite);
  v("imageType", type);  // "type" names the component in scene data
  v("fillMethod", fillMethod);
  v("fillOrigin", fillOrigin);
  v("fillClockwise", fillClockwise);
  v("fillCenter", fillCenter);
  v("preserveAspect", preserveAspect);
  v("fillAmount", fillAmount_);
}

void RawImage::Visit(FieldVisitor& v) {
  Graphic::Visit(v);
  v("texture", texture);
  v("uvRect", uvRect);
}

// Fills in a description only; the texture itself is not opened here. "ui/coin.png" gets the name
// "coin" unless the sprite file gives another.
std::shared_ptr<const Sprite> LoadSprite(Resources& resources, std::string_view path) {
  if (path.empty()) return nullptr;
  auto s = std::make_shared<Sprite>();
  s->texture = std::string(path);
  s->name = std::filesystem::path(std::string(path)).stem().string();
  // The optional sprite file beside the texture: one that is there but cannot be read is an
  // error, not a sprite of the default size.
  const std::filesystem::path meta = std::filesystem::path("Resources") / (std::string(path) + ".sprite.json");
  // Passing an error code keeps `exists` from throwing.
  std::error_code missing;
  if (std::filesystem::exists(resources.root() / meta, missing)) {
    const std::string file = (resources.root() / meta).string();
    // Returns null so that each check can log and leave in one statement; the half-filled sprite
    // is dropped.
    auto fail = [&](const std::string& why) -> std::shared_ptr<const Sprite> {
      Debug::LogErrorOnce(&resources, "sprite:" + std::string(path),
                          "Sprite '" + std::string(path) + "' could not be loaded: " + why);
      return nullptr;
    };
    std::string error;
    std::optional<nlohmann::json> j = resources.ReadJson(meta, &error);
    if (!j) return fail(error);
    if (!j->is_object()) return fail(file + ": expected an object");
    // An absent key is fine and takes the fallback, but one that is present must be a number in
    // range: no width gives 0, while "64" in quotes or -1 fails the whole sprite.
    auto number = [&](const char* key, float fallback, float& out) {
      if (!j->contains(key)) {
        out = fallback;
        return true;
      }
      const nlohmann::json& v = (*j)[key];
      if (!v.is_number() || !(v.get<double>() >= 0.0 && v.get<double>() <= 1e6)) return false;
      out = v.get<float>();
      return true;
    };
    if (!number("width", 0.0f, s->rect.width) || !number("height", 0.0f, s->rect.height) ||
        !number("pixelsPerUnit", 100.0f, s->pixelsPerUnit))
      return fail(file + ": width, height and pixelsPerUnit must be numbers from 0 to 1000000");
    if (j->contains("name")) {
      if (!(*j)["name"].is_string()) return fail(file + ": 'name' must be a string");
      s->name = (*j)["name"].get<std::string>();
    }
  }
  return s;
}

}  // namespace vel
