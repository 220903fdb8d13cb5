#pragma once

// Dialog data exchange: one pass that moves each member to its control (show) or takes it from
// the control (take, with checks), in the order the window's DoDataExchange lists them.
//
// A failed check shows its message, puts the focus into the control with its whole text
// selected, and stops the pass: every later DDX_/DDV_ call of the same pass does nothing, so the
// values before the failing one have been taken and the rest have not.

#include <cstdint>
#include <optional>

#include "platform/afx/CString.h"
#include "platform/window.h"

class CWnd;

class CDataExchange {
public:
    CDataExchange(CWnd* pDlgWnd, BOOL bSaveAndValidate)
        : m_bSaveAndValidate(bSaveAndValidate), m_pDlgWnd(pDlgWnd) {}

    BOOL m_bSaveAndValidate; // take (TRUE) or show (FALSE)
    CWnd* m_pDlgWnd;         // the dialog or page whose controls take part
    bool m_bFailed = false;  // a check failed: the rest of the pass does nothing

    // The control with this id; it becomes the one a later check's failure focuses.
    HWND PrepareCtrl(int nIDC);
    HWND PrepareEditCtrl(int nIDC);
    // Focuses the last prepared control (selecting all its text if it is an edit) and stops
    // the pass.
    void Fail();

private:
    HWND m_hWndLastControl{};
    bool m_bEditLastControl = false;
};

// The text rules of the exchange, apart from any window, so they can be checked alone.
namespace afx_ddx {

// An unsigned 32-bit number as the "%lu" take reads it; nullopt when the text is rejected.
std::optional<DWORD> ParseUnsigned(const CString& text);
// A double as the take reads it; nullopt when the text is not a number.
std::optional<double> ParseDouble(const CString& text);
// "%.*g" at precision 15.
CString FormatDouble(double value);
// The texts a failed check shows.
inline constexpr WCHAR kNotUnsigned[] = u"Please enter a positive integer.";
inline constexpr WCHAR kNotNumber[] = u"Please enter a number.";
// "Please enter a number between %1 and %2." with both bounds written by FormatDouble.
CString RangeMessage(double minVal, double maxVal);

} // namespace afx_ddx

class CWnd;

void DDX_Control(CDataExchange* pDX, int nIDC, CWnd& rControl);
void DDX_Text(CDataExchange* pDX, int nIDC, CString& value);
void DDX_Text(CDataExchange* pDX, int nIDC, DWORD& value);
void DDX_Text(CDataExchange* pDX, int nIDC, double& value);
// Take keeps the value even when it lies outside [minVal, maxVal]; the pass stops there.
void DDV_MinMaxDouble(CDataExchange* pDX, double const& value, double minVal, double maxVal);
// Show: 0, 1 and 2 are clear, checked and indeterminate; any other value becomes 0 first.
// Take: what the check box answers to BM_GETCHECK.
void DDX_Check(CDataExchange* pDX, int nIDC, int& value);
void DDX_CBIndex(CDataExchange* pDX, int nIDC, int& index);
// Take reads the combo box's field. Show selects the first entry that begins with the text
// (ignoring case); an empty text, or one that no entry begins with, selects nothing and puts
// the text into the field.
void DDX_CBString(CDataExchange* pDX, int nIDC, CString& value);
