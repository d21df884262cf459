// CursorList: the program's own doubly linked list that can also be addressed by index.
// Owned by whoever declares it; it owns its nodes, never its pointees unless told to delete them.
#pragma once

#include <cassert>
#include <cstdint>
#include <list>
#include <stdexcept>
#include <type_traits>

// The one failure of the template: an insertion that would reach the length limit.
inline constexpr const char* kCursorListTooLong = "list<T> too long";

template <typename T>
class CursorList {
private:
    struct Links {
        Links* next;
        Links* prev;
    };
    struct Node : Links {
        T item;
    };

public:
    CursorList() { m_sentinel.next = m_sentinel.prev = &m_sentinel; }

    // A copy holds copies of the items and a fresh cursor; a move takes the nodes over and
    // leaves the source empty (the nodes link to the sentinel, so it cannot move bitwise).
    CursorList(const CursorList& other) : CursorList() { AppendAll(other); }
    CursorList(CursorList&& other) noexcept : CursorList() { TakeNodes(other); }
    CursorList& operator=(const CursorList& other)
    {
        if (this != &other) {
            RemoveAll();
            AppendAll(other);
        }
        return *this;
    }
    CursorList& operator=(CursorList&& other) noexcept
    {
        if (this != &other) {
            RemoveAll();
            TakeNodes(other);
        }
        return *this;
    }

    ~CursorList() { DestroyList(); }

    // Removes every node; items are not deleted.
    void DestroyList() { RemoveAll(); }

    uint32_t GetCount() const { return count; }
    bool IsEmpty() const { return count == 0; }
    bool CursorInvalid() const { return cursorInvalid != 0; }
    int32_t CursorIndex() const { return cursorIndex; }
    bool SearchForward() const { return searchForward != 0; }
    int32_t FoundIndex() const { return foundIndex; }
    const T& SearchValue() const { return searchValue; }
    // Nodes stepped over by the last SeekIndex: lets callers and tests see the walk's cost.
    uint32_t LastSeekSteps() const { return m_lastSeekSteps; }
    // Set by every insertion and removal (a copy or a move that brings or takes items counts);
    // only its owner clears it.
    bool IsChanged() const { return m_changed != 0; }
    void ClearChanged() { m_changed = 0; }

    // Places the cursor on the node of index i. Starts from the head, the tail or the
    // cursor left by the previous seek, whichever is nearest, so a walk by ascending
    // index costs one step per item.
    void SeekIndex(int32_t i)
    {
        assert(i >= 0 && static_cast<uint32_t>(i) < count && "CursorList index out of range");
        if (i < 0 || static_cast<uint32_t>(i) >= count) {
            cursorInvalid = 1;
            m_lastSeekSteps = 0;
            return;
        }
        const uint32_t target = static_cast<uint32_t>(i);
        const uint32_t fromHead = target;
        const uint32_t fromTail = count - target;
        uint32_t best = fromHead <= fromTail ? fromHead : fromTail;
        Links* at = fromHead <= fromTail ? m_sentinel.next : &m_sentinel;
        bool forward = fromHead <= fromTail;
        if (cursorInvalid == 0 && cursor != nullptr) {
            const uint32_t here = static_cast<uint32_t>(cursorIndex);
            const uint32_t fromCursor = here <= target ? target - here : here - target;
            if (fromCursor < best) {
                best = fromCursor;
                at = cursor;
                forward = here <= target;
            }
        }
        for (uint32_t s = 0; s < best; ++s) at = forward ? at->next : at->prev;
        cursor = static_cast<Node*>(at);
        cursorIndex = i;
        cursorInvalid = 0;
        m_lastSeekSteps = best;
    }

    // Address of the item at index i; null (after a debug assertion) when out of range.
    T* GetAt(int32_t i)
    {
        SeekIndex(i);
        if (cursorInvalid != 0) return nullptr;
        return &cursor->item;
    }

    // Lowest matching index from the head (fromHead true) or highest from the tail; -1 when absent.
    int32_t IndexOf(const T& value, bool fromHead)
    {
        searchForward = fromHead ? 1 : 0;
        searchValue = value;
        if (fromHead) {
            int32_t index = 0;
            for (Links* at = m_sentinel.next; at != &m_sentinel; at = at->next, ++index)
                if (static_cast<Node*>(at)->item == value)
                    return Found(static_cast<Node*>(at), index);
        } else {
            int32_t index = static_cast<int32_t>(count) - 1;
            for (Links* at = m_sentinel.prev; at != &m_sentinel; at = at->prev, --index)
                if (static_cast<Node*>(at)->item == value)
                    return Found(static_cast<Node*>(at), index);
        }
        foundIndex = -1;
        cursorInvalid = 1;
        return -1;
    }

    void AddTail(const T& value) { LinkBefore(&m_sentinel, value); }
    void PushBack(const T& value) { AddTail(value); }
    void AddHead(const T& value) { LinkBefore(m_sentinel.next, value); }
    void PushFront(const T& value) { AddHead(value); }

    // Inserts before the item at index; index == count appends without seeking.
    void InsertAt(const T& value, int32_t index)
    {
        assert(index >= 0 && static_cast<uint32_t>(index) <= count &&
               "CursorList index out of range");
        if (index < 0 || static_cast<uint32_t>(index) >= count) {
            // Past the end is a caller error; appending keeps the value and the list sound.
            AddTail(value);
            return;
        }
        SeekIndex(index);
        LinkBefore(cursor, value);
    }
    void InsertBefore(const T& value, int32_t index) { InsertAt(value, index); }

    void AddTailUnique(const T& value)
    {
        if (IndexOf(value, true) < 0) AddTail(value);
    }
    void AddHeadUnique(const T& value)
    {
        if (IndexOf(value, true) < 0) AddHead(value);
    }

    // Appends, in the other list's order, each of its items that this list lacks.
    void MergeUnique(CursorList& other)
    {
        const int32_t n = static_cast<int32_t>(other.count);
        for (int32_t i = 0; i < n; ++i) {
            other.SeekIndex(i);
            const T item = other.cursor->item;
            if (IndexOf(item, true) < 0) AddTail(item);
        }
        cursorInvalid = 1;
    }

    void RemoveAt(int32_t index)
    {
        SeekIndex(index);
        if (cursorInvalid != 0)
            return; // out of range: asserted in SeekIndex, never unlink the sentinel
        Unlink(cursor);
    }

    void RemoveHead()
    {
        assert(count > 0 && "RemoveHead on an empty CursorList");
        if (count == 0) return;
        Unlink(static_cast<Node*>(m_sentinel.next));
    }

    void RemoveAll()
    {
        if (count != 0) m_changed = 1;
        Links* at = m_sentinel.next;
        while (at != &m_sentinel) {
            Links* next = at->next;
            delete static_cast<Node*>(at);
            at = next;
        }
        m_sentinel.next = m_sentinel.prev = &m_sentinel;
        count = 0;
        cursorInvalid = 1;
    }

    // Drops nodes from the tail, or appends zero items, until the count is reached.
    void Resize(uint32_t newCount)
    {
        while (count > newCount) Unlink(static_cast<Node*>(m_sentinel.prev));
        while (count < newCount) AddTail(T{});
        cursorInvalid = 1;
    }

    // For a list of owned polymorphic objects: deletes each item in list order, then the nodes.
    void DeleteAll() requires std::is_pointer_v<T>
    {
        for (Links* at = m_sentinel.next; at != &m_sentinel; at = at->next) {
            cursor = static_cast<Node*>(at);
            delete cursor->item;
            cursor->item = nullptr;
        }
        RemoveAll();
    }

    // For a list of owned plain objects: deletes each item, then the nodes.
    void DeleteAllPayloads() requires std::is_pointer_v<T>
    {
        for (Links* at = m_sentinel.next; at != &m_sentinel; at = at->next) {
            Node* node = static_cast<Node*>(at);
            delete node->item;
            node->item = nullptr;
        }
        RemoveAll();
    }

    // Deletes the owned items and every node; the list object itself stays usable and empty
    // (its owner's destructor ends it).
    void DestroyOwning() requires std::is_pointer_v<T>
    {
        DeleteAllPayloads();
        DestroyList();
    }

    // Appends a copy of every item of other, in order; a list appended to itself doubles once.
    void AppendAllFrom(const CursorList& other)
    {
        if (&other == this) {
            const CursorList copy(other);
            AppendAll(copy);
            return;
        }
        AppendAll(other);
    }

private:
    void AppendAll(const CursorList& other)
    {
        for (const Links* at = other.m_sentinel.next; at != &other.m_sentinel; at = at->next)
            AddTail(static_cast<const Node*>(at)->item);
    }

    void TakeNodes(CursorList& other)
    {
        if (other.count != 0) {
            m_sentinel.next = other.m_sentinel.next;
            m_sentinel.prev = other.m_sentinel.prev;
            m_sentinel.next->prev = &m_sentinel;
            m_sentinel.prev->next = &m_sentinel;
            count = other.count;
            other.m_sentinel.next = other.m_sentinel.prev = &other.m_sentinel;
            other.count = 0;
            m_changed = 1;
            other.m_changed = 1;
        }
        cursorInvalid = 1;
        other.cursorInvalid = 1;
    }

    int32_t Found(Node* node, int32_t index)
    {
        cursor = node;
        cursorIndex = index;
        foundIndex = index;
        cursorInvalid = 0;
        return index;
    }

    void LinkBefore(Links* before, const T& value)
    {
        if (count >= MaxCount()) throw std::length_error(kCursorListTooLong);
        Node* node = new Node{{before, before->prev}, value};
        before->prev->next = node;
        before->prev = node;
        ++count;
        cursorInvalid = 1;
        m_changed = 1;
    }

    void Unlink(Node* node)
    {
        node->prev->next = node->next;
        node->next->prev = node->prev;
        delete node;
        --count;
        cursorInvalid = 1;
        m_changed = 1;
    }

    static uint32_t MaxCount()
    {
        // The standard list's limit for T, capped by the 32-bit count.
        static const uint32_t limit = [] {
            const auto standard = std::list<T>().max_size();
            return standard < UINT32_MAX ? static_cast<uint32_t>(standard) : UINT32_MAX - 1;
        }();
        return limit;
    }

    Links m_sentinel;
    uint32_t count = 0;
    Node* cursor = nullptr;
    uint8_t cursorInvalid = 1;
    int32_t cursorIndex = 0;
    uint8_t searchForward = 0;
    int32_t foundIndex = -1;
    T searchValue{};
    uint32_t m_lastSeekSteps = 0;
    uint8_t m_changed = 0;
};
