// SPDX-FileCopyrightText: 2027 the Dunmarrow developers
// SPDX-License-Identifier: MIT

// Preloaded into the game by the test of how soon a press shows. It writes,
// one line each, in the order the game's own thread met them, to the file
// DUNMARROW_FRAME_LOG names:
//   "left" / "right"  the game took that arrow's key-down event off its queue
//   "tick"            the game took a timer event off its queue
//   "frame X"         the game flipped a frame whose red block on the row
//                     DUNMARROW_FRAME_LOG_ROW starts at column X ("-": none)
//   "forgot"          see below
// An event is queued after the keyboard state has taken the key, so the
// first tick after a "left" or "right" line reads the key held. The tick
// just before it may read it too: its timer event can be queued before the
// key's and still be taken after the state has the key.
//
// Once a frame shows the box moved after a press (from where it stood the
// frame before the last, so that a tick which read the key before its event
// was taken counts), the held keys are forgotten, as the game itself does
// when its window loses the focus: the box moves one step however late the
// test's own release comes.
#define ALLEGRO_UNSTABLE // al_clear_keyboard_state

#include "presentation/scene.h"

#include <allegro5/allegro.h>

#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>

namespace {

struct frame_log {
    std::FILE* file = nullptr;
    int row = -1;
    int edge_at_press = -2; // -2: no press waiting to show
    int last_edge = -1;
    int edge_before = -1; // in the frame before the last
};

frame_log& log_file() {
    static frame_log log = [] {
        frame_log opened;
        if (const char* path = std::getenv("DUNMARROW_FRAME_LOG")) {
            opened.file = std::fopen(path, "w");
        }
        if (const char* row = std::getenv("DUNMARROW_FRAME_LOG_ROW")) {
            opened.row = std::atoi(row);
        }
        return opened;
    }();
    return log;
}

void write_line(const frame_log& log, const char* line) {
    if (log.file != nullptr) {
        std::fprintf(log.file, "%s\n", line);
        std::fflush(log.file);
    }
}

// The first column of the box's red on the log's row of the frame about to
// be flipped, or -1.
int red_edge(int row) {
    ALLEGRO_BITMAP* buffer = al_get_backbuffer(al_get_current_display());
    if (row < 0 || row >= al_get_bitmap_height(buffer)) {
        return -1;
    }
    const int width = al_get_bitmap_width(buffer);
    ALLEGRO_LOCKED_REGION* pixels = al_lock_bitmap_region(
        buffer, 0, row, width, 1, ALLEGRO_PIXEL_FORMAT_ABGR_8888_LE, ALLEGRO_LOCK_READONLY);
    if (pixels == nullptr) {
        return -1;
    }
    const auto* rgba = static_cast<const unsigned char*>(pixels->data);
    int edge = -1;
    for (int x = 0; x < width && edge < 0; ++x) {
        const unsigned char* p = rgba + 4 * x;
        if (p[0] == player_red.r && p[1] == player_red.g && p[2] == player_red.b) {
            edge = x;
        }
    }
    al_unlock_bitmap(buffer);
    return edge;
}

void forget_once_moved(frame_log& log) {
    if (log.edge_at_press != -2 && log.last_edge != log.edge_at_press) {
        al_clear_keyboard_state(nullptr);
        write_line(log, "forgot");
        log.edge_at_press = -2;
    }
}

} // namespace

extern "C" void al_wait_for_event(ALLEGRO_EVENT_QUEUE* queue, ALLEGRO_EVENT* event) {
    static const auto library_wait =
        reinterpret_cast<void (*)(ALLEGRO_EVENT_QUEUE*, ALLEGRO_EVENT*)>(
            dlsym(RTLD_NEXT, "al_wait_for_event"));
    library_wait(queue, event);
    frame_log& log = log_file();
    if (event->type == ALLEGRO_EVENT_TIMER) {
        write_line(log, "tick");
    } else if (event->type == ALLEGRO_EVENT_KEY_DOWN &&
               (event->keyboard.keycode == ALLEGRO_KEY_LEFT ||
                event->keyboard.keycode == ALLEGRO_KEY_RIGHT)) {
        write_line(log, event->keyboard.keycode == ALLEGRO_KEY_LEFT ? "left" : "right");
        log.edge_at_press = log.edge_before;
        forget_once_moved(log);
    }
}

extern "C" void al_flip_display() {
    static const auto library_flip =
        reinterpret_cast<void (*)()>(dlsym(RTLD_NEXT, "al_flip_display"));
    frame_log& log = log_file();
    log.edge_before = log.last_edge;
    log.last_edge = red_edge(log.row);
    char line[32] = "frame -";
    if (log.last_edge >= 0) {
        std::snprintf(line, sizeof line, "frame %d", log.last_edge);
    }
    write_line(log, line);
    forget_once_moved(log);
    library_flip();
}
