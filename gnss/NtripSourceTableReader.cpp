#include "gnss/NtripSourceTableReader.h"

namespace {

// A line no caster writes: a stream that never ends one is no table.
constexpr size_t kLongestLine = 65536;

bool Begins(std::string_view line, std::string_view start)
{
    return line.compare(0, start.size(), start) == 0;
}

} // namespace

NtripSourceTableReader::Line NtripSourceTableReader::ReadLine(std::string_view line, CNtripSourceTable& table)
{
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n'))
        line.remove_suffix(1);
    if (Begins(line, "ENDSOURCETABLE"))
        return Line::End;
    if (Begins(line, "SOURCETABLE")) {
        table.Clear();
        return Line::Start;
    }
    // What a lost log left before a record is not part of it: the record
    // begins at its last "STR;".
    const size_t at = Begins(line, "STR;") ? 0 : line.rfind("STR;");
    if (at == std::string_view::npos)
        return Line::Other;
    CNtripSource source;
    if (!source.ReadRecord(line.data() + at, line.size() - at)) {
        table.CountUnusable();
        return Line::Unusable;
    }
    table.Add(source);
    return Line::Record;
}

void NtripSourceTableReader::Start()
{
    m_line.clear();
    m_open = false;
}

bool NtripSourceTableReader::Feed(std::string_view bytes, CNtripSourceTable& table)
{
    bool end = false;
    for (size_t from = 0; from < bytes.size();) {
        const size_t newline = bytes.find('\n', from);
        if (newline == std::string_view::npos) {
            m_line.append(bytes.substr(from));
            if (m_line.size() > kLongestLine)
                m_line.clear();
            break;
        }
        m_line.append(bytes.substr(from, newline - from));
        from = newline + 1;
        std::string_view line = m_line;
        if (!m_open) {
            // Before the table's first line only its start (or an end)
            // counts, after whatever else the link had said on that line.
            size_t at = line.find("SOURCETABLE");
            if (at != std::string_view::npos && at >= 3 && line.compare(at - 3, 3, "END") == 0)
                at -= 3;
            line = at == std::string_view::npos ? std::string_view() : line.substr(at);
        }
        const Line kind = line.empty() ? Line::Other : ReadLine(line, table);
        m_line.clear();
        if (kind == Line::Start)
            m_open = true;
        else if (kind == Line::End)
            end = true;
    }
    return end;
}
