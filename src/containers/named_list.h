// CNamedList: the ordered container shared by the actor list, the draw list, the pages and
// the program-wide registries. A doubly linked sequence of entries (name, signed 8-bit
// priority, non-owning object reference), kept highest priority first by Insert.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace nimbrel {

bool EqualsIgnoreCase(std::string_view a, std::string_view b);

template <typename T>
class CNamedList {
public:
    struct Entry {
        std::string name;
        int8_t priority = 0;
        T* object = nullptr;
        Entry* prev = nullptr;
        Entry* next = nullptr;
    };

    class Iterator {
    public:
        explicit Iterator(Entry* e) : e_(e) {}
        Entry& operator*() const { return *e_; }
        Entry* operator->() const { return e_; }
        Iterator& operator++() { e_ = e_->next; return *this; }
        bool operator==(const Iterator& o) const { return e_ == o.e_; }
        bool operator!=(const Iterator& o) const { return e_ != o.e_; }
    private:
        Entry* e_;
    };

    CNamedList() = default;
    CNamedList(const CNamedList&) = delete;
    CNamedList& operator=(const CNamedList&) = delete;
    ~CNamedList() { Clear(); }

    // New entry with priority 0 at the end.
    Entry* Append(T* object, std::string_view name)
    {
        auto* e = new Entry{std::string(name), 0, object, nullptr, nullptr};
        LinkBefore(e, nullptr);
        return e;
    }

    // Removes the first entry of the same object, then places the new one before the first
    // entry of lower priority (so equal priorities keep insertion order).
    Entry* Insert(T* object, std::string_view name, int priority)
    {
        if (Entry* old = FindByObject(object)) Delete(old);
        auto* e = new Entry{std::string(name), static_cast<int8_t>(priority), object, nullptr, nullptr};
        Entry* at = head_;
        while (at && at->priority >= e->priority) at = at->next;
        LinkBefore(e, at);
        return e;
    }

    // Takes the entry out of the sequence; the caller receives it.
    std::unique_ptr<Entry> Unlink(Entry* e)
    {
        if (!e) return nullptr;
        if (e->prev) e->prev->next = e->next; else head_ = e->next;
        if (e->next) e->next->prev = e->prev; else tail_ = e->prev;
        e->prev = e->next = nullptr;
        --count_;
        return std::unique_ptr<Entry>(e);
    }

    // Unlinks and deletes.
    void Delete(Entry* e) { Unlink(e); }

    // Removes every entry that refers to the object. Returns whether one was found.
    bool Remove(const T* object)
    {
        bool found = false;
        while (Entry* e = FindByObject(object)) {
            Delete(e);
            found = true;
        }
        return found;
    }

    Entry* FindByName(std::string_view name) const
    {
        for (Entry* e = head_; e; e = e->next)
            if (e->name == name) return e;
        return nullptr;
    }

    Entry* FindByNameIgnoreCase(std::string_view name) const
    {
        for (Entry* e = head_; e; e = e->next)
            if (EqualsIgnoreCase(e->name, name)) return e;
        return nullptr;
    }

    Entry* FindByObject(const T* object) const
    {
        for (Entry* e = head_; e; e = e->next)
            if (e->object == object) return e;
        return nullptr;
    }

    Entry* EntryAt(long index) const
    {
        if (index < 0) return nullptr;
        Entry* e = head_;
        while (e && index-- > 0) e = e->next;
        return e;
    }

    T* ObjectAt(long index) const
    {
        Entry* e = EntryAt(index);
        return e ? e->object : nullptr;
    }

    long IndexOf(const T* object) const
    {
        long i = 0;
        for (Entry* e = head_; e; e = e->next, ++i)
            if (e->object == object) return i;
        return -1;
    }

    // A null name gives -1.
    long IndexOfName(const char* name) const
    {
        if (!name) return -1;
        long i = 0;
        for (Entry* e = head_; e; e = e->next, ++i)
            if (e->name == name) return i;
        return -1;
    }

    T* FirstObject() const { return head_ ? head_->object : nullptr; }
    Entry* First() const { return head_; }
    Entry* Last() const { return tail_; }
    size_t Count() const { return count_; }
    bool Empty() const { return count_ == 0; }

    void Clear()
    {
        while (head_) Delete(head_);
    }

    Iterator begin() const { return Iterator(head_); }
    Iterator end() const { return Iterator(nullptr); }

private:
    void LinkBefore(Entry* e, Entry* at)
    {
        e->next = at;
        e->prev = at ? at->prev : tail_;
        if (e->prev) e->prev->next = e; else head_ = e;
        if (at) at->prev = e; else tail_ = e;
        ++count_;
    }

    Entry* head_ = nullptr;
    Entry* tail_ = nullptr;
    size_t count_ = 0;
};

}  // namespace nimbrel
