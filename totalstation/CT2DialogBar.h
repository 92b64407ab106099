// The instrument tool bar. This is the share a connection reaches: Reset
// after every connection change; the tool bar's commands complete it.
#pragma once

class CT2DialogBar {
public:
    CT2DialogBar() = default;
    virtual ~CT2DialogBar() = default;
    CT2DialogBar(const CT2DialogBar&) = delete;
    CT2DialogBar& operator=(const CT2DialogBar&) = delete;

    // Brings the tool bar's state in line with the instrument after a
    // connection change.
    void Reset() { ++m_resets; }
    int GetResetCount() const { return m_resets; }

private:
    int m_resets = 0;
};
