// A caster's answer to a sourcetable request ("SOURCETABLE 200 OK", the
// records, "ENDSOURCETABLE"), read into a sourcetable. Every receiver that
// relays the answer hands it over here: line by line where its framing
// gives the caster's lines, or in pieces cut wherever its logs cut the
// bytes, which are put together into lines first. So the table's start,
// its records and its end are found however the answer was cut.
#pragma once

#include "gnss/CGnssData.h"

#include <string>
#include <string_view>

class NtripSourceTableReader {
public:
    enum class Line { Other, Start, Record, Unusable, End };

    // One whole line of the answer (a CR LF after it is ignored). The
    // record starts at "STR;" (after whatever a receiver put before it on
    // the line, or what a lost log left there); one that gives no entry is
    // counted in the table.
    static Line ReadLine(std::string_view line, CNtripSourceTable& table);

    // Forgets a line begun; the next piece starts a new answer.
    void Start();
    // Takes the next piece of the answer's bytes; true when a line of it
    // was the table's end.
    bool Feed(std::string_view bytes, CNtripSourceTable& table);
    // The table's first line has come.
    bool IsOpen() const { return m_open; }

private:
    std::string m_line;
    bool m_open = false;
};
