#pragma once

namespace pocket {

// SDL wakes its own event wait by sending the window an event over a second connection. When
// that wakeup reaches the server after the window has closed (the key that closed it was the
// event that woke the wait), the server answers BadWindow, and Xlib's default handler would end
// the viewer with status 1 as it powers the device off. This drops such errors (a wakeup with
// nothing left to wake); every other error goes where it went before. It is called before
// SDL_Init: SDL puts a handler of its own in front of the one it finds, and puts that one back
// when it quits, before it closes its connections. In a build without Xlib it does nothing.
void dropLateWakeups();

} // namespace pocket
