// A list that is usually empty, held in one pointer: the tags an object keeps that we do not
// model and its extended data. Millions of entities carry none of them, and a std::vector
// costs three pointers whether it holds anything or not.
//
// It offers the std::vector operations the drawing code uses, with the same meaning, and reads
// as a `const std::vector<T>&` where a function takes one. A copy is a deep copy; a moved-from
// list is empty. Iterators are plain pointers, valid as long as a std::vector's would be.
#pragma once

#include <cstddef>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <utility>
#include <vector>

namespace wendu {

template <class T>
class CompactVector {
  public:
    using value_type = T;
    using size_type = std::size_t;
    using difference_type = std::ptrdiff_t;
    using reference = T&;
    using const_reference = const T&;
    using iterator = T*;
    using const_iterator = const T*;
    using reverse_iterator = std::reverse_iterator<T*>;
    using const_reverse_iterator = std::reverse_iterator<const T*>;

    CompactVector() = default;
    CompactVector(std::initializer_list<T> items) { assign(items.begin(), items.end()); }
    CompactVector(const std::vector<T>& items) { assign(items.begin(), items.end()); }
    CompactVector(std::vector<T>&& items) {
        if (!items.empty()) items_ = std::make_unique<std::vector<T>>(std::move(items));
    }
    CompactVector(const CompactVector& from) { assign(from.begin(), from.end()); }
    CompactVector(CompactVector&&) noexcept = default;
    CompactVector& operator=(const CompactVector& from) {
        if (this != &from) assign(from.begin(), from.end());
        return *this;
    }
    CompactVector& operator=(CompactVector&&) noexcept = default;
    CompactVector& operator=(const std::vector<T>& items) {
        assign(items.begin(), items.end());
        return *this;
    }
    CompactVector& operator=(std::vector<T>&& items) {
        if (items.empty())
            items_.reset();
        else
            items_ = std::make_unique<std::vector<T>>(std::move(items));
        return *this;
    }
    CompactVector& operator=(std::initializer_list<T> items) {
        assign(items.begin(), items.end());
        return *this;
    }

    // Read as the std::vector it stands for (an empty one when nothing is held).
    operator const std::vector<T>&() const { return items_ ? *items_ : empty_(); }
    const std::vector<T>& vec() const { return *this; }
    // The list to change through a std::vector: made when it is first needed.
    std::vector<T>& vec() {
        if (!items_) items_ = std::make_unique<std::vector<T>>();
        return *items_;
    }

    bool empty() const { return !items_ || items_->empty(); }
    size_type size() const { return items_ ? items_->size() : 0; }
    T* data() { return items_ ? items_->data() : nullptr; }
    const T* data() const { return items_ ? items_->data() : nullptr; }
    iterator begin() { return data(); }
    iterator end() { return data() + size(); }
    const_iterator begin() const { return data(); }
    const_iterator end() const { return data() + size(); }
    const_iterator cbegin() const { return begin(); }
    const_iterator cend() const { return end(); }
    reverse_iterator rbegin() { return reverse_iterator(end()); }
    reverse_iterator rend() { return reverse_iterator(begin()); }
    const_reverse_iterator rbegin() const { return const_reverse_iterator(end()); }
    const_reverse_iterator rend() const { return const_reverse_iterator(begin()); }
    T& operator[](size_type i) { return (*items_)[i]; }
    const T& operator[](size_type i) const { return (*items_)[i]; }
    T& front() { return items_->front(); }
    const T& front() const { return items_->front(); }
    T& back() { return items_->back(); }
    const T& back() const { return items_->back(); }

    void clear() { items_.reset(); }
    void reserve(size_type n) {
        if (n > 0) vec().reserve(n);
    }
    void resize(size_type n) {
        if (n == 0)
            clear();
        else
            vec().resize(n);
    }
    void push_back(const T& item) { vec().push_back(item); }
    void push_back(T&& item) { vec().push_back(std::move(item)); }
    template <class... Args>
    T& emplace_back(Args&&... args) {
        return vec().emplace_back(std::forward<Args>(args)...);
    }
    void pop_back() {
        items_->pop_back();
        if (items_->empty()) items_.reset();
    }
    template <class It>
    void assign(It first, It last) {
        if (first == last) {
            items_.reset();
            return;
        }
        if (items_)
            items_->assign(first, last);
        else
            items_ = std::make_unique<std::vector<T>>(first, last);
    }

    iterator insert(const_iterator at, const T& item) {
        size_type i = index(at);
        auto& v = vec();
        return v.data() + (v.insert(v.begin() + offset(i), item) - v.begin());
    }
    iterator insert(const_iterator at, T&& item) {
        size_type i = index(at);
        auto& v = vec();
        return v.data() + (v.insert(v.begin() + offset(i), std::move(item)) - v.begin());
    }
    template <class It>
    iterator insert(const_iterator at, It first, It last) {
        size_type i = index(at);
        if (first == last) return begin() + i;
        auto& v = vec();
        v.insert(v.begin() + offset(i), first, last);
        return v.data() + i;
    }
    iterator erase(const_iterator at) { return erase(at, at + 1); }
    iterator erase(const_iterator first, const_iterator last) {
        size_type i = index(first);
        if (first == last) return begin() + i;
        items_->erase(items_->begin() + offset(i), items_->begin() + offset(index(last)));
        if (items_->empty()) {
            items_.reset();
            return nullptr;
        }
        return items_->data() + i;
    }

    bool operator==(const CompactVector& other) const { return vec() == other.vec(); }
    bool operator==(const std::vector<T>& other) const { return vec() == other; }

  private:
    static const std::vector<T>& empty_() {
        static const std::vector<T> none;
        return none;
    }
    size_type index(const_iterator at) const { return static_cast<size_type>(at - begin()); }
    static difference_type offset(size_type i) { return static_cast<difference_type>(i); }

    std::unique_ptr<std::vector<T>> items_;  // null when empty
};

// The std::vector behind a list of either kind, for code that changes both.
template <class T>
std::vector<T>& vectorOf(std::vector<T>& items) {
    return items;
}
template <class T>
std::vector<T>& vectorOf(CompactVector<T>& items) {
    return items.vec();
}

}  // namespace wendu
