// The minimap on the local player's dinosaur: the map picture moves so that the player stays in
// the centre and turns so that straight ahead is up; it runs only on the local player's creature.
#include <gtest/gtest.h>

#include <cmath>

#include "creature/creature.h"
#include "platform/core/game_object.h"
#include "platform/core/transform.h"
#include "platform/log/log.h"
#include "platform/math/quaternion.h"
#include "platform/render/camera.h"
#include "platform/render/render_module.h"
#include "platform/ui/rect_transform.h"
#include "rooms/minimap_centered.h"
#include "rooms/minimap_picture.h"
#include "rooms/minimap_references.h"
#include "screens_world.h"

namespace vel::test {
namespace {

struct MinimapWorld : ScreensWorld {
  struct Options {
    bool local = true;
    std::string tag = "Creature";
    bool references = true;
    bool creature = true;
  };
  explicit MinimapWorld(Options o) {
    if (o.references) refs = &MakeReferences("Refs");
    GameObject& dino = Object("Dino");
    dino.SetTag(o.tag);
    if (o.creature) dino.AddComponent<Creature>().isLocalPlayer = o.local;
    minimap = &dino.AddComponent<MinimapCentered>();
    Frames(1);
  }
  MinimapReferences& MakeReferences(const std::string& name) {
    MinimapReferences& r = Object(name).AddComponent<MinimapReferences>();
    r.playerIcon = &Object(name + "Icon").AddComponent<RectTransform>();
    RectTransform& map = Object(name + "Map").AddComponent<RectTransform>();
    map.SetSizeDelta({100, 100});
    r.mapBackground = &map;
    GameObject& area = Object(name + "Area");
    area.transform().SetPosition({10, 0, 20});
    GameObject& end = Object(name + "End");
    end.transform().SetParent(&area.transform());
    end.transform().SetLocalPosition({200, 0, 200});
    r.map3dParent = &area.transform();
    r.map3dEnd = &end.transform();
    return r;
  }
  // Where a point of the map picture (its own coordinates) shows, relative to the icon.
  Vector2 OnScreen(Vector2 mapPoint) const {
    const RectTransform& map = *minimap->mapBackground;
    const Vector3 turned = map.transform().localRotation() * Vector3{mapPoint.x, mapPoint.y, 0};
    return map.anchoredPosition() + Vector2{turned.x, turned.y};
  }
  // The map point of a world position: the picture spans the map area at width x mapScale.
  Vector2 MapPoint(Vector3 world) const {
    const float w = 100 * minimap->mapScale;
    return {w * (world.x - 10) / 200, w * (world.z - 20) / 200};
  }
  void Place(Vector3 position, float yaw) {
    Transform& t = minimap->transform();
    t.SetPosition(position);
    t.SetRotation(Quaternion::Euler(0, yaw, 0));
    Frames(1);
  }
  MinimapReferences* refs = nullptr;
  MinimapCentered* minimap = nullptr;
};

TEST(Minimap, ThePictureMovesSoThatThePlayerStaysInTheCentre) {
  struct Case {
    Vector3 position;
    Vector2 anchored;  // without turning
  };
  // Half-way across an area 200 wide with a picture 100 x 2 wide: 100 to the left and down.
  for (const Case& c :
       {Case{{110, 0, 120}, {-100, -100}}, Case{{10, 0, 20}, {0, 0}}, Case{{60, 5, 220}, {-50, -200}}}) {
    MinimapWorld w({});
    w.minimap->rotateMap = false;
    w.Place(c.position, 30);
    EXPECT_NEAR(w.minimap->mapBackground->anchoredPosition().x, c.anchored.x, 1e-3f);
    EXPECT_NEAR(w.minimap->mapBackground->anchoredPosition().y, c.anchored.y, 1e-3f);
    EXPECT_NEAR(w.minimap->mapBackground->transform().localRotation().eulerAngles().z, 0, 1e-3f);
  }
  // An area of no width along x: the picture never moves sideways.
  const MinimapCentered::Placement flat = MinimapCentered::Place({50, 0, 100}, {0, 0, 200}, 200, 0, false);
  EXPECT_EQ(flat.anchoredPosition.x, 0);
  EXPECT_NEAR(flat.anchoredPosition.y, -100, 1e-3f);
}

TEST(Minimap, ThePictureTurnsAboutThePlayerSoThatAheadIsUp) {
  MinimapWorld w({});
  const Vector3 at{90, 0, 130};
  for (float yaw : {0.0f, 45.0f, 90.0f, 180.0f, 250.0f}) {
    SCOPED_TRACE(yaw);
    w.Place(at, yaw);
    const Vector2 self = w.OnScreen(w.MapPoint(at));
    EXPECT_NEAR(self.x, 0, 1e-3f);
    EXPECT_NEAR(self.y, 0, 1e-3f);
    // A landmark 20 m straight ahead shows straight above the icon, one to the right to its right.
    const float r = yaw * Mathf::Deg2Rad;
    const Vector3 forward{std::sin(r), 0, std::cos(r)}, right{std::cos(r), 0, -std::sin(r)};
    const Vector2 ahead = w.OnScreen(w.MapPoint(at + forward * 20));
    EXPECT_NEAR(ahead.x, 0, 1e-3f);
    EXPECT_NEAR(ahead.y, 20, 1e-3f);
    const Vector2 side = w.OnScreen(w.MapPoint(at + right * 20));
    EXPECT_NEAR(side.x, 20, 1e-3f);
    EXPECT_NEAR(side.y, 0, 1e-3f);
  }
}

TEST(Minimap, RunsOnlyOnTheLocalPlayersCreatureWithTheSceneReferences) {
  struct Case {
    const char* what;
    MinimapWorld::Options options;
    bool enabled;
    LogLevel level;
    std::string line;  // a line the start writes (a fragment); empty: none at all
  };
  const std::vector<Case> cases = {
      {"local player", {}, true, LogLevel::Info, "Minimap activado para el jugador local: Dino"},
      {"another creature", {.local = false}, false, LogLevel::Info, ""},
      {"other tag", {.tag = "Player"}, false, LogLevel::Warning, "'Creature'"},
      {"no references", {.references = false}, false, LogLevel::Error, "MinimapReferences"},
      {"no creature", {.creature = false}, false, LogLevel::Error, "no tiene componente Creature"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    LogCapture log(false);
    MinimapWorld w(c.options);
    EXPECT_EQ(w.minimap->enabled(), c.enabled);
    if (c.line.empty())
      EXPECT_FALSE(log.ContainsSubstring("[Minimap]") || log.ContainsSubstring("Minimap activado"));
    else
      EXPECT_TRUE(log.ContainsSubstring(c.level, c.line));
  }
}

TEST(Minimap, TheKeptReferencesGiveWayOnlyOnceTheirSceneIsGone) {
  MinimapWorld w({});
  // Held weakly: the second one may already be freed when it is looked at.
  Ref<MinimapReferences> second(&w.MakeReferences("Second"));
  w.Frames(1);
  EXPECT_EQ(MinimapReferences::Instance(*w.engine), w.refs);
  EXPECT_TRUE(!second || second->gameObject().destroyRequested() || second->destroyRequested());

  // The first one's picture is gone (its scene was left): the next scene's instance takes over.
  w.engine->Destroy(&w.refs->mapBackground->gameObject());
  w.Frames(1);
  MinimapReferences* third = &w.MakeReferences("Third");
  w.Frames(1);
  EXPECT_EQ(MinimapReferences::Instance(*w.engine), third);
}

// The valley is drawn once into the named texture the map picture shows, by a camera that takes
// no part in the frames after.
TEST(Minimap, ThePictureOfTheValleyIsDrawnOnceIntoTheNamedTexture) {
  ScreensWorld w;
  RegisterRender(*w.engine);
  RenderModule& render = *w.engine->GetModule<RenderModule>();
  GameObject& g = w.Object("MinimapCamera");
  Camera& camera = g.AddComponent<Camera>();
  camera.SetEnabled(false);
  camera.targetTextureName = "Minimap";
  camera.targetTextureSize = 128;
  g.AddComponent<MinimapPicture>();
  const auto drawnBy = [&] {
    int n = 0;
    for (const RenderedView& view : render.lastFrame()) n += view.camera.get() == &camera;
    return n;
  };
  w.engine->Step(0.02f);
  ASSERT_EQ(render.namedTextures().size(), 1u);
  EXPECT_EQ(camera.targetTexture, render.namedTextures().front());
  EXPECT_EQ(camera.targetTexture->width, 128);
  EXPECT_EQ(drawnBy(), 1);
  w.engine->Step(0.02f);
  EXPECT_EQ(drawnBy(), 0);
  EXPECT_EQ(render.NamedTexture("Minimap", 64, 64), camera.targetTexture);  // one texture per name
}

}  // namespace
}  // namespace vel::test
