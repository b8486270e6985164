/*
 * Draws a mirrored view for the water surface, tints the scene when the main camera dips below it,
 * and makes splashes and ripples where creatures cross it. Start records the dry fog and light
 * direction, which the underwater effects later blend from and return to. Each physics step works
 * out how much of the screen lies under water, and that one level drives fog, background, sound
 * and light. Reflections run separately, when a camera is about to draw the surface, and trigger
 * callbacks feed the particle effects. The water material links the parts: it receives the
 * reflection texture and supplies the fog tints.
 */
#include "species/water/water_plane.h"

#include <algorithm>
#include <cmath>

#include "creature/creature.h"
#include "creature/creature_params.h"
#include "platform/audio/audio_source.h"
#include "platform/core/engine.h"
#include "platform/core/field_visitor.h"
#include "platform/core/game_object.h"
#include "platform/log/log.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigidbody.h"
#include "platform/render/camera.h"
#include "platform/render/light.h"
#include "platform/render/material.h"
#include "platform/render/render_module.h"
#include "platform/render/renderer.h"
#include "platform/render/skinned_mesh_renderer.h"
#include "platform/render/texture.h"

namespace vel {

namespace {

// Colours are blended as 8-bit colours: the inputs quantised, the blend truncated to a byte.
Color Blend(const Color& a, const Color& b, float t) {
  // The clamp lets callers pass levels far outside 0 to 1. Truncation rounds down: going from 10
  // to 20 with t at 0.25 gives 12.5, stored as 12.
  const Color32 x = ToColor32(a), y = ToColor32(b);
  const float k = Mathf::Clamp01(t);
  auto mix = [&](std::uint8_t p, std::uint8_t q) {
    return static_cast<std::uint8_t>(static_cast<float>(p) + (static_cast<float>(q) - static_cast<float>(p)) * k);
  };
  return ToColor(Color32{mix(x.r, y.r), mix(x.g, y.g), mix(x.b, y.b), mix(x.a, y.a)});
}

// Points into the render module's own settings, so writes take effect on the scene directly. Null
// without a render module, which callers must check.
RenderSettings* SceneLook(Engine& e) {
  RenderModule* r = e.GetModule<RenderModule>();
  return r ? &r->renderSettings : nullptr;
}

}  // namespace

// Covers the set-up values only. Running state such as the recorded fog, the counters and the
// submerged flag is left out and rebuilt while running.
void ZelmorWater_Professional::Visit(FieldVisitor& v) {
  v("reflectionCamera", reflectionCamera);
  v("resolution", resolution);
  v("reflectionLayers", reflectionLayers);
  v("farClipMultiplier", farClipMultiplier);
  v("enableReflection", enableReflection);
  v("baseAlpha", baseAlpha);
  v("maxDepthAlpha", maxDepthAlpha);
  v("distanceFade", distanceFade);
  v("useUnderwaterFx", useUnderwaterFx);
  v("directionalLight", directionalLight);
  v("underwaterSnd", underwaterSnd);
  v("lightCookie", lightCookie);
  v("underwaterDensity", underwaterDensity);
  v("aquaticUnderwaterDensity", aquaticUnderwaterDensity);
  v("aquaticVisibilityMultiplier", aquaticVisibilityMultiplier);
  v("aquaticCheckInterval", aquaticCheckInterval);
  v("aquaticScriptNames", aquaticScriptNames);
  v("useTagDetection", useTagDetection);
  v("aquaticCreatureTag", aquaticCreatureTag);
  v("useParticlesFx", useParticlesFx);
  v("ripples", ripples);
  v("splash", splash);
  v("splashSnd", splashSnd);
  v("reflectionFrameSkip", reflectionFrameSkip);
}

void ZelmorWater_Professional::Start() { InitializeWaterSystem(); }

void ZelmorWater_Professional::InitializeWaterSystem() {
  // The water material is the one the surface's own renderer draws with.
  if (!waterMat)
    if (const Renderer* r = gameObject().GetComponent<Renderer>()) waterMat = r->sharedMaterial();
  // These are the dry ends of the later fog blends, so they must be read before the first
  // underwater update. Running this again while submerged would record the tinted fog as the dry
  // one.
  if (RenderSettings* s = SceneLook(engine())) {
    startFogDensity = s->fogDensity;
    startFogColor = s->fogColor;
  }
  if (directionalLight) startLightDir = directionalLight->transform().forward();
  if (reflectionCamera) {
    // It never renders by itself; the window draws it into the reflection texture.
    reflectionCamera->SetEnabled(false);
    reflectionCamera->cullingMask = reflectionLayers;
  }
  UpdateWaterMaterialProperties();
  ValidateComponents();
}

// Also runs at every physics step, so a changed field reaches the material without going through a
// setter.
void ZelmorWater_Professional::UpdateWaterMaterialProperties() {
  if (!waterMat) return;
  waterMat->SetFloat("_BaseAlpha", baseAlpha);
  waterMat->SetFloat("_MaxDepthAlpha", maxDepthAlpha);
  waterMat->SetFloat("_DistanceFade", distanceFade);
}

// Only reports; nothing is switched off here. The methods that use these references test them
// again for themselves.
void ZelmorWater_Professional::ValidateComponents() {
  if (!reflectionCamera)
    Debug::LogWarning("ZelmorWater: Reflection camera not assigned. Reflections will be disabled.");
  if (!waterMat) Debug::LogError("ZelmorWater: Water material not assigned!");
  if (useUnderwaterFx && !directionalLight)
    Debug::LogWarning("ZelmorWater: Directional light not assigned. Underwater effects may not work properly.");
}

// The texture is borrowed from the render module and has to be handed back to it; dropping the
// reference alone would not do that.
void ZelmorWater_Professional::OnDestroy() {
  if (reflectionRt)
    if (RenderModule* r = engine().GetModule<RenderModule>()) r->ReleaseTemporary(reflectionRt);
  reflectionRt.reset();
}

void ZelmorWater_Professional::SetWaterVisibility(float alpha, float depthAlpha, float fade) {
  baseAlpha = alpha;
  maxDepthAlpha = depthAlpha;
  distanceFade = fade;
  UpdateWaterMaterialProperties();
}

// Out-of-range requests are pulled to the nearest limit, so a size of 2000 becomes 1024. The
// texture itself is replaced at the next reflection, when its size no longer matches.
void ZelmorWater_Professional::SetReflectionQuality(int size, int frameSkip) {
  resolution = std::clamp(size, 64, 1024);
  reflectionFrameSkip = std::clamp(frameSkip, 0, 5);
}

void ZelmorWater_Professional::SetAquaticVisibility(float density, float visibilityMultiplier) {
  aquaticUnderwaterDensity = density;
  aquaticVisibilityMultiplier = visibilityMultiplier;
}

// ------------------------------------------------------------------ reflection

Matrix4x4 ZelmorWater_Professional::CalculateReflectionMatrix(const Vector3& n, float d) {
  // Mirrors a point across the plane n·x + d = 0; n must have length 1. For level water at height
  // 3, n is (0, 1, 0) and d is -3, so the y row becomes -y + 6 and a point at height 5 lands at 1.
  Matrix4x4 m = Matrix4x4::identity;
  const float c[3] = {n.x, n.y, n.z};
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) m(i, j) = (i == j ? 1.0f : 0.0f) - 2 * c[i] * c[j];
    m(i, 3) = -2 * d * c[i];
  }
  return m;
}

void ZelmorWater_Professional::OnWillRenderObject(Camera& camera) {
  // Drawing the mirror camera can bring this callback round again. The static isRendering flag and
  // the camera comparison stop that recursion, the flag across all water surfaces at once.
  if (!enableReflection || isRendering || !reflectionCamera || !waterMat || &camera == reflectionCamera.get()) return;
  if (reflectionFrameSkip >= 1) {
    // Counts callbacks, not frames, so several cameras share the count. A setting of 3 draws on
    // every third call; 0 and 1 both draw on every call.
    if (++frameCounter < reflectionFrameSkip) return;
    frameCounter = 0;
  }
  RenderReflection(camera);
}

// Returns true only once a new image has been drawn and given to the material; otherwise the
// material keeps the texture it had.
bool ZelmorWater_Professional::RenderReflection(Camera& camera) {
  RenderModule* render = engine().GetModule<RenderModule>();
  if (!render || !reflectionCamera || !waterMat || &camera == reflectionCamera.get()) {
    Debug::LogWarningOnce(this, "water:no-reflection",
                          "ZelmorWater: no reflection camera, material or renderer; the reflection is skipped");
    return false;
  }
  // The texture is kept from call to call and exchanged only when the resolution changes, the old
  // one being returned first.
  if (!reflectionRt || reflectionRt->width != resolution || reflectionRt->height != resolution) {
    if (reflectionRt) render->ReleaseTemporary(reflectionRt);
    reflectionRt = render->GetTemporary(resolution, resolution, 24, RenderTextureFormat::ARGB32);
    reflectionRt->name = "WaterReflection";
  }
  // The destructor clears the flag on every way out, including the early return below; a flag left
  // set would block all later reflections.
  struct Rendering {
    Rendering() { isRendering = true; }
    ~Rendering() { isRendering = false; }
  } rendering;
  const Vector3 n = transform().up(), p = transform().position();
  SetupReflectionCamera(camera, CalculateReflectionMatrix(n, -Vector3::Dot(n, p)), n, p);
  Camera& mirror = *reflectionCamera;
  const Vector2 size{mirror.rect.width, mirror.rect.height};
  // A mirror camera that doesn't fill the whole target is not drawn. The tolerance is on the
  // squared length, so 1e-10 allows a difference of about 0.00001.
  if ((size - Vector2(1, 1)).sqrMagnitude() >= 1e-10f) return false;
  // The mirror turns the faces' winding around.
  const bool culling = render->invertCulling;
  render->invertCulling = !culling;
  mirror.Render();
  // Restores the saved value rather than false, since the setting is shared and may already have
  // been inverted.
  render->invertCulling = culling;
  waterMat->SetTexture("_ReflectionRT", reflectionRt);
  return true;
}

// Everything specific to the mirror has to be set after CopyFrom, which would overwrite it with
// the viewing camera's values.
void ZelmorWater_Professional::SetupReflectionCamera(Camera& current, const Matrix4x4& reflection, const Vector3& n,
                                                     const Vector3& p) {
  Camera& r = *reflectionCamera;
  r.SetEnabled(false);
  const Matrix4x4 view = current.worldToCameraMatrix();
  Vector3 cn = view.MultiplyVector(n);
  cn = cn.magnitude() > 1e-5f ? cn.normalized() : Vector3::zero;
  // The near plane lies on the surface itself, so nothing below the water shows.
  const Vector3 cp = view.MultiplyPoint(p);
  r.CopyFrom(current);
  r.SetEnabled(false);
  r.farClipPlane = current.farClipPlane * farClipMultiplier;
  r.cullingMask = reflectionLayers;
  r.targetTexture = reflectionRt;
  r.transform().SetPosition(current.transform().position());
  r.transform().SetRotation(current.transform().rotation());
  // Applied right to left: a world point is first mirrored across the water, then seen from the
  // current camera.
  r.SetWorldToCameraMatrix(view * reflection);
  // Mirroring turns the surface normal round but leaves points on the surface in place, so the
  // clip plane uses -cn with the same point. Its value, -cn·x + cn·cp, is zero at cp.
  r.SetProjectionMatrix(current.CalculateObliqueMatrix(Vector4(-cn, Vector3::Dot(cn, cp))));
}

// ------------------------------------------------------------------ underwater

void ZelmorWater_Professional::FixedUpdate() {
  UpdateUnderwaterEffects();
  UpdateWaterMaterialProperties();
}

void ZelmorWater_Professional::UpdateUnderwaterEffects() {
  // The view the effect belongs to is the player's: the main camera. No camera is rendering
  // during the physics step.
  RenderModule* render = engine().GetModule<RenderModule>();
  Camera* camera = render ? render->mainCamera() : nullptr;
  if (!useUnderwaterFx || !camera) return;
  // Finding the creature means searching the scene, so the last answer is kept between checks. An
  // interval of 30 searches on every 30th step, and 1 or less on each step.
  if (++aquaticCheckCounter >= aquaticCheckInterval) {
    CheckForAquaticCreature();
    aquaticCheckCounter = 0;
  }
  screenWaterY = CalculateScreenWaterLevel(*camera);
  ApplyUnderwaterEffects(*camera);
}

// Gives the share of the screen height under water: 0 with the surface at the bottom edge, 1 at
// the top. With the bottom at height 1, the top at 3 and the surface at 2, (1 - 2) / (1 - 3) is
// 0.5. Values beyond 0 to 1 tell how far the surface is past an edge, which the colour blends use
// as depth.
float ZelmorWater_Professional::CalculateScreenWaterLevel(const Camera& camera) const {
  const float z = camera.nearClipPlane;
  const float bl = camera.ViewportToWorldPoint({0, 0, z}).y, br = camera.ViewportToWorldPoint({1, 0, z}).y;
  const float tl = camera.ViewportToWorldPoint({0, 1, z}).y, tr = camera.ViewportToWorldPoint({1, 1, z}).y;
  const float bottom = std::min(bl, br), top = std::min(tl, tr), surface = transform().position().y;
  // Looking straight up or down the near plane is level: all of it is on one side.
  if (std::fabs(bottom - top) < 1e-6f) return bottom < surface ? 16.0f : -16.0f;
  return Mathf::Clamp((bottom - surface) / (bottom - top), -16.0f, 16.0f);
}

void ZelmorWater_Professional::ApplyUnderwaterEffects(Camera& camera) {
  if (!waterMat) return;
  RenderSettings* scene = SceneLook(engine());
  if (!scene) return;
  const Color water = waterMat->GetColor("_Col"), reef = waterMat->GetColor("_ReefCol");
  // The brightened water colour takes over slowly: half way at a level of 2 and fully at 4, when
  // the surface is well above the view.
  Color deep = Blend(reef, Color(water.r * 1.5f, water.g * 1.5f, water.b * 1.5f, water.a * 1.5f), screenWaterY * 0.25f);
  float density = underwaterDensity;
  if (isControllingAquatic) {
    // A swimming player sees a weaker tint near the surface. At level 1 only 30 percent of the
    // deep colour is used, and the full colour is reached a little past 3.3.
    deep = Blend(startFogColor, deep, screenWaterY * 0.3f);
    density = aquaticUnderwaterDensity;
  }
  // At level 0 or below both blends give the starting values, so leaving the water restores the
  // fog with no separate reset.
  scene->fogColor = Blend(startFogColor, deep, screenWaterY);
  scene->fogDensity = startFogDensity + (density - startFogDensity) * Mathf::Clamp01(screenWaterY);
  camera.backgroundColor = scene->fogColor;
  // The flag makes each change run once per crossing, when the surface passes the middle of the
  // screen. The lighting comes last so that it already follows the new state.
  if (screenWaterY > 0.5f && !isUnderwater) EnterUnderwater(camera);
  if (screenWaterY <= 0.5f && isUnderwater) ExitUnderwater(camera);
  if (isUnderwater) UpdateUnderwaterLighting();
}

void ZelmorWater_Professional::EnterUnderwater(Camera& camera) {
  isUnderwater = true;
  if (underwaterSnd && !underwaterSnd->isPlaying()) underwaterSnd->Play();
  camera.clearFlags = CameraClearFlags::SolidColor;
  // The light points straight down, which is parallel to the usual up direction, so forward is
  // given as the up hint to keep the rotation defined.
  if (directionalLight)
    directionalLight->transform().SetRotation(Quaternion::LookRotation(Vector3::down, Vector3::forward));
}

void ZelmorWater_Professional::ExitUnderwater(Camera& camera) {
  isUnderwater = false;
  if (underwaterSnd && underwaterSnd->isPlaying()) underwaterSnd->Stop();
  camera.clearFlags = CameraClearFlags::Skybox;
  if (directionalLight) {
    // A zero direction means none was recorded at the start, so the light keeps its present
    // rotation.
    if (startLightDir.sqrMagnitude() > 0)
      directionalLight->transform().SetRotation(Quaternion::LookRotation(startLightDir));
    directionalLight->cookie.reset();
  }
}

void ZelmorWater_Professional::UpdateUnderwaterLighting() {
  if (!directionalLight || lightCookie.empty()) return;
  const double n = static_cast<double>(lightCookie.size());
  // Steps through the textures 16 times a second and starts over at the end. With 10 of them, a
  // time of 2.6 gives 41.6, the remainder 1.6, and so texture 1.
  const auto frame = static_cast<size_t>(std::fmod(engine().time().fixedTime * 16, n));
  directionalLight->cookie = lightCookie[std::min(frame, lightCookie.size() - 1)].ptr;
}

void ZelmorWater_Professional::CheckForAquaticCreature() {
  // Cleared before searching, so a player who has changed or gone leaves no old pointer or state
  // behind.
  currentControlledCreature = nullptr;
  isControllingAquatic = false;
  if (useTagDetection) {
    // In this mode the tag alone makes the local player's creature aquatic; its swimming and
    // flying abilities are not consulted.
    for (GameObject* g : engine().FindGameObjectsWithTag(aquaticCreatureTag))
      if (Creature* c = g->GetComponent<Creature>(); c && c->isLocalPlayer) {
        currentControlledCreature = c;
        isControllingAquatic = true;
        return;
      }
    return;
  }
  for (Creature* c : engine().FindObjectsOfType<Creature>()) {
    if (!c->isLocalPlayer) continue;
    currentControlledCreature = c;
    // A swimmer that can't fly counts even on land, while one that also flies counts only in or on
    // the water. A name match overrides both.
    isControllingAquatic = (c->canSwim && !c->canFly) || (c->canSwim && c->canFly && (c->isInWater || c->isOnWater)) ||
                           IsAquaticCreatureByName(std::string(c->typeName()));
    return;
  }
}

// Matches part of the name and respects case, so "Mosa" accepts "MosaLP". Empty entries are
// skipped because an empty string is found in every name.
bool ZelmorWater_Professional::IsAquaticCreatureByName(const std::string& name) const {
  return std::any_of(aquaticScriptNames.begin(), aquaticScriptNames.end(),
                     [&](const std::string& s) { return !s.empty() && name.find(s) != std::string::npos; });
}

// Prints the result of the latest periodic check without making a new one, so it can lag behind
// the creatures listed.
void ZelmorWater_Professional::DebugCreatureDetection() {
  const auto creatures = engine().FindObjectsOfType<Creature>();
  Debug::Log("=== ZelmorWater Debug Criaturas ===");
  Debug::Log("Total criaturas encontradas: {0}", static_cast<int>(creatures.size()));
  for (const Creature* c : creatures)
    Debug::Log("Criatura: {0}, Controlada: {1}, CanSwim: {2}, CanFly: {3}", std::string(c->typeName()),
               c->isLocalPlayer, c->canSwim, c->canFly);
  Debug::Log("Controlando acuático: {0}", isControllingAquatic);
  Debug::Log("Densidad actual: {0}", isControllingAquatic ? aquaticUnderwaterDensity : underwaterDensity);
}

// ------------------------------------------------------------------ creatures crossing

void ZelmorWater_Professional::OnTriggerEnter(Collider& other) {
  if (useParticlesFx) WaterParticleFX(other, Crossing::Enter);
}
void ZelmorWater_Professional::OnTriggerStay(Collider& other) {
  if (useParticlesFx) WaterParticleFX(other, Crossing::Stay);
}
void ZelmorWater_Professional::OnTriggerExit(Collider& other) {
  if (useParticlesFx) WaterParticleFX(other, Crossing::Exit);
}

void ZelmorWater_Professional::WaterParticleFX(Collider& other, Crossing crossing) {
  // One timer serves all colliders and advances with each callback, including those that end up
  // producing nothing.
  particleTimer += engine().time().fixedDeltaTime;
  GameObject& root = other.transform().root().gameObject();
  Creature* c = root.GetComponent<Creature>();
  if (!root.GetComponent<Rigidbody>() || !root.CompareTag("Creature") || !c) return;
  const float surface = transform().position().y;
  // Written before the visibility and movement tests, so creatures that get no effect still learn
  // the height of the surface.
  c->waterY = surface;
  if (!c->isVisible) return;
  // Spaces out the ripples of a creature staying in the water: a loop of 23 asks for 3 on the
  // timer. Entering and leaving never wait.
  if (crossing == Crossing::Stay && particleTimer < static_cast<float>(c->loop % 10)) return;
  if (c->rend.empty() || !c->rend[0]) return;
  const Renderer& body = *c->rend[0].get();
  const Vector3 at = other.transform().position();
  // The surface must cut through the body's bounds at the collider's position; a creature wholly
  // above or below it leaves no mark.
  if (!body.bounds().Contains({at.x, surface, at.z})) return;
  const int move = c->anm ? c->anm->GetInteger(CreatureParam::Move) : 0;
  // A motionless creature makes no effect unless it is hovering, jumping or attacking.
  if (move == 0 && !(c->canFly && c->isOnLevitation) && !c->onJump && !c->onAttack) return;
  // Walking in or out on foot gives silent ripples; the splash and its sound are for crossings by
  // swimming, jumping or flying.
  const bool wading = c->isOnGround && !c->onJump;
  const bool splashes = crossing != Crossing::Stay && !wading;
  if (splashes) PlaySplashAudio(root);
  SpawnWaterParticle(splashes ? splash : ripples, body, c->waterY);
  particleTimer = 0;
}

void ZelmorWater_Professional::PlaySplashAudio(GameObject& root) {
  // The creature's own audio sources: its body source is the second.
  const Creature* c = root.GetComponent<Creature>();
  if (!c || c->source.size() < 2 || !c->source[1] || !splashSnd) return;
  const auto& sources = c->source;
  Random& random = engine().random();
  sources[1]->pitch = random.Range(0.5f, 0.75f);
  sources[1]->PlayOneShot(splashSnd, random.Range(0.5f, 0.75f));
}

void ZelmorWater_Professional::SpawnWaterParticle(const Asset<GameObject>& effect, const Renderer& renderer,
                                                  float waterY) {
  if (!effect) return;
  const Bounds b = renderer.bounds();
  // Lifted by 0.01 so that the effect doesn't lie in the same plane as the water.
  GameObject& fx = engine().Instantiate(*effect.get(), {b.center.x, waterY + 0.01f, b.center.z}, Quaternion::identity);
  // The effect grows with the creature: bounds 5 long give a scale of 0.5 on that axis. The copy
  // removes itself after 3 seconds, so nobody has to keep track of it.
  fx.transform().SetLocalScale(b.size() / 10);
  engine().Destroy(&fx, 3);
}

}  // namespace vel
