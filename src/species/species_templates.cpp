#include "species/species_templates.h"

#include <algorithm>
#include <cctype>
#include <optional>
#include <set>

#include <nlohmann/json.hpp>

#include "platform/animation/animator_controller.h"
#include "platform/core/engine.h"
#include "platform/log/log.h"
#include "platform/physics/rigidbody.h"
#include "platform/render/material.h"
#include "platform/render/texture.h"
#include "species/species_table.h"

namespace vel {

using nlohmann::json;

namespace {

constexpr std::string_view kStorePrefix = "Dinosaurs/";
constexpr int kSkins = 3, kEyes = 16;
// Audio sources by index: the voice, the body (steps, bites, thuds), the wind loop.
constexpr const char* kSourceNames[] = {"Voice", "Body", "Wind"};

json Vec(const Vector3& v) { return json::array({v.x, v.y, v.z}); }

bool Has(const SpeciesTable& t, std::string_view bone) { return t.BoneIndex(bone) >= 0; }

// Highest N of the bone fields named stem+N, or -1.
int LastIndex(const SpeciesTable& t, std::string_view stem) {
  int last = -1;
  for (const std::string& b : t.bones) {
    if (b.size() <= stem.size() || b.compare(0, stem.size(), stem) != 0) continue;
    const std::string_view rest = std::string_view(b).substr(stem.size());
    if (!std::all_of(rest.begin(), rest.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); }))
      continue;
    last = std::max(last, std::stoi(std::string(rest)));
  }
  return last;
}

// The skeleton as a flat list of nodes; node 0 is the prefix node below the root.
class Skeleton {
public:
  struct Node {
    std::string name;
    int parent;
    Vector3 local;
    json components = json::array();
  };

  explicit Skeleton(std::string prefix) { nodes_.push_back({std::move(prefix), -1, Vector3::zero}); }

  int Add(int parent, std::string name, Vector3 local) {
    nodes_.push_back({std::move(name), parent, local});
    return static_cast<int>(nodes_.size()) - 1;
  }
  // A chain of stem0..stemN, each `step` from the one before; returns the last (or `parent`).
  int Chain(int parent, const std::string& stem, int last, Vector3 step, Vector3 first = Vector3::zero) {
    int at = parent;
    for (int i = 0; i <= last; ++i) at = Add(at, stem + std::to_string(i), i == 0 ? first + step : step);
    return at;
  }
  Node& operator[](int i) { return nodes_[static_cast<size_t>(i)]; }
  int Find(std::string_view name) const {
    for (size_t i = 0; i < nodes_.size(); ++i)
      if (nodes_[i].name == name) return static_cast<int>(i);
    return -1;
  }
  // Path from the root object: "./Rex/Pelvis/Spine0".
  std::string PathOf(int i) const {
    std::string path;
    for (int at = i; at >= 0; at = nodes_[static_cast<size_t>(at)].parent)
      path = path.empty() ? nodes_[static_cast<size_t>(at)].name : nodes_[static_cast<size_t>(at)].name + "/" + path;
    return "./" + path;
  }
  json ToJson(int i) const {
    const Node& n = nodes_[static_cast<size_t>(i)];
    json j = {{"name", n.name}, {"layer", kCreatureLayer}, {"position", Vec(n.local)}};
    if (!n.components.empty()) j["components"] = n.components;
    json children = json::array();
    for (size_t k = 0; k < nodes_.size(); ++k)
      if (nodes_[k].parent == i) children.push_back(ToJson(static_cast<int>(k)));
    if (!children.empty()) j["children"] = std::move(children);
    return j;
  }

private:
  std::vector<Node> nodes_;
};

json Sphere(float radius) { return {{"type", "SphereCollider"}, {"radius", radius}}; }

// Lays the species' bones out along a body of its size: the first bone over the feet, the spine
// and neck forward to the head, the tail backward, legs down to the ground. Rest poses are
// unrotated. Every bone field gets a node; nodes that are not fields join the chains where a
// rig or the head needs them (the jaw and the snout tip, toes and claws, the missing first tail
// bones of a chain).
Skeleton BuildSkeleton(const SpeciesTable& t) {
  const SpeciesBody& b = t.body;
  const float H = b.height, L = b.length, W = b.width;
  const float bodyWidth = t.ikType == Creature::IkType::Flying ? std::min(W, L) * 0.3f : W;
  Skeleton s{std::string(t.prefix)};

  const int top = s.Add(0, Has(t, "Root") ? "Root" : "Pelvis", {0, H, 0});

  // Spine forward (the shelled swimmers carry a body and tentacles instead).
  int front = top;
  if (Has(t, "Body")) {
    front = s.Add(top, "Body", Vector3::zero);
    const int tentacles = s.Add(front, "Tentacles", {0, 0, 0.3f * L});
    s.Chain(tentacles, "Right", LastIndex(t, "Right"), {0, 0, 0.04f * L}, {0.1f * bodyWidth, 0, 0});
    s.Chain(tentacles, "Left", LastIndex(t, "Left"), {0, 0, 0.04f * L}, {-0.1f * bodyWidth, 0, 0});
  }
  const int spines = LastIndex(t, "Spine");
  if (spines >= 0) front = s.Chain(front, "Spine", spines, {0, 0.02f * H, 0.3f * L / static_cast<float>(spines + 1)});
  const int shoulder = front;

  const int necks = LastIndex(t, "Neck");
  const bool longNeck = necks >= 10;
  if (necks >= 0) {
    const float reach = longNeck ? 0.35f * L : 0.1f * L, rise = longNeck ? 0.6f * H : 0.15f * H;
    front = s.Chain(front, "Neck", necks, {0, rise / static_cast<float>(necks + 1), reach / static_cast<float>(necks + 1)});
  }

  // Head -> jaw -> snout tip; the head's own collider is its second child.
  const float headSize = std::max(0.06f * L, 0.05f);
  const int head = s.Add(front, "Head", {0, 0, 0.04f * L});
  const int jaw = s.Add(head, "jaw", {0, -0.02f * H, headSize});
  s[jaw].components.push_back(Sphere(0.5f * headSize));
  s.Add(jaw, "JawTip", {0, 0, headSize});
  const int headCollider = s.Add(head, "head", {0, 0.02f * H, 0.5f * headSize});
  s[headCollider].components.push_back(Sphere(0.6f * headSize));

  const int tails = LastIndex(t, "Tail");
  if (tails >= 0) s.Chain(top, "Tail", tails, {0, -0.01f * H, -0.45f * L / static_cast<float>(tails + 1)});

  // Hind legs: hip, knee, foot, then what the rig reads below the foot.
  using Ik = Creature::IkType;
  auto leg = [&](std::string_view side, float x) {
    const std::string S(side);
    if (!Has(t, S + "_Hips")) return;
    const int hip = s.Add(top, S + "_Hips", {x, -0.05f * H, -0.03f * L});
    const int knee = s.Add(hip, S + "_Leg", {0, -0.45f * H, 0.03f * L});
    const std::string footName = Has(t, S + "_Foot0") ? S + "_Foot0" : S + "_Foot";
    const int foot = s.Add(knee, footName, {0, -0.4f * H, -0.03f * L});
    if (t.ikType == Ik::LgBiped) {
      const int sole = s.Add(foot, S + "_Foot1", {0, -0.08f * H, 0.02f * L});
      for (int k = 0; k < 3; ++k)
        s.Add(sole, S + "_Toe" + std::to_string(k), {(static_cast<float>(k) - 1) * 0.05f * W, -0.02f * H, 0.04f * L});
    } else if (t.ikType == Ik::Flying) {
      for (int k = 0; k < 4; ++k)
        s.Add(foot, S + "_Claw" + std::to_string(k), {(static_cast<float>(k) - 1.5f) * 0.03f * W, -0.1f * H, 0.03f * L});
    } else {
      const int toe = s.Add(foot, S + "_Toe", {0, -0.08f * H, 0.03f * L});
      s.Add(toe, S + "_ToeTip", {0, -0.02f * H, 0.03f * L});
    }
  };
  leg("Right", 0.3f * bodyWidth);
  leg("Left", -0.3f * bodyWidth);

  // Front legs of four-legged bodies, from the last spine bone.
  auto arm = [&](std::string_view side, float x) {
    const std::string S(side);
    if (!Has(t, S + "_Arm0")) return;
    const int shoulderBone = s.Add(shoulder, S + "_Arm0", {x, -0.05f * H, 0});
    const int elbow = s.Add(shoulderBone, S + "_Arm1", {0, -0.45f * H, 0.02f * L});
    const int hand = s.Add(elbow, S + "_Hand", {0, -0.4f * H, -0.02f * L});
    const int finger = s.Add(hand, S + "_Finger", {0, -0.08f * H, 0.02f * L});
    s.Add(finger, S + "_FingerTip", {0, -0.02f * H, 0.02f * L});
  };
  arm("Right", 0.3f * bodyWidth);
  arm("Left", -0.3f * bodyWidth);

  // Wings: shoulder, forearm, hand with two fingers.
  auto wing = [&](std::string_view side, float sign) {
    const std::string S(side);
    if (!Has(t, S + "_Wing0")) return;
    const int w0 = s.Add(top, S + "_Wing0", {sign * 0.1f * bodyWidth, 0, 0.05f * L});
    const int w1 = s.Add(w0, S + "_Wing1", {sign * 0.2f * W, 0, 0});
    const int hand = s.Add(w1, S + "_Hand", {sign * 0.2f * W, 0, 0});
    s.Add(hand, S + "_Finger0", {sign * 0.08f * W, 0, 0.02f * L});
    s.Add(hand, S + "_Finger1", {sign * 0.08f * W, 0, -0.02f * L});
  };
  wing("Right", 1);
  wing("Left", -1);

  // Arms of small bipeds, below the chest.
  if (Has(t, "Arm1")) s.Add(shoulder, "Arm1", {0.3f * bodyWidth, -0.15f * H, 0.02f * L});
  if (Has(t, "Arm2")) s.Add(shoulder, "Arm2", {-0.3f * bodyWidth, -0.15f * H, 0.02f * L});

  // The six hips of the insect flier.
  int row = 0;
  for (const char* pair : {"Front", "Mid", "Back"}) {
    const float z = (1 - static_cast<float>(row++)) * 0.2f * L;
    for (const char* side : {"Right", "Left"}) {
      const std::string name = std::string(side) + "_" + pair + "_Hip";
      if (Has(t, name)) s.Add(top, name, {(side[0] == 'R' ? 0.3f : -0.3f) * bodyWidth, 0, z});
    }
  }
  return s;
}

json Prefixed(const json& family, std::string_view prefix) {
  json j = family;
  const std::string p = std::string(prefix) + "|";
  auto transitions = [&](json& list) {
    for (json& tr : list)
      if (tr.contains("to") && tr["to"].is_string()) tr["to"] = p + tr["to"].get<std::string>();
  };
  auto layer = [&](json& l) {
    if (l.contains("defaultState") && l["defaultState"].is_string())
      l["defaultState"] = p + l["defaultState"].get<std::string>();
    if (l.contains("states"))
      for (json& s : l["states"]) {
        if (s.contains("name") && s["name"].is_string()) s["name"] = p + s["name"].get<std::string>();
        if (s.contains("transitions")) transitions(s["transitions"]);
      }
    if (l.contains("anyState")) transitions(l["anyState"]);
  };
  if (j.contains("layers"))
    for (json& l : j["layers"]) layer(l);
  else
    layer(j);
  j["name"] = std::string(prefix);
  return j;
}

std::string MaterialPath(const SpeciesTable& t, const char* part) { return "Species/" + std::string(t.prefix) + "/" + part; }

// Materials and skin textures of a species, made once per store.
void AddLooks(Resources& resources, const SpeciesTable& t) {
  for (const char* part : {"Body", "Eyes"}) {
    auto m = std::make_shared<Material>("Standard");
    m->name = std::string(t.prefix) + part;
    resources.AddAsset<Material>(MaterialPath(t, part), std::shared_ptr<const Material>(std::move(m)));
  }
  for (int i = 0; i < kSkins + kEyes; ++i) {
    const std::string name = (i < kSkins ? "Skin" + std::to_string(i) : "Eyes" + std::to_string(i - kSkins));
    resources.AddAsset<Texture>(MaterialPath(t, name.c_str()),
                                std::shared_ptr<const Texture>(std::make_shared<Texture2D>(std::string(t.prefix) + name, 4, 4)));
  }
}

json TemplateJson(const SpeciesTable& t) {
  const SpeciesBody& b = t.body;
  Skeleton s = BuildSkeleton(t);

  // The renderer's bounds follow the first bone: from the ground to a little above the back.
  json renderer = {{"type", "SkinnedMeshRenderer"},
                   {"materials", json::array({MaterialPath(t, "Body"), MaterialPath(t, "Eyes")})},
                   {"rootBone", "./" + s[1].name},
                   {"localBounds", {{"center", Vec({0, -0.2f * b.height, 0})},
                                    {"extents", Vec({0.5f * b.width, 0.7f * b.height, 0.5f * b.length})}}}};
  s[0].components.push_back(renderer);

  json controller = {{"type", std::string(t.className)}};
  const unsigned a = b.abilities;
  controller["herbivorous"] = (a & Ability::Herbivorous) != 0;
  controller["canAttack"] = (a & Ability::Attack) != 0;
  controller["canHeadAttack"] = (a & Ability::HeadAttack) != 0;
  controller["canTailAttack"] = (a & Ability::TailAttack) != 0;
  controller["canWalk"] = (a & Ability::Walk) != 0;
  controller["canJump"] = (a & Ability::Jump) != 0;
  controller["canFly"] = (a & Ability::Fly) != 0;
  controller["canSwim"] = (a & Ability::Swim) != 0;
  controller["lowAltitude"] = (a & Ability::LowAltitude) != 0;
  controller["canInvertBody"] = (a & Ability::InvertBody) != 0;
  controller["baseMass"] = b.baseMass;
  controller["yaw_Max"] = b.yawMax;
  controller["pitch_Max"] = b.pitchMax;
  controller["crouch_Max"] = b.crouchMax;
  controller["body"] = ".";
  controller["anm"] = ".";
  // Audio sources on objects of their own after the prefix node, named by their role.
  json sources = json::array(), sourceObjects = json::array();
  for (int i = 0; i < b.audioSources; ++i) {
    const std::string name = kSourceNames[std::min(i, 2)];
    sources.push_back("./" + name);
    sourceObjects.push_back({{"name", name},
                             {"layer", kCreatureLayer},
                             {"components", json::array({{{"type", "AudioSource"}, {"playOnAwake", false}, {"spatialBlend", 1}}})}});
  }
  controller["source"] = sources;
  controller["rend"] = json::array({"./" + std::string(t.prefix)});
  controller["Head"] = s.PathOf(s.Find("Head"));
  json skins = json::array(), eyes = json::array();
  for (int i = 0; i < kSkins; ++i) skins.push_back(MaterialPath(t, ("Skin" + std::to_string(i)).c_str()));
  for (int i = 0; i < kEyes; ++i) eyes.push_back(MaterialPath(t, ("Eyes" + std::to_string(i)).c_str()));
  controller["skin"] = skins;
  controller["eyes"] = eyes;
  for (const std::string& bone : t.bones) {
    const int at = s.Find(bone);
    controller[bone] = at >= 0 ? json(s.PathOf(at)) : json(nullptr);
  }
  for (const std::string& clip : t.clips) controller[clip] = SpeciesClipPath(clip);

  const bool flies = t.medium == Medium::Air;
  json rigidbody = {{"type", "Rigidbody"},
                    {"mass", b.baseMass},
                    {"drag", 4},
                    {"angularDrag", 4},
                    {"useGravity", !flies},
                    {"constraints", RigidbodyConstraints::FreezeRotation}};
  json animator = {{"type", "Animator"}, {"controller", SpeciesAnimatorPath(t)}};
  // The body box sits above the legs, clear of the ground the surface hold keeps the feet on.
  const float boxHeight = 0.7f * b.height;
  const float bodyWidth = t.ikType == Creature::IkType::Flying ? std::min(b.width, b.length) * 0.3f : b.width;
  json box = {{"type", "BoxCollider"},
              {"center", Vec({0, std::max(b.height, 0.5f * boxHeight + 0.3f), 0})},
              {"size", Vec({bodyWidth, boxHeight, 0.7f * b.length})}};

  json components = json::array({controller, rigidbody, animator, box});
  json children = json::array({s.ToJson(0)});
  for (json& o : sourceObjects) children.push_back(std::move(o));

  json root = {{"name", std::string(t.className)},
               {"tag", "Creature"},
               {"layer", kCreatureLayer},
               {"components", components},
               {"children", std::move(children)}};
  return {{"object", root}};
}

}  // namespace

std::string SpeciesAnimatorPath(const SpeciesTable& species) { return "Species/" + std::string(species.prefix); }

std::string SpeciesClipPath(std::string_view field) {
  // A voice is a species prefix followed by a number ("Rex1", "Ammo2"); it lives under that
  // species. Everything else is shared.
  size_t digits = field.size();
  while (digits > 0 && std::isdigit(static_cast<unsigned char>(field[digits - 1]))) --digits;
  if (digits > 0 && digits < field.size())
    if (const SpeciesTable* owner = FindSpecies(field.substr(0, digits)); owner && owner->prefix == field.substr(0, digits))
      return std::string(owner->prefix) + "/" + std::string(field);
  return "Common/" + std::string(field);
}

const SpeciesTable* SpeciesOfTemplatePath(std::string_view path) {
  if (path.substr(0, kStorePrefix.size()) == kStorePrefix) path.remove_prefix(kStorePrefix.size());
  const SpeciesTable* t = FindSpecies(path);
  return t && t->className == path ? t : nullptr;
}

std::shared_ptr<AnimatorController> MakeSpeciesAnimator(Resources& resources, const SpeciesTable& species,
                                                        std::string* error) {
  const std::string file = "Animators/Families/" + std::string(species.body.family) + ".json";
  std::optional<json> family = resources.ReadJson(file, error);
  if (!family) return nullptr;
  return ParseAnimatorController(Prefixed(*family, species.prefix).dump(), file, error);
}

void AddSpeciesTemplates(Engine& engine) {
  // Assets are made the first time a species' template is asked for, once per store.
  auto made = std::make_shared<std::set<std::string_view>>();
  engine.resources().AddTemplateSource([&engine, made](std::string_view path) -> std::optional<json> {
    const SpeciesTable* t = SpeciesOfTemplatePath(path);
    if (!t) return std::nullopt;
    Resources& resources = engine.resources();
    if (made->insert(t->className).second) {
      AddLooks(resources, *t);
      std::string error;
      if (std::shared_ptr<AnimatorController> c = MakeSpeciesAnimator(resources, *t, &error))
        resources.AddAsset<AnimatorController>(SpeciesAnimatorPath(*t), std::shared_ptr<const AnimatorController>(c));
      else
        Debug::LogError(Format("[Species] {0}: no animator controller: {1}", t->className, error));
    }
    return TemplateJson(*t);
  });
}

}  // namespace vel
