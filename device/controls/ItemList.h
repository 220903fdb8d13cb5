#pragma once

// The entries of a list box or of a combo box's list: texts with a value each, kept in the
// order the control gives them (sorted for LBS_SORT / CBS_SORT). Indexes are ints, as the
// messages carry them; -1 is "none" (LB_ERR, CB_ERR).

#include <string>
#include <string_view>
#include <vector>

#include "platform/window.h"

namespace device {

class ItemList {
public:
    struct Item {
        std::u16string text;
        LPARAM data = 0; // LB_SETITEMDATA / CB_SETITEMDATA
    };

    explicit ItemList(bool sorted = false) : m_sorted(sorted) {}

    int count() const { return static_cast<int>(m_items.size()); }
    bool valid(int index) const { return index >= 0 && index < count(); }
    const Item& at(int index) const { return m_items[static_cast<std::size_t>(index)]; }
    Item& at(int index) { return m_items[static_cast<std::size_t>(index)]; }
    std::vector<std::u16string> texts() const;
    // LB_GETTEXTLEN: the entry's length in characters, or -1 when index names no entry.
    int textLength(int index) const;
    // LB_GETTEXT: copies the entry and its terminator into out, which must hold textLength + 1
    // characters; the length, or -1 when index names no entry or out is null.
    int copyText(int index, WCHAR* out) const;

    // The list's control keeps the index of its selected entry; adding, inserting and deleting
    // keep that index on the same entry (or make it -1 when the entry goes).

    // LB_ADDSTRING: at its sorted place (after the entries that compare equal), or at the end.
    int add(std::u16string_view text, int& selected);
    // LB_INSERTSTRING: at index (-1: the end), never sorted; -1 when index is past the end.
    int insert(int index, std::u16string_view text, int& selected);
    // LB_DELETESTRING; false when index names no entry.
    bool erase(int index, int& selected);
    void clear() { m_items.clear(); }

    // LB_FINDSTRING / LB_FINDSTRINGEXACT: the first entry after `after` (wrapping round to it)
    // that begins with / equals text, ignoring case; -1 for none or for an empty text.
    int find(std::u16string_view text, int after, bool exact) const;

    // The list box order: ignores case; punctuation sorts before digits, digits before letters.
    static int compare(std::u16string_view a, std::u16string_view b);

private:
    bool m_sorted;
    std::vector<Item> m_items;
};

} // namespace device
