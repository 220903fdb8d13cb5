/*
 * Carries out each step of a data exchange pass against one control: the DDX_ functions write a
 * member into its control or read it back, with number text going through the afx_ddx parsers.
 * Every function first checks m_bFailed, and each prepares its control before touching it, so Fail
 * knows which control to focus. A rejected text or an out-of-range value shows a message box
 * before Fail.
 */
#include "platform/afx/CDataExchange.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>

#include "platform/afx/AfxMessageBox.h"
#include "platform/afx/CWnd.h"

namespace {

// The exchange reads at most this many characters of a number's edit.
constexpr int kNumberTextMax = 31;

bool isBlank(WCHAR c) {
    return c == u' ' || c == u'\t';
}

bool isDigit(WCHAR c) {
    return c >= u'0' && c <= u'9';
}

// A longer text is cut: 40 digits parse as their first 31 and saturate, and a letter past
// character 31 goes unseen.
CString numberText(HWND control) {
    WCHAR buffer[kNumberTextMax + 1] = {};
    ::GetWindowTextW(control, buffer, kNumberTextMax + 1);
    return CString(buffer);
}

bool onlyBlanksFrom(const std::u16string& text, size_t at) {
    for (; at < text.size(); ++at) {
        if (!isBlank(text[at]))
            return false;
    }
    return true;
}

} // namespace

namespace afx_ddx {

// Leading blanks are skipped, a minus refuses outright, a plus is allowed, digits accumulate and
// only blanks may follow. Traced: "  42 " gives 42; "4294967296" saturates and is clamped to
// 4294967295; "12x" refuses because x is not blank.
std::optional<DWORD> ParseUnsigned(const CString& textIn) {
    const std::u16string& text = textIn.str();
    size_t at = 0;
    while (at < text.size() && isBlank(text[at]))
        ++at;
    size_t firstNonBlank = at;
    if (at < text.size() && text[at] == u'-')
        return std::nullopt;
    size_t start = at;
    if (at < text.size() && text[at] == u'+')
        ++at;
    std::uint64_t value = 0;
    size_t digitsFrom = at;
    for (; at < text.size() && isDigit(text[at]); ++at) {
        value = value * 10 + std::uint64_t(text[at] - u'0');
        if (value > 0xFFFFFFFFu)
            value = 0x100000000u; // saturates: more digits cannot bring it back
    }
    if (at == digitsFrom)
        at = start; // no number at all: nothing was read
    if (value > 0xFFFFFFFFu)
        value = 0xFFFFFFFFu;
    // A zero is accepted only when the first non-blank character is the digit 0, which refuses
    // empty or all-blank text and text with no digits, such as "+".
    if (value == 0 && !(firstNonBlank < text.size() && text[firstNonBlank] == u'0'))
        return std::nullopt;
    if (!onlyBlanksFrom(text, at))
        return std::nullopt;
    return DWORD(value);
}

// Builds an ASCII copy of sign, digits, point and exponent for from_chars; the minus is stripped
// before parsing and put back on the result. Traced: " -2.5e3 " builds "-2.5e3", parses 2500 and
// returns -2500.
std::optional<double> ParseDouble(const CString& textIn) {
    const std::u16string& text = textIn.str();
    size_t at = 0;
    while (at < text.size() && isBlank(text[at]))
        ++at;
    size_t firstNonBlank = at;
    std::string number;
    if (at < text.size() && (text[at] == u'+' || text[at] == u'-')) {
        if (text[at] == u'-')
            number += '-';
        ++at;
    }
    // digits counts both sides of the point, so ".5" and "5." are numbers but "." alone is not.
    size_t digits = 0;
    for (; at < text.size() && isDigit(text[at]); ++at, ++digits)
        number += char(text[at]);
    if (at < text.size() && text[at] == u'.') {
        number += '.';
        for (++at; at < text.size() && isDigit(text[at]); ++at, ++digits)
            number += char(text[at]);
    }
    if (digits == 0)
        return std::nullopt;
    // An exponent counts only with at least one digit; a bare "e" is text after the number.
    if (at < text.size() && (text[at] == u'e' || text[at] == u'E')) {
        size_t e = at + 1;
        std::string exponent = "e";
        if (e < text.size() && (text[e] == u'+' || text[e] == u'-'))
            exponent += char(text[e++]);
        if (e < text.size() && isDigit(text[e])) {
            for (; e < text.size() && isDigit(text[e]); ++e)
                exponent += char(text[e]);
            number += exponent;
            at = e;
        }
    }
    // Any non-blank after the number refuses it: "1e" stops at the e and is refused here.
    if (!onlyBlanksFrom(text, at))
        return std::nullopt;
    double value = 0;
    const char* first = number.data();
    if (*first == '-')
        ++first;
    const char* last = number.data() + number.size();
    auto error = std::from_chars(first, last, value).ec;
    if (error == std::errc::result_out_of_range) {
        // Too small reads as zero (or a denormal); too large reads as the largest value, as the
        // platform's text-to-double conversion gives it, so a range check refuses it by its
        // bounds. Never infinity: it would travel on into the arithmetic of whoever takes it.
        value = std::strtod(std::string(first, last).c_str(), nullptr);
        if (std::isinf(value))
            value = std::numeric_limits<double>::max();
    } else if (error != std::errc()) {
        return std::nullopt;
    }
    if (number[0] == '-')
        value = -value;
    // A zero counts only when written starting with 0, so ".0" is refused while "0.0" is accepted.
    if (value == 0 && text[firstNonBlank] != u'0')
        return std::nullopt;
    return value;
}

CString FormatDouble(double value) {
    char buffer[64];
    auto [end, error] =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 15);
    std::u16string out;
    for (const char* p = buffer; p < end; ++p)
        out += char16_t(*p);
    return CString(out);
}

// Each marker is filled once: bounds 0 and 100 give "Please enter a number between 0 and 100."
CString RangeMessage(double minVal, double maxVal) {
    CString message(u"Please enter a number between %1 and %2.");
    std::u16string text = message.str();
    auto replace = [&](std::u16string_view marker, const CString& with) {
        auto at = text.find(marker);
        if (at != std::u16string::npos)
            text.replace(at, marker.size(), with.str());
    };
    replace(u"%1", FormatDouble(minVal));
    replace(u"%2", FormatDouble(maxVal));
    return CString(text);
}

} // namespace afx_ddx

// Records the control even when GetDlgItem finds none; a later Fail then focuses nothing and only
// marks the pass.
HWND CDataExchange::PrepareCtrl(int nIDC) {
    HWND control = ::GetDlgItem(m_pDlgWnd->m_hWnd, nIDC);
    m_hWndLastControl = control;
    m_bEditLastControl = false;
    return control;
}

HWND CDataExchange::PrepareEditCtrl(int nIDC) {
    HWND control = PrepareCtrl(nIDC);
    m_bEditLastControl = true;
    return control;
}

// With DDV_MinMaxDouble placed right after its DDX_Text, the last prepared control is the edit the
// check concerns, so that edit gets the focus.
void CDataExchange::Fail() {
    if (m_hWndLastControl) {
        ::SetFocus(m_hWndLastControl);
        if (m_bEditLastControl)
            ::SendMessageW(m_hWndLastControl, EM_SETSEL, 0, -1);
    }
    m_bFailed = true;
}

// An already attached wrapper is left as it is, so the binding happens once however many passes
// run.
void DDX_Control(CDataExchange* pDX, int nIDC, CWnd& rControl) {
    if (pDX->m_bFailed || rControl.m_hWnd)
        return;
    rControl.m_hWnd = pDX->PrepareCtrl(nIDC);
}

void DDX_Text(CDataExchange* pDX, int nIDC, CString& value) {
    if (pDX->m_bFailed)
        return;
    HWND control = pDX->PrepareEditCtrl(nIDC);
    if (pDX->m_bSaveAndValidate) {
        int length = ::GetWindowTextLengthW(control);
        LPWSTR buffer = value.GetBuffer(length + 1);
        ::GetWindowTextW(control, buffer, length + 1);
        value.ReleaseBuffer();
    } else {
        ::SetWindowTextW(control, value);
    }
}

void DDX_Text(CDataExchange* pDX, int nIDC, DWORD& value) {
    if (pDX->m_bFailed)
        return;
    HWND control = pDX->PrepareEditCtrl(nIDC);
    if (pDX->m_bSaveAndValidate) {
        auto parsed = afx_ddx::ParseUnsigned(numberText(control));
        if (!parsed) {
            AfxMessageBox(afx_ddx::kNotUnsigned);
            pDX->Fail();
            return;
        }
        value = *parsed;
    } else {
        CString text;
        text.Format(u"%lu", value);
        ::SetWindowTextW(control, text);
    }
}

void DDX_Text(CDataExchange* pDX, int nIDC, double& value) {
    if (pDX->m_bFailed)
        return;
    HWND control = pDX->PrepareEditCtrl(nIDC);
    if (pDX->m_bSaveAndValidate) {
        auto parsed = afx_ddx::ParseDouble(numberText(control));
        if (!parsed) {
            AfxMessageBox(afx_ddx::kNotNumber);
            pDX->Fail();
            return;
        }
        value = *parsed;
    } else {
        ::SetWindowTextW(control, afx_ddx::FormatDouble(value));
    }
}

void DDV_MinMaxDouble(CDataExchange* pDX, double const& value, double minVal, double maxVal) {
    if (pDX->m_bFailed || !pDX->m_bSaveAndValidate)
        return;
    // Show checks nothing, so a stored value outside the bounds is still displayed.
    if (value < minVal || value > maxVal) {
        AfxMessageBox(afx_ddx::RangeMessage(minVal, maxVal));
        pDX->Fail();
    }
}

void DDX_Check(CDataExchange* pDX, int nIDC, int& value) {
    if (pDX->m_bFailed)
        return;
    HWND control = pDX->PrepareCtrl(nIDC);
    if (pDX->m_bSaveAndValidate) {
        // The answer is stored unchanged, so a three-state box can give 2.
        value = int(::SendMessageW(control, BM_GETCHECK, 0, 0));
    } else {
        if (value < 0 || value > 2)
            value = 0;
        ::SendMessageW(control, BM_SETCHECK, WPARAM(value), 0);
    }
}

void DDX_CBIndex(CDataExchange* pDX, int nIDC, int& index) {
    if (pDX->m_bFailed)
        return;
    HWND control = pDX->PrepareCtrl(nIDC);
    // Take stores CB_ERR, -1, when nothing is selected; show with -1 clears the selection.
    if (pDX->m_bSaveAndValidate)
        index = int(::SendMessageW(control, CB_GETCURSEL, 0, 0));
    else
        ::SendMessageW(control, CB_SETCURSEL, WPARAM(index), 0);
}

void DDX_CBString(CDataExchange* pDX, int nIDC, CString& value) {
    if (pDX->m_bFailed)
        return;
    HWND control = pDX->PrepareCtrl(nIDC);
    if (pDX->m_bSaveAndValidate) {
        int length = ::GetWindowTextLengthW(control);
        LPWSTR buffer = value.GetBuffer(length + 1);
        ::GetWindowTextW(control, buffer, length + 1);
        value.ReleaseBuffer();
        return;
    }
    // A start index of -1 searches from the top; CB_ERR means no entry begins with the text, which
    // falls through to clearing the selection.
    if (!value.IsEmpty() &&
        ::SendMessageW(control, CB_SELECTSTRING, WPARAM(-1), LPARAM(LPCWSTR(value))) != CB_ERR)
        return;
    ::SendMessageW(control, CB_SETCURSEL, WPARAM(-1), 0);
    ::SetWindowTextW(control, value);
}
