#pragma once

// The display: a 480 x 640 panel, the frame buffer its driver draws into, the LCD controller
// between them, the screen's orientation and logical DPI, and the screen's device contexts.
//
// Device memory (the whole 32 MB block from kRegisterBase up is the display's):
//   kFrameBuffer                 the frame buffer, pitch x height bytes (read-write)
//   kRegisterBase + 0x03FE2000   the LCD controller's register page (read-write)
// so the frame buffer's address with its low 25 bits cleared is the controller's base. Both are
// committed at boot and again after a soft reset (which drops every region), with the
// controller in native scan-out of the frame buffer and the frame buffer black.
//
// The display settings (orientation, logical DPI, the shell's bar height) are read from the
// registry at boot and after a soft reset, the one snapshot that the window system and the
// shell ask; ChangeDisplaySettingsEx changes the orientation while the device runs.

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <shared_mutex>
#include <vector>

#include "device/core/DeviceError.h"
#include "device/core/DeviceOptions.h"
#include "device/display/DcTable.h"
#include "device/display/LcdController.h"

namespace device {

class Memory;
class Registry;

class Display {
public:
    using DevAddr = std::uint32_t;

    static constexpr DevAddr kRegisterBase = 0x04000000;
    static constexpr DevAddr kFrameBuffer = 0x04100000;
    static constexpr std::uint32_t kMaxFrameBytes = 0x01000000;
    static constexpr std::uint32_t kPanelWidth = LcdController::kPanelWidth;
    static constexpr std::uint32_t kPanelHeight = LcdController::kPanelHeight;
    // The display knows two logical DPIs: 192 (the system doubles for programs that are not
    // hi-res aware) and 96; any other setting counts as 96.
    static constexpr std::uint32_t kDefaultDpi = 96;
    static constexpr std::uint32_t kHighDpi = 192;

    // DMDO_* values; the registry keeps the angle in degrees.
    static constexpr std::uint32_t kDmdo0 = 0, kDmdo90 = 1, kDmdo180 = 2, kDmdo270 = 4;

    // Throws DeviceError when options ask for a frame buffer that cannot be laid out.
    Display(Memory& memory, Registry& registry, const DeviceOptions& options);
    ~Display();
    Display(const Display&) = delete;
    Display& operator=(const Display&) = delete;

    // Boot and soft reset (after the memory regions were dropped): lays out the frame buffer and
    // the registers again, native scan-out, settings from the registry, no device contexts.
    // Throws DeviceError when the memory cannot be committed.
    void powerOn();
    // Resume: native scan-out of the frame buffer again; its pixels are kept.
    void restoreNativeScanOut();

    LcdController& lcd() { return m_lcd; }
    // The controller's state for this display's frame buffer (its address and pitch).
    LcdController::State lcdState() const { return m_lcd.state(kFrameBuffer, m_geometry.pitch); }
    DcTable& dcs() { return m_dcs; }
    DevAddr frameAddress() const { return kFrameBuffer; }
    const FrameBufferGeometry& geometry() const { return m_geometry; }
    // Whether the driver answers GETRAWFRAMEBUFFER.
    bool answersRawFrameBuffer() const { return m_answersRawFrameBuffer; }

    // The panel image as the controller shows it now: kPanelWidth x kPanelHeight RGB565
    // pixels, row by row. It reads device memory while programs may write it, as the
    // controller does: a frame being drawn may show half drawn.
    void composePanel(std::vector<std::uint16_t>& out);
    // Held while device memory is rebuilt, so that no composition reads a region going away.
    std::unique_lock<std::shared_mutex> holdScanOut() { return std::unique_lock(m_scanLock); }
    // Held by whatever writes the frame buffer from the device's side (the painter), for the
    // same reason.
    std::shared_lock<std::shared_mutex> shareScanOut() { return std::shared_lock(m_scanLock); }
    // Called by composePanel first (not holding the scan-out lock), so that the frame buffer
    // is up to date: the painter's flush. Set once at boot, cleared at power-off.
    void setBeforeCompose(std::function<void()> hook);

    std::uint32_t orientation() const { return m_orientation.load(); }
    // The orientation as the registry keeps it, in degrees: 0, 90, 180 or 270.
    std::uint32_t rotationAngle() const;
    void setOrientation(std::uint32_t dmdo) { m_orientation = dmdo; }
    // Keeps the orientation in the registry for the next boot; false when the store refuses.
    bool saveOrientation(std::uint32_t dmdo);
    static bool isOrientation(std::uint32_t dmdo);

    std::uint32_t logicalDpi() const { return m_logicalDpi.load(); }
    // HKCU\ControlPanel\Sip MenuBarHeight in panel pixels, the height of the shell's bars;
    // 0 when the setting is missing or larger than a quarter of the panel (the shell then
    // derives it from the logical DPI).
    int menuBarHeight() const { return m_menuBarHeight.load(); }
    // How many panel pixels one coordinate unit of a process covers in each direction: 2 for a
    // process that is not hi-res aware while the logical DPI is 192, else 1.
    std::uint32_t scaleFor(bool hiResAware) const;
    // The screen's width and height in a process's coordinates (orientation and scale).
    void screenSize(bool hiResAware, int& width, int& height) const;

private:
    void readSettings();

    Memory& m_memory;
    Registry& m_registry;
    const FrameBufferGeometry m_geometry;
    const bool m_answersRawFrameBuffer;
    LcdController m_lcd;
    DcTable m_dcs;
    std::shared_mutex m_scanLock;
    std::mutex m_hookLock;
    std::function<void()> m_beforeCompose;
    std::atomic<std::uint32_t> m_orientation{kDmdo0};
    std::atomic<std::uint32_t> m_logicalDpi{kDefaultDpi};
    std::atomic<int> m_menuBarHeight{0};
};

} // namespace device
