/*
 * Builds the display from the device options. The frame buffer geometry is checked first, then
 * powerOn commits the frame buffer and the LCD register page, sets native scan-out, drops every
 * screen context and rereads the settings. The orientation is held as a DMDO value and kept in the
 * registry as degrees, and the two switches convert between them. composePanel runs the
 * before-compose hook, then reads the controller under the shared scan-out lock. Screen sizes
 * follow from the orientation and from the scale that the logical DPI may impose.
 */
#include "device/display/Display.h"

#include <string>

#include "device/memory/Memory.h"
#include "device/registry/Registry.h"

namespace device {

namespace {

constexpr const char16_t* kRotationKey = u"System\\GDI\\ROTATION";
constexpr const char16_t* kGpeKey = u"Drivers\\Display\\GPE";

std::uint32_t frameBytes(const FrameBufferGeometry& g) {
    return g.pitch * g.height;
}

// Example: a width of 480 at 2 bytes per pixel needs a pitch of at least 960, which is a multiple
// of 16 and passes. A pitch of 16384 with 2048 lines is 32 MB and is refused.
void check(const FrameBufferGeometry& g) {
    auto bad = [](const std::string& what) { throw DeviceError("frame buffer geometry: " + what); };
    if (g.width < 1 || g.width > 2048 || g.height < 1 || g.height > 2048)
        bad("width and height must lie between 1 and 2048");
    if (g.pixelStep < 1 || g.pixelStep > 4)
        bad("the pixel step must be 1 to 4 bytes");
    if (g.pitch < 16 || g.pitch > 16384 || g.pitch % 16 != 0)
        bad("the pitch must be a multiple of 16 from 16 to 16384");
    if (g.pitch < g.width * g.pixelStep)
        bad("a line does not fit in the pitch");
    if (std::uint64_t(g.pitch) * g.height > Display::kMaxFrameBytes)
        bad("the frame buffer is larger than 16 MB");
}

std::uint32_t orientationOfAngle(std::uint32_t degrees) {
    switch (degrees) {
    case 90:
        return Display::kDmdo90;
    case 180:
        return Display::kDmdo180;
    case 270:
        return Display::kDmdo270;
    default:
        return Display::kDmdo0; // anything else is not an angle the panel can be turned by
    }
}

std::uint32_t angleOfOrientation(std::uint32_t dmdo) {
    switch (dmdo) {
    case Display::kDmdo90:
        return 90;
    case Display::kDmdo180:
        return 180;
    case Display::kDmdo270:
        return 270;
    default:
        return 0;
    }
}

} // namespace

Display::Display(Memory& memory, Registry& registry, const DeviceOptions& options)
    : m_memory(memory), m_registry(registry), m_geometry(options.frameBuffer),
      m_answersRawFrameBuffer(options.rawFrameBufferEscape), m_lcd(memory, kRegisterBase) {
    check(m_geometry);
    powerOn();
}

Display::~Display() = default;

void Display::powerOn() {
    // Rounded up to whole pages with a mask, which holds only while kPageSize is a power of two.
    std::uint32_t bytes =
        (frameBytes(m_geometry) + Memory::kPageSize - 1) & ~(Memory::kPageSize - 1);
    if (!m_memory.commit(kFrameBuffer, bytes, Protection::ReadWrite) || !m_lcd.map())
        throw DeviceError(
            "cannot lay out the frame buffer and the LCD controller in device memory");
    // Scan-out is programmed only after the register page is committed, since setNative writes
    // into that page.
    restoreNativeScanOut();
    m_dcs.clear();
    readSettings();
}

void Display::restoreNativeScanOut() {
    m_lcd.setNative(kFrameBuffer, m_geometry.width, m_geometry.height, m_geometry.pitch);
}

void Display::setBeforeCompose(std::function<void()> hook) {
    std::lock_guard lock(m_hookLock);
    m_beforeCompose = std::move(hook);
}

void Display::composePanel(std::vector<std::uint16_t>& out) {
    std::function<void()> hook;
    {
        // The hook is copied under the hook lock and called outside it, so a concurrent
        // setBeforeCompose waits only for the copy and not for the flush.
        std::lock_guard lock(m_hookLock);
        hook = m_beforeCompose;
    }
    if (hook)
        hook();
    std::shared_lock lock(m_scanLock);
    m_lcd.compose(out);
}

bool Display::isOrientation(std::uint32_t dmdo) {
    return dmdo == kDmdo0 || dmdo == kDmdo90 || dmdo == kDmdo180 || dmdo == kDmdo270;
}

bool Display::saveOrientation(std::uint32_t dmdo) {
    HKEY key;
    DWORD disposition;
    if (m_registry.createKey(HKEY_LOCAL_MACHINE, kRotationKey, u"", key, disposition) !=
        ERROR_SUCCESS)
        return false;
    // A value that is no orientation is stored as 0 degrees. The key is closed whether or not the
    // write succeeded.
    DWORD angle = angleOfOrientation(dmdo);
    LONG result = m_registry.setValue(key, u"Angle", REG_DWORD,
                                      reinterpret_cast<const BYTE*>(&angle), sizeof angle);
    m_registry.closeKey(key);
    return result == ERROR_SUCCESS;
}

std::uint32_t Display::rotationAngle() const {
    return angleOfOrientation(orientation());
}

std::uint32_t Display::scaleFor(bool hiResAware) const {
    // Example: at 192 DPI a program that is not hi-res aware gets 2. At 96 DPI every program gets
    // 1.
    return !hiResAware && logicalDpi() == kHighDpi ? 2 : 1;
}

void Display::screenSize(bool hiResAware, int& width, int& height) const {
    std::uint32_t scale = scaleFor(hiResAware);
    std::uint32_t o = orientation();
    // At 90 or 270 degrees width and height swap: at 90 degrees with scale 2 the screen is 640 / 2
    // = 320 wide and 480 / 2 = 240 high.
    bool turned = o == kDmdo90 || o == kDmdo270;
    width = int((turned ? kPanelHeight : kPanelWidth) / scale);
    height = int((turned ? kPanelWidth : kPanelHeight) / scale);
}

void Display::readSettings() {
    // A missing angle reads as 0, and an angle such as 45 falls back to kDmdo0. A DPI of 120
    // counts as 96.
    m_orientation = orientationOfAngle(
        m_registry.readDword(HKEY_LOCAL_MACHINE, kRotationKey, u"Angle").value_or(0));
    std::uint32_t dpi =
        m_registry.readDword(HKEY_LOCAL_MACHINE, kGpeKey, u"LogicalPixelsX").value_or(kDefaultDpi);
    m_logicalDpi = dpi == kHighDpi ? kHighDpi : kDefaultDpi;
    // The shell takes any 4-byte value, whatever its type; a bar that would take more than a
    // quarter of the panel is not a setting it honours.
    auto bar =
        m_registry.readDword(HKEY_CURRENT_USER, u"ControlPanel\\Sip", u"MenuBarHeight", false);
    // With the 640-line panel, a bar of 160 is kept and 161 reads as 0.
    m_menuBarHeight = bar && *bar != 0 && *bar <= kPanelHeight / 4 ? static_cast<int>(*bar) : 0;
}

} // namespace device
