// The graphics database object the application makes once at start-up. The
// kit keeps its database in the process; this object marks its lifetime.
#pragma once

class HDB {
public:
    HDB();
    ~HDB();
    HDB(const HDB&) = delete;
    HDB& operator=(const HDB&) = delete;

    void Init();
    // The one made, or null before it is made and after it is gone.
    static HDB* GetHDB();
};
