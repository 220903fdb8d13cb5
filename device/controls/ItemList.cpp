/*
 * Holds a control's entries in a vector and keeps the caller's selected index on the same entry
 * through add, insert and erase. Sorted lists place added entries with compare, the case-blind
 * order built from sortKey. find scans once round the whole list, starting after `after`.
 */
#include "device/controls/ItemList.h"

#include <algorithm>

#include "device/core/Text.h"

namespace device {

namespace {

// The list box order of one character: case ignored; spaces and punctuation before digits,
// digits before letters, as the platform's string comparison sorts them (among themselves the
// punctuation marks keep their code order).
int sortKey(char16_t c) {
    // Folded digits get 0x100 plus their code, letters 0x200 plus theirs, other ASCII keeps its
    // code and anything beyond ASCII gets 0x300 plus its code: '!' is 0x21 and '5' is 0x135, so
    // "!x" sorts before "5x", and non-ASCII comes after the letters.
    char16_t f = foldCase(c);
    if (f >= u'0' && f <= u'9')
        return 0x100 + f;
    if (f >= u'A' && f <= u'Z')
        return 0x200 + f;
    if (f < 0x80)
        return f;
    return 0x300 + f;
}

} // namespace

int ItemList::compare(std::u16string_view a, std::u16string_view b) {
    std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        int x = sortKey(a[i]), y = sortKey(b[i]);
        if (x != y)
            return x < y ? -1 : 1;
    }
    // When the shorter text matches the start of the longer one, the shorter sorts first, so "ab"
    // comes before "abc".
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

std::vector<std::u16string> ItemList::texts() const {
    std::vector<std::u16string> out;
    out.reserve(m_items.size());
    for (const Item& i : m_items)
        out.push_back(i.text);
    return out;
}

int ItemList::textLength(int index) const {
    return valid(index) ? static_cast<int>(at(index).text.size()) : -1;
}

int ItemList::copyText(int index, WCHAR* out) const {
    if (!valid(index) || !out)
        return -1;
    const std::u16string& t = at(index).text;
    std::copy(t.begin(), t.end(), out);
    out[t.size()] = 0;
    return static_cast<int>(t.size());
}

int ItemList::add(std::u16string_view text, int& selected) {
    std::size_t at = m_items.size();
    if (m_sorted) {
        // upper_bound finds the first entry that compares greater, so a new entry goes after any
        // equal ones already there.
        auto it = std::upper_bound(
            m_items.begin(), m_items.end(), text,
            [](std::u16string_view t, const Item& item) { return compare(t, item.text) < 0; });
        at = static_cast<std::size_t>(it - m_items.begin());
    }
    m_items.insert(m_items.begin() + static_cast<std::ptrdiff_t>(at), Item{std::u16string(text)});
    // An entry placed at or before the selected index pushes the selection down by one; -1 stays
    // -1.
    if (selected >= static_cast<int>(at))
        ++selected;
    return static_cast<int>(at);
}

int ItemList::insert(int index, std::u16string_view text, int& selected) {
    if (index == -1)
        index = count();
    if (index < 0 || index > count())
        return -1;
    m_items.insert(m_items.begin() + index, Item{std::u16string(text)});
    if (selected >= index)
        ++selected;
    return index;
}

bool ItemList::erase(int index, int& selected) {
    if (!valid(index))
        return false;
    m_items.erase(m_items.begin() + index);
    if (selected == index)
        selected = -1;
    else if (selected > index)
        --selected;
    return true;
}

int ItemList::find(std::u16string_view text, int after, bool exact) const {
    int n = count();
    if (text.empty() || n == 0)
        return -1;
    // An after of -1, below -1 or on the last entry starts at 0; with 5 entries and after 2 the
    // order is 3, 4, 0, 1, 2.
    int start = after < -1 || after >= n - 1 ? 0 : after + 1;
    for (int step = 0; step < n; ++step) {
        int i = (start + step) % n;
        std::u16string_view item = at(i).text;
        if (exact ? equalsIgnoringCase(item, text)
                  : item.size() >= text.size() &&
                        equalsIgnoringCase(item.substr(0, text.size()), text))
            return i;
    }
    return -1;
}

} // namespace device
