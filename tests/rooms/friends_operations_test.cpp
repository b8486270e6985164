// Friend requests, acceptances, rejections and removals between three devices of one room,
// each with its backend client signed in to an account of the local database stack.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "friend_devices.h"
#include "platform/log/log.h"
#include "platform/multiplayer/network_view.h"

namespace vel::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// What one device's manager raised, in order.
struct FriendEvents {
  // Entries read like "received:Ann", "list:2" or "count:1"; for a list just its size is kept, not
  // the names.
  std::vector<std::string> entries;
  Ref<FriendSystemManager> manager;
  // The handlers capture this object's address, so a recorder must stay where it was built and
  // take its handlers off before it goes.
  explicit FriendEvents(FriendSystemManager& f) : manager(&f) {
    f.OnFriendRequestReceived.Add(this, 1, [this](const std::string& n) { entries.push_back("received:" + n); });
    f.OnFriendRequestAccepted.Add(this, 2, [this](const std::string& n) { entries.push_back("accepted:" + n); });
    f.OnFriendRequestRejected.Add(this, 3, [this](const std::string& n) { entries.push_back("rejected:" + n); });
    f.OnFriendRemoved.Add(this, 4, [this](const std::string& n) { entries.push_back("removed:" + n); });
    f.OnFriendsListUpdated.Add(
        this, 5, [this](const std::vector<std::string>& l) { entries.push_back("list:" + std::to_string(l.size())); });
    f.OnReceivedRequestsCountChanged.Add(this, 6, [this](int n) { entries.push_back("count:" + std::to_string(n)); });
  }
  ~FriendEvents() {
    // With the manager already gone there are no events left to detach from.
    if (!manager) return;
    manager->OnFriendRequestReceived.RemoveAll(this);
    manager->OnFriendRequestAccepted.RemoveAll(this);
    manager->OnFriendRequestRejected.RemoveAll(this);
    manager->OnFriendRemoved.RemoveAll(this);
    manager->OnFriendsListUpdated.RemoveAll(this);
    manager->OnReceivedRequestsCountChanged.RemoveAll(this);
  }
  // Hands over the entries and leaves the list empty, so each check sees just what happened since
  // the previous Take.
  std::vector<std::string> Take() { return std::exchange(entries, {}); }
};

class FriendOperationsTest : public testing::Test {
protected:
  void SetUp() override { VELDARRA_REQUIRE_STACK(SharedStack()); }
  // A remote call from `from`'s manager to `to`, with whatever argument it likes.
  static bool Forge(const FriendDevices::Member& from, const FriendDevices::Member& to, const std::string& method,
                    const std::string& claimed) {
    // The call travels through the sender's own view, so the receiver sees the real sender next to
    // a name that may belong to someone else.
    return from.friends().GetComponent<NetworkView>()->RPC(method, to.player(), claimed);
  }
  // Declared before the devices, so it captures from before the first engine starts until after
  // the last one is gone. All devices write to this one log.
  LogCapture log{false};
  FriendDevices devices;
};

// One long story in which every step builds on the state left by the one before, so the steps
// cannot be reordered. After each step the test settles, then compares the events, the managers'
// lists and the stored rows.
TEST_F(FriendOperationsTest, ThreePlayersRequestAcceptRejectAndRemoveAndTheRowsFollow) {
  FriendDevices::Member a = devices.SignedIn(UniqueNickname());
  FriendDevices::Member b = devices.SignedIn(UniqueNickname());
  FriendDevices::Member c = devices.SignedIn(UniqueNickname());
  for (const FriendDevices::Member* m : {&a, &b, &c}) devices.JoinRoom(*m);
  // The recorders are attached after signing in and joining, so loading the lists leaves no
  // entries in them.
  FriendEvents onA(a.friends()), onB(b.friends()), onC(c.friends());

  // A asks B.
  a.friends().SendFriendRequest(b.nickname);
  // Checked before any frame is pumped: the asking side changes its own state without waiting for
  // the database or the other device.
  EXPECT_EQ(a.friends().GetFriendshipStatus(b.nickname), FriendshipStatus::RequestSent);
  ASSERT_TRUE(devices.Settle());
  EXPECT_THAT(b.friends().GetReceivedRequests(), ElementsAre(a.nickname));
  EXPECT_THAT(onB.Take(), ElementsAre("received:" + a.nickname, "count:1"));
  EXPECT_THAT(c.friends().GetReceivedRequests(), IsEmpty()) << "only the addressee hears of it";
  // The columns are friends, sent, received. One request therefore appears twice, as B under A's
  // sent list and as A under B's received list.
  EXPECT_EQ(ReadFriendColumns(a.accountId), (FriendColumns{"", b.nickname, ""}));
  EXPECT_EQ(ReadFriendColumns(b.accountId), (FriendColumns{"", "", a.nickname}));

  // B accepts: friends on both sides.
  b.friends().AcceptFriendRequest(a.nickname);
  ASSERT_TRUE(devices.Settle());
  // The accepting side hears of its new list and of the waiting count falling from 1 to 0, but
  // gets no "accepted" entry; that one goes to the asker.
  EXPECT_THAT(onB.Take(), ElementsAre("list:1", "count:0"));
  EXPECT_THAT(onA.Take(), ElementsAre("accepted:" + b.nickname, "list:1"));
  EXPECT_EQ(a.friends().GetFriendshipStatus(b.nickname), FriendshipStatus::Friend);
  EXPECT_EQ(b.friends().GetFriendshipStatus(a.nickname), FriendshipStatus::Friend);
  EXPECT_EQ(ReadFriendColumns(a.accountId), (FriendColumns{b.nickname, "", ""}));
  EXPECT_EQ(ReadFriendColumns(b.accountId), (FriendColumns{a.nickname, "", ""}));

  // C asks A, A rejects: C may not ask again in this room.
  c.friends().SendFriendRequest(a.nickname);
  ASSERT_TRUE(devices.Settle());
  a.friends().RejectFriendRequest(c.nickname);
  ASSERT_TRUE(devices.Settle());
  EXPECT_THAT(onC.Take(), ElementsAre("rejected:" + a.nickname));
  EXPECT_EQ(c.friends().GetFriendshipStatus(a.nickname), FriendshipStatus::RejectedByThem);
  EXPECT_EQ(a.friends().GetFriendshipStatus(c.nickname), FriendshipStatus::RejectedByMe);
  // The second request stops on C's own device with a warning, so A's received list stays empty
  // and neither row changes.
  c.friends().SendFriendRequest(a.nickname);
  ASSERT_TRUE(devices.Settle());
  EXPECT_TRUE(log.Contains(LogLevel::Warning, "[FRIENDS] " + a.nickname + " rechazó tu solicitud esta sesión"));
  EXPECT_THAT(a.friends().GetReceivedRequests(), IsEmpty());
  // The rejection leaves no trace in the row: C's sent list is empty again, and the refusal lives
  // on in the managers' session state.
  EXPECT_EQ(ReadFriendColumns(c.accountId), (FriendColumns{"", "", ""}));
  EXPECT_EQ(ReadFriendColumns(a.accountId), (FriendColumns{b.nickname, "", ""}));

  // C pretends to be A and tells B that A removed them: B keeps A.
  ASSERT_TRUE(Forge(c, b, "ReceiveFriendRemovedNotification", a.nickname));
  ASSERT_TRUE(devices.Settle());
  EXPECT_TRUE(b.friends().IsFriend(a.nickname));
  EXPECT_THAT(onB.Take(), IsEmpty());
  EXPECT_TRUE(log.ContainsSubstring(LogLevel::Warning, "ReceiveFriendRemovedNotification descartado"));

  // A removes B: B learns it, both rows empty.
  a.friends().RemoveFriend(b.nickname);
  ASSERT_TRUE(devices.Settle());
  // Here the list event precedes the "removed" one, whereas on acceptance the asker heard
  // "accepted" before "list".
  EXPECT_THAT(onB.Take(), ElementsAre("list:0", "removed:" + a.nickname));
  EXPECT_FALSE(b.friends().IsFriend(a.nickname));
  EXPECT_EQ(ReadFriendColumns(a.accountId), (FriendColumns{"", "", ""}));
  EXPECT_EQ(ReadFriendColumns(b.accountId), (FriendColumns{"", "", ""}));
  for (const FriendDevices::Member* m : {&a, &b, &c}) EXPECT_FALSE(m->friends().hasPendingChanges);
}

// A has a real request open to B, so a forged answer in B's name would have something to change if
// A believed it. The calls come from C and must leave A's lists and events untouched.
TEST_F(FriendOperationsTest, ACallThatClaimsAnotherMembersNameIsIgnored) {
  FriendDevices::Member a = devices.SignedIn(UniqueNickname());
  FriendDevices::Member b = devices.SignedIn(UniqueNickname());
  FriendDevices::Member c = devices.SignedIn(UniqueNickname());
  for (const FriendDevices::Member* m : {&a, &b, &c}) devices.JoinRoom(*m);
  a.friends().SendFriendRequest(b.nickname);
  ASSERT_TRUE(devices.Settle());
  // Created after the genuine request has settled, so any entry must come from a forged call.
  FriendEvents onA(a.friends());
  struct Case {
    const char* method;
    std::string claimed;
  };
  // The last two cases use the same method: one claims a real member, the other a name with a
  // comma, the character that separates names in the stored lists.
  for (const Case& forged : std::vector<Case>{{"ReceiveFriendRequestAcceptedNotification", b.nickname},
                                              {"ReceiveFriendRequestRejectedNotification", b.nickname},
                                              {"ReceiveFriendRequestNotification", b.nickname},
                                              {"ReceiveFriendRequestNotification", "x,y"}}) {
    ASSERT_TRUE(Forge(c, a, forged.method, forged.claimed));
    ASSERT_TRUE(devices.Settle());
    EXPECT_THAT(onA.Take(), IsEmpty()) << forged.method << " " << forged.claimed;
    EXPECT_TRUE(log.ContainsSubstring(LogLevel::Warning, std::string(forged.method) + " descartado"));
    // Without clearing, the warning of the third case would also satisfy the check of the fourth,
    // which looks for the same method name.
    log.Clear();
  }
  EXPECT_THAT(a.friends().sentRequests, ElementsAre(b.nickname));
  EXPECT_THAT(a.friends().GetReceivedRequests(), IsEmpty());
  EXPECT_EQ(a.friends().GetFriendshipStatus(b.nickname), FriendshipStatus::RequestSent);
}

TEST_F(FriendOperationsTest, ACallGoesToTheFirstMemberShowingTheNameAndAnAbsentOneHearsNothing) {
  FriendDevices::Member a = devices.SignedIn(UniqueNickname());
  FriendDevices::Member b = devices.SignedIn(UniqueNickname());
  FriendDevices::Member c = devices.SignedIn(UniqueNickname());
  for (const FriendDevices::Member* m : {&a, &b, &c}) devices.JoinRoom(*m);
  // C shows B's name: the call goes to B, who joined first.
  c.device->client().SetCustomProperties(Properties{{"playerNickname", b.nickname}});
  // The frames let the new property reach A, which has to see two members showing the same name
  // before it sends the request.
  devices.rooms().Pump(3);
  a.friends().SendFriendRequest(b.nickname);
  a.friends().SendFriendRequest("absent");
  ASSERT_TRUE(devices.Settle());
  EXPECT_THAT(b.friends().GetReceivedRequests(), ElementsAre(a.nickname));
  EXPECT_THAT(c.friends().GetReceivedRequests(), IsEmpty());
  // "absent" was asked last but stands first, so the stored list does not follow the order of
  // asking. The expected text relies on the generated nickname sorting after "absent".
  EXPECT_EQ(ReadFriendColumns(a.accountId), (FriendColumns{"", "absent," + b.nickname, ""}))
      << "the request to an absent player is kept on this side alone";
}

TEST_F(FriendOperationsTest, ChangesInQuickSuccessionReachTheRowInOrderWithOneSaveAtATime) {
  FriendDevices::Member a = devices.SignedIn(UniqueNickname());
  // The three requests are made without a frame between them and without a room, so the names need
  // not belong to anyone.
  for (const char* name : {"p1", "p2", "p3"}) a.friends().SendFriendRequest(name);
  // The first save is still under way while later changes wait, which is why both flags are set at
  // this point.
  EXPECT_TRUE(a.friends().isSaving());
  EXPECT_TRUE(a.friends().hasPendingChanges);
  ASSERT_TRUE(devices.Settle());
  EXPECT_FALSE(a.friends().hasPendingChanges);
  EXPECT_EQ(ReadFriendColumns(a.accountId), (FriendColumns{"", "p1,p2,p3", ""}))
      << "the last save carries the latest lists";
}

TEST_F(FriendOperationsTest, ARequestIsRefusedInOrderOfItsChecks) {
  FriendDevices::Member a = devices.SignedIn(UniqueNickname());
  FriendSystemManager& f = a.friends();
  f.myFriends = {"pal"};
  f.sentRequests = {"asked"};
  // "pal" and "asked" are also in this set on purpose. Their expected warnings appear only if the
  // friend and sent checks run before the rejection check; "refuser" is in this set alone and
  // reaches it.
  f.rejectedThisSession = {"pal", "asked", "refuser"};
  struct Case {
    std::string target;
    std::string line;
  };
  for (const Case& c : std::vector<Case>{{"", "[FRIENDS] Nickname vacío"},
                                         {"pal", "[FRIENDS] Ya eres amigo de pal"},
                                         {"asked", "[FRIENDS] Ya enviaste solicitud a asked"},
                                         {"refuser", "[FRIENDS] refuser rechazó tu solicitud esta sesión"},
                                         {a.nickname, "[FRIENDS] No puedes enviarte solicitud a ti mismo"},
                                         {"a,b", "[FRIENDS] El nickname 'a,b' no se puede guardar en la lista"}}) {
    log.Clear();
    f.SendFriendRequest(c.target);
    EXPECT_TRUE(log.Contains(LogLevel::Warning, c.line)) << c.target;
  }
  EXPECT_THAT(f.sentRequests, ElementsAre("asked"));
  // The lists above were assigned directly and the refused requests changed nothing, so there is
  // nothing to save.
  EXPECT_FALSE(f.hasPendingChanges);
}

}  // namespace
}  // namespace vel::test
