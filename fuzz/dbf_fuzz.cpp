// DBF tables (the engine of platform/dbf): the header and the records of any
// bytes opened as a .dbf, every record walked in record order with every
// field read as text, number and logical value, then a tag built over a
// character field, walked in key order and every key sought again.
// The walk only reads: the file must be left exactly as it was. The engine
// must never count more records than the file holds whole, give a field
// text of another width than the field's, a number that is not finite, a
// key order that is not sorted, or miss a key that the tag holds.
// fuzz-options: -max_len=4096
#include "FuzzSupport.h"

#include "platform/dbf/Code4.h"
#include "platform/dbf/Data4.h"
#include "platform/dbf/Field4.h"
#include "platform/dbf/Index4.h"
#include "platform/dbf/Tag4.h"

#include <cctype>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace {

Code4& Context()
{
    static Code4 cb;
    return cb;
}

// Reads every field of the current record the three ways a caller does.
void ReadFields(Data4& data)
{
    for (int j = 1; j <= data.numFields(); ++j) {
        const Field4 field(data, j); // const: reading never marks the record changed
        if (!field.isValid())
            kwfuzz::Fail("a field counted by the table does not bind");
        const char* text = field.str();
        if (std::strlen(text) > field.len() || field.len() == 0)
            kwfuzz::Fail("a field's text is longer than the field");
        if (!std::isfinite(field.getDouble()))
            kwfuzz::Fail("a field read as a number gave no finite number");
        (void)field.getLong();
        (void)field.isTrue();
        const Field4 byName(data, field.name());
        if (byName.isValid() && byName.len() == 0)
            kwfuzz::Fail("a field bound by name has no width");
    }
}

// True when field j's name, as an expression, means that field alone: a
// name of letters, digits and '_' that starts with a letter and that no
// other field has (a field named "1" would be the number 1).
bool NamesOnlyThisField(Data4& data, int j)
{
    const std::string name = Field4(data, j).name();
    if (name.empty() || !std::isalpha(static_cast<unsigned char>(name[0])))
        return false;
    for (char c : name)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_')
            || static_cast<unsigned char>(c) >= 0x80)
            return false;
    for (int k = 1; k <= data.numFields(); ++k)
        if (k != j && name == Field4(data, k).name())
            return false;
    return true;
}

// Builds a tag over the first character field whose name makes an
// expression of that field alone, walks it and seeks every key.
void WalkTag(Data4& data, bool unique, bool filtered)
{
    for (int j = 1; j <= data.numFields(); ++j) {
        const Field4 field(data, j); // const: reading never marks the record changed
        if (field.type() != 'C')
            continue;
        const std::string name = field.name();
        if (!NamesOnlyThisField(data, j))
            continue;
        const TAG4INFO tags[] = {
            { "FUZZ_TAG", name.c_str(), filtered ? ".NOT. DELETED()" : nullptr, unique ? r4unique : 0, 0 },
            { nullptr, nullptr, nullptr, 0, 0 },
        };
        Index4 index;
        if (index.open(data) == r4success || index.create(data, tags) != r4success)
            return;
        Tag4 tag(data, "FUZZ_TAG");
        if (!tag.isValid() || data.select(tag) != r4success)
            kwfuzz::Fail("a tag just made cannot be selected");
        const size_t width = field.len();
        std::vector<std::string> keys;
        std::string previous;
        long walked = 0;
        for (int rc = data.top(); rc == r4success && !data.eof(); rc = data.skip()) {
            if (++walked > data.recCount())
                kwfuzz::Fail("the tag holds more entries than the table has records");
            std::string key(field.ptr(), width);
            if (walked > 1 && std::memcmp(previous.data(), key.data(), width) > 0)
                kwfuzz::Fail("the tag's order is not sorted");
            if (filtered && data.deleted())
                kwfuzz::Fail("a record marked deleted passed the filter");
            previous = key;
            if (keys.size() < 64)
                keys.push_back(key);
        }
        for (const std::string& key : keys) {
            if (data.seek(key.data(), static_cast<int>(width)) != r4success
                || std::memcmp(field.ptr(), key.data(), width) != 0)
                kwfuzz::Fail("a key the tag holds is not found by seek");
            const int half = static_cast<int>(width / 2);
            if (data.seek(key.data(), half) != r4success
                || std::memcmp(field.ptr(), key.data(), static_cast<size_t>(half)) != 0)
                kwfuzz::Fail("a partial key the tag holds is not found by seek");
        }
        int checked = data.check();
        if (checked != r4success && checked != r4unique)
            kwfuzz::Fail("a tag just built disagrees with the records");
        index.close();
        return;
    }
}

} // namespace

extern "C" int KW_FUZZ_INITIALIZE(dbf_fuzz)(int*, char***)
{
    kwfuzz::QuietMessageBoxes();
    return 0;
}

extern "C" int KW_FUZZ_TEST_ONE_INPUT(dbf_fuzz)(const uint8_t* data, size_t size)
{
    const std::string path = kwfuzz::WriteInput("input.dbf", data, size);
    // Options that are not part of the file, from its last byte (0x1A, the
    // end-of-file mark of a table, gives a writable open and a filtered,
    // not unique tag).
    const uint8_t options = size > 0 ? data[size - 1] : 0;
    Code4& cb = Context();
    cb.init();
    cb.errOpen = 0;
    cb.errCreate = 0;
    cb.errOff = 1;
    cb.readOnly = (options & 4) != 0 ? 1 : 0;

    Data4 table;
    int opened = table.open(cb, path.c_str());
    if (opened >= 0) {
        if (!table.isValid())
            kwfuzz::Fail("an open that succeeded left no table");
        // Never more records than the file holds whole.
        if (size >= 12) {
            const uint32_t headerLen = kwfuzz::LittleU16(data + 8);
            const uint32_t recordLen = kwfuzz::LittleU16(data + 10);
            const uint64_t whole = recordLen == 0 || headerLen > size ? 0 : (size - headerLen) / recordLen;
            if (static_cast<uint64_t>(table.recCount()) > whole)
                kwfuzz::Fail("the table counts records the file does not hold");
        }
        long walked = 0;
        for (int rc = table.top(); rc == r4success && !table.eof(); rc = table.skip()) {
            ++walked;
            if (table.recNo() != walked)
                kwfuzz::Fail("the record order skipped a record");
            ReadFields(table);
        }
        if (walked != table.recCount())
            kwfuzz::Fail("the walk in record order did not meet every record");
        if (table.recCount() > 0) {
            if (table.go(table.recCount()) != r4success || table.bottom() != r4success)
                kwfuzz::Fail("the last record cannot be reached");
            ReadFields(table);
        }
        if (table.go(table.recCount() + 1) >= 0)
            kwfuzz::Fail("a record after the last was reached");
        WalkTag(table, (options & 1) != 0, (options & 2) != 0);
        table.close();
    } else if (table.isValid()) {
        kwfuzz::Fail("an open that failed left the table open");
    }
    cb.closeAll();
    kwfuzz::ExpectFileUnchanged(path, data, size);
    return 0;
}
