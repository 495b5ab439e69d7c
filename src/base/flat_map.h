/*
 * Keeps key and value pairs in one vector sorted by Compare, without duplicate keys, and finds a
 * key by binary search. Lookups and keyed insertions share one search for the first entry not
 * ordered before the key, and an insertion goes in at that same position, so the order holds
 * without a sort. Insertions and erasures shift the entries behind them, so iterators and value
 * pointers must not be kept across them.
 */
#pragma once

#include <algorithm>
#include <utility>
#include <vector>

namespace calvera::base {

// An ordered map on a sorted vector: maps in the model are small, read far more than written,
// and must iterate in key order so nothing written depends on insertion history.
template <typename K, typename V, typename Compare = std::less<>>
class FlatMap {
public:
    using value_type = std::pair<K, V>;
    using iterator = typename std::vector<value_type>::iterator;
    using const_iterator = typename std::vector<value_type>::const_iterator;

    FlatMap() = default;
    FlatMap(std::initializer_list<value_type> items)
    {
        // The list may be unsorted, and of two equal keys the later value stays: {2, a}, {1, b},
        // {2, c} becomes 1: b, 2: c.
        for (auto& item : items)
            insert_or_assign(item.first, item.second);
    }

    template <typename Key>
    const_iterator find(const Key& key) const
    {
        auto it = lower(key);
        // The search lands on an entry that is not less than the key, so one reversed comparison
        // settles equality. Among 1, 3, 5 the key 4 lands on 5, and 4 < 5 means absent.
        return it != m_items.end() && !Compare{}(key, it->first) ? it : m_items.end();
    }
    template <typename Key>
    iterator find(const Key& key)
    {
        auto it = lower(key);
        return it != m_items.end() && !Compare{}(key, it->first) ? it : m_items.end();
    }
    template <typename Key>
    bool contains(const Key& key) const { return find(key) != end(); }
    template <typename Key>
    const V* get(const Key& key) const
    {
        auto it = find(key);
        return it == end() ? nullptr : &it->second;
    }
    template <typename Key>
    V* get(const Key& key)
    {
        auto it = find(key);
        return it == end() ? nullptr : &it->second;
    }

    // Returns the entry and whether it was new; an existing value is replaced.
    std::pair<iterator, bool> insert_or_assign(K key, V value)
    {
        auto it = lower(key);
        if (it != m_items.end() && !Compare{}(key, it->first)) {
            it->second = std::move(value);
            return {it, false};
        }
        return {m_items.insert(it, value_type(std::move(key), std::move(value))), true};
    }
    V& operator[](const K& key)
    {
        auto it = lower(key);
        // A missing key is inserted with an empty V{}, so even a read through this operator can
        // grow the map.
        if (it == m_items.end() || Compare{}(key, it->first))
            it = m_items.insert(it, value_type(key, V{}));
        return it->second;
    }
    template <typename Key>
    bool erase(const Key& key)
    {
        auto it = find(key);
        if (it == end())
            return false;
        m_items.erase(it);
        return true;
    }
    iterator erase(const_iterator it) { return m_items.erase(it); }

    std::size_t size() const { return m_items.size(); }
    bool empty() const { return m_items.empty(); }
    void clear() { m_items.clear(); }
    void reserve(std::size_t n) { m_items.reserve(n); }
    iterator begin() { return m_items.begin(); }
    iterator end() { return m_items.end(); }
    const_iterator begin() const { return m_items.begin(); }
    const_iterator end() const { return m_items.end(); }
    const std::vector<value_type>& items() const { return m_items; }

    friend bool operator==(const FlatMap&, const FlatMap&) = default;

private:
    template <typename Key>
    const_iterator lower(const Key& key) const
    {
        return std::lower_bound(m_items.begin(), m_items.end(), key,
                                [](const value_type& item, const Key& k) { return Compare{}(item.first, k); });
    }
    template <typename Key>
    iterator lower(const Key& key)
    {
        return std::lower_bound(m_items.begin(), m_items.end(), key,
                                [](const value_type& item, const Key& k) { return Compare{}(item.first, k); });
    }

    // Sorted by first at all times. The mutable iterators expose first too; a caller that changes
    // it breaks the binary search.
    std::vector<value_type> m_items;
};

}
