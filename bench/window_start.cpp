/* Times programs from exec to their first window mapped on the X display,
 * alternately, and prints each one's median and the median ratio of each
 * program to the first. Run under an X server with a window manager (the
 * frame that the manager maps is the window becoming visible); each program
 * is ended with SIGTERM once its window is up.
 *   window_start RUNS PROGRAM [PROGRAM...]   (a program: one word, no args) */
#include <X11/Xlib.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

static double now_ms() {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

static double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const std::size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

/* One start of program: milliseconds from fork to the first MapNotify of a
 * child of the root window. */
static double one_start(Display* d, const char* program) {
  XSync(d, True); /* drop what came before */
  const double t0 = now_ms();
  const pid_t pid = fork();
  if (pid == 0) {
    execlp(program, program, static_cast<char*>(nullptr));
    perror(program);
    _exit(127);
  }
  double ms = -1;
  for (;;) {
    XEvent e;
    XNextEvent(d, &e);
    if (e.type == MapNotify && e.xmap.event == DefaultRootWindow(d) && !e.xmap.override_redirect) {
      ms = now_ms() - t0;
      break;
    }
  }
  kill(pid, SIGTERM);
  waitpid(pid, NULL, 0);
  usleep(100000); /* the manager settles before the next start */
  return ms;
}

int main(int argc, char** argv) {
  if (argc < 3) {
    fprintf(stderr, "usage: window_start RUNS PROGRAM [PROGRAM...]\n");
    return 2;
  }
  const int runs = atoi(argv[1]);
  const int programs = argc - 2;
  Display* d = XOpenDisplay(nullptr);
  if (d == nullptr) {
    fprintf(stderr, "no X display\n");
    return 1;
  }
  XSelectInput(d, DefaultRootWindow(d), SubstructureNotifyMask);
  std::vector<std::vector<double>> ms(static_cast<std::size_t>(programs));
  for (int p = 0; p < programs; ++p) one_start(d, argv[2 + p]); /* warm the caches */
  for (int r = 0; r < runs; ++r)
    for (int p = 0; p < programs; ++p) ms[static_cast<std::size_t>(p)].push_back(one_start(d, argv[2 + p]));
  for (std::size_t p = 0; p < ms.size(); ++p) {
    std::vector<double> ratio;
    for (int r = 0; r < runs; ++r)
      ratio.push_back(ms[p][static_cast<std::size_t>(r)] / ms[0][static_cast<std::size_t>(r)]);
    std::printf("%-40s median %.1f ms, ratio to the first %.3f (median of %d pairs)\n", argv[2 + p], median(ms[p]),
                median(ratio), runs);
  }
  XCloseDisplay(d);
  return 0;
}
