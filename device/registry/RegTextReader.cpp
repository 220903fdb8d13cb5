#include "device/registry/RegTextReader.h"

#include <cstring>

#include "device/core/Text.h"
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

int hexValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// A number of 1 to 8 hex digits, the whole of text.
bool parseHexNumber(std::string_view text, DWORD& out) {
    if (text.empty() || text.size() > 8)
        return false;
    out = 0;
    for (char c : text) {
        int v = hexValue(c);
        if (v < 0)
            return false;
        out = (out << 4) | DWORD(v);
    }
    return true;
}

// The text as UTF-8; UTF-16 text (with its byte-order mark) is converted. An error names the
// line of a unit that has no UTF-8 form.
std::variant<std::string, RegImportError> decode(std::string_view bytes) {
    if (bytes.substr(0, 3) == "\xEF\xBB\xBF")
        return std::string(bytes.substr(3));
    bool little = bytes.substr(0, 2) == "\xFF\xFE";
    bool big = bytes.substr(0, 2) == "\xFE\xFF";
    if (!little && !big)
        return std::string(bytes);
    bytes.remove_prefix(2);
    std::u16string text(bytes.size() / 2, u'\0');
    for (std::size_t i = 0; i < text.size(); ++i) {
        auto lo = std::uint8_t(bytes[2 * i + (big ? 1 : 0)]);
        auto hi = std::uint8_t(bytes[2 * i + (big ? 0 : 1)]);
        text[i] = char16_t(lo | hi << 8);
    }
    int line = 1;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char16_t c = text[i];
        if (c == u'\n')
            ++line;
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
            text[i + 1] <= 0xDFFF) {
            ++i;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            return RegImportError{line, "an unpaired surrogate in UTF-16 text"};
        }
    }
    if (bytes.size() % 2 != 0)
        return RegImportError{line, "UTF-16 text with an odd number of bytes"};
    return toUtf8(text);
}

class LineParser {
public:
    LineParser(std::string_view text, int line) : m_text(text), m_line(line) {}

    std::optional<RegImportError> keyLine(std::vector<RegTextKey>& keys);
    std::optional<RegImportError> valueLine(RegTextKey& key);

private:
    RegImportError error(std::string message) const { return {m_line, std::move(message)}; }
    std::optional<RegImportError> quoted(std::u16string& out);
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
    if (auto e = utf16(inner, path))
        return e;
    auto parsed = parseKeyPath(path);
    if (!parsed || path.find(u'\0') != std::u16string::npos)
        return error("not a key path: " + std::string(inner));
    if (remove && parsed->subPath.empty())
        return error("a root key cannot be deleted");
    std::vector<std::u16string_view> names;
    splitKeyPath(parsed->subPath, names);
    if (names.size() > kMaxRegKeyDepth)
        return error("a key nested deeper than " + std::to_string(kMaxRegKeyDepth) + " levels");
    keys.push_back(RegTextKey{m_line, parsed->root, std::move(parsed->subPath), remove, {}});
    return std::nullopt;
}

std::optional<RegImportError> LineParser::quoted(std::u16string& out) {
    std::string text;
    ++m_pos; // the opening quote
    for (;;) {
        if (m_pos >= m_text.size())
            return error("a string without its closing '\"'");
        char c = m_text[m_pos++];
        if (c == '"')
            break;
        if (c == '\\') {
            if (m_pos >= m_text.size() || (m_text[m_pos] != '\\' && m_text[m_pos] != '"'))
                return error("a backslash in a string must be followed by '\\' or '\"'");
            c = m_text[m_pos++];
        }
        text += c;
    }
    return utf16(text, out);
}

std::optional<RegImportError> LineParser::hexBytes(std::string_view text,
                                                   std::vector<std::uint8_t>& out) const {
    text = trim(text);
    if (text.empty())
        return std::nullopt;
    for (;;) {
        std::size_t comma = text.find(',');
        std::string_view item = trim(text.substr(0, comma));
        DWORD byte;
        if (item.size() > 2 || !parseHexNumber(item, byte))
            return error("not a hex byte: '" + std::string(item) + "'");
        out.push_back(std::uint8_t(byte));
        if (comma == std::string_view::npos)
            return std::nullopt;
        text.remove_prefix(comma + 1);
    }
}

std::optional<RegImportError> LineParser::valueLine(RegTextKey& key) {
    RegTextValue value;
    value.line = m_line;
    if (m_text.front() == '@') {
        ++m_pos;
    } else {
        if (auto e = quoted(value.name))
            return e;
        if (value.name.empty())
            return error("an empty value name; the default value is written @");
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
        if (auto e = quoted(text))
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
        return error("unknown value data: " + std::string(data));
    }
    key.values.push_back(std::move(value));
    return std::nullopt;
}

} // namespace

std::variant<std::vector<RegTextKey>, RegImportError> RegTextReader::read(std::string_view bytes) {
    auto decoded = decode(bytes);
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
    if (trim(lines[0]) != "REGEDIT4")
        return RegImportError{1, "the first line must be REGEDIT4"};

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
            return RegImportError{lineNumber, "unexpected text: " + logical};
        }
        if (e)
            return *e;
    }
    return keys;
}

} // namespace device
