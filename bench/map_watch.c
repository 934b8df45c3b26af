/* Starts a program and prints the milliseconds from just before its start to
 * the moment the X server maps its first top-level window, then ends it.
 *
 *   map-watch TIMEOUT_SECONDS PROGRAM [ARG...]
 *
 * The watcher listens on the root window before the program starts, so no map
 * is missed and no polling interval is added to the time. Menus, tooltips and
 * other override-redirect windows do not count. Exit status 0 with the time on
 * standard output; 1 when no window came within the time-out or the program
 * ended first. */
#define _POSIX_C_SOURCE 200809L
#include <xcb/xcb.h>

#include <poll.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

static double nowMs(void)
{
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

static int isTopLevelMap(const xcb_generic_event_t* event, xcb_window_t root)
{
    if ((event->response_type & 0x7f) != XCB_MAP_NOTIFY)
        return 0;
    const xcb_map_notify_event_t* map = (const xcb_map_notify_event_t*)event;
    return map->event == root && !map->override_redirect;
}

static void endChild(pid_t child)
{
    const struct timespec pause = {0, 10 * 1000 * 1000};
    kill(child, SIGTERM);
    for (int i = 0; i < 200; ++i) {
        if (waitpid(child, NULL, WNOHANG) == child)
            return;
        nanosleep(&pause, NULL);
    }
    kill(child, SIGKILL);
    waitpid(child, NULL, 0);
}

int main(int argc, char** argv)
{
    if (argc < 3) {
        fprintf(stderr, "usage: map-watch TIMEOUT_SECONDS PROGRAM [ARG...]\n");
        return 2;
    }
    const double timeoutMs = atof(argv[1]) * 1e3;
    xcb_connection_t* connection = xcb_connect(NULL, NULL);
    if (xcb_connection_has_error(connection)) {
        fprintf(stderr, "map-watch: cannot open the display\n");
        return 2;
    }
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_void_cookie_t cookie = xcb_change_window_attributes_checked(connection, root, XCB_CW_EVENT_MASK, &mask);
    free(xcb_request_check(connection, cookie));

    const double start = nowMs();
    const pid_t child = fork();
    if (child == 0) {
        close(xcb_get_file_descriptor(connection));
        execvp(argv[2], argv + 2);
        _exit(127);
    }
    if (child < 0) {
        perror("map-watch: fork");
        return 2;
    }

    struct pollfd fd = {xcb_get_file_descriptor(connection), POLLIN, 0};
    for (;;) {
        xcb_generic_event_t* event;
        while ((event = xcb_poll_for_event(connection)) != NULL) {
            const int mapped = isTopLevelMap(event, root);
            free(event);
            if (mapped) {
                printf("%.1f\n", nowMs() - start);
                fflush(stdout);
                endChild(child);
                return 0;
            }
        }
        const double left = start + timeoutMs - nowMs();
        if (left <= 0 || waitpid(child, NULL, WNOHANG) == child || xcb_connection_has_error(connection))
            break;
        poll(&fd, 1, left < 50 ? (int)left + 1 : 50);
    }
    fprintf(stderr, "map-watch: no window from %s\n", argv[2]);
    if (waitpid(child, NULL, WNOHANG) == 0)
        endChild(child);
    return 1;
}
