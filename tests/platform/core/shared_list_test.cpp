// Shared lists: loaded like any list, one storage for a template and its copies, and a change to
// one holder's list seen by no other.
#include <gtest/gtest.h>

#include <fstream>

#include "platform/core/engine.h"
#include "platform/core/field_report.h"

namespace vel {
namespace {

// Puts a shared list beside a plain vector of the same element type, so the tests can show that
// both load alike and that only one of them shares.
struct Palette : Component {
  SharedList<std::string> colours;
  std::vector<std::string> own;
  void Visit(FieldVisitor& v) override {
    v("colours", colours);
    v("own", own);
  }
};

// Reads through a const reference and items(), which leaves the storage shared; Write() is the
// call that gives a holder its own.
std::vector<std::string> Items(const Palette& p) { return p.colours.items(); }

// Starts every test with a loaded template and two copies of it. The three Palette pointers refer
// to components owned by the engine and are dead once TearDown resets it.
class SharedListTest : public testing::Test {
protected:
  void SetUp() override {
    root_ = std::filesystem::temp_directory_path() /
            ("veldarra-shared-list-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
             testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(root_);
    std::filesystem::create_directories(root_ / "Resources" / "Things");
    std::ofstream(root_ / "Resources" / "Things" / "Box.json") << R"({ "object": { "name": "Box",
      "components": [ { "type": "Palette", "colours": ["red", "green", "blue"], "own": ["x"] } ] } })";
    EngineSettings s;
    s.assetRoot = root_;
    engine_ = std::make_unique<Engine>(s);
    engine_->components().Register<Palette>("Palette");
    const GameObject* t = engine_->resources().Load("Things/Box");
    // A failure here leaves SetUp at once, and gtest then skips the test body, so the null
    // pointers are not used.
    ASSERT_NE(t, nullptr) << engine_->resources().lastError();
    templ_ = t->GetComponent<Palette>();
    a_ = engine_->Instantiate(*t).GetComponent<Palette>();
    b_ = engine_->Instantiate(*t).GetComponent<Palette>();
  }
  void TearDown() override {
    engine_.reset();
    std::filesystem::remove_all(root_);
  }
  std::filesystem::path root_;
  std::unique_ptr<Engine> engine_;
  const Palette* templ_ = nullptr;
  Palette* a_ = nullptr;
  Palette* b_ = nullptr;
  const std::vector<std::string> kLoaded = {"red", "green", "blue"};
};

TEST_F(SharedListTest, CopiesReadTheTemplatesOneStorage) {
  EXPECT_EQ(Items(*templ_), kLoaded);
  EXPECT_EQ(Items(*a_), kLoaded);
  EXPECT_EQ(a_->colours.size(), 3u);
  EXPECT_EQ(a_->colours[2], "blue");
  // Equal contents would also pass with separate copies, so sharing needs this check of its own.
  EXPECT_TRUE(a_->colours.SharesStorageWith(templ_->colours));
  EXPECT_TRUE(b_->colours.SharesStorageWith(templ_->colours));
  EXPECT_EQ(a_->own, std::vector<std::string>{"x"});  // plain lists beside it are copied as before

  // A copy of a copy shares too.
  Palette* c = engine_->Instantiate(a_->gameObject()).GetComponent<Palette>();
  EXPECT_TRUE(c->colours.SharesStorageWith(templ_->colours));
}

TEST_F(SharedListTest, AWriteStaysWithItsHolder) {
  // One way of changing a list, with the contents expected afterwards. The lambdas capture
  // nothing, which lets them convert to a plain function pointer.
  struct Case {
    const char* what;
    void (*write)(SharedList<std::string>&);
    std::vector<std::string> after;
  };
  const Case cases[] = {
      {"element changed", [](SharedList<std::string>& l) { l.Write()[0] = "black"; }, {"black", "green", "blue"}},
      {"element added",
       [](SharedList<std::string>& l) { l.Write().push_back("white"); },
       {"red", "green", "blue", "white"}},
      {"cleared", [](SharedList<std::string>& l) { l.Write().clear(); }, {}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    // Each case writes to a new copy, so a_ stays unwritten and can show that the template's other
    // copies are not affected.
    Palette* mine = engine_->Instantiate(templ_->gameObject()).GetComponent<Palette>();
    k.write(mine->colours);
    EXPECT_EQ(Items(*mine), k.after);
    EXPECT_EQ(Items(*templ_), kLoaded);
    EXPECT_EQ(Items(*a_), kLoaded);
    EXPECT_FALSE(mine->colours.SharesStorageWith(templ_->colours));
    EXPECT_TRUE(a_->colours.SharesStorageWith(templ_->colours));
    // A copy made after the write takes the changed list.
    Palette* next = engine_->Instantiate(mine->gameObject()).GetComponent<Palette>();
    EXPECT_EQ(Items(*next), k.after);
  }

  // A write to the template after copying leaves the copies with what they were made from.
  const_cast<Palette*>(templ_)->colours.Write()[1] = "grey";
  EXPECT_EQ(Items(*templ_), (std::vector<std::string>{"red", "grey", "blue"}));
  EXPECT_EQ(Items(*a_), kLoaded);
  EXPECT_EQ(Items(*b_), kLoaded);
  // The write moved the template alone to new storage; the two copies still hold the old one
  // together.
  EXPECT_TRUE(a_->colours.SharesStorageWith(b_->colours));
}

TEST_F(SharedListTest, ReadersLeaveTheStorageShared) {
  FieldFinder<std::string> finder("colours");
  a_->Visit(finder);
  EXPECT_EQ(finder.found, nullptr);  // lists are not searched
  // The key names the object, the component type and the field. Both a_ and b_ are called
  // "Box(Clone)", and either would give 3 entries.
  EXPECT_EQ(engine_->CreateGameObject("Report").AddComponent<FieldReport>().ValueOf("Box(Clone):Palette.colours"),
            "3 entries");
  EXPECT_TRUE(a_->colours.SharesStorageWith(templ_->colours));
  EXPECT_TRUE(b_->colours.SharesStorageWith(templ_->colours));
}

TEST(SharedList, EmptyUntilWritten) {
  SharedList<int> list;
  EXPECT_TRUE(list.empty());
  EXPECT_EQ(list.begin(), list.end());
  SharedList<int> copy = list;
  // A list that was never written has no storage to share, so even a direct copy does not count as
  // sharing. After the first Write, assigning the list again makes the two share.
  EXPECT_FALSE(copy.SharesStorageWith(list));
  list.Write().push_back(4);
  copy = list;
  EXPECT_TRUE(copy.SharesStorageWith(list));
  // This splits the pair before adding 5, so list still holds just 4.
  copy.Write().push_back(5);
  EXPECT_EQ(list.items(), std::vector<int>{4});
  EXPECT_EQ(copy.items(), (std::vector<int>{4, 5}));
}

}  // namespace
}  // namespace vel
