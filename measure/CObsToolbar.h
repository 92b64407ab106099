// The observation status bar under the map, which shows the last
// observation. This is the share the instrument connection reaches: its
// label set (1 the total-station labels); the measurement screens complete
// it.
#pragma once

class CObsToolbar {
public:
    CObsToolbar() = default;
    virtual ~CObsToolbar() = default;
    CObsToolbar(const CObsToolbar&) = delete;
    CObsToolbar& operator=(const CObsToolbar&) = delete;

    void SetLayout(int layout) { m_layout = layout; }
    int GetLayout() const { return m_layout; }

private:
    int m_layout = 0;
};
