// The window's first appearance under X, with its first frame in it from the start.
#include "platform/system.h"

#include "platform/display.h"

#include <SDL2/SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

// Under X the window's contents are the game's only once its first update has reached the
// server, a moment after the map: in between, the player would see an empty window. So the
// first frame is made the window's background before the map, which the server paints the
// moment it maps the window. Once the frame is in the window proper, the background goes
// again, and with it the server's copy of the frame. Other drivers show nothing of a window
// before its first update. The frame's pixels go to the server as they lie, so this is done
// only where the window's visual lays out its pixels as the frame does: 32 bits a pixel at
// depth 24, 16 at depth 16.
static bool same_layout(SDL_Surface* frame, const XWindowAttributes& attributes) {
    const Visual* visual = attributes.visual;
    int bits = frame->format->BitsPerPixel;
    return ((attributes.depth == 24 && bits == 32) || (attributes.depth == 16 && bits == 16)) &&
           visual->red_mask == frame->format->Rmask && visual->green_mask == frame->format->Gmask &&
           visual->blue_mask == frame->format->Bmask;
}

void show_first_frame(SDL_Window* window, SDL_Surface* frame) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    XWindowAttributes attributes;
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11 ||
        XGetWindowAttributes(info.info.x11.display, info.info.x11.window, &attributes) == 0 ||
        !same_layout(frame, attributes)) {
        SDL_ShowWindow(window);
        update_window(window);
        return;
    }
    Display* display = info.info.x11.display;
    ::Window x_window = info.info.x11.window;
    XImage* image = XCreateImage(display, attributes.visual, unsigned(attributes.depth), ZPixmap, 0,
                                 static_cast<char*>(frame->pixels), unsigned(frame->w),
                                 unsigned(frame->h), frame->format->BitsPerPixel, frame->pitch);
    Pixmap background = XCreatePixmap(display, x_window, unsigned(frame->w), unsigned(frame->h),
                                      unsigned(attributes.depth));
    GC context = XCreateGC(display, background, 0, nullptr);
    XPutImage(display, background, context, image, 0, 0, 0, 0, unsigned(frame->w),
              unsigned(frame->h));
    XFreeGC(display, context);
    // The pixels are the surface's: the image only borrowed them.
    image->data = nullptr;
    XDestroyImage(image);
    XSetWindowBackgroundPixmap(display, x_window, background);
    XFreePixmap(display, background);
    SDL_ShowWindow(window);
    update_window(window);
    XSetWindowBackgroundPixmap(display, x_window, None);
    XFlush(display);
}
