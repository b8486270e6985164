/*
 * Converts between the protocol structs and the bytes or JSON sent over the network. On the way
 * out, EncodeRoomRequest picks a message type and body, and FrameRoomMessage packs them behind the
 * kRoomData byte. On the way in, ParseRoomMessage splits the frame, and ParseRoomEvent or
 * ParseJoined checks the body and builds events. Arguments and property values travel as [tag,
 * value] pairs so that their C++ type survives the trip. A missing required field or a badly
 * shaped value yields nullopt instead of a partly filled result.
 */
#include "platform/multiplayer/rooms_wire.h"

#include <cmath>
#include <limits>

namespace vel::rooms_wire {

using namespace rooms_protocol;

namespace {

// Reads a msgpack string header at `at`; returns the text and moves past it.
std::optional<std::string> ReadMsgpackString(std::string_view frame, std::size_t& at) {
  if (at >= frame.size()) return std::nullopt;
  const auto byte = static_cast<std::uint8_t>(frame[at]);
  std::size_t length = 0;
  std::size_t header = 1;
  // The short form keeps the length in the low five bits: 0xa3 announces three bytes of text, so
  // `at` moves by four in all.
  if ((byte & 0xe0) == 0xa0) {
    length = byte & 0x1f;
  } else if (byte == 0xd9 && at + 1 < frame.size()) {
    length = static_cast<std::uint8_t>(frame[at + 1]);
    header = 2;
  } else if (byte == 0xda && at + 2 < frame.size()) {
    // The two length bytes are big-endian: 01 2C gives 256 + 44 = 300.
    length = (std::size_t{static_cast<std::uint8_t>(frame[at + 1])} << 8) | static_cast<std::uint8_t>(frame[at + 2]);
    header = 3;
  } else {
    // Other msgpack types end here, and so does the string form with a 32-bit length.
    return std::nullopt;
  }
  // The announced length comes from the frame itself, so it is compared with the bytes present
  // before the text is cut out. On every failure `at` keeps its old value.
  if (at + header + length > frame.size()) return std::nullopt;
  std::string text(frame.substr(at + header, length));
  at += header + length;
  return text;
}

// Skips a msgpack number (the code of an ERROR frame).
bool SkipMsgpackNumber(std::string_view frame, std::size_t& at) {
  if (at >= frame.size()) return false;
  const auto byte = static_cast<std::uint8_t>(frame[at]);
  std::size_t size = 1;
  // Small numbers from 0 to 127 and from -32 to -1 are stored in the type byte itself. The larger
  // sizes below include that byte, so a 16-bit number takes three.
  if (byte < 0x80 || byte >= 0xe0)
    size = 1;
  else if (byte == 0xcc || byte == 0xd0)
    size = 2;
  else if (byte == 0xcd || byte == 0xd1)
    size = 3;
  else if (byte == 0xce || byte == 0xd2 || byte == 0xca)
    size = 5;
  else if (byte == 0xcf || byte == 0xd3 || byte == 0xcb)
    size = 9;
  else
    return false;
  // On a truncated number `at` ends up past the frame. The result is then false, and the caller
  // must not go on reading from `at`.
  at += size;
  return at <= frame.size();
}

// The tag keeps apart types that JSON numbers could blur: the integer 1 becomes ["i", 1] and the
// float 1 becomes ["f", 1.0]. ParseArg and ParseProperty look for these same letters, so both
// directions must change together.
Json Tagged(const char* tag, Json value) { return Json::array({tag, std::move(value)}); }

Json ArgJson(const RpcArg& arg) {
  struct V {
    Json operator()(bool b) const { return Tagged("b", b); }
    Json operator()(std::int32_t i) const { return Tagged("i", i); }
    Json operator()(float f) const { return Tagged("f", f); }
    Json operator()(const std::string& s) const { return Tagged("s", s); }
    Json operator()(const NetVector3& v) const { return Tagged("v", Json::array({v.x, v.y, v.z})); }
    Json operator()(const NetQuaternion& q) const { return Tagged("q", Json::array({q.x, q.y, q.z, q.w})); }
    Json operator()(const std::vector<std::int32_t>& a) const { return Tagged("a", a); }
  };
  return std::visit(V{}, arg);
}

Json ArgsJson(const RpcArgs& args) {
  Json list = Json::array();
  for (const RpcArg& a : args) list.push_back(ArgJson(a));
  return list;
}

Json PropertyJson(const PropertyValue& value) {
  struct V {
    // An empty value is still written as a pair, so its key stays in the map and reaches the other
    // side.
    Json operator()(std::monostate) const { return Tagged("n", nullptr); }
    Json operator()(bool b) const { return Tagged("b", b); }
    Json operator()(std::int32_t i) const { return Tagged("i", i); }
    Json operator()(float f) const { return Tagged("f", f); }
    Json operator()(const std::string& s) const { return Tagged("s", s); }
  };
  return std::visit(V{}, value);
}

// The number is read as 64 bits before the range check, so 2147483648 is refused instead of
// wrapping to a negative value. A number stored as floating point, even 1.0, is refused too.
std::optional<std::int32_t> Int32(const Json& j) {
  if (!j.is_number_integer()) return std::nullopt;
  const auto v = j.get<std::int64_t>();
  if (v < std::numeric_limits<std::int32_t>::min() || v > std::numeric_limits<std::int32_t>::max()) return std::nullopt;
  return static_cast<std::int32_t>(v);
}

// Integers are accepted as well, so a coordinate written as 1 instead of 1.0 still parses. Msgpack
// can carry NaN and infinity, and both are refused here.
std::optional<float> Float(const Json& j) {
  if (!j.is_number()) return std::nullopt;
  const double v = j.get<double>();
  if (!std::isfinite(v)) return std::nullopt;
  return static_cast<float>(v);
}

// The exact count matters because callers index the result up to n - 1 without checking its size
// again.
std::optional<std::vector<float>> Floats(const Json& j, std::size_t n) {
  if (!j.is_array() || j.size() != n) return std::nullopt;
  std::vector<float> out;
  for (const Json& item : j) {
    auto f = Float(item);
    if (!f) return std::nullopt;
    out.push_back(*f);
  }
  return out;
}

// [tag, value] -> the tag and the value, when it has that shape.
std::optional<std::pair<std::string, const Json*>> Untag(const Json& j) {
  if (!j.is_array() || j.size() != 2 || !j[0].is_string()) return std::nullopt;
  // The pointer refers to an element inside `j`, so the result can be used only while that
  // document lives.
  return std::pair{j[0].get<std::string>(), &j[1]};
}

// A known tag with an unsuitable value matches none of the later tests and reaches the final
// nullopt: ["i", 2.5] is refused, not rounded.
std::optional<RpcArg> ParseArg(const Json& j) {
  auto tagged = Untag(j);
  if (!tagged) return std::nullopt;
  const auto& [tag, v] = *tagged;
  if (tag == "b" && v->is_boolean()) return RpcArg{v->get<bool>()};
  if (tag == "i") {
    if (auto i = Int32(*v)) return RpcArg{*i};
  }
  if (tag == "f") {
    if (auto f = Float(*v)) return RpcArg{*f};
  }
  if (tag == "s" && v->is_string()) return RpcArg{v->get<std::string>()};
  if (tag == "v") {
    if (auto f = Floats(*v, 3)) return RpcArg{NetVector3{(*f)[0], (*f)[1], (*f)[2]}};
  }
  if (tag == "q") {
    if (auto f = Floats(*v, 4)) return RpcArg{NetQuaternion{(*f)[0], (*f)[1], (*f)[2], (*f)[3]}};
  }
  if (tag == "a" && v->is_array()) {
    std::vector<std::int32_t> items;
    for (const Json& item : *v) {
      auto i = Int32(item);
      // One bad element refuses the whole array, since dropping it would shift the positions of
      // the rest.
      if (!i) return std::nullopt;
      items.push_back(*i);
    }
    return RpcArg{std::move(items)};
  }
  return std::nullopt;
}

// Properties take fewer types than call arguments: the tags for vectors, quaternions and integer
// arrays are refused here. For "n" the second element is not looked at, though Untag still
// requires it.
std::optional<PropertyValue> ParseProperty(const Json& j) {
  auto tagged = Untag(j);
  if (!tagged) return std::nullopt;
  const auto& [tag, v] = *tagged;
  if (tag == "n") return PropertyValue{std::monostate{}};
  if (tag == "b" && v->is_boolean()) return PropertyValue{v->get<bool>()};
  if (tag == "i") {
    if (auto i = Int32(*v)) return PropertyValue{*i};
  }
  if (tag == "f") {
    if (auto f = Float(*v)) return PropertyValue{*f};
  }
  if (tag == "s" && v->is_string()) return PropertyValue{v->get<std::string>()};
  return std::nullopt;
}

std::optional<int> IntField(const Json& j, const char* key) {
  // Indexing a const object with an absent key is undefined in this JSON library, so the key is
  // looked up first. The object test also covers the null body of a message that was sent without
  // one.
  if (!j.is_object() || !j.contains(key)) return std::nullopt;
  return Int32(j[key]);
}

std::optional<std::string> TextField(const Json& j, const char* key) {
  if (!j.is_object() || !j.contains(key) || !j[key].is_string()) return std::nullopt;
  return j[key].get<std::string>();
}

const char* TargetName(RpcTarget target) {
  switch (target) {
    case RpcTarget::All: return "All";
    case RpcTarget::Others: return "Others";
    case RpcTarget::AllViaServer: return "AllViaServer";
    case RpcTarget::MasterClient: return "MasterClient";
  }
  return "All";
}

}  // namespace

// For the type "rpc" the frame is the kRoomData byte, then a3 and the three letters, then the
// packed body.
std::string FrameRoomMessage(const RoomMessage& message) {
  std::string frame(1, static_cast<char>(kRoomData));
  const std::vector<std::uint8_t> type = Json::to_msgpack(Json(message.type));
  frame.append(type.begin(), type.end());
  // A null body adds no bytes. ParseRoomMessage turns a frame that ends after the type back into a
  // null body, so the two stay symmetric.
  if (!message.body.is_null()) {
    const std::vector<std::uint8_t> body = Json::to_msgpack(message.body);
    frame.append(body.begin(), body.end());
  }
  return frame;
}

std::optional<RoomMessage> ParseRoomMessage(std::string_view frame) {
  if (frame.empty() || static_cast<std::uint8_t>(frame[0]) != kRoomData) return std::nullopt;
  std::size_t at = 1;
  auto type = ReadMsgpackString(frame, at);
  if (!type) return std::nullopt;
  RoomMessage message{std::move(*type), nullptr};
  if (at < frame.size()) {
    // The last two arguments make the parser refuse bytes left over after the body, and report bad
    // data as a discarded value instead of throwing. The test below depends on that second
    // setting.
    message.body = Json::from_msgpack(frame.begin() + static_cast<std::ptrdiff_t>(at), frame.end(), true, false);
    if (message.body.is_discarded()) return std::nullopt;
  }
  return message;
}

// The first byte is skipped without being checked, so the caller must already know that this is an
// ERROR frame. An empty or cut-off frame gives the fallback text, never a failure the caller has
// to handle.
std::string ParseErrorMessage(std::string_view frame) {
  std::size_t at = 1;
  if (!SkipMsgpackNumber(frame, at)) return "malformed error";
  return ReadMsgpackString(frame, at).value_or("malformed error");
}

namespace {

// The room message of each in-room request.
struct RequestEncoder {
  std::optional<RoomMessage> operator()(const SetPropertiesRequest& m) const {
    return RoomMessage{"props", {{"actor", m.targetActor}, {"changes", PropertiesJson(m.changes)}}};
  }
  std::optional<RoomMessage> operator()(const SetNicknameRequest& m) const {
    return RoomMessage{"nick", {{"nickname", m.nickname}}};
  }
  std::optional<RoomMessage> operator()(const RpcRequest& m) const {
    Json body = {{"view", m.call.viewId},
                 {"method", m.call.method},
                 {"args", ArgsJson(m.call.args)},
                 {"target", TargetName(m.target)}};
    // "to" is present only for a call to a single member. "target" is written in both cases, so a
    // reader has to check for "to" first.
    if (m.targetActor) body["to"] = *m.targetActor;
    return RoomMessage{"rpc", std::move(body)};
  }
  std::optional<RoomMessage> operator()(const InstantiateRequest& m) const {
    const NetworkInstantiation& o = m.object;
    // The braces become a JSON object because each entry is a pair that starts with a string. The
    // position and rotation lists hold only numbers, so they become arrays, in the x, y, z, w
    // order that ParseInstantiation reads back.
    return RoomMessage{"inst",
                       {{"template", o.templateName},
                        {"position", {o.position.x, o.position.y, o.position.z}},
                        {"rotation", {o.rotation.x, o.rotation.y, o.rotation.z, o.rotation.w}},
                        {"view", o.viewId},
                        {"owner", o.ownerActor},
                        {"data", ArgsJson(o.data)}}};
  }
  std::optional<RoomMessage> operator()(const DestroyRequest& m) const {
    return RoomMessage{"destroy", {{"view", m.viewId}}};
  }
  std::optional<RoomMessage> operator()(const CloseConnectionRequest& m) const {
    return RoomMessage{"close", {{"actor", m.targetActor}}};
  }
  // Overload resolution prefers the exact overloads above, so this one takes the remaining
  // messages: Hello, Goodbye and the lobby, join and leave requests. A request type newly added to
  // ClientMessage would also land here and compile without a warning, yielding nullopt.
  std::optional<RoomMessage> operator()(const auto&) const { return std::nullopt; }
};

}  // namespace

// An empty result means the message has no in-room form, not that encoding failed.
std::optional<RoomMessage> EncodeRoomRequest(const ClientMessage& message) {
  return std::visit(RequestEncoder{}, message);
}

Json ClusterJson(const std::string& appId, const std::string& appVersion, const std::string& region) {
  return {{"appId", appId}, {"appVersion", appVersion}, {"region", region}};
}

Json PropertiesJson(const Properties& properties) {
  // Starting from an explicit object makes an empty set encode as {}. A default Json would be
  // null, which ParseProperties refuses.
  Json map = Json::object();
  for (const auto& [key, value] : properties) map[key] = PropertyJson(value);
  return map;
}

// The cluster and user id are separate parameters because JoinRequest does not hold them. The
// property values use the same tagged form as a later "props" message.
Json JoinJson(const JoinRequest& request, const Json& cluster, const std::string& userId) {
  return {{"cluster", cluster},
          {"mode", JoinModeName(request.mode)},
          {"roomName", request.roomName},
          {"options",
           {{"maxPlayers", request.options.maxPlayers},
            {"isOpen", request.options.isOpen},
            {"isVisible", request.options.isVisible}}},
          {"nickname", request.nickname},
          {"userId", userId},
          {"properties", PropertiesJson(request.properties)}};
}

std::optional<Properties> ParseProperties(const Json& json) {
  if (!json.is_object()) return std::nullopt;
  Properties properties;
  for (const auto& [key, value] : json.items()) {
    auto parsed = ParseProperty(value);
    // The set is taken whole or not at all: with {"a": ["i", 1], "b": ["i", "x"]} the valid "a" is
    // dropped too, so no caller applies half a change.
    if (!parsed) return std::nullopt;
    properties[key] = std::move(*parsed);
  }
  return properties;
}

// An empty array is a valid call without arguments and gives an empty list. Only a value that is
// not an array, or a bad element, gives nullopt.
std::optional<RpcArgs> ParseArgs(const Json& json) {
  if (!json.is_array()) return std::nullopt;
  RpcArgs args;
  for (const Json& item : json) {
    auto arg = ParseArg(item);
    if (!arg) return std::nullopt;
    args.push_back(std::move(*arg));
  }
  return args;
}

std::optional<Player> ParsePlayer(const Json& json) {
  auto actor = IntField(json, "actor");
  auto nickname = TextField(json, "nickname");
  // Absent properties mean an empty set, while properties that are present but malformed refuse
  // the whole player.
  auto properties =
      json.is_object() && json.contains("properties") ? ParseProperties(json["properties"]) : Properties{};
  if (!actor || !nickname || !properties) return std::nullopt;
  // A missing user id becomes empty text instead of an error. The player's JSON is not asked who
  // the master is; ParseJoined fills in isMasterClient from the room.
  return Player{*actor, std::move(*nickname), TextField(json, "userId").value_or(""), std::move(*properties), false,
                false};
}

std::optional<NetworkInstantiation> ParseInstantiation(const Json& json) {
  auto templateName = TextField(json, "template");
  auto view = IntField(json, "view");
  auto owner = IntField(json, "owner");
  // Both keys must be known to exist before the indexing below. The text and integer fields are
  // tested first, and their success already proves that `json` is an object.
  if (!templateName || !view || !owner || !json.contains("position") || !json.contains("rotation")) return std::nullopt;
  auto position = Floats(json["position"], 3);
  auto rotation = Floats(json["rotation"], 4);
  // Creation data is optional and defaults to no arguments, but data that fails to parse refuses
  // the object.
  auto data = json.contains("data") ? ParseArgs(json["data"]) : RpcArgs{};
  if (!position || !rotation || !data) return std::nullopt;
  return NetworkInstantiation{std::move(*templateName),
                              NetVector3{(*position)[0], (*position)[1], (*position)[2]},
                              NetQuaternion{(*rotation)[0], (*rotation)[1], (*rotation)[2], (*rotation)[3]},
                              *view,
                              *owner,
                              std::move(*data)};
}

// A branch whose fields do not parse falls through to the final nullopt, as does an unknown type.
// The caller therefore cannot tell a malformed message from one it does not know.
std::optional<ServerEvent> ParseRoomEvent(const RoomMessage& m) {
  const Json& b = m.body;
  if (m.type == "entered" && b.is_object() && b.contains("player")) {
    if (auto p = ParsePlayer(b["player"])) return PlayerEnteredEvent{std::move(*p)};
  } else if (m.type == "left") {
    if (auto a = IntField(b, "actor")) return PlayerLeftEvent{*a};
  } else if (m.type == "master") {
    if (auto a = IntField(b, "actor")) return MasterSwitchedEvent{*a};
  } else if (m.type == "props") {
    auto a = IntField(b, "actor");
    // Unlike the properties of a player, "changes" is required: without it the event is refused,
    // not treated as an empty change.
    auto changes = b.is_object() && b.contains("changes") ? ParseProperties(b["changes"]) : std::nullopt;
    if (a && changes) return PropertiesChangedEvent{*a, std::move(*changes)};
  } else if (m.type == "nick") {
    auto a = IntField(b, "actor");
    auto nickname = TextField(b, "nickname");
    if (a && nickname) return NicknameChangedEvent{*a, std::move(*nickname)};
  } else if (m.type == "rpc") {
    auto view = IntField(b, "view");
    auto method = TextField(b, "method");
    auto sender = IntField(b, "sender");
    // The list must be present even for a call without arguments, where it is [].
    auto args = b.is_object() && b.contains("args") ? ParseArgs(b["args"]) : std::nullopt;
    if (view && method && sender && args)
      return RemoteCallEvent{RemoteCall{*view, std::move(*method), std::move(*args), RpcInfo{*sender}}};
  } else if (m.type == "inst") {
    if (auto o = ParseInstantiation(b)) return InstantiateEvent{std::move(*o)};
  } else if (m.type == "destroy") {
    if (auto v = IntField(b, "view")) return DestroyEvent{*v};
  } else if (m.type == "refused") {
    auto code = TextField(b, "code");
    // The text is optional but the code is not. A code with an unfamiliar name still produces an
    // event, with the fallback that ErrorFromName chooses.
    if (code) return RefusedEvent{ErrorFromName(*code), TextField(b, "message").value_or("")};
  }
  return std::nullopt;
}

std::optional<std::vector<ServerEvent>> ParseJoined(const Json& b) {
  if (!b.is_object() || !b.contains("room") || !b.contains("players") || !b["players"].is_array()) return std::nullopt;
  const Json& r = b["room"];
  auto name = TextField(r, "name");
  auto master = IntField(r, "master");
  auto maxPlayers = IntField(r, "maxPlayers");
  auto actor = IntField(b, "actor");
  if (!name || !master || !maxPlayers || !actor) return std::nullopt;
  // Either flag counts as true when absent. Calling value() needs an object, which the successful
  // read of "name" has already proved.
  Room room{std::move(*name), {}, *master, *maxPlayers, r.value("isOpen", true), r.value("isVisible", true)};
  for (const Json& p : b["players"]) {
    auto player = ParsePlayer(p);
    if (!player) return std::nullopt;
    // The flag is derived from the room's master number, so with master 2 only the player with
    // actor number 2 gets it. It must be set before the player is moved into the room.
    player->isMasterClient = player->actorNumber == *master;
    room.players[player->actorNumber] = std::move(*player);
  }
  std::vector<ServerEvent> events;
  // The join event goes first, so that a client handling the list in order knows the room and its
  // members before the cached objects appear.
  events.emplace_back(JoinedRoomEvent{std::move(room), *actor, b.value("created", false)});
  // A missing cache, or one that is not an array, counts as no objects. A bad entry inside the
  // array refuses the entire join.
  if (b.contains("cache") && b["cache"].is_array()) {
    for (const Json& o : b["cache"]) {
      auto object = ParseInstantiation(o);
      if (!object) return std::nullopt;
      events.emplace_back(InstantiateEvent{std::move(*object)});
    }
  }
  return events;
}

RoomsError ErrorFromName(std::string_view name) {
  // The loop relies on None being the first enumerator, RateLimited the last, and the values
  // between them having no gaps. A code added after RateLimited is not found until this bound
  // moves. "RoomFull", for example, matches at i = 3.
  for (int i = static_cast<int>(RoomsError::None); i <= static_cast<int>(RoomsError::RateLimited); ++i) {
    if (RoomsErrorName(static_cast<RoomsError>(i)) == name) return static_cast<RoomsError>(i);
  }
  // An unknown name still has to count as a refusal, so it does not map to None.
  return RoomsError::InvalidArgument;
}

// JoinJson sends these names as the "mode" field, so their spelling is part of the message format.
std::string_view JoinModeName(JoinMode mode) {
  switch (mode) {
    case JoinMode::Create: return "Create";
    case JoinMode::Join: return "Join";
    case JoinMode::JoinRandom: return "JoinRandom";
    case JoinMode::JoinOrCreate: return "JoinOrCreate";
  }
  return "Join";
}

DisconnectCause CauseOfClose(int code) {
  switch (code) {
    case kCloseServerTimeout: return DisconnectCause::ServerTimeout;
    // Being closed for flooding is reported like a kick, so the cause alone does not tell the two
    // apart.
    case kCloseKicked:
    case kCloseFlooding: return DisconnectCause::Kicked;
    // Any other code, including an unfamiliar one, is reported as a server shutdown.
    default: return DisconnectCause::ServerShutdown;
  }
}

}  // namespace vel::rooms_wire
