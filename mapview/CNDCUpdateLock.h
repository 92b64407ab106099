// Suspends map redraws for a batch of drawing calls and redraws the map once
// when the batch ends. Put one on the stack around a run of inserts into the
// map model. Locks nest: each restores the ready flag it found, so only the
// outermost one (which found the application ready) redraws.
//
// User-interface thread only.
#pragma once

class CNDCUpdateLock {
public:
    CNDCUpdateLock();
    ~CNDCUpdateLock();
    CNDCUpdateLock(const CNDCUpdateLock&) = delete;
    CNDCUpdateLock& operator=(const CNDCUpdateLock&) = delete;

    // 1: the end of the batch restores the ready flag without redrawing (the
    // caller redraws some other way).
    void SuppressUpdate(int flag) { m_suppressUpdate = flag; }

private:
    int m_savedReady = 0;
    int m_suppressUpdate = 0;
};
