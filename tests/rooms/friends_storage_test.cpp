// The friends manager's storage: the stored list form, load answers, the status rule, the
// device's lists for a guest and the account row (against the local database stack) for a
// signed-in player.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "backend/local_stores.h"
#include "friend_devices.h"
#include "platform/log/log.h"
#include "rooms/friend_lists.h"

namespace vel::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Each stored text is parsed, compared in the set's own order, then formatted and parsed again.
// The round trip compares sets rather than texts, because formatting does not give back the stray
// blanks and commas: " Ann , ,Bob,, " is written again as "Ann,Bob".
TEST(FriendListsTest, StoredListsReadTrimmedNamesAndWriteThemJoined) {
  struct Case {
    const char* stored;
    std::vector<std::string> names;
  };
  // The rows cover what a damaged list may hold: pieces that are empty or only blanks are dropped,
  // wherever they stand, so " , " yields no names instead of two blank ones.
  for (const Case& c : std::vector<Case>{{"", {}},
                                         {"Ann", {"Ann"}},
                                         {"Ann,Bob", {"Ann", "Bob"}},
                                         {" Ann , ,Bob,, ", {"Ann", "Bob"}},
                                         {" , ", {}},
                                         {"a,,b", {"a", "b"}}}) {
    const NameSet read = ParseNameList(c.stored);
    EXPECT_EQ(std::vector<std::string>(read.begin(), read.end()), c.names) << c.stored;
    EXPECT_EQ(ParseNameList(FormatNameList(read)), read) << "round trip of " << c.stored;
  }
  // The set decides the order, not the caller: Bob is given first and Ann is still written first.
  // The same names therefore always give the same stored text.
  EXPECT_EQ(FormatNameList({"Bob", "Ann"}), "Ann,Bob");
  EXPECT_EQ(FormatNameList({}), "");
}

// A nickname is storable when the comma-joined, trimmed list gives it back unchanged. "a,b" would
// read back as two names, " Ann" as "Ann", and an empty name would vanish. Line breaks and tabs
// are refused inside a name too, while quotes, backslashes and accented letters pass.
TEST(FriendListsTest, ANameTheListCannotHoldIsNotStorable) {
  struct Case {
    const char* name;
    bool storable;
  };
  for (const Case& c : std::vector<Case>{{"Ann", true},
                                         {"ñandú", true},
                                         {"a\"b\\c", true},
                                         {"", false},
                                         {"a,b", false},
                                         {" Ann", false},
                                         {"Ann ", false},
                                         {"An\nn", false},
                                         {"An\tn", false}})
    EXPECT_EQ(IsStorableNickname(c.name), c.storable) << '"' << c.name << '"';
}

// The warning count rises by one for each of the three columns that the first row does not supply
// as text or null. A bad column leaves its own list empty and does not spoil the others.
TEST(FriendListsTest, LoadAnswersAreReadFromTheFirstRowOnly) {
  struct Case {
    const char* answer;
    std::vector<std::string> friends, sent, received;
    size_t warnings;
  };
  // Null means an empty list and gives no warning. In the fourth row the number and the array cost
  // one warning each, yet "r" is still read. A row with only "friends" warns twice for the two
  // absent columns, and an answer cut off midway or without rows warns three times.
  for (const Case& c : std::vector<Case>{
           {R"([{"friends":"Ann,Bob","friend_requests_sent":"Cid","friend_requests_received":""}])",
            {"Ann", "Bob"},
            {"Cid"},
            {},
            0},
           {R"([{"friends":null,"friend_requests_sent": "x","friend_requests_received":null}])", {}, {"x"}, {}, 0},
           {R"([{"friends":"a\"b,c\\d,\u00e9"}])", {"a\"b", "c\\d", "é"}, {}, {}, 2},
           {R"([{"friends":5,"friend_requests_sent":["a"],"friend_requests_received":"r"}])", {}, {}, {"r"}, 2},
           {R"([{"friends":"first"},{"friends":"second"}])", {"first"}, {}, {}, 2},
           {R"([{"friends":"open)", {}, {}, {}, 3},
           {"[]", {}, {}, {}, 3}}) {
    std::vector<std::string> warnings;
    const StoredFriendLists lists = ParseFriendsAnswer(c.answer, &warnings);
    EXPECT_EQ(std::vector<std::string>(lists.friends.begin(), lists.friends.end()), c.friends) << c.answer;
    EXPECT_EQ(std::vector<std::string>(lists.sent.begin(), lists.sent.end()), c.sent) << c.answer;
    EXPECT_EQ(std::vector<std::string>(lists.received.begin(), lists.received.end()), c.received) << c.answer;
    EXPECT_EQ(warnings.size(), c.warnings) << c.answer;
  }
}

TEST(FriendListsTest, TheSaveBodyHoldsTheThreeListsInOrderEscaped) {
  // The set puts b\c before x"y, so the body lists them in that order although they were given the
  // other way round. The backslash and the quote are each escaped once for JSON, and empty lists
  // are sent as "" rather than left out.
  EXPECT_EQ(FriendsSaveBody({{"x\"y", "b\\c"}, {}, {"r"}}),
            R"({"friends":"b\\c,x\"y","friend_requests_sent":"","friend_requests_received":"r"})");
}

class FriendsStorageTest : public testing::Test {
protected:
  // Declared before the devices, so the capture is in place when they are built and is destroyed
  // only after them.
  LogCapture log{false};
  FriendDevices devices;
};

TEST_F(FriendsStorageTest, TheStatusFollowsTheSetsInOrderAndTheCacheUntilItIsCleared) {
  FriendDevices::Member m = devices.Guest();
  FriendSystemManager& f = m.friends();
  // Every name but the last sits in its own list and also in the one ranked just below it, so each
  // neighbouring pair of rules is tested. "received" is in both request lists and must come out as
  // RequestReceived; only "iRejected" stands in a single list.
  f.myFriends = {"both"};
  f.receivedRequests = {"both", "received"};
  f.sentRequests = {"received", "sent"};
  f.rejectedThisSession = {"sent", "theyRejected"};
  f.rejectedByMe = {"theyRejected", "iRejected"};
  struct Case {
    const char* name;
    FriendshipStatus status;
  };
  for (const Case& c : std::vector<Case>{{"both", FriendshipStatus::Friend},
                                         {"received", FriendshipStatus::RequestReceived},
                                         {"sent", FriendshipStatus::RequestSent},
                                         {"theyRejected", FriendshipStatus::RejectedByThem},
                                         {"iRejected", FriendshipStatus::RejectedByMe},
                                         {"stranger", FriendshipStatus::None},
                                         {"", FriendshipStatus::None}})
    EXPECT_EQ(f.GetFriendshipStatus(c.name), c.status) << c.name;

  std::vector<std::string> changes;
  f.OnRelationshipChanged.Add(this, 1, [&](const std::string& n, FriendshipStatus) { changes.push_back(n); });
  // Only the cache is changed here; myFriends still holds the name. GetFriendshipStatus then
  // answers from the cache while IsFriend keeps answering from the list, so the two may disagree
  // until the cache is emptied.
  f.UpdateRelationshipCache("both", FriendshipStatus::RequestReceived);
  EXPECT_EQ(f.GetFriendshipStatus("both"), FriendshipStatus::RequestReceived) << "the cached status wins";
  EXPECT_TRUE(f.IsFriend("both"));
  EXPECT_THAT(changes, ElementsAre("both"));
  f.OnJoinedRoom();
  EXPECT_THAT(f.rejectedThisSession, IsEmpty()) << "joining forgets the rejections received";
  EXPECT_EQ(f.rejectedByMe.size(), 2u);
  // Leaving clears more than joining: the player's own rejections, which outlived the join above,
  // go now, and so does the cached status, so the answer for "both" comes from myFriends again.
  f.OnLeftRoom();
  EXPECT_THAT(f.rejectedByMe, IsEmpty());
  EXPECT_EQ(f.GetFriendshipStatus("both"), FriendshipStatus::Friend) << "leaving empties the cache";
  // The listener holds a reference to the local vector, which is destroyed before the manager's
  // device is. It must be removed before the test ends.
  f.OnRelationshipChanged.RemoveAll(this);
}

TEST_F(FriendsStorageTest, AGuestLoadsAndSavesTheDevicesKeys) {
  // The callback fills the device's keys before the manager reads them, which is why the lists
  // below come from the stored text.
  FriendDevices::Member m = devices.Guest([](FriendSystemManager& f) {
    PlayerPrefs& prefs = f.engine().GetModule<LocalStores>()->prefs();
    prefs.SetString("MyFriends", " Ann , ,Bob");
    prefs.SetString("ReceivedFriendRequests", "Cid");
    // A key with a number at its end belongs to the account of that number. The guest must neither
    // read it now nor clear it later.
    prefs.SetString("MyFriends_77", "NotTheGuests");
  });
  FriendSystemManager& f = m.friends();
  EXPECT_TRUE(f.dataLoaded);
  EXPECT_THAT(f.GetFriendsList(), ElementsAre("Ann", "Bob"));
  EXPECT_THAT(f.GetReceivedRequests(), ElementsAre("Cid"));
  EXPECT_THAT(f.sentRequests, IsEmpty());

  std::vector<int> counts;
  f.OnReceivedRequestsCountChanged.Add(this, 2, [&](int n) { counts.push_back(n); });
  f.ClearAllFriendData();
  EXPECT_FALSE(f.hasPendingChanges) << "the local save went through";
  // Clearing stores empty texts and does not delete the keys: a missing key would return the
  // fallback "?".
  EXPECT_EQ(m.prefs().GetString("MyFriends", "?"), "");
  EXPECT_EQ(m.prefs().GetString("ReceivedFriendRequests", "?"), "");
  EXPECT_EQ(m.prefs().GetString("MyFriends_77", "?"), "NotTheGuests");
  EXPECT_THAT(counts, ElementsAre(0));
  f.OnReceivedRequestsCountChanged.RemoveAll(this);
}

class FriendsRowTest : public FriendsStorageTest {
protected:
  void SetUp() override { VELDARRA_REQUIRE_STACK(SharedStack()); }
  // A loopback address, so the requests meant to fail never leave this machine.
  static constexpr const char* kUnreachable = "http://127.0.0.1:9";
};

TEST_F(FriendsRowTest, ASignedInAccountLoadsItsRowAndAFailedSaveStaysPendingUntilItReachesTheRow) {
  const std::string name = UniqueNickname();
  // A short interval lets the periodic save at the end of the test come within the 2.2 s that are
  // pumped there.
  FriendDevices::Member m = devices.SignedIn(name, [](FriendSystemManager& f) { f.syncInterval = 2; });
  FriendSystemManager& f = m.friends();
  ASSERT_TRUE(PatchRow(SharedStack(), m.accountId,
                       R"({"friends":" Ann , ,Bob","friend_requests_sent":"Cid","friend_requests_received":"D\"q"})"));
  // The row was changed behind the manager's back after sign-in, so the lists must be asked for
  // again. The answer arrives over later frames, hence the pumping.
  f.ForceReloadFromSupabase();
  ASSERT_TRUE(devices.PumpUntil([&] { return f.IsLoadedForCurrentAccount(); }));
  EXPECT_THAT(f.GetFriendsList(), ElementsAre("Ann", "Bob"));
  EXPECT_THAT(f.sentRequests, ElementsAre("Cid"));
  EXPECT_THAT(f.GetReceivedRequests(), ElementsAre("D\"q")) << "an escaped quote reads back as itself";

  // The database cannot be reached: the change is kept on the device, under this account's
  // own keys, and stays pending.
  m.db().supabaseUrl = kUnreachable;
  f.ClearAllFriendData();
  // The save attempt has to finish failing before the flag and the device's keys are checked;
  // otherwise the flag might be set only because the request was still under way.
  ASSERT_TRUE(devices.Settle());
  EXPECT_TRUE(f.hasPendingChanges);
  EXPECT_TRUE(m.prefs().HasKey("MyFriends_" + std::to_string(m.accountId)));
  EXPECT_FALSE(m.prefs().HasKey("MyFriends")) << "a guest's keys are not an account's fallback";
  // The blanks and the spare comma are still there, so neither the load nor the failed save has
  // rewritten the row in its tidy form.
  EXPECT_EQ(ReadFriendColumns(m.accountId), (FriendColumns{" Ann , ,Bob", "Cid", "D\"q"})) << "the row as it was";

  // Reachable again: the periodic save sends it and only then clears the flag.
  m.db().supabaseUrl = SharedStack().url;
  // Just over one interval of 2 s, so one periodic save falls due without any further change to
  // the lists.
  devices.PumpFor(2.2f);
  ASSERT_TRUE(devices.Settle());
  EXPECT_FALSE(f.hasPendingChanges);
  EXPECT_EQ(ReadFriendColumns(m.accountId), (FriendColumns{"", "", ""}));
}

TEST_F(FriendsRowTest, AFailedLoadTakesTheAccountsOwnCopyAndNeverWritesItOverTheRow) {
  const std::string name = UniqueNickname();
  FriendDevices::Member m = devices.SignedIn(name, [](FriendSystemManager& f) {
    // Another player played as the guest of this device.
    f.engine().GetModule<LocalStores>()->prefs().SetString("MyFriends", "GuestsFriend");
  });
  FriendSystemManager& f = m.friends();
  ASSERT_TRUE(PatchRow(SharedStack(), m.accountId,
                       R"({"friends":"Ann","friend_requests_sent":"","friend_requests_received":""})"));
  m.db().supabaseUrl = kUnreachable;
  f.ForceReloadFromSupabase();
  // The account counts as loaded even though the request failed: the manager falls back on the
  // copy kept under the account's own keys. There is none here, so the list is empty.
  ASSERT_TRUE(devices.PumpUntil([&] { return f.IsLoadedForCurrentAccount(); }));
  EXPECT_THAT(f.GetFriendsList(), IsEmpty()) << "not the guest's friends";

  m.db().supabaseUrl = SharedStack().url;
  // The server can be reached again, but the lists in memory never came from the row. Sending them
  // would wipe out "Ann", so the change has to stay pending.
  f.ClearAllFriendData();
  ASSERT_TRUE(devices.Settle());
  EXPECT_TRUE(f.hasPendingChanges);
  EXPECT_EQ(ReadFriendColumns(m.accountId)->friends, "Ann") << "the row keeps its own lists";
}

TEST_F(FriendsRowTest, SignOutEmptiesTheListsAndHoldsSavesUntilTheNextLoad) {
  const std::string name = UniqueNickname();
  FriendDevices::Member m = devices.SignedIn(name);
  FriendSystemManager& f = m.friends();
  ASSERT_TRUE(PatchRow(SharedStack(), m.accountId,
                       R"({"friends":"Ann","friend_requests_sent":"","friend_requests_received":"Bob"})"));
  f.ForceReloadFromSupabase();
  ASSERT_TRUE(devices.PumpUntil([&] { return f.IsLoadedForCurrentAccount(); }));
  std::vector<std::vector<std::string>> lists;
  std::vector<int> counts;
  // Added only after the load has finished, so what the two vectors collect comes from the
  // sign-out alone.
  f.OnFriendsListUpdated.Add(this, 1, [&](const std::vector<std::string>& l) { lists.push_back(l); });
  f.OnReceivedRequestsCountChanged.Add(this, 2, [&](int n) { counts.push_back(n); });
  m.db().Logout();
  // Waits for both the logout and the list event, since neither is there as soon as Logout
  // returns.
  ASSERT_TRUE(devices.PumpUntil([&] { return !m.db().isLoggedIn() && !lists.empty(); }));
  // Exactly one update, carrying an empty list; a second event would fail the match as well.
  EXPECT_THAT(lists, ElementsAre(IsEmpty()));
  EXPECT_THAT(counts, ElementsAre(0));
  EXPECT_THAT(f.myFriends, IsEmpty());
  // Emptying the lists in memory at sign-out must not be taken for a change by the player, or the
  // account would lose its friends with every logout.
  EXPECT_EQ(ReadFriendColumns(m.accountId), (FriendColumns{"Ann", "", "Bob"})) << "signing out writes nothing";
  f.OnFriendsListUpdated.RemoveAll(this);
  f.OnReceivedRequestsCountChanged.RemoveAll(this);
}

}  // namespace
}  // namespace vel::test
