#include "platform/ui/image.h"

#include <cmath>
#include <filesystem>

#include "platform/core/resources.h"
#include "platform/json/json_value.h"
#include "platform/ui/rect_transform.h"

namespace vel {

float Image::fillAmount() const { return std::isnan(fillAmount_) ? 0.0f : Mathf::Clamp01(fillAmount_); }

void Image::SetFillAmount(float value) { fillAmount_ = std::isnan(value) ? 0.0f : Mathf::Clamp01(value); }

void Image::SetSprite(std::shared_ptr<const Sprite> s) {
  sprite.path = s ? s->name : std::string();
  sprite.ptr = std::move(s);
}

void Image::SetNativeSize() {
  if (!sprite) return;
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

std::shared_ptr<const Sprite> LoadSprite(Resources& resources, std::string_view path) {
  if (path.empty()) return nullptr;
  auto s = std::make_shared<Sprite>();
  s->texture = std::string(path);
  s->name = std::filesystem::path(std::string(path)).stem().string();
  std::string error;
  const std::filesystem::path meta = std::filesystem::path("Resources") / (std::string(path) + ".sprite.json");
  if (std::filesystem::exists(resources.root() / meta)) {
    if (std::optional<nlohmann::json> j = resources.ReadJson(meta, &error)) {
      s->rect.width = j->value("width", 0.0f);
      s->rect.height = j->value("height", 0.0f);
      s->pixelsPerUnit = j->value("pixelsPerUnit", 100.0f);
      if (j->contains("name") && (*j)["name"].is_string()) s->name = (*j)["name"].get<std::string>();
    }
  }
  return s;
}

}  // namespace vel
