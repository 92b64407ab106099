// A table's production index: its tags. The engine stores no index file; the
// tags live in memory, made from their tag list when the table is created
// or opened and kept up to date with every change. So open() finds nothing
// stored and answers r4noIndex (without a message), and the caller makes the
// index from its tag list with create(); another program that wants an
// index file builds its own (the table's header claims none).
#pragma once

#include "platform/dbf/Data4.h"

class Index4 {
public:
    Index4() = default;

    // Binds the table's index when it has one already (made at create);
    // otherwise r4noIndex.
    int open(Data4& data, const char* name = nullptr);
    // Makes the index from `tags` and builds every tag from the records.
    int create(Data4& data, const TAG4INFO* tags);
    // Drops the tags: the table is then walked in record order, deleted
    // records included.
    int close();
    int reindex();
    bool isValid() const;

private:
    Data4 m_data;
};
