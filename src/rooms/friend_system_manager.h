#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/event.h"
#include "platform/core/routine.h"
#include "platform/multiplayer/player.h"
#include "platform/multiplayer/rooms_callbacks.h"
#include "rooms/friend_lists.h"
#include "rooms/friendship_status.h"

namespace vel {

class DatabaseManager;
class NetworkView;
class PlayerPrefs;
class RoomsClient;

// The local player's friendships, keyed by the other player's nickname: friends, requests sent
// and received, rejections both ways and a status per player. A signed-in account keeps its
// lists in its `users` row, a guest (or an account whose row cannot be reached) on the device.
// One instance survives scene loads; the relationship operations travel to the other device
// as remote calls on the view of its own object.
class FriendSystemManager : public Component, public MatchmakingCallbacks {
public:
  // --- Settings (scene data).
  bool enableFriendSystem = true;
  float syncInterval = 60;
  bool debugMode = true;
  std::string friendsKey = "MyFriends";
  std::string sentRequestsKey = "SentFriendRequests";
  std::string receivedRequestsKey = "ReceivedFriendRequests";

  // --- State.
  NameSet myFriends;
  NameSet sentRequests;
  NameSet receivedRequests;
  NameSet rejectedByMe;
  NameSet rejectedThisSession;
  std::map<std::string, FriendshipStatus> relationshipCache;
  bool dataLoaded = false;
  bool hasPendingChanges = false;

  // --- Events.
  Event<const std::vector<std::string>&> OnFriendsListUpdated;
  Event<const std::string&> OnFriendRequestReceived;
  Event<const std::string&> OnFriendRequestAccepted;
  Event<const std::string&> OnFriendRequestRejected;
  Event<const std::string&, FriendshipStatus> OnRelationshipChanged;
  Event<int> OnReceivedRequestsCountChanged;
  Event<const std::string&> OnFriendRemoved;

  static FriendSystemManager* Instance(const Engine& engine);

  // --- Reading.
  FriendshipStatus GetFriendshipStatus(const std::string& nickname);
  bool IsFriend(const std::string& nickname) const { return myFriends.count(nickname) > 0; }
  std::vector<std::string> GetFriendsList() const { return {myFriends.begin(), myFriends.end()}; }
  std::vector<std::string> GetReceivedRequests() const { return {receivedRequests.begin(), receivedRequests.end()}; }
  int GetReceivedRequestsCount() const { return static_cast<int>(receivedRequests.size()); }
  std::string GetDebugInfo() const;
  void UpdateRelationshipCache(const std::string& nickname, FriendshipStatus status);

  // --- Relationship operations; the other device learns each through a remote call.
  void SendFriendRequest(const std::string& targetNickname);
  void AcceptFriendRequest(const std::string& senderNickname);
  void RejectFriendRequest(const std::string& senderNickname);
  void RemoveFriend(const std::string& friendNickname);
  // The remote-callable receivers. The sender is the member the server stamped on the call;
  // the argument must be that member's display name.
  void ReceiveFriendRequestNotification(std::string senderNickname);
  void ReceiveFriendRequestAcceptedNotification(std::string accepterNickname);
  void ReceiveFriendRequestRejectedNotification(std::string rejecterNickname);
  void ReceiveFriendRemovedNotification(std::string removerNickname);
  std::string GetMyNickname() const;
  static std::string GetPlayerNickname(const std::optional<Player>& player);

  // --- Maintenance.
  void ForceSyncNow();
  void ClearAllFriendData();
  void ForceUpdateAllPlayerNames();
  void ForceReloadFromSupabase();

  // Whether a row save is on its way.
  bool isSaving() const { return saveInFlight_; }
  // Whether the sets in memory are the current owner's (loaded for this account or guest).
  bool IsLoadedForCurrentAccount() const { return loadedFor_ && *loadedFor_ == CurrentOwner(); }

  void Visit(FieldVisitor& v) override;
  void Awake() override;
  void Start() override;
  void OnDestroy() override;
  void OnJoinedRoom() override;
  void OnLeftRoom() override;

private:
  // Who the sets in memory belong to: an account id, or kGuest for the device's guest lists.
  static constexpr int kGuest = -1;

  DatabaseManager* database() const;
  RoomsClient* rooms() const;
  NetworkView* view() const;
  bool IsSignedIn() const;
  int CurrentOwner() const;
  // The preference key of one list for the current owner: a signed-in account's fallback
  // copies are its own ("MyFriends_<id>"), a guest's the plain keys.
  std::string KeyFor(const std::string& key, int owner) const;

  // Storage.
  void Load();
  void LocalLoad(int owner);
  Routine DatabaseLoad(int generation);
  void Save();
  bool LocalSave(int owner);
  Routine DatabaseSave();
  Routine PeriodicSave();
  Routine ReloadAfterSignIn();
  Routine SubscribeLater();
  void Subscribe();
  void OnLoginStateChanged(bool loggedIn);
  void MarkChanged();
  // Empties the sets and the cache; the rejections received only when asked.
  void ClearSets(bool alsoRejectedThisSession);
  void RaiseLoaded();
  StoredFriendLists Stored() const { return {myFriends, sentRequests, receivedRequests}; }

  // Operations.
  std::optional<Player> FindMember(const std::string& nickname) const;
  // Sends `method` to the member named `nickname`; false when nothing was sent.
  bool Notify(const std::string& method, const std::string& nickname, bool warnWhenAbsent);
  // The display name of the member who sent the current remote call, when it equals the
  // argument; none (logged) for a call that claims another name.
  std::optional<std::string> VerifiedSender(const std::string& claimed, const char* call) const;
  // Whether a request from the player waits here; logs the waiting ones when not.
  bool RequestWaitingFrom(const std::string& senderNickname) const;
  void RaiseList();
  void RaiseCount();

  bool isInstance_ = false;
  bool subscribed_ = false;
  bool roomsRegistered_ = false;
  // The owner the sets were last loaded for; none while a load is due or under way, so that
  // nothing is written over another owner's lists.
  std::optional<int> loadedFor_;
  // Whether the sets came from the account's row. After a failed load they are the device's
  // copy, which may be older than the row: they are kept on the device but never written over
  // the row.
  bool rowLoaded_ = false;
  int loadGeneration_ = 0;
  // Changes are counted so that a save clears the pending flag only when nothing changed while
  // it was on its way; one row save at a time, a later change sent after it.
  long changeCount_ = 0;
  bool saveInFlight_ = false;
  bool saveAgain_ = false;
};

}  // namespace vel
