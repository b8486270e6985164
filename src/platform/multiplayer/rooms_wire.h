#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/multiplayer/rooms_protocol.h"

// Private to platform/multiplayer: the rooms protocol as the networked server
// speaks it. Matchmaking requests and answers are JSON over HTTP; inside a room
// every message is a Colyseus room message whose body is msgpack. Values carry
// a type tag ([tag, value]) so that ints, floats and vectors survive msgpack.
namespace vel::rooms_wire {

using Json = nlohmann::json;

// Colyseus' framing of WebSocket messages (the first byte says what follows).
inline constexpr std::uint8_t kJoinRoom = 10;
inline constexpr std::uint8_t kError = 11;
inline constexpr std::uint8_t kLeaveRoom = 12;
inline constexpr std::uint8_t kRoomData = 13;

// Close codes of the server (see server/rooms/src/close_codes.js).
inline constexpr int kCloseConsented = 4000;
inline constexpr int kCloseServerTimeout = 4304;
inline constexpr int kCloseKicked = 4305;
inline constexpr int kCloseFlooding = 4311;
inline constexpr int kCloseServerShutdown = 4201;

// A room message: its type and its body (null: none).
struct RoomMessage {
  std::string type;
  Json body;
};

std::string FrameRoomMessage(const RoomMessage& message);
// The room message in a ROOM_DATA frame; none when the frame is malformed.
std::optional<RoomMessage> ParseRoomMessage(std::string_view frame);
// The text of an ERROR frame.
std::string ParseErrorMessage(std::string_view frame);

// The room message for an in-room request; none for requests the link handles
// itself (hello, lobby, join, leave, goodbye).
std::optional<RoomMessage> EncodeRoomRequest(const rooms_protocol::ClientMessage& message);

Json ClusterJson(const std::string& appId, const std::string& appVersion, const std::string& region);
Json JoinJson(const rooms_protocol::JoinRequest& request, const Json& cluster, const std::string& userId);
Json PropertiesJson(const Properties& properties);

std::optional<Properties> ParseProperties(const Json& json);
std::optional<RpcArgs> ParseArgs(const Json& json);
std::optional<Player> ParsePlayer(const Json& json);
std::optional<NetworkInstantiation> ParseInstantiation(const Json& json);
// A room event other than "joined"; none when unknown or malformed.
std::optional<rooms_protocol::ServerEvent> ParseRoomEvent(const RoomMessage& message);
// "joined": the room, then the cached creations to replay.
std::optional<std::vector<rooms_protocol::ServerEvent>> ParseJoined(const Json& body);

RoomsError ErrorFromName(std::string_view name);
std::string_view JoinModeName(rooms_protocol::JoinMode mode);
// The disconnect cause of a WebSocket close code the server sent.
DisconnectCause CauseOfClose(int code);

}  // namespace vel::rooms_wire
