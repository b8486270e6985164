/*
 * Parses JSON text with a callback that ends the parse by an exception as soon as containers nest
 * too deep.
 */
#include "platform/json/json_text.h"

#include <string>

namespace vel {

nlohmann::json ParseJsonText(std::string_view text, bool ignoreComments) {
  using json = nlohmann::json;
  const json::parser_callback_t limitDepth = [](int depth, json::parse_event_t event, json&) {
    // The outermost container has depth 0: 256 levels pass, the 257th throws.
    if ((event == json::parse_event_t::object_start || event == json::parse_event_t::array_start) &&
        depth >= kMaxJsonDepth)
      throw json::out_of_range::create(407, "nesting deeper than " + std::to_string(kMaxJsonDepth) + " levels",
                                       static_cast<json*>(nullptr));
    return true;
  };
  return json::parse(text, limitDepth, /*allow_exceptions=*/true, ignoreComments);
}

}  // namespace vel
