/*
 * Loads a .cpl library, looks up its CPlApplet entry, and sends it the messages for init, count,
 * per-item inquiry, open and shutdown. load() either returns a ready applet or frees the library
 * and reports a Failure. open() may be called any number of times, and close() must come last
 * because it frees the module.
 */
#include "device/shell/CplApplet.h"

#include <algorithm>
#include <cstring>

#include "platform/loader.h"
#include "platform/memory.h"

namespace device {

namespace {

// A text field of the record up to its terminator, or the whole field when the applet left it
// unterminated.
template <std::size_t N> std::u16string fieldText(const WCHAR (&field)[N]) {
    // If no zero is found within N characters, end is field + N and all N characters are kept.
    const WCHAR* end = std::find(field, field + N, WCHAR(0));
    return std::u16string(field, end);
}

} // namespace

std::u16string CplApplet::fullPath(std::u16string_view name) {
    // Any backslash counts as a path. For example, "a\b.cpl" stays as it is, while "b.cpl" becomes
    // \Windows\b.cpl.
    if (name.find(u'\\') != std::u16string_view::npos)
        return std::u16string(name);
    return u"\\Windows\\" + std::u16string(name);
}

std::unique_ptr<CplApplet> CplApplet::load(std::u16string_view path, HWND owner, Failure& why) {
    why = Failure::None;
    std::u16string full = fullPath(path);
    HMODULE module = LoadLibraryW(full.c_str());
    if (!module) {
        why = Failure::NotLoaded;
        return nullptr;
    }
    FARPROC entry = GetProcAddressW(module, u"CPlApplet");
    if (!entry) {
        FreeLibrary(module);
        why = Failure::NoEntry;
        return nullptr;
    }
    std::unique_ptr<CplApplet> applet(new CplApplet(module, entry, owner));
    // A zero from CPL_INIT means no CPL_EXIT is sent; only FreeLibrary is called.
    if (applet->call(CPL_INIT, 0, 0) == 0) {
        // The applet declined: the visit ends without further messages.
        FreeLibrary(module);
        why = Failure::InitRefused;
        return nullptr;
    }
    LONG count = applet->call(CPL_GETCOUNT, 0, 0);
    // A count of 0, a negative count or one above 64 is rejected, after CPL_EXIT because CPL_INIT
    // succeeded.
    if (count <= 0 || count > kMaxItems) {
        applet->call(CPL_EXIT, 0, 0);
        FreeLibrary(module);
        why = Failure::BadCount;
        return nullptr;
    }
    applet->m_items.resize(static_cast<std::size_t>(count));
    for (LONG i = 0; i < count; ++i) {
        NEWCPLINFOW info;
        // The record is zeroed so that an applet which ignores CPL_NEWINQUIRE leaves dwSize at 0,
        // which marks the item unfilled.
        std::memset(static_cast<void*>(&info), 0, sizeof info);
        applet->call(CPL_NEWINQUIRE, i, reinterpret_cast<LPARAM>(&info));
        Item& item = applet->m_items[static_cast<std::size_t>(i)];
        item.filled = info.dwSize != 0;
        if (!item.filled)
            continue;
        item.name = fieldText(info.szName);
        item.info = fieldText(info.szInfo);
        item.icon = info.hIcon;
        item.data = info.lData;
    }
    return applet;
}

bool CplApplet::usable(int index) const {
    return index >= 0 && static_cast<std::size_t>(index) < m_items.size() &&
           m_items[static_cast<std::size_t>(index)].filled;
}

// An index outside the items still gets CPL_DBLCLK, with 0 as its data.
LONG CplApplet::open(int index) {
    LONG data = index >= 0 && static_cast<std::size_t>(index) < m_items.size()
                    ? m_items[static_cast<std::size_t>(index)].data
                    : 0;
    return call(CPL_DBLCLK, index, data);
}

void CplApplet::close() {
    if (m_closed)
        return;
    m_closed = true;
    // Each CPL_STOP carries the item's index and lData, including items left unfilled.
    for (std::size_t i = 0; i < m_items.size(); ++i)
        call(CPL_STOP, static_cast<LPARAM>(i), m_items[i].data);
    call(CPL_EXIT, 0, 0);
    // FreeLibrary comes last because m_entry points into the module.
    FreeLibrary(m_module);
}

LONG CplApplet::call(UINT message, LPARAM lParam1, LPARAM lParam2) {
    return CallProc<LONG(HWND, UINT, LPARAM, LPARAM)>(m_entry, m_owner, message, lParam1, lParam2);
}

} // namespace device
