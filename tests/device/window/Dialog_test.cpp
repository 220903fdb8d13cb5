// The dialog manager: templates compiled by windres, layout in dialog units at 96 and 192 DPI,
// modal dialogs driven by taps and keys, keyboard navigation, message boxes, stopped processes.

#include <atomic>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "device/files/FileSystem.h"
#include "device/kernel/Kernel.h"
#include "device/window/DialogManager.h"
#include "device/window/DialogTemplate.h"
#include "platform/win32.h"
#include "tests/device/window/DialogFixture.h"
#include "tests/device/window/ResFile.h"
#include "tests/modules/dialogprobe/dialogprobe_ids.h"

using window_test::WindowFixture;

namespace {

// g_lock guards g_commands because probeProc runs in device processes while the test thread reads
// the list.
std::mutex g_lock;
std::vector<int> g_commands; // WM_COMMAND ids the probe dialog received, in order

// Called from SetUp, so each test starts with no recorded commands.
void resetCommands() {
    std::lock_guard lock(g_lock);
    g_commands.clear();
}

// Returns a copy taken under the lock, so the caller can compare it without holding g_lock.
std::vector<int> commands() {
    std::lock_guard lock(g_lock);
    return g_commands;
}

// Dialog procedure of the probe: returns TRUE from WM_INITDIALOG so the dialog manager gives the
// focus to the first Tab stop, and records every WM_COMMAND id; the check box and radio buttons
// are only recorded.
INT_PTR probeProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM) {
    if (msg == WM_INITDIALOG)
        return TRUE;
    if (msg == WM_COMMAND) {
        {
            std::lock_guard lock(g_lock);
            g_commands.push_back(LOWORD(wParam));
        }
        // The id given to EndDialog becomes DialogBoxIndirectParamW's result, which startProbe
        // returns as the process's exit code and finish reads back.
        if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL || LOWORD(wParam) == IDC_SWITCH)
            EndDialog(dialog, LOWORD(wParam));
        return TRUE;
    }
    return FALSE;
}

// The probe's text control: takes characters, and its text is what it was typed.
LRESULT textProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    // DLGC_WANTCHARS makes the dialog manager hand typed characters to this control as WM_CHAR.
    case WM_GETDLGCODE:
        return DLGC_WANTCHARS | DLGC_HASSETSEL;
    // A tap moves the focus here, which the typing steps rely on.
    case WM_LBUTTONDOWN:
        SetFocus(hwnd);
        return 0;
    case WM_CHAR: {
        WCHAR buffer[64];
        // With 62 as the limit, at most 61 characters plus the terminator are copied, so n is at
        // most 61 and the two writes below stay inside the 64 entries.
        int n = GetWindowTextW(hwnd, buffer, 62);
        buffer[n] = static_cast<WCHAR>(wParam);
        buffer[n + 1] = 0;
        SetWindowTextW(hwnd, buffer);
        return 0;
    }
    case EM_SETSEL:
        SetWindowTextW(hwnd, u""); // typing replaces the selection: everything
        return 0;
    default:
        return DefWindowProcW(hwnd, msg, wParam, lParam);
    }
}

// Must run in each device process before it creates the probe dialog; without it the TestEdit item
// makes creation fail, as the DS_NOFAILCREATE test shows.
void registerTextClass() {
    WNDCLASSW wc{};
    wc.lpfnWndProc = textProc;
    wc.lpszClassName = u"TestEdit";
    RegisterClassW(&wc);
}

// The returned pointer refers into bytes, so the vector has to stay alive while the dialog is
// being created.
const DLGTEMPLATE* probe(const std::vector<std::uint8_t>& bytes) {
    return reinterpret_cast<const DLGTEMPLATE*>(bytes.data());
}

class DialogTest : public WindowFixture {
protected:
    // Loads the probe template once per test; each test may replace m_template with a copy that it
    // changes.
    void SetUp() override {
        WindowFixture::SetUp();
        m_template = window_test::probeDialogTemplate();
        ASSERT_FALSE(m_template.empty()) << "dialogprobe.res has no dialog 100";
        resetCommands();
    }

    // Starts a process that runs the probe dialog modally and returns its result.
    std::uint32_t startProbe() {
        // The body captures this to reach m_template, so the fixture must outlive the process;
        // each test that calls startProbe waits for the process to end.
        return start([this] {
            registerTextClass();
            return static_cast<int>(
                DialogBoxIndirectParamW(HINSTANCE{}, probe(m_template), HWND{}, probeProc, 0));
        });
    }

    // The lookup goes through Automation, which searches an active property page before the dialog
    // itself.
    HWND control(HWND dialog, int id) { return automation().findControl(dialog, id); }
    bool focused(HWND dialog, int id) { return automation().snapshot(control(dialog, id)).focused; }
    std::optional<int> check(HWND dialog, int id) {
        return automation().snapshot(control(dialog, id)).checkState;
    }

    std::vector<std::uint8_t> m_template;
};

TEST_F(DialogTest, TemplateFromWindresHasItsControlsAndClasses) {
    auto t = device::DialogTemplate::parse(m_template.data(), m_template.size());
    ASSERT_TRUE(t);
    EXPECT_EQ(t->title, u"Probe");
    EXPECT_EQ(t->faceName, u"MS Sans Serif");
    EXPECT_EQ(t->pointSize, 8);
    EXPECT_EQ(t->cx, 159);
    EXPECT_EQ(t->cy, 118);
    EXPECT_TRUE(t->exStyle & WS_EX_CAPTIONOKBTN);
    ASSERT_EQ(t->items.size(), 8u);
    EXPECT_EQ(t->items[0].className, u"Static");
    // 0xFFFF is the 16-bit form of -1, the id a static that is never addressed by id is given.
    EXPECT_EQ(t->items[0].id, 0xFFFFu);
    EXPECT_EQ(t->items[0].title, u"Probe v.1\nSecond line");
    EXPECT_EQ(t->items[1].className, u"Button");
    EXPECT_EQ(t->items[1].style & BS_TYPEMASK, BS_DEFPUSHBUTTON);
    EXPECT_EQ(t->items[4].className, u"TESTEDIT"); // windres upper-cases names
    // "&&" shows one "&" when drawn; the text keeps both.
    EXPECT_EQ(t->items[7].title, u"Apply && Reset");
    // Every truncation of the template is refused, never read past its end.
    for (std::size_t size = 0; size < m_template.size(); ++size)
        EXPECT_FALSE(device::DialogTemplate::parse(m_template.data(), size)) << size;
}

// Control rectangles relative to the dialog's client area, in the program's pixels.
struct Layout {
    // The two rectangles are kept separately because doubling the 96 DPI values is not exact:
    // IDC_SWITCH starts at 11 there but at 21, not 22, at 192.
    int id;
    RECT at96;  // base units 6 x 13
    RECT at192; // base units 12 x 26
};

// Covers four of the probe's controls; the others are not checked for position.
const Layout kLayout[] = {
    {IDC_SWITCH, {11, 158, 118, 181}, {21, 315, 234, 361}},
    {IDCANCEL, {125, 158, 229, 181}, {249, 315, 456, 361}},
    {IDC_CHECK, {11, 49, 101, 65}, {21, 98, 201, 131}},
    {IDC_TEXT, {11, 73, 131, 93}, {21, 146, 261, 185}},
};

struct DpiCase {
    DWORD dpi;
    bool hiResAware;
    bool program192; // the program lays out with 12 x 26 base units
    // 2 when the system doubles an unaware program at 192 DPI, otherwise 1.
    int scale;       // panel pixels per program pixel
};

class DialogLayoutTest : public DialogTest, public testing::WithParamInterface<DpiCase> {};

// Worked numbers: the template's 159 x 118 dialog units become a client area of 159*12/4 = 477 by
// 118*26/8 = 383.5, rounded to 384, with 12 x 26 base units, and 238.5 by 191.75, rounded to 239
// by 192, with 6 x 13.
TEST_P(DialogLayoutTest, ControlRectanglesFollowTheTemplate) {
    DpiCase c = GetParam();
    // 192 is the device's logical DPI unless set here; after a change the template is loaded
    // again.
    if (c.dpi != 192) {
        setLogicalDpi(c.dpi);
        m_template = window_test::probeDialogTemplate();
    }
    runInProcess([&] {
        if (c.hiResAware)
            window_test::markHiResAware();
        registerTextClass();
        HWND dialog =
            CreateDialogIndirectParamW(HINSTANCE{}, probe(m_template), HWND{}, probeProc, 0);
        ASSERT_TRUE(dialog);
        RECT client;
        GetClientRect(dialog, &client);
        EXPECT_EQ(client.right, c.program192 ? 477 : 239);
        EXPECT_EQ(client.bottom, c.program192 ? 384 : 192);
        device::Automation a(dev().windows());
        POINT origin{0, 0};
        // The client origin in screen coordinates, used below to turn panel rectangles into
        // client-relative offsets.
        ClientToScreen(dialog, &origin);
        for (const Layout& l : kLayout) {
            SCOPED_TRACE(l.id);
            HWND item = GetDlgItem(dialog, l.id);
            RECT r;
            ASSERT_TRUE(GetWindowRect(item, &r));
            // Maps the screen rectangle, read as two POINTs, into the dialog's client coordinates.
            MapWindowPoints(HWND{}, dialog, reinterpret_cast<POINT*>(&r), 2);
            RECT expected = c.program192 ? l.at192 : l.at96;
            EXPECT_EQ(r.left, expected.left);
            EXPECT_EQ(r.top, expected.top);
            EXPECT_EQ(r.right, expected.right);
            EXPECT_EQ(r.bottom, expected.bottom);
            // On the panel, a program that the system doubles gets every pixel doubled.
            RECT panel = a.snapshot(item).rect;
            // Example for the doubled case: IDC_SWITCH's left edge 11 in program pixels lies 22
            // panel pixels right of the client origin, which is itself doubled.
            EXPECT_EQ(panel.left - origin.x * c.scale, expected.left * c.scale);
            EXPECT_EQ(panel.bottom - origin.y * c.scale, expected.bottom * c.scale);
        }
        DestroyWindow(dialog);
    });
}

// At 96 DPI awareness changes nothing; at 192 only the aware program gets 12 x 26 base units,
// while the unaware one lays out as at 96 and is doubled on the panel.
INSTANTIATE_TEST_SUITE_P(Dpi, DialogLayoutTest,
                         testing::Values(DpiCase{96, false, false, 1}, DpiCase{96, true, false, 1},
                                         DpiCase{192, true, true, 1},
                                         DpiCase{192, false, false, 2}));

TEST_F(DialogTest, AControlOfAnUnknownClassFailsTheDialogUnlessNoFailCreate) {
    // The probe's text control is of the class "TestEdit", not registered here.
    std::vector<std::uint8_t> tolerant = m_template;
    DWORD style;
    // The template begins with its style DWORD; memcpy reads and writes it without assuming the
    // vector's data is aligned for a DWORD.
    std::memcpy(&style, tolerant.data(), sizeof style);
    style |= device::DialogManager::kNoFailCreate; // DS_NOFAILCREATE
    std::memcpy(tolerant.data(), &style, sizeof style);
    runInProcess([&] {
        SetLastError(0);
        // TestEdit is not registered in this process, so the unchanged template fails with
        // ERROR_CANNOT_FIND_WND_CLASS.
        EXPECT_FALSE(
            CreateDialogIndirectParamW(HINSTANCE{}, probe(m_template), HWND{}, probeProc, 0));
        EXPECT_EQ(GetLastError(), DWORD(ERROR_CANNOT_FIND_WND_CLASS));

        HWND dialog =
            CreateDialogIndirectParamW(HINSTANCE{}, probe(tolerant), HWND{}, probeProc, 0);
        ASSERT_TRUE(dialog);
        // With DS_NOFAILCREATE the control of the unknown class is simply left out and every other
        // control is still created.
        EXPECT_FALSE(GetDlgItem(dialog, IDC_TEXT));
        for (int id : {IDC_SWITCH, IDCANCEL, IDC_CHECK, IDC_RADIO_A, IDC_RADIO_B, IDC_DISABLED})
            EXPECT_TRUE(GetDlgItem(dialog, id)) << id;
        EXPECT_TRUE(IsWindowVisible(dialog));
        DestroyWindow(dialog);
    });
}

TEST_F(DialogTest, ModalDialogFollowsTapsAndKeys) {
    std::uint32_t pid = startProbe();
    HWND dialog = waitForForeground(u"Probe");
    ASSERT_TRUE(dialog);
    auto a = automation();
    // WM_INITDIALOG returned TRUE: the first Tab stop has the focus.
    EXPECT_TRUE(focused(dialog, IDC_SWITCH));
    EXPECT_EQ(a.text(control(dialog, IDC_DISABLED)), u"Apply && Reset");
    // A disabled control cannot be focused for typing; the focus stays where it was.
    EXPECT_FALSE(a.focusAndSelectAll(control(dialog, IDC_DISABLED), kTimeout));
    EXPECT_TRUE(focused(dialog, IDC_SWITCH));

    // Each step acts, then waitUntil polls its condition between idle points until it holds or
    // kTimeout passes.
    struct Step {
        const char* what;
        std::function<void()> act;
        std::function<bool()> holds;
    };
    std::vector<Step> steps = {
        {"tap check", [&] { a.tap(control(dialog, IDC_CHECK)); },
         [&] { return check(dialog, IDC_CHECK) == BST_CHECKED && focused(dialog, IDC_CHECK); }},
        {"tap check again", [&] { a.tap(control(dialog, IDC_CHECK)); },
         [&] { return check(dialog, IDC_CHECK) == BST_UNCHECKED; }},
        {"tap the disabled button", [&] { a.tap(control(dialog, IDC_DISABLED)); },
         [&] { return focused(dialog, IDC_CHECK); }},
        {"tap radio B", [&] { a.tap(control(dialog, IDC_RADIO_B)); },
         [&] {
             return check(dialog, IDC_RADIO_B) == BST_CHECKED &&
                    check(dialog, IDC_RADIO_A) == BST_UNCHECKED;
         }},
        {"tap radio A", [&] { a.tap(control(dialog, IDC_RADIO_A)); },
         [&] {
             return check(dialog, IDC_RADIO_A) == BST_CHECKED &&
                    check(dialog, IDC_RADIO_B) == BST_UNCHECKED;
         }},
        // Tab goes through the Tab stops in template order, skipping disabled controls and
        // those without WS_TABSTOP (the static), and wraps around.
        {"Tab", [&] { a.key(VK_TAB, u'\t'); }, [&] { return focused(dialog, IDC_RADIO_B); }},
        {"Tab", [&] { a.key(VK_TAB, u'\t'); }, [&] { return focused(dialog, IDC_SWITCH); }},
        {"Tab", [&] { a.key(VK_TAB, u'\t'); }, [&] { return focused(dialog, IDCANCEL); }},
        {"Tab", [&] { a.key(VK_TAB, u'\t'); }, [&] { return focused(dialog, IDC_CHECK); }},
        {"Tab", [&] { a.key(VK_TAB, u'\t'); }, [&] { return focused(dialog, IDC_TEXT); }},
        {"type", [&] { a.type(u"1.5"); },
         [&] { return a.text(control(dialog, IDC_TEXT)) == u"1.5"; }},
        {"arrow down in the radio group",
         [&] {
             a.focusAndSelectAll(control(dialog, IDC_RADIO_A), kTimeout);
             a.key(VK_DOWN, 0);
         },
         [&] { return focused(dialog, IDC_RADIO_B) && check(dialog, IDC_RADIO_B) == BST_CHECKED; }},
    };
    // The steps depend on each other: the Tab sequence starts from radio A, which the previous tap
    // focused.
    for (auto& step : steps) {
        step.act();
        EXPECT_TRUE(waitUntil(step.holds)) << step.what;
    }
    // Enter outside a push button chooses the default button.
    a.key(VK_RETURN, u'\r');
    EXPECT_EQ(finish(pid), IDC_SWITCH);
    // Trace: two check-box taps, radio B, radio A, the arrow key's move to radio B, then Enter's
    // IDC_SWITCH; the disabled tap, the Tabs and the typing send no WM_COMMAND.
    std::vector<int> expected = {IDC_CHECK,   IDC_CHECK,   IDC_RADIO_B,
                                 IDC_RADIO_A, IDC_RADIO_B, IDC_SWITCH};
    EXPECT_EQ(commands(), expected);
    // The dialog ended with its process, leaving no top-level window behind.
    EXPECT_TRUE(automation().topLevelWindows().empty());
}

struct EndCase {
    const char* what;
    std::function<void(device::Automation&, HWND)> act;
    int result;
};

// Each case runs in a fresh probe process, so one case's ending does not affect the next.
TEST_F(DialogTest, KeysAndTheTitleBarEndTheDialog) {
    const EndCase cases[] = {
        {"Escape", [](device::Automation& a, HWND) { a.key(VK_ESCAPE, 0x1B); }, IDCANCEL},
        {"Enter on the focused Cancel",
         [](device::Automation& a, HWND d) {
             a.focusAndSelectAll(a.findControl(d, IDCANCEL), kTimeout);
             a.key(VK_RETURN, u'\r');
         },
         IDCANCEL},
        {"tap Switch!", [](device::Automation& a, HWND d) { a.tap(a.findControl(d, IDC_SWITCH)); },
         IDC_SWITCH},
        {"title bar OK", [](device::Automation& a, HWND d) { EXPECT_TRUE(a.titleBarOk(d)); }, IDOK},
        // The OK button acts on a tap that begins and ends on it; the rest of the title bar
        // does nothing.
        {"OK pressed, stylus lifted off it; caption tapped; then Escape",
         [](device::Automation& a, HWND d) {
             // The press lands three pixels in from the dialog rectangle's top-right corner and
             // the lift on its top-left, so the press and the lift do not end on the same place.
             RECT r = a.snapshot(d).rect;
             a.stylusDown({r.right - 3, r.top + 3});
             a.stylusUp({r.left + 3, r.top + 3});
             a.tap(POINT{r.left + 3, r.top + 3});
             a.key(VK_ESCAPE, 0x1B);
         },
         IDCANCEL},
    };
    for (const EndCase& c : cases) {
        SCOPED_TRACE(c.what);
        std::uint32_t pid = startProbe();
        HWND dialog = waitForForeground(u"Probe");
        ASSERT_TRUE(dialog);
        auto a = automation();
        c.act(a, dialog);
        EXPECT_EQ(finish(pid), c.result);
    }
}

// Answers WM_APP with wParam + 1 through DWLP_MSGRESULT and returns TRUE only for WM_INITDIALOG
// among the remaining messages.
INT_PTR answeringProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM) {
    if (msg == WM_APP) {
        // The answer goes through DWLP_MSGRESULT; the procedure's own result only says "handled".
        SetWindowLongPtrW(dialog, DWLP_MSGRESULT, static_cast<LONG_PTR>(wParam) + 1);
        return TRUE;
    }
    if (msg == WM_APP + 1) {
        SetWindowLongPtrW(dialog, DWLP_MSGRESULT, 99);
        return FALSE; // not handled: the default procedure's answer counts
    }
    return msg == WM_INITDIALOG;
}

TEST_F(DialogTest, DialogLongsAndNextControl) {
    runInProcess([&] {
        registerTextClass();
        HWND dialog =
            CreateDialogIndirectParamW(HINSTANCE{}, probe(m_template), HWND{}, answeringProc, 0);
        ASSERT_TRUE(dialog);
        // 41 + 1: SendMessageW returns the DWLP_MSGRESULT value because the procedure returned
        // TRUE.
        EXPECT_EQ(SendMessageW(dialog, WM_APP, 41, 0), 42);
        // The 99 stored in DWLP_MSGRESULT is ignored because the procedure returned FALSE; the
        // result is 0.
        EXPECT_EQ(SendMessageW(dialog, WM_APP + 1, 0, 0), 0);
        EXPECT_EQ(GetWindowLongPtrW(dialog, DWLP_DLGPROC),
                  reinterpret_cast<LONG_PTR>(answeringProc));
        EXPECT_EQ(SetWindowLongPtrW(dialog, DWLP_USER, 5), 0);
        EXPECT_EQ(GetWindowLongPtrW(dialog, DWLP_USER), 5);
        // DM_GETDEFID puts DC_HASDEFID in the high word and the default button's id, IDC_SWITCH,
        // in the low word.
        EXPECT_EQ(SendMessageW(dialog, DM_GETDEFID, 0, 0),
                  LRESULT(MAKELONG(IDC_SWITCH, DC_HASDEFID)));
        EXPECT_EQ(GetFocus(), GetDlgItem(dialog, IDC_SWITCH));
        // WM_NEXTDLGCTL: next, previous, or a given control.
        SendMessageW(dialog, WM_NEXTDLGCTL, 0, FALSE);
        EXPECT_EQ(GetDlgCtrlID(GetFocus()), IDCANCEL);
        // Trace of two backward moves: Cancel to IDC_SWITCH, then around the end past the disabled
        // button to radio B.
        SendMessageW(dialog, WM_NEXTDLGCTL, 1, FALSE);
        SendMessageW(dialog, WM_NEXTDLGCTL, 1, FALSE);
        EXPECT_EQ(GetDlgCtrlID(GetFocus()), IDC_RADIO_B); // wrapped backwards
        // With lParam TRUE, wParam is the handle of the control that gets the focus.
        SendMessageW(dialog, WM_NEXTDLGCTL, GetDlgItem(dialog, IDC_TEXT).value, TRUE);
        EXPECT_EQ(GetDlgCtrlID(GetFocus()), IDC_TEXT);
        // The dialog calls on controls by id.
        EXPECT_TRUE(SetDlgItemTextW(dialog, IDC_SWITCH, u"yqVGA!"));
        WCHAR text[32];
        // The count is the six characters copied, not counting the terminator.
        EXPECT_EQ(GetDlgItemTextW(dialog, IDC_SWITCH, text, 32), 6u);
        EXPECT_EQ(std::u16string(text), u"yqVGA!");
        EXPECT_TRUE(CheckDlgButton(dialog, IDC_CHECK, BST_INDETERMINATE));
        EXPECT_EQ(IsDlgButtonChecked(dialog, IDC_CHECK), BST_INDETERMINATE);
        EXPECT_FALSE(GetDlgItem(dialog, 4242));
        // GetDlgItem returns null for an id that no control has and sets
        // ERROR_CONTROL_ID_NOT_FOUND.
        EXPECT_EQ(GetLastError(), DWORD(ERROR_CONTROL_ID_NOT_FOUND));
        EXPECT_EQ(SendDlgItemMessageW(dialog, IDC_CHECK, BM_GETCHECK, 0, 0), BST_INDETERMINATE);
        DestroyWindow(dialog);
    });
}

// A child dialog created with the probe as parent acts as its property page.
TEST_F(DialogTest, PropertyPageJoinsTheTabOrderAndIsSearchedFirst) {
    auto pageTemplate = window_test::probePageTemplate();
    ASSERT_FALSE(pageTemplate.empty());
    runInProcess([&] {
        registerTextClass();
        HWND dialog =
            CreateDialogIndirectParamW(HINSTANCE{}, probe(m_template), HWND{}, probeProc, 0);
        HWND page =
            CreateDialogIndirectParamW(HINSTANCE{}, probe(pageTemplate), dialog, answeringProc, 0);
        ASSERT_TRUE(page);
        EXPECT_EQ(GetParent(page), dialog);
        HWND pageButton = GetDlgItem(page, IDC_SWITCH);
        HWND pageCheck = GetDlgItem(page, IDC_PAGE_CHECK);
        device::Automation a(dev().windows());
        EXPECT_EQ(a.activePage(dialog), page);
        // The page's IDC_SWITCH is found before the dialog's own, while IDCANCEL still resolves to
        // the dialog's button.
        EXPECT_EQ(a.findControl(dialog, IDC_SWITCH), pageButton);
        EXPECT_EQ(a.findControl(dialog, IDCANCEL), GetDlgItem(dialog, IDCANCEL));
        // The page's controls follow the dialog's own in the Tab order, then it wraps around.
        const HWND order[] = {GetDlgItem(dialog, IDC_RADIO_B), pageButton, pageCheck,
                              GetDlgItem(dialog, IDC_SWITCH)};
        HWND at = GetDlgItem(dialog, IDC_RADIO_A);
        for (HWND expected : order) {
            at = GetNextDlgTabItem(dialog, at, FALSE);
            EXPECT_EQ(at, expected);
        }
        // Going backwards from the dialog's first Tab stop wraps to the page's last control.
        EXPECT_EQ(GetNextDlgTabItem(dialog, GetDlgItem(dialog, IDC_SWITCH), TRUE), pageCheck);
        DestroyWindow(dialog);
        // The page is a child of the dialog and is destroyed with it.
        EXPECT_FALSE(IsWindow(page));
    });
}

// Sets the focus on the text control itself during WM_INITDIALOG and returns FALSE so the dialog
// manager keeps that choice.
INT_PTR focusingProc(HWND dialog, UINT msg, WPARAM, LPARAM) {
    if (msg == WM_INITDIALOG) {
        SetFocus(GetDlgItem(dialog, IDC_TEXT));
        return FALSE; // the procedure chose the focus itself
    }
    return FALSE;
}

TEST_F(DialogTest, InitDialogFalseKeepsTheFocusTheProcedureChose) {
    runInProcess([&] {
        registerTextClass();
        HWND dialog =
            CreateDialogIndirectParamW(HINSTANCE{}, probe(m_template), HWND{}, focusingProc, 0);
        ASSERT_TRUE(dialog);
        EXPECT_EQ(GetDlgCtrlID(GetFocus()), IDC_TEXT);
        EXPECT_TRUE(IsWindowVisible(dialog));
        DestroyWindow(dialog);
    });
}

TEST_F(DialogTest, QuitRequestEndsTheModalLoopAndStaysForTheProgram) {
    runInProcess([&] {
        registerTextClass();
        // Posted before the modal loop starts, so the loop sees the quit request at once.
        PostQuitMessage(5);
        // The dialog ends with 0, and no dialog is left in the foreground.
        EXPECT_EQ(DialogBoxIndirectParamW(HINSTANCE{}, probe(m_template), HWND{}, probeProc, 0), 0);
        EXPECT_FALSE(GetForegroundWindow());
        MSG msg;
        // The WM_QUIT is left in the queue for the program, with the code 5 that was posted.
        EXPECT_FALSE(GetMessageW(&msg, HWND{}, 0, 0));
        EXPECT_EQ(msg.message, WM_QUIT);
        EXPECT_EQ(msg.wParam, 5u);
    });
}

TEST_F(DialogTest, StoppedProcessEndsItsModalLoop) {
    std::uint32_t pid = startProbe();
    ASSERT_TRUE(waitForForeground(u"Probe"));
    dev().kernel().stopProcess(pid);
    std::int32_t code = 0;
    EXPECT_EQ(dev().kernel().waitProcess(pid, kTimeout, code), device::ProcessWait::Exited);
    // The stopped process reports kStoppedExitCode instead of a dialog result, and its dialog is
    // gone.
    EXPECT_EQ(static_cast<std::uint32_t>(code), device::Kernel::kStoppedExitCode);
    EXPECT_TRUE(automation().topLevelWindows().empty());
    EXPECT_FALSE(automation().foreground());
}

TEST_F(DialogTest, MessageBoxIsAModalDialogOverItsOwner) {
    // The device process publishes the owner's handle here for the test thread to read.
    std::atomic<std::uint32_t> ownerHandle{0};
    std::uint32_t pid = start([&] {
        registerTextClass();
        HWND owner =
            CreateDialogIndirectParamW(HINSTANCE{}, probe(m_template), HWND{}, probeProc, 0);
        ownerHandle = owner.value;
        int r = MessageBoxW(owner, u"Soft Resetting Failed :(", u"YqVGA",
                            MB_OK | MB_ICONEXCLAMATION | MB_SETFOREGROUND);
        bool enabledAgain = IsWindowEnabled(owner);
        bool ownerInFront = GetForegroundWindow() == owner;
        DestroyWindow(owner);
        // Packs three results into the exit code: the button id times 100, plus 10 if the owner is
        // enabled again, plus 1 if the owner is back in front; IDOK gives 111.
        return r * 100 + (enabledAgain ? 10 : 0) + (ownerInFront ? 1 : 0);
    });
    HWND box = waitForForeground(u"YqVGA");
    ASSERT_TRUE(box);
    HWND owner{ownerHandle.load()};
    auto a = automation();
    auto snap = a.snapshot(box);
    EXPECT_TRUE(snap.messageBox);
    EXPECT_EQ(a.text(a.findControl(box, device::DialogManager::kMessageBoxTextId)),
              u"Soft Resetting Failed :(");
    EXPECT_FALSE(a.snapshot(owner).enabled);
    // A tap on the disabled owner does nothing; the box stays.
    a.tap(a.findControl(owner, IDC_SWITCH));
    a.waitIdle(kTimeout);
    EXPECT_EQ(a.foreground(), box);
    ASSERT_TRUE(a.tap(a.findControl(box, IDOK)));
    EXPECT_EQ(finish(pid), IDOK * 100 + 11);
    EXPECT_TRUE(commands().empty());
}

} // namespace

namespace {

// Reads the host file whole; a missing file gives an empty vector.
std::vector<std::uint8_t> readHostFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST_F(DialogTest, ProgramRunsItsDialogResource) {
    auto image = readHostFile(std::filesystem::path(POCKET_TEST_MODULES) / "dialogprobe.exe");
    ASSERT_FALSE(image.empty());
    // The program is copied into the device's Windows folder before it is started from there.
    ASSERT_EQ(dev().files().writeFile(u"\\Windows\\dialogprobe.exe", image), 0u);
    std::uint32_t pid = 0;
    // This startProcess call is given no body, so the copied image itself is what runs.
    ASSERT_EQ(dev().kernel().startProcess(u"\\Windows\\dialogprobe.exe", u"", pid), 0u);
    HWND dialog = waitForForeground(u"Probe");
    ASSERT_TRUE(dialog);
    auto a = automation();
    EXPECT_TRUE(a.snapshot(dialog).exStyle & WS_EX_CAPTIONOKBTN);
    ASSERT_TRUE(a.tap(a.findControl(dialog, IDCANCEL)));
    // The program's exit code is the result its dialog ended with, here IDCANCEL.
    EXPECT_EQ(finish(pid), IDCANCEL);
}

} // namespace
