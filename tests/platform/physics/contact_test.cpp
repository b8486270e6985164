/*
 * Checks which components hear about contacts and triggers, in what order and with what data.
 * Logging components on several objects write to one journal owned by the fixture, so the order of
 * lines shows the order of callbacks across objects. Stepping through the fixture's Step clears
 * that journal first and returns the lines of a single step; Steps runs on without clearing. Later
 * tests cover sleeping, layers, child colliders, and bodies destroyed between steps or from inside
 * a callback.
 */
#include "physics_test_util.h"
#include "platform/physics/terrain.h"

namespace vel {
namespace {

// Writes each contact callback as "id:kind:other" and keeps the last collision it was given.
class ContactLog : public Component {
public:
  // May stay null: the log then still counts and keeps collisions but writes no lines.
  std::vector<std::string>* journal = nullptr;
  std::string id = "log";
  // Set by collision callbacks only; trigger callbacks carry no Collision, so after nothing but
  // triggers its collider is still null.
  Collision last;
  int count = 0;
  void Add(const char* kind, const std::string& other) {
    ++count;
    if (journal) journal->push_back(id + ":" + kind + ":" + other);
  }
  void OnCollisionEnter(const Collision& c) override { Keep("enter", c); }
  void OnCollisionStay(const Collision& c) override { Keep("stay", c); }
  void OnCollisionExit(const Collision& c) override { Keep("exit", c); }
  void OnTriggerEnter(Collider& other) override { Add("tenter", other.name()); }
  void OnTriggerStay(Collider& other) override { Add("tstay", other.name()); }
  void OnTriggerExit(Collider& other) override { Add("texit", other.name()); }

private:
  // Stores a copy before writing the line, so a test can inspect the data after the step has
  // ended.
  void Keep(const char* kind, const Collision& c) {
    last = c;
    Add(kind, c.collider->name());
  }
};

class ContactTest : public PhysicsTest {
protected:
  // Put the log on an object before the step of interest. The id, not the object's name, starts
  // its lines, while the other side appears under its collider's name.
  ContactLog& Log(GameObject& go, std::string id) {
    auto& log = go.AddComponent<ContactLog>();
    log.journal = &journal;
    log.id = std::move(id);
    return log;
  }
  // Steps once and returns what was written during the step.
  std::vector<std::string> Step() {
    journal.clear();
    Steps(1);
    return journal;
  }
  std::vector<std::string> journal;
};

using Lines = std::vector<std::string>;

TEST_F(ContactTest, ThePhysicsPartsAndTheTransformHearNoContacts) {
  GameObject& go = engine.CreateGameObject("Parts");
  go.SetActive(false);  // only the kinds are asked about
  const std::vector<std::pair<const Component*, bool>> cases{
      {&go.transform(), false},
      {&go.AddComponent<BoxCollider>(), false},
      {&go.AddComponent<SphereCollider>(), false},
      {&go.AddComponent<CapsuleCollider>(), false},
      {&go.AddComponent<Rigidbody>(), false},
      {&go.AddComponent<Terrain>(), false},
      {&go.AddComponent<ContactLog>(), true},
  };
  for (const auto& [component, hears] : cases)
    EXPECT_EQ(component->HearsPhysicsMessages(), hears) << component->typeName();
}

// Follows one contact through its whole life, seen from both sides. The ball starts with a gap of
// 0.1 and falls at 2, at least 0.04 a step, so it touches within a few steps.
TEST_F(ContactTest, EnterOnceThenStayThenExitAfterSeparation) {
  GameObject& ground = Ground(0);
  ContactLog& groundLog = Log(ground, "ground");
  Rigidbody& ball = Ball({0, 0.6f, 0});
  ball.SetVelocity({0, -2, 0});
  ContactLog& ballLog = Log(ball.gameObject(), "ball");
  Lines first;
  // Stops at the first step that writes anything, so the lines compared next come from the
  // touching step alone; the limit of 10 ends the loop if no contact is reported.
  for (int i = 0; i < 10 && first.empty(); ++i) first = Step();
  EXPECT_EQ(first, (Lines{"ball:enter:Ground", "ground:enter:Ball"}));
  // Enter data, seen from the ball.
  const Collision& c = ballLog.last;
  EXPECT_EQ(c.collider, ground.GetComponent<Collider>());
  EXPECT_EQ(c.gameObject, &ground);
  EXPECT_EQ(c.transform, &ground.transform());
  // The ground has no Rigidbody, so this is null and the object fields name the ground itself.
  EXPECT_EQ(c.rigidbody, nullptr);
  EXPECT_EQ(c.thisCollider, ball.gameObject().GetComponent<Collider>());
  ASSERT_GE(c.contactCount(), 1);
  EXPECT_NEAR(c.GetContact(0).point.y, 0, 0.05f);
  EXPECT_NEAR(c.GetContact(0).normal.y, 1, 1e-3f) << "from the ground toward the ball";
  EXPECT_EQ(c.GetContact(0).thisCollider, c.thisCollider);
  EXPECT_EQ(c.GetContact(0).otherCollider, c.collider);
  // Measured as the other side's velocity minus one's own: 0 - (-2) is about +2 for the ball, and
  // the ground sees the opposite sign.
  EXPECT_GT(c.relativeVelocity.y, 1.0f) << "the ground comes up at the falling ball";
  EXPECT_GT(c.impulse.y, 0) << "the ground pushed the ball up";
  // And from the ground.
  const Collision& g = groundLog.last;
  EXPECT_EQ(g.gameObject, &ball.gameObject());
  EXPECT_EQ(g.rigidbody, &ball);
  EXPECT_EQ(g.collider, c.thisCollider);
  ASSERT_GE(g.contactCount(), 1);
  EXPECT_NEAR(g.GetContact(0).normal.y, -1, 1e-3f);
  EXPECT_LT(g.relativeVelocity.y, -1.0f);

  // The references above point into the logs, and this step overwrites what they refer to, so the
  // enter data has to be checked before it.
  EXPECT_EQ(Step(), (Lines{"ball:stay:Ground", "ground:stay:Ball"}));
  EXPECT_EQ(Step(), (Lines{"ball:stay:Ground", "ground:stay:Ball"}));
  // A jump through the transform must end the contact just as motion does, in the very next step.
  ball.transform().SetPosition({0, 5, 0});
  EXPECT_EQ(Step(), (Lines{"ball:exit:Ground", "ground:exit:Ball"}));
  // By now the two are far apart, so the exit data has to come from the contact as it last was.
  EXPECT_EQ(groundLog.last.rigidbody, &ball);
  EXPECT_GE(groundLog.last.contactCount(), 1) << "exit repeats the last points";
  EXPECT_EQ(Step(), Lines{});
}

TEST_F(ContactTest, ExitFollowsSeparationByMotion) {
  Ground(0);
  Rigidbody& ball = Ball({0, 0.5f, 0});
  Log(ball.gameObject(), "ball");
  Steps(3);
  journal.clear();
  // A change of speed of 5 lifts the ball about 0.1 a step, so it parts within the ten steps and
  // does not come back down in that time.
  ball.AddForce({0, 5, 0}, ForceMode::VelocityChange);
  Lines seen;
  for (int i = 0; i < 10; ++i)
    for (const std::string& line : Step()) seen.push_back(line);
  ASSERT_FALSE(seen.empty());
  EXPECT_EQ(seen.back(), "ball:exit:Ground");
  EXPECT_EQ(std::count(seen.begin(), seen.end(), "ball:exit:Ground"), 1);
  // The enter was written during the three steps before, so another one here would mean the
  // contact had been lost and found again.
  EXPECT_EQ(std::count(seen.begin(), seen.end(), "ball:enter:Ground"), 0);
}

// Sleep must not look like separation. The count is reset only once the body is asleep, so enter
// and the early stays do not spoil it, and waking gives stay rather than a second enter.
TEST_F(ContactTest, SleepingContactsStayQuietWithoutExit) {
  Ground(0);
  Rigidbody& ball = Ball({0, 0.5f, 0});
  ContactLog& log = Log(ball.gameObject(), "ball");
  Steps(2);
  ball.Sleep();
  log.count = 0;
  Steps(20);
  EXPECT_EQ(log.count, 0) << "no stay while asleep, and no exit";
  ball.WakeUp();
  EXPECT_EQ(Step(), Lines{"ball:stay:Ground"}) << "woken: still the same contact";
}

// The foot's box centre is at y 0.5 and the box is 1 high, so it just touches the ground. The
// body's object hears first, then the child that owns the collider, then the ground.
TEST_F(ContactTest, ChildCollidersReportToTheBodyAndToTheirOwnObject) {
  GameObject& ground = Ground(0);
  ContactLog& groundLog = Log(ground, "ground");
  GameObject& root = engine.CreateGameObject("Rex");
  root.SetTag("Creature");
  root.transform().SetPosition({0, 2, 0});
  GameObject& foot = engine.CreateGameObject("Foot", &root.transform());
  foot.transform().SetLocalPosition({0, -1.5f, 0});
  auto& footBox = foot.AddComponent<BoxCollider>();
  footBox.size = {1, 1, 1};
  Rigidbody& body = root.AddComponent<Rigidbody>();
  Log(root, "rex");
  Log(foot, "foot");
  Lines all;
  for (int i = 0; i < 5; ++i)
    for (const std::string& line : Step()) all.push_back(line);
  ASSERT_GE(all.size(), 3u);
  EXPECT_EQ(Lines(all.begin(), all.begin() + 3), (Lines{"rex:enter:Ground", "foot:enter:Ground", "ground:enter:Foot"}));
  const Collision& g = groundLog.last;
  // The other side gets both levels: the collider is the child's, while the rigidbody and object
  // are those of the body that carries it.
  EXPECT_EQ(g.collider, &footBox);
  EXPECT_EQ(g.rigidbody, &body);
  EXPECT_EQ(g.gameObject, &root) << "the other body's object";
  EXPECT_TRUE(g.transform->root().gameObject().CompareTag("Creature"));
  EXPECT_EQ(g.collider->name(), "Foot");
}

// The water fills y -10 to 0. The ball starts above it and has to leave through the bottom within
// the 120 steps, so that enter comes first and exit last.
TEST_F(ContactTest, TriggersReportOverlapWithoutStoppingTheBody) {
  GameObject& water = StaticBox("Water", {0, -5, 0}, {10, 10, 10}, 4, true);
  Log(water, "water");
  Rigidbody& ball = Ball({0, 1, 0}, 0.5f);
  ContactLog& ballLog = Log(ball.gameObject(), "ball");
  Lines all;
  for (int i = 0; i < 120; ++i)
    for (const std::string& line : Step()) all.push_back(line);
  EXPECT_LT(ball.transform().position().y, -12) << "fell through";
  ASSERT_GE(all.size(), 4u);
  EXPECT_EQ(Lines(all.begin(), all.begin() + 2), (Lines{"ball:tenter:Water", "water:tenter:Ball"}));
  EXPECT_EQ(Lines(all.end() - 2, all.end()), (Lines{"ball:texit:Water", "water:texit:Ball"}));
  EXPECT_EQ(std::count(all.begin(), all.end(), "ball:tenter:Water"), 1);
  EXPECT_GT(std::count(all.begin(), all.end(), "ball:tstay:Water"), 10);
  EXPECT_EQ(ballLog.last.collider, nullptr) << "no collision callbacks from a trigger";
}

// Layer pairs have no order: set as (9, 0), read as (0, 9). The ball already rests on the ground
// when the pair is switched off, so the change has to reach a contact that exists.
TEST_F(ContactTest, LayerMatrixKeepsLayersApart) {
  Ground(0);
  Rigidbody& ball = Ball({0, 0.5f, 0});
  ball.gameObject().SetLayer(9);
  Steps(10);
  EXPECT_NEAR(ball.transform().position().y, 0.5f, 0.05f);
  physics.IgnoreLayerCollision(9, 0);
  EXPECT_TRUE(physics.GetIgnoreLayerCollision(0, 9));
  Steps(30);
  EXPECT_LT(ball.transform().position().y, -1) << "falls through once the layers ignore each other";
  physics.IgnoreLayerCollision(9, 0, false);
  EXPECT_FALSE(physics.GetIgnoreLayerCollision(9, 0));
  // The first ball is already below the ground, so a fresh one shows that the layers collide
  // again.
  Rigidbody& other = Ball({5, 0.5f, 0}, 0.5f, 1, "Other");
  other.gameObject().SetLayer(9);
  Steps(10);
  EXPECT_NEAR(other.transform().position().y, 0.5f, 0.05f);
}

// The sphere's bottom is at y 1 and the feet reach down to 0. Once layer 10 ignores the ground,
// the body drops by 1 until the sphere touches at y 0.5, with the feet's centre at -0.5.
TEST_F(ContactTest, LayerMatrixDecidesPerColliderOfABody) {
  Ground(0);
  GameObject& root = engine.CreateGameObject("Body");
  root.SetLayer(9);
  root.transform().SetPosition({0, 1.5f, 0});
  root.AddComponent<SphereCollider>().radius = 0.5f;
  GameObject& feet = engine.CreateGameObject("Feet", &root.transform());
  feet.SetLayer(10);
  feet.transform().SetLocalPosition({0, -1, 0});
  feet.AddComponent<BoxCollider>().size = {1, 1, 1};
  // Keeps the body upright; if it tipped over, the height would no longer tell which collider
  // carries it.
  root.AddComponent<Rigidbody>().constraints = RigidbodyConstraints::FreezeRotation;
  Steps(20);
  EXPECT_NEAR(root.transform().position().y, 1.5f, 0.05f) << "stands on its feet";
  physics.IgnoreLayerCollision(10, 0);
  Steps(60);
  EXPECT_NEAR(root.transform().position().y, 0.5f, 0.05f) << "the feet sink in, the layer 9 sphere holds";
}

// A disabled log misses the start of the contact. Once enabled it hears exactly one callback in
// the next step; which kind is left open.
TEST_F(ContactTest, DisabledComponentsHearNothing) {
  Ground(0);
  Rigidbody& ball = Ball({0, 0.5f, 0});
  ContactLog& log = Log(ball.gameObject(), "ball");
  log.SetEnabled(false);
  Steps(5);
  EXPECT_EQ(log.count, 0);
  log.SetEnabled(true);
  Steps(1);
  EXPECT_EQ(log.count, 1);
}

// One body carries a solid sphere and, on a child, a larger trigger. Both meet the ground, so the
// body hears a trigger enter as well as a collision enter, while the ground hears the trigger
// under the child's name.
TEST_F(ContactTest, ATriggerOnABodyFeelsWhatItOverlaps) {
  GameObject& ground = Ground(0);
  Log(ground, "ground");
  Rigidbody& ball = Ball({0, 0.5f, 0});
  GameObject& reach = engine.CreateGameObject("Reach", &ball.transform());
  auto& sense = reach.AddComponent<SphereCollider>();
  sense.radius = 1.5f;
  sense.isTrigger = true;
  Log(ball.gameObject(), "ball");
  Lines all;
  for (int i = 0; i < 5; ++i)
    for (const std::string& line : Step()) all.push_back(line);
  EXPECT_NEAR(ball.transform().position().y, 0.5f, 0.05f) << "rests on its solid sphere";
  EXPECT_EQ(std::count(all.begin(), all.end(), "ball:tenter:Ground"), 1);
  EXPECT_EQ(std::count(all.begin(), all.end(), "ground:tenter:Reach"), 1);
  EXPECT_EQ(std::count(all.begin(), all.end(), "ball:enter:Ground"), 1);
  EXPECT_EQ(sense.attachedRigidbody(), &ball);
  // The trigger's top is at 0.5 + 1.5 = 2.0, above the solid ball's top at 1.0, so it is hit first
  // when triggers count, and the ray goes on to the ball when they are ignored.
  auto hit = physics.Raycast({0, 5, 0}, Vector3::down, 10, LayerMask::AllLayers, QueryTriggerInteraction::Collide);
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->collider, &sense);
  EXPECT_EQ(hit->rigidbody, &ball);
  EXPECT_NEAR(hit->point.y, 2.0f, 1e-3f);
  auto solid = physics.Raycast({0, 5, 0}, Vector3::down, 10, LayerMask::AllLayers, QueryTriggerInteraction::Ignore);
  ASSERT_TRUE(solid);
  EXPECT_EQ(solid->name(), "Ball");
}

// After the removal a step must leave the ground's log silent, and a new ball in the same place
// must begin with enter, not carry on the old contact as stay.
TEST_F(ContactTest, ADestroyedBodyLeavesNoExitBehind) {
  GameObject& ground = Ground(0);
  Log(ground, "ground");
  Rigidbody& ball = Ball({0, 0.5f, 0});
  Steps(3);
  engine.Destroy(&ball.gameObject());
  Steps(1);
  EXPECT_EQ(engine.Find("Ball"), nullptr);
  EXPECT_EQ(Step(), Lines{});
  Rigidbody& again = Ball({0, 0.5f, 0}, 0.5f, 1, "Again");
  Lines all;
  for (int i = 0; i < 3; ++i)
    for (const std::string& line : Step()) all.push_back(line);
  EXPECT_EQ(all.front(), "ground:enter:Again");
  EXPECT_NE(&again, nullptr);
}

// Destroys the other side as soon as they touch.
class Biter : public Component {
public:
  // Removes the object during the callback itself, so the dispatch has to cope with a receiver
  // that is gone before its turn.
  void OnCollisionEnter(const Collision& c) override { engine().DestroyImmediate(c.gameObject); }
};

// The ball's side is told before the ground's, so the ground's log dies unheard. Steps does not
// clear the journal, so the empty check covers all three steps.
TEST_F(ContactTest, ACallbackMayDestroyTheOtherSide) {
  GameObject& ground = Ground(0);
  Log(ground, "ground");
  Rigidbody& ball = Ball({0, 0.5f, 0});
  ball.gameObject().AddComponent<Biter>();
  Steps(3);
  EXPECT_EQ(engine.Find("Ground"), nullptr);
  EXPECT_TRUE(journal.empty()) << "the ground's log went with it before its turn";
  Steps(20);
  EXPECT_LT(ball.transform().position().y, 0) << "nothing left to stand on";
}

}  // namespace
}  // namespace vel
