// The rows of one sprite profile. A level names the same few profiles for many sprites: they all
// share one table, read-only, and the first write through a sprite's table gives that sprite a
// copy of its own, so that a change to one sprite never reaches another.
#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include "Elements/MWSpriteRow.h"

class MWSpriteRowTable {
public:
    using Rows = std::vector<MWSpriteRow>;

    // A row of a table that is its sprite's own: reads and writes like a pointer to the row,
    // and a row built apart can be put in its place.
    class Slot {
    public:
        explicit Slot(MWSpriteRow* row) : row(row) {}
        Slot(const Slot&) = default;
        Slot& operator=(const Slot&) = delete;
        Slot& operator=(std::unique_ptr<MWSpriteRow> built)
        {
            *row = built ? std::move(*built) : MWSpriteRow();
            return *this;
        }
        MWSpriteRow* operator->() const { return row; }
        MWSpriteRow& operator*() const { return *row; }
        MWSpriteRow* get() const { return row; }

    private:
        MWSpriteRow* row;
    };

    MWSpriteRowTable() = default;
    // Takes rows built apart.
    explicit MWSpriteRowTable(Rows rows) : shared(std::make_shared<Rows>(std::move(rows))) {}

    size_t size() const { return shared ? shared->size() : 0; }
    bool empty() const { return size() == 0; }
    // Reading never copies.
    const MWSpriteRow* operator[](size_t row) const { return &(*shared)[row]; }
    Rows::const_iterator begin() const { return Read().begin(); }
    Rows::const_iterator end() const { return Read().end(); }
    // Whether both name the same rows in memory (a copy made by sharing, not yet written).
    bool SharesWith(const MWSpriteRowTable& other) const
    {
        return shared != nullptr && shared == other.shared;
    }

    // Writing: each of these first makes the table this sprite's own. A row handed out stays
    // this table's until the table is copied or grows.
    Slot operator[](size_t row) { return Slot(&Own()[row]); }
    Rows::iterator begin() { return Own().begin(); }
    Rows::iterator end() { return Own().end(); }
    void push_back(std::unique_ptr<MWSpriteRow> row)
    {
        Own().push_back(row ? std::move(*row) : MWSpriteRow());
    }
    void pop_back() { Own().pop_back(); }
    void resize(size_t count) { Own().resize(count); }
    void clear() { shared.reset(); }

private:
    const Rows& Read() const;
    // This sprite's rows alone, copied first while another table still shares them.
    Rows& Own();

    std::shared_ptr<Rows> shared;
};
