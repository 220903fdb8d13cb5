#include "device/registry/RegTextReader.h"

#include <cstring>

#include "device/core/CodePage.h"
#include "device/core/Excerpt.h"
#include "device/core/Text.h"
#include "device/registry/HexBytes.h"
#include "device/registry/KeyPath.h"

namespace device {

namespace {

using Result = std::variant<std::vector<RegTextKey>, RegImportError>;

std::string_view trim(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r'))
        text.remove_suffix(1);
    return text;
}

bool startsWithIgnoringCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size())
        return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        char c = text[i];
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
        if (c != prefix[i])
            return false;
    }
    return true;
}

// A number of 1 to 8 hex digits, the whole of text.
bool parseHexNumber(std::string_view text, DWORD& out) {
    if (text.empty() || text.size() > 8)
        return false;
    out = 0;
    for (char c : text) {
        int v = hexDigitValue(c);
        if (v < 0)
            return false;
        out = (out << 4) | DWORD(v);
    }
    return true;
}

// 1-based line of a byte offset.
int lineAt(std::string_view bytes, std::size_t offset) {
    int line = 1;
    for (std::size_t i = 0; i < offset && i < bytes.size(); ++i)
        line += bytes[i] == '\n';
    return line;
}

bool validUtf8(std::string_view bytes) {
    std::u16string ignored;
    return tryToUtf16(bytes, ignored);
}

// The text as UTF-8. A byte-order mark decides (UTF-8, UTF-16 either way round); without one
// the text is in codePage, or, with none given, UTF-8 when it is valid UTF-8 and else the ANSI
// code page the device's tools write (what is not UTF-8 is refused later, naming its line).
// An error names the line of a unit that has no UTF-8 form.
std::variant<std::string, RegImportError> decode(std::string_view bytes, unsigned codePage) {
    if (bytes.substr(0, 3) == "\xEF\xBB\xBF")
        return std::string(bytes.substr(3));
    bool little = bytes.substr(0, 2) == "\xFF\xFE";
    bool big = bytes.substr(0, 2) == "\xFE\xFF";
    if (!little && !big) {
        if (codePage == 65001 || (codePage == 0 && validUtf8(bytes)))
            return std::string(bytes);
        const unsigned page = codePage ? codePage : kDefaultAnsiCodePage;
        std::size_t bad = 0;
        auto text = decodeCodePage(bytes, page, bad);
        if (!text) {
            if (!knownCodePage(page))
                return RegImportError{1, "code page " + std::to_string(page) + " is not known"};
            return RegImportError{lineAt(bytes, bad),
                                  "a byte with no character in code page " + std::to_string(page)};
        }
        return toUtf8(*text);
    }
    bytes.remove_prefix(2);
    std::u16string text(bytes.size() / 2, u'\0');
    for (std::size_t i = 0; i < text.size(); ++i) {
        auto lo = std::uint8_t(bytes[2 * i + (big ? 1 : 0)]);
        auto hi = std::uint8_t(bytes[2 * i + (big ? 0 : 1)]);
        text[i] = char16_t(lo | hi << 8);
    }
    // On failure the converted text ends before the surrogate, on its line.
    std::string converted;
    const bool paired = tryToUtf8(text, converted);
    const int line = lineAt(converted, converted.size());
    if (!paired)
        return RegImportError{line, "an unpaired surrogate in UTF-16 text"};
    if (bytes.size() % 2 != 0)
        return RegImportError{line, "UTF-16 text with an odd number of bytes"};
    return converted;
}

// The text between a string's quotes: "\\" is a backslash, "\"" a quote, and a backslash
// before anything else (or at the end) is itself, as the platform's registry editor reads it.
std::string unescape(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\' && i + 1 < text.size() && (text[i + 1] == '\\' || text[i + 1] == '"'))
            ++i;
        out += text[i];
    }
    return out;
}

// The bytes of a name written as "@hex:" bytes: UTF-16LE units, an even number of them.
bool hexName(const std::vector<std::uint8_t>& bytes, std::u16string& out) {
    if (bytes.empty() || bytes.size() % 2 != 0)
        return false;
    out.resize(bytes.size() / 2);
    for (std::size_t i = 0; i < out.size(); ++i)
        out[i] = char16_t(bytes[2 * i] | bytes[2 * i + 1] << 8);
    return out.find(u'\0') == std::u16string::npos;
}

class LineParser {
public:
    LineParser(std::string_view text, int line) : m_text(text), m_line(line) {}

    std::optional<RegImportError> keyLine(std::vector<RegTextKey>& keys);
    std::optional<RegImportError> valueLine(RegTextKey& key);

private:
    RegImportError error(std::string message) const { return {m_line, std::move(message)}; }
    std::optional<RegImportError> quotedName(std::u16string& out);
    std::optional<RegImportError> quotedData(std::u16string& out);
    std::optional<RegImportError> hexNameToken(std::u16string& out);
    std::optional<RegImportError> utf16(std::string_view text, std::u16string& out) const;
    std::optional<RegImportError> hexBytes(std::string_view text,
                                           std::vector<std::uint8_t>& out) const;
    void skipBlanks() {
        while (m_pos < m_text.size() && (m_text[m_pos] == ' ' || m_text[m_pos] == '\t'))
            ++m_pos;
    }

    std::string_view m_text;
    int m_line;
    std::size_t m_pos = 0;
};

std::optional<RegImportError> LineParser::utf16(std::string_view text, std::u16string& out) const {
    if (!tryToUtf16(text, out))
        return error("text that is not valid UTF-8");
    return std::nullopt;
}

std::optional<RegImportError> LineParser::keyLine(std::vector<RegTextKey>& keys) {
    if (m_text.back() != ']' || m_text.size() < 2)
        return error("a key line must end with ']'");
    std::string_view inner = m_text.substr(1, m_text.size() - 2);
    bool remove = !inner.empty() && inner.front() == '-';
    if (remove)
        inner.remove_prefix(1);
    std::u16string path;
    if (inner.substr(0, 5) == "@hex:") {
        // A path that no line can hold (RegTextWriter::key).
        std::vector<std::uint8_t> bytes;
        if (auto e = hexBytes(inner.substr(5), bytes))
            return e;
        if (!hexName(bytes, path))
            return error("@hex: must give a path as UTF-16 units without a NUL");
    } else if (auto e = utf16(inner, path)) {
        return e;
    }
    auto parsed = parseKeyPath(path);
    if (!parsed || path.find(u'\0') != std::u16string::npos)
        return error("not a key path: " + excerpt(inner));
    if (remove && parsed->subPath.empty())
        return error("a root key cannot be deleted");
    std::vector<std::u16string_view> names;
    splitKeyPath(parsed->subPath, names);
    if (names.size() > kMaxRegKeyDepth)
        return error("a key nested deeper than " + std::to_string(kMaxRegKeyDepth) + " levels");
    keys.push_back(RegTextKey{m_line, parsed->root, std::move(parsed->subPath), remove, {}});
    return std::nullopt;
}

// A value name ends at the first quote, not escaped, that blanks and '=' follow; other quotes
// are part of it, as files written by hand or by older tools have them.
std::optional<RegImportError> LineParser::quotedName(std::u16string& out) {
    const std::size_t start = ++m_pos; // after the opening quote
    for (std::size_t i = start; i < m_text.size(); ++i) {
        if (m_text[i] == '\\' && i + 1 < m_text.size() &&
            (m_text[i + 1] == '\\' || m_text[i + 1] == '"')) {
            ++i;
            continue;
        }
        if (m_text[i] != '"')
            continue;
        std::size_t next = i + 1;
        while (next < m_text.size() && (m_text[next] == ' ' || m_text[next] == '\t'))
            ++next;
        if (next < m_text.size() && m_text[next] == '=') {
            m_pos = i + 1;
            return utf16(unescape(m_text.substr(start, i - start)), out);
        }
    }
    return error("a value name without its closing '\"' before '='");
}

// A string's data ends at the last quote on the line; quotes before it, escaped or not, are
// part of it (@="\Windows\x.exe "%1"" is a command line with a quoted argument).
std::optional<RegImportError> LineParser::quotedData(std::u16string& out) {
    const std::size_t start = ++m_pos;
    const std::size_t last = m_text.rfind('"');
    if (last == std::string_view::npos || last < start)
        return error("a string without its closing '\"'");
    m_pos = last + 1;
    return utf16(unescape(m_text.substr(start, last - start)), out);
}

// "@hex:" then the name's UTF-16LE units as hex bytes, up to '=': a name that no line can
// hold (RegTextWriter::value).
std::optional<RegImportError> LineParser::hexNameToken(std::u16string& out) {
    const std::size_t equals = m_text.find('=', m_pos);
    if (equals == std::string_view::npos)
        return error("'=' expected after the value name");
    std::vector<std::uint8_t> bytes;
    if (auto e = hexBytes(m_text.substr(m_pos + 5, equals - m_pos - 5), bytes))
        return e;
    if (!hexName(bytes, out))
        return error("@hex: must give a name as UTF-16 units without a NUL");
    m_pos = equals;
    return std::nullopt;
}

std::optional<RegImportError> LineParser::hexBytes(std::string_view text,
                                                   std::vector<std::uint8_t>& out) const {
    std::string_view bad;
    if (!parseHexBytes(text, HexBytesForm::Lenient, out, &bad))
        return error("not a hex byte: " + excerpt(bad));
    return std::nullopt;
}

std::optional<RegImportError> LineParser::valueLine(RegTextKey& key) {
    RegTextValue value;
    value.line = m_line;
    if (m_text.substr(0, 5) == "@hex:") {
        if (auto e = hexNameToken(value.name))
            return e;
    } else if (m_text.front() == '@') {
        ++m_pos;
    } else {
        // "" names the default value too.
        if (auto e = quotedName(value.name))
            return e;
        if (value.name.size() > kMaxRegNameLength)
            return error("a value name longer than 255 characters");
        if (value.name.find(u'\0') != std::u16string::npos)
            return error("a value name with a NUL character");
    }
    skipBlanks();
    if (m_pos >= m_text.size() || m_text[m_pos] != '=')
        return error("'=' expected after the value name");
    ++m_pos;
    skipBlanks();
    std::string_view data = m_text.substr(m_pos);
    if (data == "-") {
        value.remove = true;
    } else if (!data.empty() && data.front() == '"') {
        std::u16string text;
        if (auto e = quotedData(text))
            return e;
        if (m_pos != m_text.size())
            return error("text after the closing '\"' of a string");
        value.type = REG_SZ;
        value.data.resize((text.size() + 1) * 2);
        std::memcpy(value.data.data(), text.c_str(), value.data.size());
    } else if (startsWithIgnoringCase(data, "dword:")) {
        DWORD number;
        if (!parseHexNumber(data.substr(6), number))
            return error("dword: must be followed by 1 to 8 hex digits");
        value.type = REG_DWORD;
        value.data = {std::uint8_t(number), std::uint8_t(number >> 8), std::uint8_t(number >> 16),
                      std::uint8_t(number >> 24)};
    } else if (startsWithIgnoringCase(data, "hex")) {
        data.remove_prefix(3);
        value.type = REG_BINARY;
        if (!data.empty() && data.front() == '(') {
            std::size_t close = data.find(')');
            if (close == std::string_view::npos ||
                !parseHexNumber(data.substr(1, close - 1), value.type))
                return error("hex( must be followed by a hex type number and ')'");
            data.remove_prefix(close + 1);
        }
        if (data.empty() || data.front() != ':')
            return error("':' expected after hex");
        if (auto e = hexBytes(data.substr(1), value.data))
            return e;
    } else {
        return error("unknown value data: " + excerpt(data));
    }
    key.values.push_back(std::move(value));
    return std::nullopt;
}

} // namespace

std::variant<std::vector<RegTextKey>, RegImportError> RegTextReader::read(std::string_view bytes,
                                                                          unsigned codePage) {
    auto decoded = decode(bytes, codePage);
    if (auto* e = std::get_if<RegImportError>(&decoded))
        return *e;
    std::string_view text = std::get<std::string>(decoded);

    std::vector<std::string_view> lines;
    for (;;) {
        std::size_t end = text.find('\n');
        lines.push_back(text.substr(0, end));
        if (end == std::string_view::npos)
            break;
        text.remove_prefix(end + 1);
    }
    // The device's own tools write REGEDIT4; the desktop's editor its version 5 header.
    const std::string_view header = trim(lines[0]);
    if (header != "REGEDIT4" && header != "Windows Registry Editor Version 5.00")
        return RegImportError{
            1, "the first line must be REGEDIT4 or Windows Registry Editor Version 5.00"};

    std::vector<RegTextKey> keys;
    for (std::size_t i = 1; i < lines.size();) {
        int lineNumber = int(i + 1);
        std::string_view first = trim(lines[i++]);
        if (first.empty() || first.front() == ';')
            continue;
        // A line that ends with a backslash goes on on the next line.
        std::string logical(first);
        while (logical.back() == '\\' && i < lines.size()) {
            logical.pop_back();
            logical += trim(lines[i++]);
            if (logical.empty())
                break;
        }
        LineParser parser(logical, lineNumber);
        std::optional<RegImportError> e;
        if (logical.front() == '[') {
            e = parser.keyLine(keys);
        } else if (logical.front() == '"' || logical.front() == '@') {
            if (keys.empty() || keys.back().remove)
                return RegImportError{lineNumber, "a value line outside of a key"};
            e = parser.valueLine(keys.back());
        } else {
            return RegImportError{lineNumber, "unexpected text: " + excerpt(logical)};
        }
        if (e)
            return *e;
    }
    return keys;
}

} // namespace device
