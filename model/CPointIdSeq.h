// The rules of point IDs the whole program applies: the next ID after one,
// and the order of IDs that the program shares with the point table's
// index: IDs right-aligned in a field of the maximum ID length and compared
// byte by byte, so that shorter IDs come first (9 < 10 < 99 < A1 < 100) and
// IDs of one length compare in character order.
#pragma once

#include "platform/base/CString.h"

class CPointIdSeq {
public:
    CPointIdSeq() = default;
    virtual ~CPointIdSeq() = default;

    // Replaces `id` by the next ID: its trailing digits as a number plus
    // one, after the prefix before them ("A9" -> "A10", "B" -> "B1", "" ->
    // "1"); leading zeros are not kept ("A007" -> "A8").
    void NextId(CString& id) const;

    // -1, 0 or 1 as `first` lies before, on or after `second` in ID order.
    // Missing IDs compare as empty ones.
    int CompareIds(const char* first, const char* second) const;
    // 1 when `id` equals `start` or `end`, or lies strictly between them in
    // either direction; else 0.
    int InRange(const char* id, const char* start, const char* end) const;
    // The field width of the order; 32 after construction.
    void SetMaxLength(int length) { m_maxLength = length; }
    int GetMaxLength() const { return m_maxLength; }

private:
    int m_maxLength = 32;
};
