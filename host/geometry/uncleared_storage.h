// Vectors whose new elements are left unwritten when they grow, for long runs of plain
// records that several threads fill in place right after: a vector that clears what it adds
// does it on one thread, touching every page first (a million offset segments are 240 MB), and
// the threads that write them then find them cleared for nothing.
#pragma once

#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

namespace wendu::host {

template <class T>
struct UnclearedAllocator : std::allocator<T> {
    // Plain records only: they begin to live in the storage as soon as it is allocated.
    static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T>);

    template <class U>
    struct rebind {
        using other = UnclearedAllocator<U>;
    };
    UnclearedAllocator() = default;
    template <class U>
    UnclearedAllocator(const UnclearedAllocator<U>&) noexcept {}

    // Growing without a value leaves the element as the storage has it.
    template <class U>
    void construct(U*) noexcept {}
    template <class U, class... Args>
    void construct(U* p, Args&&... args) {
        ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
    }
};

template <class T, class U>
bool operator==(const UnclearedAllocator<T>&, const UnclearedAllocator<U>&) noexcept {
    return true;
}

// A vector of plain records grown without clearing: resize() leaves the new elements to be
// written by whoever fills them.
template <class T>
using UnclearedVector = std::vector<T, UnclearedAllocator<T>>;

}  // namespace wendu::host
