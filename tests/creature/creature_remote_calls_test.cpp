// The creature core's two remote calls on every networked copy of a creature, three devices
// in one process over the loopback service.
#include <gtest/gtest.h>

#include <set>
#include <tuple>

#include <nlohmann/json.hpp>

#include "creature/creature.h"
#include "creature/creature_registry.h"
#include "fixtures/room_devices.h"
#include "platform/input/input_module.h"
#include "platform/log/log.h"
#include "platform/multiplayer/network_view.h"
#include "platform/render/render_module.h"

namespace vel::test {
namespace {

// A creature template with a network view, as the on-demand spawner creates for the room.
nlohmann::json NetworkedTemplate() {
  nlohmann::json root = {{"name", "NetRex"}, {"tag", "Creature"}};
  // Both components sit on the root object. The fixture relies on this: it takes the NetworkView
  // straight from the instantiated object, and CopyOn goes from a view back to the Creature with
  // GetComponent on the same object.
  root["components"] = nlohmann::json::array({{{"type", "Creature"}}, {{"type", "NetworkView"}}});
  root["children"] = nlohmann::json::array(
      {{{"name", "Body"},
        {"components",
         nlohmann::json::array({{{"type", "MeshFilter"}, {"mesh", "Primitives/Cube"}}, {{"type", "MeshRenderer"}}})}}});
  return {{"object", root}};
}

// Handed to RoomDevices as the setup function. The template source belongs to an engine's own
// resources, so the path must be known to the engine of each device that makes a copy, not only to
// the one that calls Instantiate.
void SetUpDevice(Engine& engine) {
  RegisterInput(engine);
  RegisterRender(engine);
  RegisterCreature(engine);
  engine.resources().AddTemplateSource([](std::string_view path) -> std::optional<nlohmann::json> {
    // Declining with nullopt leaves other paths unanswered by this source; only the one template
    // is offered.
    if (path != "Dinosaurs/NetRex") return std::nullopt;
    return NetworkedTemplate();
  });
}

// Device 0 instantiates the creature and view is its network view, so the calls in the tests are
// sent from Ann's device. The pointers in devices_ and view refer to things held by room.
class CreatureRemoteCalls : public testing::Test {
protected:
  void SetUp() override {
    devices_.push_back(&room.InRoom("Ann", "r", 11));
    devices_.push_back(&room.InRoom("Bob", "r", 22));
    devices_.push_back(&room.InRoom("Cid", "r", 33));
    GameObject* made = devices_[0]->objects().Instantiate("Dinosaurs/NetRex", {0, 5, 0}, Quaternion::identity);
    ASSERT_NE(made, nullptr);
    view = made->GetComponent<NetworkView>();
    // Delivers the instantiation to the other two devices. Before this pump, CopyOn(1) and
    // CopyOn(2) would have no view to find.
    room.Pump();
  }
  // The view ID is what the copies have in common across devices; the objects themselves differ.
  // The lookup is made anew on each call, so nothing is cached between pumps.
  Creature& CopyOn(size_t device) {
    NetworkView* v = devices_[device]->objects().Find(view->ViewID());
    EXPECT_NE(v, nullptr);
    return *v->GetComponent<Creature>();
  }

  RoomDevices room{SetUpDevice};
  std::vector<RoomDevices::Device*> devices_;
  NetworkView* view = nullptr;
};

TEST_F(CreatureRemoteCalls, EveryCopyConfiguresItselfWithItsOwnRandomValues) {
  LogCapture log(false);
  ASSERT_TRUE(
      view->RPC("ConfigureNewCreature", RpcTarget::All, true, true, true, true, 3, std::string("NetRex_1_4321")));
  room.Pump();
  // A set drops equal tuples, so its size shows whether two devices drew the same four values.
  std::set<std::tuple<float, float, float, float>> draws;
  for (size_t d = 0; d < 3; ++d) {
    SCOPED_TRACE(d);
    Creature& c = CopyOn(d);
    EXPECT_EQ(c.gameObject().name(), "NetRex_1_4321");
    EXPECT_TRUE(c.useAI);
    EXPECT_FLOAT_EQ(c.health, 100);
    // The tolerance of 1e-6 lets a draw at the very end of the range 0.2 to 0.8 pass in spite of
    // float rounding.
    EXPECT_GE(c.size, 0.2f - 1e-6f);
    EXPECT_LE(c.size, 0.8f + 1e-6f);
    EXPECT_FLOAT_EQ(c.transform().localScale().x, c.size);
    for (float vital : {c.stamina, c.food, c.water}) {
      EXPECT_GE(vital, 0);
      EXPECT_LE(vital, 99);
    }
    draws.insert({c.size, c.stamina, c.food, c.water});
  }
  EXPECT_EQ(draws.size(), 3u) << "each device draws for its own copy";
  // One capture sees the lines of all three devices because they share the process, hence a count
  // of 3 and not 1.
  EXPECT_EQ(std::count_if(log.lines().begin(), log.lines().end(),
                          [](const LogLine& l) {
                            return l.text == "Configurando dinosaurio: NetRex_1_4321, AI: True, RandomSkin: True";
                          }),
            3);

  // Unlike the configuration, this call carries the size itself, so the copies that differed a
  // moment ago must now agree on 0.65.
  ASSERT_TRUE(view->RPC("SetScale", RpcTarget::All, 0.65f));
  room.Pump();
  for (size_t d = 0; d < 3; ++d) {
    EXPECT_FLOAT_EQ(CopyOn(d).size, 0.65f);
    EXPECT_FLOAT_EQ(CopyOn(d).transform().localScale().y, 0.65f);
  }
}

TEST_F(CreatureRemoteCalls, OtherMethodsAndWrongArgumentsChangeNoCopy) {
  // Gives every copy a known size in place of a random one; a rejected call that still ran would
  // then show as a change from 0.5.
  ASSERT_TRUE(view->RPC("SetScale", RpcTarget::All, 0.5f));
  room.Pump();
  LogCapture log(false);
  struct Case {
    const char* what;
    std::vector<CallArgument> args;
    const char* method;
    const char* warning;
  };
  // The cases fail at different checks: the method's name, the type of an argument, the number of
  // arguments. The int 2 is refused although C++ itself would convert it to float.
  const Case cases[] = {
      {"wired only",
       {0.0f},
       "SetHealth",
       "RPC \"SetHealth\" from player 1 on NetRex(Clone) dropped: no remote-callable"},
      {"an int size", {2}, "SetScale", "Creature.SetScale argument 1 must be float, got int"},
      {"five of six",
       {true, true, true, true, 3},
       "ConfigureNewCreature",
       "Creature.ConfigureNewCreature takes 6 arguments, got 5"},
      {"a text for the flag",
       {std::string("yes"), true, true, true, 3, std::string("X")},
       "ConfigureNewCreature",
       "argument 1 must be bool, got text"},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.what);
    log.Clear();
    // Sending succeeds even for a call that will be dropped. The refusal happens where the call
    // arrives, on the sender's own device too, which is why three warnings are expected below.
    ASSERT_TRUE(view->RPCWithArguments(test.method, RpcTarget::All, test.args));
    room.Pump();
    size_t warnings = 0;
    // Adds 1 for each line holding the fragment; the expected texts are only parts of the full
    // lines.
    for (const LogLine& l : log.lines()) warnings += l.text.find(test.warning) != std::string::npos;
    EXPECT_EQ(warnings, 3u) << "one warning on each device";
    for (size_t d = 0; d < 3; ++d) {
      Creature& c = CopyOn(d);
      EXPECT_FLOAT_EQ(c.size, 0.5f);
      EXPECT_FLOAT_EQ(c.health, 100) << "nothing ran";
      EXPECT_EQ(c.gameObject().name(), "NetRex(Clone)");
    }
  }
}

}  // namespace
}  // namespace vel::test
