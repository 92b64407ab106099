// A relation over one table: its rows are the records of the table's
// selected tag (records outside the tag's filter are not rows), in the tag's
// order or, with a sort expression, in the order of that expression (rows of
// equal sort keys keep the tag's order). Moving in the relation makes the
// row's record the table's current record.
//
// Sort expressions are those of Expr4, typically ASCEND(ALIAS->FIELD) or
// DESCEND(ALIAS->FIELD) with the table's alias. The row list is made by
// top() and bottom(), again whenever the table has changed since.
#pragma once

#include "platform/dbf/Data4.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class Expr4;

class Relate4 {
public:
    Relate4();
    explicit Relate4(Data4& master);
    ~Relate4();
    Relate4(const Relate4&) = delete;
    Relate4& operator=(const Relate4&) = delete;

    int init(Data4& master);
    bool isValid() const;
    // The relation's table (a relation here has exactly one).
    Data4 data() const { return m_data; }

    // Sets the sort expression; null or empty clears it (the tag's order).
    int sortSet(const char* expression);
    // The query: null or empty (every row). The engine takes no other query;
    // anything else is refused with e4expr.
    int querySet(const char* expression);

    int top();
    int bottom();
    // Moves n rows on (back when negative): 0, r4eof past the last row,
    // r4bof before the first (then standing on the first).
    int skip(long n = 1);
    bool eof() const { return m_eof; }
    bool bof() const { return m_bof; }
    // The current row, counted from 1; 0 when none.
    long row() const;

    // Releases the relation (the table stays open).
    int free();

private:
    int build();
    int goRow(long row);

    Data4 m_data;
    std::unique_ptr<Expr4> m_sort;
    std::vector<uint32_t> m_rows;
    bool m_built = false;
    uint64_t m_builtAt = 0;
    long m_row = -1;
    bool m_eof = false;
    bool m_bof = false;
};
