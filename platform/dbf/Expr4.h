// The xBase expressions the engine evaluates over a record: tag keys, tag
// filters and relation sort orders. Only these forms are taken; anything
// else is refused when parsed, never evaluated loosely:
//
//   field names (any case), ALIAS->FIELD where ALIAS names the table itself,
//   whole-number literals, ( ... ),
//   STR(n [, width [, decimals]])   number as right-aligned text (width 10)
//   UPPER(c)                        text in capitals
//   c + c                           text joined
//   n = n                           numbers equal
//   .NOT. l   l .AND. l   l .OR. l  (.NOT. binds tightest, .OR. loosest)
//   DELETED()                       the record carries the deleted mark
//   ASCEND(x), DESCEND(x)           x as a key that sorts up or down
//
// Types: C text of a fixed length, N number, L logical, D date (YYYYMMDD).
#pragma once

#include "platform/dbf/DbfHeader.h"

#include <memory>
#include <string>
#include <vector>

class Expr4 {
public:
    ~Expr4();
    Expr4(const Expr4&) = delete;
    Expr4& operator=(const Expr4&) = delete;

    // Parses `source` for records described by `fields`; `alias` is the
    // table's own alias (upper case). Returns null with `error` set when the
    // expression is not one the engine takes.
    static std::unique_ptr<Expr4> parse(const std::string& source, const std::vector<DbfFieldDesc>& fields,
        const std::string& alias, std::string& error);

    const std::string& source() const { return m_source; }
    char type() const;
    // The length of a C or D value.
    int len() const;

    bool evalLogical(const char* record) const;
    double evalNumber(const char* record) const;
    // Writes len() bytes.
    void evalText(const char* record, char* out) const;

    // The key of the value: C and D as their bytes, N as an order-preserving
    // 8-byte form. L values make no key.
    bool canKey() const;
    int keyLen() const;
    void evalKey(const char* record, unsigned char* out) const;

    struct Node;

private:
    Expr4() = default;
    std::string m_source;
    std::unique_ptr<Node> m_root;
};
