// Plumadrift: start-up, then the main menu for the rest of the process.
#include "platform/system.h"
#include "screens/menu.h"
#include "shell/startup.h"

int main(int, char**) {
    enter_game_folder();
    start_up();
    menu::main();
}
