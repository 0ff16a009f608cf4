/*
 * Hands the command line to the editor and returns its exit status.
 */
#include "editor/pad/editor.h"

int main(int argc, char** argv) { return parmpad::run_editor(argc, argv); }
