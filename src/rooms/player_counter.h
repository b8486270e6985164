/*
 * Declares a component that redraws a player count label on each of the four room callbacks it
 * overrides. The two public queries do not depend on the label.
 */
#pragma once

#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/multiplayer/rooms_callbacks.h"

namespace vel {

class RoomsClient;
class Text;

// Shows how many players the current room holds, or "N/A" outside a room.
class PlayerCounter : public Component, public MatchmakingCallbacks, public InRoomCallbacks {
public:
  Ref<Text> playerCountText;

  int GetCurrentPlayerCount() const;
  bool IsRoomFull() const;

  void Visit(FieldVisitor& v) override;
  void Start() override;
  void OnDestroy() override;

  void OnJoinedRoom() override { UpdatePlayerCount(); }
  void OnLeftRoom() override { UpdatePlayerCount(); }
  void OnPlayerEnteredRoom(const Player&) override { UpdatePlayerCount(); }
  void OnPlayerLeftRoom(const Player&) override { UpdatePlayerCount(); }

private:
  void UpdatePlayerCount();
  RoomsClient* rooms() const;
  // Set once Start has added the callback target, so OnDestroy removes only what was added.
  bool registered_ = false;
};

}  // namespace vel
