#pragma once

// The fuzz targets: one entry per input format the system reads from outside. Each takes any
// bytes, must neither crash, hang nor leak on them, and aborts when a property it checks does
// not hold. libFuzzer drives them (scripts/fuzz.sh); the test suite replays every file of their
// corpora (fuzz/corpus/NAME/) through the same entries.

#include <cstddef>
#include <cstdint>

namespace pocket_fuzz {

using Entry = int (*)(const std::uint8_t* data, std::size_t size);

// .reg text: what reads without error writes back as text that reads to the same text again.
int regText(const std::uint8_t* data, std::size_t size);
// pocket's automation scripts.
int script(const std::uint8_t* data, std::size_t size);
// DLGTEMPLATE and DLGTEMPLATEEX images.
int dialogTemplate(const std::uint8_t* data, std::size_t size);
// The class library's "%lu" and double reads of dialog data exchange (UTF-16 text).
int ddxNumbers(const std::uint8_t* data, std::size_t size);
// The switcher's list texts (UTF-16): entries joined back give the text again.
int listText(const std::uint8_t* data, std::size_t size);
// Modules' resource images (.rsrc, the .res form).
int resourceImage(const std::uint8_t* data, std::size_t size);
// The shim's scans of gx.dll's memory over images of a few pages, each committed read-only,
// read-write or not at all: a record found is one the scan may patch, and the scans write no
// word but the slot.
int gxScan(const std::uint8_t* data, std::size_t size);

struct Target {
    const char* name; // the corpus folder and the libFuzzer program's suffix
    Entry entry;
};
inline constexpr Target kTargets[] = {
    {"reg_text", regText},       {"script", script},      {"dialog_template", dialogTemplate},
    {"ddx_numbers", ddxNumbers}, {"list_text", listText}, {"resource_image", resourceImage},
    {"gx_scan", gxScan},
};

} // namespace pocket_fuzz
