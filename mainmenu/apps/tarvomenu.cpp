/*
 * Program entry: passes the command line to run_menu, returning its result.
 */
#include "mainmenu/menu/menu.h"

int main(int argc, char** argv) { return tarvomenu::run_menu(argc, argv); }
