// The handles an object lists as its reactors, held in one word. Almost every object has none
// or one (an entity in a group knows the group), so one handle lives inside the word itself and
// only a longer list takes a block on the heap: a grouped line costs no allocation for it.
//
// The word is 0 when the list is empty; with its low bit set it is the one handle shifted left
// by one; otherwise it points to a std::vector of two or more handles. A lone handle of 2^63 or
// more cannot be shifted without loss and goes to the heap like a longer list.
//
// It reads like a `std::vector<Handle>` held by value: iterators yield handles (not references
// to them), and it converts to and compares with a std::vector. A copy is deep.
#pragma once

#include <compare>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <iterator>
#include <vector>

namespace wendu {

class HandleList {
  public:
    using Handle = std::uint64_t;
    using value_type = Handle;
    using size_type = std::size_t;

    class const_iterator {
      public:
        using iterator_category = std::input_iterator_tag;
        using iterator_concept = std::random_access_iterator_tag;
        using value_type = Handle;
        using difference_type = std::ptrdiff_t;
        using reference = Handle;
        using pointer = void;

        const_iterator() = default;
        const_iterator(const HandleList* list, std::size_t i) : list_(list), i_(i) {}
        Handle operator*() const { return (*list_)[i_]; }
        Handle operator[](difference_type n) const { return (*list_)[at(n)]; }
        const_iterator& operator++() { return ++i_, *this; }
        const_iterator operator++(int) { return {list_, i_++}; }
        const_iterator& operator--() { return --i_, *this; }
        const_iterator operator--(int) { return {list_, i_--}; }
        const_iterator& operator+=(difference_type n) { return i_ = at(n), *this; }
        const_iterator& operator-=(difference_type n) { return i_ = at(-n), *this; }
        friend const_iterator operator+(const_iterator it, difference_type n) { return it += n; }
        friend const_iterator operator+(difference_type n, const_iterator it) { return it += n; }
        friend const_iterator operator-(const_iterator it, difference_type n) { return it -= n; }
        friend difference_type operator-(const const_iterator& a, const const_iterator& b) {
            return static_cast<difference_type>(a.i_) - static_cast<difference_type>(b.i_);
        }
        bool operator==(const const_iterator& other) const { return i_ == other.i_; }
        std::strong_ordering operator<=>(const const_iterator& other) const {
            return i_ <=> other.i_;
        }
        std::size_t index() const { return i_; }

      private:
        std::size_t at(difference_type n) const {
            return static_cast<std::size_t>(static_cast<difference_type>(i_) + n);
        }
        const HandleList* list_ = nullptr;
        std::size_t i_ = 0;
    };
    using iterator = const_iterator;

    HandleList() = default;
    HandleList(std::initializer_list<Handle> items) { assign(items.begin(), items.end()); }
    HandleList(const std::vector<Handle>& items) { assign(items.begin(), items.end()); }
    HandleList(const HandleList& from) { assign(from.begin(), from.end()); }
    HandleList(HandleList&& from) noexcept : word_(from.word_) { from.word_ = 0; }
    HandleList& operator=(const HandleList& from) {
        if (this != &from) assign(from.begin(), from.end());
        return *this;
    }
    HandleList& operator=(HandleList&& from) noexcept {
        if (this != &from) {
            clear();
            word_ = from.word_;
            from.word_ = 0;
        }
        return *this;
    }
    HandleList& operator=(const std::vector<Handle>& items) {
        assign(items.begin(), items.end());
        return *this;
    }
    HandleList& operator=(std::initializer_list<Handle> items) {
        assign(items.begin(), items.end());
        return *this;
    }
    ~HandleList() { clear(); }

    operator std::vector<Handle>() const { return std::vector<Handle>(begin(), end()); }

    bool empty() const { return word_ == 0; }
    size_type size() const {
        if (word_ == 0) return 0;
        if (word_ & 1) return 1;
        return many()->size();
    }
    Handle operator[](size_type i) const { return (word_ & 1) ? word_ >> 1 : (*many())[i]; }
    Handle front() const { return (*this)[0]; }
    Handle back() const { return (*this)[size() - 1]; }
    const_iterator begin() const { return {this, 0}; }
    const_iterator end() const { return {this, size()}; }
    const_iterator cbegin() const { return begin(); }
    const_iterator cend() const { return end(); }
    bool contains(Handle h) const {
        for (Handle x : *this)
            if (x == h) return true;
        return false;
    }

    void clear() {
        if (word_ != 0 && !(word_ & 1)) delete many();
        word_ = 0;
    }
    void push_back(Handle h) {
        if (word_ == 0 && fitsInline(h)) {
            word_ = (h << 1) | 1;
            return;
        }
        toHeap().push_back(h);
    }
    void pop_back() { erase(end() - 1); }
    // Removes the handle at `at`; the iterator returned is the one after it.
    const_iterator erase(const_iterator at) {
        std::size_t i = at.index();
        std::vector<Handle>& v = toHeap();
        v.erase(v.begin() + static_cast<std::ptrdiff_t>(i));
        settle();
        return {this, i};
    }
    // Removes every occurrence of `h`; returns how many there were.
    size_type remove(Handle h) {
        if (word_ == 0) return 0;
        if (word_ & 1) {
            if ((word_ >> 1) != h) return 0;
            word_ = 0;
            return 1;
        }
        size_type n = std::erase(*many(), h);
        settle();
        return n;
    }
    template <class It>
    void assign(It first, It last) {
        clear();
        for (; first != last; ++first) push_back(*first);
    }

    bool operator==(const HandleList& other) const {
        if (size() != other.size()) return false;
        for (size_type i = 0; i < size(); ++i)
            if ((*this)[i] != other[i]) return false;
        return true;
    }
    bool operator==(const std::vector<Handle>& other) const {
        if (size() != other.size()) return false;
        for (size_type i = 0; i < size(); ++i)
            if ((*this)[i] != other[i]) return false;
        return true;
    }

  private:
    static bool fitsInline(Handle h) { return (h >> 63) == 0; }
    std::vector<Handle>* many() const {
        return reinterpret_cast<std::vector<Handle>*>(static_cast<std::uintptr_t>(word_));
    }
    // The list as a heap vector, moving a lone inline handle there first.
    std::vector<Handle>& toHeap() {
        if (word_ == 0 || (word_ & 1)) {
            auto* v = new std::vector<Handle>;
            if (word_ & 1) v->push_back(word_ >> 1);
            word_ = reinterpret_cast<std::uintptr_t>(v);  // even: a block is aligned
        }
        return *many();
    }
    // Back to the inline forms once the heap list holds one handle that fits, or none.
    void settle() {
        std::vector<Handle>* v = many();
        if (v->empty()) {
            delete v;
            word_ = 0;
        } else if (v->size() == 1 && fitsInline(v->front())) {
            Handle h = v->front();
            delete v;
            word_ = (h << 1) | 1;
        }
    }

    static_assert(sizeof(void*) <= sizeof(std::uint64_t));
    std::uint64_t word_ = 0;
};

}  // namespace wendu
