// An owning pointer whose copy copies what it points to, for the parts of an object that are
// made only when first needed: an object's copy (and so its clone and its undo image) never
// shares them with the original.
#pragma once

#include <memory>
#include <utility>

namespace wendu {

template <class T>
class CopiedPtr {
  public:
    CopiedPtr() = default;
    CopiedPtr(const CopiedPtr& from) : p_(from.p_ ? std::make_unique<T>(*from.p_) : nullptr) {}
    CopiedPtr(CopiedPtr&&) noexcept = default;
    CopiedPtr& operator=(const CopiedPtr& from) {
        if (this != &from) p_ = from.p_ ? std::make_unique<T>(*from.p_) : nullptr;
        return *this;
    }
    CopiedPtr& operator=(CopiedPtr&&) noexcept = default;

    explicit operator bool() const { return p_ != nullptr; }
    T* get() const { return p_.get(); }
    T& operator*() const { return *p_; }
    T* operator->() const { return p_.get(); }
    // The pointee, made (default-constructed) when there is none yet.
    T& make() {
        if (!p_) p_ = std::make_unique<T>();
        return *p_;
    }
    void reset() { p_.reset(); }

  private:
    std::unique_ptr<T> p_;
};

}  // namespace wendu
