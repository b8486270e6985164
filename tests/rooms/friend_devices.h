#pragma once
// Devices of one room that each carry the game's persistent objects: the backend client (on
// its own preferences directory, pointed at the local database stack) and the friends manager
// with its view, as the menu scene places them.

#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "backend/backend_world.h"
#include "fixtures/room_devices.h"
#include "rooms/friend_system_manager.h"

namespace vel::test {

inline constexpr int kFriendsView = 22;

// The three stored lists of an account row, read through the public interface.
struct FriendColumns {
  std::string friends;
  std::string sent;
  std::string received;
  bool operator==(const FriendColumns&) const = default;
  friend void PrintTo(const FriendColumns& c, std::ostream* os) {
    *os << "{\"" << c.friends << "\", \"" << c.sent << "\", \"" << c.received << "\"}";
  }
};

class FriendDevices {
public:
  struct Member {
    RoomDevices::Device* device = nullptr;
    std::string nickname;
    int accountId = 0;  // 0 for a guest
    Engine& engine() const { return *device->engine; }
    DatabaseManager& db() const { return *DatabaseManager::Find(*device->engine); }
    FriendSystemManager& friends() const { return *FriendSystemManager::Instance(*device->engine); }
    PlayerPrefs& prefs() const;
    Player player() const { return device->client().localPlayer(); }
  };

  // `extra` runs on each new engine after the game's registration (scene types, templates).
  explicit FriendDevices(std::function<void(Engine&)> extra = {});

  // A device with a registered account of that nickname, signed in and with its friends
  // loaded from the row; `configure` may change the manager's settings before it starts.
  Member SignedIn(const std::string& nickname, const std::function<void(FriendSystemManager&)>& configure = {});
  // A device that plays as its guest.
  Member Guest(const std::function<void(FriendSystemManager&)>& configure = {});
  // Joins the room "valley" and shows `nickname` as its display name, as the chat does.
  void JoinRoom(const Member& member);

  // The server and one frame of every device, waiting a little while requests are in flight,
  // until `done` holds (true) or `maxRealSeconds` pass (false).
  bool PumpUntil(const std::function<bool()>& done, double maxRealSeconds = 20);
  // Frames until every request is answered and no friends save is on its way.
  bool Settle();
  void PumpFor(float gameSeconds);

  RoomDevices& rooms() { return devices_; }

private:
  Member Make(const std::function<void(FriendSystemManager&)>& configure);
  std::vector<std::unique_ptr<TempDir>> dirs_;
  std::vector<Member> members_;
  std::function<void(Engine&)> extra_;
  RoomDevices devices_;
};

// The row's three columns, read with the public key as the game reads them; none on failure.
std::optional<FriendColumns> ReadFriendColumns(int accountId);

}  // namespace vel::test
