// LayoutItemList: the host scene's objects, lights and cameras (name -> host item id), filled
// from the host at each activation; FindLayoutItem; and the project file form of a reference
// to a host item (the parent or target of a positioned item).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "containers/named_list.h"
#include "host_api/host_interface.h"

namespace nimbrel {

class BlockStream;

// Entries: host item name -> host item id (the object pointer is the id). Holds ids, owns
// nothing; valid for the current activation.
extern CNamedList<void> LayoutItemList;

// Empties the list, then enters every object, light and camera of the host's item service,
// in that order of types and in the host's order within a type. Returns the count; without an
// item service the list stays empty.
size_t FillLayoutItemList();
void EmptyLayoutItemList();

// The host's item type of an item, or -1 without an item service or for an unknown item.
int LayoutItemType(HostItemID item);

// The first entry, in list order, whose name equals `name` ignoring case and whose host
// type is `type`; nullptr when there is none.
HostItemID FindLayoutItem(std::string_view name, int type);

constexpr const char* kParentLWItemKey = "ParentLWItem";

// The value form of a reference: the item's host type, a space, its list name in double
// quotes. Empty when the item is none or not in LayoutItemList.
std::string LayoutItemRefText(HostItemID item);
// Writes the pair only when the item is in LayoutItemList; returns whether it was written.
bool WriteLayoutItemRef(BlockStream& stream, std::string_view key, HostItemID item);
// The item a value names in the current scene, nullptr when the scene has no such item or the
// value is malformed.
HostItemID ReadLayoutItemRef(const std::string& value);
// The same for a loader's key; a value that names no item of the scene is reported through
// the stream.
HostItemID ReadLayoutItemRef(BlockStream& stream, std::string_view key, const std::string& value);

}  // namespace nimbrel
