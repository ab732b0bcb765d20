// A stand-in gamepad for the desktop tests, loaded into the game with
// LD_PRELOAD. The joystick driver opens /dev/input/js0; this library hands it
// a FIFO instead (its path in VELTRANO_PAD_EVENTS) and answers the driver's
// questions about the device: a pad with two axes and eight buttons. The test
// writes the Linux joystick events (struct js_event, 8 bytes each) into the
// FIFO; the driver selects on it and reads them as from the real device.
// tests/desktop_pad_lib.sh is the shell side.
//
// Without VELTRANO_PAD_EVENTS every call goes on unchanged. Other joystick
// devices (js1, ...) are reported missing, so the stand-in is the only pad.

#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <linux/joystick.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdarg>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

constexpr unsigned char STANDIN_AXES = 2;
constexpr unsigned char STANDIN_BUTTONS = 8;
const char STANDIN_NAME[] = "Veltrano stand-in pad";

// The descriptor the driver holds for the pad, -1 while it has none.
int pad_fd = -1;

template <typename F> F next_symbol(F, const char *name)
{
    return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

bool is_joystick_device(const char *path, bool &first)
{
    const char *prefixes[] = {"/dev/input/js", "/dev/js"};
    for (const char *prefix : prefixes) {
        size_t n = std::strlen(prefix);
        if (std::strncmp(path, prefix, n) == 0 && path[n] >= '0' && path[n] <= '9') {
            first = std::strcmp(path + n, "0") == 0;
            return true;
        }
    }
    return false;
}

int open_device(const char *path, int flags, mode_t mode, bool &handled)
{
    const char *fifo = std::getenv("VELTRANO_PAD_EVENTS");
    bool first = false;
    handled = fifo && *fifo && path && is_joystick_device(path, first);
    if (!handled)
        return -1;
    if (!first) {
        errno = ENOENT;
        return -1;
    }
    // Read and write: the FIFO always has a writer then, so the driver never
    // sees an end of file between the test's writes.
    static auto real_open = next_symbol(&open, "open");
    int fd = real_open(fifo, O_RDWR | (flags & (O_NONBLOCK | O_CLOEXEC)), mode);
    if (fd >= 0)
        pad_fd = fd;
    return fd;
}

} // namespace

extern "C" {

int open(const char *path, int flags, ...)
{
    mode_t mode = 0;
    if (flags & (O_CREAT | O_TMPFILE)) {
        va_list args;
        va_start(args, flags);
        mode = va_arg(args, mode_t);
        va_end(args);
    }
    bool handled;
    int fd = open_device(path, flags, mode, handled);
    if (handled)
        return fd;
    static auto real_open = next_symbol(&open, "open");
    return real_open(path, flags, mode);
}

int open64(const char *path, int flags, ...)
{
    mode_t mode = 0;
    if (flags & (O_CREAT | O_TMPFILE)) {
        va_list args;
        va_start(args, flags);
        mode = va_arg(args, mode_t);
        va_end(args);
    }
    bool handled;
    int fd = open_device(path, flags, mode, handled);
    if (handled)
        return fd;
    static auto real_open64 = next_symbol(&open64, "open64");
    return real_open64(path, flags, mode);
}

int ioctl(int fd, unsigned long request, ...)
{
    va_list args;
    va_start(args, request);
    void *arg = va_arg(args, void *);
    va_end(args);
    if (fd == pad_fd && pad_fd >= 0) {
        switch (request) {
        case JSIOCGVERSION:
            *static_cast<std::uint32_t *>(arg) = JS_VERSION;
            return 0;
        case JSIOCGAXES:
            *static_cast<unsigned char *>(arg) = STANDIN_AXES;
            return 0;
        case JSIOCGBUTTONS:
            *static_cast<unsigned char *>(arg) = STANDIN_BUTTONS;
            return 0;
        default:
            break;
        }
        if (_IOC_TYPE(request) == 'j' && _IOC_NR(request) == _IOC_NR(JSIOCGNAME(0)) &&
            _IOC_DIR(request) == _IOC_READ) {
            size_t room = _IOC_SIZE(request);
            size_t n = std::min(room, sizeof STANDIN_NAME);
            std::memcpy(arg, STANDIN_NAME, n);
            return static_cast<int>(n);
        }
        errno = EINVAL;
        return -1;
    }
    static auto real_ioctl = next_symbol(&ioctl, "ioctl");
    return real_ioctl(fd, request, arg);
}

int close(int fd)
{
    if (fd == pad_fd)
        pad_fd = -1;
    static auto real_close = next_symbol(&close, "close");
    return real_close(fd);
}

} // extern "C"
