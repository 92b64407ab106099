// One field of a DBF record: its name, its width, and the bytes it occupies
// in the record. The text of a field always fills its width (character
// fields are padded with blanks), so reading gives the full width and
// assigning cuts or pads to it.
//
// A field stands alone for now and keeps its own bytes (blanks at first);
// a data file's fields will point into the file's record buffer instead.
#pragma once

#include "platform/dbf/Str4.h"

#include <string>
#include <vector>

class Field4 : public Str4 {
public:
    Field4(const char* name, size_t width);
    Field4(const Field4&) = delete;
    Field4& operator=(const Field4&) = delete;

    const char* name() const { return m_name.c_str(); }

    size_t len() const override { return m_width; }
    char* ptr() override { return m_bytes; }
    const char* ptr() const override { return m_bytes; }

private:
    std::string m_name;
    size_t m_width;
    std::vector<char> m_own;
    // The field's bytes in its record (here: in m_own).
    char* m_bytes;
};
