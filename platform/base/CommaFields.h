// The fields of one comma-separated line, split once so that any field is
// found at once: a reader that walks a long line field by field from its
// start each time takes the square of its length.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

class CommaFields {
public:
    explicit CommaFields(std::string_view line);

    // Commas plus one; 0 for an empty line.
    int Count() const;
    // Field `n` (from 0): the text before the comma that ends it. A field
    // that no comma ends (the last one) and one beyond the line are empty.
    std::string_view Field(int n) const;

private:
    std::string_view m_line;
    std::vector<size_t> m_commas;
};
