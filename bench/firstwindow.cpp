/*
 * Measures another program from outside, through the X server and /proc. It subscribes to the root
 * window's map events before forking, so even the earliest window is seen, and starts the clock
 * just before the fork. The parent then alternates between checking that the child still lives and
 * draining X events, until a title matches or the deadline passes. Peak memory has to be read
 * before the child is ended, because its /proc entry goes with it.
 */
#include <xcb/xcb.h>

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <thread>

// Starts a program on the X server in DISPLAY and prints how long it took until the server
// mapped a top-level window of the given title, then, a moment later, the program's peak
// resident memory (VmHWM); then ends the program.
//
//   firstwindow TITLE SETTLE_MS program [args ...]
//   -> startup_us=123456 vmhwm_kib=45678

namespace {

using Clock = std::chrono::steady_clock;

// xcb hands out replies and events from malloc, so they must go back through free, not delete.
struct FreeDeleter {
  void operator()(void* p) const { std::free(p); }
};
template <typename T>
using XcbReply = std::unique_ptr<T, FreeDeleter>;

xcb_atom_t Atom(xcb_connection_t* conn, const char* name) {
  // The 0 asks the server to create the atom if it does not exist yet, so the name is usable
  // before any client has used it.
  const XcbReply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(
      conn, xcb_intern_atom(conn, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr));
  return reply ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
}

std::string Property(xcb_connection_t* conn, xcb_window_t window, xcb_atom_t name,
                     xcb_atom_t type) {
  // The length counts 32-bit units, so up to 16,384 bytes of the property are fetched.
  const XcbReply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
      conn, xcb_get_property(conn, 0, window, name, type, 0, 4096), nullptr));
  if (!reply) return {};
  const auto* text = static_cast<const char*>(xcb_get_property_value(reply.get()));
  // The value carries no terminating NUL, hence the explicit length. A property that is missing or
  // of another type comes back with length 0, giving an empty string.
  return std::string(text, static_cast<std::size_t>(xcb_get_property_value_length(reply.get())));
}

long PeakResidentKiB(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line)) {
    // strtol skips the blanks after the six-character label and stops at the unit: "VmHWM:   45678
    // kB" gives 45678.
    if (line.rfind("VmHWM:", 0) == 0) return std::strtol(line.c_str() + 6, nullptr, 10);
  }
  return -1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: firstwindow TITLE SETTLE_MS program [args ...]\n");
    return 2;
  }
  const std::string title = argv[1];
  const int settleMs = std::atoi(argv[2]);

  int screenNumber = 0;
  xcb_connection_t* conn = xcb_connect(nullptr, &screenNumber);
  if (xcb_connection_has_error(conn)) {
    std::fprintf(stderr, "firstwindow: cannot connect to the X server\n");
    return 2;
  }
  xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(conn));
  // The screen number comes from DISPLAY: ":0.1" steps once, to the second screen.
  for (int i = 0; i < screenNumber; ++i) xcb_screen_next(&screens);
  const xcb_window_t root = screens.data->root;
  // Every map of a child of the root comes to us: a top-level window being shown.
  const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
  xcb_change_window_attributes(conn, root, XCB_CW_EVENT_MASK, &mask);
  const xcb_atom_t netWmName = Atom(conn, "_NET_WM_NAME");
  const xcb_atom_t utf8 = Atom(conn, "UTF8_STRING");
  xcb_flush(conn);

  const Clock::time_point start = Clock::now();
  const pid_t pid = fork();
  if (pid < 0) return 2;
  if (pid == 0) {
    // Closes only the child's copy of the socket, so the measured program does not inherit it; the
    // parent's connection stays open.
    close(xcb_get_file_descriptor(conn));
    execvp(argv[3], argv + 3);
    std::perror("firstwindow: exec");
    // Reached only when exec fails. _exit leaves the stdio buffers and exit handlers copied from
    // the parent alone.
    _exit(127);
  }

  const Clock::time_point deadline = start + std::chrono::seconds(60);
  long shownUs = -1;
  while (shownUs < 0 && Clock::now() < deadline) {
    // Without this check a program that dies early would be waited for until the deadline.
    if (waitpid(pid, nullptr, WNOHANG) == pid) {
      std::fprintf(stderr, "firstwindow: %s ended before it showed a window\n", argv[3]);
      return 1;
    }
    pollfd fd{xcb_get_file_descriptor(conn), POLLIN, 0};
    // An event ends the wait at once, so the 50 ms limits only how late an exit or the deadline is
    // noticed.
    poll(&fd, 1, 50);
    // Drained until empty: waiting for a property reply can leave events in xcb's own queue, where
    // poll on the socket would not see them.
    while (xcb_generic_event_t* event = xcb_poll_for_event(conn)) {
      const XcbReply<xcb_generic_event_t> owned(event);
      // The top bit marks events sent by another client; masking it off leaves the type, so 147
      // becomes 19.
      if ((event->response_type & 0x7f) != XCB_MAP_NOTIFY) continue;
      const auto* map = reinterpret_cast<const xcb_map_notify_event_t*>(event);
      if (map->override_redirect) continue;  // menus, tooltips
      // Taken before the title is fetched, so those round trips are not added to the start-up
      // time.
      const Clock::time_point mapped = Clock::now();
      std::string name = Property(conn, map->window, netWmName, utf8);
      if (name.empty()) name = Property(conn, map->window, XCB_ATOM_WM_NAME, XCB_ATOM_STRING);
      if (name == title) {
        shownUs = static_cast<long>(
            std::chrono::duration_cast<std::chrono::microseconds>(mapped - start).count());
        break;
      }
    }
    if (xcb_connection_has_error(conn)) break;
  }

  long peakKiB = -1;
  if (shownUs >= 0) {
    std::this_thread::sleep_for(std::chrono::milliseconds(settleMs));
    peakKiB = PeakResidentKiB(pid);
  }
  kill(pid, SIGTERM);
  waitpid(pid, nullptr, 0);
  xcb_disconnect(conn);
  if (shownUs < 0) {
    std::fprintf(stderr, "firstwindow: no window titled \"%s\" within 60 s\n", title.c_str());
    return 1;
  }
  std::printf("startup_us=%ld vmhwm_kib=%ld\n", shownUs, peakKiB);
  return 0;
}
