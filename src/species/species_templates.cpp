#include "species/species_templates.h"

#include <algorithm>
#include <cctype>
#include <optional>
#include <set>

#include "platform/animation/animator_controller.h"
#include "platform/core/engine.h"
#include "platform/json/json_value.h"
#include "platform/log/log.h"
#include "platform/physics/rigidbody.h"
#include "platform/render/material.h"
#include "platform/render/texture.h"
#include "species/species_table.h"

namespace vel {

using json = JsonValue;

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

// The skeleton as a flat list of nodes; node 0 is the prefix node below the root. Positions and
// bone frames are given in the root's space and turned into local ones when written.
class Skeleton {
public:
  struct Node {
    std::string name;
    int parent;
    Vector3 at;        // root space
    Quaternion frame;  // root space
    json components = json::array();
  };

  explicit Skeleton(std::string prefix) {
    nodes_.push_back({std::move(prefix), -1, Vector3::zero, Quaternion::identity});
  }

  int Add(int parent, std::string name, Vector3 at, Quaternion frame) {
    nodes_.push_back({std::move(name), parent, at, frame});
    return static_cast<int>(nodes_.size()) - 1;
  }
  // A chain of stem0..stemN, each `step` further than the one before, all in `frame`; returns
  // the last (or `parent` for an empty chain).
  int Chain(int parent, const std::string& stem, int last, Vector3 from, Vector3 step, Quaternion frame) {
    int at = parent;
    for (int i = 0; i <= last; ++i)
      at = Add(at, stem + std::to_string(i), from + step * static_cast<float>(i + 1), frame);
    return at;
  }
  Node& operator[](int i) { return nodes_[static_cast<size_t>(i)]; }
  int size() const { return static_cast<int>(nodes_.size()); }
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
    Vector3 local = n.at;
    Quaternion turn = n.frame;
    if (n.parent >= 0) {
      const Node& p = nodes_[static_cast<size_t>(n.parent)];
      const Quaternion back = Quaternion::Inverse(p.frame);
      local = back * (n.at - p.at);
      turn = (back * n.frame).normalized();
    }
    json j = {{"name", n.name}, {"layer", kCreatureLayer}, {"position", Vec(local)}};
    if (turn != Quaternion::identity) j["rotation"] = json::array({turn.x, turn.y, turn.z, turn.w});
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

constexpr Vector3 kR{1, 0, 0}, kL{-1, 0, 0}, kU{0, 1, 0}, kD{0, -1, 0}, kF{0, 0, 1}, kB{0, 0, -1};

// The rotation whose local x and y axes point along x and y (root space).
Quaternion Frame(const Vector3& x, const Vector3& y) { return Quaternion::LookRotation(Vector3::Cross(x, y), y); }

// The bone axes follow what the bends and the leg rigs turn about. Spine, neck, head and tail
// point their local y forward with x to the right (z down), so a head or tail bend about z
// swings them sideways and one about x nods them. Each leg joint's axes are those its rig
// bends about; left and right legs are not mirror images in every rig.
Quaternion RootFrame(const SpeciesTable& t) {
  if (t.prefix == "Sarco") return Frame(kF, kU);                   // swims along Root's right axis
  if (t.ikType == Creature::IkType::Flying) return Frame(kB, kR);  // -x leads; +y pitches down
  // The swim push leads along minus the axis bone's up axis, and a dive turns Root by minus
  // the body pitch about its x axis: up points back and x left, so the head goes down.
  if (!t.swimming.axisBone.empty()) return Frame(kL, kB);
  if (t.medium != Medium::Land) return Frame(kL, kB);  // the insect flier leads along -y likewise
  return Quaternion::identity;
}

// Lays the species' bones out along a body of its size: the first bone over the feet, the spine
// and neck forward to the head, the tail backward, legs down to the ground. Every bone field gets
// a node; nodes that are not fields join where a rig or the head needs them (the jaw and the
// snout tip, soles, toes and claws, the missing first bones of a tail).
Skeleton BuildSkeleton(const SpeciesTable& t) {
  using Ik = Creature::IkType;
  const SpeciesBody& b = t.body;
  const float H = b.height, L = b.length, W = b.width;
  const float bodyWidth = t.ikType == Ik::Flying ? std::min(W, L) * 0.3f : W;
  const Quaternion axial = Frame(kR, kF);
  Skeleton s{std::string(t.prefix)};

  const Vector3 pelvis{0, H, 0};
  const int top = s.Add(0, Has(t, "Root") ? "Root" : "Pelvis", pelvis, RootFrame(t));

  // Spine forward (the shelled swimmers carry a body and tentacles instead).
  int front = top;
  Vector3 at = pelvis;
  if (Has(t, "Body")) {
    front = s.Add(top, "Body", at, axial);
    const Vector3 tip = at + Vector3(0, 0, 0.3f * L);
    const int tentacles = s.Add(front, "Tentacles", tip, axial);
    s.Chain(tentacles, "Right", LastIndex(t, "Right"), tip + Vector3(0.1f * bodyWidth, 0, 0), {0, 0, 0.04f * L}, axial);
    s.Chain(tentacles, "Left", LastIndex(t, "Left"), tip + Vector3(-0.1f * bodyWidth, 0, 0), {0, 0, 0.04f * L}, axial);
  }
  const int spines = LastIndex(t, "Spine");
  if (spines >= 0) {
    const Vector3 step{0, 0.02f * H, 0.3f * L / static_cast<float>(spines + 1)};
    front = s.Chain(front, "Spine", spines, at, step, axial);
    at = at + step * static_cast<float>(spines + 1);
  }
  const int shoulder = front;
  const Vector3 shoulderAt = at;

  const int necks = LastIndex(t, "Neck");
  if (necks >= 0) {
    const bool longNeck = necks >= 10;
    const float reach = longNeck ? 0.35f * L : 0.1f * L, rise = longNeck ? 0.6f * H : 0.15f * H;
    const Vector3 step{0, rise / static_cast<float>(necks + 1), reach / static_cast<float>(necks + 1)};
    front = s.Chain(front, "Neck", necks, at, step, axial);
    at = at + step * static_cast<float>(necks + 1);
  }

  // Head -> jaw -> snout tip; the head's own collider is its second child.
  const float headSize = std::max(0.06f * L, 0.05f);
  const Vector3 headAt = at + Vector3(0, 0, 0.04f * L);
  const int head = s.Add(front, "Head", headAt, axial);
  const Vector3 jawAt = headAt + Vector3(0, -0.02f * H, headSize);
  const int jaw = s.Add(head, "jaw", jawAt, axial);
  s[jaw].components.push_back(Sphere(0.5f * headSize));
  s.Add(jaw, "JawTip", jawAt + Vector3(0, 0, headSize), axial);
  const int headCollider = s.Add(head, "head", headAt + Vector3(0, 0.02f * H, 0.5f * headSize), axial);
  s[headCollider].components.push_back(Sphere(0.6f * headSize));

  const int tails = LastIndex(t, "Tail");
  if (tails >= 0)
    s.Chain(top, "Tail", tails, pelvis, {0, -0.01f * H, -0.45f * L / static_cast<float>(tails + 1)}, axial);

  // Hind legs: hip, knee and ankle, then what the rig reads below the ankle.
  const float J = 0.12f * H;  // ankle height and toe length of the walking rigs
  auto hindLeg = [&](bool right) {
    const std::string S = right ? "Right" : "Left";
    if (!Has(t, S + "_Hips")) return;
    const float x = (right ? 0.3f : -0.3f) * bodyWidth;
    const std::string footName = Has(t, S + "_Foot0") ? S + "_Foot0" : S + "_Foot";
    const Vector3 hip{x, 0.95f * H, -0.03f * L};
    if (t.ikType == Ik::Convex) {
      // Sprawling: the thigh reaches out sideways, the shin and foot go straight down.
      const Quaternion bend = right ? Frame(kR, kF) : Frame(kF, kU), foot = Frame(kR, kB);
      const Vector3 knee = hip + Vector3(right ? 0.3f * bodyWidth : -0.3f * bodyWidth, -(hip.y - 2 * J - 0.15f * H), 0);
      const Vector3 ankle = knee + Vector3(0, -0.15f * H, 0);
      const int h = s.Add(top, S + "_Hips", hip, bend);
      const int k = s.Add(h, S + "_Leg", knee, bend);
      const int e = s.Add(k, footName, ankle, foot);
      const int toe = s.Add(e, S + "_Toe0", ankle + Vector3(0, -J, 0), foot);
      s.Add(toe, S + "_Toe1", ankle + Vector3(0, -2 * J, 0), foot);
      return;
    }
    // Upright: thigh forward and shin back (30 degrees off the vertical; 10 for quadrupeds).
    // Quadrupeds' toes hang below the ankle to a quarter metre above the root, where their
    // stance rule puts the soles.
    const bool quad = t.ikType == Ik::Quad;
    const float ankleY = quad ? 0.25f + 2 * J : J;
    const float half = (hip.y - ankleY) / 2, lean = (quad ? 10.0f : 30.0f) * Mathf::Deg2Rad;
    const Vector3 knee = hip + Vector3(0, -half, half * std::tan(lean));
    const Vector3 ankle{x, ankleY, hip.z};
    Quaternion bend = Frame(kF, kR);
    if (t.ikType == Ik::SmBiped && !right) bend = Quaternion::identity;
    const int h = s.Add(top, S + "_Hips", hip, bend);
    const int k = s.Add(h, S + "_Leg", knee, bend);
    const int e = s.Add(k, footName, ankle, bend);
    switch (t.ikType) {
      case Ik::LgBiped: {
        const int sole = s.Add(e, S + "_Foot1", ankle, Frame(kB, kR));
        const Quaternion side = right ? Frame(kF, kL) : Frame(kF, kR);
        s.Add(sole, S + "_Toe0", ankle + Vector3(-0.5f * J, 0, 0.87f * J), side);
        s.Add(sole, S + "_Toe1", ankle + Vector3(0, 0, J), right ? Frame(kF, kL) : Frame(kR, kF));
        s.Add(sole, S + "_Toe2", ankle + Vector3(0.5f * J, 0, 0.87f * J), side);
        break;
      }
      case Ik::SmBiped: {
        const int sole = s.Add(e, S + "_Foot1", ankle, Frame(kB, kR));
        s.Add(sole, S + "_Toe", ankle + Vector3(0, 0, J), right ? Frame(kF, kL) : Frame(kD, kB));
        break;
      }
      case Ik::Quad: {
        const Quaternion foot = Frame(kR, kF);
        const int mid = s.Add(e, S + "_Toe0", ankle + Vector3(0, -J, 0), foot);
        s.Add(mid, S + "_Toe1", ankle + Vector3(0, -2 * J, 0), foot);
        break;
      }
      case Ik::Flying: {
        // Four toes level with the ankle: three forward (the middle one third) and one back.
        s.Add(e, S + "_Toe0", ankle + Vector3(-0.5f * J, 0, J), bend);
        s.Add(e, S + "_Toe1", ankle + Vector3(0.5f * J, 0, J), bend);
        s.Add(e, S + "_Toe2", ankle + Vector3(0, 0, 1.2f * J), bend);
        s.Add(e, S + "_Toe3", ankle + Vector3(0, 0, -0.6f * J), bend);
        break;
      }
      default: break;
    }
  };
  hindLeg(true);
  hindLeg(false);

  // Front legs of four-legged bodies, from the last spine bone.
  auto frontLeg = [&](bool right) {
    const std::string S = right ? "Right" : "Left";
    if (!Has(t, S + "_Arm0")) return;
    const float x = (right ? 0.3f : -0.3f) * bodyWidth;
    const Vector3 top3{x, shoulderAt.y - 0.05f * H, shoulderAt.z};
    if (t.ikType == Ik::Convex) {
      // An elbow that points back, the hand and fingers straight down.
      const float fore = 0.3f * H, hand = 0.2f * H, ahead = 60 * Mathf::Deg2Rad;
      const float drop = top3.y - hand - fore * std::cos(ahead), reach = fore * std::sin(ahead);
      const Vector3 elbow = top3 + Vector3(0, -drop, -reach);
      const Vector3 wrist = elbow + Vector3(0, -fore * std::cos(ahead), reach);
      const int h = s.Add(shoulder, S + "_Arm0", top3, Frame(kL, kU));
      const int k = s.Add(h, S + "_Arm1", elbow, right ? Frame(kF, kR) : Frame(kL, kU));
      const Quaternion handFrame = Frame(kL, kF);
      const int e = s.Add(k, S + "_Hand", wrist, handFrame);
      const int f = s.Add(e, S + "_Finger0", wrist + Vector3(0, -hand / 2, 0), handFrame);
      s.Add(f, S + "_Finger1", wrist + Vector3(0, -hand, 0), handFrame);
      return;
    }
    // Nearly straight, the elbow behind the shoulder-wrist line; the front feet's axes tilt by
    // the ten degrees the rig's front rows take off.
    const float ankleY = 0.25f + 2 * J;
    const float half = (top3.y - ankleY) / 2, lean = 10 * Mathf::Deg2Rad;
    const Vector3 elbow = top3 + Vector3(0, -half, -half * std::tan(lean));
    const Vector3 wrist{x, ankleY, top3.z};
    const Quaternion bend = right ? Frame(kF, kR) : Quaternion::identity;
    const float tilt = 10 * Mathf::Deg2Rad;
    const Quaternion foot =
        right ? Frame({std::cos(tilt), -std::sin(tilt), 0}, kF) : Frame(kR, {0, std::sin(tilt), std::cos(tilt)});
    const int h = s.Add(shoulder, S + "_Arm0", top3, bend);
    const int k = s.Add(h, S + "_Arm1", elbow, bend);
    const int e = s.Add(k, S + "_Hand", wrist, foot);
    const int f = s.Add(e, S + "_Finger0", wrist + Vector3(0, -J, 0), foot);
    s.Add(f, S + "_Finger1", wrist + Vector3(0, -2 * J, 0), foot);
  };
  frontLeg(true);
  frontLeg(false);

  // Wings: shoulder, forearm, hand with the wing finger (child 0) folded up and back and the
  // knuckle (child 1) on the ground.
  auto wing = [&](bool right) {
    const std::string S = right ? "Right" : "Left";
    if (!Has(t, S + "_Wing0")) return;
    const float sign = right ? 1.0f : -1.0f;
    const Vector3 w0{sign * 0.1f * bodyWidth, 0.95f * H, 0.05f * L};
    const Vector3 w1 = w0 + Vector3(sign * 0.15f * W, 0, 0);
    const Vector3 wrist = w1 + Vector3(sign * 0.05f * W, -(w0.y - 0.2f * H), 0);
    const Quaternion tilt = Frame(kR, kF);
    const int a = s.Add(top, S + "_Wing0", w0, Quaternion::identity);
    const int k = s.Add(a, S + "_Wing1", w1, Quaternion::identity);
    const int e = s.Add(k, S + "_Hand", wrist, tilt);
    s.Add(e, S + "_WingFinger", wrist + Vector3(sign * 0.3f * W, 0.3f * H, -0.1f * L), tilt);
    s.Add(e, S + "_Knuckle", wrist + Vector3(0, -0.2f * H, 0), tilt);
  };
  wing(true);
  wing(false);

  // Arms of small bipeds, below the chest.
  if (Has(t, "Arm1")) s.Add(shoulder, "Arm1", shoulderAt + Vector3(0.3f * bodyWidth, -0.15f * H, 0.02f * L), axial);
  if (Has(t, "Arm2")) s.Add(shoulder, "Arm2", shoulderAt + Vector3(-0.3f * bodyWidth, -0.15f * H, 0.02f * L), axial);

  // The six hips of the insect flier.
  int row = 0;
  for (const char* pair : {"Front", "Mid", "Back"}) {
    const float z = (1 - static_cast<float>(row++)) * 0.2f * L;
    for (const bool right : {true, false}) {
      const std::string name = std::string(right ? "Right" : "Left") + "_" + pair + "_Hip";
      if (Has(t, name)) s.Add(top, name, pelvis + Vector3((right ? 0.3f : -0.3f) * bodyWidth, 0, z), axial);
    }
  }
  // A swimmer whose axis bone is not its Root carries that bone in the Root's frame.
  const std::string_view axis = t.swimming.axisBone;
  if (!axis.empty() && axis != "Root") {
    const int a = s.Find(axis);
    if (a >= 0) s[a].frame = RootFrame(t);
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

std::string MaterialPath(const SpeciesTable& t, const char* part) {
  return "Species/" + std::string(t.prefix) + "/" + part;
}

// Materials and skin textures of a species, made once per store.
void AddLooks(Resources& resources, const SpeciesTable& t) {
  for (const char* part : {"Body", "Eyes"}) {
    auto m = std::make_shared<Material>("Standard");
    m->name = std::string(t.prefix) + part;
    resources.AddAsset<Material>(MaterialPath(t, part), std::shared_ptr<const Material>(std::move(m)));
  }
  for (int i = 0; i < kSkins + kEyes; ++i) {
    const std::string name = (i < kSkins ? "Skin" + std::to_string(i) : "Eyes" + std::to_string(i - kSkins));
    resources.AddAsset<Texture>(
        MaterialPath(t, name.c_str()),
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
                   {"localBounds",
                    {{"center", Vec({0, -0.2f * b.height, 0})},
                     {"extents", Vec({0.5f * b.width, 0.7f * b.height, 0.5f * b.length})}}}};
  // Every bone of the skeleton, so that what draws the skin can follow them.
  json bones = json::array();
  const std::string ownPath = s.PathOf(0) + "/";
  for (int i = 1; i < s.size(); ++i) bones.push_back("./" + s.PathOf(i).substr(ownPath.size()));
  renderer["bones"] = std::move(bones);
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
    sourceObjects.push_back(
        {{"name", name},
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

  // Fliers and swimmers get their gravity from their controllers only: a living flier hangs in
  // the air, a swimmer floats under water and is drawn down at the surface.
  const bool ownGravity = t.medium == Medium::Air || !t.swimming.axisBone.empty();
  json rigidbody = {
      {"type", "Rigidbody"}, {"mass", b.baseMass},        {"drag", 4},
      {"angularDrag", 4},    {"useGravity", !ownGravity}, {"constraints", RigidbodyConstraints::FreezeRotation}};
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
    if (const SpeciesTable* owner = FindSpecies(field.substr(0, digits));
        owner && owner->prefix == field.substr(0, digits))
      return std::string(owner->prefix) + "/" + std::string(field);
  return "Common/" + std::string(field);
}

const SpeciesTable* SpeciesOfTemplatePath(std::string_view path) {
  if (path.substr(0, kStorePrefix.size()) != kStorePrefix) return nullptr;
  path.remove_prefix(kStorePrefix.size());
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
