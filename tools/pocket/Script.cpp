/*
 * Parses automation scripts into Step records, one line at a time. tokenize splits a line into
 * bare words and quoted strings and drops a # comment. LineParser hands those tokens out in order;
 * each accessor checks the token's kind and records the first failure message. parseStep reads the
 * verb and then the arguments that verb takes, and for most verbs insists on no leftover tokens.
 * parseScript numbers lines from 1, skips lines with no tokens, and at the first error returns the
 * steps parsed so far together with that error.
 */
#include "tools/pocket/Script.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <sstream>

#include "device/core/Excerpt.h"
#include "device/core/Text.h"

namespace pocket {

namespace {

// The words of one line: bare words and quoted strings, told apart.
struct Token {
    std::string text;
    // quoted tells a quoted word from a bare one with the same text, and lets a quoted string be
    // empty.
    bool quoted = false;
};

// A doubled quote inside a string gives one quote: the line type 5 "say ""hi""" yields type, 5 and
// the quoted text say "hi". A # starts a comment only where a token would begin; inside a string
// or a bare word it is text.
bool tokenize(const std::string& line, std::vector<Token>& out, std::string& error) {
    std::size_t i = 0;
    while (i < line.size()) {
        char c = line[i];
        if (c == ' ' || c == '\t' || c == '\r') {
            ++i;
            continue;
        }
        if (c == '#')
            break; // a comment runs to the end of the line
        Token token;
        if (c == '"') {
            token.quoted = true;
            ++i;
            bool closed = false;
            while (i < line.size()) {
                if (line[i] == '"') {
                    if (i + 1 < line.size() && line[i + 1] == '"') {
                        token.text += '"';
                        i += 2;
                        continue;
                    }
                    ++i;
                    closed = true;
                    break;
                }
                token.text += line[i++];
            }
            if (!closed) {
                error = "a string is not closed";
                return false;
            }
            // A closing quote must be followed by whitespace or the line's end, so "ab"c is
            // refused; a quote in the middle of a bare word is kept as text.
            if (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') {
                error = "text right after a string";
                return false;
            }
        } else {
            while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r')
                token.text += line[i++];
        }
        out.push_back(std::move(token));
    }
    return true;
}

class LineParser {
public:
    LineParser(std::vector<Token> tokens, int line) : m_tokens(std::move(tokens)), m_line(line) {}

    const std::string& error() const { return m_error; }

    // word takes only bare tokens and string only quoted ones; the cursor moves only when the
    // accessor succeeds.
    bool word(std::string& out, const char* what) {
        if (m_next >= m_tokens.size() || m_tokens[m_next].quoted)
            return fail(std::string("expected ") + what);
        out = m_tokens[m_next++].text;
        return true;
    }
    bool string(std::u16string& out, const char* what) {
        if (m_next >= m_tokens.size() || !m_tokens[m_next].quoted)
            return fail(std::string("expected ") + what + " in double quotes");
        if (!device::tryToUtf16(m_tokens[m_next].text, out))
            return fail("a string that is not valid UTF-8");
        ++m_next;
        return true;
    }
    // The range admits both signed and unsigned 16-bit values, so -1 and 65535 both pass.
    bool id(int& out) {
        std::string text;
        if (!word(text, "a control ID"))
            return false;
        errno = 0;
        char* end = nullptr;
        long v = std::strtol(text.c_str(), &end, 10);
        // The number must take the whole word: a NUL inside it ends strtol's reading early.
        if (text.empty() || end != text.c_str() + text.size() || errno || v < -32768 || v > 65535)
            return fail("not a control ID: " + device::printable(text));
        out = int(v);
        return true;
    }
    // Lets a caller consume trailing quoted strings, as expect items does.
    bool moreStrings() const { return m_next < m_tokens.size() && m_tokens[m_next].quoted; }
    // The rest of the line, bare words and strings alike, joined by single spaces.
    bool rest(std::u16string& out) {
        // Quotes are gone by now, so launch p "a b" and launch p a b give the same arguments.
        std::string joined;
        for (; m_next < m_tokens.size(); ++m_next) {
            if (!joined.empty())
                joined += ' ';
            joined += m_tokens[m_next].text;
        }
        if (!device::tryToUtf16(joined, out))
            return fail("words that are not valid UTF-8");
        return true;
    }
    // Also requires the line to end after the state.
    bool lcdState(bool& qvga) {
        std::string state;
        if (!word(state, "vga or qvga"))
            return false;
        if (state != "vga" && state != "qvga")
            return fail("the LCD is in vga or qvga, not " + device::printable(state));
        qvga = state == "qvga";
        return end();
    }
    bool end() {
        if (m_next < m_tokens.size())
            return fail("unexpected \"" + device::printable(m_tokens[m_next].text) + "\"");
        return true;
    }
    // Only the first message is kept, so the innermost failure, such as "expected a control ID",
    // is the one reported.
    bool fail(const std::string& message) {
        if (m_error.empty())
            m_error = message;
        return false;
    }

private:
    std::vector<Token> m_tokens;
    std::size_t m_next = 0;
    int m_line;
    std::string m_error;
};

struct StepName {
    const char* name;
    StepKind kind;
};

// Fills step from the parser's tokens; on false, the parser's error() explains why.
bool parseStep(LineParser& p, Step& step) {
    std::string verb;
    if (!p.word(verb, "a step"))
        return false;
    if (verb == "wait") {
        // A bare word after wait must be lcd, giving WaitLcd; a quoted caption gives Wait, so wait
        // "lcd" waits for a caption.
        if (!p.moreStrings()) {
            std::string what;
            if (!p.word(what, "a caption"))
                return false;
            if (what != "lcd")
                return p.fail("expected a caption in double quotes");
            step.kind = StepKind::WaitLcd;
            return p.lcdState(step.qvga);
        }
        step.kind = StepKind::Wait;
        return p.string(step.text, "a caption") && p.end();
    }
    if (verb == "expect") {
        std::string what;
        if (!p.word(what, "what to expect"))
            return false;
        static constexpr StepName kStates[] = {{"enabled", StepKind::ExpectEnabled},
                                               {"disabled", StepKind::ExpectDisabled},
                                               {"checked", StepKind::ExpectChecked},
                                               {"unchecked", StepKind::ExpectUnchecked},
                                               {"focus", StepKind::ExpectFocus}};
        // These five kinds share one form, a control ID alone.
        for (const auto& s : kStates) {
            if (what == s.name) {
                step.kind = s.kind;
                return p.id(step.id) && p.end();
            }
        }
        if (what == "text") {
            step.kind = StepKind::ExpectText;
            return p.id(step.id) && p.string(step.text, "the text") && p.end();
        }
        if (what == "items") {
            step.kind = StepKind::ExpectItems;
            if (!p.id(step.id))
                return false;
            // Zero or more quoted entries are accepted after the ID.
            while (p.moreStrings()) {
                std::u16string item;
                // A string that does not convert is an error, not a string left where it was.
                if (!p.string(item, "an entry"))
                    return false;
                step.items.push_back(std::move(item));
            }
            return p.end();
        }
        if (what == "message") {
            step.kind = StepKind::ExpectMessage;
            return p.string(step.text, "the message") && p.end();
        }
        if (what == "lcd") {
            step.kind = StepKind::ExpectLcd;
            return p.lcdState(step.qvga);
        }
        return p.fail("cannot expect \"" + device::printable(what) + "\"");
    }
    if (verb == "tap") {
        step.kind = StepKind::Tap;
        return p.id(step.id) && p.end();
    }
    if (verb == "spin") {
        step.kind = StepKind::Spin;
        std::string direction;
        if (!p.id(step.id) || !p.word(direction, "up or down"))
            return false;
        if (direction != "up" && direction != "down")
            return p.fail("spin goes up or down, not " + device::printable(direction));
        step.up = direction == "up";
        return p.end();
    }
    if (verb == "type") {
        step.kind = StepKind::Type;
        return p.id(step.id) && p.string(step.text, "the text") && p.end();
    }
    if (verb == "key") {
        step.kind = StepKind::Key;
        std::string name;
        if (!p.word(name, "a key name"))
            return false;
        // Names match exactly as written, so "enter" is refused; any other key must be a single
        // UTF-16 unit, which rules out characters outside the Basic Multilingual Plane.
        static constexpr const char* kNames[] = {"ENTER", "ESC",   "TAB",   "UP",        "DOWN",
                                                 "LEFT",  "RIGHT", "SPACE", "BACKSPACE", "DELETE"};
        bool known = false;
        for (const char* k : kNames)
            known = known || name == k;
        std::u16string text = device::toUtf16(name);
        if (!known && text.size() != 1)
            return p.fail("not a key: " + device::printable(name));
        step.text = text;
        return p.end();
    }
    if (verb == "select") {
        step.kind = StepKind::Select;
        return p.id(step.id) && p.string(step.text, "the entry") && p.end();
    }
    if (verb == "tab") {
        step.kind = StepKind::Tab;
        return p.string(step.text, "a page caption") && p.end();
    }
    if (verb == "popup") {
        step.kind = StepKind::Popup;
        return p.string(step.text, "the text") && p.end();
    }
    if (verb == "menu") {
        step.kind = StepKind::Menu;
        return p.string(step.text, "a button label") && p.end();
    }
    if (verb == "launch") {
        step.kind = StepKind::Launch;
        std::string program;
        if (!p.word(program, "a program"))
            return false;
        if (!device::tryToUtf16(program, step.program))
            return p.fail("a program name that is not valid UTF-8");
        // The rest of the line is the arguments, so no end check follows.
        return p.rest(step.arguments);
    }
    static constexpr StepName kBare[] = {{"ok", StepKind::Ok},
                                         {"cancel", StepKind::Cancel},
                                         {"suspend", StepKind::Suspend},
                                         {"resume", StepKind::Resume},
                                         {"dismiss", StepKind::Dismiss}};
    for (const auto& s : kBare) {
        if (verb == s.name) {
            step.kind = s.kind;
            return p.end();
        }
    }
    if (verb == "shot") {
        step.kind = StepKind::Shot;
        // The file name is a bare word, so it cannot contain spaces.
        return p.word(step.file, "a file name") && p.end();
    }
    if (verb == "sleep") {
        step.kind = StepKind::Sleep;
        std::string ms;
        if (!p.word(ms, "milliseconds"))
            return false;
        errno = 0;
        char* end = nullptr;
        unsigned long v = std::strtoul(ms.c_str(), &end, 10);
        // The digit check refuses a sign or space that strtoul would accept; the cap is 3600000
        // ms, one hour.
        if (ms.empty() || !std::isdigit((unsigned char)ms[0]) || end != ms.c_str() + ms.size() ||
            errno || v > 3600000)
            return p.fail("not a number of milliseconds: " + device::printable(ms));
        step.milliseconds = unsigned(v);
        return p.end();
    }
    return p.fail("unknown step \"" + device::printable(verb) + "\"");
}

std::string trimmed(const std::string& line) {
    // Trims the same characters tokenize treats as whitespace.
    auto begin = line.find_first_not_of(" \t\r");
    if (begin == std::string::npos)
        return {};
    auto end = line.find_last_not_of(" \t\r");
    return line.substr(begin, end - begin + 1);
}

} // namespace

ParsedScript parseScript(const std::string& text) {
    ParsedScript script;
    std::istringstream in(text);
    std::string line;
    int number = 0;
    // getline splits on \n only; a trailing \r stays and is skipped as whitespace by tokenize and
    // trimmed.
    while (std::getline(in, line)) {
        ++number;
        std::vector<Token> tokens;
        std::string error;
        if (!tokenize(line, tokens, error)) {
            script.error = ScriptError{number, error};
            return script;
        }
        if (tokens.empty())
            continue;
        LineParser parser(std::move(tokens), number);
        Step step;
        step.line = number;
        // The trimmed line is kept for messages about this step.
        step.source = trimmed(line);
        if (!parseStep(parser, step)) {
            script.error = ScriptError{number, parser.error()};
            return script;
        }
        script.steps.push_back(std::move(step));
    }
    return script;
}

} // namespace pocket
