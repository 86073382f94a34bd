// Vectors whose new elements are left unwritten when they grow, for long runs of plain
// records that several threads fill in place right after: a vector that clears what it adds
// does it on one thread, touching every page first (a million offset segments are 240 MB), and
// the threads that write them then find them cleared for nothing. Long runs ask for large
// pages too (Linux's transparent huge pages, where the system is set to give them on request).
#pragma once

#include <sys/mman.h>

#include <cstddef>
#include <memory>
#include <new>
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

    // Long runs are placed on large pages where the system gives them on request: the first
    // touch of hundreds of megabytes in small pages is a fault every 4 kB, and the faults of
    // many threads queue for the same locks.
    static constexpr std::size_t kLargePage = std::size_t{2} << 20;
    T* allocate(std::size_t n) {
        if (n > static_cast<std::size_t>(-1) / sizeof(T)) throw std::bad_array_new_length();
        const std::size_t bytes = n * sizeof(T);
        if (bytes < 4 * kLargePage) return std::allocator<T>::allocate(n);
        void* p = ::operator new (bytes, std::align_val_t{kLargePage});
        ::madvise(p, bytes / kLargePage * kLargePage, MADV_HUGEPAGE);  // a hint: may be refused
        return static_cast<T*>(p);
    }
    void deallocate(T* p, std::size_t n) noexcept {
        if (n * sizeof(T) < 4 * kLargePage) return std::allocator<T>::deallocate(p, n);
        ::operator delete (p, std::align_val_t{kLargePage});
    }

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
