#pragma once

// Automation scripts for `pocket run --script`: one step a line, `#` comments, strings in
// double quotes (a backslash is an ordinary character; a double quote inside is written twice).

#include <optional>
#include <string>
#include <vector>

namespace pocket {

enum class StepKind {
    Wait,          // wait "CAPTION"
    ExpectText,    // expect text ID "TEXT"
    ExpectEnabled, // expect enabled ID
    ExpectDisabled,
    ExpectChecked,
    ExpectUnchecked,
    ExpectFocus,   // expect focus ID
    ExpectItems,   // expect items ID "A" "B" ...
    ExpectMessage, // expect message "TEXT"
    Tap,           // tap ID
    Spin,          // spin ID up|down
    Type,          // type ID "TEXT"
    Key,           // key NAME
    Select,        // select ID "ENTRY"
    Tab,           // tab "CAPTION"
    Ok,
    Cancel,
    Shot, // shot FILE.png
    Suspend,
    Resume,
    Sleep,     // sleep MS
    ExpectLcd, // expect lcd vga|qvga
    WaitLcd,   // wait lcd vga|qvga
    Popup,     // popup "TEXT"
    Dismiss,
    Launch, // launch PROGRAM [ARGS...]
    Menu,   // menu "LABEL"
};

struct Step {
    StepKind kind;
    int line = 0;
    std::string source; // the step as written, for messages
    int id = 0;
    std::u16string text;               // caption, text, entry, key name
    std::vector<std::u16string> items; // expect items
    bool up = false;                   // spin
    std::string file;                  // shot
    unsigned milliseconds = 0;         // sleep
    bool qvga = false;                 // expect lcd, wait lcd
    std::u16string program;            // launch
    std::u16string arguments;          // launch: the words after PROGRAM, joined by spaces
};

struct ScriptError {
    int line = 0;
    std::string message;
};

// Parses a whole script; on a mistake returns the first error instead.
struct ParsedScript {
    std::vector<Step> steps;
    std::optional<ScriptError> error;
};
ParsedScript parseScript(const std::string& text);

} // namespace pocket
