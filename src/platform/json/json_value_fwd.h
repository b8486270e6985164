#pragma once

// The JSON value type of asset data, declared only: for headers that pass documents along
// without reading them. Code that builds or reads a document includes json_value.h.

#define VELDARRA_PLATFORM_JSON 1
#include <nlohmann/json_fwd.hpp>
#undef VELDARRA_PLATFORM_JSON

namespace vel {

using JsonValue = nlohmann::json;

}  // namespace vel
