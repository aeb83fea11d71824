// The pacer's contract and its spin margin.
#include "platform/clock.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>
#include <random>

namespace {

// Every tick returns at least 1/rate second after the previous tick was called; the check
// is a lower bound only, so a busy machine cannot make it fail.
TEST(Pacer, EveryTickWaitsAtLeastItsPeriod) {
    for (int rate : {60, 30, 250}) {
        Uint64 frequency = SDL_GetPerformanceFrequency();
        Uint64 previous_call = SDL_GetPerformanceCounter();
        clock_tick(rate);
        for (int i = 0; i < 12; ++i) {
            Uint64 call = SDL_GetPerformanceCounter();
            clock_tick(rate);
            Uint64 now = SDL_GetPerformanceCounter();
            EXPECT_GE((now - previous_call) * rate, frequency) << "rate " << rate << ", tick " << i;
            previous_call = call;
        }
    }
}

TEST(Pacer, TimeSpentBetweenTicksCountsTowardsThePeriod) {
    Uint64 frequency = SDL_GetPerformanceFrequency();
    clock_tick(20);
    SDL_Delay(60);
    Uint64 before = SDL_GetPerformanceCounter();
    clock_tick(20);
    Uint64 waited = SDL_GetPerformanceCounter() - before;
    EXPECT_LT(waited * 1000, frequency * 5) << "a frame that took longer than 1/20 s is not "
                                               "made to wait again";
}

TEST(PacerMargin, OneSleepMovesItUpForALateWakeAndDownForAWakeInTimeWithinItsBounds) {
    struct Case {
        int64_t margin_ns;
        bool woke_late;
        int64_t expected_ns;
    };
    const Case cases[] = {
        {150'000, true, 156'000},    {150'000, false, 148'000}, {21'000, false, 20'000},
        {20'000, false, 20'000},     {20'000, true, 26'000},    {997'000, true, 1'000'000},
        {1'000'000, false, 998'000},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(next_spin_margin(c.margin_ns, c.woke_late), c.expected_ns)
            << "margin " << c.margin_ns << ", woke late " << c.woke_late;
    }
}

// Sleeps on a given machine wake late by amounts spread evenly over a range; the margin,
// fed whether each wake came after the mark, must settle near the amount that one wake in
// four exceeds, from a start far above or below it.
TEST(PacerMargin, SettlesWhereOneWakeInFourOvershootsIt) {
    struct Machine {
        const char* what;
        int64_t least_late_ns;
        int64_t most_late_ns;
        int64_t start_ns;
    };
    const Machine machines[] = {
        {"desktop", 50'000, 70'000, 150'000},
        {"busy VM", 80'000, 280'000, 150'000},
        {"slow wakes", 400'000, 600'000, 20'000},
    };
    for (const Machine& machine : machines) {
        std::mt19937 rng(7);
        std::uniform_int_distribution<int64_t> lateness(machine.least_late_ns,
                                                        machine.most_late_ns);
        int64_t margin = machine.start_ns;
        int late_wakes = 0;
        const int settle = 2000;
        const int counted = 4000;
        for (int sleep = 0; sleep < settle + counted; ++sleep) {
            bool woke_late = lateness(rng) > margin;
            if (sleep >= settle && woke_late) {
                ++late_wakes;
            }
            margin = next_spin_margin(margin, woke_late);
        }
        int64_t spread = machine.most_late_ns - machine.least_late_ns;
        int64_t seventy_fifth = machine.least_late_ns + spread * 3 / 4;
        EXPECT_NEAR(double(margin), double(seventy_fifth), double(spread) / 10 + 10'000)
            << machine.what;
        EXPECT_NEAR(late_wakes / double(counted), 0.25, 0.04) << machine.what;
    }
}

} // namespace
