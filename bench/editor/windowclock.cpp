// SPDX-License-Identifier: MIT
// Times a program's window on an X display (Xvfb) from the outside, as a user sees it: the time
// from exec until its window shows text, and from a key sent through XTest until the window's next
// update (an XDamage report of its drawing). It knows nothing of Folivant's insides.
//
// usage: windowclock STEP... -- PROGRAM [ARGUMENT...]
// Steps, run in order once PROGRAM is started:
//   shown=TITLE   until a mapped top-level window whose title holds TITLE shows text: in the
//                 middle half of its height at least 300 dark pixels, but under a third of them
//                 (a window not yet drawn is black); prints "shown MS", from exec, to the last
//                 update before that look at its pixels, and focuses that window
//   send=KEYS     sends KEYS at once, without waiting for the window
//   keys=KEYS     sends KEYS, then waits until the window is quiet (no update for 300 ms)
//   time=KEYS*N   N times: waits until quiet, sends KEYS, and times until the first update after
//                 them and until the last one before the window is quiet again; prints
//                 "time KEYS first BEST MEDIAN MAX last BEST MEDIAN MAX" in ms
//   marked        until the window's title holds '*' (the document was modified); prints
//                 "marked MS", from exec
//   mark=KEYS     sends KEYS every 50 ms until the title holds '*', for a window that refuses
//                 input until its document is whole; prints "marked MS sends N", from exec
// KEYS are separated by commas; each is a key name as XStringToKeysym knows it, with ctrl+ or
// shift+ in front, or a single character, which may be any Unicode one (it is put on a spare key
// code). WINDOWCLOCK_DAMAGE set in the environment prints each damage report on stderr, with the
// clock. An update is a damage report larger than a blinking cursor (12 x 40 pixels).
// Ends PROGRAM (SIGKILL, by its pid) when the steps are done; exit status 1 on a step that could
// not be done within its time (30 s), with a message on stderr.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xdamage.h>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <poll.h>
#include <signal.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

double nowMs()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

pid_t program = 0; // the program started, ended on a failure as at the end

[[noreturn]] void fail(const std::string &message)
{
    std::fprintf(stderr, "windowclock: %s\n", message.c_str());
    if (program > 0) {
        kill(program, SIGKILL);
        waitpid(program, nullptr, 0);
    }
    std::exit(1);
}

const double stepTimeoutMs = 30000;
const double quietMs = 300;

struct Watch
{
    Display *display = nullptr;
    int damageEvents = 0;
    Window window = 0;
    Damage damage = 0;
    std::string title;
    double lastUpdateMs = 0; // the last damage larger than a cursor
    bool updated = false;    // such a damage since it was last cleared
    int spareKeycode = 0;
};

std::string titleOf(Display *display, Window window)
{
    const Atom netName = XInternAtom(display, "_NET_WM_NAME", False);
    const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
    Atom type = 0;
    int format = 0;
    unsigned long items = 0;
    unsigned long after = 0;
    unsigned char *data = nullptr;
    std::string title;
    if (XGetWindowProperty(display, window, netName, 0, 4096, False, utf8, &type, &format, &items,
                           &after, &data) == Success &&
        data) {
        title.assign(reinterpret_cast<char *>(data), items);
        XFree(data);
    }
    return title;
}

// Handles one event: a new top-level window is watched, a damage larger than a cursor noted.
void handle(Watch &watch, const XEvent &event)
{
    if (event.type == MapNotify && !event.xmap.override_redirect && !watch.window &&
        event.xmap.event == DefaultRootWindow(watch.display)) {
        watch.window = event.xmap.window;
        XSelectInput(watch.display, watch.window, PropertyChangeMask);
        watch.damage = XDamageCreate(watch.display, watch.window, XDamageReportRawRectangles);
        watch.title = titleOf(watch.display, watch.window);
    } else if ((event.type == UnmapNotify && event.xunmap.window == watch.window) ||
               (event.type == DestroyNotify && event.xdestroywindow.window == watch.window)) {
        // A toolkit may put a new window in place of its first: the next one mapped is watched.
        if (event.type == UnmapNotify)
            XDamageDestroy(watch.display, watch.damage);
        watch.window = 0;
        watch.title.clear();
    } else if (event.type == PropertyNotify && event.xproperty.window == watch.window) {
        watch.title = titleOf(watch.display, watch.window);
    } else if (event.type == watch.damageEvents + XDamageNotify) {
        const auto &damage = reinterpret_cast<const XDamageNotifyEvent &>(event);
        if (std::getenv("WINDOWCLOCK_DAMAGE"))
            std::fprintf(stderr, "damage %.1f %dx%d+%d+%d\n", nowMs(), damage.area.width,
                         damage.area.height, damage.area.x, damage.area.y);
        if (damage.drawable == watch.window &&
            (damage.area.width > 12 || damage.area.height > 40)) {
            watch.lastUpdateMs = nowMs();
            watch.updated = true;
        }
    }
}

// Handles events until `done` holds or `deadlineMs` passes; false on the deadline.
template <typename Done>
bool waitFor(Watch &watch, Done done, double deadlineMs)
{
    while (!done()) {
        while (XPending(watch.display) > 0) {
            XEvent event;
            XNextEvent(watch.display, &event);
            handle(watch, event);
            if (done())
                return true;
        }
        const double left = deadlineMs - nowMs();
        if (left <= 0)
            return false;
        pollfd connection{ConnectionNumber(watch.display), POLLIN, 0};
        poll(&connection, 1, static_cast<int>(std::min(left, 50.0)) + 1);
    }
    return true;
}

void waitUntilQuiet(Watch &watch)
{
    const double deadline = nowMs() + stepTimeoutMs;
    double since = std::max(watch.lastUpdateMs, nowMs());
    while (true) {
        if (!waitFor(
                watch, [&] { return watch.lastUpdateMs > since || nowMs() >= since + quietMs; },
                deadline))
            fail("the window did not become quiet");
        if (watch.lastUpdateMs <= since)
            return;
        since = watch.lastUpdateMs;
    }
}

// Whether the middle half of the window's height, where an editor's text is, holds dark pixels
// as text on a light ground does.
bool showsText(Watch &watch)
{
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(watch.display, watch.window, &attributes))
        return false;
    const int top = attributes.height / 4;
    const int height = attributes.height / 2;
    XImage *image = XGetImage(watch.display, watch.window, 0, top, attributes.width, height,
                              AllPlanes, ZPixmap);
    if (!image)
        return false;
    long ink = 0;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < attributes.width; ++x) {
            const unsigned long pixel = XGetPixel(image, x, y);
            const unsigned long luma =
                (((pixel >> 16) & 0xff) * 3 + ((pixel >> 8) & 0xff) * 6 + (pixel & 0xff)) / 10;
            ink += luma < 128 ? 1 : 0;
        }
    }
    XDestroyImage(image);
    return ink >= 300 && ink < static_cast<long>(attributes.width) * height / 3;
}

struct Key
{
    KeySym symbol;
    bool control;
    bool shift;
};

std::vector<Key> parseKeys(const std::string &text)
{
    std::vector<Key> keys;
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find(',', start + 1); // a lone ',' is the comma key
        if (end == std::string::npos)
            end = text.size();
        std::string name = text.substr(start, end - start);
        Key key{NoSymbol, false, false};
        for (bool more = true; more;) {
            more = false;
            for (const char *prefix : {"ctrl+", "shift+"}) {
                const size_t length = std::strlen(prefix);
                if (name.size() > length && name.compare(0, length, prefix) == 0) {
                    (prefix[0] == 'c' ? key.control : key.shift) = true;
                    name.erase(0, length);
                    more = true;
                }
            }
        }
        // One character in UTF-8: its Unicode key symbol; a name: the symbol it names.
        const auto lead = static_cast<unsigned char>(name[0]);
        const size_t length = lead < 0x80 ? 1 : lead < 0xe0 ? 2 : lead < 0xf0 ? 3 : 4;
        if (name.size() == length && length > 1) {
            unsigned long code = lead & (0xff >> (length + 1));
            for (size_t i = 1; i < length; ++i)
                code = (code << 6) | (static_cast<unsigned char>(name[i]) & 0x3f);
            key.symbol = 0x1000000 | code;
        } else {
            key.symbol = XStringToKeysym(name.c_str());
        }
        if (key.symbol == NoSymbol)
            fail("no key named " + name);
        keys.push_back(key);
        start = end + 1;
    }
    return keys;
}

// A key code that sends `symbol`: the keyboard's own, or a spare one set to it.
KeyCode codeFor(Watch &watch, KeySym symbol)
{
    const KeyCode own = XKeysymToKeycode(watch.display, symbol);
    if (own && symbol < 0x1000000)
        return own;
    if (!watch.spareKeycode) {
        int lowest = 0;
        int highest = 0;
        int perCode = 0;
        XDisplayKeycodes(watch.display, &lowest, &highest);
        KeySym *map = XGetKeyboardMapping(watch.display, static_cast<KeyCode>(lowest),
                                          highest - lowest + 1, &perCode);
        for (int code = highest; code >= lowest && !watch.spareKeycode; --code) {
            bool empty = true;
            for (int i = 0; i < perCode; ++i)
                empty = empty && map[(code - lowest) * perCode + i] == NoSymbol;
            watch.spareKeycode = empty ? code : 0;
        }
        XFree(map);
        if (!watch.spareKeycode)
            fail("no spare key code");
    }
    KeySym symbols[2] = {symbol, symbol};
    XChangeKeyboardMapping(watch.display, watch.spareKeycode, 2, symbols, 1);
    XSync(watch.display, False);
    return static_cast<KeyCode>(watch.spareKeycode);
}

// Sends the keys; a remapped key code first lets the program see the new map.
void sendKeys(Watch &watch, const std::vector<Key> &keys)
{
    const KeyCode control = XKeysymToKeycode(watch.display, XK_Control_L);
    const KeyCode shift = XKeysymToKeycode(watch.display, XK_Shift_L);
    for (const Key &key : keys) {
        const KeyCode code = codeFor(watch, key.symbol);
        if (key.control)
            XTestFakeKeyEvent(watch.display, control, True, CurrentTime);
        if (key.shift)
            XTestFakeKeyEvent(watch.display, shift, True, CurrentTime);
        XTestFakeKeyEvent(watch.display, code, True, CurrentTime);
        XTestFakeKeyEvent(watch.display, code, False, CurrentTime);
        if (key.shift)
            XTestFakeKeyEvent(watch.display, shift, False, CurrentTime);
        if (key.control)
            XTestFakeKeyEvent(watch.display, control, False, CurrentTime);
        XFlush(watch.display);
    }
}

// Puts the keys' codes in place ahead of a timed send, so the remapping is not timed.
void prepareKeys(Watch &watch, const std::vector<Key> &keys)
{
    for (const Key &key : keys) {
        if (key.symbol >= 0x1000000) {
            codeFor(watch, key.symbol);
            usleep(200000);
        }
    }
}

void printSpread(const char *name, std::vector<double> figures)
{
    std::sort(figures.begin(), figures.end());
    std::printf(" %s %.1f %.1f %.1f", name, figures.front(), figures[figures.size() / 2],
                figures.back());
}

} // namespace

int main(int argc, char **argv)
{
    int separator = 1;
    while (separator < argc && std::strcmp(argv[separator], "--") != 0)
        ++separator;
    if (separator + 1 >= argc) {
        std::fprintf(stderr, "usage: windowclock STEP... -- PROGRAM [ARGUMENT...]\n");
        return 2;
    }
    Watch watch;
    watch.display = XOpenDisplay(nullptr);
    if (!watch.display)
        fail("no X display");
    int damageErrors = 0;
    int testEvents = 0;
    int testErrors = 0;
    int major = 0;
    int minor = 0;
    if (!XDamageQueryExtension(watch.display, &watch.damageEvents, &damageErrors) ||
        !XTestQueryExtension(watch.display, &testEvents, &testErrors, &major, &minor))
        fail("the display lacks XDamage or XTest");
    XSelectInput(watch.display, DefaultRootWindow(watch.display), SubstructureNotifyMask);
    XSync(watch.display, False);

    const double startedMs = nowMs();
    program = fork();
    if (program == 0) {
        dup2(2, 1); // this tool's output is its figures alone
        execvp(argv[separator + 1], argv + separator + 1);
        _exit(127);
    }
    if (program < 0)
        fail("cannot start the program");

    for (int i = 1; i < separator; ++i) {
        const std::string step = argv[i];
        const double deadline = nowMs() + stepTimeoutMs;
        if (step.rfind("shown=", 0) == 0) {
            const std::string title = step.substr(6);
            if (!waitFor(
                    watch, [&] { return watch.window != 0; }, deadline))
                fail("no window mapped");
            bool shown = false;
            while (!shown) {
                watch.updated = false;
                if (!waitFor(
                        watch, [&] { return watch.updated; }, deadline))
                    fail("no text shown under the title " + title + "; the title is " +
                         watch.title);
                // The updates that came meanwhile, before the look at the pixels.
                while (XPending(watch.display) > 0) {
                    XEvent event;
                    XNextEvent(watch.display, &event);
                    handle(watch, event);
                }
                shown = watch.title.find(title) != std::string::npos && showsText(watch);
            }
            std::printf("shown %.1f\n", watch.lastUpdateMs - startedMs);
            XSetInputFocus(watch.display, watch.window, RevertToParent, CurrentTime);
            XSync(watch.display, False);
        } else if (step.rfind("send=", 0) == 0) {
            sendKeys(watch, parseKeys(step.substr(5)));
        } else if (step.rfind("keys=", 0) == 0) {
            sendKeys(watch, parseKeys(step.substr(5)));
            waitUntilQuiet(watch);
        } else if (step.rfind("time=", 0) == 0) {
            const size_t times = step.rfind('*');
            const std::string names =
                step.substr(5, times == std::string::npos ? std::string::npos : times - 5);
            const int count = times == std::string::npos ? 1 : std::atoi(step.c_str() + times + 1);
            const std::vector<Key> keys = parseKeys(names);
            prepareKeys(watch, keys);
            std::vector<double> first;
            std::vector<double> last;
            for (int run = 0; run < std::max(count, 1); ++run) {
                waitUntilQuiet(watch);
                watch.updated = false;
                const double sentMs = nowMs();
                sendKeys(watch, keys);
                if (!waitFor(
                        watch, [&] { return watch.updated; }, nowMs() + stepTimeoutMs))
                    fail("no update after " + names);
                first.push_back(watch.lastUpdateMs - sentMs);
                waitUntilQuiet(watch);
                last.push_back(watch.lastUpdateMs - sentMs);
            }
            std::printf("time %s", names.c_str());
            printSpread("first", first);
            printSpread("last", last);
            std::printf("\n");
        } else if (step.rfind("mark=", 0) == 0) {
            const std::vector<Key> keys = parseKeys(step.substr(5));
            prepareKeys(watch, keys);
            const auto marked = [&] { return watch.title.find('*') != std::string::npos; };
            int sends = 0;
            while (!marked()) {
                if (nowMs() >= deadline)
                    fail("the title never showed a change: " + watch.title);
                sendKeys(watch, keys);
                ++sends;
                waitFor(watch, marked, std::min(deadline, nowMs() + 50));
            }
            std::printf("marked %.1f sends %d\n", nowMs() - startedMs, sends);
        } else if (step == "marked") {
            if (!waitFor(
                    watch, [&] { return watch.title.find('*') != std::string::npos; }, deadline))
                fail("the title never showed a change: " + watch.title);
            std::printf("marked %.1f\n", nowMs() - startedMs);
        } else {
            fail("no step " + step);
        }
        std::fflush(stdout);
        int status = 0;
        if (waitpid(program, &status, WNOHANG) == program)
            fail("the program ended during " + step);
    }
    kill(program, SIGKILL);
    waitpid(program, nullptr, 0);
    program = 0;
    XCloseDisplay(watch.display);
    return 0;
}
