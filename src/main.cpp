// Plumadrift: start-up, then the main menu for the rest of the process.
#include "platform/system.h"
#include "screens/menu.h"
#include "shell/startup.h"

int main(int, char**) {
    FolderFailure folder = enter_game_folder();
    if (!folder.reason.empty()) {
        fail_start_up("cannot enter the game's folder " + folder.folder, folder.reason);
    }
    start_up();
    menu::main();
}
