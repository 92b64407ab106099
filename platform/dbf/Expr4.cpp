/*
 * Turns the text of an xBase expression into a tree of nodes, and runs that tree against raw
 * record buffers to give a logical, a number, a text or index key bytes. Expr4::parse hands the
 * text to a recursive-descent parser, which resolves field names to offsets, checks operand types
 * and fixes the length of text results. The evaluators rely on those checks: they have no way to
 * report an error and follow the tree straight over the record. A record pointer must point at the
 * deletion mark, since field offsets count from there, and an output buffer must already have the
 * size that len() or keyLen() gives.
 */
#include "platform/dbf/Expr4.h"

#include "platform/dbf/DbfValue.h"

#include <cctype>
#include <cstring>

// A node owns its operands: Concat, And, Or and Equal use both a and b, Not and the functions with
// an argument use a alone, and Field, Number and Deleted have none. The type letter is that of the
// result, with 'L' for logicals.
struct Expr4::Node {
    enum Kind { Field, Number, Str, Upper, Concat, Deleted, Not, And, Or, Equal, Ascend, Descend };
    Kind kind = Number;
    char type = 'N';
    // A Field node of type N also keeps its width here, which EvalNumber needs to find the end of
    // the digits.
    int len = 0; // bytes of a C or D value
    int offset = 0; // Field: place in the record
    double number = 0.0; // Number
    // The defaults of width and dec are what STR() uses when it is given a number alone.
    int width = 10; // Str
    int dec = 0; // Str
    std::unique_ptr<Node> a;
    std::unique_ptr<Node> b;
};

namespace {

using Node = Expr4::Node;

// Works on the byte value and not through the C locale, so an UPPER() key comes out the same
// whatever locale the process runs in. 0xF7 is left out of the range because it is the division
// sign, not a letter.
char Upper1252(char ch)
{
    unsigned char u = static_cast<unsigned char>(ch);
    if (u >= 'a' && u <= 'z')
        return static_cast<char>(u - 32);
    // Windows-1252 letters with an upper-case partner.
    if ((u >= 0xE0 && u <= 0xFE && u != 0xF7))
        return static_cast<char>(u - 32);
    // These partners do not lie 32 below. For 0xFF that distance would give 0xDF, the sharp s,
    // instead of the capital Y with diaeresis at 0x9F.
    switch (u) {
    case 0x9A:
        return static_cast<char>(0x8A);
    case 0x9C:
        return static_cast<char>(0x8C);
    case 0x9E:
        return static_cast<char>(0x8E);
    case 0xFF:
        return static_cast<char>(0x9F);
    default:
        return ch;
    }
}

// The cast to unsigned char matters: toupper is undefined for the negative values that a signed
// char gives for bytes above 0x7F.
std::string UpperAscii(std::string s)
{
    for (char& c : s)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// A number's key is the 8 bytes of EncodeDbfNumberKey whatever the field's width, so a numeric
// field 5 wide still takes 8.
int KeyLenOf(const Node& n)
{
    if (n.type == 'N')
        return 8;
    return n.len;
}

// Declared ahead because EvalKey and EvalText call each other: ASCEND() and DESCEND() are texts
// made of their argument's key.
double EvalNumber(const Node& n, const char* record);
bool EvalLogical(const Node& n, const char* record);
void EvalText(const Node& n, const char* record, char* out);

// Writes KeyLenOf(n) bytes. Number keys are binary and may hold zero bytes, so they must be
// compared by length and not as C strings.
void EvalKey(const Node& n, const char* record, unsigned char* out)
{
    if (n.type == 'N')
        EncodeDbfNumberKey(EvalNumber(n, record), out);
    else
        EvalText(n, record, reinterpret_cast<char*>(out));
}

double EvalNumber(const Node& n, const char* record)
{
    switch (n.kind) {
    case Node::Field: {
        double v = 0.0;
        // Text that is not a number keys and compares as 0; reading the field
        // reports it.
        ParseDbfNumber(record + n.offset, static_cast<size_t>(n.len), v);
        return v;
    }
    case Node::Number:
        return n.number;
    default:
        return 0.0;
    }
}

// The first byte of the record is the deletion mark, '*' when deleted. Equal compares parsed
// values and not text, so "5" and "5.00" are equal, and a blank numeric field equals 0.
bool EvalLogical(const Node& n, const char* record)
{
    switch (n.kind) {
    case Node::Field:
        return IsDbfTrue(record[n.offset]);
    case Node::Deleted:
        return record[0] == '*';
    case Node::Not:
        return !EvalLogical(*n.a, record);
    case Node::And:
        return EvalLogical(*n.a, record) && EvalLogical(*n.b, record);
    case Node::Or:
        return EvalLogical(*n.a, record) || EvalLogical(*n.b, record);
    case Node::Equal:
        return EvalNumber(*n.a, record) == EvalNumber(*n.b, record);
    default:
        return false;
    }
}

// Fills exactly n.len bytes and adds no terminator. Concat depends on this, because each part must
// end where the next begins.
void EvalText(const Node& n, const char* record, char* out)
{
    switch (n.kind) {
    case Node::Field:
        std::memcpy(out, record + n.offset, static_cast<size_t>(n.len));
        return;
    case Node::Str: {
        std::string text;
        // On success the text is exactly n.width characters long, so the copy fills the whole
        // slot: 7 in a width of 5 gives four blanks and "7". A value of 12345 in a width of 3
        // gives "***".
        if (FormatDbfNumber(EvalNumber(*n.a, record), n.width, n.dec, text))
            std::memcpy(out, text.data(), static_cast<size_t>(n.width));
        else
            std::memset(out, '*', static_cast<size_t>(n.width)); // as xBase shows a number too wide
        return;
    }
    case Node::Upper:
        EvalText(*n.a, record, out);
        for (int i = 0; i < n.len; ++i)
            out[i] = Upper1252(out[i]);
        return;
    case Node::Concat:
        EvalText(*n.a, record, out);
        // The right part starts at the left part's fixed length: in UPPER(NAME)+STR(ID,6) with a
        // NAME of 20 bytes, the number begins at byte 20.
        EvalText(*n.b, record, out + n.a->len);
        return;
    case Node::Ascend:
    case Node::Descend: {
        EvalKey(*n.a, record, reinterpret_cast<unsigned char*>(out));
        // Flipping every bit reverses the order under an unsigned byte comparison: 'A' (0x41)
        // becomes 0xBE and 'B' (0x42) becomes 0xBD, so B now sorts first.
        if (n.kind == Node::Descend) {
            for (int i = 0; i < n.len; ++i)
                out[i] = static_cast<char>(~static_cast<unsigned char>(out[i]));
        }
        return;
    }
    default:
        std::memset(out, ' ', static_cast<size_t>(n.len));
        return;
    }
}

// Each level of binding has its own method, from loosest to tightest: .OR., .AND., .NOT., '=',
// '+', then a single operand. A method that returns null has already recorded the reason through
// fail(), so its callers just pass the null on. The source, fields and alias are held by reference
// and must outlive the parser. Names are compared in upper case, so the field names and the alias
// must be given that way.
class Parser {
public:
    Parser(const std::string& source, const std::vector<DbfFieldDesc>& fields, const std::string& alias)
        : m_s(source)
        , m_fields(fields)
        , m_alias(alias)
    {
    }

    std::unique_ptr<Node> parseAll(std::string& error)
    {
        std::unique_ptr<Node> root = parseOr();
        // A sound expression followed by anything else is refused: in "A B" the field A parses,
        // and the rest becomes the error.
        if (root && !atEnd())
            fail("unexpected text at '" + m_s.substr(m_pos) + "'");
        if (!m_error.empty()) {
            error = m_error;
            return nullptr;
        }
        return root;
    }

private:
    const std::string& m_s;
    const std::vector<DbfFieldDesc>& m_fields;
    const std::string& m_alias;
    size_t m_pos = 0;
    // Counted by both parseNot and parsePrimary, so a pair of parentheses costs two levels and a
    // .NOT. one. With the limit of 64, 31 nested pairs around a field still parse and 32 do not.
    int m_depth = 0;
    std::string m_error;

    // Keeps the first reason, the one nearest the problem. The nullptr result lets the parsing
    // methods write "return fail(...)".
    std::nullptr_t fail(const std::string& why)
    {
        if (m_error.empty())
            m_error = why;
        return nullptr;
    }

    void skipBlanks()
    {
        while (m_pos < m_s.size() && (m_s[m_pos] == ' ' || m_s[m_pos] == '\t'))
            ++m_pos;
    }

    bool atEnd()
    {
        skipBlanks();
        return m_pos >= m_s.size();
    }

    // Moves past the token only when all of it matches; otherwise just blanks are skipped and
    // another token can be tried. Only the source is folded to upper case, so the token itself
    // must be given in upper case.
    bool take(const char* token)
    {
        skipBlanks();
        size_t n = std::strlen(token);
        if (m_s.size() - m_pos < n)
            return false;
        for (size_t i = 0; i < n; ++i) {
            if (std::toupper(static_cast<unsigned char>(m_s[m_pos + i])) != token[i])
                return false;
        }
        m_pos += n;
        return true;
    }

    // Returns an empty name, having skipped only blanks, when the next character cannot start one.
    std::string identifier()
    {
        skipBlanks();
        size_t start = m_pos;
        if (m_pos < m_s.size()
            && (std::isalpha(static_cast<unsigned char>(m_s[m_pos])) || m_s[m_pos] == '_')) {
            while (m_pos < m_s.size()
                && (std::isalnum(static_cast<unsigned char>(m_s[m_pos])) || m_s[m_pos] == '_'))
                ++m_pos;
        }
        return UpperAscii(m_s.substr(start, m_pos - start));
    }

    // Takes unsigned digits only. On failure value is untouched and the position is back at the
    // first digit, so that the caller's error text shows the whole number.
    bool wholeNumber(int& value)
    {
        skipBlanks();
        size_t start = m_pos;
        long v = 0;
        while (
            m_pos < m_s.size() && std::isdigit(static_cast<unsigned char>(m_s[m_pos])) && v < 1000000000L) {
            v = v * 10 + (m_s[m_pos] - '0');
            ++m_pos;
        }
        // A decimal point followed by a digit makes a fraction, which no
        // expression here needs ("1.OR." is the number 1 and .OR.).
        bool fraction = m_pos + 1 < m_s.size() && m_s[m_pos] == '.'
            && std::isdigit(static_cast<unsigned char>(m_s[m_pos + 1]));
        bool tooLong = m_pos < m_s.size() && std::isdigit(static_cast<unsigned char>(m_s[m_pos]));
        if (m_pos == start || fraction || tooLong) {
            m_pos = start;
            return false;
        }
        value = static_cast<int>(v);
        return true;
    }

    // Gives the level back on every return path, so operands side by side do not add up, only
    // nested ones.
    struct DepthGuard {
        explicit DepthGuard(int& depth)
            : d(depth)
        {
            ++d;
        }
        ~DepthGuard() { --d; }
        int& d;
    };

    // Leaves len at 0; parseConcat sets it afterwards, and logical results need none. For .NOT.
    // the second operand is null.
    std::unique_ptr<Node> binary(Node::Kind kind, char type, std::unique_ptr<Node> a, std::unique_ptr<Node> b)
    {
        auto n = std::make_unique<Node>();
        n->kind = kind;
        n->type = type;
        n->a = std::move(a);
        n->b = std::move(b);
        return n;
    }

    // The loop groups from the left, so A .OR. B .OR. C is (A .OR. B) .OR. C. Since operands come
    // from parseAnd, A .OR. B .AND. C groups B with C first.
    std::unique_ptr<Node> parseOr()
    {
        std::unique_ptr<Node> left = parseAnd();
        while (left && take(".OR.")) {
            std::unique_ptr<Node> right = parseAnd();
            if (!right)
                return nullptr;
            if (left->type != 'L' || right->type != 'L')
                return fail(".OR. joins logical values only");
            left = binary(Node::Or, 'L', std::move(left), std::move(right));
        }
        return left;
    }

    std::unique_ptr<Node> parseAnd()
    {
        std::unique_ptr<Node> left = parseNot();
        while (left && take(".AND.")) {
            std::unique_ptr<Node> right = parseNot();
            if (!right)
                return nullptr;
            if (left->type != 'L' || right->type != 'L')
                return fail(".AND. joins logical values only");
            left = binary(Node::And, 'L', std::move(left), std::move(right));
        }
        return left;
    }

    // Binds looser than '=' and tighter than .AND.: .NOT. A = 1 .AND. B negates the comparison A =
    // 1 and leaves B alone.
    std::unique_ptr<Node> parseNot()
    {
        DepthGuard guard(m_depth);
        if (m_depth > 64)
            return fail("the expression is nested too deeply");
        if (take(".NOT.")) {
            std::unique_ptr<Node> operand = parseNot();
            if (!operand)
                return nullptr;
            if (operand->type != 'L')
                return fail(".NOT. takes a logical value");
            return binary(Node::Not, 'L', std::move(operand), nullptr);
        }
        return parseEqual();
    }

    // Takes one comparison at most: in A = 1 = 1 the second '=' is left over and parseAll refuses
    // it.
    std::unique_ptr<Node> parseEqual()
    {
        std::unique_ptr<Node> left = parseConcat();
        if (!left)
            return nullptr;
        skipBlanks();
        // Only '=' between numbers; '<', '>', '#', '$' and '==' are not taken.
        if (m_pos < m_s.size() && std::strchr("<>#$!", m_s[m_pos]) != nullptr)
            return fail(std::string("the operator '") + m_s[m_pos] + "' is not supported");
        // Must be tried before "=", which would take the first sign of "==" and leave the second
        // to give a misleading error.
        if (take("==")) {
            return fail("the operator '==' is not supported");
        }
        if (take("=")) {
            std::unique_ptr<Node> right = parseConcat();
            if (!right)
                return nullptr;
            if (left->type != 'N' || right->type != 'N')
                return fail("'=' compares numbers only");
            return binary(Node::Equal, 'L', std::move(left), std::move(right));
        }
        return left;
    }

    std::unique_ptr<Node> parseConcat()
    {
        std::unique_ptr<Node> left = parsePrimary();
        while (left && take("+")) {
            std::unique_ptr<Node> right = parsePrimary();
            if (!right)
                return nullptr;
            if (left->type != 'C' || right->type != 'C')
                return fail("'+' joins texts only");
            // Read before the operands are moved into the new node, after which left and right are
            // null.
            int len = left->len + right->len;
            auto n = binary(Node::Concat, 'C', std::move(left), std::move(right));
            n->len = len;
            left = std::move(n);
        }
        return left;
    }

    std::unique_ptr<Node> field(const std::string& name)
    {
        for (const DbfFieldDesc& f : m_fields) {
            if (f.name != name)
                continue;
            if (!IsKnownDbfFieldType(f.type))
                return fail("field " + name + " has a type that expressions do not take");
            auto n = std::make_unique<Node>();
            n->kind = Node::Field;
            n->offset = f.offset;
            n->len = f.len;
            // Both numeric field types become 'N', so the type checks and evaluators know a single
            // letter for numbers.
            n->type = f.type == 'F' ? 'N' : f.type;
            return n;
        }
        return fail("no field " + name);
    }

    // A name counts as a function only when '(' follows, blanks allowed between, so a field that
    // is named like a function can still be used without one.
    std::unique_ptr<Node> parsePrimary()
    {
        DepthGuard guard(m_depth);
        if (m_depth > 64)
            return fail("the expression is nested too deeply");
        if (take("(")) {
            std::unique_ptr<Node> inner = parseOr();
            if (!inner)
                return nullptr;
            if (!take(")"))
                return fail("a ')' is missing");
            return inner;
        }
        int value = 0;
        if (wholeNumber(value)) {
            auto n = std::make_unique<Node>();
            n->kind = Node::Number;
            n->type = 'N';
            n->number = value;
            return n;
        }
        std::string name = identifier();
        if (name.empty()) {
            skipBlanks();
            if (m_pos >= m_s.size())
                return fail("the expression ends too early");
            return fail("unexpected text at '" + m_s.substr(m_pos) + "'");
        }
        // The tree is run over one table's record buffer, so an alias may only name that table.
        if (take("->")) {
            if (name != m_alias)
                return fail("the alias " + name + " is not this table's");
            std::string fieldName = identifier();
            if (fieldName.empty())
                return fail("a field name must follow '->'");
            return field(fieldName);
        }
        if (!take("("))
            return field(name);
        return function(name);
    }

    // Called with the '(' already taken; each successful path takes the matching ')'.
    std::unique_ptr<Node> function(const std::string& name)
    {
        auto n = std::make_unique<Node>();
        if (name == "DELETED") {
            if (!take(")"))
                return fail("DELETED() takes no argument");
            n->kind = Node::Deleted;
            n->type = 'L';
            return n;
        }
        if (name != "STR" && name != "UPPER" && name != "ASCEND" && name != "DESCEND")
            return fail("the function " + name + "() is not supported");
        n->a = parseOr();
        if (!n->a)
            return nullptr;
        if (name == "STR") {
            if (n->a->type != 'N')
                return fail("STR() takes a number");
            n->kind = Node::Str;
            n->type = 'C';
            // Width and decimals must be literal digits, not expressions, so the length is the
            // same for every record. STR(N,5,2) writes 3.14159 as one blank and "3.14".
            if (take(",")) {
                if (!wholeNumber(n->width) || n->width < 1 || n->width > 255)
                    return fail("STR() takes a width from 1 to 255");
                if (take(",")) {
                    if (!wholeNumber(n->dec) || n->dec >= n->width)
                        return fail("STR() takes fewer decimals than its width");
                }
            }
            n->len = n->width;
        } else if (name == "UPPER") {
            if (n->a->type != 'C')
                return fail("UPPER() takes a text");
            n->kind = Node::Upper;
            n->type = 'C';
            n->len = n->a->len;
        } else {
            // The result counts as text of the key's length, which lets numbers and dates be
            // joined with '+': ASCEND(ID)+NAME with a numeric ID and a NAME of 20 bytes is 28
            // bytes long.
            if (n->a->type == 'L')
                return fail(name + "() takes a text, number or date");
            n->kind = name == "ASCEND" ? Node::Ascend : Node::Descend;
            n->type = 'C';
            n->len = KeyLenOf(*n->a);
        }
        if (!take(")"))
            return fail("a ')' is missing after " + name + "()");
        return n;
    }
};

} // namespace

// Defined here, where Node is a complete type, as deleting the tree requires.
Expr4::~Expr4() = default;

// Returns null with the reason in error, prefixed by the source text; on success error is empty.
// The field offsets are copied into the tree, so an expression fits only records with the layout
// it was parsed for.
std::unique_ptr<Expr4> Expr4::parse(const std::string& source, const std::vector<DbfFieldDesc>& fields,
    const std::string& alias, std::string& error)
{
    error.clear();
    Parser parser(source, fields, alias);
    std::unique_ptr<Node> root = parser.parseAll(error);
    if (!root) {
        if (error.empty())
            error = "the expression is empty";
        error = "expression \"" + source + "\": " + error;
        return nullptr;
    }
    // Checked once here, so that a text or date expression has at least one byte to write or key.
    if ((root->type == 'C' || root->type == 'D') && root->len <= 0) {
        error = "expression \"" + source + "\" has no length";
        return nullptr;
    }
    std::unique_ptr<Expr4> expr(new Expr4());
    expr->m_source = source;
    expr->m_root = std::move(root);
    return expr;
}

char Expr4::type() const
{
    return m_root->type;
}

// Not the size of a key: for a numeric field 5 wide this is 5 while keyLen() is 8, and for a
// number literal it is 0.
int Expr4::len() const
{
    return m_root->len;
}

bool Expr4::evalLogical(const char* record) const
{
    return EvalLogical(*m_root, record);
}

double Expr4::evalNumber(const char* record) const
{
    return EvalNumber(*m_root, record);
}

void Expr4::evalText(const char* record, char* out) const
{
    EvalText(*m_root, record, out);
}

// Logical results have no key form, so keyLen() and evalKey() are of use only when this is true.
bool Expr4::canKey() const
{
    return m_root->type != 'L';
}

int Expr4::keyLen() const
{
    return KeyLenOf(*m_root);
}

// Needs room for keyLen() bytes. Numbers sort by value and texts by their stored bytes, so lower
// case follows upper case unless UPPER() is used.
void Expr4::evalKey(const char* record, unsigned char* out) const
{
    EvalKey(*m_root, record, out);
}
