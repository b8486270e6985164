#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/json/json.h"

namespace vel {

// Reads a JSON array answer (several rows) into records by making it the member "Items" of an
// object. The rewarded-ads configuration fetch reads its row this way.
struct JsonHelper {
  template <class T>
  struct Wrapper {
    std::vector<T> Items;
    template <class V>
    void Visit(V& v) {
      v("Items", Items);
    }
  };

  static std::string CreateWrapperJson(std::string_view json) { return WrapArrayJson(json); }

  // The records of the array; false (reasons in *error) when it could not be read.
  template <class T>
  static bool FromJson(std::string_view json, std::vector<T>& out, std::string* error = nullptr) {
    Wrapper<T> wrapper;
    const bool ok = vel::FromJson(CreateWrapperJson(json), wrapper, error);
    out = ok ? std::move(wrapper.Items) : std::vector<T>{};
    return ok;
  }
};

}  // namespace vel
