#include "device/registry/RegTextWriter.h"

#include <cstring>
#include <optional>

#include "device/core/Text.h"
#include "device/registry/HexBytes.h"
#include "platform/registry.h"

namespace device {

namespace {

// Longest line that a hex value is wrapped to, continuation mark included.
constexpr std::size_t kLineWidth = 78;

// The UTF-8 form of text, or nullopt when text cannot stand on one .reg line: a line break or
// a NUL would split or cut it, a lone surrogate has no UTF-8 form.
std::optional<std::string> lineText(std::u16string_view text) {
    if (text.find_first_of(std::u16string_view(u"\r\n\0", 3)) != std::u16string_view::npos)
        return std::nullopt;
    std::string out;
    if (!tryToUtf8(text, out))
        return std::nullopt;
    return out;
}

std::string quote(std::string_view text) {
    std::string out = "\"";
    for (char c : text) {
        if (c == '\\' || c == '"')
            out += '\\';
        out += c;
    }
    out += '"';
    return out;
}

// The text of a REG_SZ value that can be written as a quoted string: UTF-16 units ending in
// exactly one NUL, with none inside.
std::optional<std::string> stringText(const std::vector<std::uint8_t>& data) {
    if (data.size() < 2 || data.size() % 2 != 0)
        return std::nullopt;
    std::u16string text(data.size() / 2, u'\0');
    std::memcpy(text.data(), data.data(), data.size());
    if (text.back() != 0)
        return std::nullopt;
    text.pop_back();
    return lineText(text); // which refuses a NUL inside
}

std::vector<std::uint8_t> utf16Bytes(std::u16string_view text) {
    std::vector<std::uint8_t> bytes;
    for (char16_t c : text) {
        bytes.push_back(std::uint8_t(c));
        bytes.push_back(std::uint8_t(c >> 8));
    }
    return bytes;
}

} // namespace

RegTextWriter::RegTextWriter() : m_text("REGEDIT4\n") {}

// A name that no line can hold (a line break, an unpaired surrogate: any program can make
// one) is written as "@hex:" and its UTF-16LE units, which RegTextReader reads back exactly.
void RegTextWriter::key(std::u16string_view path) {
    m_text += "\n[";
    if (auto text = lineText(path)) {
        m_text += *text;
    } else {
        std::string line = "@hex:";
        appendHex(line, utf16Bytes(path));
        m_text += line;
    }
    m_text += "]\n";
}

void RegTextWriter::value(std::u16string_view name, DWORD type,
                          const std::vector<std::uint8_t>& data) {
    std::string line;
    if (name.empty()) {
        line = "@=";
    } else if (auto text = lineText(name)) {
        line = quote(*text) + "=";
    } else {
        line = "@hex:";
        appendHex(line, utf16Bytes(name));
        line += "=";
    }
    if (type == REG_SZ) {
        if (auto text = stringText(data)) {
            m_text += line + quote(*text) + "\n";
            return;
        }
    }
    if (type == REG_DWORD && data.size() == 4) {
        std::uint32_t v = std::uint32_t(data[0]) | std::uint32_t(data[1]) << 8 |
                          std::uint32_t(data[2]) << 16 | std::uint32_t(data[3]) << 24;
        line += "dword:";
        for (int shift = 28; shift >= 0; shift -= 4)
            line += hexDigit(v >> shift);
        m_text += line + "\n";
        return;
    }
    if (type == REG_BINARY) {
        line += "hex:";
    } else {
        std::string digits;
        for (DWORD t = type; t || digits.empty(); t >>= 4)
            digits.insert(digits.begin(), hexDigit(t));
        line += "hex(" + digits + "):";
    }
    hexBytes(std::move(line), data);
}

void RegTextWriter::hexBytes(std::string line, const std::vector<std::uint8_t>& data) {
    appendHex(line, data);
    m_text += line + "\n";
}

void RegTextWriter::appendHex(std::string& line, const std::vector<std::uint8_t>& data) {
    for (std::size_t i = 0; i < data.size(); ++i) {
        std::size_t width = i + 1 < data.size() ? 3 : 2;
        // Wrap with a backslash; the next line goes on after two blanks.
        if (line.size() + width + 1 > kLineWidth && line.size() > 2) {
            m_text += line + "\\\n";
            line = "  ";
        }
        appendHexByte(line, data[i]);
        if (i + 1 < data.size())
            line += ',';
    }
}

} // namespace device
