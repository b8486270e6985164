// The invented activity feed with a seeded random source: the share and form of its messages,
// empty lists, lines entering, moving and going, one generator however often it is toggled,
// and what it says about missing settings.

#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "frontend/notificacion_movimiento.h"
#include "frontend/sistema_notificaciones_falsas.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/transform.h"
#include "platform/log/log.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_module.h"

namespace vel {
namespace {

// Sixteen steps make exactly one second, and a line moving 150 units a second advances 9.375 units
// in each.
constexpr float kStep = 0.0625f;  // exact in binary

template <class T>
bool Listed(const std::vector<T>& list, const T& value) {
  return std::find(list.begin(), list.end(), value) != list.end();
}

class ActivityFeedTest : public testing::Test {
protected:
  // The template is inactive and at half scale, and the spawn point lies off the origin, so a test
  // can tell that a copy was activated, rescaled and placed and did not just keep defaults. The
  // fixed seed makes the random draws repeat from run to run.
  ActivityFeedTest() {
    RegisterUI(engine);
    engine.random().Seed(31u);
    container = &EnsureRectTransform(engine.CreateGameObject("Strip"));
    spawn = &EnsureRectTransform(engine.CreateGameObject("Spawn", &container->transform()));
    spawn->SetAnchoredPosition({-100, 5});
    GameObject& line = engine.CreateGameObject("Line", &container->transform());
    EnsureRectTransform(line);
    line.transform().SetLocalScale({0.5f, 0.5f, 0.5f});
    engine.CreateGameObject("Label", &line.transform()).AddComponent<Text>();
    line.SetActive(false);
    templateLine = &line;
  }
  void Step(int frames = 1) {
    for (int i = 0; i < frames; ++i) engine.Step(kStep);
  }
  // The feed on an inactive object, so that the settings are in place before it is enabled.
  SistemaNotificacionesFalsas& Add(bool withSpawn = true, bool withTemplate = true, bool withContainer = true) {
    // feedObject holds only the latest feed, so a test that adds several destroys each one before
    // adding the next. No line is made until the caller activates it.
    feedObject = &engine.CreateGameObject("Feed");
    feedObject->SetActive(false);
    SistemaNotificacionesFalsas& f = feedObject->AddComponent<SistemaNotificacionesFalsas>();
    if (withSpawn) f.puntoSpawn = spawn;
    if (withTemplate) f.plantillaNotificacion = templateLine;
    if (withContainer) f.contenedor = container;
    return f;
  }
  // The lines on their way: the copies under the strip, not the hidden template or the spawn point.
  std::vector<GameObject*> Lines() const {
    std::vector<GameObject*> out;
    for (int i = 0; i < container->transform().childCount(); ++i) {
      GameObject& o = container->transform().GetChild(i)->gameObject();
      if (o.GetComponent<NotificacionMovimiento>()) out.push_back(&o);
    }
    return out;
  }

  Engine engine;
  LogCapture log{false};
  RectTransform* container = nullptr;
  RectTransform* spawn = nullptr;
  GameObject* templateLine = nullptr;
  GameObject* feedObject = nullptr;
};

// Messages are drawn straight from the inactive feed, so no lines or pauses are involved. Over
// 5000 draws a share of 0.2 has a standard deviation of about 0.006 and one of 0.6 about 0.007, so
// the 0.02 margin leaves roughly three deviations.
TEST_F(ActivityFeedTest, OneInFiveAcquiresOneInFiveEarnsAndTheRestAreEmpty) {
  SistemaNotificacionesFalsas& f = Add();
  const std::regex acquired("🦖 <color=#4CAF50>(.+)</color> ha adquirido al <b>(.+)</b>!");
  const std::regex earned("💰 <color=#FFD700>(.+)</color> ganó <b>(\\d+) monedas</b> por (.+)!");
  int acquires = 0, earns = 0, empties = 0;
  constexpr int kDraws = 5000;
  for (int i = 0; i < kDraws; ++i) {
    const std::string m = f.GenerarMensaje();
    std::smatch g;
    if (m.empty()) {
      ++empties;
    } else if (std::regex_match(m, g, acquired)) {
      ++acquires;
      EXPECT_TRUE(Listed(f.nombresUsuarios, g[1].str())) << m;
      EXPECT_TRUE(Listed(f.dinosaurios, g[2].str())) << m;
    } else if (std::regex_match(m, g, earned)) {
      ++earns;
      EXPECT_TRUE(Listed(f.nombresUsuarios, g[1].str())) << m;
      EXPECT_TRUE(Listed(f.cantidadesDinero, std::stoi(g[2].str()))) << m;
      EXPECT_TRUE(Listed(f.tiposMisiones, g[3].str())) << m;
    } else {
      ADD_FAILURE() << "unexpected message: " << m;
    }
  }
  EXPECT_NEAR(acquires / double(kDraws), 0.2, 0.02);
  EXPECT_NEAR(earns / double(kDraws), 0.2, 0.02);
  EXPECT_NEAR(empties / double(kDraws), 0.6, 0.02);
  EXPECT_EQ(f.nombresUsuarios.size(), 252u);
  EXPECT_EQ(std::set<std::string>(f.nombresUsuarios.begin(), f.nombresUsuarios.end()).size(), 252u);
}

TEST_F(ActivityFeedTest, AnEmptyListGivesEmptyMessagesAndOneWarning) {
  struct Case {
    const char* list;
    void (*empty)(SistemaNotificacionesFalsas&);
  };
  const std::vector<Case> cases = {
      {"nombresUsuarios", [](SistemaNotificacionesFalsas& f) { f.nombresUsuarios.clear(); }},
      {"dinosaurios", [](SistemaNotificacionesFalsas& f) { f.dinosaurios.clear(); }},
      {"cantidadesDinero", [](SistemaNotificacionesFalsas& f) { f.cantidadesDinero.clear(); }},
      {"tiposMisiones", [](SistemaNotificacionesFalsas& f) { f.tiposMisiones.clear(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.list);
    log.Clear();
    SistemaNotificacionesFalsas& f = Add();
    c.empty(f);
    // The two coin lists feed only the 💰 message, so emptying one leaves 🦖 messages, and emptying
    // dinosaurios leaves 💰 ones. Names are in both kinds, so without them every draw is empty.
    const bool coins = c.list == std::string("cantidadesDinero") || c.list == std::string("tiposMisiones");
    // At least one draw in five needs the emptied list, so 200 draws are all but certain to reach
    // it, about 40 times or more; the single warning below shows that repeats stay quiet.
    for (int i = 0; i < 200; ++i) {
      const std::string m = f.GenerarMensaje();
      EXPECT_TRUE(m.empty() || m.starts_with(coins ? "🦖" : "💰")) << m;
      if (c.list == std::string("nombresUsuarios")) {
        EXPECT_EQ(m, "");
      }
    }
    EXPECT_EQ(log.Count(LogLevel::Warning), 1u);
    EXPECT_TRUE(log.ContainsSubstring(LogLevel::Warning, std::string("la lista ") + c.list + " está vacía"));
    engine.Destroy(feedObject);
    Step();
  }
}

TEST_F(ActivityFeedTest, LinesEnterAtTheSpawnPointMoveRightAndAreDestroyedAfterTheirDistance) {
  SistemaNotificacionesFalsas& f = Add();
  f.distanciaDestruccion = 300;  // two seconds at 150 units a second
  feedObject->SetActive(true);
  EXPECT_TRUE(log.Contains(LogLevel::Info, "✅ Sistema de notificaciones ACTIVADO"));
  std::vector<GameObject*> lines = Lines();
  ASSERT_EQ(lines.size(), 1u);  // the first comes at once
  RectTransform& first = *lines[0]->GetComponent<RectTransform>();
  EXPECT_TRUE(lines[0]->activeSelf());
  EXPECT_FALSE(templateLine->activeSelf());
  EXPECT_EQ(first.anchoredPosition(), Vector2(-100, 5));
  EXPECT_EQ(lines[0]->transform().localScale(), Vector3::one);
  Step(16);  // one second
  EXPECT_NEAR(first.anchoredPosition().x, 50, 1e-3f);
  EXPECT_EQ(first.anchoredPosition().y, 5);
  // The reference first dangles once the line is destroyed; the weak handle turns false instead.
  const Ref<GameObject> handle(lines[0]);
  // Step 32 reaches exactly 300 units, which does not end the line yet; step 33 brings it to
  // 309.375, and -100 + 309.375 = 209.375 is logged as 209.
  Step(17);  // just past 300 units
  EXPECT_FALSE(handle);
  EXPECT_TRUE(log.ContainsSubstring(LogLevel::Info, "Notificación destruida en x = 209"));

  // Over a minute the pauses between lines stay within 2 to 4 s: 15 to 30 more lines.
  // Weak handles, not addresses: a new line may take the place of a destroyed one.
  int made = 1;
  std::vector<Ref<GameObject>> seen;
  for (int i = 0; i < 60 * 16; ++i) {
    Step();
    for (GameObject* l : Lines())
      if (std::none_of(seen.begin(), seen.end(), [&](const Ref<GameObject>& r) { return r.get() == l; })) {
        seen.emplace_back(l);
        ++made;
      }
  }
  // The count includes the first line: 1 + 15 and 1 + 30.
  EXPECT_GE(made, 16);
  EXPECT_LE(made, 31);
  EXPECT_EQ(log.Count(LogLevel::Warning) + log.Count(LogLevel::Error), 0u);
}

// Each round enables the feed twice, once by activating its object and once by the off and on
// toggle. A routine left over from the first enable would show as 2 in runningFor.
TEST_F(ActivityFeedTest, TogglingTheFeedNeverRunsTwoGenerators) {
  SistemaNotificacionesFalsas& f = Add();
  for (int i = 0; i < 3; ++i) {
    feedObject->SetActive(true);
    f.SetEnabled(false);
    f.SetEnabled(true);
    EXPECT_EQ(engine.routines().runningFor(&f), 1u);
    // Five steps are 0.3125 s, well under the shortest pause of 2 s, so no round adds a line
    // beyond the two its enables made: 3 x 2 = 6 below.
    Step(5);
    feedObject->SetActive(false);
    EXPECT_FALSE(f.generando());
    EXPECT_EQ(engine.routines().runningFor(&f), 0u);
  }
  EXPECT_TRUE(log.Contains(LogLevel::Info, "⏸️ Sistema de notificaciones DESACTIVADO"));
  // Each enable brought its first line at once; lines already made keep moving while it is off.
  const std::vector<GameObject*> lines = Lines();
  EXPECT_EQ(lines.size(), 6u);
  const float x = lines[0]->GetComponent<RectTransform>()->anchoredPosition().x;
  // Eight steps are half a second, or 75 units; the lines hang under the strip and not under the
  // feed object, so its deactivation does not stop them.
  Step(8);
  EXPECT_NEAR(lines[0]->GetComponent<RectTransform>()->anchoredPosition().x, x + 75, 1e-3f);
  EXPECT_EQ(Lines().size(), 6u);
}

TEST_F(ActivityFeedTest, MissingSettingsStopItAndALabelLessTemplateStillMoves) {
  struct Case {
    bool spawn, tpl, container;
    const char* error;
  };
  // The settings are checked in the order spawn point, template, container, and the first missing
  // one ends the check: the first case lacks all three and still logs one error.
  const std::vector<Case> cases = {
      {false, false, false, "❌ SistemaNotificacionesFalsas: falta asignar puntoSpawn"},
      {true, false, false, "❌ SistemaNotificacionesFalsas: falta asignar la plantilla de notificación"},
      {true, true, false, "❌ SistemaNotificacionesFalsas: falta asignar contenedor"},
  };
  for (const Case& c : cases) {
    log.Clear();
    Add(c.spawn, c.tpl, c.container);
    feedObject->SetActive(true);
    EXPECT_EQ(log.Count(LogLevel::Error), 1u) << c.error;
    EXPECT_TRUE(log.Contains(LogLevel::Error, c.error));
    EXPECT_FALSE(log.Contains(LogLevel::Info, "✅ Sistema de notificaciones ACTIVADO"));
    EXPECT_TRUE(Lines().empty());
    engine.Destroy(feedObject);
    Step();
  }

  log.Clear();
  // Removed at once, so the first copy already lacks a label. The template is inactive, hence the
  // true that takes inactive objects into the search.
  engine.DestroyImmediate(templateLine->GetComponentInChildren<Text>(true));
  SistemaNotificacionesFalsas& f = Add();
  // Equal bounds fix the pause at one second, which makes the time of the second line exact.
  f.tiempoMinimoEntreNotificaciones = f.tiempoMaximoEntreNotificaciones = 1;
  feedObject->SetActive(true);
  Step(16);  // the second line, one second later
  ASSERT_EQ(Lines().size(), 2u);
  // This error comes once for each line made, unlike the empty-list warning, which is not
  // repeated.
  EXPECT_EQ(log.Count(LogLevel::Error), 2u);
  EXPECT_TRUE(log.Contains(LogLevel::Error,
                           "❌ SistemaNotificacionesFalsas: la plantilla de notificación no tiene un componente Text"));
  EXPECT_GT(Lines()[0]->GetComponent<RectTransform>()->anchoredPosition().x, 0);
}

}  // namespace
}  // namespace vel
