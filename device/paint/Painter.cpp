/*
 * Composes the panel's frame buffer from the window tree. The constructor starts a thread that
 * waits for the window system's idle count to change and then calls flush. Under the window-system
 * lock, flush collects the visible windows bottom-up with their clipped rectangles and appearance
 * keys, and compares them with the previous flush's entries to find damage. It adds the rectangles
 * and windows queued by invalidate, then repaints only that damage. Repainting clears the damage
 * to the desktop colour and paints each window through a PaintContext, while areas a program draws
 * itself are left as the program left them.
 */
#include "device/paint/Painter.h"

#include <algorithm>

#include <cairo.h>

#include "device/display/Display.h"
#include "device/memory/Memory.h"
#include "device/paint/AppearanceHash.h"
#include "device/paint/PaintContext.h"
#include "device/paint/PaintRegistry.h"
#include "device/paint/WindowFrame.h"
#include "device/window/WindowSystem.h"

namespace device {

namespace {

RECT intersect(const RECT& a, const RECT& b) {
    RECT r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
           std::min(a.bottom, b.bottom)};
    // With no overlap the result is all zeros, which empty() reports as empty.
    if (r.right <= r.left || r.bottom <= r.top)
        return {};
    return r;
}

bool empty(const RECT& r) {
    return r.right <= r.left || r.bottom <= r.top;
}

bool same(const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

cairo_rectangle_int_t toCairo(const RECT& r) {
    return {r.left, r.top, r.right - r.left, r.bottom - r.top};
}

// Windows a program draws itself: those of its own classes. Dialogs are the system's.
bool programDrawn(const Window& w) {
    // A class with processId 0 counts as the system's, and any dialog is drawn by the system
    // whatever its class.
    return !w.dialog && w.windowClass && w.windowClass->processId != 0;
}

} // namespace

Painter::Painter(WindowSystem& windows, Display& display, Memory& memory)
    : m_windows(windows), m_display(display), m_memory(memory) {
    std::uint64_t drawn;
    {
        // The starting idle count is read under the lock and passed by value, so the thread reacts
        // only to idle points reached after construction.
        std::lock_guard lock(m_windows.lock());
        m_windows.setIdleFlusherLocked(true);
        drawn = m_windows.idleCountLocked();
    }
    m_idleFlusher = std::thread([this, drawn] { flushAtIdlePoints(drawn); });
}

Painter::~Painter() {
    {
        std::lock_guard lock(m_windows.lock());
        // m_stopping is set under the same lock that guards the flusher's wait predicate. The join
        // then waits for any flush in progress.
        m_stopping = true;
        m_windows.setIdleFlusherLocked(false);
    }
    m_idleFlusher.join();
}

void Painter::flushAtIdlePoints(std::uint64_t drawn) {
    std::unique_lock lock(m_windows.lock());
    while (true) {
        // Several idle points between wakes are covered by one flush, because the predicate only
        // compares the current count with the last flushed one.
        m_windows.changed().wait(
            lock, [&] { return m_stopping || m_windows.idleCountLocked() != drawn; });
        if (m_stopping)
            return;
        std::uint64_t point = m_windows.idleCountLocked();
        // flush takes the window-system lock itself, after the flush lock and the scan-out share,
        // so the lock is released here.
        lock.unlock();
        flush();
        lock.lock();
        // The count read before the flush is recorded, so idle points reached during the flush
        // start another round.
        drawn = point;
        m_windows.idleFlushedLocked(point);
    }
}

void Painter::invalidate(HWND hwnd) {
    // Invalidation only queues under m_pendingLock, so it does not need the window lock; the next
    // flush takes the queues.
    std::lock_guard lock(m_pendingLock);
    m_pendingWindows.push_back(hwnd);
}

void Painter::invalidate(const RECT& panel) {
    std::lock_guard lock(m_pendingLock);
    m_pending.push_back(panel);
}

void Painter::frameLost() {
    std::lock_guard lock(m_pendingLock);
    // The next flush then forgets what it drew, so every visible window counts as new and is
    // redrawn.
    m_frameLost = true;
}

void Painter::invalidateAll() {
    invalidate(RECT{0, 0, WindowSystem::kPanelWidth, WindowSystem::kPanelHeight});
}

std::uint64_t Painter::keyLocked(const Window& w, const RECT& rect, const RECT& clip, HWND below) {
    // The key hashes what affects the look: the rectangles, styles, scale, text, default button id
    // and the class state's appearance value. An equal key with an equal clip means the window is
    // not redrawn.
    AppearanceHash h;
    h.add(rect.left).add(rect.top).add(rect.right).add(rect.bottom);
    h.add(clip.left).add(clip.top).add(clip.right).add(clip.bottom);
    // The window below is part of the key, so a change in stacking order counts as a change in
    // look.
    h.add(w.style).add(w.exStyle).add(w.scale).add(below.value);
    h.add(std::u16string_view(w.text));
    if (w.dialog)
        h.add(w.dialog->defaultId);
    if (w.state)
        h.add(w.state->appearance(m_windows));
    return h.value();
}

void Painter::collectWindowLocked(HWND hwnd, const RECT& within, HWND below,
                                  std::vector<Entry>& out) {
    Window* w = m_windows.windowLocked(hwnd, false);
    if (!w || !(w->style & WS_VISIBLE))
        return;
    Entry e;
    e.hwnd = hwnd;
    e.rect = m_windows.screenRectLocked(*w);
    // The clip is the window's rectangle cut to the parent's visible client area, or to the panel
    // for top-level windows. A fully clipped window is skipped together with its children.
    e.clip = intersect(e.rect, within);
    if (empty(e.clip))
        return;
    e.programDrawn = programDrawn(*w);
    RECT client = m_windows.clientScreenRectLocked(*w);
    // Only program-drawn windows get a programArea: the visible part of their client area.
    if (e.programDrawn)
        e.programArea = intersect(client, e.clip);
    e.key = keyLocked(*w, e.rect, e.clip, below);
    // Each entry is added before its children, so the entries run bottom-up in paint order: each
    // parent comes before its children and each lower sibling before the ones above it.
    out.push_back(e);
    RECT inner = intersect(client, e.clip);
    if (empty(inner))
        return;
    HWND previous;
    // Children are kept topmost first; they are drawn from the bottom up.
    std::vector<HWND> children = w->children;
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        Window* c = m_windows.windowLocked(*it, false);
        if (!c || !(c->style & WS_VISIBLE))
            continue;
        collectWindowLocked(*it, inner, previous, out);
        // previous becomes the window below the next sibling visited.
        previous = *it;
    }
}

void Painter::collectLocked(std::vector<Entry>& out) {
    RECT panel{0, 0, WindowSystem::kPanelWidth, WindowSystem::kPanelHeight};
    HWND previous;
    const std::vector<HWND>& tops = m_windows.topLevelLocked();
    // Top-level windows are walked in reverse as well, so the bottom one comes first.
    for (auto it = tops.rbegin(); it != tops.rend(); ++it) {
        Window* w = m_windows.windowLocked(*it, false);
        if (!w || !(w->style & WS_VISIBLE))
            continue;
        collectWindowLocked(*it, panel, previous, out);
        previous = *it;
    }
}

void Painter::flush() {
    // m_flushLock keeps flushes from running at once. The scan-out share is taken before the
    // window lock.
    std::lock_guard flushLock(m_flushLock);
    auto scanOut = m_display.shareScanOut();
    std::lock_guard lock(m_windows.lock());

    std::vector<Entry> entries;
    collectLocked(entries);

    std::vector<RECT> damage;
    std::vector<HWND> pendingWindows;
    {
        std::lock_guard pendingLock(m_pendingLock);
        damage.swap(m_pending);
        pendingWindows.swap(m_pendingWindows);
        // After a lost frame m_drawn is empty, so every entry below counts as new and damages its
        // whole clip.
        if (m_frameLost)
            m_drawn.clear();
        m_frameLost = false;
    }
    std::unordered_map<std::uint32_t, Entry> drawn;
    drawn.reserve(entries.size());
    // A new window damages its clip. A changed key or a moved clip damages both the old and the
    // new clip. Entries erased here leave only vanished windows in m_drawn.
    for (const Entry& e : entries) {
        auto it = m_drawn.find(e.hwnd.value);
        if (it == m_drawn.end()) {
            damage.push_back(e.clip);
        } else {
            if (it->second.key != e.key || !same(it->second.clip, e.clip)) {
                damage.push_back(it->second.clip);
                damage.push_back(e.clip);
            }
            m_drawn.erase(it);
        }
        drawn.emplace(e.hwnd.value, e);
    }
    for (const auto& [handle, gone] : m_drawn)
        damage.push_back(gone.clip);
    // A window invalidated by handle damages its current clip. Handles not in this flush's entries
    // add nothing.
    for (HWND hwnd : pendingWindows) {
        auto it = drawn.find(hwnd.value);
        if (it != drawn.end())
            damage.push_back(it->second.clip);
    }
    m_drawn = std::move(drawn);

    // m_lastPainted counts the windows painted by this flush and stays 0 when there is no damage.
    m_lastPainted.store(0);
    // Empty rectangles, such as the all-zero clip of a fully clipped entry, are dropped before
    // rendering.
    damage.erase(
        std::remove_if(damage.begin(), damage.end(), [](const RECT& r) { return empty(r); }),
        damage.end());
    if (!damage.empty())
        renderLocked(entries, damage);
}

void Painter::renderLocked(const std::vector<Entry>& entries, const std::vector<RECT>& damage) {
    const FrameBufferGeometry& g = m_display.geometry();
    // Each RGB565 pixel takes 2 bytes, so a 640-byte pitch allows at most 320 pixels a row.
    int width = static_cast<int>(std::min(g.width, g.pitch / 2));
    int height = static_cast<int>(g.height);
    std::uint64_t bytes = std::uint64_t(g.pitch) * g.height;
    // Nothing is drawn unless the whole range of pitch times height bytes is writable in guest
    // memory.
    if (!m_memory.isWritable(Display::kFrameBuffer, bytes))
        return;

    cairo_region_t* region = cairo_region_create();
    RECT frame{0, 0, width, height};
    // Damage is clipped to the frame buffer and merged into one region.
    for (const RECT& r : damage) {
        RECT c = intersect(r, frame);
        if (!empty(c)) {
            cairo_rectangle_int_t cr = toCairo(c);
            cairo_region_union_rectangle(region, &cr);
        }
    }
    // What a program draws itself stays as it is, unless a window above covers it.
    cairo_region_t* above = cairo_region_create();
    // Walking from the top entry down, each program-drawn client area minus everything above it is
    // taken out of the region. The program's pixels there are kept, while the parts covered by
    // windows above are repainted.
    for (auto it = entries.rbegin(); it != entries.rend(); ++it) {
        if (it->programDrawn && !empty(it->programArea)) {
            cairo_rectangle_int_t area = toCairo(it->programArea);
            cairo_region_t* own = cairo_region_create_rectangle(&area);
            cairo_region_subtract(own, above);
            cairo_region_subtract(region, own);
            cairo_region_destroy(own);
        }
        cairo_rectangle_int_t clip = toCairo(it->clip);
        cairo_region_union_rectangle(above, &clip);
    }
    cairo_region_destroy(above);

    if (!cairo_region_is_empty(region)) {
        std::uint8_t* pixels = m_memory.base() + Display::kFrameBuffer;
        cairo_surface_t* surface = cairo_image_surface_create_for_data(
            pixels, CAIRO_FORMAT_RGB16_565, width, height, static_cast<int>(g.pitch));
        cairo_t* cr = cairo_create(surface);
        int count = cairo_region_num_rectangles(region);
        for (int i = 0; i < count; ++i) {
            cairo_rectangle_int_t r;
            cairo_region_get_rectangle(region, i, &r);
            cairo_rectangle(cr, r.x, r.y, r.width, r.height);
        }
        cairo_clip(cr);
        // The whole damaged region is first cleared to the desktop colour, and then windows are
        // painted over it bottom-up.
        cairo_set_source_rgb(cr, ((Theme::kDesktop >> 16) & 0xFF) / 255.0,
                             ((Theme::kDesktop >> 8) & 0xFF) / 255.0,
                             (Theme::kDesktop & 0xFF) / 255.0);
        cairo_paint(cr);

        int dpi = m_windows.logicalDpi();
        for (const Entry& e : entries) {
            // A program-drawn window whose visible part is all client area has nothing for the
            // host to draw.
            if (e.programDrawn && !empty(e.programArea) && same(e.programArea, e.clip))
                continue;
            cairo_rectangle_int_t clip = toCairo(e.clip);
            // Windows outside the damage are skipped. For the others, cairo_clip intersects with
            // the region clip, so drawing stays inside both.
            if (cairo_region_contains_rectangle(region, &clip) == CAIRO_REGION_OVERLAP_OUT)
                continue;
            Window* w = m_windows.windowLocked(e.hwnd, false);
            if (!w)
                continue;
            cairo_save(cr);
            cairo_rectangle(cr, clip.x, clip.y, clip.width, clip.height);
            cairo_clip(cr);
            // The translation puts the window's top-left corner at the origin, as PaintContext
            // expects.
            cairo_translate(cr, e.rect.left, e.rect.top);
            PaintContext context(cr, m_windows, *w, dpi);
            // Program-drawn windows get only their non-client parts. Other windows get the
            // background, then the registered class routine if there is one, then the non-client
            // parts on top.
            if (!e.programDrawn) {
                WindowFrame::paintBackground(context);
                if (w->windowClass)
                    if (PaintRoutine routine = PaintRegistry::find(w->windowClass->name))
                        routine(context);
            }
            WindowFrame::paintNonClient(context);
            cairo_restore(cr);
            ++m_lastPainted;
        }
        cairo_destroy(cr);
        // cairo_surface_flush makes sure that every drawing operation has been written into the
        // frame-buffer memory before the surface is released.
        cairo_surface_flush(surface);
        cairo_surface_destroy(surface);
    }
    cairo_region_destroy(region);
}

} // namespace device
