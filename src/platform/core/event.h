#pragma once

#include <cstdint>
#include <functional>
#include <vector>

namespace vel {

// Multicast callback list. A handler is identified by (owner, key): adding the same identity
// twice keeps two entries, removing removes one, removing an absent handler does nothing.
// Handlers may add or remove handlers while the event is being raised.
template <class... Args>
class Event {
public:
  using Handler = std::function<void(Args...)>;

  void Add(const void* owner, std::uintptr_t key, Handler fn) {
    handlers_.push_back({owner, key, std::move(fn), true});
  }
  void Remove(const void* owner, std::uintptr_t key) {
    for (auto it = handlers_.rbegin(); it != handlers_.rend(); ++it) {
      if (it->live && it->owner == owner && it->key == key) {
        it->live = false;
        break;
      }
    }
    Compact();
  }
  // Bound member function: identity is the object and the method.
  template <class C>
  void Add(C* object, void (C::*method)(Args...)) {
    Add(object, KeyOf(method), [object, method](Args... a) { (object->*method)(a...); });
  }
  template <class C>
  void Remove(C* object, void (C::*method)(Args...)) {
    Remove(object, KeyOf(method));
  }
  // Drops every handler the owner added.
  void RemoveAll(const void* owner) {
    for (auto& h : handlers_)
      if (h.owner == owner) h.live = false;
    Compact();
  }
  void Clear() {
    for (auto& h : handlers_) h.live = false;
    Compact();
  }

  void Invoke(Args... args) {
    ++raising_;
    // Handlers added during the raise wait for the next one.
    const size_t n = handlers_.size();
    for (size_t i = 0; i < n; ++i) {
      if (!handlers_[i].live) continue;
      Handler fn = handlers_[i].fn;  // the handler may remove itself
      fn(args...);
    }
    --raising_;
    Compact();
  }

  size_t count() const {
    size_t n = 0;
    for (auto& h : handlers_) n += h.live ? 1 : 0;
    return n;
  }
  bool empty() const { return count() == 0; }

private:
  struct Entry {
    const void* owner;
    std::uintptr_t key;
    Handler fn;
    bool live;
  };
  template <class M>
  static std::uintptr_t KeyOf(M method) {
    // Member pointers are not integers; hash their bytes into a key.
    std::uintptr_t key = 1469598103u;
    const unsigned char* p = reinterpret_cast<const unsigned char*>(&method);
    for (size_t i = 0; i < sizeof(M); ++i) key = (key ^ p[i]) * 1099511628211u;
    return key;
  }
  void Compact() {
    if (raising_ > 0) return;
    std::erase_if(handlers_, [](const Entry& e) { return !e.live; });
  }

  std::vector<Entry> handlers_;
  int raising_ = 0;
};

}  // namespace vel
