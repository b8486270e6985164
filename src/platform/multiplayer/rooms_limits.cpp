/*
 * Compares names, texts, property sets and call arguments with the caps from the header and
 * reports the first problem found as a LimitError. The checks share Empty and CheckText, and
 * CheckText measures through Utf16Length, so a cap counts UTF-16 units, not bytes. Nothing is
 * stored between calls, so the checks can run in any order.
 */
#include "platform/multiplayer/rooms_limits.h"

namespace vel::rooms_limits {

std::size_t Utf16Length(std::string_view utf8) {
  std::size_t units = 0;
  for (std::size_t i = 0; i < utf8.size();) {
    const auto lead = static_cast<unsigned char>(utf8[i]);
    // The lead byte alone sets the length: 0xC3 shifted right by 5 is 0x6, so "é" takes two bytes
    // and counts one unit.
    std::size_t length = lead < 0x80           ? 1
                         : (lead >> 5) == 0x6  ? 2
                         : (lead >> 4) == 0xE  ? 3
                         : (lead >> 3) == 0x1E ? 4
                                               : 1;
    // A sequence cut off by the end of the text is counted byte by byte: a final F0 9F gives two
    // units.
    if (i + length > utf8.size()) length = 1;
    units += length == 4 ? 2 : 1;  // code points above the BMP take a surrogate pair
    i += length;
  }
  return units;
}

namespace {

std::optional<LimitError> Empty(std::string_view what) {
  return LimitError{RoomsError::InvalidArgument, std::string(what) + " is empty"};
}

std::optional<LimitError> CheckText(std::string_view what, std::string_view text, std::size_t limit) {
  if (Utf16Length(text) > limit) {
    return LimitError{RoomsError::TooLarge,
                      std::string(what) + " is longer than " + std::to_string(limit) + " characters"};
  }
  return std::nullopt;
}

}  // namespace

std::optional<LimitError> CheckRoomName(std::string_view name) {
  if (name.empty()) return Empty("room name");
  return CheckText("room name", name, kMaxRoomName);
}

// An empty nickname passes, unlike an empty room name.
std::optional<LimitError> CheckNickname(std::string_view nickname) {
  return CheckText("nickname", nickname, kMaxNickname);
}

std::optional<LimitError> CheckRoomOptions(int maxPlayers) {
  if (maxPlayers < 0 || maxPlayers > kMaxPlayers) {
    return LimitError{RoomsError::InvalidArgument,
                      "max players " + std::to_string(maxPlayers) + " is outside 0.." + std::to_string(kMaxPlayers)};
  }
  return std::nullopt;
}

std::optional<LimitError> CheckProperties(const Properties& properties) {
  for (const auto& [key, value] : properties) {
    if (key.empty()) return Empty("property key");
    if (auto error = CheckText("property key", key, kMaxKey)) return error;
    if (const auto* text = std::get_if<std::string>(&value)) {
      if (auto error = CheckText("property \"" + key + "\"", *text, kMaxText)) return error;
    }
  }
  return std::nullopt;
}

std::optional<LimitError> CheckName(std::string_view what, std::string_view name) {
  if (name.empty()) return Empty(what);
  return CheckText(what, name, kMaxKey);
}

std::optional<LimitError> CheckArgs(const RpcArgs& args) {
  for (const RpcArg& arg : args) {
    if (const auto* text = std::get_if<std::string>(&arg)) {
      if (auto error = CheckText("text argument", *text, kMaxText)) return error;
    }
  }
  // The text cap does not bound the total, because the number of arguments is not limited here.
  // Many short texts can pass the loop and still be refused for their combined size.
  if (std::size_t size = RpcArgsWireSize(args); size > kMaxRpcBytes) {
    return LimitError{RoomsError::TooLarge,
                      "arguments take " + std::to_string(size) + " bytes, more than " + std::to_string(kMaxRpcBytes)};
  }
  return std::nullopt;
}

}  // namespace vel::rooms_limits
