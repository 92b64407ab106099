// A GeoCOM instrument's transaction ids as the scripted device answers
// them: each request carries an id of its own, and the reply echoes it.
#pragma once

#include <optional>
#include <string>

namespace t2test {

// The transaction id of the last GeoCOM request of procedure `rpc` in
// `sent` ("" when none).
inline std::string LastTransaction(const std::string& sent, const std::string& rpc)
{
    const std::string head = "%R1Q," + rpc + ",";
    const size_t at = sent.rfind(head);
    if (at == std::string::npos)
        return {};
    const size_t from = at + head.size();
    const size_t colon = sent.find(':', from);
    return colon == std::string::npos ? std::string() : sent.substr(from, colon - from);
}

// A GeoCOM instrument echoes the transaction id of the request it answers:
// a scripted reply written with the procedure number in its place
// ("%R1P,0,2108:...") gets the id of the last request of that procedure;
// no value while that request has not come whole.
inline std::optional<std::string> ShapeGeoComReply(const std::string& received, const std::string& reply)
{
    const std::string head = "%R1P,0,";
    if (reply.compare(0, head.size(), head) != 0)
        return reply;
    const size_t colon = reply.find(':', head.size());
    if (colon == std::string::npos)
        return reply;
    const std::string rpc = reply.substr(head.size(), colon - head.size());
    const size_t request = received.rfind("%R1Q," + rpc + ",");
    if (request != std::string::npos && received.find('\n', request) == std::string::npos)
        return std::nullopt;
    const std::string id = LastTransaction(received, rpc);
    return id.empty() ? reply : head + id + reply.substr(colon);
}

inline std::string EchoGeoComTransaction(const std::string& received, const std::string& reply)
{
    return ShapeGeoComReply(received, reply).value_or(reply);
}

// What the program sent to a GeoCOM instrument with every request's
// transaction id written as its procedure number, as the model table
// writes the requests.
inline std::string GeoComAsTabled(const std::string& sent)
{
    std::string out;
    size_t at = 0;
    for (;;) {
        const size_t request = sent.find("%R1Q,", at);
        if (request == std::string::npos)
            break;
        const size_t rpcFrom = request + 5;
        const size_t comma = sent.find(',', rpcFrom);
        const size_t colon = sent.find(':', rpcFrom);
        if (comma == std::string::npos || colon == std::string::npos || comma > colon) {
            out += sent.substr(at, rpcFrom - at);
            at = rpcFrom;
            continue;
        }
        out += sent.substr(at, comma + 1 - at) + sent.substr(rpcFrom, comma - rpcFrom);
        at = colon;
    }
    return out + sent.substr(at);
}

} // namespace t2test
