/*
 * Turns the binary dialog template into a DialogTemplate, in either the classic layout or the
 * extended one that begins with version 1 and signature 0xFFFF. Reader walks the bytes with a
 * position and a sticky failure flag: once any read would run past the end, every later read
 * yields a zero value. That lets parse read each field straight through and check ok() only after
 * the header and after each item. Control class atoms become names through predefinedClassName,
 * and an unknown control atom rejects the whole template.
 */
#include "device/window/DialogTemplate.h"

#include <cstring>

namespace device {

namespace {

// Reads little-endian fields in order, failing once past the end.
class Reader {
public:
    Reader(const std::uint8_t* data, std::size_t size) : m_data(data), m_size(size) {}

    bool ok() const { return m_ok; }
    std::size_t offset() const { return m_pos; }

    template <class T> T read() {
        T v{};
        // Comparing the remaining length, rather than m_pos + sizeof(T), cannot overflow when the
        // caller passes SIZE_MAX as the size.
        if (!m_ok || m_size - m_pos < sizeof(T)) {
            m_ok = false;
            return v;
        }
        std::memcpy(&v, m_data + m_pos, sizeof(T));
        m_pos += sizeof(T);
        return v;
    }
    void alignTo(std::size_t n) {
        // Rounds up to a multiple of n: with m_pos 10 and n 4 the result is 12.
        std::size_t aligned = (m_pos + n - 1) / n * n;
        if (aligned > m_size)
            m_ok = false;
        else
            m_pos = aligned;
    }
    std::u16string string() {
        std::u16string s;
        for (;;) {
            char16_t c = read<char16_t>();
            // Returns at the terminator, or with a partial string once the data runs out; in that
            // case ok() is already false.
            if (!m_ok || c == 0)
                return s;
            s.push_back(c);
        }
    }
    // A name field: 0x0000 none, 0xFFFF and an ordinal, or a string.
    std::u16string nameOrOrdinal(WORD& ordinal) {
        ordinal = 0;
        char16_t first = read<char16_t>();
        if (!m_ok || first == 0)
            return {};
        if (first == 0xFFFF) {
            ordinal = read<WORD>();
            // The ordinal is kept as the pair 0xFFFF and ordinal, so callers can tell it from
            // text. The caller also gets the ordinal through the out parameter.
            return std::u16string{char16_t(0xFFFF), char16_t(ordinal)};
        }
        std::u16string s(1, first);
        s += string();
        return s;
    }
    void bytes(std::vector<std::uint8_t>& out, std::size_t n) {
        if (!m_ok || m_size - m_pos < n) {
            m_ok = false;
            return;
        }
        out.assign(m_data + m_pos, m_data + m_pos + n);
        m_pos += n;
    }

private:
    const std::uint8_t* m_data;
    std::size_t m_size;
    std::size_t m_pos = 0;
    bool m_ok = true;
};

// A template never holds more controls than this; a larger count is a corrupt template.
constexpr WORD kMaxItems = 1024;

} // namespace

std::u16string predefinedClassName(WORD atom) {
    switch (atom) {
    case 0x80:
        return u"Button";
    case 0x81:
        return u"Edit";
    case 0x82:
        return u"Static";
    case 0x83:
        return u"ListBox";
    case 0x84:
        return u"ScrollBar";
    case 0x85:
        return u"ComboBox";
    default:
        return {};
    }
}

std::optional<DialogTemplate> DialogTemplate::parse(const void* data, std::size_t size) {
    if (!data)
        return std::nullopt;
    Reader r(static_cast<const std::uint8_t*>(data), size);
    DialogTemplate t;
    WORD version = r.read<WORD>();
    WORD signature = r.read<WORD>();
    // In a classic template these first two words are not a version. They are the low and high
    // halves of the style.
    bool extended = version == 1 && signature == 0xFFFF;
    WORD count = 0;
    if (extended) {
        r.read<DWORD>(); // help id
        t.exStyle = r.read<DWORD>();
        t.style = r.read<DWORD>();
    } else {
        // For example, words 0x0040 and 0x80C8 give the style 0x80C80040.
        t.style = DWORD(version) | (DWORD(signature) << 16);
        t.exStyle = r.read<DWORD>();
    }
    count = r.read<WORD>();
    t.x = r.read<short>();
    t.y = r.read<short>();
    t.cx = r.read<short>();
    t.cy = r.read<short>();
    WORD ordinal;
    t.menu = r.nameOrOrdinal(ordinal);
    // This call overwrites the ordinal that the menu field set, so only the class ordinal is
    // tested below. An unknown atom leaves the name empty, which means the dialog class.
    t.className = r.nameOrOrdinal(ordinal);
    if (ordinal)
        t.className = predefinedClassName(ordinal);
    t.title = r.string();
    if (t.style & DS_SETFONT) {
        t.pointSize = r.read<WORD>();
        if (extended) {
            r.read<WORD>(); // weight
            r.read<BYTE>(); // italic
            r.read<BYTE>(); // character set
        }
        t.faceName = r.string();
    }
    // The header is checked before any item is read, and counts above kMaxItems are refused.
    if (!r.ok() || count > kMaxItems)
        return std::nullopt;
    for (WORD i = 0; i < count; ++i) {
        // Each item starts on a 4-byte boundary.
        r.alignTo(4);
        DialogItemTemplate item;
        if (extended) {
            r.read<DWORD>(); // help id
            item.exStyle = r.read<DWORD>();
            item.style = r.read<DWORD>();
        } else {
            item.style = r.read<DWORD>();
            item.exStyle = r.read<DWORD>();
        }
        item.x = r.read<short>();
        item.y = r.read<short>();
        item.cx = r.read<short>();
        item.cy = r.read<short>();
        item.id = extended ? r.read<DWORD>() : r.read<WORD>();
        item.className = r.nameOrOrdinal(ordinal);
        if (ordinal) {
            item.className = predefinedClassName(ordinal);
            if (item.className.empty())
                return std::nullopt;
        }
        // An ordinal title stays as the 0xFFFF pair; the ordinal itself is not used here.
        item.title = r.nameOrOrdinal(ordinal);
        WORD extra = r.read<WORD>();
        // The creation data's length word counts itself in old templates when non-zero.
        if (extra && !extended && extra >= 2)
            extra = static_cast<WORD>(extra - 2);
        r.bytes(item.creationData, extra);
        // An empty class name here comes from a class field of 0x0000.
        if (!r.ok() || item.className.empty())
            return std::nullopt;
        t.items.push_back(std::move(item));
    }
    if (!r.ok())
        return std::nullopt;
    return t;
}

} // namespace device
