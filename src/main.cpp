// Plumadrift: start-up, then the main menu for the rest of the process.
#include "screens/menu.h"
#include "shell/startup.h"

int main(int, char**) {
    start_up();
    menu::main();
}
