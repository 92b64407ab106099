/*
 * Walks a table through a list of record numbers taken from the selected tag, or from record order
 * when no tag is selected, and sorted if an expression is set. top() and bottom() make the list
 * again when the table's change count has moved; goRow() then turns a row position into a move of
 * the table itself.
 */
#include "platform/dbf/Relate4.h"

#include "platform/dbf/DbfTable.h"
#include "platform/dbf/Expr4.h"

#include <algorithm>
#include <cstring>

Relate4::Relate4() = default;

Relate4::Relate4(Data4& master)
{
    init(master);
}

// Defined here, where Expr4 is complete, because destroying the unique_ptr needs the full type.
Relate4::~Relate4() = default;

int Relate4::init(Data4& master)
{
    free();
    if (!master.isValid())
        return e4closed;
    m_data = master;
    return r4success;
}

bool Relate4::isValid() const
{
    return m_data.isValid();
}

int Relate4::free()
{
    m_data = Data4();
    m_sort.reset();
    m_rows.clear();
    m_built = false;
    m_row = -1;
    m_eof = m_bof = false;
    return r4success;
}

int Relate4::sortSet(const char* expression)
{
    if (!isValid())
        return e4closed;
    m_built = false;
    if (expression == nullptr || expression[0] == '\0') {
        m_sort.reset();
        return r4success;
    }
    std::string why;
    DbfTable& table = *m_data.table();
    std::unique_ptr<Expr4> sort = Expr4::parse(expression, table.header().fields, table.alias(), why);
    if (!sort)
        return table.error(e4expr, "relation sort: " + why);
    if (!sort->canKey())
        return table.error(e4expr, "relation sort: a logical expression does not sort");
    // The new expression replaces the old one only after it has parsed and can make a key, so a
    // refused one leaves the former sort in force.
    m_sort = std::move(sort);
    return r4success;
}

int Relate4::querySet(const char* expression)
{
    if (!isValid())
        return e4closed;
    if (expression == nullptr || expression[0] == '\0')
        return r4success;
    return m_data.table()->error(
        e4expr, std::string("relation query \"") + expression + "\": the engine takes no query");
}

int Relate4::build()
{
    DbfTable& table = *m_data.table();
    // Pending changes count before the rows are made.
    table.flushRecord();
    m_rows.clear();
    if (TagIndex* tag = table.selected()) {
        m_rows.reserve(tag->size());
        for (size_t i = 0; i < tag->size(); ++i)
            m_rows.push_back(tag->recordAt(i));
    } else {
        for (long rec = 1; rec <= table.recCount(); ++rec)
            m_rows.push_back(static_cast<uint32_t>(rec));
    }
    if (m_sort) {
        size_t keyLen = static_cast<size_t>(m_sort->keyLen());
        std::vector<unsigned char> keys(m_rows.size() * keyLen);
        std::vector<uint32_t> order(m_rows.size());
        for (size_t i = 0; i < m_rows.size(); ++i) {
            m_sort->evalKey(table.record(m_rows[i]), keys.data() + i * keyLen);
            order[i] = static_cast<uint32_t>(i);
        }
        // Positions are sorted, not records, since a position finds its key: with 8-byte keys,
        // position 3 starts at byte 24. For rows 7, 2, 5 with keys B, A, B the order is 1, 0, 2,
        // giving rows 2, 7, 5.
        std::stable_sort(order.begin(), order.end(), [&keys, keyLen](uint32_t a, uint32_t b) {
            return std::memcmp(keys.data() + a * keyLen, keys.data() + b * keyLen, keyLen) < 0;
        });
        std::vector<uint32_t> sorted(m_rows.size());
        for (size_t i = 0; i < order.size(); ++i)
            sorted[i] = m_rows[order[i]];
        m_rows.swap(sorted);
    }
    m_built = true;
    // Read after the flush above, so a change counted by that flush does not make the new list
    // look stale.
    m_builtAt = table.changeCount();
    return r4success;
}

int Relate4::goRow(long row)
{
    m_eof = m_bof = false;
    if (row >= static_cast<long>(m_rows.size())) {
        // The position rests one past the last row, so skip(-1) from the end of 3 rows goes from 3
        // to 2, the last row. `row` must not be negative; callers see to that.
        m_row = static_cast<long>(m_rows.size());
        m_eof = true;
        m_data.table()->goEof();
        return r4eof;
    }
    m_row = row;
    int rc = m_data.go(static_cast<long>(m_rows[static_cast<size_t>(row)]));
    return rc < 0 ? rc : r4success;
}

int Relate4::top()
{
    if (!isValid())
        return e4closed;
    if (!m_built || m_builtAt != m_data.table()->changeCount())
        build();
    int rc = goRow(0);
    // An empty list is both at its end and at its start. The flag is set after goRow(), which
    // clears both.
    if (rc == r4eof)
        m_bof = true;
    return rc;
}

int Relate4::bottom()
{
    if (!isValid())
        return e4closed;
    if (!m_built || m_builtAt != m_data.table()->changeCount())
        build();
    if (m_rows.empty()) {
        goRow(0);
        m_bof = true;
        return r4eof;
    }
    return goRow(static_cast<long>(m_rows.size()) - 1);
}

int Relate4::skip(long n)
{
    if (!isValid())
        return e4closed;
    // The change count is not compared here, so editing records during a walk does not reorder the
    // rows under the caller. Before any move m_row is -1, so skip(1) lands on row 0.
    if (!m_built)
        build();
    long target = m_row + n;
    if (target < 0) {
        if (m_rows.empty()) {
            goRow(0);
            m_bof = true;
            return r4bof;
        }
        goRow(0);
        m_bof = true;
        return r4bof;
    }
    return goRow(target);
}

long Relate4::row() const
{
    if (m_row < 0 || m_row >= static_cast<long>(m_rows.size()))
        return 0;
    return m_row + 1;
}
