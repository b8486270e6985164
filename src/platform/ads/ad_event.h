#pragma once

#include <algorithm>
#include <cstddef>
#include <functional>
#include <memory>
#include <vector>

namespace vel {

// A multicast event of an ad. Listeners run in the order they were added; one
// removed while the event is being raised is not called any more.
template <class... Args>
class AdEvent {
public:
  using Listener = std::function<void(Args...)>;
  using ListenerId = int;

  ListenerId Add(Listener listener) {
    const ListenerId id = nextId_++;
    listeners_.push_back(Entry{id, std::make_shared<Listener>(std::move(listener))});
    return id;
  }
  bool Remove(ListenerId id) {
    return std::erase_if(listeners_, [&](const Entry& e) { return e.id == id; }) > 0;
  }
  void Clear() { listeners_.clear(); }
  std::size_t listenerCount() const { return listeners_.size(); }

  // Raised by the ad service; the owner of the ad must keep it alive meanwhile.
  void Raise(const Args&... args) const {
    const std::vector<Entry> snapshot = listeners_;
    for (const Entry& entry : snapshot) {
      const bool present =
          std::any_of(listeners_.begin(), listeners_.end(), [&](const Entry& e) { return e.id == entry.id; });
      if (present) (*entry.listener)(args...);
    }
  }

private:
  struct Entry {
    ListenerId id;
    std::shared_ptr<Listener> listener;  // shared so a listener survives removing itself mid-call
  };
  std::vector<Entry> listeners_;
  ListenerId nextId_ = 1;
};

}  // namespace vel
