/*
 * Turns a case's values into .reg text for pocket reg import, wraps a case's steps into a script
 * for pocket run, and parses pocket reg export back into names relative to the store. store builds
 * on FirstStartValues and ends in import; run adds the opening of the sheet and hands off to
 * runMain, which adds the first wait and the exit; values undoes store's naming so ExpectValues
 * can compare by the same names. Quote and Unquote are the two halves of .reg string escaping.
 */
#include "tests/switcher/settings/SettingsRun.h"

#include <cstdio>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

namespace settings_test {

namespace {

// The text of a quoted .reg string, its escapes undone; the rest of line goes to rest.
std::string Unquote(const std::string& line, size_t& at) {
    // at must point at the opening quote; on return it stands just past the closing one, at the =
    // of "Name"=dword:0000000d.
    std::string out;
    for (++at; at < line.size() && line[at] != '"'; ++at) {
        if (line[at] == '\\' && at + 1 < line.size())
            ++at;
        out += line[at];
    }
    ++at;
    return out;
}

std::string Quote(const std::string& text) {
    // Only backslash and quote are escaped: the text HKCU\Software is written "HKCU\\Software".
    std::string out = "\"";
    for (char c : text) {
        if (c == '\\' || c == '"')
            out += '\\';
        out += c;
    }
    return out + "\"";
}

} // namespace

void SettingsRun::store(const Expected& changes) {
    // Changes apply over a copy of the first-start values, so a case lists only what differs from
    // them.
    std::map<std::string, std::string> values = FirstStartValues();
    for (const auto& [name, value] : changes) {
        if (value)
            values[name] = *value;
        else
            values.erase(name);
    }
    // Pre-seeded so the Fonts, Misc and Registry keys are written even when they hold no value; a
    // section such as Files appears only when one of its values is given.
    std::map<std::string, std::string> sections = {{"Fonts", ""}, {"Misc", ""}, {"Registry", ""}};
    for (const auto& [name, value] : values) {
        // The last backslash splits "Fonts\cxVScrlSE" into section Fonts and value cxVScrlSE.
        size_t slash = name.rfind('\\');
        // rfind at 0 is a starts-with test: "dword:0000000d" goes out bare, any other text as a
        // quoted string.
        std::string data = value.rfind("dword:", 0) == 0 ? value : Quote(value);
        sections[name.substr(0, slash)] += Quote(name.substr(slash + 1)) + "=" + data + "\n";
    }
    std::string reg;
    // std::map yields the sections in name order, each under HKLM\Software\Yq\VGA and closed by a
    // blank line.
    for (const auto& [section, lines] : sections)
        reg += "[HKEY_LOCAL_MACHINE\\Software\\Yq\\VGA\\" + section + "]\n" + lines + "\n";
    import(reg);
}

void SettingsRun::import(const std::string& reg) {
    auto file = m_pocket.dir() / "setup.reg";
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // pocket reads it.
    std::ofstream(file, std::ios::binary) << "REGEDIT4\n\n" << reg;
    auto r = m_pocket({"reg", "import", file.string()});
    // An ASSERT in a void helper returns from import only; the calling test carries on.
    ASSERT_EQ(r.status, 0) << r.err;
}

std::string SettingsRun::runMain(const std::string& steps) {
    auto file = m_pocket.dir() / "steps.txt";
    // The script waits for the main window, runs the case's steps, and once back on the main
    // window taps 1001 to leave the program.
    std::ofstream(file, std::ios::binary) << "wait \"YqVGA\"\n"
                                          << steps << "wait \"YqVGA\"\ntap 1001\n";
    auto r = m_pocket({"run", "--timeout", "60", "--script", file.string(), "YqVGA"});
    // Both streams are joined, so any output beyond the closing line, on either stream, makes the
    // result differ from kExited.
    return r.out + r.err;
}

std::string SettingsRun::run(const std::string& steps) {
    // 1003 is the main dialog's Settings... button; waiting for the Settings window keeps the
    // case's first step from running before the sheet exists.
    return runMain("tap 1003\nwait \"Settings\"\n" + steps);
}

std::map<std::string, std::string> SettingsRun::values() {
    // All of HKLM is exported and then filtered down to the two sections below.
    auto r = m_pocket({"reg", "export", "HKLM"});
    EXPECT_EQ(r.status, 0) << r.err;
    const std::pair<std::string, std::string> sections[] = {
        {"[HKEY_LOCAL_MACHINE\\Software\\Yq\\VGA", ""},
        {"[HKEY_LOCAL_MACHINE\\ControlPanel\\Stylus", "Stylus"},
    };
    std::map<std::string, std::string> out;
    std::istringstream in(r.out);
    std::string line;
    std::optional<std::string> prefix; // the section's name for the values in it, if wanted
    while (std::getline(in, line)) {
        if (line.empty())
            continue;
        if (line[0] == '[') {
            // Each new header clears the prefix, so values under keys outside both sections are
            // skipped.
            prefix.reset();
            for (const auto& [head, name] : sections) {
                // A header matches when it begins with one of the heads, which takes in their
                // subkeys too.
                if (line.rfind(head, 0) == 0) {
                    // Drops the head and the closing ], so
                    // [HKEY_LOCAL_MACHINE\Software\Yq\VGA\Fonts] leaves \Fonts, then Fonts once
                    // the backslash goes.
                    std::string rest = line.substr(head.size(), line.size() - head.size() - 1);
                    if (!rest.empty() && rest[0] == '\\')
                        rest.erase(0, 1);
                    // Store keys keep their path as it is; Stylus keys get Stylus in front, and
                    // the Stylus key itself gives just Stylus.
                    prefix = name.empty() ? rest : rest.empty() ? name : name + "\\" + rest;
                }
            }
            continue;
        }
        // Lines that do not open with a quote, such as a default value written as @=, are ignored.
        if (!prefix || line[0] != '"')
            continue;
        size_t at = 0;
        std::string name = Unquote(line, at);
        // at + 1 steps over the = that follows the name.
        std::string data = line.substr(at + 1);
        // Quoted data is a string and is unescaped; dword: and other forms are kept as written.
        if (!data.empty() && data[0] == '"') {
            size_t from = 0;
            data = Unquote(data, from);
        }
        // Values directly in the store key, where the prefix is empty, are named without a
        // section.
        out[(prefix->empty() ? "" : *prefix + "\\") + name] = data;
    }
    return out;
}

void ExpectValues(const std::map<std::string, std::string>& got, const Expected& want) {
    // Only names in want are checked; extra values in got pass unnoticed.
    for (const auto& [name, value] : want) {
        auto it = got.find(name);
        if (!value) {
            // gtest streams the message only when the check fails, so it->second is read only when
            // the value exists.
            EXPECT_EQ(it, got.end()) << name << " is " << it->second;
            continue;
        }
        if (it == got.end()) {
            ADD_FAILURE() << name << " is missing";
            continue;
        }
        EXPECT_EQ(it->second, *value) << name;
    }
}

std::string Dword(unsigned value) {
    char text[16];
    // Lower-case hex padded to eight digits: 13 gives dword:0000000d and 0xFFFFFFFF gives
    // dword:ffffffff, 14 characters plus the terminator within 16.
    std::snprintf(text, sizeof text, "dword:%08x", value);
    return text;
}

const std::map<std::string, std::string>& FirstStartValues() {
    // Built once, on the first call, and shared by every later one.
    static const std::map<std::string, std::string> values = {
        {"Fonts\\FontArraySE", "500,600,650,800,1000"},
        {"Fonts\\FontArrayYQ", "750,900,1000,1200,1500"},
        {"Fonts\\SystemFontSE", Dword(900)},
        {"Fonts\\SystemFontYQ", Dword(1350)},
        {"Fonts\\MenuFontSE", Dword(800)},
        {"Fonts\\MenuFontYQ", Dword(1200)},
        {"Fonts\\cyHScrlSE", Dword(13)},
        {"Fonts\\cyHScrlYQ", Dword(19)},
        {"Fonts\\cxVScrlSE", Dword(13)},
        {"Fonts\\cxVScrlYQ", Dword(19)},
        {"Fonts\\MinThumbSE", Dword(13)},
        {"Fonts\\MinThumbYQ", Dword(19)},
        {"Fonts\\BarBoldYQ", Dword(1)},
        {"Fonts\\BarBoldSE", Dword(1)},
        {"Fonts\\SysBoldYQ", Dword(0)},
        {"Fonts\\SysBoldSE", Dword(0)},
        {"Misc\\RotationSE", Dword(0)},
        {"Misc\\RotationYQ", Dword(0)},
        {"Misc\\QVGATheme", Dword(0)},
    };
    return values;
}

} // namespace settings_test
