#pragma once

#include <string_view>

namespace vel {

enum class ClientState {
  Disconnected,
  ConnectingToNameServer,
  ConnectedToNameServer,
  ConnectingToMaster,
  ConnectedToMaster,
  JoiningLobby,
  InLobby,
  Joining,
  InRoom,
  Leaving,
  Disconnecting,
};

// Why a client lost its connection. The names are stable: status texts show them.
enum class DisconnectCause {
  None,
  ClientRequest,  // the client called Disconnect (or switched offline mode)
  ConnectFailed,  // no server to talk to
  ClientTimeout,  // the client heard nothing from the server
  ServerTimeout,  // the server heard nothing from the client and dropped it
  Kicked,         // the room's master client closed this connection
  InvalidRegion,
  InvalidAuthentication,
  ServerFull,
  ServerShutdown,
};

// Why an operation was refused, by the server or by the client's own checks.
enum class RoomsError {
  None,
  RoomExists,
  RoomNotFound,
  RoomFull,
  RoomClosed,
  NoMatch,
  InvalidArgument,
  TooLarge,
  NotInRoom,
  NotMasterClient,
  NotOwner,
  RateLimited,
};

std::string_view ClientStateName(ClientState state);
std::string_view DisconnectCauseName(DisconnectCause cause);
std::string_view RoomsErrorName(RoomsError error);

}  // namespace vel
