// Dialog data exchange: the text rules of numbers as tables, then whole exchange passes over
// real controls in a device process, with the messages a user sees when a check fails.

#include <atomic>
#include <cmath>
#include <limits>
#include <thread>

#include "device/kernel/Kernel.h"
#include "device/window/Automation.h"
#include "device/window/DialogManager.h"
#include "device/window/WindowSystem.h"
#include "platform/afx/afx.h"
#include "platform/commctrl.h"
#include "tests/support/DeviceTest.h"

namespace {

std::string Narrow(std::u16string_view text) {
    std::string out;
    for (char16_t c : text)
        out += c < 0x80 ? char(c) : '?';
    return out;
}

// Each row pairs a text with what ParseUnsigned must return, nullopt meaning the text is refused.
// Taken together, the rows say that spaces and tabs around the number are skipped but a newline is
// not, one leading '+' is allowed and leading zeros are fine. A value past 4294967295 is clamped
// to it instead of failing, so "4294967296" and twenty nines both give 4294967295. A sign on zero
// is refused, "+0" as well as " -0", while "+42" passes.
TEST(ExchangeRules, UnsignedNumbers) {
    struct Case {
        const char16_t* text;
        std::optional<DWORD> value;
    } cases[] = {
        {u"0", 0u},
        {u"  0  ", 0u},
        {u"\t0\t", 0u},
        {u"000", 0u},
        {u"42", 42u},
        {u"+42", 42u},
        {u" \t+7 \t", 7u},
        {u"4294967295", 4294967295u},
        {u"4294967296", 4294967295u},
        {u"99999999999999999999", 4294967295u},
        {u"007", 7u},
        {u"", std::nullopt},
        {u"   ", std::nullopt},
        {u"-5", std::nullopt},
        {u" -0", std::nullopt},
        {u"+0", std::nullopt},
        {u"+", std::nullopt},
        {u"12a", std::nullopt},
        {u"12 3", std::nullopt},
        {u"abc", std::nullopt},
        {u"0x10", std::nullopt},
        {u"1.5", std::nullopt},
        {u"+-3", std::nullopt},
        {u"\n5", std::nullopt},
        {u"5\n", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(Narrow(c.text));
        EXPECT_EQ(afx_ddx::ParseUnsigned(c.text), c.value);
    }
}

// Digits may stand on one side of the point alone (".5", "5."), an exponent needs digits after its
// optional sign, and inf, nan, hex floats and a decimal comma are refused. Zero passes as "0",
// "0.0" or " 0e5" but not signed or as ".0". A result too small to represent, as with "1e-999", is
// refused rather than rounded to zero.
TEST(ExchangeRules, Doubles) {
    struct Case {
        const char16_t* text;
        std::optional<double> value;
    } cases[] = {
        {u"1.5", 1.5},
        {u"  2  ", 2.0},
        {u"\t+1.25\t", 1.25},
        {u"-3", -3.0},
        {u".5", 0.5},
        {u"5.", 5.0},
        {u"1e1", 10.0},
        {u"1E+1", 10.0},
        {u"25e-1", 2.5},
        {u"0", 0.0},
        {u"0.0", 0.0},
        {u" 0e5", 0.0},
        {u"2.05", 2.05},
        {u"-0", std::nullopt},
        {u".0", std::nullopt},
        {u"+0", std::nullopt},
        {u"", std::nullopt},
        {u".", std::nullopt},
        {u"e5", std::nullopt},
        {u"1e", std::nullopt},
        {u"1e+", std::nullopt},
        {u"inf", std::nullopt},
        {u"nan", std::nullopt},
        {u"0x1p3", std::nullopt},
        {u"1,5", std::nullopt},
        {u"1.5x", std::nullopt},
        {u"1 5", std::nullopt},
        {u"--1", std::nullopt},
        // Overflow gives the largest value, with its sign; never infinity.
        {u"1e999", std::numeric_limits<double>::max()},
        {u"1e309", std::numeric_limits<double>::max()},
        {u"-1e400", -std::numeric_limits<double>::max()},
        {u"1e-999", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(Narrow(c.text));
        // The comparison is exact, so "2.05" must parse to the very double the literal 2.05 gives.
        EXPECT_EQ(afx_ddx::ParseDouble(c.text), c.value);
    }
}

// FormatDouble follows "%.*g" at 15 significant digits, and trailing zeros go, so 2.0 shows as
// "2". 0.1 + 0.2 is 0.30000000000000004, which rounds to "0.3" at 15 digits. 1e20 has exponent 20,
// which is not below 15, so it switches to "1e+20".
TEST(ExchangeRules, DoublesAreShownWithFifteenDigits) {
    struct Case {
        double value;
        const char16_t* text;
    } cases[] = {
        {1.5, u"1.5"},    {2.0, u"2"},
        {1.0, u"1"},      {0.1 + 0.2, u"0.3"},
        {2.05, u"2.05"},  {1.5 + 0.1, u"1.6"},
        {1e20, u"1e+20"}, {-0.25, u"-0.25"},
        {0.0, u"0"},      {1.0 / 3, u"0.333333333333333"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(Narrow(c.text));
        EXPECT_EQ(afx_ddx::FormatDouble(c.value).str(), c.text);
    }
    // Both bounds go through the same formatting: 1e6 has exponent 6, below 15, so it is written
    // out as "1000000".
    EXPECT_EQ(afx_ddx::RangeMessage(1.0, 2.0).str(), u"Please enter a number between 1 and 2.");
    EXPECT_EQ(afx_ddx::RangeMessage(0.5, 1e6).str(),
              u"Please enter a number between 0.5 and 1000000.");
}

// --- Whole passes over controls ---

constexpr int kFirst = 101, kFactor = 102, kSecond = 103, kText = 104, kCheck = 105, kCombo = 106;

// The values of one window, exchanged in the order of the table above.
struct Values {
    DWORD first = 0;
    double factor = 0;
    DWORD second = 0;
    CString text;
    int check = 0;
    // Combo selection, exchanged only when withCombo is set; the take test never compares it.
    int index = 0;
};

// A CWnd whose m_hWnd the test attaches to a MakeProbe window, so the exchange runs over plain
// child controls without a dialog template.
class ProbeWindow : public CWnd {
public:
    Values v;
    bool withCombo = false;
    CString comboText;

protected:
    // The order of the calls is the order of the pass. On a take, a failed parse or range check
    // ends it, so later members keep their old values. The range check runs after factor has been
    // assigned, which is why an out-of-range 2.05 is still stored while second and the rest are
    // not.
    void DoDataExchange(CDataExchange* pDX) override {
        DDX_Text(pDX, kFirst, v.first);
        DDX_Text(pDX, kFactor, v.factor);
        DDV_MinMaxDouble(pDX, v.factor, 1.0, 2.0);
        DDX_Text(pDX, kSecond, v.second);
        DDX_Text(pDX, kText, v.text);
        DDX_Check(pDX, kCheck, v.check);
        if (withCombo) {
            DDX_CBIndex(pDX, kCombo, v.index);
            // Exchanged after the index, the string decides what the combo shows: index 2 with
            // text "" ends with no selection and an empty field. Text matches an entry
            // case-insensitively as a prefix, the first match winning ("AP" selects Apple at 0,
            // "apr" apricot at 1). Text with no match, as "Cherry", clears the selection and
            // stands in the field as given.
            DDX_CBString(pDX, kCombo, comboText);
        }
    }
};

LRESULT plainProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    return DefWindowProcW(hwnd, msg, wParam, lParam);
}

// Registers the class and builds a visible 480 by 600 popup holding four edits, a check box and a
// drop-down combo, each a child with its own id so the DDX calls can find it.
HWND MakeProbe() {
    WNDCLASSW wc{};
    wc.lpfnWndProc = plainProc;
    wc.lpszClassName = u"DdxProbe";
    RegisterClassW(&wc);
    HWND top = CreateWindowExW(0, u"DdxProbe", u"Probe", WS_POPUP | WS_VISIBLE | WS_CAPTION, 0, 40,
                               480, 600, HWND{}, HMENU{}, HINSTANCE{}, nullptr);
    auto child = [&](LPCWSTR cls, DWORD style, int id, int y) {
        CreateWindowExW(0, cls, u"", WS_CHILD | WS_VISIBLE | WS_TABSTOP | style, 10, y, 200, 30,
                        top, HMENU(std::uint32_t(id)), HINSTANCE{}, nullptr);
    };
    // Edits stacked 40 pixels apart: y = 40 * (id - kFirst) puts kFirst at 0, kFactor at 40,
    // kSecond at 80 and kText at 120.
    for (int id : {kFirst, kFactor, kSecond, kText})
        child(u"Edit", WS_BORDER | ES_AUTOHSCROLL, id, 40 * (id - kFirst));
    child(u"Button", BS_AUTOCHECKBOX, kCheck, 170);
    child(u"ComboBox", CBS_DROPDOWN, kCombo, 210);
    // Without CBS_SORT each CB_ADDSTRING appends, so Apple, apricot and Banana hold indices 0, 1
    // and 2, which the show test's expected selections rely on.
    for (LPCWSTR entry : {u"Apple", u"apricot", u"Banana"})
        SendDlgItemMessageW(top, kCombo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(entry));
    return top;
}

class ExchangeTest : public testing_support::DeviceTest {
protected:
    device::Automation automation() { return device::Automation(dev().windows()); }

    // The message box in front: its caption and text, dismissed with OK; nullopt if none
    // comes before the process ends.
    std::optional<std::pair<std::u16string, std::u16string>> takeMessage(std::uint32_t pid) {
        // Polls for up to ten seconds; each round lets the window system settle for up to 200 ms,
        // then looks for a message box in front and reads its caption and text before tapping OK.
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < deadline) {
            dev().windows().waitIdle(std::chrono::milliseconds(200));
            auto a = automation();
            HWND fg = a.foreground();
            if (fg && a.snapshot(fg).messageBox) {
                std::pair<std::u16string, std::u16string> out{
                    a.text(fg),
                    a.text(a.findControl(fg, device::DialogManager::kMessageBoxTextId))};
                a.tap(a.findControl(fg, IDOK));
                return out;
            }
            // A 5 ms wait each round: once the process has exited no box can come, so a passing
            // row returns nullopt at once instead of after the deadline. The exit code is ignored.
            std::int32_t code;
            if (dev().kernel().waitProcess(pid, std::chrono::milliseconds(5), code) ==
                device::ProcessWait::Exited)
                return std::nullopt;
        }
        return std::nullopt;
    }
};

// Take: the values before a failing entry are taken, the failing one and those after it are
// not, except a factor that parses but lies out of range, which is taken. The failing edit has
// the focus with all its text selected.
TEST_F(ExchangeTest, TakeStopsAtTheFirstFailedCheck) {
    struct Case {
        const char16_t* first;
        const char16_t* factor;
        const char16_t* second;
        const char16_t* message; // null: the pass succeeds
        int focus;               // the control focused after a failure
        Values want;             // starting values are first 1, factor 1.5, second 2, "old"
    } cases[] = {
        {u"10", u"1.25", u"20", nullptr, 0, {10, 1.25, 20, u"new", 1, 0}},
        {u" +10 ", u"2", u"0", nullptr, 0, {10, 2.0, 0, u"new", 1, 0}},
        // Only the first 31 characters are read: what follows them does not count.
        {u"0000000000000000000000000000000"
         u"5",
         u"1.25",
         u"20",
         nullptr,
         0,
         {0, 1.25, 20, u"new", 1, 0}},
        {u"1                              x",
         u"1.25",
         u"1",
         nullptr,
         0,
         {1, 1.25, 1, u"new", 1, 0}},
        {u"-5",
         u"1.25",
         u"20",
         u"Please enter a positive integer.",
         kFirst,
         {1, 1.5, 2, u"old", 0, 0}},
        {u"12a",
         u"1.25",
         u"20",
         u"Please enter a positive integer.",
         kFirst,
         {1, 1.5, 2, u"old", 0, 0}},
        {u"10", u"abc", u"20", u"Please enter a number.", kFactor, {10, 1.5, 2, u"old", 0, 0}},
        {u"10",
         u"2.05",
         u"20",
         u"Please enter a number between 1 and 2.",
         kFactor,
         {10, 2.05, 2, u"old", 0, 0}},
        {u"10",
         u".5",
         u"20",
         u"Please enter a number between 1 and 2.",
         kFactor,
         {10, 0.5, 2, u"old", 0, 0}},
        {u"10",
         u"1.5",
         u"",
         u"Please enter a positive integer.",
         kSecond,
         {10, 1.5, 2, u"old", 0, 0}},
    };
    // Each row runs in a fresh device process whose body fills a Result; the test side answers any
    // message box and reads the Result only after exit.
    for (const auto& c : cases) {
        SCOPED_TRACE(Narrow(c.first) + " / " + Narrow(c.factor) + " / " + Narrow(c.second));
        struct Result {
            BOOL ok = FALSE;
            Values v;
            int focus = 0;
            DWORD selStart = 99, selEnd = 99;
            int length = 0;
        };
        auto result = std::make_shared<Result>();
        std::uint32_t pid = 0;
        ASSERT_EQ(dev().kernel().startProcess(
                      u"\\Windows\\probe.exe", u"",
                      [&c, result] {
                          CWinApp app(u"Probe");
                          ProbeWindow probe;
                          probe.m_hWnd = MakeProbe();
                          // check starts at 0 while the box is checked below, so a take that
                          // reaches DDX_Check turns it to 1 and one that stops earlier leaves 0.
                          probe.v = {1, 1.5, 2, u"old", 0, 0};
                          SetDlgItemTextW(probe.m_hWnd, kFirst, c.first);
                          SetDlgItemTextW(probe.m_hWnd, kFactor, c.factor);
                          SetDlgItemTextW(probe.m_hWnd, kSecond, c.second);
                          SetDlgItemTextW(probe.m_hWnd, kText, u"new");
                          CheckDlgButton(probe.m_hWnd, kCheck, BST_CHECKED);
                          result->ok = probe.UpdateData(TRUE);
                          result->v = probe.v;
                          HWND focus = GetFocus();
                          result->focus = focus ? GetDlgCtrlID(focus) : 0;
                          if (focus) {
                              // EM_GETSEL writes the selection's start and end through the two
                              // pointers; all text selected means 0 and the text's length.
                              SendMessageW(focus, EM_GETSEL,
                                           reinterpret_cast<WPARAM>(&result->selStart),
                                           reinterpret_cast<LPARAM>(&result->selEnd));
                              result->length = GetWindowTextLengthW(focus);
                          }
                          DestroyWindow(probe.m_hWnd);
                          return 0;
                      },
                      pid),
                  0u);
        // Taken before waiting for exit: a failing row's pass cannot end until its box is
        // dismissed, and for a passing row takeMessage gives nullopt once the process ends.
        auto message = takeMessage(pid);
        std::int32_t code;
        ASSERT_EQ(dev().kernel().waitProcess(pid, std::chrono::seconds(10), code),
                  device::ProcessWait::Exited);
        if (c.message) {
            ASSERT_TRUE(message);
            EXPECT_EQ(message->first, u"Probe");
            EXPECT_EQ(message->second, c.message);
            EXPECT_FALSE(result->ok);
            EXPECT_EQ(result->focus, c.focus);
            EXPECT_EQ(result->selStart, 0u);
            EXPECT_EQ(result->selEnd, DWORD(result->length));
        } else {
            EXPECT_FALSE(message);
            EXPECT_TRUE(result->ok);
        }
        EXPECT_EQ(result->v.first, c.want.first);
        EXPECT_EQ(result->v.factor, c.want.factor);
        EXPECT_EQ(result->v.second, c.want.second);
        EXPECT_EQ(result->v.text, c.want.text);
        EXPECT_EQ(result->v.check, c.want.check);
    }
}

// Show: numbers as "%lu" and "%.*g" at 15; check states 0 to 2 as given, anything else clear
// and the member set to 0; the combo box's index and its text.
TEST_F(ExchangeTest, ShowWritesTheControls) {
    struct Case {
        Values v;
        const char16_t* comboText;
        const char16_t *first, *factor, *second;
        int shownCheck, checkAfter;
        int shownIndex; // the selection after the pass
        const char16_t* field;
    } cases[] = {
        {{4294967295u, 1.5, 0, u"a", 1, 2}, u"", u"4294967295", u"1.5", u"0", 1, 1, -1, u""},
        {{7, 2.0, 13, u"b", 0, 1}, u"AP", u"7", u"2", u"13", 0, 0, 0, u"Apple"},
        {{7, 1.5 + 0.1, 13, u"b", 7, 1}, u"apr", u"7", u"1.6", u"13", 0, 0, 1, u"apricot"},
        {{7, 1.4, 13, u"b", -1, 0}, u"Cherry", u"7", u"1.4", u"13", 0, 0, -1, u"Cherry"},
        {{7, 1.4, 13, u"b", 1, 2}, u"banana", u"7", u"1.4", u"13", 1, 1, 2, u"Banana"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(Narrow(c.comboText));
        struct Result {
            std::u16string first, factor, second, text, field;
            int check = -5, checkAfter = -5, index = -5;
            CString taken;
        };
        auto result = std::make_shared<Result>();
        runInProcess([&c, result] {
            ProbeWindow probe;
            probe.m_hWnd = MakeProbe();
            probe.withCombo = true;
            probe.v = c.v;
            probe.comboText = c.comboText;
            probe.UpdateData(FALSE);
            auto text = [&](int id) {
                WCHAR buffer[64] = {};
                GetDlgItemTextW(probe.m_hWnd, id, buffer, 64);
                return std::u16string(buffer);
            };
            result->first = text(kFirst);
            result->factor = text(kFactor);
            result->second = text(kSecond);
            result->text = text(kText);
            result->field = text(kCombo);
            result->check = int(IsDlgButtonChecked(probe.m_hWnd, kCheck));
            result->checkAfter = probe.v.check;
            result->index = int(SendDlgItemMessageW(probe.m_hWnd, kCombo, CB_GETCURSEL, 0, 0));
            // Taking again reads the field as it now stands.
            probe.comboText = u"";
            // This take re-reads every control, the factor's range check included; each row's
            // factor lies within 1 to 2, so no message box appears here.
            probe.UpdateData(TRUE);
            result->taken = probe.comboText;
            DestroyWindow(probe.m_hWnd);
        });
        EXPECT_EQ(result->first, c.first);
        EXPECT_EQ(result->factor, c.factor);
        EXPECT_EQ(result->second, c.second);
        EXPECT_EQ(result->text, c.v.text.str());
        EXPECT_EQ(result->check, c.shownCheck);
        EXPECT_EQ(result->checkAfter, c.checkAfter);
        EXPECT_EQ(result->field, c.field);
        EXPECT_EQ(result->index, c.shownIndex);
        EXPECT_EQ(result->taken.str(), c.field);
    }
}

} // namespace
