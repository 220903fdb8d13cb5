/*
 * Implements the reg subcommands over the registry API: get, set, delete, export and import. A key
 * argument is UTF-8 that is converted to UTF-16 and split by device::parseKeyPath into a root
 * handle and a subpath; a value of "@" names the default value. Get, set and value delete go
 * through OpenKey, which holds the handle for one command. Export and import work as text through
 * the session device's registry object. Bad input throws CommandError with usage status, while
 * registry refusals throw with failed status, quoting the key and the numeric error.
 */
#include "tools/pocket/RegCommands.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

#include "device/core/CodePage.h"
#include "device/core/Text.h"
#include "device/registry/HexBytes.h"
#include "device/registry/KeyPath.h"
#include "device/registry/Registry.h"
#include "platform/registry.h"
#include "tools/pocket/HostFile.h"

namespace pocket {

namespace {

// what names the argument in the error, e.g. "KEY is not valid UTF-8: ...".
std::u16string utf16(const std::string& text, const char* what) {
    std::u16string out;
    if (!device::tryToUtf16(text, out))
        throw CommandError(kExitUsage, std::string(what) + " is not valid UTF-8: " + text);
    return out;
}

// parseKeyPath yields nothing for an unknown root; that becomes a usage error listing the four
// accepted roots.
device::ParsedKey parseKey(const std::string& key) {
    auto parsed = device::parseKeyPath(utf16(key, "KEY"));
    if (!parsed)
        throw CommandError(kExitUsage,
                           "not a registry key: " + key + " (begin with HKLM, HKCU, HKCR or HKUS)");
    return *parsed;
}

// "@" names the default value.
std::u16string valueName(const std::string& value) {
    // An empty VALUE also converts to the empty name, so "" and "@" both reach the default value.
    return value == "@" ? std::u16string() : utf16(value, "VALUE");
}

// An open key that closes itself.
class OpenKey {
public:
    // With create, RegCreateKeyExW opens the key or makes it; without create, a missing key maps
    // to "no such key". Both modes ask for full access.
    OpenKey(const std::string& key, bool create) {
        auto parsed = parseKey(key);
        LONG rc =
            create ? RegCreateKeyExW(parsed.root, parsed.subPath.c_str(), 0, nullptr, 0,
                                     KEY_ALL_ACCESS, nullptr, &m_key, nullptr)
                   : RegOpenKeyExW(parsed.root, parsed.subPath.c_str(), 0, KEY_ALL_ACCESS, &m_key);
        if (rc == ERROR_FILE_NOT_FOUND || rc == ERROR_PATH_NOT_FOUND)
            throw CommandError(kExitFailed, "no such key: " + key);
        if (rc != ERROR_SUCCESS)
            throw CommandError(kExitFailed, "cannot open " + key + ": error " + std::to_string(rc));
    }
    // The handle is set only when opening succeeds; a constructor that throws never runs the
    // destructor, so RegCloseKey sees only opened keys.
    ~OpenKey() { RegCloseKey(m_key); }
    // Copying is deleted so each handle is closed exactly once.
    OpenKey(const OpenKey&) = delete;
    OpenKey& operator=(const OpenKey&) = delete;
    HKEY get() const { return m_key; }

private:
    HKEY m_key{};
};

// Views registry bytes as UTF-16 units; integer division drops an odd trailing byte, so 7 bytes
// give 3 units.
std::u16string_view utf16Data(const std::vector<BYTE>& bytes) {
    return {reinterpret_cast<const char16_t*>(bytes.data()), bytes.size() / 2};
}

// Takes decimal, or hex after a 0x prefix: "0x10" gives 16. "0x" alone is not longer than 2, so it
// stays in base 10, strtoull stops at 'x', and it is refused.
std::uint32_t parseUnsigned32(const std::string& text) {
    const char* begin = text.c_str();
    int base = 10;
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        begin += 2;
        base = 16;
    }
    // A sign or leading space is refused here because strtoull would accept them, and "-1" would
    // wrap to the largest value.
    if (*begin == '\0' || *begin == '-' || *begin == '+' || std::isspace((unsigned char)*begin))
        throw CommandError(kExitUsage, "not an unsigned 32-bit number: " + text);
    errno = 0;
    char* end = nullptr;
    unsigned long long v = std::strtoull(begin, &end, base);
    // errno catches overflow of unsigned long long; the bound catches values such as "4294967296"
    // that fit in 64 bits but not in 32.
    if (errno || *end || v > 0xFFFFFFFFull)
        throw CommandError(kExitUsage, "not an unsigned 32-bit number: " + text);
    return std::uint32_t(v);
}

// The text must fit the Exact form of device::parseHexBytes, shown in the message as 00,01,ff.
std::vector<BYTE> parseHexBytes(const std::string& text) {
    std::vector<BYTE> out;
    if (!device::parseHexBytes(text, device::HexBytesForm::Exact, out))
        throw CommandError(kExitUsage, "not a list of hex bytes (00,01,ff): " + text);
    return out;
}

// Names match without regard to case, so "reg_dword" works; any other text is read as a number, so
// "0x20" gives type 32.
DWORD parseType(const std::string& text) {
    static constexpr struct {
        const char* name;
        DWORD type;
    } kTypes[] = {{"REG_NONE", REG_NONE},
                  {"REG_SZ", REG_SZ},
                  {"REG_EXPAND_SZ", REG_EXPAND_SZ},
                  {"REG_BINARY", REG_BINARY},
                  {"REG_DWORD", REG_DWORD},
                  {"REG_DWORD_BIG_ENDIAN", REG_DWORD_BIG_ENDIAN},
                  {"REG_LINK", REG_LINK},
                  {"REG_MULTI_SZ", REG_MULTI_SZ},
                  {"REG_RESOURCE_LIST", REG_RESOURCE_LIST},
                  {"REG_QWORD", REG_QWORD}};
    for (const auto& [name, type] : kTypes) {
        if (strcasecmp(text.c_str(), name) == 0)
            return type;
    }
    // The number's own error is replaced so the message names the text as a value type.
    try {
        return parseUnsigned32(text);
    } catch (const CommandError&) {
        throw CommandError(kExitUsage, "unknown value type: " + text);
    }
}

} // namespace

int regGet(Session&, const std::string& key, const std::string& value) {
    OpenKey open(key, false);
    auto name = valueName(value);
    std::vector<BYTE> data;
    DWORD type = 0;
    LONG rc;
    // On the first pass data is empty, so only the size is asked; success with a nonzero size is
    // turned into ERROR_MORE_DATA to read again into a buffer of that size. If the value grows
    // between calls, the loop resizes and retries. A zero-length value ends at once with empty
    // data.
    do {
        DWORD size = DWORD(data.size());
        rc = RegQueryValueExW(open.get(), name.c_str(), nullptr, &type,
                              data.empty() ? nullptr : data.data(), &size);
        if (rc == ERROR_SUCCESS && data.size() < size) {
            rc = ERROR_MORE_DATA; // the size asked without a buffer: now read the data
        }
        if (rc == ERROR_MORE_DATA)
            data.resize(size);
        else
            data.resize(rc == ERROR_SUCCESS ? size : 0);
    } while (rc == ERROR_MORE_DATA);
    if (rc == ERROR_FILE_NOT_FOUND)
        throw CommandError(kExitFailed, "no such value: " + key + " " + value);
    if (rc != ERROR_SUCCESS)
        throw CommandError(kExitFailed,
                           "cannot read " + key + " " + value + ": error " + std::to_string(rc));

    // A DWORD is printed in decimal only when it is exactly 4 bytes; any other size falls to the
    // hex listing.
    if (type == REG_DWORD && data.size() == 4) {
        std::uint32_t v;
        std::memcpy(&v, data.data(), 4);
        std::printf("%u\n", v);
    } else if (type == REG_SZ || type == REG_EXPAND_SZ) {
        auto text = utf16Data(data);
        // Stops at the first NUL, so the terminator and anything after it are not printed.
        std::printf("%s\n", device::toUtf8(text.substr(0, text.find(u'\0'))).c_str());
    } else if (type == REG_MULTI_SZ) {
        auto text = utf16Data(data);
        // Prints one string per line until an empty string or the end of data: "a\0b\0\0" prints a
        // and b. A last string without a NUL is printed before the loop breaks.
        while (!text.empty() && text.front() != u'\0') {
            auto end = text.find(u'\0');
            std::printf("%s\n", device::toUtf8(text.substr(0, end)).c_str());
            if (end == std::u16string_view::npos)
                break;
            text.remove_prefix(end + 1);
        }
    } else {
        std::printf("%s\n", device::hexBytesText(data).c_str());
    }
    return kExitOk;
}

// Exactly one of --dword, --sz or --hex gives the data, and --type is allowed only with --hex.
int regSet(Session&, const std::string& key, const std::string& value, const RegSetData& data) {
    int given = int(data.dword.has_value()) + int(data.sz.has_value()) + int(data.hex.has_value());
    if (given != 1)
        throw CommandError(kExitUsage, "reg set needs exactly one of --dword, --sz, --hex");
    if (data.type && !data.hex)
        throw CommandError(kExitUsage, "--type goes with --hex");
    auto name = valueName(value);
    DWORD type;
    std::vector<BYTE> bytes;
    if (data.dword) {
        std::uint32_t v = parseUnsigned32(*data.dword);
        type = REG_DWORD;
        bytes.resize(4);
        std::memcpy(bytes.data(), &v, 4);
    } else if (data.sz) {
        auto text = utf16(*data.sz, "TEXT");
        type = REG_SZ;
        // Counts the terminating NUL that c_str provides: "ab" takes 3 units, that is 6 bytes.
        bytes.resize((text.size() + 1) * 2);
        std::memcpy(bytes.data(), text.c_str(), bytes.size());
    } else {
        type = data.type ? parseType(*data.type) : REG_BINARY;
        bytes = parseHexBytes(*data.hex);
    }
    // The key is opened, and perhaps created, only after all arguments are parsed, so a malformed
    // argument leaves the registry untouched.
    OpenKey open(key, true);
    LONG rc = RegSetValueExW(open.get(), name.c_str(), 0, type, bytes.data(), DWORD(bytes.size()));
    if (rc != ERROR_SUCCESS)
        throw CommandError(kExitFailed,
                           "cannot write " + key + " " + value + ": error " + std::to_string(rc));
    return kExitOk;
}

// Given a value, deletes only that value from the key; given none, asks RegDeleteKeyW to delete
// the key by root and subpath.
int regDelete(Session&, const std::string& key, const std::optional<std::string>& value) {
    if (value) {
        OpenKey open(key, false);
        LONG rc = RegDeleteValueW(open.get(), valueName(*value).c_str());
        if (rc == ERROR_FILE_NOT_FOUND)
            throw CommandError(kExitFailed, "no such value: " + key + " " + *value);
        if (rc != ERROR_SUCCESS)
            throw CommandError(kExitFailed, "cannot delete " + key + " " + *value + ": error " +
                                                std::to_string(rc));
        return kExitOk;
    }
    auto parsed = parseKey(key);
    LONG rc = RegDeleteKeyW(parsed.root, parsed.subPath.c_str());
    if (rc == ERROR_FILE_NOT_FOUND || rc == ERROR_PATH_NOT_FOUND)
        throw CommandError(kExitFailed, "no such key: " + key);
    if (rc != ERROR_SUCCESS)
        throw CommandError(kExitFailed, "cannot delete " + key + ": error " + std::to_string(rc));
    return kExitOk;
}

int regExport(Session& session, const std::optional<std::string>& key) {
    std::u16string path;
    if (key) {
        parseKey(*key); // reject what is no key before asking the registry
        path = utf16(*key, "KEY");
    }
    // path stays empty when no key is given; an empty result from exportText is reported as no
    // such key.
    auto text = session.device().registry().exportText(path);
    if (!text)
        throw CommandError(kExitFailed, "no such key: " + key.value_or(""));
    // The text is written as raw bytes, with no newline added.
    std::fwrite(text->data(), 1, text->size(), stdout);
    return kExitOk;
}

// 0, meaning UTF-8, is always accepted.
void checkCodePage(unsigned codePage) {
    if (codePage != 0 && !device::knownCodePage(codePage))
        throw CommandError(kExitUsage, "--codepage " + std::to_string(codePage) +
                                           ": not a code page this host can decode");
}

int regImport(Session& session, const std::string& file, unsigned codePage) {
    // The whole file is read under kMaxRegFileBytes before anything reaches the registry;
    // importText reports an error with its line number.
    const std::string bytes = readHostFile(file, kMaxRegFileBytes, "a .reg file");
    if (auto error = session.device().registry().importText(bytes, codePage))
        throw CommandError(kExitFailed, file + ":" + std::to_string(error->line) + ": " +
                                            error->message + " (nothing imported)");
    return kExitOk;
}

} // namespace pocket
