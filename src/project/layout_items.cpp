// LayoutItemList filling and look-up, and the text form of host item references.
#include "project/layout_items.h"

#include <cerrno>
#include <climits>
#include <cstdlib>

#include "project/block_stream.h"

namespace nimbrel {

CNamedList<void> LayoutItemList;

namespace {

const HostItemInfo* ItemInfo()
{
    return static_cast<const HostItemInfo*>(LookUpHostGlobal(NB_GLOBAL_ITEM_INFO));
}

// Guards against a host whose `next` never ends.
constexpr size_t kMaxItemsPerType = 1000000;

}  // namespace

size_t FillLayoutItemList()
{
    LayoutItemList.Clear();
    const HostItemInfo* info = ItemInfo();
    if (!info || !info->first || !info->next || !info->name) return 0;
    for (int type : {NB_ITEM_OBJECT, NB_ITEM_LIGHT, NB_ITEM_CAMERA}) {
        size_t count = 0;
        for (HostItemID id = info->first(type, nullptr); id && count < kMaxItemsPerType; id = info->next(id), ++count) {
            const char* name = info->name(id);
            LayoutItemList.Append(id, name ? name : "");
        }
    }
    return LayoutItemList.Count();
}

void EmptyLayoutItemList() { LayoutItemList.Clear(); }

int LayoutItemType(HostItemID item)
{
    const HostItemInfo* info = ItemInfo();
    if (!item || !info || !info->type) return -1;
    return info->type(item);
}

HostItemID FindLayoutItem(std::string_view name, int type)
{
    for (const auto& entry : LayoutItemList)
        if (EqualsIgnoreCase(entry.name, name) && LayoutItemType(entry.object) == type) return entry.object;
    return nullptr;
}

std::string LayoutItemRefText(HostItemID item)
{
    if (!item) return {};
    const auto* entry = LayoutItemList.FindByObject(item);
    if (!entry) return {};
    std::string text = std::to_string(LayoutItemType(item));
    text += " \"";
    text += entry->name;
    text += '"';
    return text;
}

bool WriteLayoutItemRef(BlockStream& stream, std::string_view key, HostItemID item)
{
    const std::string text = LayoutItemRefText(item);
    if (text.empty()) return false;
    // The reader takes every quote off both ends of the name.
    const std::string& name = LayoutItemList.FindByObject(item)->name;
    if (!name.empty() && (name.front() == '"' || name.back() == '"'))
        stream.CannotStore("the host item \"" + Shown(name) + "\" named by " + std::string(key) +
                           (stream.Context().empty() ? "" : " in " + stream.Context()) +
                           " begins or ends with a double quote, which a project file cannot store");
    return stream.WritePair(key, text) == BS_OK;
}

HostItemID ReadLayoutItemRef(const std::string& value)
{
    const char* text = value.c_str();
    char* end = nullptr;
    errno = 0;
    const long type = std::strtol(text, &end, 10);
    if (end == text || errno == ERANGE || type < INT_MIN || type > INT_MAX) return nullptr;
    std::string name(end);
    TrimSpaces(name);
    Unquote(name);
    return FindLayoutItem(name, static_cast<int>(type));
}

HostItemID ReadLayoutItemRef(BlockStream& stream, std::string_view key, const std::string& value)
{
    HostItemID item = ReadLayoutItemRef(value);
    if (!item) stream.RefuseValue(key, value, "the type and the quoted name of an item of the host's scene");
    return item;
}

}  // namespace nimbrel
