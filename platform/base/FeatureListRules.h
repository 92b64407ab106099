// What a feature list may hold, as one rule for both programs that meet in
// the feature list file: Quorrin refuses to save a list that breaks it, and
// the field program names what breaks it when it loads the list. The rule
// is what the field program's attribute tables can keep: one DBF table per
// feature, field NAME for the point ID and one field per attribute, so that
// every coded point's attributes are stored whole.
//
// The file's reading helpers live here too: the text a file's bytes hold
// (Windows-1252, or a UTF-8 or UTF-16 file of another program) and whether
// the file was read to its end mark.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace featurelist {

// The limits of the attribute tables.
constexpr int kMaxFieldNameLength = 10; // a DBF field name
constexpr int kMaxTextLength = 254; // a DBF character field
constexpr int kMaxNumericWidth = 20; // a DBF numeric field
constexpr int kMaxAttributes = 254; // a table holds 255 fields, NAME one of them
constexpr int kMaxDecimals = 6; // Quorrin offers 0 to 6 places

// The last line of a whole file.
extern const char kEndMark[];

// The field name made from a description: capitals, blanks as underscores,
// one leading digit dropped, then every character a table's field name
// cannot hold removed (only letters A-Z, digits and '_' stay), at most 10
// characters.
std::string MakeFieldName(std::string_view description);
// The name a table's field is made with and written through: the first 10
// characters of the list's field name, in capitals. Both are done by this
// one rule, so a list made elsewhere with longer names still fills its table.
std::string TableFieldName(std::string_view fieldName);
// A field name a table takes: a letter A-Z first, then letters, digits and
// '_' (in either case, as TableFieldName makes them capitals).
bool IsTableFieldName(std::string_view name);
// The width of the numeric field that holds every value from minimum to
// maximum with these decimals (a sign or spare place included).
int NumericFieldWidth(double minimum, double maximum, int decimals);
// A table name that may name a file of the project folder: no path
// separator, no "..", no control character and none of < > : " | ? *.
bool IsValidTableName(std::string_view name);

enum class Kind { Numeric, Text, Menu, TrueFalse };

struct Attribute {
    std::string description;
    std::string fieldName;
    Kind kind = Kind::Text;
    int textLength = 0; // Text
    double minimum = 0.0, maximum = 0.0; // Numeric
    int decimals = 0; // Numeric
    std::vector<std::string> menuItems; // Menu
};

struct Feature {
    std::string description;
    std::string tableName;
    std::vector<Attribute> attributes;
};

// Every way the list breaks the rule, each a sentence of its own, in list
// order: a feature named twice, two features sharing one table, a table
// name that cannot name a file, two attributes of a feature whose table
// fields are one, a field name a table cannot take or the reserved NAME, a
// text or menu item longer than a character field, a numeric range or
// decimals a numeric field cannot hold, more attributes than a table, and a
// comma in any text (the file cannot carry one). Empty when the list keeps
// to it.
std::vector<std::string> CheckFeatureList(const std::vector<Feature>& list);
// The problems as the message both programs show: `lead`, then one problem
// a line, at most `shown` of them and a count of the rest.
std::string DescribeProblems(const std::string& lead, const std::vector<std::string>& problems, size_t shown = 12);

// The Windows-1252 text of a feature list file's bytes: a file of another
// program that starts with a UTF-16 or UTF-8 byte order mark (or is UTF-16
// without one) is converted. False when the bytes cannot all be taken
// as the list's text (a character the program's text cannot hold, a zero
// byte, UTF-16 cut in half).
bool DecodeFeatureListBytes(std::string_view bytes, std::string& text);
// Whether the text's last line that holds anything is the end mark: a file
// cut short (a full disk, a copy stopped half way) has lost its last lines.
bool EndsWithEndMark(std::string_view text);

} // namespace featurelist
