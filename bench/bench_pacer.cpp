// The frame pacer under a real display: frames at 60 per second, each taking events,
// drawing the sky and presenting, and the intervals between successive returns of
// clock_tick. Without DISPLAY it falls back to SDL's dummy video driver and says so.
//
//   xvfb-run -a bench_pacer [frames]
#include "bench_setup.h"
#include "platform/clock.h"
#include "platform/draw.h"
#include "platform/events.h"
#include "platform/window.h"
#include "shell/assets.h"
#include "shell/quit.h"
#include "shell/settings.h"
#include "shell/startup.h"

#include <SDL2/SDL.h>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>
#include <vector>

int main(int argc, char** argv) {
    const char* display = std::getenv("DISPLAY");
    if (!enter_source_tree(display == nullptr || *display == '\0')) {
        return 1;
    }
    int frames = argc > 1 ? std::max(10, std::atoi(argv[1])) : 600;
    start_up();

    double to_ms = 1000.0 / double(SDL_GetPerformanceFrequency());
    std::vector<SDL_Event> batch;
    std::vector<double> intervals;
    clock_tick(FPS);
    Uint64 previous = SDL_GetPerformanceCounter();
    for (int frame = 0; frame < frames; ++frame) {
        take_events(batch);
        draw_background(sky_image);
        present_frame();
        clock_tick(FPS);
        Uint64 now = SDL_GetPerformanceCounter();
        intervals.push_back(double(now - previous) * to_ms);
        previous = now;
    }
    std::sort(intervals.begin(), intervals.end());

    std::printf("Plumadrift pacer, clock_tick(%d), video driver %s%s\n", FPS,
                SDL_GetCurrentVideoDriver(),
                display == nullptr || *display == '\0' ? " (no DISPLAY: not a real X server)" : "");
    std::printf("each frame: take events, draw the sky, present, tick\n");
    std::printf("intervals between tick returns: %zu\n", intervals.size());
    std::printf("  median  %8.3f ms   target period %.3f ms\n", percentile(intervals, 50),
                1000.0 / FPS);
    std::printf("  1st     %8.3f ms\n", percentile(intervals, 1));
    std::printf("  99th    %8.3f ms\n", percentile(intervals, 99));
    std::printf("  min     %8.3f ms\n", intervals.front());
    std::printf("  max     %8.3f ms\n", intervals.back());
    release_media();
    return 0;
}
