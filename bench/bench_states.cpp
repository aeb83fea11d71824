// The in-process half of the idle-cost benchmark; bench/bench_states.py runs it next to the
// game under a private X server and prints everything together. Six modes:
//
//   bench_states overshoot [samples]   how late a sleep to an absolute deadline on the
//                                      monotonic clock wakes, for three lengths of sleep
//   bench_states frames [passes]       CPU time of one frame of play, of a paused frame and
//                                      of presenting, on the display in DISPLAY
//   bench_states gaps [samples]        CPU time of drawing the sky after the thread has spun
//                                      on the clock for 0, 1, 4 or 16.7 ms since the last one
//   bench_states play ROUND FRAMES     frames of play at 60 per second, as the round loop
//                                      runs them, with the round held at its full quotas (the
//                                      2 clouds of round 1 in view, as the game shows them
//                                      most of the time); prints "ready" once started up,
//                                      then after the last frame the pacer's intervals
//                                      "whole" after FRAMES presents every frame whole, as
//                                      before only the changed areas were presented, and
//                                      "fullscreen" makes the window fullscreen first
//   bench_states pause FRAMES          paused frames of round 1 at 30 per second, likewise,
//                                      with "whole" and "fullscreen" as for play
//   bench_states idle SCREEN [pad]     the main menu (SCREEN "menu"), the rules screen
//                                      ("rules") or the win screen ("message") as the game
//                                      runs them, with its own wait, and with "pad" a virtual
//                                      pad plugged in, which the game opens as any pad (a
//                                      real one cannot be had here); prints "ready" once
//                                      started up and runs until a close request, which
//                                      SIGTERM gives
#include "bench_rounds.h"
#include "bench_setup.h"
#include "platform/clock.h"
#include "platform/draw.h"
#include "platform/events.h"
#include "platform/window.h"
#include "play/round.h"
#include "screens/menu.h"
#include "screens/task.h"
#include "shell/assets.h"
#include "shell/quit.h"
#include "shell/settings.h"
#include "shell/startup.h"
#include "shell/state.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <time.h>
#include <vector>

static double clock_us(clockid_t clock) {
    timespec now;
    clock_gettime(clock, &now);
    return double(now.tv_sec) * 1e6 + double(now.tv_nsec) / 1e3;
}

static void print_distribution(const char* what, std::vector<double>& values, const char* unit) {
    std::sort(values.begin(), values.end());
    std::printf("%-22s median %8.3f  1st %8.3f  90th %8.3f  99th %8.3f  max %8.3f %s\n", what,
                percentile(values, 50), percentile(values, 1), percentile(values, 90),
                percentile(values, 99), values.back(), unit);
}

static int overshoot(int samples) {
    std::printf("sleep to an absolute deadline, clock_nanosleep(CLOCK_MONOTONIC, "
                "TIMER_ABSTIME); lateness of the wake-up, %d samples each\n",
                samples);
    for (int length_us : {1000, 4000, 15000}) {
        std::vector<double> late;
        for (int i = 0; i < samples; ++i) {
            double deadline_us = clock_us(CLOCK_MONOTONIC) + length_us;
            int64_t deadline_ns = int64_t(deadline_us * 1000);
            timespec deadline = {time_t(deadline_ns / 1'000'000'000),
                                 long(deadline_ns % 1'000'000'000)};
            clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &deadline, nullptr);
            late.push_back(clock_us(CLOCK_MONOTONIC) - deadline_us);
        }
        char what[32];
        std::snprintf(what, sizeof what, "  sleep of %2d ms", length_us / 1000);
        print_distribution(what, late, "us late");
    }
    return 0;
}

// One frame of play as play_round runs it, short of presenting and pacing; the round starts
// again from the same state every frame, so it never ends.
static void frame_of_play(Round& round, const Round& start, std::vector<SDL_Event>& batch) {
    round = start;
    draw_background(sky_image);
    draw_hud(round.round_number);
    top_up_obstacles(round, random_numbers);
    top_up_birds(round, random_numbers);
    take_events(batch);
    handle_play_events(batch);
    advance_round(round, {false, false}, random_numbers);
    draw_world(round);
}

// A paused frame as play_round runs it, short of presenting and pacing; like a frame of
// play, it starts again from the same state, whose lists the top-ups would otherwise fill.
static void paused_frame(Round& round, const Round& start, std::vector<SDL_Event>& batch) {
    round = start;
    draw_background(sky_image);
    draw_hud(round.round_number);
    top_up_obstacles(round, random_numbers);
    top_up_birds(round, random_numbers);
    take_events(batch);
    draw_paused_frame();
}

// The median of the thread's CPU time per pass, in microseconds, for each kind of pass;
// the kinds take turns so that a change of the machine's load falls on all of them alike.
static int frames(int passes) {
    const Round round_1 = round_at(1, true);
    const Round round_10 = round_at(10, true);
    Round round{};
    std::vector<SDL_Event> batch;
    std::vector<double> cpu[4];
    for (int pass = 0; pass < passes; ++pass) {
        for (int kind = 0; kind < 4; ++kind) {
            double before = clock_us(CLOCK_THREAD_CPUTIME_ID);
            if (kind == 0) {
                frame_of_play(round, round_1, batch);
            } else if (kind == 1) {
                frame_of_play(round, round_10, batch);
            } else if (kind == 2) {
                paused_frame(round, round_1, batch);
            } else {
                present_frame();
            }
            cpu[kind].push_back(clock_us(CLOCK_THREAD_CPUTIME_ID) - before);
        }
    }
    const char* names[] = {"frame_round_1", "frame_round_10", "frame_paused", "present"};
    std::printf("in-process CPU time per pass, video driver %s, %d passes each\n",
                SDL_GetCurrentVideoDriver(), passes);
    for (int kind = 0; kind < 4; ++kind) {
        std::sort(cpu[kind].begin(), cpu[kind].end());
        std::printf("%s %.1f us\n", names[kind], percentile(cpu[kind], 50));
    }
    return 0;
}

// The sky drawn after a gap in which the thread spins on the clock and never sleeps: the
// copy's cost then shows what the time between two frames alone does to it, with no sleep,
// no other drawing and no presenting in between.
static int gaps(int samples) {
    std::printf("draw_background(sky_image) after a gap spun on the clock, CPU time, %d samples "
                "each\n",
                samples);
    for (double gap_us : {0.0, 1000.0, 4000.0, 1e6 / FPS}) {
        std::vector<double> cpu;
        for (int i = 0; i < samples; ++i) {
            double start = clock_us(CLOCK_MONOTONIC);
            while (clock_us(CLOCK_MONOTONIC) - start < gap_us) {
            }
            double before = clock_us(CLOCK_THREAD_CPUTIME_ID);
            draw_background(sky_image);
            cpu.push_back(clock_us(CLOCK_THREAD_CPUTIME_ID) - before);
        }
        char what[40];
        std::snprintf(what, sizeof what, "  gap of %5.1f ms", gap_us / 1000);
        print_distribution(what, cpu, "us");
    }
    return 0;
}

// Frames as play_round runs them, playing or paused, at the loop's own rate for each, with
// the main thread's CPU time split into the frame's work, presenting and the pacer's tick.
static int paced(int round_number, bool is_paused, int count) {
    const Round start = round_at(round_number, true);
    int rate = is_paused ? FPS / 2 : FPS;
    Round round{};
    std::vector<SDL_Event> batch;
    std::vector<double> intervals;
    RECORD_NUMBER = 49;
    std::printf("ready\n");
    std::fflush(stdout);
    clock_tick(rate);
    double previous = clock_us(CLOCK_MONOTONIC);
    // The main thread's CPU time in each part of the frame, summed over all frames.
    double work_us = 0;
    double present_us = 0;
    double tick_us = 0;
    for (int frame = 0; frame < count; ++frame) {
        double before = clock_us(CLOCK_THREAD_CPUTIME_ID);
        if (is_paused) {
            paused_frame(round, start, batch);
        } else {
            // The round goes on from frame to frame, as in the game, so that each frame
            // shows the motion of one; every second it starts again, long before a cloud
            // could reach Vexlo.
            const Round going_on = frame % FPS == 0 ? start : round;
            frame_of_play(round, going_on, batch);
        }
        double drawn = clock_us(CLOCK_THREAD_CPUTIME_ID);
        present_frame();
        double presented = clock_us(CLOCK_THREAD_CPUTIME_ID);
        clock_tick(rate);
        double ticked = clock_us(CLOCK_THREAD_CPUTIME_ID);
        work_us += drawn - before;
        present_us += presented - drawn;
        tick_us += ticked - presented;
        double now = clock_us(CLOCK_MONOTONIC);
        intervals.push_back((now - previous) / 1000);
        previous = now;
    }
    std::printf("pacer, clock_tick(%d), %zu intervals between tick returns, period %.3f ms\n", rate,
                intervals.size(), 1000.0 / rate);
    print_distribution("  intervals", intervals, "ms");
    std::printf("  main thread's CPU time per frame, mean: frame work %.1f us, present %.1f us, "
                "tick %.1f us\n",
                work_us / count, present_us / count, tick_us / count);
    return 0;
}

// A pad at rest, plugged in before the screen's first batch; SDL's game controllers take a
// virtual joystick of the game controller type for a pad with the standard mapping.
static bool plug_in_pad() {
    SDL_VirtualJoystickDesc desc{};
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    desc.naxes = SDL_CONTROLLER_AXIS_MAX;
    desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
    desc.name = "bench pad";
    if (SDL_JoystickAttachVirtualEx(&desc) < 0) {
        std::fprintf(stderr, "bench_states: cannot plug in a virtual pad: %s\n", SDL_GetError());
        return false;
    }
    return true;
}

// Makes the window fullscreen and presents frames of the round until the window manager has
// given it the whole screen, so that measuring starts at that size.
static void go_fullscreen(int round_number) {
    toggle_fullscreen();
    const Round start = round_at(round_number, true);
    Round round{};
    std::vector<SDL_Event> batch;
    for (int frame = 0; frame < 60; ++frame) {
        frame_of_play(round, start, batch);
        present_frame();
        SDL_Delay(1000 / FPS);
    }
}

[[noreturn]] static void idle(const char* screen) {
    std::printf("ready\n");
    std::fflush(stdout);
    for (;;) {
        if (std::strcmp(screen, "rules") == 0) {
            draw_task();
        } else if (std::strcmp(screen, "message") == 0) {
            draw_message("You win!", "Get ready for round 2. Press any key to continue.",
                         next_round_image);
        } else {
            menu::main();
        }
    }
}

int main(int argc, char** argv) {
    const char* mode = argc > 1 ? argv[1] : "";
    if (std::strcmp(mode, "overshoot") == 0) {
        return overshoot(argc > 2 ? std::max(10, std::atoi(argv[2])) : 300);
    }
    bool is_frames = std::strcmp(mode, "frames") == 0;
    bool is_gaps = std::strcmp(mode, "gaps") == 0;
    bool is_play = std::strcmp(mode, "play") == 0 && argc > 3;
    bool is_pause = std::strcmp(mode, "pause") == 0 && argc > 2;
    bool is_idle = std::strcmp(mode, "idle") == 0 && argc > 2;
    if (!is_frames && !is_gaps && !is_play && !is_pause && !is_idle) {
        std::fprintf(stderr, "usage: bench_states overshoot [samples] | frames [passes] | "
                             "gaps [samples] | play ROUND FRAMES [whole] [fullscreen] | pause "
                             "FRAMES [whole] [fullscreen] | "
                             "idle menu|rules|message [pad]\n");
        return 2;
    }
    if (!enter_source_tree(false)) {
        return 1;
    }
    start_up();
    if (is_idle) {
        if (argc > 3 && std::strcmp(argv[3], "pad") == 0 && !plug_in_pad()) {
            return 1;
        }
        idle(argv[2]);
    }
    // After the round and the frames of play, or after the frames of a pause.
    for (int extra = is_play ? 4 : 3; (is_play || is_pause) && extra < argc; ++extra) {
        if (std::strcmp(argv[extra], "whole") == 0) {
            present_whole_frames = true;
        } else if (std::strcmp(argv[extra], "fullscreen") == 0) {
            go_fullscreen(is_play ? std::max(1, std::atoi(argv[2])) : 1);
        }
    }
    int samples = argc > 2 ? std::max(10, std::atoi(argv[2])) : 300;
    int status = is_frames  ? frames(samples)
                 : is_gaps  ? gaps(samples)
                 : is_pause ? paced(1, true, std::atoi(argv[2]))
                            : paced(std::max(1, std::atoi(argv[2])), false, std::atoi(argv[3]));
    release_media();
    return status;
}
