// The rows of one sprite profile. A level names the same few profiles for many sprites: they all
// share one table, read-only, and the first write through a sprite's table gives that sprite a
// copy of its own, so that a change to one sprite never reaches another. The frames of rows read
// from a file lie in one block that the table keeps with its rows.
#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include "Elements/MWSpriteRow.h"

class MWSpriteRowTable {
public:
    using Rows = std::vector<MWSpriteRow>;
    using FrameBlock = std::vector<MWSpriteFrame>;

    // A row of a table that is its sprite's own: reads and writes like a pointer to the row,
    // and a row built apart can be put in its place.
    class Slot {
    public:
        explicit Slot(MWSpriteRow* row) : m_row(row) {}
        Slot(const Slot&) = default;
        Slot& operator=(const Slot&) = delete;
        Slot& operator=(std::unique_ptr<MWSpriteRow> built)
        {
            *m_row = built ? std::move(*built) : MWSpriteRow();
            return *this;
        }
        MWSpriteRow* operator->() const { return m_row; }
        MWSpriteRow& operator*() const { return *m_row; }
        MWSpriteRow* Get() const { return m_row; }

    private:
        MWSpriteRow* m_row;
    };

    MWSpriteRowTable() = default;
    // Takes rows built apart.
    explicit MWSpriteRowTable(Rows rows) : MWSpriteRowTable(std::move(rows), {}) {}
    // Takes rows whose frames look into `block` (MWSpriteFrames::InBlock), kept as long as they;
    // the block never changes after.
    MWSpriteRowTable(Rows rows, FrameBlock block)
        : m_shared(std::make_shared<Shared>(Shared{std::move(rows), std::move(block)}))
    {}

    size_t Size() const { return m_shared ? m_shared->rows.size() : 0; }
    bool Empty() const { return Size() == 0; }
    // Reading never copies.
    const MWSpriteRow* operator[](size_t row) const { return &m_shared->rows[row]; }
    Rows::const_iterator begin() const { return Read().begin(); }
    Rows::const_iterator end() const { return Read().end(); }
    // Whether both name the same rows in memory (a copy made by sharing, not yet written).
    bool SharesWith(const MWSpriteRowTable& other) const
    {
        return m_shared != nullptr && m_shared == other.m_shared;
    }

    // Writing: each of these first makes the table this sprite's own. A row handed out stays
    // this table's until the table is copied or grows.
    Slot operator[](size_t row) { return Slot(&Own()[row]); }
    Rows::iterator begin() { return Own().begin(); }
    Rows::iterator end() { return Own().end(); }
    void PushBack(std::unique_ptr<MWSpriteRow> row)
    {
        Own().push_back(row ? std::move(*row) : MWSpriteRow());
    }
    void PopBack() { Own().pop_back(); }
    void Resize(size_t count) { Own().resize(count); }
    void Clear() { m_shared.reset(); }

private:
    const Rows& Read() const;
    // This sprite's rows alone, copied first while another table still shares them (the copy's
    // rows own their frames).
    Rows& Own();

    struct Shared {
        Rows rows;
        FrameBlock block;
    };
    std::shared_ptr<Shared> m_shared;
};
