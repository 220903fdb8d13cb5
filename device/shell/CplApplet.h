#pragma once

// One Control Panel applet (.cpl) loaded into the calling process, spoken to through its
// CPlApplet entry: load() sends CPL_INIT, CPL_GETCOUNT and CPL_NEWINQUIRE for each item into a
// zeroed record; open() sends CPL_DBLCLK; close() sends CPL_STOP for each item and CPL_EXIT and
// frees the library. Everything runs on the thread that loaded it (the applet's dialogs are
// modal on that thread).

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/cpl.h"
#include "platform/types.h"

namespace device {

class CplApplet {
public:
    // An applet may announce at most this many items; more counts as a broken file.
    static constexpr LONG kMaxItems = 64;

    struct Item {
        bool filled = false; // the applet filled the record (dwSize not 0)
        std::u16string name;
        std::u16string info;
        HICON icon;
        LONG data = 0; // lData, handed back with CPL_DBLCLK
    };

    // Why a load failed.
    enum class Failure { None, NotLoaded, NoEntry, InitRefused, BadCount };

    // Loads the .cpl at path (a bare name is looked up in \Windows) and lists its items; owner
    // is the host's window handed to the applet. Null with the reason on failure; the library
    // is freed again then (after CPL_EXIT when CPL_INIT succeeded).
    static std::unique_ptr<CplApplet> load(std::u16string_view path, HWND owner, Failure& why);

    // Nothing is called from here: a process being stopped unwinds through its host, and the
    // loader frees what is left at its end. Call close() to end the visit.
    ~CplApplet() = default;

    const std::vector<Item>& items() const { return m_items; }
    // True when item index exists and its record was filled.
    bool usable(int index) const;
    // CPL_DBLCLK for an item (whatever usable says); the applet's answer.
    LONG open(int index);
    // CPL_STOP for each item, CPL_EXIT, FreeLibrary. Once.
    void close();

    // The path of the .cpl for a name as the host is given it: a bare name lies in \Windows.
    static std::u16string fullPath(std::u16string_view name);

private:
    CplApplet(HMODULE module, FARPROC entry, HWND owner)
        : m_module(module), m_entry(entry), m_owner(owner) {}
    LONG call(UINT message, LPARAM lParam1, LPARAM lParam2);

    HMODULE m_module;
    FARPROC m_entry = 0;
    HWND m_owner;
    std::vector<Item> m_items; // one per announced item, filled or not
    bool m_closed = false;
};

} // namespace device
