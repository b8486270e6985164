#pragma once

#include <cstddef>
#include <memory>
#include <vector>

namespace vel {

// What the cloner needs of a shared list without knowing its element type.
class SharedListBase {
public:
  virtual ~SharedListBase() = default;
  // Takes the other list's storage (same element type), so both read the same elements.
  virtual void ShareFrom(const SharedListBase& other) = 0;
};

// A list field that behaves as a value but keeps one storage for all its copies until one of
// them is changed: a whole species reads the same texture lists, and a creature pays for its own
// list only when something writes to it. Elements must not be references: the cloner shares
// them as they are, without remapping them into the copy.
template <class T>
class SharedList final : public SharedListBase {
public:
  SharedList() = default;

  const std::vector<T>& items() const { return items_ ? *items_ : Empty(); }
  size_t size() const { return items().size(); }
  bool empty() const { return items().empty(); }
  const T& operator[](size_t i) const { return items()[i]; }
  auto begin() const { return items().begin(); }
  auto end() const { return items().end(); }

  // The list to change. Copied first when other lists share it, so they keep the old elements.
  std::vector<T>& Write() {
    if (!items_)
      items_ = std::make_shared<std::vector<T>>();
    else if (items_.use_count() > 1)
      items_ = std::make_shared<std::vector<T>>(*items_);
    return *items_;
  }

  void ShareFrom(const SharedListBase& other) override { items_ = static_cast<const SharedList&>(other).items_; }
  bool SharesStorageWith(const SharedList& other) const { return items_ && items_ == other.items_; }

private:
  static const std::vector<T>& Empty() {
    static const std::vector<T> none;
    return none;
  }
  std::shared_ptr<std::vector<T>> items_;
};

}  // namespace vel
