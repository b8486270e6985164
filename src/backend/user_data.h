#pragma once

#include <memory>
#include <string>
#include <vector>

namespace vel {

// One account: a guest kept on the device (id -1) or a row of the `users` table (id > 0).
// The JSON reader maps row members to these fields by name.
struct UserData {
  int id = -1;
  std::string nickname;
  int oro = 0;
  int silver = 0;
  std::string email;
  std::string created_at;

  template <class V>
  void Visit(V& v) {
    v("id", id);
    v("nickname", nickname);
    v("oro", oro);
    v("silver", silver);
    v("email", email);
    v("created_at", created_at);
  }
};

// The account record is shared: the client's current account, the sign-in cache and every
// event hand out the same object.
using UserRef = std::shared_ptr<UserData>;

// A row answer read as `{"data": <answer>}`.
struct UserResponse {
  std::vector<UserData> data;

  template <class V>
  void Visit(V& v) {
    v("data", data);
  }
};

// One queued balance change.
struct UpdateOperation {
  std::string type;     // "oro_add", "oro_spend", "silver_add", "silver_spend" or "purchase_sync"
  int amount = 0;       // positive; for "purchase_sync" the number of unlocked dinosaurs
  float timestamp = 0;  // game time when made; informational

  UpdateOperation() = default;
  UpdateOperation(std::string t, int a, float time) : type(std::move(t)), amount(a), timestamp(time) {}

  template <class V>
  void Visit(V& v) {
    v("type", type);
    v("amount", amount);
    v("timestamp", timestamp);
  }
};

namespace update_type {
inline constexpr const char* kOroAdd = "oro_add";
inline constexpr const char* kOroSpend = "oro_spend";
inline constexpr const char* kSilverAdd = "silver_add";
inline constexpr const char* kSilverSpend = "silver_spend";
inline constexpr const char* kPurchaseSync = "purchase_sync";
}  // namespace update_type

}  // namespace vel
