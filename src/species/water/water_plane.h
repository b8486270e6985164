#pragma once
// The component of a scene's water surface: a flat object whose position gives the surface
// height and whose up axis is its normal, with a trigger volume round it. It feeds the water
// material its visibility settings, keeps a hand-driven reflection camera mirrored about the
// surface (with an oblique near plane on the surface, so nothing below the water shows in the
// reflection), gives the player's view an underwater look (fog, background, sun, light cookie,
// sound) when more than half of it is under the surface, and for creatures crossing its trigger
// writes their water height and raises splashes and ripples with a splash sound.

#include <memory>
#include <string>
#include <vector>

#include "platform/core/asset.h"
#include "platform/core/component.h"
#include "platform/math/color.h"
#include "platform/math/matrix4x4.h"
#include "platform/math/vector3.h"
#include "platform/render/renderer.h"

namespace vel {

class AudioClip;
class AudioSource;
class Camera;
class Collider;
class Creature;
class GameObject;
class Light;
class Material;
class RenderTexture;
class Texture;

class ZelmorWater_Professional : public Component, public WillRenderObjectReceiver {
public:
  // ---- Settings ----
  Ref<Camera> reflectionCamera;
  int resolution = 256;
  std::shared_ptr<Material> waterMat;  // the surface renderer's material unless set
  int reflectionLayers = -1;
  float farClipMultiplier = 2;
  bool enableReflection = true;
  float baseAlpha = 0.75f, maxDepthAlpha = 0.95f, distanceFade = 800;
  bool useUnderwaterFx = true;
  Ref<Light> directionalLight;
  Ref<AudioSource> underwaterSnd;
  std::vector<Asset<Texture>> lightCookie;
  float underwaterDensity = 0.02f;
  float aquaticUnderwaterDensity = 0.005f;
  float aquaticVisibilityMultiplier = 4;
  int aquaticCheckInterval = 30;
  std::vector<std::string> aquaticScriptNames{"MosaLP",         "MosasaurusLP", "PlesiLP",
                                              "PlesiosaurusLP", "IchthyLP",     "LeedsLP"};
  bool useTagDetection = false;
  std::string aquaticCreatureTag = "AquaticCreature";
  bool useParticlesFx = true;
  Asset<GameObject> ripples;
  Asset<GameObject> splash;
  Asset<AudioClip> splashSnd;
  int reflectionFrameSkip = 1;

  // ---- State ----
  std::shared_ptr<RenderTexture> reflectionRt;
  float startFogDensity = 0.001f;
  Color startFogColor{0.7f, 0.9f, 1, 1};
  Vector3 startLightDir;
  float screenWaterY = 1;
  bool isUnderwater = false;
  int aquaticCheckCounter = 0;
  bool isControllingAquatic = false;
  Ref<Creature> currentControlledCreature;
  float particleTimer = 0;
  int frameCounter = 0;
  // True while any water plane renders its reflection: the reflection camera's own draw of a
  // surface reflects nothing.
  static inline bool isRendering = false;

  void Visit(FieldVisitor& v) override;
  void Start() override;
  void FixedUpdate() override;
  void OnDestroy() override;
  void OnTriggerEnter(Collider& other) override;
  void OnTriggerStay(Collider& other) override;
  void OnTriggerExit(Collider& other) override;
  // Before a camera draws the surface: the reflection gate, then RenderReflection.
  void OnWillRenderObject(Camera& camera) override;

  void SetWaterVisibility(float baseAlpha, float maxDepthAlpha, float distanceFade);
  void EnableReflection(bool enable) { enableReflection = enable; }
  void SetReflectionQuality(int resolution, int frameSkip);
  void SetAquaticMode(bool isAquatic) { isControllingAquatic = isAquatic; }
  bool IsControllingAquatic() const { return isControllingAquatic; }
  void SetAquaticVisibility(float density, float visibilityMultiplier);
  void DebugCreatureDetection();

  // The reflection about the plane n·x + d = 0.
  static Matrix4x4 CalculateReflectionMatrix(const Vector3& normal, float distance);
  // Mirrors the reflection camera for `camera` and renders it once into the reflection texture,
  // which the material then gets as "_ReflectionRT"; true when it rendered. The window draws
  // that view into the texture before the views on the screen.
  bool RenderReflection(Camera& camera);
  // The share of the camera's near plane below the surface (0 at its bottom edge, 1 at its top).
  float CalculateScreenWaterLevel(const Camera& camera) const;

private:
  void InitializeWaterSystem();
  void UpdateWaterMaterialProperties();
  void ValidateComponents();
  void SetupReflectionCamera(Camera& current, const Matrix4x4& reflection, const Vector3& normal, const Vector3& point);
  void UpdateUnderwaterEffects();
  void CheckForAquaticCreature();
  bool IsAquaticCreatureByName(const std::string& name) const;
  void ApplyUnderwaterEffects(Camera& camera);
  void EnterUnderwater(Camera& camera);
  void ExitUnderwater(Camera& camera);
  void UpdateUnderwaterLighting();
  enum class Crossing { Enter, Stay, Exit };
  void WaterParticleFX(Collider& other, Crossing crossing);
  void PlaySplashAudio(GameObject& root);
  void SpawnWaterParticle(const Asset<GameObject>& effect, const class Renderer& renderer, float waterY);
};

}  // namespace vel
