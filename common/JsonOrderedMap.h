#pragma once
// The object type of the JSON documents of property bags: members in the
// order they were added, held in a double-ended queue. Adding a member never
// moves the others, and taking one out moves the later ones by the library's
// move, which hands an inner object over without copying it: an object
// nested in a member stays at its address while its document grows around
// it, so a bag working on it stays valid. (A vector of members would copy
// every member, and every object inside them, each time it grows, since a
// member with a constant name cannot be moved.)
//
// Look-ups are linear: bags hold a few dozen names.

#include <algorithm>
#include <deque>
#include <functional>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <new>
#include <stdexcept>
#include <type_traits>
#include <utility>

template <class Key, class T, class IgnoredLess = std::less<Key>,
          class Allocator = std::allocator<std::pair<const Key, T>>>
struct TJsonOrderedMap : std::deque<std::pair<const Key, T>, Allocator> {
    using Container = std::deque<std::pair<const Key, T>, Allocator>;
    using key_type = Key;
    using mapped_type = T;
    using value_type = typename Container::value_type;
    using size_type = typename Container::size_type;
    using iterator = typename Container::iterator;
    using const_iterator = typename Container::const_iterator;
    // Names are only ever compared for equality.
    using key_compare = std::equal_to<>;

    TJsonOrderedMap() = default;
    explicit TJsonOrderedMap(const Allocator &alloc) : Container(alloc) {}
    template <class It>
    TJsonOrderedMap(It first, It last, const Allocator &alloc = Allocator()) : Container(first, last, alloc)
    {
    }
    TJsonOrderedMap(std::initializer_list<value_type> init, const Allocator &alloc = Allocator())
        : Container(init, alloc)
    {
    }

    template <class K>
    iterator find(const K &key)
    {
        return std::find_if(this->begin(), this->end(), [&](const value_type &m) { return m.first == key; });
    }
    template <class K>
    const_iterator find(const K &key) const
    {
        return std::find_if(this->begin(), this->end(), [&](const value_type &m) { return m.first == key; });
    }
    template <class K>
    size_type count(const K &key) const
    {
        return find(key) == this->end() ? 0 : 1;
    }

    // The member of that name, else a new last member.
    template <class K, class... Args>
    std::pair<iterator, bool> emplace(K &&key, Args &&...args)
    {
        const iterator it = find(key);
        if (it != this->end())
            return {it, false};
        Container::emplace_back(std::piecewise_construct, std::forward_as_tuple(std::forward<K>(key)),
                                std::forward_as_tuple(std::forward<Args>(args)...));
        return {std::prev(this->end()), true};
    }
    std::pair<iterator, bool> insert(value_type &&value) { return emplace(value.first, std::move(value.second)); }
    std::pair<iterator, bool> insert(const value_type &value) { return emplace(value.first, value.second); }
    template <class It, class = typename std::iterator_traits<It>::iterator_category>
    void insert(It first, It last)
    {
        for (; first != last; ++first)
            insert(*first);
    }

    template <class K>
    T &operator[](K &&key)
    {
        return emplace(std::forward<K>(key)).first->second;
    }
    template <class K>
    const T &operator[](const K &key) const
    {
        return at(key);
    }
    template <class K>
    T &at(const K &key)
    {
        const iterator it = find(key);
        if (it == this->end())
            throw std::out_of_range("key not found");
        return it->second;
    }
    template <class K>
    const T &at(const K &key) const
    {
        const const_iterator it = find(key);
        if (it == this->end())
            throw std::out_of_range("key not found");
        return it->second;
    }

    // A member's name is constant, so the later members are moved down by
    // destroying and constructing them in place.
    iterator erase(iterator first, iterator last)
    {
        const auto removed = std::distance(first, last);
        if (removed == 0)
            return first;
        const auto offset = std::distance(this->begin(), first);
        for (iterator it = first; std::next(it, removed) != this->end(); ++it) {
            it->~value_type();
            ::new (static_cast<void *>(std::addressof(*it))) value_type(std::move(*std::next(it, removed)));
        }
        for (auto i = removed; i > 0; --i)
            Container::pop_back();
        return std::next(this->begin(), offset);
    }
    iterator erase(iterator pos) { return erase(pos, std::next(pos)); }
    template <class K, class = std::enable_if_t<!std::is_convertible_v<K, const_iterator>>>
    size_type erase(const K &key)
    {
        const iterator it = find(key);
        if (it == this->end())
            return 0;
        erase(it);
        return 1;
    }
};
