// One field of an open table, bound by name or number: a fixed-length string
// over the field's bytes in the table's current record. Reading gives the
// full width; assigning writes a value in the field's own form and marks the
// record changed (it reaches the file at the next flush or move).
//
// Field4 is a handle: copies refer to the same field. A field whose table is
// closed, or that was never bound, reads as empty and refuses assignments.
#pragma once

#include "platform/dbf/Data4.h"
#include "platform/dbf/DbfHeader.h"
#include "platform/dbf/Str4.h"

#include <memory>
#include <string>

class DbfTable;

class Field4 : public Str4 {
public:
    Field4() = default;
    Field4(Data4& data, const char* name) { init(data, name); }
    Field4(Data4& data, int j) { init(data, j); }
    Field4(const Field4&) = default;
    Field4& operator=(const Field4&) = default;

    // Binds the field of that name (any case): 0, or -1 when the table has
    // no such field (the field is then unbound; nothing else happens).
    int init(Data4& data, const char* name);
    // Binds field j (counted from 1): 0 or -1.
    int init(Data4& data, int j);
    bool isValid() const;

    const char* name() const;
    char type() const;
    int decimals() const;
    // The field's place in the record's field list, counted from 1.
    int number() const;
    Data4 data() const;

    size_t len() const override;
    // Writing through ptr() (or the Str4 operations) marks the record
    // changed; the bytes are written as they are.
    char* ptr() override;
    const char* ptr() const override;
    // The field's bytes in committed record `rec` (as the file holds it),
    // without moving to it; null outside the table. For scans of a whole
    // table that change nothing.
    const char* ptrIn(long rec) const;

    using Str4::assign;
    // Text in the field's form: a character field takes it cut or padded
    // with blanks; a numeric field a number (right-aligned, it must fit); a
    // logical field one of T F Y N ? or blank; a date field YYYYMMDD or
    // blanks. Anything else is refused (e4value, e4len) and the field keeps
    // its value.
    int assign(const char* text);
    int assign(const char* text, size_t len);
    // Numbers in the field's width and decimals; e4len when they do not fit.
    int assignLong(long value);
    int assignDouble(double value);
    int assignLogical(bool value);

    // The full-width text, terminated.
    const char* str() const;
    // The number a numeric (or character) field holds; a blank field is 0.
    // Text that is not a number reads as 0 and is reported as the context's
    // last error (e4value), without a message.
    long getLong() const;
    double getDouble() const;
    // A logical field holding T, t, Y or y.
    bool isTrue() const;

private:
    const DbfFieldDesc* desc() const;
    int refuse(int code, const std::string& why) const;
    int put(const char* bytes, size_t n, bool rightAlign);

    std::shared_ptr<DbfTable> m_table;
    int m_index = -1;
    mutable std::string m_text;
};
