// The order of point IDs that the whole program shares with the point
// table's index: IDs right-aligned in a field of the maximum ID length and
// compared byte by byte, so that shorter IDs come first (9 < 10 < 99 < A1 <
// 100) and IDs of one length compare in character order. This is the share
// the COGO library's point ranges reach today; the next-ID rule joins it
// when the point model is built.
#pragma once

class CPointIdSeq {
public:
    CPointIdSeq() = default;
    virtual ~CPointIdSeq() = default;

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
