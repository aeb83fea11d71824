// A small X client for the tests of the built program. It does what the command-line
// tools cannot do for them:
//
//   xprobe watch          prints one line per top-level window that gets mapped,
//                         "map 0x<id> icon=<0|1> name=<caption>", read right at the map;
//                         runs until it is killed. It prints "ready" once it listens.
//   xprobe close 0x<id>   sends the window a close request, the WM_DELETE_WINDOW
//                         message a window manager sends when the user closes a window.
//   xprobe keyclose 0x<id> KEY
//                         presses and releases KEY (a keysym name such as "2") through
//                         XTest and sends the window a close request, all in one flush, so
//                         that the game takes them together.
//   xprobe shot 0x<id> F  writes the window's current pixels to F as a binary PPM.
//   xprobe firstshots NAME N PREFIX
//                         waits for the map of a top-level window captioned NAME, then reads
//                         its pixels N times as fast as it can, from right after the map,
//                         and writes them to PREFIX-0.ppm and on. Prints "ready" once it
//                         listens.
//   xprobe mark           maps and drops a small window of its own and prints its id. A
//                         watcher that has reported it has reported every earlier map.
//   xprobe frames 0x<id> SECONDS
//                         counts the frames that reach the window in SECONDS from its damage
//                         (the X DAMAGE extension): the rectangles one frame sends come
//                         together, so a pause of more than 4 ms between two starts another
//                         frame. Prints "frames N seconds S median_ms M longest_ms L" with
//                         the median and longest time between two frames' starts.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xdamage.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <poll.h>
#include <string>
#include <vector>

static int usage() {
    std::fprintf(stderr, "usage: xprobe watch | mark | close WINDOW | keyclose WINDOW KEY | "
                         "shot WINDOW FILE | firstshots NAME N PREFIX | frames WINDOW SECONDS\n");
    return 2;
}

static Display* open_display() {
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        std::fprintf(stderr, "xprobe: cannot open the display\n");
        std::exit(1);
    }
    return display;
}

static Window parse_window(const char* text) {
    return static_cast<Window>(std::strtoul(text, nullptr, 0));
}

// Errors about windows that are gone by the time we ask about them are expected.
static int ignore_errors(Display*, XErrorEvent*) {
    return 0;
}

static bool has_icon(Display* display, Window window) {
    Atom icon = XInternAtom(display, "_NET_WM_ICON", False);
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    int status = XGetWindowProperty(display, window, icon, 0, 2, False, XA_CARDINAL, &type, &format,
                                    &count, &after, &data);
    bool found = status == Success && type == XA_CARDINAL && count == 2;
    if (found) {
        // Width and height of the first image; both must be positive.
        const long* size = reinterpret_cast<const long*>(data);
        found = size[0] > 0 && size[1] > 0;
    }
    if (data != nullptr) {
        XFree(data);
    }
    return found;
}

static std::string caption(Display* display, Window window) {
    Atom name = XInternAtom(display, "_NET_WM_NAME", False);
    Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    std::string text;
    if (XGetWindowProperty(display, window, name, 0, 256, False, utf8, &type, &format, &count,
                           &after, &data) == Success &&
        data != nullptr) {
        text.assign(reinterpret_cast<char*>(data), count);
    }
    if (data != nullptr) {
        XFree(data);
    }
    return text;
}

// Listens for maps of top-level windows and says "ready" once it does.
static Display* listen_for_maps() {
    Display* display = open_display();
    XSetErrorHandler(ignore_errors);
    XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);
    XSync(display, False);
    std::printf("ready\n");
    std::fflush(stdout);
    return display;
}

// Waits for the next map of a top-level window and returns the window.
static Window next_map(Display* display) {
    for (;;) {
        XEvent event;
        XNextEvent(display, &event);
        if (event.type == MapNotify && event.xmap.event == DefaultRootWindow(display)) {
            return event.xmap.window;
        }
    }
}

static int watch() {
    Display* display = listen_for_maps();
    for (;;) {
        Window window = next_map(display);
        std::printf("map 0x%lx icon=%d name=%s\n", window, has_icon(display, window) ? 1 : 0,
                    caption(display, window).c_str());
        std::fflush(stdout);
    }
}

static void send_close_request(Display* display, Window window) {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(display, window, False, NoEventMask, &event);
}

static int close_window(Window window) {
    Display* display = open_display();
    send_close_request(display, window);
    XSync(display, False);
    XCloseDisplay(display);
    return 0;
}

static int key_and_close(Window window, const char* key) {
    Display* display = open_display();
    KeyCode code = XKeysymToKeycode(display, XStringToKeysym(key));
    if (code == 0) {
        std::fprintf(stderr, "xprobe: no key %s\n", key);
        return 1;
    }
    XTestFakeKeyEvent(display, code, True, CurrentTime);
    XTestFakeKeyEvent(display, code, False, CurrentTime);
    send_close_request(display, window);
    XFlush(display);
    XCloseDisplay(display);
    return 0;
}

// Where a colour channel lies in a pixel value, given its mask.
static int shift_of(unsigned long mask) {
    int shift = 0;
    while (mask != 0 && (mask & 1) == 0) {
        mask >>= 1;
        ++shift;
    }
    return shift;
}

static unsigned char channel(unsigned long pixel, unsigned long mask) {
    unsigned long value = (pixel & mask) >> shift_of(mask);
    unsigned long top = mask >> shift_of(mask);
    return static_cast<unsigned char>(top == 0 ? 0 : value * 255 / top);
}

static XImage* grab(Display* display, Window window, XWindowAttributes* attributes) {
    if (XGetWindowAttributes(display, window, attributes) == 0) {
        return nullptr;
    }
    return XGetImage(display, window, 0, 0, attributes->width, attributes->height, AllPlanes,
                     ZPixmap);
}

static int write_ppm(XImage* image, const XWindowAttributes& attributes, const char* path) {
    unsigned long red = image->red_mask, green = image->green_mask, blue = image->blue_mask;
    if (red == 0) {
        red = attributes.visual->red_mask;
        green = attributes.visual->green_mask;
        blue = attributes.visual->blue_mask;
    }
    std::vector<unsigned char> rgb;
    rgb.reserve(std::size_t(image->width) * image->height * 3);
    for (int y = 0; y < image->height; ++y) {
        for (int x = 0; x < image->width; ++x) {
            unsigned long pixel = XGetPixel(image, x, y);
            rgb.push_back(channel(pixel, red));
            rgb.push_back(channel(pixel, green));
            rgb.push_back(channel(pixel, blue));
        }
    }
    FILE* out = std::fopen(path, "wb");
    if (out == nullptr) {
        std::perror(path);
        return 1;
    }
    std::fprintf(out, "P6\n%d %d\n255\n", image->width, image->height);
    std::fwrite(rgb.data(), 1, rgb.size(), out);
    std::fclose(out);
    return 0;
}

static int shoot(Window window, const char* path) {
    Display* display = open_display();
    XWindowAttributes attributes;
    XImage* image = grab(display, window, &attributes);
    if (image == nullptr) {
        std::fprintf(stderr, "xprobe: cannot read the window's pixels\n");
        return 1;
    }
    int status = write_ppm(image, attributes, path);
    XDestroyImage(image);
    XCloseDisplay(display);
    return status;
}

static int first_shots(const char* name, int count, const std::string& prefix) {
    Display* display = listen_for_maps();
    Window window = next_map(display);
    while (caption(display, window) != name) {
        window = next_map(display);
    }
    std::vector<XImage*> images;
    XWindowAttributes attributes;
    for (int i = 0; i < count; ++i) {
        images.push_back(grab(display, window, &attributes));
    }
    int status = 0;
    for (int i = 0; i < count; ++i) {
        if (images[i] == nullptr) {
            std::fprintf(stderr, "xprobe: cannot read the window's pixels\n");
            return 1;
        }
        status |=
            write_ppm(images[i], attributes, (prefix + "-" + std::to_string(i) + ".ppm").c_str());
        XDestroyImage(images[i]);
    }
    XCloseDisplay(display);
    return status;
}

static int mark() {
    Display* display = open_display();
    Window window = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0);
    XMapWindow(display, window);
    XSync(display, False);
    std::printf("0x%lx\n", window);
    XDestroyWindow(display, window);
    XCloseDisplay(display);
    return 0;
}

// The server's time of each damage report, in milliseconds, grouped into frames.
static int count_frames(Window window, double seconds) {
    Display* display = open_display();
    XSetErrorHandler(ignore_errors);
    int event_base = 0;
    int error_base = 0;
    if (!XDamageQueryExtension(display, &event_base, &error_base)) {
        std::fprintf(stderr, "xprobe: the X server has no DAMAGE extension\n");
        return 1;
    }
    XDamageCreate(display, window, XDamageReportRawRectangles);
    XFlush(display);
    std::vector<Time> starts;
    Time last = 0;
    auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    pollfd connection = {ConnectionNumber(display), POLLIN, 0};
    while (std::chrono::steady_clock::now() < end) {
        if (XPending(display) == 0) {
            poll(&connection, 1, 10);
            continue;
        }
        XEvent event;
        XNextEvent(display, &event);
        if (event.type != event_base + XDamageNotify) {
            continue;
        }
        Time now = reinterpret_cast<XDamageNotifyEvent*>(&event)->timestamp;
        if (starts.empty() || now - last > 4) {
            starts.push_back(now);
        }
        last = now;
    }
    std::vector<Time> gaps;
    for (size_t i = 1; i < starts.size(); ++i) {
        gaps.push_back(starts[i] - starts[i - 1]);
    }
    std::sort(gaps.begin(), gaps.end());
    unsigned long median = gaps.empty() ? 0 : gaps[gaps.size() / 2];
    unsigned long longest = gaps.empty() ? 0 : gaps.back();
    std::printf("frames %zu seconds %.3f median_ms %lu longest_ms %lu\n", starts.size(), seconds,
                median, longest);
    XCloseDisplay(display);
    return 0;
}

int main(int argc, char** argv) {
    if (argc == 2 && std::strcmp(argv[1], "watch") == 0) {
        return watch();
    }
    if (argc == 2 && std::strcmp(argv[1], "mark") == 0) {
        return mark();
    }
    if (argc == 3 && std::strcmp(argv[1], "close") == 0) {
        return close_window(parse_window(argv[2]));
    }
    if (argc == 4 && std::strcmp(argv[1], "keyclose") == 0) {
        return key_and_close(parse_window(argv[2]), argv[3]);
    }
    if (argc == 5 && std::strcmp(argv[1], "firstshots") == 0) {
        return first_shots(argv[2], std::atoi(argv[3]), argv[4]);
    }
    if (argc == 4 && std::strcmp(argv[1], "frames") == 0) {
        return count_frames(parse_window(argv[2]), std::atof(argv[3]));
    }
    if (argc == 4 && std::strcmp(argv[1], "shot") == 0) {
        return shoot(parse_window(argv[2]), argv[3]);
    }
    return usage();
}
