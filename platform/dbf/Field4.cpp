/*
 * Binds a handle to one column of a table and turns values into that column's fixed-width text and
 * back. Binding stores the shared table and a zero-based index; later calls look the descriptor up
 * again through desc(), so a closed table is noticed at the next use. The assign functions check
 * or format first and then hand the bytes to put(), which writes through the non-const ptr() and
 * so marks the record changed. Reads go through the const ptr() and leave that mark alone.
 */
#include "platform/dbf/Field4.h"

#include "platform/base/NumberText.h"
#include "platform/dbf/DbfTable.h"
#include "platform/dbf/DbfValue.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

// What an unbound field (or one of a closed table) reads as.
char g_nothing[1] = { 0 };

} // namespace

int Field4::init(Data4& data, const char* name)
{
    // The old binding goes first, so a failed init leaves the field unbound, not still pointing at
    // its former column.
    m_table.reset();
    m_index = -1;
    if (!data.isValid() || name == nullptr)
        return -1;
    // The lookup is made in capitals, which is what lets callers pass the name in any case.
    std::string upper(name);
    for (char& c : upper)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    int index = data.table()->fieldIndex(upper);
    if (index < 0)
        return -1;
    m_table = data.table();
    m_index = index;
    return 0;
}

int Field4::init(Data4& data, int j)
{
    m_table.reset();
    m_index = -1;
    if (!data.isValid() || j < 1 || j > data.numFields())
        return -1;
    m_table = data.table();
    // Callers count from 1 and m_index from 0, so j = 1 is stored as 0 and number() adds the 1
    // back.
    m_index = j - 1;
    return 0;
}

const DbfFieldDesc* Field4::desc() const
{
    // Holding the shared pointer keeps the table object alive but not open, so openness is tested
    // each time. The index is tested against the present field list before it is used.
    if (!m_table || !m_table->isOpen() || m_index < 0
        || m_index >= static_cast<int>(m_table->header().fields.size()))
        return nullptr;
    return &m_table->header().fields[static_cast<size_t>(m_index)];
}

bool Field4::isValid() const
{
    return desc() != nullptr;
}

const char* Field4::name() const
{
    const DbfFieldDesc* d = desc();
    return d != nullptr ? d->name.c_str() : "";
}

char Field4::type() const
{
    const DbfFieldDesc* d = desc();
    return d != nullptr ? d->type : '\0';
}

int Field4::decimals() const
{
    const DbfFieldDesc* d = desc();
    return d != nullptr ? d->dec : 0;
}

int Field4::number() const
{
    return desc() != nullptr ? m_index + 1 : 0;
}

Data4 Field4::data() const
{
    Data4 d;
    if (desc() != nullptr)
        d.attach(m_table);
    return d;
}

size_t Field4::len() const
{
    const DbfFieldDesc* d = desc();
    return d != nullptr ? static_cast<size_t>(d->len) : 0;
}

char* Field4::ptr()
{
    const DbfFieldDesc* d = desc();
    if (d == nullptr)
        return g_nothing;
    // The mark is set when the pointer is handed out, before any byte changes, so even a caller
    // that only reads through this overload marks the record.
    m_table->markChanged();
    return m_table->buffer() + d->offset;
}

const char* Field4::ptrIn(long rec) const
{
    const DbfFieldDesc* d = desc();
    // Record numbers run from 1 to recCount(). This reads through record(), not the current
    // record's buffer, so edits still pending there are not what it looks at.
    if (d == nullptr || rec < 1 || rec > m_table->recCount())
        return nullptr;
    return m_table->record(static_cast<uint32_t>(rec)) + d->offset;
}

const char* Field4::ptr() const
{
    const DbfFieldDesc* d = desc();
    if (d == nullptr)
        return g_nothing;
    return m_table->buffer() + d->offset;
}

int Field4::refuse(int code, const std::string& why) const
{
    // Without an open table there is nothing to report through, so the code is returned alone.
    if (!m_table || !m_table->isOpen())
        return e4closed;
    return m_table->error(code, std::string("field ") + name() + ": " + why);
}

int Field4::put(const char* bytes, size_t n, bool rightAlign)
{
    size_t width = len();
    char* out = ptr();
    if (n > width)
        n = width;
    // Both branches fill the whole width, so no byte of the old value survives. In a field 5 wide,
    // "42" becomes three blanks and "42" when right-aligned, or "42" and three blanks otherwise.
    if (rightAlign) {
        std::memset(out, ' ', width - n);
        std::memcpy(out + (width - n), bytes, n);
    } else {
        std::memcpy(out, bytes, n);
        std::memset(out + n, ' ', width - n);
    }
    return r4success;
}

int Field4::assign(const char* text)
{
    return assign(text, text != nullptr ? std::strlen(text) : 0);
}

int Field4::assign(const char* text, size_t n)
{
    const DbfFieldDesc* d = desc();
    if (d == nullptr)
        return e4closed;
    if (text == nullptr)
        n = 0;
    // Each refusal returns before put() is called, because put() would mark the record changed and
    // overwrite the old value.
    switch (d->type) {
    case 'C':
        return put(text, n, false);
    case 'N':
    case 'F': {
        double value = 0.0;
        if (!ParseDbfNumber(text, n, value))
            return refuse(e4value, "'" + std::string(text, n) + "' is not a number");
        size_t first = 0;
        while (first < n && text[first] == ' ')
            ++first;
        size_t last = n;
        while (last > first && text[last - 1] == ' ')
            --last;
        // put() would cut a long text without notice, which for a number means a different number.
        // "  12.5 " trims to 4 bytes, so a field 3 wide refuses it. The parsed value serves only
        // as a test; the text's own digits are stored.
        if (last - first > len())
            return refuse(e4len, "'" + std::string(text, n) + "' is wider than the field");
        return put(text + first, last - first, true);
    }
    case 'L': {
        size_t first = 0;
        while (first < n && text[first] == ' ')
            ++first;
        size_t last = n;
        while (last > first && text[last - 1] == ' ')
            --last;
        if (last - first > 1 || (last > first && !IsDbfLogicalByte(text[first])))
            return refuse(e4value, "'" + std::string(text, n) + "' is not a logical value");
        // An all-blank or empty text leaves first equal to last and is stored as a blank.
        char ch = last > first ? text[first] : ' ';
        return put(&ch, 1, false);
    }
    case 'D':
        if (n == 0)
            return put("", 0, false);
        if (!IsDbfDateText(text, n))
            return refuse(e4value, "'" + std::string(text, n) + "' is not a date (YYYYMMDD)");
        return put(text, n, false);
    default:
        return refuse(e4fieldType, std::string("the engine does not write fields of type ") + d->type);
    }
}

int Field4::assignLong(long value)
{
    const DbfFieldDesc* d = desc();
    if (d == nullptr)
        return e4closed;
    if (d->type != 'N' && d->type != 'F')
        return refuse(e4fieldType, "a number goes into a numeric field only");
    std::string text;
    // Without decimals the value stays an integer. Through a double, 9007199254740993 would turn
    // into 9007199254740992.
    bool fits = d->dec == 0 ? FormatDbfLong(value, d->len, text)
                            : FormatDbfNumber(static_cast<double>(value), d->len, d->dec, text);
    if (!fits)
        return refuse(e4len, std::to_string(value) + " does not fit the field");
    return put(text.data(), text.size(), true);
}

int Field4::assignDouble(double value)
{
    const DbfFieldDesc* d = desc();
    if (d == nullptr)
        return e4closed;
    if (d->type != 'N' && d->type != 'F')
        return refuse(e4fieldType, "a number goes into a numeric field only");
    std::string text;
    if (!FormatDbfNumber(value, d->len, d->dec, text)) {
        return refuse(e4len, FixedText(value, d->dec) + " does not fit the field");
    }
    return put(text.data(), text.size(), true);
}

int Field4::assignLogical(bool value)
{
    const DbfFieldDesc* d = desc();
    if (d == nullptr)
        return e4closed;
    if (d->type != 'L')
        return refuse(e4fieldType, "a logical value goes into a logical field only");
    return put(value ? "T" : "F", 1, false);
}

const char* Field4::str() const
{
    // The text is copied because the field's bytes have no terminator. The pointer lasts until the
    // next str() on this handle or the handle's end.
    m_text.assign(ptr(), len());
    return m_text.c_str();
}

double Field4::getDouble() const
{
    const DbfFieldDesc* d = desc();
    if (d == nullptr)
        return 0.0;
    if (d->type != 'N' && d->type != 'F' && d->type != 'C')
        return 0.0;
    double value = 0.0;
    // str() in the message uses the same const read, so reporting bad data does not mark the
    // record changed.
    if (!ParseDbfNumber(ptr(), len(), value) && m_table->context() != nullptr) {
        char text[160];
        std::snprintf(text, sizeof text, "%s: field %s of record %ld holds '%s', not a number",
            m_table->fileName().c_str(), d->name.c_str(), m_table->recNo(), str());
        // Data, not an engine fault: kept as the last error, shown by nobody.
        m_table->context()->error(e4value, text, Code4::Report::quiet);
    }
    return value;
}

long Field4::getLong() const
{
    double value = getDouble();
    // Written as a negated comparison so that NaN, which fails every comparison, also gives 0. In
    // range, the fraction is dropped toward zero: 2.9 gives 2 and -2.9 gives -2.
    if (!(std::fabs(value) < 9.0e18))
        return 0;
    return static_cast<long>(std::trunc(value));
}

bool Field4::isTrue() const
{
    const DbfFieldDesc* d = desc();
    if (d == nullptr || d->type != 'L')
        return false;
    return IsDbfTrue(ptr()[0]);
}
