// ItemKey: one key of an item's project block, with how the item writes it and reads it back.
// An item keeps one table of them; that table alone drives its Write, its Read and its
// FileKeys, so that a key added, renamed or dropped changes all three together.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

#include "project/block_stream.h"

namespace nimbrel {

template <typename Item>
struct ItemKey {
    std::string_view name;
    // Writes the key's pair (the table's order is the file's).
    void (*write)(BlockStream& stream, std::string_view key, Item& item);
    // Reads the pair's value into the item, reporting a value it refuses.
    void (*read)(BlockStream& stream, const std::string& key, const std::string& value, Item& item);
    // Instead of `read`, for a key that a nested block follows: reads the pair and its block;
    // a result other than BS_OK ends the item's Read with it.
    int (*readBlock)(BlockStream& stream, const std::string& key, const std::string& value, Item& item) = nullptr;
};

// The table's key names, in its order, as ReadPair and FileKeys take them.
template <typename Item, size_t N>
constexpr std::array<std::string_view, N> KeyNames(const ItemKey<Item> (&table)[N])
{
    std::array<std::string_view, N> names{};
    for (size_t i = 0; i < N; ++i) names[i] = table[i].name;
    return names;
}

template <typename Item, size_t N>
void WriteItemKeys(BlockStream& stream, const ItemKey<Item> (&table)[N], Item& item)
{
    for (const ItemKey<Item>& k : table) k.write(stream, k.name, item);
}

// Reads pairs until a non-zero result and returns it; a key outside the table is reported by
// ReadPair and passed over.
template <typename Item, size_t N>
int ReadItemKeys(BlockStream& stream, const ItemKey<Item> (&table)[N], KeyList names, Item& item)
{
    std::string key, value;
    int rc;
    while ((rc = stream.ReadPair(key, value, names)) == BS_OK) {
        for (const ItemKey<Item>& k : table) {
            if (key != k.name) continue;
            if (!k.readBlock)
                k.read(stream, key, value, item);
            else if ((rc = k.readBlock(stream, key, value, item)) != BS_OK)
                return rc;
            break;
        }
    }
    return rc;
}

// Calls set(number) when the value reads as a real; else reports it.
template <typename Set>
void ReadRealInto(BlockStream& stream, const std::string& key, const std::string& value, Set set)
{
    double number = 0.0;
    if (ReadRealKey(stream, key, value, number)) set(number);
}

}  // namespace nimbrel
