/*
 * These tests pin down how renderers share or copy materials, how a material stores its
 * properties, and how textures, materials and scene objects load from files. The renderer tests
 * work on cubes built by the render fixture and tell shared from copied materials by comparing
 * pointers. The file tests use their own fixture: each writes small assets into a scratch
 * directory and loads them through the engine's resources by a path without folder or extension.
 * Failed loads are checked twice, by the null result and by the captured error log.
 */
#include "platform/log/log.h"
#include "platform/render/light.h"
#include "render_fixture.h"

namespace vel {
namespace {

using Materials = RenderTest;

// Renderer A gets three slots with an empty one in the middle, and B shares the same two materials
// without asking for copies. Whatever is done to A's copies must show up neither in the originals
// nor in B.
TEST_F(Materials, InstanceCopiesLeaveTheSharedMaterialAlone) {
  auto body = std::make_shared<Material>();
  body->name = "Body";
  body->SetColor(Color::green);
  auto eyes = std::make_shared<Material>();
  eyes->name = "Eyes";
  MeshRenderer& a = MakeCube(Vector3::zero, "A");
  MeshRenderer& b = MakeCube(Vector3::zero, "B");
  a.SetSharedMaterials({body, nullptr, eyes});
  b.SetSharedMaterials({body, eyes});

  // Calling materials() is what makes the copies: each filled slot now points to a new material,
  // while the slot count and the position of the empty slot stay as they were.
  auto own = a.materials();
  ASSERT_EQ(own.size(), 3u);
  EXPECT_NE(own[0], body);
  EXPECT_EQ(own[1], nullptr);  // empty slots stay empty
  EXPECT_NE(own[2], eyes);
  EXPECT_EQ(own[0]->name, "Body (Instance)");
  EXPECT_EQ(own[0]->color(), Color::green);  // a copy of the properties

  auto skin = std::make_shared<Texture2D>("Skin2", 4, 4);
  own[0]->SetColor(Color::red);
  own[0]->SetMainTexture(skin);
  // The original Eyes never had this property, so setting it on the copy also shows that the set
  // of property names is separate, not just the values.
  own[2]->SetFloat("_Glow", 3);
  EXPECT_EQ(body->color(), Color::green);
  EXPECT_EQ(body->mainTexture(), nullptr);
  EXPECT_FALSE(eyes->HasProperty("_Glow"));
  EXPECT_EQ(b.sharedMaterial(), body);
  EXPECT_EQ(b.sharedMaterials()[1], eyes);

  // Later calls return the same copies, and the shared view now shows them.
  EXPECT_EQ(a.materials()[0], own[0]);
  EXPECT_EQ(a.material(), own[0]);
  EXPECT_EQ(a.sharedMaterial(), own[0]);
  EXPECT_EQ(a.material()->mainTexture(), skin);
  EXPECT_TRUE(a.hasInstanceMaterials());
  EXPECT_FALSE(b.hasInstanceMaterials());

  // Assigning a shared material makes that slot shared again; the next call copies it alone.
  a.SetSharedMaterial(body);
  EXPECT_EQ(a.sharedMaterial(), body);
  // Slot 0 holds the shared body again, so this call makes a fresh copy for it, different from the
  // first one. Slot 2 was not reassigned and keeps its earlier copy, with any edits made to it.
  auto again = a.materials();
  EXPECT_NE(again[0], body);
  EXPECT_NE(again[0], own[0]);
  EXPECT_EQ(again[2], own[2]);
}

// Instantiating an object keeps its renderer on the same shared material and its filter on the
// same mesh. The first material() call on either renderer then makes that renderer's own copy, so
// turning the clone blue leaves both the shared material and the original white.
TEST_F(Materials, InstantiatedRenderersGetTheirOwnCopies) {
  auto shared = std::make_shared<Material>();
  MeshRenderer& original = MakeCube(Vector3::zero);
  original.SetSharedMaterial(shared);
  GameObject& copy = engine.Instantiate(original.gameObject());
  MeshRenderer* r = copy.GetComponent<MeshRenderer>();
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->sharedMaterial(), shared);
  r->material()->SetColor(Color::blue);
  EXPECT_EQ(shared->color(), Color::white);
  EXPECT_EQ(original.material()->color(), Color::white);
  ASSERT_NE(copy.GetComponent<MeshFilter>(), nullptr);
  EXPECT_EQ(copy.GetComponent<MeshFilter>()->sharedMesh(), original.GetComponent<MeshFilter>()->sharedMesh());
}

// Covers the property table of a single material: the two properties present from the start,
// neutral reads of absent names, a round trip for each value type, and the two ways of copying.
TEST(Material, PropertiesByName) {
  Material m("Custom/Water");
  EXPECT_TRUE(m.HasProperty("_Color"));
  EXPECT_TRUE(m.HasProperty("_MainTex"));
  EXPECT_EQ(m.color(), Color::white);
  EXPECT_FALSE(m.HasProperty("_BaseAlpha"));
  // Absent properties read as neutral values.
  EXPECT_EQ(m.GetFloat("_BaseAlpha"), 0.0f);
  EXPECT_EQ(m.GetColor("_Col"), Color::clear);
  EXPECT_EQ(m.GetVector("_Wind"), Vector4::zero);
  EXPECT_EQ(m.GetTexture("_ReflectionRT"), nullptr);

  auto rt = std::make_shared<RenderTexture>(512, 512, 24);
  m.SetFloat("_BaseAlpha", 0.4f);
  m.SetInt("_Mode", 3);
  m.SetColor("_Col", Color(0.1f, 0.2f, 0.3f, 1));
  m.SetVector("_Wind", {1, 0, 2, 0});
  m.SetTexture("_ReflectionRT", rt);
  m.SetTextureScale("_MainTex", {2, 3});
  EXPECT_FLOAT_EQ(m.GetFloat("_BaseAlpha"), 0.4f);
  EXPECT_EQ(m.GetInt("_Mode"), 3);
  EXPECT_EQ(m.GetColor("_Col"), Color(0.1f, 0.2f, 0.3f, 1));
  EXPECT_EQ(m.GetVector("_Wind"), Vector4(1, 0, 2, 0));
  EXPECT_EQ(m.GetTexture("_ReflectionRT"), rt);
  EXPECT_EQ(m.mainTextureScale(), Vector2(2, 3));
  for (const char* p : {"_BaseAlpha", "_Mode", "_Col", "_Wind", "_ReflectionRT"}) EXPECT_TRUE(m.HasProperty(p)) << p;

  // The copy has its own property table, so the later changes to m do not reach it. Textures are
  // held by pointer: the copy still returns the same render texture after m has dropped it.
  Material copy(m);
  m.SetFloat("_BaseAlpha", 0.9f);
  m.SetTexture("_ReflectionRT", nullptr);
  EXPECT_FLOAT_EQ(copy.GetFloat("_BaseAlpha"), 0.4f);
  EXPECT_EQ(copy.GetTexture("_ReflectionRT"), rt);
  EXPECT_EQ(copy.shader, "Custom/Water");

  Material other("Standard");
  // Unlike copy construction, this takes over the properties but leaves the target's shader, so
  // other stays on Standard.
  other.CopyPropertiesFromMaterial(copy);
  EXPECT_EQ(other.shader, "Standard");
  EXPECT_FLOAT_EQ(other.GetFloat("_BaseAlpha"), 0.4f);
}

// An engine whose asset root is a scratch directory. The member order matters: scratch must be
// built before engine, because Settings() reads its root while engine is being constructed, and it
// is destroyed after engine, so the directory outlives the engine.
class AssetFiles : public testing::Test {
protected:
  AssetFiles() : engine(Settings()) { RegisterRender(engine); }
  EngineSettings Settings() {
    EngineSettings s;
    s.assetRoot = scratch.root();
    return s;
  }
  ScratchAssets scratch;
  Engine engine;
};

// Builds the first 29 bytes of a PNG: the signature, the IHDR chunk's length and type, and its 13
// data bytes. No checksum or pixel data follows, so a test using this depends on the size being
// read from the header alone.
std::string PngHeader(unsigned w, unsigned h) {
  std::string s = "\x89PNG\r\n\x1a\n";
  // The explicit length is needed because the literal starts with NUL bytes, which would otherwise
  // end the string at once.
  s += std::string("\0\0\0\x0dIHDR", 8);
  // PNG stores sizes as four bytes, highest first: 128 becomes 00 00 00 80.
  for (unsigned v : {w, h})
    for (int shift = 24; shift >= 0; shift -= 8) s += static_cast<char>((v >> shift) & 0xff);
  // Bit depth 8 and colour type 6 (RGBA), then compression, filter and interlace methods, all
  // zero.
  s += std::string("\x08\x06\0\0\0", 5);
  return s;
}

TEST_F(AssetFiles, TexturesAndMaterialsLoadByPath) {
  scratch.Write("Textures/Rex/Skin0.json", R"({ "width": 2, "height": 1, "filterMode": "Point",
                                               "pixels": ["#FF0000", "#00FF00"] })");
  scratch.Write("Textures/Rex/Eyes3.png", PngHeader(128, 64));
  scratch.Write("Materials/Rex/Body.json", R"({ "shader": "Custom/Skin", "color": "#808080",
      "mainTexture": "Rex/Skin0", "textures": { "_EyeTex": "Rex/Eyes3" },
      "floats": { "_Glossiness": 0.25 }, "vectors": { "_Wind": [1, 2, 3, 4] } })");
  Resources& res = engine.resources();
  auto skin = res.LoadAsset<Texture2D>("Rex/Skin0");
  ASSERT_NE(skin, nullptr);
  EXPECT_EQ(skin->name, "Skin0");
  EXPECT_EQ(skin->width, 2);
  EXPECT_EQ(skin->filterMode, FilterMode::Point);
  EXPECT_EQ(skin->GetPixel(1, 0), Color::green);
  // On a 2 x 1 texture, (5, 9) clamps to (1, 0), the green pixel.
  EXPECT_EQ(skin->GetPixel(5, 9), Color::green);         // clamped to the edge
  EXPECT_EQ(res.LoadAsset<Texture>("Rex/Skin0"), skin);  // one object per path
  auto eyes = res.LoadAsset<Texture>("Rex/Eyes3");
  ASSERT_NE(eyes, nullptr);
  EXPECT_EQ(eyes->width, 128);
  EXPECT_EQ(eyes->height, 64);

  auto body = res.LoadAsset<Material>("Rex/Body");
  ASSERT_NE(body, nullptr);
  EXPECT_EQ(body->shader, "Custom/Skin");
  EXPECT_EQ(body->name, "Body");
  // The material's texture paths go through the same one-object-per-path lookup, so these are the
  // very objects loaded above.
  EXPECT_EQ(body->mainTexture(), skin);
  EXPECT_EQ(body->GetTexture("_EyeTex"), eyes);
  EXPECT_FLOAT_EQ(body->GetFloat("_Glossiness"), 0.25f);
  EXPECT_EQ(body->GetVector("_Wind"), Vector4(1, 2, 3, 4));
  EXPECT_NEAR(body->color().r, 128 / 255.0f, 1e-6f);
}

// Each bad asset is requested twice. Both requests must give null, but only the first may log, so
// a missing asset asked for again and again does not flood the log.
TEST_F(AssetFiles, MissingOrBrokenFilesGiveNullAndOneErrorEach) {
  scratch.Write("Textures/Bad.json", R"({ "width": 0, "height": 4 })");
  scratch.Write("Textures/Fake.png", "not a png at all, really");
  scratch.Write("Materials/Odd.json", R"({ "shader": "X", "colour": "#fff" })");
  scratch.Write("Materials/NoTex.json", R"({ "mainTexture": "Nowhere" })");
  LogCapture log(false);
  Resources& res = engine.resources();
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(res.LoadAsset<Texture2D>("Missing/Skin"), nullptr);
    EXPECT_EQ(res.LoadAsset<Texture2D>("Bad"), nullptr);
    EXPECT_EQ(res.LoadAsset<Texture2D>("Fake"), nullptr);
    EXPECT_EQ(res.LoadAsset<Texture2D>("../escape"), nullptr);
    EXPECT_EQ(res.LoadAsset<Material>("Odd"), nullptr);
    EXPECT_EQ(res.LoadAsset<Material>("NoTex"), nullptr);
  }
  EXPECT_TRUE(log.ContainsSubstring(LogLevel::Error, "Texture 'Missing/Skin' could not be loaded"));
  EXPECT_TRUE(log.ContainsSubstring(LogLevel::Error, "width and height must be whole numbers"));
  EXPECT_TRUE(log.ContainsSubstring(LogLevel::Error, "not a PNG file"));
  EXPECT_TRUE(log.ContainsSubstring(LogLevel::Error, "unknown key 'colour'"));
  EXPECT_TRUE(log.ContainsSubstring(LogLevel::Error, "texture 'Nowhere' not found"));
  // Missing/Skin, Bad, Fake, ../escape, Odd, NoTex and NoTex's texture: once each, not twice.
  EXPECT_EQ(log.Count(LogLevel::Error), 7u);
}

// Loads a prefab from JSON, instantiates it, and checks that the fields of each render component
// arrive, including those of a camera on a child object.
TEST_F(AssetFiles, SceneDataSetsRenderFields) {
  scratch.Write("Materials/Rex/Body.json", R"({ "color": [1, 0, 0, 1] })");
  scratch.Write("Resources/Props/Lamp.json", R"({ "object": { "name": "Lamp", "components": [
      { "type": "MeshFilter", "mesh": "Primitives/Sphere" },
      { "type": "MeshRenderer", "materials": ["Rex/Body", null], "receiveShadows": false },
      { "type": "Light", "lightType": 1, "intensity": 2.5 } ],
    "children": [ { "name": "Eye", "tag": "MainCamera", "components": [
      { "type": "Camera", "fieldOfView": 40, "farClipPlane": 300, "clearFlags": 2, "rect": [0, 0, 0.5, 1] } ] } ] } })");
  const GameObject* t = engine.resources().Load("Props/Lamp");
  ASSERT_NE(t, nullptr) << engine.resources().lastError();
  GameObject& lamp = engine.Instantiate(*t);
  auto* r = lamp.GetComponent<MeshRenderer>();
  ASSERT_NE(r, nullptr);
  // The null entry counts as a slot, so the renderer has two materials.
  ASSERT_EQ(r->materialCount(), 2);
  EXPECT_EQ(r->sharedMaterial()->color(), Color::red);
  EXPECT_FALSE(r->receiveShadows);
  // The primitive sphere is 1 unit across, so its extents are 0.5 on each axis.
  ExpectNear(r->bounds().extents, {0.5f, 0.5f, 0.5f}, 1e-4f);
  ASSERT_NE(lamp.GetComponent<Light>(), nullptr);
  EXPECT_EQ(lamp.GetComponent<Light>()->type, LightType::Directional);
  EXPECT_FLOAT_EQ(lamp.GetComponent<Light>()->intensity, 2.5f);
  Camera* cam = lamp.GetComponentInChildren<Camera>();
  ASSERT_NE(cam, nullptr);
  EXPECT_FLOAT_EQ(cam->fieldOfView, 40);
  EXPECT_FLOAT_EQ(cam->farClipPlane, 300);
  EXPECT_EQ(cam->clearFlags, CameraClearFlags::SolidColor);
  // The rect covers half the screen's width, so 640 pixels corresponds to a screen 1280 wide.
  EXPECT_EQ(cam->pixelWidth(), 640);
  EXPECT_EQ(engine.GetModule<RenderModule>()->mainCamera(), cam);
}

}  // namespace
}  // namespace vel
