/*
 * Turns client states, disconnect causes and refusal codes into text spelled like their
 * enumerators. The views point at string literals, so they stay valid for the whole run and
 * callers need not copy them. The switches have no default branch, which lets a compiler warn when
 * a new enumerator lacks its case.
 */
#include "platform/multiplayer/rooms_status.h"

namespace vel {

std::string_view ClientStateName(ClientState state) {
  switch (state) {
    case ClientState::Disconnected: return "Disconnected";
    case ClientState::ConnectingToNameServer: return "ConnectingToNameServer";
    case ClientState::ConnectedToNameServer: return "ConnectedToNameServer";
    case ClientState::ConnectingToMaster: return "ConnectingToMaster";
    case ClientState::ConnectedToMaster: return "ConnectedToMaster";
    case ClientState::JoiningLobby: return "JoiningLobby";
    case ClientState::InLobby: return "InLobby";
    case ClientState::Joining: return "Joining";
    case ClientState::InRoom: return "InRoom";
    case ClientState::Leaving: return "Leaving";
    case ClientState::Disconnecting: return "Disconnecting";
  }
  // Reached by a value that matches no enumerator, such as one cast from an integer, so the
  // function has a result for every input.
  return "Unknown";
}

std::string_view DisconnectCauseName(DisconnectCause cause) {
  switch (cause) {
    case DisconnectCause::None: return "None";
    case DisconnectCause::ClientRequest: return "ClientRequest";
    case DisconnectCause::ConnectFailed: return "ConnectFailed";
    case DisconnectCause::ClientTimeout: return "ClientTimeout";
    case DisconnectCause::ServerTimeout: return "ServerTimeout";
    case DisconnectCause::Kicked: return "Kicked";
    case DisconnectCause::InvalidRegion: return "InvalidRegion";
    case DisconnectCause::InvalidAuthentication: return "InvalidAuthentication";
    case DisconnectCause::ServerFull: return "ServerFull";
    case DisconnectCause::ServerShutdown: return "ServerShutdown";
  }
  return "Unknown";
}

// ErrorFromName in rooms_wire.cpp compares received text with these names. Changing a spelling
// here therefore also changes which codes are recognised in a "refused" message, not just what is
// displayed.
std::string_view RoomsErrorName(RoomsError error) {
  switch (error) {
    case RoomsError::None: return "None";
    case RoomsError::RoomExists: return "RoomExists";
    case RoomsError::RoomNotFound: return "RoomNotFound";
    case RoomsError::RoomFull: return "RoomFull";
    case RoomsError::RoomClosed: return "RoomClosed";
    case RoomsError::NoMatch: return "NoMatch";
    case RoomsError::InvalidArgument: return "InvalidArgument";
    case RoomsError::TooLarge: return "TooLarge";
    case RoomsError::NotInRoom: return "NotInRoom";
    case RoomsError::NotMasterClient: return "NotMasterClient";
    case RoomsError::NotOwner: return "NotOwner";
    case RoomsError::RateLimited: return "RateLimited";
  }
  return "Unknown";
}

}  // namespace vel
