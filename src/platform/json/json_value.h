#pragma once

// JSON documents as values, for code that builds or edits asset data (templates made by code,
// scene files). The game reaches the JSON library only through this header and
// json_value_fwd.h; records travel as text through json.h.

#include "platform/json/json_value_fwd.h"

#define VELDARRA_PLATFORM_JSON 1
#include <nlohmann/json.hpp>
#undef VELDARRA_PLATFORM_JSON
