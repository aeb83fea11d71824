// Start-up's order, as the files and the soundtrack show it when one file is broken: every
// file of the steps before it has been read, in step order, then the broken one, and nothing
// of a later step; from the effects on, the soundtrack is already playing when start-up
// fails. With nothing broken, every file is read in step order, the face last. Each case runs
// start-up anew, in a child process, on a copy of the assets.
#include "shell/faces.h"
#include "shell/quit.h"
#include "shell/startup.h"

#include <SDL2/SDL_mixer.h>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <string>
#include <sys/inotify.h>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Every file that start-up reads, in the order of its steps: those under the assets
// directory, then the face.
const std::vector<std::string> STEP_ORDER = {"icon.png",
                                             "sounds/soundtrack.mp3",
                                             "sounds/menu_sound.mp3",
                                             "sounds/win.wav",
                                             "sounds/lose.wav",
                                             "vexlo/vexlo1.png",
                                             "vexlo/vexlo2.png",
                                             "bird/bird1.png",
                                             "bird/bird2.png",
                                             "bird/bird3.png",
                                             "bird/bird4.png",
                                             "bird/bird5.png",
                                             "bird/bird6.png",
                                             "bird/bird7.png",
                                             "bird/bird8.png",
                                             "bird/bird9.png",
                                             "bird/bird10.png",
                                             "baloon.png",
                                             "gas/gas1.png",
                                             "gas/gas2.png",
                                             "gas/gas3.png",
                                             "gas/gas4.png",
                                             "main.jpg",
                                             "lose.jpg",
                                             "next_round.jpg",
                                             "sky.png",
                                             "freesansbold.ttf"};

// What the child process records while its start-up runs.
fs::path work;
int watcher = -1;
std::map<int, std::string> watched_folders;
bool soundtrack_halted = false;
bool faces_open = false;

// The files opened under the assets directory, each once, in the order first opened.
std::vector<std::string> opened_files() {
    std::vector<std::string> files;
    alignas(inotify_event) char buffer[16384];
    ssize_t length;
    while ((length = read(watcher, buffer, sizeof buffer)) > 0) {
        for (char* at = buffer; at < buffer + length;) {
            const auto* event = reinterpret_cast<const inotify_event*>(at);
            at += sizeof(inotify_event) + event->len;
            if (event->len == 0 || (event->mask & IN_ISDIR)) {
                continue;
            }
            std::string file = watched_folders[event->wd] + event->name;
            if (std::find(files.begin(), files.end(), file) == files.end()) {
                files.push_back(file);
            }
        }
    }
    return files;
}

// At the child's exit, which the failing step brings about: one line for the test to match.
void report_start_up() {
    std::string line = std::string("start-up ended with the soundtrack ") +
                       (soundtrack_halted ? "playing" : "silent") + "; opened:";
    for (const std::string& file : opened_files()) {
        line += " " + file;
    }
    if (faces_open) {
        line += " freesansbold.ttf";
    }
    std::fprintf(stderr, "%s <end>\n", line.c_str());
    std::error_code ignored;
    fs::remove_all(work, ignored);
}

// Runs start-up from a copy of the assets in which `broken`, unless empty, is an empty file;
// it exits, with status 0 when start-up ends well.
void start_up_with_broken(const std::string& broken) {
    release_media();
    work = fs::temp_directory_path() / ("plumadrift-order-" + std::to_string(getpid()));
    fs::remove_all(work);
    fs::create_directories(work);
    fs::copy(fs::path(PLUMADRIFT_SOURCE_DIR) / "assets", work / "assets",
             fs::copy_options::recursive);
    if (!broken.empty()) {
        std::ofstream(work / "assets" / broken, std::ios::trunc).close();
    }
    if (chdir(work.c_str()) != 0) {
        std::perror("chdir");
        std::abort();
    }
    watcher = inotify_init1(IN_NONBLOCK);
    for (const std::string folder : {"", "sounds", "vexlo", "bird", "gas"}) {
        int descriptor = inotify_add_watch(watcher, (work / "assets" / folder).c_str(), IN_OPEN);
        watched_folders[descriptor] = folder.empty() ? "" : folder + "/";
    }
    // The quit path halts the music first; only music still playing then calls this. The face
    // file is shared with every other test program, which may open it at the same time, so
    // the faces are looked at here, before the quit path closes them: all images load once
    // the music plays, and a face opened before one of them shows in its case.
    Mix_HookMusicFinished([] {
        soundtrack_halted = true;
        faces_open = FONT != nullptr || SMALL_FONT != nullptr;
    });
    std::atexit(report_start_up);
    start_up();
    release_media();
    std::exit(0);
}

std::string as_pattern(const std::string& text) {
    std::string pattern;
    for (char c : text) {
        if (c == '.') {
            pattern += '\\';
        }
        pattern += c;
    }
    return pattern;
}

TEST(StartUpOrder, FilesAreReadInStepOrderAndABrokenOneStopsStartUpThere) {
    struct Case {
        const char* broken;
        bool soundtrack_playing;
    };
    const Case cases[] = {
        {"", true},
        {"icon.png", false},
        {"sounds/soundtrack.mp3", false},
        {"sounds/menu_sound.mp3", true},
        {"sounds/lose.wav", true},
        {"bird/bird7.png", true},
        {"baloon.png", true},
        {"gas/gas1.png", true},
        {"main.jpg", true},
        {"sky.png", true},
    };
    for (const Case& c : cases) {
        std::string expected = std::string("start-up ended with the soundtrack ") +
                               (c.soundtrack_playing ? "playing" : "silent") + "; opened:";
        for (const std::string& file : STEP_ORDER) {
            expected += " " + file;
            if (file == c.broken) {
                break;
            }
        }
        EXPECT_EXIT(start_up_with_broken(c.broken), testing::ExitedWithCode(*c.broken ? 1 : 0),
                    as_pattern(expected + " <end>"))
            << (*c.broken ? c.broken : "nothing broken");
    }
}

} // namespace
